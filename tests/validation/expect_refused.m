function expect_refused(refusals, prefix)
%EXPECT_REFUSED  Fail unless each call of a table raises its own identifier.
%   EXPECT_REFUSED(refusals, prefix): refusals is a cell array of rows
%   {reason, call}, call a function handle of no inputs; each call must
%   raise the error [prefix reason] (prefix e.g. 'beamstep:' or
%   'beamstep:exposure:'). A call that returns, or raises another error,
%   fails with the row's number and what it raised.
%
%   See also expect_near, expect_below.
for k = 1:size(refusals, 1)
  id = '';
  try
    refusals{k, 2}();
  catch err
    id = err.identifier;
  end
  if ~strcmp(id, [prefix refusals{k, 1}])
    error('beamstep:validation', 'refusal %d: expected %s%s, got "%s"', k, prefix, refusals{k, 1}, id);
  end
end
end
