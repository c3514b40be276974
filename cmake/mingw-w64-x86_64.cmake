# Cross-builds 64-bit Windows programs with MinGW-w64 (posix thread model, for std::thread and
# std::mutex). The runtime is linked statically, so each .exe runs without MinGW DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VESK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VESK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VESK_MINGW_TRIPLET}-windres)

# VESK_MINGW_DEPS: the prefixes of the libraries built for MinGW (scripts/build-windows-deps and,
# for the window, scripts/build-qt-windows).
set(CMAKE_FIND_ROOT_PATH /usr/${VESK_MINGW_TRIPLET} ${VESK_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

# Programs run at build time (code generators, test discovery) run under Wine. Debian 12 keeps
# the 64-bit loader outside PATH.
find_program(VESK_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VESK_WINE64 NAMES wine64 wine)
if(VESK_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VESK_WINE64})
endif()
