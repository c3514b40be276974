# Sourced by the scripts that build third-party libraries statically from Debian's own source
# packages (scripts/build-windows-deps, scripts/build-linux-deps). Expects deps (the work folder,
# with src/ for the sources), log, jobs and cmake_options (the generator, build type, prefix and
# toolchain options every library gets).

# cmake_library <source folder> <options...>: configure, build and install one CMake project.
cmake_library() {
  local source=$1 name
  shift
  name=$(basename "$source")
  cmake -S "$source" -B "$deps/build/$name" "${cmake_options[@]}" "$@" >>"$log"
  cmake --build "$deps/build/$name" "$jobs" >>"$log"
  cmake --install "$deps/build/$name" >>"$log"
}

# The folder apt-get source unpacked a package into (its Debian patches applied).
source_folder() {
  local folders=("$deps/src/$1"-*/)
  echo "${folders[0]%/}"
}

# fetch_sources <source package...>: unpacks them below $deps/src through apt, which checks them
# against the signed indexes of the suites this machine installs from.
fetch_sources() {
  ./scripts/enable-deb-src
  (cd "$deps/src" && apt-get source -qq "$@" >>"$log" 2>&1) || {
    echo "apt-get source failed; see $log" >&2
    exit 1
  }
}

# The oneTBB build both programs need: the task scheduler only, neither the tests nor the malloc
# replacement. The library's own warnings are not ours to fail on.
onetbb_options=(-DTBB_TEST=OFF -DTBB_STRICT=OFF -DTBBMALLOC_BUILD=OFF -DTBB_ENABLE_IPO=OFF
  -DTBB_EXAMPLES=OFF)
