#!/usr/bin/env bash
# Regenerates tests/golden/nonlinear_golden_vectors.txt from the plain path of
# the nonlinear sub-step in a default (no -march) x86-64 build. Run it by hand,
# only when the step's results are meant to change, and commit the new file
# with the change that explains it.
source "$(dirname "$0")/lib.sh"
if [ "$(uname -m)" != "x86_64" ]; then
  echo "the golden vectors are generated on x86-64 only (this is $(uname -m))" >&2
  exit 1
fi
need_build_tools
dir="$BEAMSTEP_ROOT/build/golden"
cmake -S "$BEAMSTEP_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS= -DBEAMSTEP_WERROR=ON >/dev/null
cmake --build "$dir" -j "$BEAMSTEP_JOBS" --target beamstep_generate_nonlinear_golden_vectors
out="$BEAMSTEP_ROOT/tests/golden/nonlinear_golden_vectors.txt"
"$dir/tests/golden/beamstep_generate_nonlinear_golden_vectors" > "$out.new"
mv "$out.new" "$out"
log "wrote $out ($(grep -c '^case' "$out") cases); review with git diff before committing"
