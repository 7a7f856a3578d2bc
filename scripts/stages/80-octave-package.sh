# The Octave package as a user installs it: build/beamstep-<version>.tar.gz,
# installed with pkg into a throw-away prefix by a fresh octave-cli that has
# nothing of the build tree on its path; every module and function of the
# tree must come from the package, help must work, the self-test, the
# module tests and the example marches must pass; then pkg uninstall. Once more with contraction and
# FMA asked for in CXXFLAGS and LDFLAGS, which the package's Makefile must
# ignore: the self-test still passes. (-O2 is part of those flags because
# GCC forms no fused multiply-add without optimisation; a Makefile that took
# CXXFLAGS from the environment fails the self-test with them.)
source "$(dirname "$0")/../lib.sh"
need_build_tools
need_octave
started=$SECONDS
cd "$BEAMSTEP_ROOT"
bash scripts/octave-package.sh
version="$(head -n 1 VERSION)"

modules="$(registry_modules | tr '\n' ' ')"
functions=""
for file in matlab/*.m $( [ -d march ] && echo march/*.m ); do
  name="$(basename "$file" .m)"
  case " Contents beamstep_build beamstep_mex_arguments $modules " in *" $name "*) continue ;; esac
  functions="$functions $name"
done
examples=""
for file in examples/*.m; do examples="$examples $(basename "$file" .m)"; done

# The user's own package lists, which must stay as they are.
user_lists() {
  for list in "$HOME/.octave_packages" "$(octave-cli --no-gui --norc --silent --eval "disp(pkg('global_list'))")"; do
    [ -f "$list" ] && sha256sum "$list" || echo "absent $list"
  done
}
before="$(user_lists)"

install_and_check() {
  local label="$1"; shift
  local prefix work
  prefix="$(mktemp -d)"
  work="$(mktemp -d)"   # a working folder of its own: nothing of the tree on the path
  log "octave package ($label)"
  (cd "$work" && env "$@" OMP_NUM_THREADS=4 \
      BEAMSTEP_PACKAGE="$BEAMSTEP_ROOT/build/beamstep-$version.tar.gz" BEAMSTEP_VERSION="$version" BEAMSTEP_PREFIX="$prefix" \
      BEAMSTEP_MODULES="$modules" BEAMSTEP_FUNCTIONS="$functions" BEAMSTEP_EXAMPLES="$examples" BEAMSTEP_TESTS="$BEAMSTEP_ROOT/tests/octave" \
      BEAMSTEP_BUILD="$BEAMSTEP_ROOT/build" \
      octave-cli --no-gui --norc --no-history --quiet \
        --eval "addpath('$BEAMSTEP_ROOT/scripts/octave-package'); check_installed(); rmpath('$BEAMSTEP_ROOT/scripts/octave-package');")
  rm -rf "$prefix" "$work"
}

install_and_check "default environment"
install_and_check "CXXFLAGS='-O2 -mfma -ffp-contract=fast'" CXXFLAGS='-O2 -mfma -ffp-contract=fast' LDFLAGS='-mfma'
(cd build/octave-package/beamstep-"$version"/src && CXXFLAGS='-O2 -mfma -ffp-contract=fast' make --no-print-directory print-flags)

after="$(user_lists)"
[ "$before" = "$after" ] || { echo "the user's package lists changed:"; echo "$before"; echo "$after"; exit 1; } >&2
log "octave package: both installs passed in $((SECONDS - started)) s"
