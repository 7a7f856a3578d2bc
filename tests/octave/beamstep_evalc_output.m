function [text, value] = beamstep_evalc_output(expression)
%beamstep_evalc_output  The printed text of an expression and its one output.
%   [text, value] = beamstep_evalc_output('beamstep_selftest()')
    text = evalc(['value__ = ' expression ';']);
    value = value__; %#ok<NODEF>
end
