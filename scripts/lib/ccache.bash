# Sourced by the scripts that cross-build for Windows:
# ccache_launchers puts ccache in front of the C and C++ compilers when it is installed and is
# empty otherwise. The cache stays the user's own even where a script moves HOME afterwards.
ccache_launchers=()
if command -v ccache >/dev/null 2>&1; then
  ccache_launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
fi
