#!/usr/bin/env bash
# Runs every test of beamstep, installing what is missing first (Debian).
# Each stage in scripts/stages/ runs in turn; any failure stops the run.
source "$(dirname "$0")/lib.sh"
cd "$BEAMSTEP_ROOT"
for stage in scripts/stages/*.sh; do
  log "stage $(basename "$stage" .sh)"
  bash "$stage"
done
log "all stages passed"
