function beamstep_build(outputFolder)
%beamstep_build  Compile the beamstep modules for this MATLAB or Octave.
%
%   beamstep_build            builds every module of the registry
%                             (modules/registry.txt) into the folder of
%                             this file, beside their help files
%   beamstep_build(folder)    builds them into folder instead and copies
%                             there what a user puts on the path with them:
%                             the help files, Contents.m (so that
%                             help <folder name> lists the functions) and
%                             beamstep_selftest with its cases
%
%   Run it from MATLAB (with a C++ compiler set up for mex) or from GNU
%   Octave (with its development files, e.g. Debian's liboctave-dev). Each
%   module is one self-contained file that carries its own copy of the
%   kernels. The kernels are compiled without fused multiply-add and without
%   fast-math, so that every host and machine computes the same bits; run
%   beamstep_selftest afterwards to see that they do.
%
%   Example (a folder named beamstep, so that  help beamstep  lists it):
%       beamstep_build(fullfile(tempdir, 'beamstep'))
%       addpath(fullfile(tempdir, 'beamstep'))
%       beamstep_selftest
%
%   See also beamstep_selftest, beamstep_mex_arguments, Mullrok.

    here = fileparts(mfilename('fullpath'));
    root = fileparts(here);
    if nargin < 1
        outputFolder = here;
    end
    if ~exist(outputFolder, 'dir')
        mkdir(outputFolder);
    end

    % Each module of the registry: its gateway and every kernel source of its subsystem.
    modules = readRegistry(fullfile(root, 'modules', 'registry.txt'));

    isOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
    if isOctave
        % Each subsystem's kernel sources are compiled once, into a scratch
        % folder, and linked into every module of that subsystem.
        scratch = tempname();
        mkdir(scratch);
        removeScratch = onCleanup(@() removeObjects(scratch)); %#ok<NASGU>
        flags = octaveFlags(root);
        objects = struct();
    end
    for m = 1:size(modules, 1)
        name = modules{m, 1};
        subsystem = modules{m, 2};
        gateway = fullfile(root, 'modules', [name '.cpp']);
        kernelSources = dir(fullfile(root, subsystem, '*.cpp'));
        kernelSources = cellfun(@(file) fullfile(root, subsystem, file), {kernelSources.name}, 'UniformOutput', false);
        fprintf('beamstep_build: %s\n', name);
        if isOctave
            if ~isfield(objects, subsystem)
                objects.(subsystem) = compileWithOctave(root, flags, scratch, subsystem, kernelSources);
            end
            gatewayObject = compileWithOctave(root, flags, scratch, 'modules', {gateway});
            linkWithOctave(here, outputFolder, flags, name, [gatewayObject, objects.(subsystem)]);
        else
            buildWithMatlab(root, here, outputFolder, name, [{gateway}, kernelSources]);
        end
    end
    % What goes on the path with the modules.
    companions = {'Contents.m', 'beamstep_selftest.m', 'beamstep_selftest_cases.txt', 'beamstep_in_place.m'};
    for c = 1:numel(companions)
        copyBeside(here, outputFolder, companions{c});
    end
    fprintf('beamstep_build: the %d modules are in %s; run beamstep_selftest there to check them\n', ...
            size(modules, 1), outputFolder);
end

% The name and kernel subsystem of each module, one a row, from the
% registry's first two columns.
function modules = readRegistry(file)
    lines = regexp(fileread(file), '\r?\n', 'split');
    lines = lines(cellfun(@(line) ~isempty(regexp(line, '^[^#\s]', 'once')), lines));
    modules = cell(numel(lines), 2);
    for i = 1:numel(lines)
        cells = regexp(strtrim(lines{i}), '\s+', 'split');
        modules(i, :) = cells(1:2);
    end
end

% mkoctfile takes an option it does not know together with the argument
% after it (so "-ffp-contract=off a.cpp" would silently lose a.cpp): the
% compiler and linker flags go through CXXFLAGS and LDFLAGS instead.
function flags = octaveFlags(root)
    % -g0 cancels the -g of mkoctfile's own flags: debug information changes
    % no instruction of the module and about doubles the kernels' compile
    % time.
    flags.cxx = '-O2 -g0 -std=c++17 -ffp-contract=off -fno-fast-math -fvisibility=hidden -fvisibility-inlines-hidden';
    flags.ld = '';
    if ismac()
        flags.ld = '-Wl,-exported_symbol,_mexFunction';
    elseif isunix()
        flags.ld = ['-Wl,--version-script=' fullfile(root, 'modules', 'mexFunction.map')];
    end
end

% Compiles each of sources into an object file in folder, its name prefixed
% with prefix; returns the names of the object files.
function objectFiles = compileWithOctave(root, flags, folder, prefix, sources)
    restoreCxx = onCleanup(setFlags('CXXFLAGS', flags.cxx)); %#ok<NASGU>
    objectFiles = cell(1, numel(sources));
    for s = 1:numel(sources)
        [~, base] = fileparts(sources{s});
        objectFiles{s} = fullfile(folder, [prefix '_' base '.o']);
        % --mex for every source, as when mkoctfile compiles a module's
        % sources in one call: it defines the same macros for all of them.
        [output, status] = mkoctfile('--mex', '-c', '-o', objectFiles{s}, ['-I' root], sources{s});
        if status ~= 0
            error('beamstep:build:failed', 'mkoctfile failed for %s:\n%s', sources{s}, output);
        end
    end
end

% Links the module from its object files, the gateway's first (the order in
% which mkoctfile links a module built from its sources in one call).
function linkWithOctave(here, outputFolder, flags, name, objectFiles)
    restoreLd = onCleanup(setFlags('LDFLAGS', flags.ld)); %#ok<NASGU>
    [output, status] = mkoctfile('--mex', '-o', fullfile(outputFolder, name), objectFiles{:});
    if status ~= 0
        error('beamstep:build:failed', 'mkoctfile failed for %s:\n%s', name, output);
    end
    copyHelp(here, outputFolder, name);
