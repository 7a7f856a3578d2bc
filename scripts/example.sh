#!/usr/bin/env bash
# The first command for a new user: installs what is missing (Debian),
# builds the modules for GNU Octave, runs the example beam march, then the
# finite-amplitude focused beam and the plane wave against Burgers' exact
# solution (the march library in march/), and says where the figures are.
#   scripts/example.sh [crank-nicolson|implicit [strang|lie]]
source "$(dirname "$0")/lib.sh"
scheme="${1:-crank-nicolson}"
splitting="${2:-strang}"
build="$BEAMSTEP_ROOT/build/example"
# The default run draws beam_march.png; other settings get a name of their own.
figure="$build/beam_march.png"
if [ "$scheme" != crank-nicolson ] || [ "$splitting" != strang ]; then
  figure="$build/beam_march-$scheme-$splitting.png"
fi

need_packages g++ cmake make
need_octave

log "building the Octave modules in $build"
cmake -S "$BEAMSTEP_ROOT" -B "$build" -DBEAMSTEP_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$BEAMSTEP_JOBS"

log "running examples/beam_march.m ($scheme, $splitting splitting)"
octave-cli --quiet --no-window-system --norc --no-history --eval \
  "addpath('$build/octave', '$BEAMSTEP_ROOT/march', '$BEAMSTEP_ROOT/examples'); beam_march('scheme', '$scheme', 'splitting', '$splitting', 'figure', '$figure');"

focused="$build/focused_beam.png"
burgers="$build/plane_wave_burgers.png"
log "running examples/focused_beam.m and examples/plane_wave_burgers.m (march/)"
octave-cli --quiet --no-window-system --norc --no-history --eval \
  "addpath('$build/octave', '$BEAMSTEP_ROOT/march', '$BEAMSTEP_ROOT/examples'); focused_beam('figure', '$focused'); plane_wave_burgers('figure', '$burgers');"

transducer="$build/focused_transducer.png"
log "running examples/focused_transducer.m (a transducer in SI units, through beamstep_problem)"
octave-cli --quiet --no-window-system --norc --no-history --eval \
  "addpath('$build/octave', '$BEAMSTEP_ROOT/march', '$BEAMSTEP_ROOT/examples'); focused_transducer('figure', '$transducer');"

layered="$build/water_path_tissue.png"
log "running examples/water_path_tissue.m (a water path, then soft tissue: layers and media presets)"
octave-cli --quiet --no-window-system --norc --no-history --eval \
  "addpath('$build/octave', '$BEAMSTEP_ROOT/march', '$BEAMSTEP_ROOT/examples'); water_path_tissue('figure', '$layered');"

log "figures: $figure $focused $burgers $transducer $layered"
