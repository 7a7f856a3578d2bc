% beamstep march - the caller's side: sources, the march, exact solutions
% Version 0.1.0 22-Dec-2026
%
% From a transducer in SI units
%   beamstep_problem            - A march set up from a transducer and a medium in SI units.
%   beamstep_si                 - The records of a march set up by BEAMSTEP_PROBLEM, in mm, MPa, us and W/cm^2.
%
% The march
%   beamstep_march              - March a pulsed axisymmetric beam with diffraction, absorption and nonlinearity.
%   beamstep_layers             - A medium of plane layers across the axis, for BEAMSTEP_MARCH.
%   beamstep_layered_march      - The march through a layered medium: one march a layer, the field times the transmission coefficient between.
%   beamstep_checkpoint         - Read the checkpoint file of a march: its state, and the records of a failure.
%   beamstep_splitting          - The sub-steps of one march step, as a table.
%   beamstep_substeps           - The sub-steps that step n of a march runs, with its start sequence and joins.
%   beamstep_grid               - The grid of a march: uniform times (rows) and radii (columns), and the drive period.
%   beamstep_sweep              - Run fun(value) for each value, on several cores where the host allows, a failure losing no other value.
%   beamstep_harmonics          - Complex amplitudes of the first harmonics over whole periods.
%   beamstep_options            - Name/value options over their defaults, each value checked against its kind.
%
% Maps, figures and results
%   beamstep_map_plan           - Which r-z maps a march records, at which steps, and what they cost.
%   beamstep_map_start          - The preallocated r-z maps of a march, before its first step.
%   beamstep_map_values         - One step's values of the r-z maps a march records.
%   beamstep_exposure           - Focal and exposure figures of a march: focus, focal shift, widths, intensities, MI.
%   beamstep_plot               - Draw a march as papers show it: the axis against range, waveforms, r-z maps.
%   beamstep_save               - Save results, problems and records to a file that loads back without loss.
%
% Sources
%   beamstep_burst              - A tone burst with no zero-frequency content.
%   beamstep_gaussian           - Source field of a Gaussian beam: waveform(tau) * exp(-r^2/radius^2).
%   beamstep_piston             - Source field of a uniform piston, its edge smoothed, optionally focused.
%   beamstep_pulse              - A Gaussian-modulated tone burst in sine phase.
%   beamstep_sample_waveform    - A source waveform at the grid's times, as a column.
%   beamstep_source             - Source field given by the user, as a function or as samples.
%
% Physics and exact solutions
%   physical_coefficients       - K, delta and N of the dimensionless march for a physical source.
%   air_absorption_iso9613      - Atmospheric absorption of sound by ISO 9613-1, and its two relaxation processes.
%   beamstep_power_law_fit      - Relaxation processes fitted to a power-law attenuation alpha0 f^y over a band.
%
% Media (physical properties, each value's source in the help)
%   beamstep_water              - Pure water at a temperature: sound speed, density, B/A and thermoviscous absorption.
%   beamstep_tissue             - A soft tissue: sound speed, density, B/A and its power-law absorption fitted by relaxation processes.
%   beamstep_air                - Air at a temperature, humidity and pressure: ISO 9613-1 relaxation and the classical term.
%   beamstep_seawater           - Seawater: boric acid and magnesium sulphate relaxation and the viscous term (Francois and Garrison 1982).
%   beamstep_spreading_mean     - Mean of 1/(1+sigma) over a sub-step: the spreading frame's nonlinear factor.
%   fubini_solution             - Lossless plane wave before the shock: p = sin(tau + N*sigma*p).
%   burgers_solution            - Exact plane wave with quadratic nonlinearity and thermoviscous absorption.
%   gaussian_beam_solution      - Exact field of a pulsed Gaussian beam with diffraction and absorption.
%   second_harmonic_quasilinear - On-axis second harmonic of a Gaussian beam, to first order in N.
