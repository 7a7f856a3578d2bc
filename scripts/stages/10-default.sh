# The whole suite with the default flags.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_octave
cmake_build "$BEAMSTEP_ROOT/build/default"
run_ctest "$BEAMSTEP_ROOT/build/default"
