#include "tests/golden/golden_vectors.h"

#include <cstring>
#include <sstream>

extern const char* const goldenVectorLines[];
extern const std::size_t goldenVectorLinesCount;
extern const char* const goldenShapeLines[];
extern const std::size_t goldenShapeLinesCount;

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

// The embedded lines of one file.
struct LineSource {
    const char* const* lines;
    std::size_t count;
};

// Reads line `index` as "<label> <count hex values>".
bool readLine(const LineSource& source, std::size_t index, const char* label, std::size_t count,
              std::vector<double>& values) {
    if (index >= source.count) return false;
    std::istringstream in(source.lines[index]);
    std::string word;
    return in >> word && word == label && readBits(in, count, values);
}

// Appends the cases of one file.
bool loadCases(const LineSource& source, std::vector<GoldenCase>& cases, std::string& error) {
    for (std::size_t line = 0; line < source.count; line += 4) {
        std::istringstream header(source.lines[line]);
        std::string word, name, extra;
        GoldenCase c{};
        c.number = cases.size() + 1;
        if (!(header >> word >> name >> c.rowCount >> c.colCount) || word != "case" || header >> extra ||
            (c.kernel = findGoldenKernel(name)) == nullptr || c.rowCount < 1 || c.colCount < 1) {
            error = "bad case header: " + std::string(source.lines[line]);
            return false;
        }
        const std::size_t size = static_cast<std::size_t>(c.rowCount) * static_cast<std::size_t>(c.colCount);
        if (!readLine(source, line + 1, "parameters", c.kernel->parameterCount, c.parameters) ||
            !readLine(source, line + 2, "field", size, c.field) || !readLine(source, line + 3, "expected", size, c.expected)) {
            error = "case " + std::to_string(c.number) + " (" + name + "): malformed data lines";
            return false;
        }
        cases.push_back(std::move(c));
    }
    return true;
}

}  // namespace

std::vector<GoldenCase> loadGoldenCases(std::string& error) {
    std::vector<GoldenCase> cases;
    error.clear();
    for (const LineSource& source : {LineSource{goldenVectorLines, goldenVectorLinesCount},
                                     LineSource{goldenShapeLines, goldenShapeLinesCount}})
        if (!loadCases(source, cases, error)) break;
    return cases;
}

}  // namespace beamstep::golden
