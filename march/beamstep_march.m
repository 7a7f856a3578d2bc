function result = beamstep_march(source, medium, grid, varargin)
%BEAMSTEP_MARCH  March a pulsed axisymmetric beam with diffraction, absorption and nonlinearity.
%   result = BEAMSTEP_MARCH(source, medium, grid, name, value, ...)
%   marches the field source (rows: the times of grid, columns: its radii;
%   see BEAMSTEP_GRID) from sigma = 0 to sigma = distance through
%       dp/dsigma = K g(sigma) Lap_r int p dtau' + delta d2p/dtau2 + N n(sigma) p dp/dtau
%                   + sum over relaxation processes nu of p_nu,
%       (1 + theta_nu d/dtau) p_nu = C_nu d2p/dtau2,
%   with the modules Orbetane/Orberok (diffraction), Mullotane/Mullrok
%   (absorption), relaxation_step (one sub-step a relaxation process) and
%   nonlinear_step_in_place (nonlinearity). docs/physics.md derives the equation and
%   how K, delta, N, theta and C follow from a physical beam and medium.
%
%   source  real matrix, grid.rows-by-grid.cols (BEAMSTEP_GAUSSIAN,
%           BEAMSTEP_PISTON, BEAMSTEP_SOURCE make one). It is never
%           written: the march works on a stored copy of its own. Its first
%           and last rows must be quiet (|p| <= 1e-9 max|p|): the modules
%           hold them fixed, and the two absorption modules treat a
%           non-zero boundary row differently.
%           Or a result of BEAMSTEP_MARCH (or the state of a checkpoint):
%           the march continues it from result.sigma, with its field, its
%           step size result.stepSize (carried: recomputed from a distance
%           and a count it may differ in the last bit) and its records,
%           which the new ones follow. 'steps' is then the number of steps
%           this call takes, numbered on from result.steps (start
%           sequences and joins go on as in one march); 'distance', where
%           given, is the sigma this call ends at, and the step becomes
%           (distance - result.sigma)/steps (a new medium, a new step);
%           'waveformsAt' and 'fieldsAt' must lie after result.sigma. The
%           medium and the scheme may change; 'harmonics', 'analysis',
%           'maps' and 'mapHarmonics' must stay (the maps of the steps
%           after the start are appended; 'mapEvery' counts from step 0). A march of k steps continued by m more has the bits
%           of one march of k + m steps (with a splitting that joins
%           across steps, when the first kept its pending part:
%           'continuable').
%   medium  struct with the dimensionless K (>= 0), delta (>= 0) and N;
%           a term whose coefficient is 0 is skipped. Optionally theta and
%           C, vectors of one element a relaxation process: its relaxation
%           time in units of tau (>= 0) and its strength (>= 0); each
%           process is a relaxation_step sub-step beside absorption
%           (Crank-Nicolson or backward Euler as 'scheme' says), the same in
%           both frames. A struct of physical
%           quantities (radius, frequency, soundSpeed, ...) is turned into
%           these by PHYSICAL_COEFFICIENTS(medium, frame, grid). A medium
%           that records the period it was made for (medium.period, as
%           PHYSICAL_COEFFICIENTS returns it) must match grid.period.
%           A medium of plane layers from BEAMSTEP_LAYERS is marched one
%           layer after another (BEAMSTEP_LAYERED_MARCH).
%   grid    from BEAMSTEP_GRID; grid.period is the drive period in tau
%           (2*pi: tau = omega t, the convention of docs/physics.md).
%
%   Options (name, value; names in any case, never abbreviated; checked
%   by BEAMSTEP_OPTIONS):
%     'distance'   where the march ends (1)
%     'steps'      number of equal steps (100); the step is distance/steps,
%                  at least 1e-150
%     'frame'      'fixed' (g = 1, n = 1; the default) or 'spreading'
%                  (g = (1+sigma)^-2, n = 1/(1+sigma), averaged exactly over
%                  each nonlinear sub-step); see docs/physics.md
%     'scheme'     'crank-nicolson' (Orbetane, Mullotane; default) or
%                  'implicit' (Orberok, Mullrok)
%     'splitting'  'strang' (default): each step is, in this symmetric
%                  order, half an absorption step, half a nonlinear step,
%                  a whole diffraction step, half a nonlinear step, half an
%                  absorption step (A/2 N/2 D N/2 A/2; second order), or
%                  'lie': diffraction, nonlinear, absorption, each a whole
%                  step (D N A; first order), or 'strang-nonlinear-outer':
%                  N/2 A/2 D A/2 N/2 (second order), where the last half of
%                  one step and the first of the next run as one nonlinear
%                  call, except at the steps whose whole field is kept
%                  ('fieldsAt') or mapped ('maps') and the last (unless
%                  'continuable'). At a joined step end the
%                  on-axis records (sigmas, peaks, harmonics, waveformsAt)
%                  are of the axis column given its half nonlinear step on
%                  its own: their bits differ from those the whole field
%                  would give, since nonlinear_step takes its sub-step
%                  count from the largest |p| of its input. The march runs
%                  the table of BEAMSTEP_SPLITTING(splitting), step by step
%                  as BEAMSTEP_SUBSTEPS gives it.
%     'nearField'  reach: over sigma < reach the diffraction runs in up to
%                  4 graded sub-steps a step (march/private/near_field_rows.m),
%                  which a piston's near field needs to converge at second
%                  order with Crank-Nicolson (0: whole steps, the default;
%                  0.4 for a focused piston at 25 G steps per focal
%                  distance; docs/near_field_orders.md)
%     'dampEvery'  m: the diffraction of every step whose number n (counted
%                  on through continuations) is a multiple of m runs as
%                  4 implicit quarter sub-steps (Orberok; fixed frame at
%                  the position that makes the geometry factor 1, spreading
%                  frame at the quarters' own starts) instead of one
%                  Crank-Nicolson sub-step: those damp the shortest radial
%                  waves, which Crank-Nicolson keeps and which, on a fine
%                  dr, pile up next to the axis beyond a focus and make p-
%                  (up to 14 %) and p+ (3-6 %) wrong there, at a place that
%                  moves with the step count (march/private/damped_program.m;
%                  docs/grid_guide.md). Use it with Crank-Nicolson and a
%                  fine dr when p- or p+ beyond the focus matters; m = 10
%                  costs 10-20 % more time and a first-order error of
%                  its own (about 1.5 % of p+ before the focus at 299
%                  steps of the 2 MPa transducer). Steps that start inside
%                  'nearField''s reach keep their graded Crank-Nicolson
%                  sub-steps. 0 (the default): none, the bits of a march
%                  without it. With 'implicit' it does nothing: that scheme
%                  damps at every step. A continuation or a resume must
%                  pass the same m (a checkpoint records it)
%     'waveformsAt' sigmas at which to keep the on-axis waveform ([])
%     'fieldsAt'   sigmas at which to keep the whole field ([])
%     'harmonics'  how many harmonics of grid.period to record on axis at
%                  every step ([]: none)
%     'period'     the drive period in tau: asks for the harmonics (3 when
%                  'harmonics' is not given). It must equal grid.period,
%                  the one record of the time convention; a period that
%                  disagrees is refused (badPeriod), since it would take the
%                  harmonics of another frequency than the drive's
%     'analysis'   [tau1 tau2]: the harmonics are taken over the whole
%                  periods inside this window (default: grid.steady, the
%                  steady part of the burst that BEAMSTEP_BURST recorded in
%                  the grid, else the whole window)
%     'progress'   true, false or 'auto' (default: a line every tenth of
%                  the march when it is expected to take over 10 s)
%     'continuable'  true: where the splitting would join the last
%                  sub-step of the last step with the next step's first,
%                  the result keeps the field before that sub-step too
%                  (result.pending; one field more), so that a march
%                  continuing it joins there as one longer march would,
%                  and the last step's on-axis records are those of a
%                  joined step end (false, the default: result.pending is
%                  [] and a continuation starts from the finished field)
%     'checkpoint' a file name ('': none, the default): every
%                  'checkpointEvery' steps (default a tenth of the steps,
%                  counted in steps so that the module calls never depend
%                  on the clock) the march writes its state between steps
%                  (field, sigma, step, records so far, and the part of a
%                  step the field owes where the splitting joins across
%                  steps; a checkpoint changes no bit of the march). It is
%                  written to file.partial and renamed, so the file always
%                  holds a whole checkpoint, in a format without a size
%                  bound (Octave's binary format; MATLAB -v7.3; MAT -v7
%                  holds at most 2 GB a variable), read by the host that
%                  wrote it (BEAMSTEP_CHECKPOINT). An existing file is
%                  never overwritten unless 'resume' is asked
%                  (checkpointExists). On an error inside the march the
%                  records up to the last completed step (and the error's
%                  identifier and message) are added to the file beside the
%                  last checkpoint, then the error is raised again with its
%                  identifier. On Ctrl-C the file holds the last checkpoint
%                  written (a write cut short leaves the one before; its
%                  partial file is removed). Nothing else is kept: in
%                  Octave an interrupted script ends with exit code 1 and
%                  prints nothing, and at the prompt the prompt returns and
%                  the output variable is not assigned (it keeps any value
%                  it had); an interrupt is no error, so no failure records
%                  are added (docs/long_marches.md).
%     'resume'     true: where the checkpoint file exists, the march
%                  continues from the state it holds, to the bits of a march
%                  never interrupted: the same command with 'resume', true.
%                  A checkpoint of another march (other grid, medium,
%                  source, options) is refused (badResume)
%     'memoryLimit'  bytes the march may take (2^33, 8 GiB; Inf: no
%                  bound); checked before anything is allocated, counting
%                  the field 1.25 times (the march's copy, and the source's
%                  check for NaN and Inf), twice with 'continuable'
%                  (the pending field, and the finished one: a copy of it
%                  given its owed part in place), the records
%                  (8 bytes a value, 16 a harmonic) and the harmonics' sums
%     'maps'       r-z maps over the whole radial grid ({}: none, the
%                  default): any of 'peakPositive', 'peakNegative',
%                  'intensity', 'pulseIntensity' (with pulseDuration),
%                  'heatingRate', 'harmonics' (BEAMSTEP_MAP_PLAN defines
%                  each; one whose values overflow raises overflow, as the
%                  field does); result.maps holds them, cols-by-m
%     'mapEvery'   k: maps at steps 0, k, 2k, ... and the last (1)
%     'mapHarmonics'  harmonics a 'harmonics' map holds (3)
%                  Memory of the maps: 8 cols m q + 16 cols m h bytes
%                  (q real quantities, pulseIntensity counting 2; h
%                  harmonics; m = floor(steps/k) + 1, or + 2 when k does
%                  not divide steps), never times the rows, plus a
%                  transient of 24 rows b + 16 h M bytes (b = min(cols,
%                  floor(2^20/rows)) columns at once, M samples of the
%                  analysis window): counted in 'memoryLimit', refused
%                  before the first step. A map record ends a step: no
%                  sub-steps are joined across it.
%   A record asked at sigma is taken at the end of the step nearest to it,
%   and its sigma is that reached: the sum of the steps taken.
%
%   result has the fields
%     sigma          the sigma reached (sum of all steps); steps, stepSize
%     field          the field at the end
%     splitting, frame, N   the splitting, frame and medium.N it ran with
%     owed           the sub-steps field still owes: cell(0, 3), it is finished
%     pending        [] or, with 'continuable', struct('field', F, 'owed', rows):
%                    F is the field before the rows {term, from, length} (a
%                    sub-step over [from, from + length] in sigma) that
%                    field has been given
%     sigmas         1-by-(steps+1): sigma after 0, 1, ... steps (sums)
%     peakPositive, peakNegative   1-by-(steps+1): max and min of p on axis
%     harmonics      harmonics-by-(steps+1) complex amplitudes on axis
%                    (BEAMSTEP_HARMONICS) of grid.period, [] unless
%                    'harmonics' or 'period' asks for them
%     waveforms, waveformSigmas    rows-by-n on-axis waveforms, their sigmas
%     fields, fieldSigmas          rows-by-cols-by-n fields, their sigmas
%     seconds        struct: total, modules (the linear modules),
%                    nonlinear (nonlinear_step_in_place), elsewhere (the rest)
%     warnings       identifiers of the warnings raised
%     maps           only with 'maps': sigmas, steps, r, window and the
%                    quantities asked (BEAMSTEP_MAP_START)
%   Every record is a copy in a preallocated array: none shares storage
%   with the field that the modules overwrite.
%
%   Memory: beside the caller's source, a march takes at its peak one
%   field (its own copy, which every sub-step, the nonlinear one
%   included, updates in place: nonlinear_step_in_place needs some 17 KiB
%   of work memory), an eighth of a field while it checks the source for
%   NaN and Inf (its checks square a block of columns at a time), and its
%   records, which are written in place (never copied whole). For a
%   420 MB field and no records, measured in Octave: the source and 1.14
%   fields (3.0 when the nonlinear sub-step returned a new field and the
%   checks squared the whole field). With 'continuable' and a pending part
%   the end takes one field more (the finished field is a copy of the
%   pending one given its owed part in place, by nonlinear_step_in_place).
%   A failed allocation ends the march with beamstep:march:outOfMemory
%   and leaves the source as it was; in MATLAB a host allocation that
%   fails inside a module ends the call with MATLAB's own error.
%
%   Errors (identifier beamstep:march:<what>): missingInput, badSource
%   (not a real matrix of the grid's shape, or not finite), badContinue
%   (a struct source that is not a result to continue, or one with
%   another number of harmonics), notQuiet
%   (first or last row not quiet; the message says which end, how loud,
%   in which columns and the fix: a continuous wave needs a start and an
%   end, a focused source whose edge fires before the window a later start
%   by the focusing delay, a burst that runs past the end a wider window),
%   badMedium (also when K, delta or N
%   with the step would overflow the modules' coefficients), badGrid (not
%   a grid of BEAMSTEP_GRID), moduleMissing; badOption (an unknown option
%   name or one without a value), bad<Option> for a bad value
%   (badDistance (also a continuation's distance not beyond its start),
%   badSteps, badFrame, badScheme, badSplitting, badNearField, badDampEvery, badPeriod, badContinuable,
%   badCheckpoint (also its folder missing), badCheckpointEvery, badResume
%   (also 'resume' without a file, or a checkpoint of another march),
%   badHarmonics (also above half the samples per period), badAnalysis
%   (also a window without a whole period), badProgress, badMemoryLimit, badMaps, badMapEvery,
%   badMapHarmonics;
%   badPeriod also for a period other than grid.period), periodMismatch
%   (medium.period is not grid.period) and badRecord (for waveformsAt
%   and fieldsAt, or a record sigma outside [0, distance], or at or before
%   a continuation's start); tooLarge
%   (above 'memoryLimit': the message gives the bytes), checkpointExists,
%   checkpointWrite (the file could not be written), outOfMemory (an
%   allocation failed, in the march or in a module: the host's own error
%   included), overflow (the field grew to Inf or NaN: never returned).
%
%   Warnings, each raised once per march, with the rule that raises it:
%     beamstep:march:crankNicolsonSteep   Crank-Nicolson absorption with a
%        mesh ratio c = delta*dsigma_a/dtau^2 above 1 (dsigma_a the
%        absorption sub-step) while the on-axis waveform is steep: a jump
%        between neighbouring samples above 1/8 of its peak-to-peak. There
%        the shortest waves are multiplied by (1-2c)/(1+2c), near -1, each
%        sub-step: they flip sign instead of decaying and the shock rings.
%        Use 'implicit' or smaller steps.
%     beamstep:march:outerRadius   the field's rms level over tau in the
%        outer tenth of the radius (at least two columns) is above 0.04 of
%        its largest across the radius, checked at the start and every
%        tenth of the march over its first half (a reflection later has no
%        time to come back to the axis): the beam reaches the edge, where
%        the field is held at zero, and reflects. That level, not the
%        beam's rms radius (which the edge's wide-angle waves make grow with
%        the grid's own width), predicts the on-axis error: a Gaussian beam
%        with outer radius 2 a (level 0.05 by sigma = 0.25) is 2 % off, with
%        2.5 a (0.013) 0.1 %; the tried focused piston with 1.5 a (0.065) 6 %,
%        with 2.1 a (0.033) and more no different from a wider grid.
%     beamstep:march:samplesPerPeriod   fewer than 8 samples per period
%        of the highest harmonic recorded (period/(harmonics*dtau) < 8).
%     beamstep:march:bandBelowGrid   a medium fitted over a band
%        (medium.band: [f1 f2] in harmonics of the drive, as
%        PHYSICAL_COEFFICIENTS makes it of BEAMSTEP_POWER_LAW_FIT's band)
%        ends below the highest harmonic the grid resolves, at 8 samples a
%        period (floor(period/(8*dtau))), while the grid carries energy
%        between the two: always in a nonlinear march (N ~= 0), in a linear
%        one when that part of the source's on-axis spectrum holds over
%        1e-6 of its energy. Above the band the fitted attenuation levels off.
%     The next three read the source's focus, estimated from the source
%     (fixed frame, diffraction on): each column's arrival time, the
%     energy-weighted mean tau of p^2, falls as r^2/(4 K d) across a source
%     focused at sigma = d; its radius a = sqrt(2) times the rms radius of
%     its energy (exact for a piston and a Gaussian); its linear focal gain
%     G = omega a^2/(4 K d), omega = 2 pi/grid.period. A source with G < 1
%     counts as unfocused.
%     beamstep:march:focusingPhase   the focusing phase turns by more than
%        0.2 rad per radial cell at the source's edge: 2 G dr/a > 0.2. The
%        focal gain is then wrong by more than about 2 % (focused piston,
%        G = 5: 8.6 % at 0.4 rad, 2.1 % at 0.2, 0.7 % at 0.1). Make dr smaller.
%     beamstep:march:sigmaStepFocus   a sigma-step above d/(25 G) while the
%        march reaches past d/2: the focal region, of length about d/G, is
%        crossed in too few steps (focused piston, G = 5, Crank-Nicolson:
%        15 % of the gain at G ds/d = 0.1, 0.7 % at 0.025; the implicit
%        scheme is of first order and needs more). Take more steps. With
%        'nearField' at least 2 sqrt(G ds d) (the edge's waves graded out
%        to where a step turns them by 1/4 rad) the bound is d/(10 G): most
%        of that error was the near field's (the same piston: 8.5 % of the
%        gain over sigma >= d/2 at G ds/d = 0.1 with whole steps, 0.9 %
%        graded).
%     beamstep:march:sigmaStepShock   a sigma-step above a tenth of the
%        local shock distance 1/(|N| max|p| max(G, 1)) of the source's
%        peak raised by its focal gain: the waveform steepens within a few
%        steps and the peaks come out wrong. Take more steps.
%     beamstep:march:analysisWindow   the harmonic window ('analysis')
%        reaches into the ramps of the burst recorded in the grid
%        (grid.steady): the amplitudes are then of a rising or falling
%        envelope, below the steady ones. Take the window inside grid.steady
%        (the default).
%
%   Example:
%       grid = beamstep_grid((0:1199)'*(2*pi/80), (0:200)*0.05);   % period 2*pi
%       p0 = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, grid, 6, 2, 4*pi), 1);
%       medium = struct('K', 1/2, 'delta', 0.001*(2*pi)^2, 'N', 0.5*2*pi);
%       result = beamstep_march(p0, medium, grid, 'distance', 1, 'steps', 100, ...
%                               'harmonics', 3, 'waveformsAt', [0.5 1]);
%       plot(grid.tau, result.waveforms)
%
%   See also beamstep_grid, beamstep_gaussian, beamstep_piston, beamstep_source,
%   beamstep_burst, beamstep_harmonics, beamstep_options, nonlinear_step_in_place, Orbetane, Mullotane.
started = tic;
if nargin < 3
  error('beamstep:march:missingInput', 'usage: result = beamstep_march(source, medium, grid, ...); %d of the 3 inputs given', nargin);
end
if isstruct(medium) && isscalar(medium) && isfield(medium, 'layers')
  result = beamstep_layered_march(source, medium, grid, varargin{:});   % one march a layer
  return;
end
options = parse_options(varargin);
grid = beamstep_options('beamstep_march', 'grid', grid, 'grid');
options = harmonics_of_grid(options, grid);
medium = check_medium(medium, options.frame, grid);
from = march_start_state(source, options, varargin, medium, grid);   % sigma 0, or where a previous march ended
steps = from.first + options.steps;   % the steps are numbered on from the previous march's
ds = from.stepSize;
options.distance = from.distance;
check_scales(medium, grid, ds, options);
waveformSteps = march_record_slots(from, 'waveformSigmas', from.first + record_steps(options.waveformsAt - from.sigma, ...
                                   ds, options.distance - from.sigma, 'waveformsAt'), 'waveformsAt');
fieldSteps = march_record_slots(from, 'fieldSigmas', from.first + record_steps(options.fieldsAt - from.sigma, ...
                                ds, options.distance - from.sigma, 'fieldsAt'), 'fieldsAt');
options.mapPlan = beamstep_map_plan('beamstep_march', options, grid, medium, steps);
[from, options] = march_checkpoint_start(from, options, grid, medium, steps, ds);
check_memory(grid, steps, numel(waveformSteps), numel(fieldSteps), options);
try
  result = march(from, medium, grid, options, steps, ds, waveformSteps, fieldSteps, started);
catch err
  beamstep_options('beamstep_march', err, march_bytes(grid, steps, numel(waveformSteps), numel(fieldSteps), options));
end
end

function result = march(from, medium, grid, options, steps, ds, waveformSteps, fieldSteps, started)
% The march itself, its inputs checked.
[p, peak] = own_field(from.field, grid, medium);
if ~isfinite(4*peak) || (medium.N ~= 0 && ~isfinite(2*abs(medium.N)*peak^2))
  error('beamstep:march:badSource', ['beamstep_march: the source''s max|p| = %g with N = %g overflows the ' ...
        'nonlinear arithmetic: 4 max|p| and 2 |N| max|p|^2 must be finite (scale p down and N up)'], peak, medium.N);
end
if ~isempty(options.harmonics)
  harmonicPlan = check_harmonics(p(:, 1), grid, options);
end

rows = grid.rows;
cols = grid.cols;
splitting = beamstep_splitting(options.splitting);
fixed = strcmp(options.frame, 'fixed');
[diffract, absorb, relax] = linear_modules(options.scheme, medium);
relaxWeight = 1;                 % backward Euler with the implicit scheme,
if strcmp(options.scheme, 'crank-nicolson')
  relaxWeight = 0.5;             % Crank-Nicolson with Crank-Nicolson
end
crankNicolson = strcmp(options.scheme, 'crank-nicolson');
coefficient = 4*medium.K*grid.dtau;
absorbStep = longest_substep(splitting, 'absorption')*ds;

% Records, preallocated: copies go in, nothing shares the field's storage.
result.waveforms = zeros(rows, numel(waveformSteps));
result.waveformSigmas = zeros(1, numel(waveformSteps));
result.fields = zeros(rows, cols, numel(fieldSteps));
result.fieldSigmas = zeros(1, numel(fieldSteps));
result.sigmas = zeros(1, steps + 1);
result.peakPositive = zeros(1, steps + 1);
result.peakNegative = zeros(1, steps + 1);
recordHarmonics = ~isempty(options.harmonics);
if recordHarmonics
  result.harmonics = complex(zeros(options.harmonics, steps + 1));
  % The plan's sum, taken in the loop where it may be: the amplitudes of
  % beamstep_harmonics(onAxis, harmonicPlan), whose call costs more than its sum.
  [harmonicScale, harmonicKernel, harmonicRows] = deal(2/harmonicPlan.M, harmonicPlan.kernel, harmonicPlan.rows);
  harmonicBound = realmax/(2*harmonicPlan.M);
else
  result.harmonics = [];
end
result.warnings = {};
maps = beamstep_map_start(options.mapPlan, grid);
[result, maps] = march_previous_records(result, from, maps);

steepC = absorbStep*medium.delta/grid.dtau^2;   % absorption mesh ratio c of one sub-step
watchSteep = crankNicolson && medium.delta > 0 && steepC > 1;
if recordHarmonics && options.period/(options.harmonics*grid.dtau) < 8
  result = warn_once(result, 'samplesPerPeriod', sprintf(['%.3g samples per period of harmonic %d: ' ...
      'below 8, its recorded amplitude is poor (make dtau smaller or record fewer harmonics)'], ...
      options.period/(options.harmonics*grid.dtau), options.harmonics));
end
result = check_window(result, options, grid);
result = check_band(result, p, grid, medium);
[result, energy] = check_focus(result, p, grid, medium, options, ds, ~isempty(diffract) && fixed, peak);
watchRadius = ~isempty(diffract);
if watchRadius
  result = check_outer_radius(result, p, grid, energy);   % the source's column energies, if the focus took them
end
checkEvery = max(1, round(steps/10));

sigma = from.sigma;
moduleSeconds = 0;
nonlinearSeconds = 0;
progress = options.progress;
progressEvery = max(1, round(steps/10));
% joinAfter(n): the field may owe sub-steps at the end of step n (a splitting
% that joins runs them with step n+1's first); false wherever anything needs
% the whole field there. The on-axis records need the axis column alone.
joinAfter = true(1, steps);
joinAfter(steps) = logical(options.continuable);   % a continuation may join there
joinAfter(fieldSteps(fieldSteps > 0)) = false;
if options.mapPlan.on
  joinAfter([options.mapPlan.every:options.mapPlan.every:steps, steps]) = false;   % maps read the whole field
end
ahead = steps + joinAfter(steps);   % beamstep_substeps joins into a step after the last only if one may follow
% Past the start sequence, before the last step and outside the near field a
% step's sub-steps depend on its join permissions alone: four kinds (kindAt,
% 0 for a step worked out on its own), each asked once and kept. A
% statement in the loop costs several times what it costs here (the
% modules' passes over the field leave the interpreter's data out of the
% caches), so what can be is worked out before it.
joinsBefore = false(1, steps);   % the field comes into step n owing part of step n - 1
joinsBefore(from.first + 1:steps) = [from.join, joinAfter(from.first + 1:steps - 1)];
kindAt = (1 + joinsBefore + 2*joinAfter) .* ((1:steps) > numel(splitting.start) + 1 & (1:steps) < ahead);
asked = cell(1, 4);
reach = options.nearField;
dampEvery = march_damping(options.dampEvery, crankNicolson, ~isempty(diffract));   % 0: no damped steps
running = [~isempty(absorb), any(relax), medium.N ~= 0, ~isempty(diffract)];   % march_program's terms
program = march_program(cell(0, 3), cell(0, 3), running, splitting.name);   % the source's "step": no sub-steps
program.length = zeros(1, 0);   % each sub-step's length in sigma, fraction*ds
% What the loop reads at every sub-step, taken out of the structs once.
N = medium.N;
delta = medium.delta;
dtau = grid.dtau;
dr = grid.dr;
relaxing = find(relax);
mapping = options.mapPlan.on;
checkpointing = ~isempty(options.checkpoint);
kept = false(1, steps + 1);   % the steps whose end keeps a waveform or a field
recorded = [waveformSteps, fieldSteps];
kept(recorded(recorded >= from.first) + 1) = true;
% The edge is watched every checkEvery steps over the first half: a
% reflection there has time to come back to the axis.
watchAt = false(1, steps);
if watchRadius
  watching = from.first + 1:steps;
  watchAt(watching(mod(watching, checkEvery) == 0 & 2*(watching - from.first) <= steps - from.first)) = true;
end
progressAuto = ischar(progress);
% The records of every step, kept in the loop's own arrays (a write into a
% field of result costs twice one into an array) and given to result
% wherever result is read: at a checkpoint, an error and the end.
[sigmas, peakPositive, peakNegative, harmonics] = ...
    deal(result.sigmas, result.peakPositive, result.peakNegative, result.harmonics);
marched = false;
try   % on an error the records so far go to the checkpoint file first (march_failed)
for n = from.first:steps   % n = from.first: the source's records only (a continued march has them)
  start = sigma;   % where this step starts: the sum of the steps before it
  if n > from.first
    kind = kindAt(n);
    if kind == 0 || (reach > 0 && start < reach) || isempty(asked{kind})
      program = step_substeps(splitting, n, ahead, [joinsBefore(n), joinAfter(n)], [start, ds, reach], running);
      program.length = program.fraction*ds;   % exactly ds/2 or ds for the fractions 1/2 and 1
      if kind > 0 && ~(reach > 0 && start < reach)
        asked{kind} = program;
      end
    else
      program = asked{kind};
    end
    if dampEvery && mod(n, dampEvery) == 0 && ~(reach > 0 && start < reach)   % global n; the graded near field as it is
      program = damped_program(program, ds);
    end
  end
  owed = program.owed;
  lengths = program.length;
  k = 0;
  for code = program.code   % the sub-steps in turn, k their index (a loop over the codes indexes less)
    k = k + 1;
    step = lengths(k);
    switch code
      case 1   % absorption
        t = tic; absorb(rows, cols, delta, dtau, step, p); moduleSeconds = moduleSeconds + toc(t);
      case 2   % relaxation
        for v = relaxing
          t = tic; relaxation_step(rows, cols, medium.C(v), medium.theta(v), dtau, step, relaxWeight, p);
          moduleSeconds = moduleSeconds + toc(t);
        end
      case 3   % nonlinear
        if fixed
          factor = 1;
        else
          factor = beamstep_spreading_mean(start + program.offset(k)*ds, step);
        end
        t = tic; nonlinear_step_in_place(rows, cols, N*factor, dtau, step, p); nonlinearSeconds = nonlinearSeconds + toc(t);
      case 4   % diffraction
        % In the fixed frame a position that makes the geometry factor exactly 1:
        % Orbetane evaluates (step*0.5 + position) + 1, Orberok (position + step) + 1.
        if ~fixed
          position = start + program.offset(k)*ds;
        elseif crankNicolson
          position = -step/2;
        else
          position = -step;
        end
        t = tic; diffract(rows, cols, position, step, coefficient, dr, p); moduleSeconds = moduleSeconds + toc(t);
      case 5   % diffraction by the implicit module, a damped step's quarter: positions as the implicit scheme's
        if fixed
          position = -step;
        else
          position = start + program.offset(k)*ds;
        end
        t = tic; Orberok(rows, cols, position, step, coefficient, dr, p); moduleSeconds = moduleSeconds + toc(t);
    end
  end
  if n > from.first
    sigma = start + ds;
  elseif from.continuing
    continue;
  end
  % Step n's records, written here: given to a subfunction, result would be
  % shared with this one, and each write would copy the whole record array.
  onAxis = p(:, 1);
  if program.owedNonlinear && N ~= 0   % march_finish_owed(onAxis, owed_in_sigma(owed, start, ds), ...) without its calls
    owedLength = program.owedFraction*ds;
    if fixed   % N itself: N*1, to the bit
      onAxis = nonlinear_step(onAxis, N, dtau, owedLength);   % a new column: p stays as it is
    else
      onAxis = nonlinear_step(onAxis, N*beamstep_spreading_mean(start + program.owedOffset*ds, owedLength), ...
                              dtau, owedLength);
    end
  elseif ~isempty(owed)
    onAxis = march_finish_owed(onAxis, owed_in_sigma(owed, start, ds), N, options.frame, dtau);
  end
  sigmas(n + 1) = sigma;
  high = max(onAxis);
  low = min(onAxis);
  peakPositive(n + 1) = high;
  peakNegative(n + 1) = low;
  if recordHarmonics
    % A finite sum holds finite samples only, and the peaks bound them (max
    % and min pass over NaN): the checks of beamstep_harmonics hold, and its
    % sum is taken here. Otherwise it checks the column and names the fault.
    if high <= harmonicBound && -low <= harmonicBound && isfinite(sum(onAxis))
      harmonics(:, n + 1) = harmonicScale * (harmonicKernel * onAxis(harmonicRows, :));
    else
      harmonics(:, n + 1) = beamstep_harmonics(onAxis, harmonicPlan);
    end
  end
  % Assigning into all of a one-column or one-page array hands the array the
  % right-hand side's storage, which the modules then overwrite in place: the
  % one-element write after it gives the record storage of its own.
  if kept(n + 1)
    for j = find(waveformSteps == n)
      result.waveforms(:, j) = onAxis;
      result.waveforms(1, j) = onAxis(1);
      result.waveformSigmas(j) = sigma;
    end
    for j = find(fieldSteps == n)
      result.fields(:, :, j) = p;
      result.fields(1, 1, j) = p(1);
      result.fieldSigmas(j) = sigma;
    end
  end
  onAxis = [];   % no copy of the axis may outlive the records: the modules write p in place
  if mapping && (mod(n, options.mapPlan.every) == 0 || n == steps)   % in place, as the records above
    values = beamstep_map_values(p, options.mapPlan, grid.dtau);
    j = floor(n/options.mapPlan.every) + 1 + (mod(n, options.mapPlan.every) ~= 0);
    for q = 1:numel(options.mapPlan.fields)
      maps.(options.mapPlan.fields{q})(:, j, :) = values.(options.mapPlan.fields{q});
    end
    maps.sigmas(j) = sigma;
  end
  if n == from.first
    continue;
  end
  if checkpointing && mod(n, options.checkpointEvery) == 0   % counted in steps, never by the clock
    [result.sigmas, result.peakPositive, result.peakNegative, result.harmonics] = ...
        deal(sigmas, peakPositive, peakNegative, harmonics);
    march_write_checkpoint(options.checkpoint, march_checkpoint_state(options.checkpointPlan, n, p, ...
                           owed_in_sigma(owed, start, ds), sigma, ds, result, {waveformSteps, fieldSteps}, maps, options));
  end
  if watchSteep && is_steep(p(:, 1))
    result = warn_once(result, 'crankNicolsonSteep', sprintf(['Crank-Nicolson absorption with mesh ratio ' ...
        'c = %.3g (above 1) beside a steep waveform at sigma = %.4g: the shortest waves flip sign ' ...
        'instead of decaying and the shock rings; use ''implicit'' or smaller steps'], steepC, sigma));
    watchSteep = false;
  end
  if watchAt(n)
    result = check_outer_radius(result, p, grid);
  end
  if progressAuto
    progress = toc(started)*(steps - from.first) > 10;   % 'auto': only a march expected to take over 10 s
    progressAuto = false;
  end
  if progress && (mod(n, progressEvery) == 0 || n == steps)
    elapsed = toc(started);
    fprintf('beamstep_march: step %d/%d, sigma %.4g, %.1f s, about %.0f s left\n', ...
            n, steps, sigma, elapsed, elapsed*(steps - n)/(n - from.first));
  end
end
[result.sigmas, result.peakPositive, result.peakNegative, result.harmonics] = ...
    deal(sigmas, peakPositive, peakNegative, harmonics);
if ~all(isfinite(result.peakPositive)) || ~all(isfinite(result.peakNegative)) || ~all(isfinite(p(:)))
  reached = result.sigmas(find(~isfinite(result.peakPositive) | ~isfinite(result.peakNegative), 1));
  error('beamstep:march:overflow', ['beamstep_march: the field overflowed to Inf or NaN (on axis first at ' ...
        'sigma = %s): its amplitude (source max|p| = %g) is too large for N = %g, or the steps too long'], ...
        mat2str(reached, 6), max(abs(from.field(:))), medium.N);
end
marched = true;
catch err
  completed = steps*marched + (n - 1)*~marched;   % the last step whose records are whole
  [result.sigmas, result.peakPositive, result.peakNegative, result.harmonics] = ...
      deal(sigmas, peakPositive, peakNegative, harmonics);
  march_failed(err, options.checkpoint, completed, result.sigmas(max(completed, 0) + 1), result, ...
               {waveformSteps, fieldSteps}, maps, options.checkpointPlan, options);
end
result.sigma = sigma;
result.steps = steps;
result.stepSize = ds;
result.field = p;
if ~isempty(options.mapPlan.names)
  result.maps = maps;
end
result = march_end_state(result, options, medium, from);
if ~isempty(owed)   % 'continuable': the field before its owed part is kept, result.field is given it
  result.pending = struct('field', result.field, 'owed', {owed_in_sigma(owed, start, ds)});
  result.field = march_finish_owed(result.field, result.pending.owed, medium.N, options.frame, grid.dtau);
end
total = toc(started);
result.seconds = struct('total', total, 'modules', moduleSeconds, 'nonlinear', nonlinearSeconds, ...
                        'elsewhere', total - moduleSeconds - nonlinearSeconds);
end

function options = parse_options(pairs)
% Name/value pairs over the defaults, each value checked (beamstep_options).
optionTable = {
  'distance',    1,                'scalar in (0, Inf)',            'badDistance'
  'steps',       100,              'whole number in [1, Inf)',      'badSteps'
  'frame',       'fixed',          {'fixed', 'spreading'},          'badFrame'
  'scheme',      'crank-nicolson', {'crank-nicolson', 'implicit'},  'badScheme'
  'splitting',   'strang',         beamstep_splitting(),            'badSplitting'
  'waveformsAt', [],               'vector in [0, Inf)',            'badRecord'
  'fieldsAt',    [],               'vector in [0, Inf)',            'badRecord'
  'period',      [],               'scalar in (0, Inf) or empty',   'badPeriod'
  'harmonics',   [],               'whole number in [1, Inf) or empty', 'badHarmonics'
  'analysis',    [],               'increasing pair or empty',      'badAnalysis'
  'progress',    'auto',           {true, false, 'auto'},           'badProgress'
  'memoryLimit', 2^33,             'scalar in (0, Inf]',            'badMemoryLimit'
  'maps',        {},               'words',                         'badMaps'
  'mapEvery',    1,                'whole number in [1, Inf)',      'badMapEvery'
  'mapHarmonics', 3,               'whole number in [1, Inf)',      'badMapHarmonics'
  'continuable', false,            'logical',                       'badContinuable'
  'checkpoint',  '',               'text',                          'badCheckpoint'
  'checkpointEvery', [],           'whole number in [1, Inf) or empty', 'badCheckpointEvery'
  'resume',      false,            'logical',                       'badResume'
  'nearField',   0,                'scalar in [0, Inf)',            'badNearField'
  'dampEvery',   0,                'whole number in [0, Inf)',      'badDampEvery'
};
options = beamstep_options('beamstep_march', optionTable, pairs);
end

function check_scales(medium, grid, ds, options)
% The products the modules form stay finite doubles, and the step is not 0.
if ~(ds >= 1e-150)
  error('beamstep:march:badDistance', 'beamstep_march: the step distance/steps = %g/%d = %g is below 1e-150', ...
        options.distance, options.steps, ds);
end
products = [4*medium.K*grid.dtau, medium.delta*ds/grid.dtau^2, medium.N*ds/grid.dtau, ds/grid.dr^2];
if ~all(isfinite(products))
  error('beamstep:march:badMedium', ['beamstep_march: with K = %g, delta = %g, N = %g and the step %g the ' ...
        'modules'' coefficients 4 K dtau, delta ds/dtau^2, N ds/dtau and ds/dr^2 (%s) must be finite'], ...
        medium.K, medium.delta, medium.N, ds, mat2str(products, 4));
end
relaxing = [medium.C*ds/grid.dtau^2, medium.theta/(2*grid.dtau)];
if ~all(isfinite(relaxing))
  error('beamstep:march:badMedium', ['beamstep_march: the relaxation_step weights C ds/dtau^2 and ' ...
        'theta/(2 dtau) (%s) must be finite'], mat2str(relaxing, 4));
end
end

function check_memory(grid, steps, waveforms, fields, options)
% What the march would allocate, refused above the stated bound before anything is.
bytes = march_bytes(grid, steps, waveforms, fields, options);
if bytes > options.memoryLimit
  error('beamstep:march:tooLarge', ['beamstep_march: this march needs about %.0f bytes (%d steps, %d ' ...
        'waveforms, %d fields of %d-by-%d, %d harmonics), above ''memoryLimit'' = %.0f; raise it with ' ...
        '''memoryLimit'', bytes'], bytes, steps, waveforms, fields, grid.rows, grid.cols, max([0 options.harmonics]), ...
        options.memoryLimit);
end
end

function bytes = march_bytes(grid, steps, waveforms, fields, options)
% The peak bytes of a march: its own copy of the field and the logical
% array of the source's finiteness check (an eighth; a quarter counted); with
% 'continuable' the pending field and the finished copy of it (given its owed
% part in place: no output of nonlinear_step beside it); the records; the
% harmonics' kernel.
rows = double(grid.rows);
field = 8*rows*double(grid.cols);
copies = 1.25;
if options.continuable
  copies = 2;
end
bytes = copies*field + fields*field + 8*rows*waveforms + 24*(steps + 1) + options.mapPlan.bytes;
if ~isempty(options.harmonics)
  bytes = bytes + 16*options.harmonics*(steps + 1 + rows);
end
end

function plan = check_harmonics(onAxis, grid, options)
% The harmonics' options on the source's waveform, before any step, under
% the march's identifiers; the plan of the sum the march takes at every step.
try
  [~, plan] = beamstep_harmonics(onAxis, grid.tau, options.period, options.harmonics, options.analysis);
catch err
  reasons = {'badCount', 'badHarmonics'; 'shortWindow', 'badAnalysis'; 'badWindow', 'badAnalysis'; ...
             'badPeriod', 'badPeriod'};   % beamstep_harmonics's reasons, and the march's
  row = find(strcmp(regexprep(err.identifier, '^beamstep:harmonics:', ''), reasons(:, 1)), 1);
  if isempty(row) || ~strncmp(err.identifier, 'beamstep:harmonics:', 19)
    rethrow(err);
  end
  error(['beamstep:march:' reasons{row, 2}], 'beamstep_march: ''period'' %g, ''harmonics'' %d, ''analysis'' %s: %s', ...
        options.period, options.harmonics, mat2str(options.analysis, 6), err.message);
end
end

function options = harmonics_of_grid(options, grid)
% The harmonics are of the period the grid records; 'period' only asks for
% them, and one that disagrees with the grid is refused rather than used.
if ~isempty(options.period)
  if abs(options.period - grid.period) > 1e-12*grid.period
    error('beamstep:march:badPeriod', ['beamstep_march: ''period'', %.17g disagrees with the period %.17g that ' ...
          'the grid records (tau = omega t makes a period 2*pi): drop ''period'' (the harmonics take ' ...
          'grid.period), or make the grid with beamstep_grid(tau, r, %.17g) if tau really counts in ' ...
          'that unit'], options.period, grid.period, options.period);
  end
  if isempty(options.harmonics)
    options.harmonics = 3;
  end
end
options.period = grid.period;
if isfield(grid, 'steady') && ~(isa(grid.steady, 'double') && isreal(grid.steady) && numel(grid.steady) == 2 && ...
                                all(isfinite(grid.steady)) && grid.steady(1) < grid.steady(2))
  error('beamstep:march:badGrid', 'beamstep_march: grid.steady must be the pair [tau1 tau2] that beamstep_burst records, not %s', ...
        describe(grid.steady));
end
if isempty(options.analysis) && isfield(grid, 'steady') && ~isempty(options.harmonics)
  options.analysis = grid.steady;   % the burst's steady part, as beamstep_burst recorded it
  options.steadyDefault = true;
else
  options.steadyDefault = false;
end
end

function medium = check_medium(medium, frame, grid)
% K, delta and N as finite real scalars, K and delta not negative; theta
% and C, where given, real, finite, not negative vectors of one length.
if ~isstruct(medium) || ~isscalar(medium)
  error('beamstep:march:badMedium', 'beamstep_march: ''medium'' must be a scalar struct with fields K, delta and N, not %s', ...
        describe(medium));
end
if ~all(isfield(medium, {'K', 'delta', 'N'}))
  if exist('physical_coefficients', 'file') && ~isempty(fieldnames(medium))
    medium = physical_coefficients(medium, frame, grid);
  else
    error('beamstep:march:badMedium', 'medium must have the fields K, delta and N');
  end
end
names = {'K', 'delta', 'N'};
for k = 1:3
  v = medium.(names{k});
  if ~(isnumeric(v) && isreal(v) && isscalar(v) && isfinite(v))
    error('beamstep:march:badMedium', 'beamstep_march: medium.%s must be a real, finite scalar, not %s', ...
          names{k}, describe(v));
  end
  medium.(names{k}) = double(v);
end
if medium.K < 0 || medium.delta < 0
  error('beamstep:march:badMedium', 'beamstep_march: medium.K and medium.delta must not be negative, not %g and %g', ...
        medium.K, medium.delta);
end
if isfield(medium, 'period') && ~(isnumeric(medium.period) && isscalar(medium.period) && ...
                                  abs(medium.period - grid.period) <= 1e-12*grid.period)
  error('beamstep:march:periodMismatch', ['medium.period = %s but the grid records the period %.17g: ' ...
        'K, delta and N were scaled for another time convention; make them with ' ...
        'physical_coefficients(source, frame, grid)'], mat2str(medium.period), grid.period);
end
hasTheta = isfield(medium, 'theta');
if hasTheta ~= isfield(medium, 'C')
  error('beamstep:march:badMedium', 'medium.theta and medium.C come together: one element each a relaxation process');
end
if ~hasTheta
  medium.theta = zeros(1, 0);
  medium.C = zeros(1, 0);
end
theta = medium.theta;
C = medium.C;
if ~(isnumeric(theta) && isnumeric(C) && isreal(theta) && isreal(C) && (isvector(theta) || isempty(theta)) && ...
     (isvector(C) || isempty(C)) && numel(theta) == numel(C) && all(isfinite([theta(:); C(:)])) && ...
     all([theta(:); C(:)] >= 0))
  error('beamstep:march:badMedium', ['medium.theta and medium.C must be real, finite vectors of one length, ' ...
        'not negative (a relaxation time and a strength each process); got a %s %s and a %s %s'], ...
        mat2str(size(theta)), class(theta), mat2str(size(C)), class(C));
end
medium.theta = reshape(double(theta), 1, []);
medium.C = reshape(double(C), 1, []);
if isfield(medium, 'band')
  medium.band = beamstep_options('beamstep_march', 'medium.band', medium.band, 'increasing pair or empty', 'badMedium');
end
end

function text = describe(value)
% A value as the messages show it: a small numeric one itself, else its size and class.
if (isnumeric(value) || islogical(value)) && numel(value) <= 4
  text = mat2str(value, 6);
else
  dims = sprintf('%dx', size(value));
  text = sprintf('a %s %s', dims(1:end - 1), class(value));
end
end

function [p, peak] = own_field(source, grid, medium)
% A stored double matrix that nothing else shares: the modules write into it.
% full(double(...)) turns ranges, diagonal, permutation, sparse and integer
% matrices into an ordinary matrix; writing one element makes it the march's own.
if ~(isnumeric(source) || islogical(source)) || ~isreal(source) || ...
   ~isequal(size(source), [double(grid.rows) double(grid.cols)])
  error('beamstep:march:badSource', ['beamstep_march: the source must be a real %d-by-%d matrix (rows: times, ' ...
        'columns: radii), not %s'], grid.rows, grid.cols, describe(source));
end
p = full(double(source));
p(1) = p(1);
if ~all(isfinite(p(:)))   % one logical temporary, an eighth of the field
  error('beamstep:march:badSource', 'beamstep_march: the source holds NaN or Inf (%d values)', sum(~isfinite(p(:))));
end
peak = max(max(p(:)), -min(p(:)));   % max|p| without a field-sized abs(p)
if max(abs([p(1, :) p(end, :)])) > 1e-9*peak
  error('beamstep:march:notQuiet', '%s', not_quiet_message(p, grid, medium, peak));
end
end

function message = not_quiet_message(p, grid, medium, peak)
% Which end is loud, how loud, where, and the fix that fits the case.
loud = abs(p) > 1e-9*peak;
first = loud(1, :);
last = loud(end, :);
ends = {'first', 'last'};
levels = [max(abs(p(1, :))), max(abs(p(end, :)))]/peak;
which = find([any(first), any(last)]);
message = sprintf('the %s row of the source must be quiet (|p| <= 1e-9 max|p|; the modules hold it fixed)', ...
                  strjoin(ends(which), ' and the '));
for k = which
  columns = find(loud(1 + (k == 2)*(end - 1), :));
  message = sprintf('%s; the %s row is at %.3g of max|p| in %d of %d columns (r = %.4g ... %.4g)', message, ...
                    ends{k}, levels(k), numel(columns), size(p, 2), grid.r(columns(1)), grid.r(columns(end)));
end
if all(first(any(loud, 1))) && all(last(any(loud, 1)))
  message = [message '. The source sounds over the whole window, as a continuous wave does: give it a ' ...
             'start and an end inside the window (beamstep_burst)'];
  return;
end
onsets = first_loud(loud);
offsets = size(p, 1) + 1 - first_loud(flipud(loud));
sounding = any(loud, 1);
if any(first)
  % The columns cut off at the start end this much before the latest end:
  % they fire early (a focusing delay) by at least the difference.
  early = max(offsets(sounding)) - min(offsets(first)) - (min(onsets(~first & sounding)) - 1);
  if any(~first & sounding) && early > 0
    message = sprintf(['%s. The columns that sound in the first row end %.4g earlier in tau than the latest ' ...
        'ones: a focused source whose edge fires before tau = %.4g. Delay the start by at least %.4g (the ' ...
        'focusing delay r^2/(4 K d) at the edge, %.4g), or begin the window that much earlier'], message, ...
        (max(offsets(sounding)) - min(offsets(first)))*grid.dtau, grid.tau(1), early*grid.dtau, ...
        focusing_delay(p, grid, medium));
  else
    message = sprintf('%s. Begin the window earlier, or start the source later', message);
  end
end
if any(last)
  message = sprintf(['%s. The source still sounds at the end of the window, tau = %.4g: widen the window ' ...
      '(more rows), or start the source earlier'], message, grid.tau(end));
end
end

function rows = first_loud(loud)
% The first loud row of each column (one past the end for a quiet column).
[value, rows] = max(loud, [], 1);
rows(~value) = size(loud, 1) + 1;
end

function delay = focusing_delay(p, grid, medium)
% r^2/(4 K d) at the source's edge, from its estimated focus (0 unfocused).
focus = source_focus(p, grid, medium.K);
delay = focus.edgeDelay;
end

function result = check_window(result, options, grid)
% The harmonic window against the steady part of a recorded burst.
if isempty(options.harmonics) || ~isfield(grid, 'steady') || options.steadyDefault
  return;
end
window = options.analysis;
if isempty(window)
  window = [grid.tau(1) grid.tau(end)];
end
slack = grid.dtau/2;
if window(1) < grid.steady(1) - slack || window(2) > grid.steady(2) + slack
  result = warn_once(result, 'analysisWindow', sprintf(['the harmonic window [%.4g %.4g] reaches into the ' ...
      'ramps of the burst (its steady part is [%.4g %.4g], grid.steady): the amplitudes are of a rising or ' ...
      'falling envelope; take the window inside the steady part (the default)'], window, grid.steady));
end
end

function [result, energy] = check_focus(result, p, grid, medium, options, ds, diffracting, peak)
% The radial and sigma resolution of a focused source, and the sigma-step
% against the shock distance its focal peak implies (peak: the source's
% max|p|). energy: its column energies if the focus estimate took them, else [].
focus = struct('G', 0, 'd', Inf, 'a', 0, 'edgeDelay', 0);
energy = [];
if diffracting && medium.K > 0
  [focus, energy] = source_focus(p, grid, medium.K);
end
if focus.G >= 1
  phase = 2*focus.G*grid.dr/focus.a;
  if phase > 0.2
    result = warn_once(result, 'focusingPhase', sprintf(['the focusing phase turns by %.3g rad per radial ' ...
        'cell at the edge (2 G dr/a, G = %.3g, a = %.3g, dr = %.3g): above 0.2 the focal gain is wrong by ' ...
        'more than about 2 %%; make dr at most %.3g'], phase, focus.G, focus.a, grid.dr, 0.1*focus.a/focus.G));
  end
  perFocus = 25;
  if options.nearField >= 2*sqrt(focus.G*ds*focus.d)
    perFocus = 10;   % the edge's waves graded out to where a step turns them by 1/4 rad
  end
  if options.distance > focus.d/2 && focus.G*ds/focus.d > 1/perFocus
    result = warn_once(result, 'sigmaStepFocus', sprintf(['sigma-step %.3g above d/(%d G) = %.3g for the ' ...
        'focus at sigma = %.3g of gain %.3g: the focal region is crossed in too few steps; take at least ' ...
        '%d steps'], ds, perFocus, focus.d/(perFocus*focus.G), focus.d, focus.G, ...
        ceil(options.distance*perFocus*focus.G/focus.d)));
  end
end
if medium.N ~= 0 && peak > 0
  shock = 1/(abs(medium.N)*peak*max(focus.G, 1));
  if ds > shock/10
    result = warn_once(result, 'sigmaStepShock', sprintf(['sigma-step %.3g above a tenth of the local shock ' ...
        'distance 1/(|N| max|p| max(G, 1)) = %.3g (N = %.3g, max|p| = %.3g, G = %.3g): the waveform steepens ' ...
        'within a few steps; take at least %d steps'], ds, shock, medium.N, peak, max(focus.G, 1), ...
        ceil(10*options.distance/shock)));
  end
end
end

function [focus, energy] = source_focus(p, grid, K)
% The focus of a source, from each column's arrival time (the mean tau of
% p^2), which falls as r^2/(4 K d) across a source focused at d.
focus = struct('G', 0, 'd', Inf, 'a', 0, 'edgeDelay', 0);
[energy, moment] = column_energy(p, grid.tau);
if K <= 0 || double(grid.cols) < 3 || ~any(energy > 0)
  return;
end
used = energy > 1e-6*max(energy);
weight = energy(used) .* grid.r(used);
if sum(weight) == 0
  return;
end
arrival = moment(used) ./ energy(used);
r2 = grid.r(used).^2;
mean2 = sum(weight .* r2)/sum(weight);
focus.a = sqrt(2*mean2);   % sqrt(2) times the rms radius: exact for a piston and a Gaussian
spread = sum(weight .* (r2 - mean2).^2);
if spread == 0
  return;
end
slope = -sum(weight .* (r2 - mean2) .* (arrival - sum(weight .* arrival)/sum(weight)))/spread;
if slope <= 0
  return;
end
focus.d = 1/(4*K*slope);
focus.G = (2*pi/grid.period)*focus.a^2*slope;
focus.edgeDelay = slope*focus.a^2;
end

function [diffract, absorb, relax] = linear_modules(scheme, medium)
% The modules the march calls, found on the path; [] for a term that is off;
% relax marks the relaxation processes that act (C > 0).
if strcmp(scheme, 'crank-nicolson')
  names = {'Orbetane', 'Mullotane'};
else
  names = {'Orberok', 'Mullrok'};
end
used = [medium.K > 0, medium.delta > 0];
handles = {[], []};
for k = find(used)
  if exist(names{k}, 'file') ~= 3
    error('beamstep:march:moduleMissing', ['module %s not found: build the modules (scripts/example.sh ' ...
          'or beamstep_build) and add their folder to the path'], names{k});
  end
  handles{k} = str2func(names{k});
end
if medium.N ~= 0 && (exist('nonlinear_step_in_place', 'file') ~= 3 || ~exist('nonlinear_step', 'file'))
  error('beamstep:march:moduleMissing', ['nonlinear_step_in_place or nonlinear_step not found: build the modules ' ...
        'and add their folder to the path']);
end
diffract = handles{1};
absorb = handles{2};
relax = medium.C > 0;
if any(relax) && exist('relaxation_step', 'file') ~= 3
  error('beamstep:march:moduleMissing', ['module relaxation_step not found: build the modules (scripts/example.sh ' ...
        'or beamstep_build) and add their folder to the path']);
end
end

function fraction = longest_substep(splitting, term)
% The largest fraction of a step that one sub-step of the term takes.
sequences = [{splitting.sequence}, splitting.start];
fraction = 0;
for k = 1:numel(sequences)
  ofTerm = strcmp(sequences{k}(:, 1), term);
  fraction = max([fraction, sequences{k}{ofTerm, 3}]);
end
end

function steps = record_steps(sigmas, ds, distance, name)
% The step after which each record is taken: the one whose end is nearest.
if isempty(sigmas)
  steps = zeros(1, 0);
  return;
end
beyond = sigmas(sigmas > distance*(1 + 1e-12));   % the parser saw to class, sign and finiteness
if ~isempty(beyond)
  error('beamstep:march:badRecord', 'beamstep_march: option ''%s'' must hold sigmas in [0, distance] = [0, %g], not %.17g', ...
        name, distance, beyond(1));
end
steps = round(sigmas(:).'/ds);
end

function steep = is_steep(waveform)
% A jump between neighbouring samples above 1/8 of the peak-to-peak.
range = max(waveform) - min(waveform);
steep = range > 0 && max(abs(diff(waveform))) > range/8;
end

function result = check_band(result, p, grid, medium)
% A fitted medium (medium.band, in harmonics of the drive) against the highest harmonic the grid
% resolves at 8 samples a period, where the grid carries energy: a nonlinear march fills every
% harmonic, a linear one carries the source's (above 1e-6 of its energy on axis).
if ~isfield(medium, 'band') || isempty(medium.band)
  return;
end
resolved = floor(grid.period/(8*grid.dtau));
if resolved <= medium.band(end)
  return;
end
spectrum = abs(fft(p(:, 1))).^2;
frequency = (0:grid.rows - 1).'*grid.period/(grid.rows*grid.dtau);   % in harmonics of the drive
frequency = min(frequency, grid.period/grid.dtau - frequency);
above = sum(spectrum(frequency > medium.band(end) & frequency <= resolved));
if medium.N ~= 0 || above > 1e-6*sum(spectrum)
  result = warn_once(result, 'bandBelowGrid', sprintf(['the medium was fitted up to harmonic %.3g of the drive, but ' ...
      'the grid resolves up to harmonic %d and carries energy there: above the band the fitted attenuation ' ...
      'levels off; fit over a band up to the grid''s highest harmonic (beamstep_power_law_fit with ''grid'')'], ...
      medium.band(end), resolved));
end
end

function result = check_outer_radius(result, p, grid, energy)
% The field's level at the edge, where it is held at zero and reflects
% (energy: p's column energies when the caller has them).
if nargin < 4 || isempty(energy)
  energy = column_energy(p, grid.tau);
end
cols = double(grid.cols);
if max(energy) == 0 || cols < 3
  return;
end
band = max(2, ceil(cols/10));   % the outer tenth of the radius, at least two columns
level = sqrt(max(energy(end - band + 1:end))/max(energy));
if level > 0.04
  result = warn_once(result, 'outerRadius', sprintf(['the field''s rms level in the outer tenth of the radius ' ...
      '(r >= %.3g) is %.2g of its largest across the radius (above 0.04): the beam reaches the edge, where the ' ...
      'field is held at zero, and reflects back towards the axis; widen the radial grid'], ...
      grid.r(end - band + 1), level));
end
end

function result = warn_once(result, what, message)
% One warning per kind and march.
id = ['beamstep:march:' what];
if ~any(strcmp(result.warnings, id))
  warning(id, '%s', message);
  result.warnings{end + 1} = id;
end
end
