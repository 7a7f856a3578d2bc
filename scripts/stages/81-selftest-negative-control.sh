# Negative control of the self-test: the modules built once more, by the
# Octave package's Makefile, with only the arithmetic flags changed to allow
# contraction into fused multiply-add (-ffp-contract=fast -mfma). The
# self-test must then fail with bit mismatches in every module (not with a
# missing module or an unexpected error), while the bad calls still pass.
# Prints how many golden cases each module fails.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_octave
started=$SECONDS
cd "$BEAMSTEP_ROOT"
if ! grep -qw fma /proc/cpuinfo 2>/dev/null; then
  log "negative control skipped: this CPU has no FMA"
  exit 0
fi
version="$(head -n 1 VERSION)"
scratch="$BEAMSTEP_ROOT/build/negative-control"
rm -rf "$scratch"
bash scripts/octave-package.sh "$scratch" >/dev/null
src="$scratch/octave-package/beamstep-$version/src"
make -C "$src" --no-print-directory -j "$BEAMSTEP_JOBS" BEAMSTEP_ARITHMETIC='-ffp-contract=fast -mfma' OCTAVE=octave-cli >/dev/null
folder="$scratch/modules"
mkdir -p "$folder"
cp "$src"/*.mex "$src"/help/*.m matlab/beamstep_selftest.m matlab/beamstep_selftest_cases.txt "$folder/"

report="$(cd "$scratch" && octave-cli --no-gui --norc --no-history --quiet \
            --eval "addpath('$folder'); ok = beamstep_selftest(); exit(3 * ~ok)" 2>&1)" && status=0 || status=$?
echo "$report"
fail() { echo "negative control: $*" >&2; exit 1; }
[ "$status" -eq 3 ] || fail "the self-test did not fail on modules built with -ffp-contract=fast -mfma (exit $status)"
grep -q 'no compiled module\|raised ' <<<"$report" && fail "a module was missing or raised an error: not a bit mismatch"
grep -q '^  bad calls  *[0-9]* of [0-9]* raise' <<<"$report" || fail "the bad calls did not pass"
summary=""
for module in $(registry_modules); do
  line="$(grep "^  $module  *FAILED: [0-9]* of [0-9]* golden cases give other results" <<<"$report")" ||
    fail "$module passed with contraction on: the self-test cannot tell"
  summary="$summary $module $(sed 's/.*FAILED: \([0-9]* of [0-9]*\).*/\1/' <<<"$line");"
done
log "negative control: cases caught per module:$summary $((SECONDS - started)) s"
