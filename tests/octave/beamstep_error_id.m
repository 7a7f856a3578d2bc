function [id, message] = beamstep_error_id(call, outputs)
%beamstep_error_id  The identifier (and message) of the error that call() raises, or '' if none.
%   beamstep_error_id(@() Mullrok(...))       calls it without an output
%   beamstep_error_id(@() Mullrok(...), 1)    asks for one output
    id = '';
    message = '';
    try
        if nargin > 1 && outputs > 0
            y = call(); %#ok<NASGU>
        else
            call();
        end
    catch err
        id = err.identifier;
        message = err.message;
    end
end
