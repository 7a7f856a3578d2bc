#!/usr/bin/env bash
# Makes build/beamstep-<version>.tar.gz (or <folder>/beamstep-<version>.tar.gz
# with a folder as argument), a GNU Octave package of the modules:
#   pkg install build/beamstep-<version>.tar.gz;  pkg load beamstep
# The version comes from VERSION, the date from its CHANGELOG.md entry. The
# modules are those of modules/registry.txt, the kernel sources those of the CMake
# kernel library, the functions everything of matlab/ that a user puts on the
# path (not the build script, which compiles from a source tree) and of march/,
# and the examples; beamstep.m, a copy of the package's Contents.m, is what
# help beamstep prints.
source "$(dirname "$0")/lib.sh"
cd "$BEAMSTEP_ROOT"

version="$(head -n 1 VERSION)"
date="$(sed -n "s/^## \[${version//./\\.}\] - \([0-9-]*\)$/\1/p" CHANGELOG.md)"
[ -n "$date" ] || { echo "CHANGELOG.md has no entry for version $version" >&2; exit 1; }
name="beamstep-$version"
output="$(mkdir -p "${1:-$BEAMSTEP_ROOT/build}" && cd "${1:-$BEAMSTEP_ROOT/build}" && pwd)"
staging="$output/octave-package"
package="$staging/$name"
rm -rf "$staging"
mkdir -p "$package/inst" "$package/src/help"

# The modules of the registry, each with its gateway modules/<name>.cpp.
mapfile -t modules < <(registry_modules)
[ ${#modules[@]} -gt 0 ] || { echo "modules/registry.txt names no module" >&2; exit 1; }
# The sources of add_library(beamstep_kernels ...) in CMakeLists.txt.
kernel_sources=$(sed -n '/^add_library(beamstep_kernels STATIC/,/)/p' CMakeLists.txt |
                 grep -o '[A-Za-z0-9_/]*\.cpp')
[ -n "$kernel_sources" ] || { echo "no kernel sources found in CMakeLists.txt" >&2; exit 1; }
kernel_folders=$(printf '%s\n' $kernel_sources | xargs -n 1 dirname | sort -u)
# Functions that compile from a source tree stay out of the package.
build_functions="beamstep_build beamstep_mex_arguments"

# Sources: the gateways (modules/ and the gateway form of gateway/), the
# kernels and the headers they include.
cp -r core gateway $kernel_folders "$package/src/"
mkdir -p "$package/src/modules"
for module in "${modules[@]}"; do cp "modules/$module.cpp" "$package/src/modules/"; done
cp modules/mexFunction.map "$package/src/modules/"
printf '%s\n' $kernel_sources > "$package/src/kernel-sources.txt"
cp scripts/octave-package/Makefile "$package/src/Makefile"
for module in "${modules[@]}"; do cp "matlab/$module.m" "$package/src/help/"; done

# The functions beside the modules (matlab/) and the caller-side library
# (march/, where the tree has it); one listing of them all, without the build
# functions.
functions=()
march_functions=()
for file in matlab/*.m $( [ -d march ] && echo march/*.m ); do
  function_name="$(basename "$file" .m)"
  case " Contents ${modules[*]} $build_functions " in *" $function_name "*) continue ;; esac
  cp "$file" "$package/inst/"
  case "$file" in
    march/*) march_functions+=("$function_name") ;;
    *) functions+=("$function_name") ;;
  esac
done
cp matlab/beamstep_selftest_cases.txt "$package/inst/"
# The march's own helpers, private to its functions there too.
if [ -d march/private ]; then
  mkdir -p "$package/inst/private"
  cp march/private/*.m "$package/inst/private/"
fi
# The examples, runnable once the package is loaded.
example_functions=()
for file in examples/*.m; do
  cp "$file" "$package/inst/"
  example_functions+=("$(basename "$file" .m)")
done
{
  grep -v -E "^%   ($(echo $build_functions | tr ' ' '|')) " matlab/Contents.m |
    sed '/^% Building (in the matlab folder of the source tree)$/d' | sed '${/^%$/d}'
  if [ -f march/Contents.m ]; then
    tail -n +3 march/Contents.m   # its own title and version lines left out
  fi
  echo "%"
  echo "% Examples, and the functions they use (the marches draw into PNG files in the current folder)"
  for file in examples/*.m; do
    # Each example's H1 line, "%NAME  text".
    printf '%%   %-27s - %s\n' "$(basename "$file" .m)" "$(grep -m 1 '^%' "$file" | sed 's/^%[A-Za-z0-9_]*  *//')"
  done
} > "$package/inst/Contents.m"
# help beamstep, which finds no folder named beamstep in a package: the same listing.
cp "$package/inst/Contents.m" "$package/inst/beamstep.m"

cp LICENSE "$package/COPYING"
cat > "$package/DESCRIPTION" <<DESCRIPTION
Name: beamstep
Version: $version
Date: $date
Author: the beamstep authors
Maintainer: the beamstep authors
Title: Bit-exact MEX kernels for the sub-steps of a beam march
Description: Compiled modules for the sub-steps of a march of a pulsed,
 axisymmetric beam: diffraction and absorption, each implicit (backward Euler)
 and Crank-Nicolson, updating the caller's field in place, and the quadratic
 nonlinearity; results agree to the last bit across compilers and machines,
 and beamstep_selftest checks that the installed modules give them. With the
 march library: sources, the march itself and exact solutions.
License: MIT
Depends: octave (>= 7.3.0)
DESCRIPTION
{
  echo "beamstep >> beamstep"
  echo "Sub-steps"
  echo " ${modules[*]}"
  echo "Checking"
  echo " ${functions[*]}"
  if [ ${#march_functions[@]} -gt 0 ]; then
    echo "March library"
    echo " ${march_functions[*]}"
  fi
  echo "Examples"
  echo " ${example_functions[*]}"
  echo "Overview"
  echo " beamstep"
} > "$package/INDEX"

tar -czf "$output/$name.tar.gz" -C "$staging" "$name"
log "wrote $output/$name.tar.gz (modules: ${modules[*]}; functions: ${functions[*]} ${march_functions[*]}; examples: ${example_functions[*]})"
