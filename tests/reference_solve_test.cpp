// The kernels against the equations they stand for, assembled here from the
// continuous operators (second difference in time; axisymmetric Laplacian in
// radius) and solved as dense systems in long double. A wrong coefficient in
// the kernels' tables shows up as an error far above rounding.
#include "dense_reference.h"
#include "field_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace beamstep::testing {
namespace {

using Real = long double;
constexpr Real doubleEpsilon = std::numeric_limits<double>::epsilon();

// Forward-error bound for a backward-stable solve, generous in the size.
Real tolerance(const DenseSystem& system, Real solutionScale) {
    return 8 * static_cast<Real>(system.size()) * doubleEpsilon * system.conditionNumber() * solutionScale;
}

Real maxAbs(const std::vector<Real>& v) {
    Real m = 0;
    for (Real x : v) m = std::max(m, std::fabs(x));
    return m;
}

// ---- absorption: x - c D(x) = v (implicit), x - (c/2) D(x) = v + (c/2) D(v) (Crank-Nicolson)

struct AbsorptionCase {
    std::int32_t rowCount;
    double c;
};

TEST(ReferenceSolve, AbsorptionColumnsSolveTheirDifferenceEquations) {
    const std::vector<AbsorptionCase> cases = {{3, 0.5}, {4, 0.01}, {7, 1.0}, {12, 3.0}, {20, 40.0}, {33, 0.25}};
    std::uint32_t seed = 100;
    for (const Absorption scheme : {Absorption::implicit, Absorption::crankNicolson}) {
        for (const AbsorptionCase& ac : cases) {
            SCOPED_TRACE(::testing::Message() << name(scheme) << ", rowCount " << ac.rowCount << ", c " << ac.c);
            const std::int32_t r = ac.rowCount;
            const Field original = randomField(2 * r, ++seed);
            Field field = original;
            run(scheme, r, 2, {ac.c, 1.0, 1.0}, field.data());

            const std::size_t n = r - 2;
            const Real weight = scheme == Absorption::implicit ? Real(ac.c) : Real(ac.c) / 2;
            DenseSystem system(n);
            for (std::size_t k = 0; k < n; ++k) {
                // x[k] - weight * (x[k-1] - 2 x[k] + x[k+1]); neighbours outside the interior are zero.
                system.matrix(k, k) = 1 + 2 * weight;
                if (k > 0) system.matrix(k, k - 1) = -weight;
                if (k + 1 < n) system.matrix(k, k + 1) = -weight;
                const Real below = original[k], centre = original[k + 1], above = original[k + 2];
                system.rhs(k) = centre;
                if (scheme == Absorption::crankNicolson) system.rhs(k) += weight * (below - 2 * centre + above);
            }
            const std::vector<Real> x = system.solve();
            const Real bound = tolerance(system, std::max<Real>(maxAbs(x), 1));
            for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(field[k + 1], static_cast<double>(x[k]), static_cast<double>(bound)) << "row " << k + 1;
        }
    }
}

// ---- diffraction: the whole field as one block lower-triangular system over the rows

// Row k of L: half of spacing^2 times the central difference of
// d2/dr2 + (1/r) d/dr at r = k*spacing; on the axis the symmetric limit
// 2 d2/dr2; column n (the outer edge) is zero and drops out.
struct LaplacianRow {
    Real inner, centre, outer;
};

LaplacianRow laplacianRow(std::size_t k) {
    if (k == 0) return {0, Real(0.5) * -4, Real(0.5) * 4};
    const Real r = static_cast<Real>(k);  // in units of the spacing
    const Real secondDifference = 1, firstDifferenceOverR = 1 / (2 * r);
    return {Real(0.5) * (secondDifference - firstDifferenceOverR), Real(0.5) * -2, Real(0.5) * (secondDifference + firstDifferenceOverR)};
}

// Adds weight * L between row block `rowBlock` and column block `colBlock`.
void addLaplacian(DenseSystem& system, std::size_t n, std::size_t rowBlock, std::size_t colBlock, Real weight) {
    for (std::size_t k = 0; k < n; ++k) {
        const LaplacianRow row = laplacianRow(k);
        if (k > 0) system.matrix(rowBlock * n + k, colBlock * n + k - 1) += weight * row.inner;
        system.matrix(rowBlock * n + k, colBlock * n + k) += weight * row.centre;
        if (k + 1 < n) system.matrix(rowBlock * n + k, colBlock * n + k + 1) += weight * row.outer;
    }
}

// (weight * L v)[k] for the row v of the field, outer edge zero.
Real applyLaplacian(const std::vector<Real>& v, std::size_t k, Real weight) {
    const LaplacianRow row = laplacianRow(k);
    Real sum = row.centre * v[k];
    if (k > 0) sum += row.inner * v[k - 1];
    if (k + 1 < v.size()) sum += row.outer * v[k + 1];
    return weight * sum;
}

struct DiffractionCase {
    std::int32_t rowCount, colCount;
};

TEST(ReferenceSolve, DiffractionMarchSolvesItsBlockTriangularSystem) {
    const std::vector<DiffractionCase> cases = {{3, 2}, {3, 5}, {5, 2}, {5, 3}, {6, 6}, {9, 4}, {8, 9}};
    Random random(7);
    for (const Diffraction scheme : {Diffraction::implicit, Diffraction::crankNicolson}) {
        for (const DiffractionCase& dc : cases) {
            const DiffractionParameters parameters{2 * random.unit(), 0.05 + random.unit(), 0.2 + 5 * random.unit(),
                                                   0.3 + random.unit()};
            SCOPED_TRACE(::testing::Message()
                         << name(scheme) << ", " << dc.rowCount << " x " << dc.colCount << ", position "
                         << parameters.position << ", step " << parameters.step << ", coefficient "
                         << parameters.coefficient << ", spacing " << parameters.spacing);
            const std::int32_t r = dc.rowCount;
            const std::size_t n = dc.colCount - 1, rowsMarched = r - 2;
            const Field original = randomField(std::size_t(r) * dc.colCount, random.next());
            Field field = original;
            run(scheme, r, dc.colCount, parameters, field.data());

            const Real geometry = 1 + Real(parameters.position) +
                                  (scheme == Diffraction::implicit ? Real(parameters.step) : Real(parameters.step) / 2);
            const Real meshRatio = Real(parameters.step) * Real(parameters.coefficient) /
                           (Real(parameters.spacing) * Real(parameters.spacing) * geometry * geometry);
            auto old = [&](std::size_t m, std::size_t k) { return Real(original[m + k * r]); };

            DenseSystem system(rowsMarched * n);
            std::vector<Real> earlierOld(n, 0);  // sum of the old values of the rows before m
            for (std::size_t block = 0; block < rowsMarched; ++block) {
                const std::size_t m = block + 1;
                std::vector<Real> oldRow(n);
                for (std::size_t k = 0; k < n; ++k) oldRow[k] = old(m, k);
                for (std::size_t k = 0; k < n; ++k) system.matrix(block * n + k, block * n + k) += 1;
                if (scheme == Diffraction::implicit) {
                    // new - old = (meshRatio/2) L (sum of earlier new + new/2)
                    addLaplacian(system, n, block, block, -meshRatio / 4);
                    for (std::size_t j = 0; j < block; ++j) addLaplacian(system, n, block, j, -meshRatio / 2);
                    for (std::size_t k = 0; k < n; ++k) system.rhs(block * n + k) = oldRow[k];
                } else {
                    // new - old = (meshRatio/4) L (sum of earlier (old + new) + (old + new)/2)
                    addLaplacian(system, n, block, block, -meshRatio / 8);
                    for (std::size_t j = 0; j < block; ++j) addLaplacian(system, n, block, j, -meshRatio / 4);
                    for (std::size_t k = 0; k < n; ++k)
                        system.rhs(block * n + k) = oldRow[k] + applyLaplacian(oldRow, k, meshRatio / 8) + applyLaplacian(earlierOld, k, meshRatio / 4);
                    for (std::size_t k = 0; k < n; ++k) earlierOld[k] += oldRow[k];
                }
            }
            const std::vector<Real> x = system.solve();
            const Real bound = tolerance(system, std::max<Real>(maxAbs(x), 1));
            for (std::size_t block = 0; block < rowsMarched; ++block)
                for (std::size_t k = 0; k < n; ++k)
                    EXPECT_NEAR(field[block + 1 + k * r], static_cast<double>(x[block * n + k]), static_cast<double>(bound))
                        << "row " << block + 1 << ", column " << k;
        }
    }
}

}  // namespace
}  // namespace beamstep::testing
