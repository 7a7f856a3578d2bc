// A dense linear solver in long double, independent of the kernels' own
// elimination: Gaussian elimination with partial pivoting, plus the
// infinity-norm condition number of the matrix.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace beamstep::testing {

class DenseSystem {
public:
    // Starts as all zeros, so a caller sets only the nonzero entries through matrix() and rhs().
    explicit DenseSystem(std::size_t size) : n_(size), a_(size * size, 0.0L), b_(size, 0.0L) {}

    long double& matrix(std::size_t row, std::size_t col) { return a_[row * n_ + col]; }
    long double& rhs(std::size_t row) { return b_[row]; }
    std::size_t size() const { return n_; }

    // Solves A x = b and returns x; A and b are left as they were.
    std::vector<long double> solve() const { return eliminate(a_, b_); }

    // ||A||inf * ||A^-1||inf, with A^-1 formed column by column.
    long double conditionNumber() const {
        long double normA = 0, normInverse = 0;
        std::vector<long double> rowSums(n_, 0.0L);
        for (std::size_t i = 0; i < n_; ++i) {
            long double sum = 0;
            for (std::size_t j = 0; j < n_; ++j) sum += std::fabs(a_[i * n_ + j]);
            normA = std::max(normA, sum);
        }
        // Column j of the inverse solves A x = e_j. Adding its magnitudes into rowSums builds the
        // inverse's row sums without storing the inverse, at the price of one full elimination per
        // column. For diag(2, 0.5) the norms are 2 and 2, so the result is 4.
        for (std::size_t j = 0; j < n_; ++j) {
            std::vector<long double> unit(n_, 0.0L);
            unit[j] = 1.0L;
            const std::vector<long double> column = eliminate(a_, unit);
            for (std::size_t i = 0; i < n_; ++i) rowSums[i] += std::fabs(column[i]);
        }
        for (long double s : rowSums) normInverse = std::max(normInverse, s);
        return normA * normInverse;
    }

private:
    // Both arguments are by-value copies to be overwritten, which keeps solve() and
    // conditionNumber() const. The matrix must be nonsingular, because every pivot is used as a
    // divisor.
    std::vector<long double> eliminate(std::vector<long double> a, std::vector<long double> b) const {
        for (std::size_t col = 0; col < n_; ++col) {
            std::size_t best = col;
            for (std::size_t row = col + 1; row < n_; ++row)
                if (std::fabs(a[row * n_ + col]) > std::fabs(a[best * n_ + col])) best = row;
            if (best != col) {
                for (std::size_t j = 0; j < n_; ++j) std::swap(a[col * n_ + j], a[best * n_ + j]);
                std::swap(b[col], b[best]);
            }
            for (std::size_t row = col + 1; row < n_; ++row) {
                // Taken before the inner loop, whose first pass (j = col) overwrites the entry it
                // is computed from.
                const long double factor = a[row * n_ + col] / a[col * n_ + col];
                if (factor == 0) continue;
                for (std::size_t j = col; j < n_; ++j) a[row * n_ + j] -= factor * a[col * n_ + j];
                b[row] -= factor * b[col];
            }
        }
        std::vector<long double> x(n_);
        // Runs from n_-1 down to 0: the test precedes the decrement, so the unsigned index never
        // wraps inside the body, and size 0 skips the loop.
        for (std::size_t i = n_; i-- > 0;) {
            long double sum = b[i];
            for (std::size_t j = i + 1; j < n_; ++j) sum -= a[i * n_ + j] * x[j];
            x[i] = sum / a[i * n_ + i];
        }
        return x;
    }

    std::size_t n_;
    std::vector<long double> a_;
    std::vector<long double> b_;
};

}  // namespace beamstep::testing
