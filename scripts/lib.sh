# Shared helpers for the scripts in this folder (sourced, not run).
set -euo pipefail

BEAMSTEP_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BEAMSTEP_JOBS="${BEAMSTEP_JOBS:-$(nproc 2>/dev/null || echo 2)}"
_beamstep_apt_updated=0

log() { printf '\n==> %s\n' "$*"; }

# Installs the Debian packages among "$@" that are missing (apt-get, as root or via sudo).
need_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "missing packages: ${missing[*]} (run as root or install them)" >&2; return 1; }
    sudo="sudo"
  fi
  log "installing ${missing[*]}"
  if [ "$_beamstep_apt_updated" -eq 0 ]; then
    $sudo apt-get update -q
    _beamstep_apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The packages every build needs: compiler, CMake, GoogleTest, Google Benchmark, LAPACK.
need_build_tools() {
  need_packages g++ cmake make googletest libgtest-dev libbenchmark-dev liblapack-dev
}

# GNU Octave with its MEX headers, its parallel package (sweeps on all
# cores), and what headless plotting needs.
need_octave() {
  need_packages octave liboctave-dev octave-parallel gnuplot-nox fonts-freefont-otf ghostscript
}

# Configures and builds into "$1" with the CMake arguments that follow.
cmake_build() {
  local dir="$1"; shift
  cmake -S "$BEAMSTEP_ROOT" -B "$dir" -DBEAMSTEP_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$BEAMSTEP_JOBS"
}

run_ctest() {
  ctest --test-dir "$1" --output-on-failure -j "$BEAMSTEP_JOBS" "${@:2}"
}

# The modules of the registry (modules/registry.txt), one name a line, in its order.
registry_modules() {
  awk '!/^#/ && NF { print $1 }' "$BEAMSTEP_ROOT/modules/registry.txt"
}
