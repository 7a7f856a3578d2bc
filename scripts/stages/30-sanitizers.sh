# The whole C++ suite under AddressSanitizer + UndefinedBehaviorSanitizer, then
# the concurrency test under ThreadSanitizer (both with clang). Any report
# fails the run: UBSan stops at the first finding, ASan and TSan exit non-zero.
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_packages clang libclang-rt-14-dev

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1"

log "C++ suite under ASan + UBSan"
# The Octave modules cannot load into an uninstrumented Octave; stage 50
# checks them under valgrind instead.
cmake_build "$BEAMSTEP_ROOT/build/asan" -DCMAKE_CXX_COMPILER=clang++ -DBEAMSTEP_SANITIZE=address,undefined \
  -DBEAMSTEP_OCTAVE=OFF -DBEAMSTEP_MATLAB=OFF
run_ctest "$BEAMSTEP_ROOT/build/asan"

log "concurrency test under TSan"
cmake -S "$BEAMSTEP_ROOT" -B "$BEAMSTEP_ROOT/build/tsan" -DBEAMSTEP_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DBEAMSTEP_SANITIZE=thread >/dev/null
cmake --build "$BEAMSTEP_ROOT/build/tsan" -j "$BEAMSTEP_JOBS" --target beamstep_concurrency_tests
run_ctest "$BEAMSTEP_ROOT/build/tsan" -R '^Concurrency\.'
