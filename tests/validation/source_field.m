function p = source_field(beam, grid)
%SOURCE_FIELD  The beam at sigma = 0 on the grid: tone burst times exp(-r^2/a^2).
%   The boundary rows and the outer column, which the modules hold fixed,
%   are set to zero: the field is zero there in the continuum to within
%   exp(-25) and exp(-100).
p = tone_burst(grid.tau, beam) * exp(-grid.r.^2/beam.radius^2);
p([1 end], :) = 0;
p(:, end) = 0;
end
