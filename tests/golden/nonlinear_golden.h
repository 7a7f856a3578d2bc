// The nonlinear sub-step's golden cases (nonlinear_golden_vectors.txt): shared
// by their generator and their test, so both read and run a case alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace beamstep::golden {

struct NonlinearGoldenCase {
    std::size_t number;  // 1-based, in file order
    std::ptrdiff_t rowCount;
    std::ptrdiff_t colCount;
    double N, dtau, dsigma;
    std::vector<double> field;     // before the call
    std::vector<double> expected;  // the returned field, on the generating machine
};

// Parses the embedded lines; a malformed line ends the parse with `error` set.
std::vector<NonlinearGoldenCase> loadNonlinearGoldenCases(const char* const lines[], std::size_t lineCount,
                                                          std::string& error);

}  // namespace beamstep::golden
