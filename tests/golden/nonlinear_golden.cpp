/*
 * Parses four-line cases of the nonlinear step, header, parameters, input field and expected
 * field, and stops at the first malformed one. The cases before it are still returned, so a caller
 * must look at the error and not just at the list.
 */
#include "tests/golden/nonlinear_golden.h"

#include "tests/golden/golden_bits.h"

#include <sstream>

namespace beamstep::golden {
std::vector<NonlinearGoldenCase> loadNonlinearGoldenCases(const char* const lines[], std::size_t lineCount,
                                                          std::string& error) {
    std::vector<NonlinearGoldenCase> cases;
    error.clear();
    for (std::size_t line = 0; line < lineCount; line += 4) {
        if (line + 3 >= lineCount) {
            error = "a case is cut short at line " + std::to_string(line + 1);
            return cases;
        }
        std::istringstream header(lines[line]);
        std::string word, name, extra;
        NonlinearGoldenCase c{};
        c.number = cases.size() + 1;
        // Zero sizes are accepted: such a case has size 0, and its field and expected lines must
        // then hold the label alone.
        if (!(header >> word >> name >> c.rowCount >> c.colCount) || word != "case" || name != "nonlinearStep" ||
            header >> extra || c.rowCount < 0 || c.colCount < 0) {
            error = "bad case header: " + std::string(lines[line]);
            return cases;
        }
        std::vector<double> parameters;
        const std::size_t size = static_cast<std::size_t>(c.rowCount * c.colCount);
        if (!readLabelledBits(lines[line + 1], "parameters", 3, parameters) ||
            !readLabelledBits(lines[line + 2], "field", size, c.field) ||
            !readLabelledBits(lines[line + 3], "expected", size, c.expected)) {
            error = "case " + std::to_string(c.number) + ": malformed data lines";
            return cases;
        }
        // Indexing is sound here because readLabelledBits accepted exactly three values.
        c.N = parameters[0];
        c.dtau = parameters[1];
        c.dsigma = parameters[2];
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace beamstep::golden
