function beamstep_build(outputFolder)
%beamstep_build  Compile the beamstep modules for this MATLAB or Octave.
%
%   beamstep_build            builds Orberok, Orbetane, Mullotane, Mullrok
%                             and nonlinear_step into the folder of this
%                             file, beside their help files
%   beamstep_build(folder)    builds them into folder instead
%
%   Run it from MATLAB (with a C++ compiler set up for mex) or from GNU
%   Octave (with its development files, e.g. Debian's liboctave-dev). Each
%   module is one self-contained file that carries its own copy of the
%   kernels. The kernels are compiled without fused multiply-add and without
%   fast-math, so that every host and machine computes the same bits.

    here = fileparts(mfilename('fullpath'));
    root = fileparts(here);
    if nargin < 1
        outputFolder = here;
    end
    if ~exist(outputFolder, 'dir')
        mkdir(outputFolder);
    end

    % Each module: its gateway and every kernel source of its subsystem.
    modules = {
        'Orberok',   'diffraction'
        'Orbetane',  'diffraction'
        'Mullotane', 'absorption'
        'Mullrok',   'absorption'
        'nonlinear_step', 'nonlinear'
    };

    isOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
    for m = 1:size(modules, 1)
        name = modules{m, 1};
        kernelSources = dir(fullfile(root, modules{m, 2}, '*.cpp'));
        sources = [{fullfile(root, 'modules', [name '.cpp'])}, ...
                   cellfun(@(file) fullfile(root, modules{m, 2}, file), {kernelSources.name}, 'UniformOutput', false)];
        fprintf('beamstep_build: %s\n', name);
        if isOctave
            buildWithOctave(root, here, outputFolder, name, sources);
        else
            buildWithMatlab(root, here, outputFolder, name, sources);
        end
    end
    fprintf('beamstep_build: the %d modules are in %s\n', size(modules, 1), outputFolder);
end

function buildWithOctave(root, here, outputFolder, name, sources)
    % mkoctfile takes an option it does not know together with the argument
    % after it (so "-ffp-contract=off a.cpp" would silently lose a.cpp):
    % the compiler and linker flags go through CXXFLAGS and LDFLAGS instead.
    flags = '-O2 -std=c++17 -ffp-contract=off -fno-fast-math -fvisibility=hidden -fvisibility-inlines-hidden';
    linkFlags = '';
    if ismac()
        linkFlags = '-Wl,-exported_symbol,_mexFunction';
    elseif isunix()
        linkFlags = ['-Wl,--version-script=' fullfile(root, 'modules', 'mexFunction.map')];
    end
    restoreCxx = onCleanup(setFlags('CXXFLAGS', flags)); %#ok<NASGU>
    restoreLd = onCleanup(setFlags('LDFLAGS', linkFlags)); %#ok<NASGU>
    [output, status] = mkoctfile('--mex', '-o', fullfile(outputFolder, name), ['-I' root], sources{:});
    if status ~= 0
        error('beamstep:build:failed', 'mkoctfile failed for %s:\n%s', name, output);
    end
    copyHelp(here, outputFolder, name);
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
    % The classic (separate complex) API, in which mxGetPr is the documented accessor.
    args = {'-R2017b', '-outdir', outputFolder, '-output', name, ['-I' root]};
    compiler = mex.getCompilerConfigurations('C++', 'Selected');
    if isempty(compiler)
        error('beamstep:build:noCompiler', 'No C++ compiler is set up for mex: run  mex -setup C++  first.');
    end
    if contains(compiler.Manufacturer, 'Microsoft')
        % /fp:precise stopped contracting in Visual Studio 2022; older
        % compilers contract under it and need /fp:strict.
        fp = '/fp:precise';
        if str2double(strtok(compiler.Version, '.')) < 17
            fp = '/fp:strict';
        end
        args{end + 1} = ['COMPFLAGS=$COMPFLAGS /std:c++17 ' fp];
    else
        args{end + 1} = 'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off -fno-fast-math -fvisibility=hidden';
        if isunix() && ~ismac()
            % MATLAB ships its own, often older, C++ runtime, which can refuse
            % a module built with a newer compiler: carry ours inside.
            args{end + 1} = 'LDFLAGS=$LDFLAGS -static-libstdc++ -static-libgcc';
        end
    end
    mex(args{:}, sources{:});
    copyHelp(here, outputFolder, name);
end

% The help file belongs beside its module.
function copyHelp(here, outputFolder, name)
    help = fullfile(here, [name '.m']);
    target = fullfile(outputFolder, [name '.m']);
    if ~strcmp(help, target) && exist(help, 'file')
        copyfile(help, target);
    end
end
