# Linux ARM64 with Debian's GNU cross compiler (g++-aarch64-linux-gnu).
# Test executables run under qemu-user with the cross C library as root.
# FMA is part of the base instruction set here and GCC fuses a*b - c at -O2
# unless told not to, which the kernels' -ffp-contract=off does.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BEAMSTEP_CROSS_ROOT /usr/aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${BEAMSTEP_CROSS_ROOT})

include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
