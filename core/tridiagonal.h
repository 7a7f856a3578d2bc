// Thomas elimination without pivoting, split so that one constant matrix is
// factored once per call and solved for many lines.
//
// Equation k of a line: lower[k] x[k-1] + d_k x[k] + upper[k] x[k+1] = rhs[k],
// d_0 = mainFirst, d_k = mainRest for k >= 1. lower[0] and upper[n-1] are never
// read, so values beyond the ends of a line count as zero. Every elimination
// term is grouped (a*b)/p, never a*(b/p): the grouping is part of the result.
// Nothing is tested: a zero pivot gives IEEE infinities or NaN in every line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace beamstep {

struct TridiagonalFactor {
    std::ptrdiff_t n;      // unknowns per line, n >= 1
    const double* lower;   // sub-diagonal, lower[0] unused
    const double* upper;   // super-diagonal, upper[n-1] unused
    double* pivot;         // written by factor()

    // pivot[0] = mainFirst; pivot[k] = mainRest - (lower[k]*upper[k-1]) / pivot[k-1].
    void factor(double mainFirst, double mainRest) const {
        pivot[0] = mainFirst;
        for (std::ptrdiff_t k = 1; k < n; ++k) pivot[k] = mainRest - (lower[k] * upper[k - 1]) / pivot[k - 1];
    }

    // factor() for a matrix whose off-diagonals are constant (lower[1..n-1]
    // all equal, and upper[0..n-2]): then pivot[k] is one fixed function of
    // pivot[k-1], so once a pivot repeats the one before it (or the one two
    // before) every later pivot repeats too, and the rest is filled instead of
    // divided out. Equality is of bit patterns, so -0 and +0, and NaNs, are
    // told apart exactly as the division would tell them. Gives the bits of
    // factor(). Returns the index from which the pivots were filled (n when
    // the recurrence ran to the end).
    std::ptrdiff_t factorUniform(double mainFirst, double mainRest) const {
        if (n == 1) {
            pivot[0] = mainFirst;
            return n;
        }
        return factorUniformPivots(n, mainFirst, mainRest, lower[1] * upper[0], pivot);
    }

    // factorUniform() for callers that keep no off-diagonal arrays: the
    // pivots of n >= 2 unknowns whose off-diagonal product is `coupling`.
    static std::ptrdiff_t factorUniformPivots(std::ptrdiff_t n, double mainFirst, double mainRest, double coupling,
                                              double* pivot) {
        pivot[0] = mainFirst;
        for (std::ptrdiff_t k = 1; k < n; ++k) {
            pivot[k] = mainRest - coupling / pivot[k - 1];
            if (sameBits(pivot[k], pivot[k - 1])) {
                for (std::ptrdiff_t i = k + 1; i < n; ++i) pivot[i] = pivot[k];
                return k + 1;
            }
            if (k >= 2 && sameBits(pivot[k], pivot[k - 2])) {
                for (std::ptrdiff_t i = k + 1; i < n; ++i) pivot[i] = pivot[i - 2];
                return k + 1;
            }
        }
        return n;
    }

    // Reads rhs[0..n-1], writes sweep[0..n-1], and stores x[k] to
    // destination[k*stride] as soon as it is known, from k = n-1 down to 0.
    void solve(const double* rhs, double* sweep, double* destination, std::ptrdiff_t stride) const {
        sweep[0] = rhs[0] / pivot[0];
        for (std::ptrdiff_t k = 1; k < n; ++k) sweep[k] = (rhs[k] - lower[k] * sweep[k - 1]) / pivot[k];
        backSubstitute(sweep, destination, stride);
    }

    // The back substitution alone, for callers that ran the sweep themselves.
    void backSubstitute(const double* sweep, double* destination, std::ptrdiff_t stride) const {
        double x = sweep[n - 1];
        destination[(n - 1) * stride] = x;
        for (std::ptrdiff_t k = n - 2; k >= 0; --k) {
            x = sweep[k] - (x * upper[k]) / pivot[k];
            destination[k * stride] = x;
        }
    }

    // Equality of bit patterns: -0 and +0, and NaNs, told apart as a division would.
    static bool sameBits(double a, double b) {
        std::uint64_t bitsA;
        std::uint64_t bitsB;
        std::memcpy(&bitsA, &a, sizeof a);
        std::memcpy(&bitsB, &b, sizeof b);
        return bitsA == bitsB;
    }
};

}  // namespace beamstep
