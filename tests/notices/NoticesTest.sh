#!/usr/bin/env bash
# NoticesTest.sh CMAKE SOURCE_DIR
# Configures a program linking each case's libraries with the project's notices: a library that
# no component names must end the configuration, naming it; otherwise every component linked is
# in the notices file, with its licence text in full.
set -euo pipefail
cmake=$1 source=$2
fixture="$source/tests/notices/fixture"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# configure <libraries>: sets output and status.
configure() {
  rm -rf "$work/build" "$work/notices.txt"
  status=0
  output=$("$cmake" -S "$fixture" -B "$work/build" -DVESK_SOURCE_DIR="$source" -DLINKED="$1" \
    -DNOTICES="$work/notices.txt" 2>&1) || status=$?
}

# libraries linked | the library the configuration must name as lacking a notice
refused=(
  "TBB::tbb;Unknown::Library|Unknown::Library"
  "CLI11::CLI11;Qt6::Gui|Qt6::BundledUnknown" # a static Qt's bundled library, not Qt's own
)
for case in "${refused[@]}"; do
  linked=${case%%|*} missing=${case#*|}
  configure "$linked"
  [ "$status" -ne 0 ] || fail "$linked: configuring passed without a notice for $missing"
  grep -q "No notice for $missing, linked into program" <<<"$output" ||
    fail "$linked: the error does not name $missing:"$'\n'"$output"
done

# A shared library's own dependencies are not in the program. Header code, static libraries and
# the libraries the portable download carries have their notices in full; the other shared
# libraries, and those every system has, are named.
configure "CLI11::CLI11;TBB::tbb;ZLIB::ZLIB;Qt6::Widgets;XCB::ICCCM;WrapRt::WrapRt"
[ "$status" -eq 0 ] || fail "configuring failed:"$'\n'"$output"
notices=$(cat "$work/notices.txt")
for component in "CLI11" "oneTBB" "XCB ICCCM library (xcb-util-wm)"; do
  grep -q "^$component\( [0-9.]*\)\?$" <<<"$notices" || fail "no notice for $component"
done
for component in "zlib" "Qt" "GNU C Library"; do
  grep -q "^  $component\( [0-9.]*\)\? (" <<<"$notices" || fail "$component is not named as shared"
done
for text in BSD-3-clause-Cincinnati Apache-2.0 X11-xcb-util; do
  body=$(cat "$source/packaging/notices/licenses/$text")
  [[ $notices == *"$body"* ]] || fail "the licence text $text is not there in full"
done
! grep -q "Licence text LGPL-3" <<<"$notices" || fail "a shared library's licence text is there"
grep -q "^Source note.$" <<<"$notices" || fail "the note on the source is missing"
echo "a library without a notice is refused; the notices carry every component linked"
