# Sourced by the scripts that run the Windows build under Wine (64-bit, headless); they set
# WINEPREFIX and WINEDEBUG themselves.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to download Mono or Gecko
export LC_ALL=C.UTF-8                     # Wine picks the ANSI code page from the locale: 1252

# Creates the Wine prefix when it is not there yet.
init_wine_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  "$wineserver" -w
}
