# Settings shared by the cross toolchain files in this folder. The including
# file sets BEAMSTEP_CROSS_ROOT (the target's sysroot-like tree) first.
#
# Libraries, headers and CMake packages come from the target tree only, so a
# build for another platform can never link the host's copy of anything.
# GoogleTest in particular is built from source for the target (see
# tests/CMakeLists.txt), never taken from the host's package.
set(CMAKE_FIND_ROOT_PATH "${BEAMSTEP_CROSS_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
