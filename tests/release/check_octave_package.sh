#!/usr/bin/env bash
# Makes the Octave package into a folder of its own and checks it against the
# source tree: every module (modules/*.cpp) with its help file, every kernel
# source of the CMake kernel library, every function of matlab/ a user puts on
# the path and of march/, and every example, all of them in Contents.m and INDEX
# (and in beamstep.m, which help beamstep prints); DESCRIPTION with VERSION's
# version; COPYING the LICENSE; the Makefile's arithmetic flags. A module or
# function added to the tree later and left out of the package fails here.
#   check_octave_package.sh <source tree> <scratch folder>
set -euo pipefail
root="$1"
scratch="$2"
rm -rf "$scratch"
bash "$root/scripts/octave-package.sh" "$scratch" >/dev/null
version="$(head -n 1 "$root/VERSION")"
package="$scratch/octave-package/beamstep-$version"
[ -f "$scratch/beamstep-$version.tar.gz" ] || { echo "no $scratch/beamstep-$version.tar.gz"; exit 1; }
listing="$(tar -tzf "$scratch/beamstep-$version.tar.gz")"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
has() { grep -qx "beamstep-$version/$1" <<<"$listing" || fail "the package has no $1"; }

for file in DESCRIPTION COPYING INDEX src/Makefile inst/Contents.m inst/beamstep_selftest_cases.txt; do has "$file"; done
for gateway in "$root"/modules/*.cpp; do
  module="$(basename "$gateway" .cpp)"
  has "src/modules/$module.cpp"
  has "src/help/$module.m"
  grep -q "^%   $module  *- " "$package/inst/Contents.m" || fail "Contents.m of the package does not list $module"
  grep -qw "$module" "$package/INDEX" || fail "INDEX does not list $module"
done
for source in $(sed -n '/^add_library(beamstep_kernels STATIC/,/)/p' "$root/CMakeLists.txt" | grep -o '[A-Za-z0-9_/]*\.cpp'); do
  has "src/$source"
done
for file in "$root"/matlab/*.m $( [ -d "$root/march" ] && echo "$root"/march/*.m ); do
  name="$(basename "$file" .m)"
  [ -f "$root/modules/$name.cpp" ] && continue
  case "$name" in Contents|beamstep_build|beamstep_mex_arguments) continue ;; esac
  has "inst/$name.m"
  grep -q "^%   $name  *- " "$package/inst/Contents.m" || fail "Contents.m of the package does not list $name"
  grep -qw "$name" "$package/INDEX" || fail "INDEX does not list $name"
done
for file in "$root"/examples/*.m; do
  name="$(basename "$file" .m)"
  has "inst/$name.m"
  grep -q "^%   $name  *- " "$package/inst/Contents.m" || fail "Contents.m of the package does not list example $name"
  grep -qw "$name" "$package/INDEX" || fail "INDEX does not list example $name"
done
# help beamstep: a package folder is not named beamstep, so beamstep.m carries the listing.
cmp -s "$package/inst/Contents.m" "$package/inst/beamstep.m" || fail "inst/beamstep.m is not the package's Contents.m"
for name in beamstep_build beamstep_mex_arguments; do
  grep -q "^%   $name " "$package/inst/Contents.m" && fail "Contents.m of the package lists $name, which it does not hold"
done

grep -qx "Version: $version" "$package/DESCRIPTION" || fail "DESCRIPTION: not version $version"
grep -qx 'Depends: octave (>= 7.3.0)' "$package/DESCRIPTION" || fail "DESCRIPTION: no dotted Depends on octave 7.3.0"
for field in Name Version Date Author Maintainer Title Description License; do
  grep -q "^$field: ." "$package/DESCRIPTION" || fail "DESCRIPTION: no $field"
done
grep -q "^% Version $version " "$package/inst/Contents.m" || fail "Contents.m of the package: not version $version"
cmp -s "$root/LICENSE" "$package/COPYING" || fail "COPYING is not LICENSE"
grep -q '^BEAMSTEP_ARITHMETIC := -ffp-contract=off -fno-fast-math$' "$package/src/Makefile" || fail "Makefile: arithmetic flags"
grep -q '^override CXXFLAGS := ' "$package/src/Makefile" || fail "Makefile: CXXFLAGS not fixed against the environment"
# The same arithmetic flags as the other routes: beamstep_build (Octave and MATLAB) and CMake.
for route in matlab/beamstep_build.m matlab/beamstep_mex_arguments.m cmake/BeamstepArithmetic.cmake; do
  grep -q -- '-ffp-contract=off -fno-fast-math' "$root/$route" || fail "$route: not -ffp-contract=off -fno-fast-math"
done

[ "$failures" -eq 0 ] || exit 1
echo "the package holds every module and function of the tree"
