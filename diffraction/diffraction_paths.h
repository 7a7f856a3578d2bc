// The ways a diffraction march can be carried out, for the kernels, the
// tests and the benchmarks. Both give the same bits.
#pragma once

#include <cstdint>

namespace beamstep {

enum class DiffractionPath {
    plain,  // right-hand side, sweep, back substitution and running-sum update as separate passes: the reference
    fused,  // right-hand side inside the forward sweep, write-back and running sum inside the back substitution
};

enum class DiffractionScheme { implicit, crankNicolson };

// The march of `scheme` on `path`, with the arguments of the kernel routines.
void diffractionStepOn(DiffractionPath path, DiffractionScheme scheme, const std::int32_t* rowCount,
                       const std::int32_t* colCount, const double* position, const double* step,
                       const double* coefficient, const double* spacing, double* field);

// The per-call set-up alone (work memory, coefficients, stencil, factorisation), for measuring its cost.
void diffractionSetUpOn(DiffractionScheme scheme, std::int32_t rowCount, std::int32_t colCount, double position,
                        double step, double coefficient, double spacing);

}  // namespace beamstep
