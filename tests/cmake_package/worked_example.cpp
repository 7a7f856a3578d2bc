// The README's worked example through the installed kernel library: a 5 x 2
// field, one implicit and one Crank-Nicolson absorption step with c = 1,
// compared bit for bit with the results the modules give. Exits non-zero on
// any difference. The nonlinear sub-step's header is included too, to show
// that it is installed and compiles on its own.
#include <beamstep/kernels.h>
#include <beamstep/nonlinear_step.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Column 0 of the result; column 1 and rows 0 and 4 must keep their values.
int check(const char* name, const double* field, const std::uint64_t (&column)[5]) {
    int wrong = 0;
    for (int row = 0; row < 5; ++row) {
        const bool same = bitsOf(field[row]) == column[row] && field[5 + row] == 5.0;
        std::printf("%s F[%d, 0] = %.17g (%016llx)%s\n", name, row, field[row],
                    static_cast<unsigned long long>(bitsOf(field[row])), same ? "" : "  WRONG");
        wrong += !same;
    }
    return wrong;
}

}  // namespace

int main() {
    const std::int32_t rowCount = 5, colCount = 2;
    const double factorA = 1.0, spacing = 1.0, factorB = 1.0;

    // x - D(x) = v: 4/7, 5/7, 4/7 in the interior.
    double implicitField[] = {9, 1, 1, 1, 9, 5, 5, 5, 5, 5};
    beamstep::absorptionImplicitStep(&rowCount, &colCount, &factorA, &spacing, &factorB, implicitField);
    const std::uint64_t implicitColumn[5] = {0x4022000000000000u, 0x3fe2492492492492u, 0x3fe6db6db6db6db7u,
                                             0x3fe2492492492492u, 0x4022000000000000u};

    // x - D(x)/2 = v + D(v)/2: 3, 2, 3 in exact arithmetic; the last comes out
    // one unit in the last place below 3, and must on every machine.
    double crankNicolsonField[] = {9, 1, 1, 1, 9, 5, 5, 5, 5, 5};
    beamstep::absorptionCrankNicolsonStep(&rowCount, &colCount, &factorA, &spacing, &factorB, crankNicolsonField);
    const std::uint64_t crankNicolsonColumn[5] = {0x4022000000000000u, 0x4008000000000000u, 0x4000000000000000u,
                                                  0x4007ffffffffffffu, 0x4022000000000000u};

    const int wrong = check("implicit", implicitField, implicitColumn) +
                      check("Crank-Nicolson", crankNicolsonField, crankNicolsonColumn);
    std::printf("%s\n", wrong == 0 ? "worked example: bit for bit" : "worked example: DIFFERENT BITS");
    return wrong == 0 ? 0 : 1;
}
