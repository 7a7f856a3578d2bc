#!/usr/bin/env bash
# Cross-builds the kernel library and every C++ test executable for
#   aarch64-gcc    Linux ARM64, GNU g++ cross compiler, run under qemu-user
#   aarch64-clang  Linux ARM64, Clang 14 on the same cross tree (stands in for
#                  Apple-silicon Macs: Clang contracts a*b - c by default)
#   mingw          Windows x86-64, MinGW-w64 g++ -posix, -static, run under Wine
# and runs everything CTest knows in each build, once per target. The cross
# tools are installed with apt-get when missing (Debian).
#
# Usage: scripts/cross.sh [target ...]   (default: all three)
# Builds go to build/cross/<target>; rerunning rebuilds only what changed.
source "$(dirname "$0")/lib.sh"

toolchain_of() {
  case "$1" in
    aarch64-gcc) echo aarch64-linux-gnu-gcc ;;
    aarch64-clang) echo aarch64-linux-gnu-clang ;;
    mingw) echo x86_64-w64-mingw32 ;;
    *) echo "unknown target '$1' (aarch64-gcc, aarch64-clang, mingw)" >&2; return 1 ;;
  esac
}

# Compiler, runtime tree and emulator of each target; GoogleTest comes as
# source (googletest) and is built for the target.
packages_of() {
  case "$1" in
    aarch64-gcc) echo g++-aarch64-linux-gnu qemu-user ;;
    aarch64-clang) echo clang-14 g++-aarch64-linux-gnu qemu-user ;;
    mingw) echo g++-mingw-w64-x86-64 wine64 ;;
  esac
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(aarch64-gcc aarch64-clang mingw)

packages=(cmake make googletest)
for target in "${targets[@]}"; do
  toolchain_of "$target" >/dev/null
  read -r -a extra <<<"$(packages_of "$target")"
  packages+=("${extra[@]}")
done
need_packages "${packages[@]}"

summary=()
for target in "${targets[@]}"; do
  dir="$BEAMSTEP_ROOT/build/cross/$target"
  toolchain="$BEAMSTEP_ROOT/cmake/toolchains/$(toolchain_of "$target").cmake"

  log "cross build: $target"
  start=$SECONDS
  cmake_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  built=$SECONDS

  log "cross tests: $target"
  # A new Wine prefix takes seconds to set up; do it once before CTest
  # starts tests (and their discovery) in parallel, along with the one Wine
  # server they all use.
  wine_run="$BEAMSTEP_ROOT/cmake/toolchains/wine-run.sh"
  [ "$target" = mingw ] && "$wine_run" "$dir/wine"
  run_ctest "$dir" | tee "$dir/ctest-summary.log"
  [ "$target" = mingw ] && "$wine_run" "$dir/wine" --stop
  count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest-summary.log")
  summary+=("$target: ${count:-?} tests passed (build $((built - start)) s, tests $((SECONDS - built)) s)")
done

log "cross targets"
printf '  %s\n' "${summary[@]}"
