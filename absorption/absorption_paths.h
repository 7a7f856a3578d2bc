// The ways an absorption step can be carried out, for the kernels, the tests
// and the benchmarks. Every path gives the bits of the plain one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace beamstep {

enum class AbsorptionPath {
    plain,     // one column at a time, as the arithmetic is written down: the reference and fallback
    lanes128,  // 16 columns at once in 128-bit vectors (SSE2, NEON)
    lanes256,  // 16 or 32 columns at once in 256-bit vectors (AVX2)
};

enum class AbsorptionScheme { implicit, crankNicolson };

// The fastest path this build can run on this CPU: the one place where the
// kernels choose. Asked on every call (a few instructions), so nothing is kept.
AbsorptionPath fastestAbsorptionPath();

// The path the kernel routines take for a shape: the fastest one, at every
// shape. Even a single column, one chain of dependent divisions that lanes
// across columns cannot shorten, gains from the lanes path's settled pivots
// and smaller work memory (about 1.2x at 2^24 x 2).
AbsorptionPath absorptionPathFor(std::int32_t rowCount, std::int32_t colCount);

// Whether this build has the path and this CPU can run it.
bool absorptionPathAvailable(AbsorptionPath path);

// The step of `scheme` on `path` (the plain path if that one is not available),
// with the arguments of the kernel routines.
void absorptionStepOn(AbsorptionPath path, AbsorptionScheme scheme, const std::int32_t* rowCount,
                      const std::int32_t* colCount, const double* factorA, const double* spacing,
                      const double* factorB, double* field);

// Where a lanes path keeps the forward sweep between the passes: in a sweep
// array unless that would pass laneSweepLimit (the kernels' choice), or
// forced either way, so that tests reach both on small fields. Tall fields
// (bySize beyond the limit) solve their chunks early where the matrix allows
// it (one chunk's sweep in the array), and keep the sweep in the field
// otherwise, as `field` forces; `fieldInChunks` solves chunks early on small
// fields too, in chunks of aheadTestChunkRows.
enum class SweepPlace { bySize, array, field, fieldInChunks };
constexpr std::int32_t aheadTestChunkRows = 4096;

// absorptionStepOn with the sweep kept where `place` says (the plain path
// ignores it).
void absorptionStepOn(AbsorptionPath path, AbsorptionScheme scheme, SweepPlace place, const std::int32_t* rowCount,
                      const std::int32_t* colCount, const double* factorA, const double* spacing,
                      const double* factorB, double* field);

// The per-call set-up of the step alone (work memory, coefficients, the
// factorisation), released again at once; for measuring what it costs.
// Returns the row from which the pivots were filled rather than computed
// (rowCount - 2 when the recurrence ran to the end; the plain path always does).
std::ptrdiff_t absorptionSetUpOn(AbsorptionPath path, AbsorptionScheme scheme, std::int32_t rowCount,
                                 std::int32_t colCount, double factorA, double spacing, double factorB);

}  // namespace beamstep
