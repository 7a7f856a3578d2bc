# Windows x86-64 with Debian's MinGW-w64 cross compiler, the -posix variant
# (the default one has no std::thread), linked -static so the executables need
# no MinGW runtime DLLs. Tests run under Wine in a throw-away prefix inside
# the build tree, with a throw-away HOME and Wine's own messages silenced.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(BEAMSTEP_CROSS_ROOT /usr/x86_64-w64-mingw32)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)

include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
