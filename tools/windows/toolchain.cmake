# CMake toolchain for cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads) and running under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CHOMPO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CHOMPO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CHOMPO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CHOMPO_MINGW_TRIPLET}-windres)

# The prefix holding the cross-built Qt, SDL2 and GoogleTest (tools/windows/deps.sh prints it).
if(NOT CHOMPO_WINDOWS_PREFIX AND DEFINED ENV{CHOMPO_WINDOWS_PREFIX})
  set(CHOMPO_WINDOWS_PREFIX "$ENV{CHOMPO_WINDOWS_PREFIX}")
endif()
set(CHOMPO_WINDOWS_PREFIX "${CHOMPO_WINDOWS_PREFIX}" CACHE PATH "Prefix of the cross-built libraries")
# try_compile projects see the toolchain again with a fresh cache; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CHOMPO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${CHOMPO_MINGW_TRIPLET})
if(CHOMPO_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${CHOMPO_WINDOWS_PREFIX}")
  list(PREPEND CMAKE_PREFIX_PATH "${CHOMPO_WINDOWS_PREFIX}")
endif()
# Host programs (moc, rcc, the art makers) come from the build machine; headers and libraries only from the targets.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine, so ctest and gtest_discover_tests work on the build machine; wine-run.sh starts
# them again when Wine itself fails to start.
find_program(CHOMPO_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CHOMPO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CHOMPO_WINE}")
endif()
