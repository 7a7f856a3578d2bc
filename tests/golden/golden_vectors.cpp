/*
 * Parses two embedded files, one after the other, into a single list of cases. Each case takes
 * four lines: a header with kernel name and size, then the parameters, the input field and the
 * expected field as hex bits. The header has to be read first, since it fixes how many values the
 * other three must hold.
 */
#include "tests/golden/golden_vectors.h"

#include "tests/golden/golden_bits.h"

#include <sstream>

extern const char* const goldenVectorLines[];
extern const std::size_t goldenVectorLinesCount;
extern const char* const goldenShapeLines[];
extern const std::size_t goldenShapeLinesCount;

namespace beamstep::golden {
namespace {

// The embedded lines of one file.
struct LineSource {
    const char* const* lines;
    std::size_t count;
};

// Reads line `index` as "<label> <count hex values>".
bool readLine(const LineSource& source, std::size_t index, const char* label, std::size_t count,
              std::vector<double>& values) {
    return index < source.count && readLabelledBits(source.lines[index], label, count, values);
}

// Appends the cases of one file.
bool loadCases(const LineSource& source, std::vector<GoldenCase>& cases, std::string& error) {
    // A file cut off in mid-case is caught by readLine, which refuses an index past the end, so
    // the case is reported as malformed.
    for (std::size_t line = 0; line < source.count; line += 4) {
        std::istringstream header(source.lines[line]);
        std::string word, name, extra;
        GoldenCase c{};
        // Counts on from the cases already loaded: if the first file holds 10, the second starts
        // at 11.
        c.number = cases.size() + 1;
        // Reading extra must fail, or the header has trailing text. The sizes are checked before
        // they are cast to unsigned below, where a negative one would become huge.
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
    // Stops at the first bad file, so its error is not followed by more cases.
    for (const LineSource& source : {LineSource{goldenVectorLines, goldenVectorLinesCount},
                                     LineSource{goldenShapeLines, goldenShapeLinesCount}})
        if (!loadCases(source, cases, error)) break;
    return cases;
}

}  // namespace beamstep::golden
