# Sourced by the scripts that show the program as a user meets it (pictures, the demo under Wine):
# makes a scratch home folder named like a user's own, ${TMPDIR:-/tmp}/vesk-demo/home/alex, with
# its own Wine prefix, and removes it when the script ends. No Steam library or Wine prefix of
# this machine's is looked at, and the fixed name keeps pictures from changing with a random one.
scratch=${TMPDIR:-/tmp}/vesk-demo
if [ -e "$scratch" ] && [ ! -O "$scratch" ]; then
  echo "$scratch belongs to another user; remove it or set TMPDIR" >&2
  exit 1
fi
rm -rf "$scratch"
mkdir -m 700 "$scratch"
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home/alex
export WINEPREFIX=$HOME/.wine
mkdir -p "$HOME"