end

% Not rmdir(folder, 's'): Octave would ask first in an interactive session.
function removeObjects(folder)
    if ~isempty(dir(fullfile(folder, '*.o')))
        delete(fullfile(folder, '*.o'));
    end
    rmdir(folder);
end

% Appends `extra` to mkoctfile's own value of `variable` through the
% environment, and returns a function that puts the environment back.
function restore = setFlags(variable, extra)
    previous = getenv(variable);
    [current, status] = mkoctfile('-p', variable);
    if status ~= 0
        current = '';
    end
    setenv(variable, strtrim([strtrim(current) ' ' extra]));
    if isempty(previous)
        restore = @() unsetenv(variable);
    else
        restore = @() setenv(variable, previous);
    end
end

function buildWithMatlab(root, here, outputFolder, name, sources)
    % Called by name: Octave 7.3 would resolve the dotted name to mex itself.
    compiler = feval('mex.getCompilerConfigurations', 'C++', 'Selected');
    if isempty(compiler)
        error('beamstep:build:noCompiler', 'No C++ compiler is set up for mex: run  mex -setup C++  first.');
    end
    if ispc()
        platform = 'windows';
    elseif ismac()
        platform = 'mac';
    else
        platform = 'linux';
    end
    compilerFields = struct('Manufacturer', compiler(1).Manufacturer, 'Version', compiler(1).Version);
    args = beamstep_mex_arguments(compilerFields, platform, root, outputFolder, name, sources);
    mex(args{:});
    copyHelp(here, outputFolder, name);
end

% The help file belongs beside its module.
function copyHelp(here, outputFolder, name)
    copyBeside(here, outputFolder, [name '.m']);
end

function copyBeside(here, outputFolder, file)
    source = fullfile(here, file);
    target = fullfile(outputFolder, file);
    if ~strcmp(source, target) && exist(source, 'file')
        copyfile(source, target);
    end
end
