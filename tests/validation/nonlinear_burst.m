function envelope = nonlinear_burst(tau, rise, fall, ramp)
%NONLINEAR_BURST  Flat-topped burst envelope with error-function ramps.
%   envelope = NONLINEAR_BURST(tau, rise, fall, ramp) is
%   (erf((tau - rise)/ramp) - erf((tau - fall)/ramp))/2: 1 to within
%   erfc(4)/2 = 8e-9 on [rise + 4 ramp, fall - 4 ramp], as smooth as a
%   Gaussian, and its spectrum falls as exp(-(omega ramp)^2/4), so a
%   carrier sin(tau) under it has almost nothing near zero frequency.
envelope = (erf((tau - rise) / ramp) - erf((tau - fall) / ramp)) / 2;
end
