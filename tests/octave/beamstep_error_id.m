function id = beamstep_error_id(call, outputs)
%beamstep_error_id  The identifier of the error that call() raises, or '' if none.
%   beamstep_error_id(@() Mullrok(...))       calls it without an output
%   beamstep_error_id(@() Mullrok(...), 1)    asks for one output
    id = '';
    try
        if nargin > 1 && outputs > 0
            y = call(); %#ok<NASGU>
        else
            call();
        end
    catch err
        id = err.identifier;
    end
end
