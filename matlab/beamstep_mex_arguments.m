function args = beamstep_mex_arguments(compiler, platform, root, outputFolder, name, sources)
%beamstep_mex_arguments  The mex arguments that compile one beamstep module in MATLAB.
%
%   args = beamstep_mex_arguments(compiler, platform, root, outputFolder, name, sources)
%
%   Forms the arguments of  mex(args{:})  for one module; beamstep_build
%   calls it in MATLAB. It runs nothing, so the command can be checked in
%   any host for any compiler and platform.
%
%   compiler      struct with the char fields Manufacturer and Version, as
%                 mex.getCompilerConfigurations('C++', 'Selected') returns
%                 them, e.g. struct('Manufacturer', 'Microsoft', 'Version', '17.0')
%   platform      'linux', 'mac' or 'windows'
%   root          the source tree: the folder that holds core/ and modules/
%   outputFolder  the folder mex writes the module into
%   name          the module's name, e.g. 'Mullrok'
%   sources       cell array of the module's C++ source files: its gateway
%                 and every kernel source of its subsystem
%
%   The arguments: the classic (separate complex) API -R2017b, in which
%   mxGetPr is the documented accessor; the output folder and name; the
%   source tree as include folder; C++17 and arithmetic without fused
%   multiply-add or fast-math: -ffp-contract=off -fno-fast-math for GCC and
%   Clang, /fp:precise for Visual Studio 2022 (version 17) and later and
%   /fp:strict before it, since older versions contract under /fp:precise;
%   on Linux the C++ runtime linked in (-static-libstdc++ -static-libgcc),
%   since MATLAB ships its own, often older, one; then the sources.
%
%   Example:
%       gcc = struct('Manufacturer', 'GNU', 'Version', '12.2.0');
%       args = beamstep_mex_arguments(gcc, 'linux', '/src/beamstep', '/tmp/out', ...
%                                     'Mullrok', {'/src/beamstep/modules/Mullrok.cpp'});
%
%   See also beamstep_build, mex.

    if ~isstruct(compiler) || ~isscalar(compiler) || ~isfield(compiler, 'Manufacturer') ...
            || ~isfield(compiler, 'Version') || ~ischar(compiler.Manufacturer) || ~ischar(compiler.Version)
        error('beamstep:mex_arguments:badCompiler', ...
              'compiler must be a struct with the char fields Manufacturer and Version.');
    end
    platforms = {'linux', 'mac', 'windows'};
    if ~ischar(platform) || ~any(strcmp(platform, platforms))
        error('beamstep:mex_arguments:badPlatform', 'platform must be ''linux'', ''mac'' or ''windows''.');
    end
    if ~ischar(root) || ~ischar(outputFolder) || ~ischar(name) || isempty(name)
        error('beamstep:mex_arguments:badFolder', 'root, outputFolder and name must be character vectors.');
    end
    if ~iscellstr(sources) || isempty(sources)
        error('beamstep:mex_arguments:badSources', 'sources must be a non-empty cell array of file names.');
    end

    args = {'-R2017b', '-outdir', outputFolder, '-output', name, ['-I' root]};
    if ~isempty(strfind(compiler.Manufacturer, 'Microsoft'))
        fp = '/fp:precise';
        if str2double(strtok(compiler.Version, '.')) < 17
            fp = '/fp:strict';
        end
        args{end + 1} = ['COMPFLAGS=$COMPFLAGS /std:c++17 ' fp];
    else
        args{end + 1} = 'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off -fno-fast-math -fvisibility=hidden';
        if strcmp(platform, 'linux')
            args{end + 1} = 'LDFLAGS=$LDFLAGS -static-libstdc++ -static-libgcc';
        end
    end
    args = [args, reshape(sources, 1, [])];
end
