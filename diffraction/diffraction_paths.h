// The ways a diffraction march can be carried out, for the kernels, the
// tests and the benchmarks. Both give the same bits.
#pragma once

#include <cstdint>

namespace beamstep {

enum class DiffractionPath {
    plain,  // right-hand side, sweep, back substitution and running-sum update as separate passes: the reference
    fused,  // right-hand side inside the forward sweep, write-back and running sum inside the back substitution
    staged,  // fused, on blocks of rows copied a cache line of each column at a time into a contiguous tile
};

// Rows a staged block holds (fewer when the march has fewer rows).
constexpr std::int32_t diffractionStagedRows = 16;

// The path the kernel routines take: staged where rowCount is a multiple of
// 512 and a row has more than 128 columns. Then every column starts at the
// same offset in a 4 KiB page, a row's elements all fall into one set of the
// first-level cache and into 1/64 of the second's (256 lines at 8 ways), and
// the lines of a row no longer stay there for the rows after it. Fused
// elsewhere, where they do and copying would only add work.
constexpr std::int32_t diffractionStagedRowMultiple = 512;
constexpr std::int32_t diffractionStagedMinColumns = 129;
DiffractionPath diffractionPathFor(std::int32_t rowCount, std::int32_t colCount);

enum class DiffractionScheme { implicit, crankNicolson };

// The march of `scheme` on `path`, with the arguments of the kernel routines.
void diffractionStepOn(DiffractionPath path, DiffractionScheme scheme, const std::int32_t* rowCount,
                       const std::int32_t* colCount, const double* position, const double* step,
                       const double* coefficient, const double* spacing, double* field);

// The per-call set-up alone (work memory, coefficients, stencil, factorisation), for measuring its cost.
void diffractionSetUpOn(DiffractionScheme scheme, std::int32_t rowCount, std::int32_t colCount, double position,
                        double step, double coefficient, double spacing);

}  // namespace beamstep
