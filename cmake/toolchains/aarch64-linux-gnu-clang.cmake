# Linux ARM64 with Clang 14 (Debian's clang-14) on the GNU cross tree of
# g++-aarch64-linux-gnu (its C library, libstdc++ and linker). Clang contracts
# a*b - c within an expression by default, as the compiler for Apple-silicon
# Macs does, so this build stands in for a Mac build: it shows that the
# kernels' -ffp-contract=off holds against that default.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BEAMSTEP_CROSS_ROOT /usr/aarch64-linux-gnu)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${BEAMSTEP_CROSS_ROOT})

include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
