# Initial cache (cmake -C) of the portable Linux build (scripts/package-linux): programs that run
# on any x86-64 desktop Linux whose C library is at least as new as the build machine's. The C++
# runtime, oneTBB (scripts/build-linux-deps), liblz4, libdeflate, zlib, libcrypto and Qt
# (scripts/build-qt-linux) are linked statically. The few shared libraries of Qt's X11 plug-in
# that not every desktop has go into lib/ beside the programs; the run path names that folder
# relative to the program (as DT_RPATH, which, unlike DT_RUNPATH, also serves the libraries those
# load in turn).
set(VESK_TESTS OFF CACHE BOOL "")
set(VESK_BENCH OFF CACHE BOOL "")
set(ZLIB_USE_STATIC_LIBS ON CACHE BOOL "")
set(OPENSSL_USE_STATIC_LIBS ON CACHE BOOL "")
# libdeflate and liblz4 are found through pkg-config, which names the shared libraries; the
# static ones of the same -dev packages are used instead.
set(pkgcfg_lib_LIBDEFLATE_deflate /usr/lib/x86_64-linux-gnu/libdeflate.a CACHE FILEPATH "")
set(pkgcfg_lib_LZ4_lz4 /usr/lib/x86_64-linux-gnu/liblz4.a CACHE FILEPATH "")
set(CMAKE_EXE_LINKER_FLAGS "-static-libstdc++ -static-libgcc" CACHE STRING "")
# The static Qt's targets ask for --enable-new-dtags (DT_RUNPATH); of the two options the last on
# the link line wins, and the standard libraries come after everything else.
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,--disable-new-dtags" CACHE STRING "")
set(CMAKE_BUILD_RPATH "\$ORIGIN/lib" CACHE STRING "")
