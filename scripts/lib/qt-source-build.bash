# Sourced by the scripts that build Qt's base module from Debian's own qt6-base source package
# (scripts/build-qt-windows, scripts/build-qt-linux), into a cache outside the clone that is built
# once per machine and reused:
#   ${VESK_QT_CACHE:-/var/cache/veskfiletool}/qt6-<version>-<kind>
# The source comes through `apt-get source` from the suites this machine installs from, so apt
# checks it against the signed archive indexes; nothing is fetched from anywhere else.

qt_cache=${VESK_QT_CACHE:-/var/cache/veskfiletool}

# qt_locate <kind>: sets prefix and finished for the Qt of that kind. The host Qt decides the
# version: its tools must match the libraries they generate code for, and the same Debian
# revision (host_version) is built, so both come from one source.
qt_locate() {
  host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
  upstream=${host_version%%+*}
  upstream=${upstream%%-*}
  prefix="$qt_cache/qt6-${upstream:-unknown}-$1"
  finished="$prefix/.finished"
}

# qt_fetch_source: makes an empty work folder beside the prefix, unpacks the source there and
# sets work, log and source. Call qt_locate again first when the host Qt was installed just now.
# A work folder whose source is complete is kept: the build cut short there (a busy machine, a
# stopped session) goes on where it stopped.
qt_fetch_source() {
  work="$prefix-work"
  log="$prefix.log"
  if [ -f "$work/fetched" ]; then
    source=$(cat "$work/fetched")
    echo "Going on with the build of Qt $upstream in $work (log: $log)" >&2
    return
  fi
  $SUDO mkdir -p "$qt_cache"
  [ -w "$qt_cache" ] || $SUDO chown "$(id -u):$(id -g)" "$qt_cache"
  rm -rf "$prefix" "$work"
  mkdir -p "$work/src"
  : >"$log"
  echo "Building Qt $upstream into $prefix (log: $log)" >&2
  echo "started $(date -u +%FT%TZ)" >>"$log"
  ./scripts/enable-deb-src
  (cd "$work/src" && apt-get source -qq "qt6-base=$host_version" >>"$log" 2>&1) || {
    echo "apt-get source qt6-base=$host_version failed; see $log" >&2
    exit 1
  }
  source=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
  echo "$source" >"$work/fetched"
}

# qt_build <cmake options...>: configures (unless a build with the same options is under way),
# builds and installs the unpacked source into the prefix, statically and without examples or
# tests, marks it finished and removes the work folder. QT_BUILD_JOBS limits the parallel jobs
# (default: all cores).
qt_build() {
  source scripts/lib/ccache.bash
  if [ ! -f "$work/build/build.ninja" ] || [ "$(cat "$work/options" 2>/dev/null)" != "$*" ]; then
    rm -rf "$work/build" "$work/options"
    cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
      "$@" "${ccache_launchers[@]}" >>"$log" 2>&1 || {
      echo "Configuring Qt failed; see $log" >&2
      exit 1
    }
    echo "$*" >"$work/options"
  fi
  cmake --build "$work/build" -j"${QT_BUILD_JOBS:-$(nproc)}" >>"$log" 2>&1 || {
    echo "Building Qt failed; see $log" >&2
    exit 1
  }
  cmake --install "$work/build" >>"$log" 2>&1
  basename "$(find "$work/src" -maxdepth 1 -name '*.dsc' | head -n 1)" >"$finished"
  echo "finished $(date -u +%FT%TZ)" >>"$log"
  rm -rf "$work"
}

# Features neither Qt needs, whatever the platform: the window is plain Widgets, drawn without
# OpenGL, and talks to no network, database or message bus. Qt's own copies of the small
# libraries it uses are linked in, so the system is asked only for what a desktop always has.
qt_common_features=(
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF
  -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_harfbuzz=OFF
)
