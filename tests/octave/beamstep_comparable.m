function value = beamstep_comparable(value)
%beamstep_comparable  A value as two runs of the same example can compare it.
%
%   value = beamstep_comparable(value)
%
%   Inside value (a cell array, a struct array or anything else) removes the
%   struct fields seconds and pids, and writes every function handle as its
%   text: how long a march took and which worker ran it are no part of its
%   answer, and two handles made by two runs of the same code are never
%   equal, however alike.
%
%   See also beamstep_own_copy, func2str.
    if iscell(value)
        value = cellfun(@beamstep_comparable, value, 'UniformOutput', false);
    elseif isa(value, 'function_handle')
        value = func2str(value);
    elseif isstruct(value)
        value = rmfield(value, intersect(fieldnames(value), {'seconds', 'pids'}));
        names = fieldnames(value);
        for k = 1:numel(value)
            for f = 1:numel(names)
                value(k).(names{f}) = beamstep_comparable(value(k).(names{f}));
            end
        end
    end
end
