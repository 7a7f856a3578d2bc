#!/usr/bin/env bash
# Runs every test of beamstep, installing what is missing first (Debian).
# Each stage in scripts/stages/ runs in turn; any failure stops the run.
#   scripts/test.sh          every stage
#   scripts/test.sh 10 30    stages 10 and 30 only (by their number)
# Each stage's wall time is printed when it ends, and a table of them at the end.
source "$(dirname "$0")/lib.sh"
cd "$BEAMSTEP_ROOT"

stages=()
if [ $# -eq 0 ]; then
  stages=(scripts/stages/*.sh)
else
  for number in "$@"; do
    matches=(scripts/stages/"$number"-*.sh)
    [ -e "${matches[0]}" ] || {
      echo "no stage $number; the stages are: $(cd scripts/stages && ls *.sh | sed 's/\.sh$//' | tr '\n' ' ')" >&2
      exit 2
    }
    stages+=("${matches[@]}")
  done
fi

names=()
seconds=()
started=$SECONDS
row() { printf '  %-28s %6d s  %3d:%02d\n' "$1" "$2" $(($2 / 60)) $(($2 % 60)); }
# The table also comes out when a stage fails, with the failed one last.
summary() {
  local status=$?
  [ ${#names[@]} -gt 0 ] || return 0
  printf '\n==> stage times\n'
  local i
  for i in "${!names[@]}"; do
    row "${names[$i]}" "${seconds[$i]}"
  done
  row total $((SECONDS - started))
  [ "$status" -eq 0 ] || printf '  stage %s failed\n' "${names[-1]}"
}
trap summary EXIT

for stage in "${stages[@]}"; do
  name="$(basename "$stage" .sh)"
  log "stage $name"
  names+=("$name")
  seconds+=(0)
  stage_started=$SECONDS
  # Timed even when it fails, so that the table shows how far it got.
  status=0
  bash "$stage" || status=$?
  seconds[-1]=$((SECONDS - stage_started))
  [ "$status" -eq 0 ] || { log "stage $name failed after ${seconds[-1]} s"; exit "$status"; }
  log "stage $name passed in ${seconds[-1]} s"
done
log "all stages passed"
