# Cross-compiles cubenet for 64-bit Windows with Debian's mingw-w64, posix
# thread model (std::thread and std::mutex, which GoogleTest needs). Tests
# run under wine.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CUBENET_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${CUBENET_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CUBENET_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CUBENET_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CUBENET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built test programs run under wine, in a wine prefix of the
# build's own (never the user's ~/.wine), without wine's diagnostics, the
# offers to install wine's .NET and HTML engines, and the menu builder that
# would write into the user's home.
find_program(CUBENET_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CUBENET_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= ${CUBENET_WINE})
endif()

# The binary tools of the same target, by name (CMake's guess from the
# compiler's name misses the -posix suffix).
set(CMAKE_AR ${CUBENET_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${CUBENET_MINGW_PREFIX}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${CUBENET_MINGW_PREFIX}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${CUBENET_MINGW_PREFIX}-objdump CACHE FILEPATH "")
