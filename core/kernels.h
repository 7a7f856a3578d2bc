// The kernel routines of beamstep's in-place modules: the seam between the MATLAB/Octave
// gateways and the numerics. Plain pointers only; nothing here knows the host.
//
// Every routine reads each parameter once on entry, overwrites the interior of
// `field` (a rowCount x colCount column-major array, F[i,k] = field[i + k*rowCount])
// in place, and returns nothing. Rows 0 and rowCount-1 and column colCount-1 are
// never written, and nothing at index rowCount*colCount or beyond is read or written.
//
// A call with no unknowns (absorption: rowCount < 3 or colCount < 2;
// diffraction: colCount < 2 or rowCount < 3) returns at once, before it
// allocates anything, and leaves the field untouched.
//
// Work memory comes from the heap once per call. If it cannot be had the
// routine throws std::bad_alloc before the field is touched; nothing else is
// thrown. Parameters are not checked: zero spacing, a zero pivot or NaN and
// infinities in the field flow through IEEE arithmetic and the call completes.
//
// No global state: calls on different fields may run at once from any threads.
#pragma once

#include <cstdint>

namespace beamstep {

// One Crank-Nicolson step of diffusion down columns 0 .. colCount-2:
// x - (c/2) D(x) = v + (c/2) D(v), c = meshRatio; the boundary rows feed D(v).
void absorptionCrankNicolsonStep(const std::int32_t* rowCount, const std::int32_t* colCount,
                                 const double* factorA, const double* spacing, const double* factorB,
                                 double* field);

// One backward-Euler step of diffusion down columns 0 .. colCount-2:
// x - c D(x) = v, c = meshRatio; the boundary rows count as zero.
void absorptionImplicitStep(const std::int32_t* rowCount, const std::int32_t* colCount,
                            const double* factorA, const double* spacing, const double* factorB,
                            double* field);

// One implicit diffraction step: rows 1 .. rowCount-2 in order, each solving
// (g I - L/2) x = L S + g F[m,.], g = 2/h, S the running sum of the new rows before m.
void diffractionImplicitStep(const std::int32_t* rowCount, const std::int32_t* colCount,
                             const double* position, const double* step, const double* coefficient,
                             const double* spacing, double* field);

// One Crank-Nicolson diffraction step: rows 1 .. rowCount-2 in order, each solving
// (o I - L/4) x = (L/2) S + w F[m,.], o = 2/h, w = 4/h, and storing x - F[m,.];
// S sums x (old plus new) of the rows before m.
void diffractionCrankNicolsonStep(const std::int32_t* rowCount, const std::int32_t* colCount,
                                  const double* position, const double* step, const double* coefficient,
                                  const double* spacing, double* field);

// One sub-step of one relaxation process down columns 0 .. colCount-2:
// (1 + theta D1) (x - v) = step*C*D2(w x + (1-w) v), theta = relaxationTime,
// C = strength, w = implicitWeight (1/2: Crank-Nicolson, 1: backward Euler),
// D1 and D2 the central first and second differences over `spacing`; the
// boundary rows feed the explicit side and count as zero on the implicit one.
void relaxationStep(const std::int32_t* rowCount, const std::int32_t* colCount, const double* strength,
                    const double* relaxationTime, const double* spacing, const double* step,
                    const double* implicitWeight, double* field);

// One nonlinear sub-step (nonlinear/nonlinear_step.h) of the rowCount x
// colCount field, in place: the bits nonlinearStep gives in a new array, with
// the same small work memory (a vector path's tiles, about 17 KiB; four
// columns on the plain path) and no field-sized array. Unlike the routines
// above it advances every column, the last included (rows 0 and rowCount-1
// keep their bits), and it plans before it writes: a call its plan refuses
// (a NaN or Inf in the field, too many sub-steps, a field so large the
// fluxes overflow; the gateway refuses these first) leaves the field as it
// was, as does one with rowCount < 3 or colCount < 1.
void nonlinearStepInPlace(const std::int32_t* rowCount, const std::int32_t* colCount, const double* coefficient,
                          const double* dtau, const double* dsigma, double* field);

// Whether a call has anything to solve: every kernel, and every gateway
// check that depends on it, uses this one rule.
inline bool hasUnknowns(std::int32_t rowCount, std::int32_t colCount) { return rowCount >= 3 && colCount >= 2; }

// The mesh ratios, exactly as the kernels form them (the gateways use these to
// reject parameters that can only give a field of NaN).
// c = (factorA*factorB) / spacing^2
double absorptionMeshRatio(double factorA, double spacing, double factorB);
// h = (step*coefficient) / (spacing^2 * ((position + step) + 1)^2): geometry at the step's end.
double diffractionImplicitMeshRatio(double position, double step, double coefficient, double spacing);
// h = (step*coefficient) / (spacing^2 * ((step*0.5 + position) + 1)^2): geometry at the midpoint.
double diffractionCrankNicolsonMeshRatio(double position, double step, double coefficient, double spacing);

// The matrix and right-hand-side weights of a relaxation step, exactly as the
// kernel forms them: with a = (strength*step) / spacing^2 and
// s = relaxationTime / (2*spacing), lower = -(w a + s), main = 1 + 2 (w a),
// upper = s - w a; below = (1-w) a - s, centre = 1 - 2 ((1-w) a),
// above = (1-w) a + s, and rhs[k] = (below F[k] + centre F[k+1]) + above F[k+2].
struct RelaxationCoefficients {
    double lower, main, upper;
    double below, centre, above;
};
RelaxationCoefficients relaxationCoefficients(double strength, double relaxationTime, double spacing, double step,
                                              double implicitWeight);

}  // namespace beamstep
