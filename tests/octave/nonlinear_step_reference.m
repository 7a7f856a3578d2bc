function q = nonlinear_step_reference(p, N, dtau, dsigma)
%nonlinear_step_reference  The arithmetic of nonlinear_step in plain MATLAB, operation by operation.
%
%   q = nonlinear_step_reference(p, N, dtau, dsigma)
%
%   Advances dp/dsigma = N*p*dp/dtau by dsigma down every column of the real
%   matrix p (rows: time samples at spacing dtau; rows 1 and end held) with
%   the operations of the nonlinear_step module, in the same order and
%   grouping, so that in a host whose elementwise arithmetic does not fuse a
%   multiply and an add (GNU Octave) the two agree bit for bit. The order is
%   written down in docs/nonlinear_step.md; this file follows it line by line.
%
%   It checks only what the arithmetic needs: a finite field, values whose
%   differences and fluxes do not overflow, and at most 1e6 sub-steps
%   (identifiers beamstep:nonlinear_step_reference:<reason>).
%   The caller passes a finite N, a finite dtau > 0 and a finite dsigma >= 0.
%
%   A test reference, not a user function: it lives beside the tests so that
%   it never shadows the module on a user's path.
%
%   See also nonlinear_step.

    q = p;
    if ~all(isfinite(p(:)))
        error('beamstep:nonlinear_step_reference:fieldNotFinite', 'the field holds NaN or Inf');
    end
    rowCount = size(p, 1);
    if rowCount < 3 || dsigma == 0 || isempty(p)
        return;
    end
    speed = abs(N) * max(abs(p(:)));          % the largest characteristic speed |N|*max|p|
    if speed == 0
        return;
    end
    if ~(4 * max(abs(p(:))) <= realmax) || ~((speed * max(abs(p(:)))) * 2 <= realmax)
        error('beamstep:nonlinear_step_reference:fieldTooLarge', 'differences or fluxes would overflow');
    end
    substeps = ceil(((speed * dsigma) / dtau) * 2);   % Courant number 0.5
    if substeps < 1
        substeps = 1;
    end
    if substeps > 1e6
        error('beamstep:nonlinear_step_reference:tooManySubsteps', ...
              'dsigma = %.17g needs %.17g sub-steps, more than 1e6', dsigma, substeps);
    end
    ratio = (dsigma / substeps) / dtau;       % lambda: sub-step over dtau
    fluxFactor = -0.5 * N;                    % flux f(u) = (fluxFactor*u)*u
    concave = N > 0;
    inner = 2:rowCount - 1;
    for m = 1:substeps
        q1 = stage(q, ratio, fluxFactor, concave);
        q2 = stage(q1, ratio, fluxFactor, concave);
        q(inner, :) = (q(inner, :) + q2(inner, :)) * 0.5;
    end
end

% One forward-Euler stage r = u - lambda*(G(i+1/2) - G(i-1/2)) on the inner rows.
function r = stage(u, ratio, fluxFactor, concave)
    rowCount = size(u, 1);
    inner = 2:rowCount - 1;
    d = u(2:rowCount, :) - u(1:rowCount - 1, :);   % d(j) = u(j+1) - u(j)
    a = d(1:rowCount - 2, :);                       % backward difference of each inner row
    b = d(2:rowCount - 1, :);                       % forward difference
    c = (a + b) * 0.25;                             % half the central slope
    % Monotonised central, as a half-slope: of a, b and (a+b)/4 the one of
    % smallest magnitude (the first on ties), zero unless a and b have one strict sign.
    t = a;
    m = abs(b) < abs(t);
    t(m) = b(m);
    m = abs(c) < abs(t);
    t(m) = c(m);
    m = ~((a > 0 & b > 0) | (a < 0 & b < 0));
    t(m) = 0;
    % Interface values: interface j lies between rows j and j+1; the held rows
    % are constant states (no slope).
    left = [u(1, :); u(inner, :) + t];
    right = [u(inner, :) - t; u(rowCount, :)];
    % Exact Godunov flux of f(u) = fluxFactor*u^2.
    if concave
        A = left;
        A(~(left < 0)) = 0;
        B = right;
        B(~(right > 0)) = 0;
    else
        A = left;
        A(~(left > 0)) = 0;
        B = right;
        B(~(right < 0)) = 0;
    end
    fa = (fluxFactor * A) .* A;
    fb = (fluxFactor * B) .* B;
    G = fa;
    if concave
        m = fb < fa;
    else
        m = fb > fa;
    end
    G(m) = fb(m);
    r = u;
    r(inner, :) = u(inner, :) - ratio * (G(2:rowCount - 1, :) - G(1:rowCount - 2, :));
end
