# Cross build for 64-bit Windows with Debian's mingw-w64 compilers
# (g++-mingw-w64-x86-64-posix). The programs link statically, so vorn.exe
# needs no DLL of the toolchain, and ctest runs them under wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORN_MINGW_TARGET x86_64-w64-mingw32)

# The posix thread model: GCC 12's win32 one has no std::mutex, which
# GoogleTest needs. The winpthread library is linked in statically.
find_program(CMAKE_C_COMPILER NAMES ${VORN_MINGW_TARGET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VORN_MINGW_TARGET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VORN_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and the rest of the runtime go into the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under wine in a prefix of the build's own, with no display and
# no messages of wine's: only the program's own output is seen.
find_program(VORN_WINE NAMES wine)
if(VORN_WINE)
  set(VORN_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix for the tests")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${VORN_WINEPREFIX} WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" ${VORN_WINE})
endif()
