# The kernel library and its C++ tests cross-built for Linux ARM64 (GCC and
# Clang, under qemu-user) and Windows x86-64 (MinGW-w64, under Wine): the same
# bits on every platform, checked against the committed golden vectors.
bash "$(dirname "$0")/../cross.sh"
