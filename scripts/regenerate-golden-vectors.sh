#!/usr/bin/env bash
# Regenerates tests/golden/golden_vectors.txt, golden_shapes.txt,
# golden_digests.txt and
# selftest_vectors.txt (the self-test's own cases) from the plain kernels of a
# default (no -march) x86-64 build. Run it by hand, only when the kernels'
# results are meant to change, and commit the new file with the change that
# explains it: every platform's test run compares against this file.
source "$(dirname "$0")/lib.sh"
if [ "$(uname -m)" != "x86_64" ]; then
  echo "the golden vectors are generated on x86-64 only (this is $(uname -m))" >&2
  exit 1
fi
need_build_tools
dir="$BEAMSTEP_ROOT/build/golden"
cmake -S "$BEAMSTEP_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS= -DBEAMSTEP_WERROR=ON >/dev/null
cmake --build "$dir" -j "$BEAMSTEP_JOBS" --target beamstep_generate_golden_vectors beamstep_generate_selftest_vectors
out="$BEAMSTEP_ROOT/tests/golden/golden_vectors.txt"
"$dir/tests/golden/beamstep_generate_golden_vectors" > "$out.new"
mv "$out.new" "$out"
log "wrote $out ($(grep -c '^case' "$out") cases); review with git diff before committing"
shapes="$BEAMSTEP_ROOT/tests/golden/golden_shapes.txt"
"$dir/tests/golden/beamstep_generate_golden_vectors" --shapes > "$shapes.new"
mv "$shapes.new" "$shapes"
log "wrote $shapes ($(grep -c '^case' "$shapes") cases)"
digests="$BEAMSTEP_ROOT/tests/golden/golden_digests.txt"
"$dir/tests/golden/beamstep_generate_golden_vectors" --digests > "$digests.new"
mv "$digests.new" "$digests"
log "wrote $digests ($(grep -c '^digest' "$digests") cases)"
out="$BEAMSTEP_ROOT/tests/golden/selftest_vectors.txt"
"$dir/tests/golden/beamstep_generate_selftest_vectors" > "$out.new"
mv "$out.new" "$out"
log "wrote $out ($(grep -c '^case' "$out") cases)"
need_packages python3
python3 "$BEAMSTEP_ROOT/tests/golden/make_selftest_cases.py"
log "wrote matlab/beamstep_selftest_cases.txt; review with git diff before committing"
