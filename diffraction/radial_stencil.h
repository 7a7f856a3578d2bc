// The three-point axisymmetric radial operator L of the diffraction steps:
// half of spacing^2 times the central-difference form of d2/dr2 + (1/r) d/dr at
// r = k*spacing, with the symmetric limit 2 d2/dr2 on the axis (k = 0) and the
// outer edge (column n) held at zero.
//
// Each coefficient is formed as u = 1/(2k) (k converted to double first, so
// no integer can overflow), one rounded sum 1-u, u-1 or u+1, and one exact
// power-of-two factor. Scaled tables therefore agree bit for bit with the
// scale-1 table times the scale.
#pragma once

#include <cstddef>

namespace beamstep {

inline double radialU(std::ptrdiff_t k) { return 1.0 / (static_cast<double>(k) * 2.0); }

struct RadialStencil {
    std::ptrdiff_t n;  // unknowns per row: columns 0 .. n-1
    double* sub;       // coefficient of column k-1; sub[0] = 0, never read
    double* main;      // coefficient of column k
    double* super;     // coefficient of column k+1; super[n-1] = 0 (the outer edge)

    // Fills the three arrays with s*L, s = 1 or 1/2.
    void build(double s) const {
        sub[0] = 0.0;
        main[0] = -2.0 * s;
        super[0] = 2.0 * s;
        const double half = s * 0.5;
        for (std::ptrdiff_t k = 1; k < n; ++k) {
            const double u = radialU(k);
            sub[k] = (1.0 - u) * half;
            main[k] = -s;
            super[k] = (u + 1.0) * half;
        }
        super[n - 1] = 0.0;  // after the loop: for n = 1 it replaces the axis value
    }

    // (s*L S)[k]; S has n+1 entries and S[n] is 0. Added left to right.
    double apply(const double* S, std::ptrdiff_t k) const {
        if (k == 0) return main[0] * S[0] + super[0] * S[1];
        return (sub[k] * S[k - 1] + main[k] * S[k]) + super[k] * S[k + 1];
    }
};

// The off-diagonals of the matrix part -mu*L (mu = s/2: minus half the stencil
// that the same kernel applies): lower[k] = (u-1)*(mu/2), upper[k] = (u+1)*(-mu/2),
// upper[0] = -2mu, and upper[n-1] = 0 written last. Its diagonal part is 2mu on
// the axis row and mu on the others; the kernel adds its shift to those.
inline void buildRadialMatrix(std::ptrdiff_t n, double mu, double* lower, double* upper) {
    lower[0] = 0.0;
    upper[0] = -2.0 * mu;
    const double quarter = mu * 0.5;
    for (std::ptrdiff_t k = 1; k < n; ++k) {
        const double u = radialU(k);
        lower[k] = (u - 1.0) * quarter;
        upper[k] = (u + 1.0) * -quarter;
    }
    upper[n - 1] = 0.0;
}

}  // namespace beamstep
