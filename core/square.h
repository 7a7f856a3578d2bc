#pragma once

namespace beamstep {

// The correctly rounded square. pow(x, 2.0) is not correctly rounded in every
// C library, and compilers replace it by x*x only when optimising, so a literal
// pow call would give different bits in debug and release builds and across
// platforms. x*x is the same double everywhere pow is correctly rounded.
constexpr double square(double x) { return x * x; }

}  // namespace beamstep
