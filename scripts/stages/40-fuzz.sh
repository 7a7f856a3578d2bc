# The libFuzzer targets under ASan + UBSan (clang): first every committed
# input of fuzz/corpus/<target>/ once (the seeds and every input that ever
# failed), then a bounded run from that corpus with a fixed seed, so the run
# is the same each time. New inputs go to build/, never into the corpus.
# Longer campaigns: see fuzz/README.md.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_packages clang libclang-rt-14-dev

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

build="$BEAMSTEP_ROOT/build/fuzz"
cmake_build "$build" -DCMAKE_CXX_COMPILER=clang++ -DBEAMSTEP_FUZZ=ON \
  -DBEAMSTEP_SANITIZE=address,undefined -DBEAMSTEP_BUILD_TESTS=OFF

# Runs per target: about a minute each on the CI machine.
declare -A runs=([kernel]=6000)

for target in "${!runs[@]}"; do
  fuzzer="$build/fuzz/beamstep_${target}_fuzz"
  corpus="$BEAMSTEP_ROOT/fuzz/corpus/$target"
  work="$build/corpus-$target"
  artifacts="$build/artifacts"
  rm -rf "$work" && mkdir -p "$work" "$artifacts"

  log "fuzz $target: replay $(ls "$corpus" | wc -l) committed inputs"
  "$fuzzer" -artifact_prefix="$artifacts/$target-" "$corpus"/* 2>&1 | tail -n 3

  log "fuzz $target: ${runs[$target]} runs, seed 1"
  "$fuzzer" -seed=1 -runs="${runs[$target]}" -max_len=1024 -timeout=60 \
    -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$work" "$corpus" 2>&1 \
    | grep -E '^(#[0-9]+ +DONE|stat::|Done)|ERROR|invariant' || true
  # grep hides the fuzzer's exit status; the pipe's first status is the verdict.
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz $target failed; inputs in $artifacts" >&2; exit 1; }
done
