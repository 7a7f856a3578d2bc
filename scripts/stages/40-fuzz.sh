# The libFuzzer targets under ASan + UBSan (clang): first every committed
# input of fuzz/corpus/<target>/ once (the seeds and every input that ever
# failed), then a bounded run from that corpus with a fixed seed, so that the
# run is the same each time. New inputs go to build/, never into the corpus.
# Longer campaigns: see fuzz/README.md.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_packages clang libclang-rt-14-dev

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

build="$BEAMSTEP_ROOT/build/fuzz"
# The gateway target needs the test host, which comes with the tests; the
# Octave modules are not wanted here.
cmake -S "$BEAMSTEP_ROOT" -B "$build" -DBEAMSTEP_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DBEAMSTEP_FUZZ=ON -DBEAMSTEP_SANITIZE=address,undefined -DBEAMSTEP_OCTAVE=OFF -DBEAMSTEP_MATLAB=OFF >/dev/null
cmake --build "$build" -j "$BEAMSTEP_JOBS" --target beamstep_kernel_fuzz beamstep_gateway_fuzz

# A fixed seed alone does not fix the run: addresses (of mmap'd guard pages,
# for one) reach libFuzzer's comparison dictionary, so address-space
# randomisation is turned off for the fuzzers where the system allows it, and
# -reload=0 keeps libFuzzer from re-reading its corpus on a timer.
fixed_addresses=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_addresses=(setarch "$(uname -m)" -R)
else
  log "address-space randomisation stays on: the fuzz runs may vary a little"
fi

# Runs per target: about two minutes each on the CI machine. The committed
# corpus already reaches what a long campaign reached, and its inputs are
# the costly ones (20-40 ms a run), so the run adds its mutations on top of
# a replay that covers more than the old corpus's 40000 runs did.
targets=(kernel gateway)
declare -A runs=([kernel]=6000 [gateway]=8000)

for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/beamstep_${target}_fuzz"
  corpus="$BEAMSTEP_ROOT/fuzz/corpus/$target"
  work="$build/corpus-$target"
  artifacts="$build/artifacts"
  rm -rf "$work" && mkdir -p "$work" "$artifacts"

  log "fuzz $target: replay the $(ls "$corpus" | wc -l) committed inputs"
  if ! "$fuzzer" -artifact_prefix="$artifacts/$target-" "$corpus"/* >"$build/replay-$target.log" 2>&1; then
    grep -vE '^(Running: |Executed )' "$build/replay-$target.log" | tail -n 60
    echo "fuzz $target: a committed input fails (log: $build/replay-$target.log)" >&2
    exit 1
  fi

  log "fuzz $target: ${runs[$target]} runs, seed 1"
  if ! "${fixed_addresses[@]}" "$fuzzer" -seed=1 -runs="${runs[$target]}" -reload=0 -max_len=1024 -timeout=60 \
      -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$work" "$corpus" >"$build/run-$target.log" 2>&1; then
    tail -n 60 "$build/run-$target.log"
    echo "fuzz $target failed; the input is in $artifacts" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$build/run-$target.log"
done
