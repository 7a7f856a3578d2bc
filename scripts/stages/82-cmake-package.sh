# The CMake package for C++ callers: the kernel library configured on its own
# (no tests, no host), installed with `cmake --install` into a throw-away
# prefix, and a tiny consumer project, copied to a folder outside the tree,
# built against it with find_package(beamstep 0.1 REQUIRED) and run: the
# README's worked example, bit for bit. A request for a version the package
# does not offer must fail.
source "$(dirname "$0")/../lib.sh"
need_build_tools
started=$SECONDS
build="$BEAMSTEP_ROOT/build/cmake-package"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake_build "$build" -DBEAMSTEP_BUILD_TESTS=OFF -DBEAMSTEP_OCTAVE=OFF -DBEAMSTEP_MATLAB=OFF
cmake --install "$build" --prefix "$prefix" >/dev/null
log "installed:"
(cd "$prefix" && find . -type f | sort)

cp -r "$BEAMSTEP_ROOT/tests/cmake_package" "$scratch/consumer"
cmake -S "$scratch/consumer" -B "$scratch/consumer/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$scratch/consumer/build" -j "$BEAMSTEP_JOBS" >/dev/null
"$scratch/consumer/build/worked_example"

# A version the package does not offer is refused.
sed 's/find_package(beamstep 0.1 REQUIRED)/find_package(beamstep 1.0 REQUIRED)/' "$scratch/consumer/CMakeLists.txt" \
  > "$scratch/consumer/CMakeLists.txt.new" && mv "$scratch/consumer/CMakeLists.txt.new" "$scratch/consumer/CMakeLists.txt"
if cmake -S "$scratch/consumer" -B "$scratch/consumer/build-1.0" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
  echo "find_package(beamstep 1.0) succeeded against version $(head -n 1 "$BEAMSTEP_ROOT/VERSION")" >&2
  exit 1
fi
log "cmake package: consumer built and ran bit for bit in $((SECONDS - started)) s"
