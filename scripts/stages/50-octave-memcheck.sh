# The Octave tests once more, with octave-cli under valgrind memcheck: an
# out-of-bounds access or a read of uninitialised memory in a module, on any
# call the tests make (bad calls included), fails the run. The modules are the
# ordinary ones (valgrind needs no special build); Octave itself is clean
# under memcheck here, so no suppressions are needed.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_octave
need_packages valgrind

build="$BEAMSTEP_ROOT/build/memcheck"
memcheck="$BEAMSTEP_ROOT/scripts/octave-cli-memcheck.sh"
# Both names under which the test directories look for octave-cli.
cmake_build "$build" -DOctaveMex_OCTAVE_CLI="$memcheck" -DBEAMSTEP_OCTAVE_CLI="$memcheck" \
  -DBEAMSTEP_VALIDATION_TIMEOUT=1800 --no-warn-unused-cli
# Left out: the focused-gain march (4 s here), the sweep (worker processes
# valgrind does not follow), and the front end's and the warnings' studies
# (march_problem, march_problem_layers, march_checks, march_near_field: many whole marches of MATLAB-side work, whose
# module calls the other tests make too), and test_examples (every example of
# the documents twice: marches whose module calls the other tests make), and
# the layers' negative controls (both layer validations five times over), the
# media presets (MATLAB-side formulas and fits, no module call), and
# the exposure figures' and the saving's tests (whole marches of MATLAB-side
# work and file formats; their module calls are the maps test's, which runs),
# the examples of examples/ (whole marches and a parallel sweep), the marches
# against exact answers (a dozen marches of calls the other tests make), the
# exact values of march/ (no module call at all), and the checkpoints' test
# (whole marches failed, resumed and continued, and their files: about 260 s
# here, its module calls those of march_continue, which runs), and the damped steps beyond the
# 2 MPa focus (three marches of a 2455x700 field, about 2 minutes here; its module calls are
# march_damped's, which runs); the other march tests run.
run_ctest "$build" -R '^(octave_test_|validation\.)' \
  -E '^(validation\.(march_(focused_gain|sweep|problem|problem_layers|checks|near_field|examples|exact_marches|exact_values|checkpoint|damped_focus)|layers_negative_controls|presets|exposure_gaussian|results_save)|octave_test_examples)$' --timeout 1800
