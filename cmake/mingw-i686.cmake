# Cross build for 32-bit Windows with MinGW-w64; test programs run under Wine through wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TARVISK_MINGW_PREFIX i686-w64-mingw32)
# The POSIX thread model: GCC 12's win32 model has no std::mutex or std::thread, which GoogleTest
# needs. Everything is linked statically, so no threads DLL ships with the programs.
set(CMAKE_C_COMPILER ${TARVISK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVISK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVISK_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${TARVISK_MINGW_PREFIX}-objdump CACHE FILEPATH "objdump for PE files")

set(CMAKE_FIND_ROOT_PATH /usr/${TARVISK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One Wine prefix per build folder, so that builds never share or disturb a user's ~/.wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;--prefix;${CMAKE_BINARY_DIR}/wineprefix")
