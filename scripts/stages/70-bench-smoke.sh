# The benchmarks are not tests: this builds them and runs each once on a
# small shape to show that they work. No time is checked.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_octave
build="$BEAMSTEP_ROOT/build/bench"
cmake_build "$build" -DBEAMSTEP_BUILD_BENCHMARKS=ON -DBEAMSTEP_BUILD_TESTS=OFF
"$build/bench/beamstep_bench" --smoke
if [ -d "$build/octave" ]; then
  octave --no-gui --quiet --norc \
    --eval "addpath('$BEAMSTEP_ROOT/bench'); module_timing('$build/octave', [34 7])"
  octave --no-gui --quiet --norc \
    --eval "addpath('$BEAMSTEP_ROOT/bench'); march_timing('$build/octave', 'smoke')"
fi
