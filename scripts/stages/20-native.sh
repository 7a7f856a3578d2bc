# The whole suite again with -march=native: on a machine with FMA a missing
# -ffp-contract=off shows up here as changed bits.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_octave
cmake_build "$BEAMSTEP_ROOT/build/native" -DCMAKE_CXX_FLAGS=-march=native
run_ctest "$BEAMSTEP_ROOT/build/native"
