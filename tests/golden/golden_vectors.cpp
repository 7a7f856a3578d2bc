#include "tests/golden/golden_vectors.h"

#include <cstring>
#include <sstream>

extern const char* const goldenVectorLines[];
extern const std::size_t goldenVectorLinesCount;

namespace beamstep::golden {
namespace {

bool readBits(std::istringstream& in, std::size_t count, std::vector<double>& values) {
    values.resize(count);
    for (double& value : values) {
        std::string token;
        if (!(in >> token) || token.size() != 16 || token.find_first_not_of("0123456789abcdef") != std::string::npos)
            return false;
        const unsigned long long bits = std::stoull(token, nullptr, 16);
        std::memcpy(&value, &bits, sizeof value);
    }
    std::string extra;
    return !(in >> extra);
}

// Reads line `index` as "<label> <count hex values>".
bool readLine(std::size_t index, const char* label, std::size_t count, std::vector<double>& values) {
    if (index >= goldenVectorLinesCount) return false;
    std::istringstream in(goldenVectorLines[index]);
    std::string word;
    return in >> word && word == label && readBits(in, count, values);
}

}  // namespace

std::vector<GoldenCase> loadGoldenCases(std::string& error) {
    std::vector<GoldenCase> cases;
    error.clear();
    for (std::size_t line = 0; line < goldenVectorLinesCount; line += 4) {
        std::istringstream header(goldenVectorLines[line]);
        std::string word, name, extra;
        GoldenCase c{};
        c.number = cases.size() + 1;
        if (!(header >> word >> name >> c.rowCount >> c.colCount) || word != "case" || header >> extra ||
            (c.kernel = findGoldenKernel(name)) == nullptr || c.rowCount < 1 || c.colCount < 1) {
            error = "bad case header: " + std::string(goldenVectorLines[line]);
            return cases;
        }
        const std::size_t size = static_cast<std::size_t>(c.rowCount) * static_cast<std::size_t>(c.colCount);
        if (!readLine(line + 1, "parameters", c.kernel->parameterCount, c.parameters) ||
            !readLine(line + 2, "field", size, c.field) || !readLine(line + 3, "expected", size, c.expected)) {
            error = "case " + std::to_string(c.number) + " (" + name + "): malformed data lines";
            return cases;
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace beamstep::golden
