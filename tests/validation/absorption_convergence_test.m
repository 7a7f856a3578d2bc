function absorption_convergence_test()
%ABSORPTION_CONVERGENCE_TEST  Mullrok and Mullotane against the exact diffusion.
%   dp/dsigma = delta d2p/dtau2 down each column; with factorA = delta,
%   spacing = dtau and factorB = dsigma the modules take backward-Euler and
%   Crank-Nicolson steps of it. Two references:
%   - the semi-discrete system (the same second difference, exact in sigma):
%     expm of the tridiagonal matrix. The error against it is the marching
%     error alone and must fall at order 1 (Mullrok) and 2 (Mullotane);
%   - the analytic Gaussian w/W exp(-s^2/W^2), W^2 = w^2 + 4 delta sigma.
%     The fully discrete error against it must be the discretisation error
%     that the modified equations predict, to leading order
%        space:           sigma delta dtau^2/12      d4g/dtau4
%        backward Euler:  sigma dsigma delta^2/2     d4g/dtau4
%        Crank-Nicolson:  sigma dsigma^2 delta^3/12  d6g/dtau6
%     (from D/dtau^2 = d2 + dtau^2/12 d4, log(1/(1-x)) = x + x^2/2 and
%     log((1+x/2)/(1-x/2)) = x + x^3/12); the neglected terms are smaller by
%     dtau^2/W^2 or delta dsigma/W^2, a few per mille here, so the
%     prediction must match to within 5 % of its size.
rows = 202;                    % 200 unknowns per column
dtau = 0.05;
delta = 0.05;
distance = 1;
width = 1;
tau = (0:rows-1).' * dtau;
centre = tau(end)/2;           % exp(-25) at the boundary rows, which are held at 0
column = exp(-((tau - centre)/width).^2);
column([1 end]) = 0;
field = [column, column, zeros(rows, 1)];   % the last column is never touched
sizes = {int32(rows), int32(3)};

n = rows - 2;
secondDifference = diag(-2*ones(n, 1)) + diag(ones(n-1, 1), 1) + diag(ones(n-1, 1), -1);
semiDiscrete = column;
semiDiscrete(2:end-1) = expm((delta*distance/dtau^2) * secondDifference) * column(2:end-1);

W2 = width^2 + 4*delta*distance;
u = (tau - centre)/sqrt(W2);
gaussian = width/sqrt(W2) * exp(-u.^2);
fourth = gaussian .* (16*u.^4 - 48*u.^2 + 12) / W2^2;
sixth = gaussian .* (64*u.^6 - 480*u.^4 + 720*u.^2 - 120) / W2^3;
spaceError = distance*delta*dtau^2/12 * fourth;

steps = [10 20 40 80];
schemes = {@Mullrok, 1, @(ds) distance*ds*delta^2/2 * fourth; ...
           @Mullotane, 2, @(ds) distance*ds^2*delta^3/12 * sixth};
fprintf('absorption: %d rows, dtau = %g, delta = %g, sigma = %g, c = %s\n', rows, dtau, delta, distance, ...
        mat2str(delta*(distance./steps)/dtau^2, 3));
for s = 1:size(schemes, 1)
  [absorb, order, timeError] = schemes{s, :};
  marchError = zeros(size(steps));
  analyticError = zeros(size(steps));
  mismatch = zeros(size(steps));
  for j = 1:numel(steps)
    p = field;
    p(1) = p(1);
    ds = distance/steps(j);
    for step = 1:steps(j)
      absorb(sizes{:}, delta, dtau, ds, p);
    end
    marchError(j) = max(abs(p(:, 1) - semiDiscrete)) / max(abs(semiDiscrete));
    predicted = spaceError + timeError(ds);
    mismatch(j) = max(abs((p(:, 1) - gaussian) - predicted)) / max(abs(predicted));
    analyticError(j) = max(abs(p(:, 1) - gaussian)) / max(gaussian);
    fprintf('  %-9s %3d steps: error vs expm %.3e, vs Gaussian %.3e, predicted %.3e, mismatch %.1f %%\n', ...
            func2str(absorb), steps(j), marchError(j), analyticError(j), max(abs(predicted))/max(gaussian), 100*mismatch(j));
  end
  expect_below([func2str(absorb) ' analytic error off its prediction'], mismatch, 0.05);
  expect_near([func2str(absorb) ' order against expm'], observed_orders(marchError), order, 0.15);
end
end
