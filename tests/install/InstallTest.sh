#!/usr/bin/env bash
# InstallTest.sh CMAKE BUILD_DIR DESKTOP_FILE_VALIDATE
# Installs the build below a prefix with a space and a quote in its name (as a user's folder
# names have), checks the files that land there, then starts the desktop entry's launcher as a
# menu would, with a stand-in for the window that reports the folder it was started in.
set -euo pipefail
cmake=$1 build=$2 validate=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/Bob's programs"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# Exactly these files: the tests and benchmarks stay in the build.
expected="bin/VeskFileTool
bin/vesk-archive
libexec/veskfiletool/veskfiletool-launcher
share/applications/veskfiletool.desktop
share/doc/veskfiletool/LICENSE
share/doc/veskfiletool/README.md
share/doc/veskfiletool/THIRD-PARTY-NOTICES.txt
share/doc/veskfiletool/copyright
share/icons/hicolor/16x16/apps/veskfiletool.png
share/icons/hicolor/256x256/apps/veskfiletool.png
share/icons/hicolor/32x32/apps/veskfiletool.png
share/icons/hicolor/48x48/apps/veskfiletool.png
share/icons/hicolor/scalable/apps/veskfiletool.svg
share/man/man1/VeskFileTool.1
share/man/man1/vesk-archive.1
share/mime/packages/veskfiletool.xml"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] ||
  fail "installed files differ from the expected ones:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"

"$prefix/bin/vesk-archive" --version >/dev/null || fail "the installed vesk-archive does not run"

# The licence, and the notices of the header code compiled into the programs.
doc="$prefix/share/doc/veskfiletool"
grep -q "^Copyright (c) 2026 the VeskFileTool developers$" "$doc/LICENSE" || fail "LICENSE is not ours"
head -n 1 "$doc/copyright" |
  grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$" ||
  fail "copyright is not in the machine-readable format"
for component in CLI11 "JSON for Modern C++"; do
  grep -q "^$component " "$doc/THIRD-PARTY-NOTICES.txt" || fail "no notice for $component"
  grep -q "^Comment: $component" "$doc/copyright" || fail "copyright does not name $component"
done
entry="$prefix/share/applications/veskfiletool.desktop"
"$validate" "$entry" || fail "desktop entry is not valid"
exec_key=$(sed -n 's/^Exec=//p' "$entry")
launcher="$prefix/libexec/veskfiletool/veskfiletool-launcher"
[ "$exec_key" = "\"$launcher\" %F" ] || fail "Exec=$exec_key does not name the launcher with files"
grep -qx 'MimeType=application/x-bethesda-bsa;application/x-bethesda-ba2;' "$entry" ||
  fail "the desktop entry does not take the archive types"
[ -x "$launcher" ] || fail "the launcher is not executable"

# The stand-in for the window writes the folder it runs in to $REPORT, its arguments to
# $REPORT.args.
cat >"$prefix/bin/VeskFileTool" <<'STANDIN'
#!/bin/sh
pwd -P >"$REPORT"
printf '%s\n' "$@" >"$REPORT.args"
STANDIN
export REPORT="$work/report"

# XDG_DATA_HOME value ("-" for unset) | expected working folder
home="$work/home"
mkdir -p "$home" "$work/elsewhere"
cases=(
  "$work/data|$work/data/VeskFileTool"
  "$work/data|$work/data/VeskFileTool" # the folder exists from the run before
  "-|$home/.local/share/VeskFileTool"
  "|$home/.local/share/VeskFileTool"              # empty: as unset
  "relative/data|$home/.local/share/VeskFileTool" # a relative value is ignored
)
for case in "${cases[@]}"; do
  data_home=${case%%|*} want=${case#*|}
  rm -f "$REPORT"
  if [ "$data_home" = "-" ]; then
    (cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$launcher")
  else
    (cd "$work/elsewhere" && XDG_DATA_HOME="$data_home" HOME="$home" "$launcher")
  fi
  [ "$(cat "$REPORT")" = "$want" ] ||
    fail "XDG_DATA_HOME='$data_home': the window ran in $(cat "$REPORT"), not $want"
done
[ ! -e "$work/elsewhere/relative" ] || fail "a relative XDG_DATA_HOME made a folder"

# Archives handed to the launcher reach the window by paths that still hold in its folder.
(cd "$work/elsewhere" && HOME="$home" "$launcher" "my mods/A.bsa" "/games/B.ba2")
[ "$(cat "$REPORT.args")" = "$(cd "$work/elsewhere" && pwd)/my mods/A.bsa"$'\n'"/games/B.ba2" ] ||
  fail "the launcher handed over: $(cat "$REPORT.args")"
echo "installed files, desktop entry and launcher as expected"
