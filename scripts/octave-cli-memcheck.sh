#!/usr/bin/env bash
# octave-cli under valgrind memcheck, in place of octave-cli for the Octave
# tests (scripts/stages/50-octave-memcheck.sh). Any invalid read or write, or
# use of an uninitialised value, makes the run exit with 99. Leaks are not
# checked: Octave keeps much of its memory until exit. Child processes (the
# build-script test runs the compiler) are not traced.
set -euo pipefail
octave_cli="${BEAMSTEP_OCTAVE_CLI:-$(command -v octave-cli)}"
exec valgrind --tool=memcheck --error-exitcode=99 --leak-check=no --quiet --trace-children=no "$octave_cli" "$@"
