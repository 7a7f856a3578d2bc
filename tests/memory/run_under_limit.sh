#!/usr/bin/env bash
# Runs one Octave script with the modules on the path under an address-space
# limit (ulimit -v, in KiB), which the script reads from BEAMSTEP_LIMIT_KB.
# Usage: run_under_limit.sh <limit KiB> <octave-cli> <path setup> <script name>
set -euo pipefail
limit="$1"; octave="$2"; setup="$3"; script="$4"
ulimit -v "$limit"
BEAMSTEP_LIMIT_KB="$limit" exec "$octave" --quiet --no-window-system --norc --no-history --eval "$setup $script"
