// The absorption step done with the system's LAPACK: dgttrf factors the
// tridiagonal matrix (with partial pivoting), dgttrs solves all columns as
// right-hand sides of one call, in place in the field (leading dimension
// rowCount, starting at row 1). Its results agree with the kernels' to
// rounding only; it is here for its speed.
#include "absorption/absorption_paths.h"
#include "bench_shared.h"
#include "core/kernels.h"

#include <cstddef>
#include <vector>

extern "C" {
void dgttrf_(const int* n, double* dl, double* d, double* du, double* du2, int* ipiv, int* info);
void dgttrs_(const char* trans, const int* n, const int* nrhs, const double* dl, const double* d, const double* du,
             const double* du2, const int* ipiv, double* b, const int* ldb, int* info, std::size_t transLength);
}

namespace beamstep::bench {

void lapackAbsorptionStep(bool crankNicolson, std::int32_t rowCount, std::int32_t colCount, double factorA,
                          double spacing, double factorB, double* field) {
    const int n = rowCount - 2;
    const int columns = colCount - 1;
    const double c = absorptionMeshRatio(factorA, spacing, factorB);
    const double off = crankNicolson ? -(c * 0.5) : -c;
    const double main = crankNicolson ? 1.0 + c : 1.0 + 2.0 * c;
    std::vector<double> dl(n, off), d(n, main), du(n, off), du2(n);
    std::vector<int> ipiv(n);
    int info = 0;
    dgttrf_(&n, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), &info);
    if (crankNicolson) {
        // The explicit half, in place, carrying the two old values above.
        const double side = c * 0.5;
        const double centre = 1.0 - c;
        for (int j = 0; j < columns; ++j) {
            double* column = field + static_cast<std::ptrdiff_t>(j) * rowCount;
            double above = column[0];
            double here = column[1];
            for (int k = 0; k < n; ++k) {
                const double below = column[k + 2];
                column[k + 1] = (side * above + centre * here) + side * below;
                above = here;
                here = below;
            }
        }
    }
    const int ldb = rowCount;
    dgttrs_("N", &n, &columns, dl.data(), d.data(), du.data(), du2.data(), ipiv.data(), field + 1, &ldb, &info, 1);
}

}  // namespace beamstep::bench
