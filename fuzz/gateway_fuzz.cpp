// Drives the four gateways through our test host with arbitrary calls: any
// number of inputs, of any class, complexity, storage and element count
// (0 included), sizes from the whole int32 range, fields shorter and longer
// than rowCount*colCount, any parameter bits (NaN and infinities included),
// and outputs asked for or not; the field recorded as a column, a row, a
// matrix or a 3-D array, and warnings recorded or raised as errors.
//
// Input: module (1 byte), outputs asked for (1 byte), input count (1 byte),
// then per input a class byte and a count byte, then the values: the two
// sizes (int32), the real parameters (doubles), a field-length byte (and a
// uint16 when the length is arbitrary), and the rest of the input as field
// values. Most bytes map to a well-formed choice, so the fuzzer reaches calls
// that succeed as often as calls that fail. The field's recorded shape comes
// from its class byte and the warning mode from its count byte (the bits
// that leave its class and count as the argument table asks), so the
// corpus reads as it always did.
//
// Checked on every call:
//  - no C++ exception leaves mexFunction, at most one error is raised, its
//    identifier is "beamstep:<Module>:<reason>", and no output is written;
//  - calls the modules must refuse are refused: too few inputs, an output
//    asked for, a size, parameter or field of the wrong class or empty where
//    it must not be, a field shorter than
//    rowCount*colCount when both are positive;
//  - on an error every input is bit-identical to before;
//  - on success no input changes but the field, the field only in rows
//    1 .. rowCount-2 of columns 0 .. colCount-2, and the result is the bits
//    of the kernel routine called directly on a copy, warned or not;
//  - the shape warning comes exactly when the field is a matrix or N-D
//    array whose first dimension is not rowCount in a call with unknowns,
//    and raised as an error it leaves every input bit-identical;
//  - nothing past the end of any array is touched (AddressSanitizer: the
//    host keeps each array's data in a heap block of exactly its size).
#include "core/kernels.h"
#include "fuzz/fuzz_input.h"
#include "tests/host/host.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace beamstep::host;
using beamstep::fuzz::FuzzInput;
using beamstep::fuzz::require;

// A field holds at most this many doubles (libFuzzer's memory limit is 2 GiB).
constexpr std::uint64_t maxFieldDoubles = std::uint64_t{1} << 20;
constexpr int maxInputs = 10;

bool isDiffraction(Module module) { return inputCount(module) == 7; }

struct Snapshot {
    std::vector<std::uint64_t> real, imag;
};

Snapshot snapshot(const mxArray& array) { return {array.realStorage, array.imagStorage}; }
bool unchanged(const mxArray& array, const Snapshot& before) {
    return array.realStorage == before.real && array.imagStorage == before.imag;
}

double firstDouble(const mxArray& array) {
    double value;
    std::memcpy(&value, array.realStorage.data(), sizeof value);
    return value;
}

std::vector<double> kernelResult(Module module, std::int32_t rowCount, std::int32_t colCount, const double* r,
                                 std::vector<double> field) {
    switch (module) {
        case Module::Orberok: beamstep::diffractionImplicitStep(&rowCount, &colCount, &r[0], &r[1], &r[2], &r[3], field.data()); break;
        case Module::Orbetane: beamstep::diffractionCrankNicolsonStep(&rowCount, &colCount, &r[0], &r[1], &r[2], &r[3], field.data()); break;
        case Module::Mullotane: beamstep::absorptionCrankNicolsonStep(&rowCount, &colCount, &r[0], &r[1], &r[2], field.data()); break;
        case Module::Mullrok: beamstep::absorptionImplicitStep(&rowCount, &colCount, &r[0], &r[1], &r[2], field.data()); break;
    }
    return field;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The element count of the field: exactly rowCount*colCount, a little more
// or a little less, or anything up to 65535.
std::size_t fieldLength(FuzzInput& input, std::int32_t rowCount, std::int32_t colCount) {
    const std::uint8_t mode = input.take<std::uint8_t>();
    const std::uint64_t product = rowCount > 0 && colCount > 0 ? std::uint64_t(rowCount) * std::uint64_t(colCount) : 0;
    std::uint64_t length = 0;
    switch (mode % 4) {
        case 0: length = product; break;
        case 1: length = product + mode / 4 % 16; break;
        case 2: length = product - std::min<std::uint64_t>(product, 1 + mode / 4 % 16); break;
        case 3: length = input.take<std::uint16_t>(); break;
    }
    if (length > maxFieldDoubles) length = input.take<std::uint16_t>();  // cannot hold the product: a short field
    return static_cast<std::size_t>(length);
}

// The field's recorded dimensions, by `layout`: a column, a row, or rows of
// rowCount, of colCount or of rowCount + 1 as a matrix or a 3-D array where
// they divide the element count (a column otherwise).
std::vector<std::size_t> recordedShape(std::uint8_t layout, std::size_t count, std::int32_t rowCount,
                                       std::int32_t colCount) {
    const std::int64_t firsts[3] = {rowCount, colCount, std::int64_t{rowCount} + 1};
    switch (layout % 8) {
        case 0: return {count, 1};
        case 1: return {1, count};
        default: {
            const std::int64_t first = firsts[(layout % 8 - 2) % 3];
            const bool threeD = layout % 8 >= 5;
            if (first <= 0 || count % static_cast<std::size_t>(first) != 0) return {count, 1};
            const std::size_t rest = count / static_cast<std::size_t>(first);
            if (threeD && rest % 2 == 0) return {static_cast<std::size_t>(first), 2, rest / 2};
            return {static_cast<std::size_t>(first), rest};
        }
    }
}

// The gateway's rule, restated: a matrix or N-D array (two or more
// dimensions above 1) whose first dimension is not rowCount.
bool shapeContradicts(const std::vector<std::size_t>& dimensions, std::int32_t rowCount) {
    int longDimensions = 0;
    for (std::size_t d : dimensions) longDimensions += d > 1 ? 1 : 0;
    return longDimensions >= 2 && dimensions[0] != static_cast<std::size_t>(rowCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const Module module = allModules[input.take<std::uint8_t>() % 4];
    const int expected = inputCount(module);
    const int fieldInput = expected - 1;
    const char* name = moduleName(module);

    const std::uint8_t outputByte = input.take<std::uint8_t>();
    const int nlhs = outputByte < 224 ? 0 : outputByte - 223;
    const std::uint8_t countByte = input.take<std::uint8_t>();
    const int nrhs = countByte < 160 ? expected : countByte < 200 ? expected + 1 + countByte % 3 : countByte % expected;

    // Class, complexity, storage and element count of each input; by default
    // what the argument table asks for, one element each.
    struct Shape {
        ElementClass elementClass;
        Complexity complexity;
        Storage storage;
        std::size_t count;
        bool countFromSizes;  // the field's count comes from rowCount*colCount
        std::uint8_t layout;  // the field's recorded shape (recordedShape)
    };
    bool warningsAsErrors = false;
    std::vector<Shape> shapes;
    for (int i = 0; i < nrhs && i < maxInputs; ++i) {
        const std::uint8_t kind = input.take<std::uint8_t>();
        const std::uint8_t count = input.take<std::uint8_t>();
        Shape shape{i < 2 ? ElementClass::Int32 : ElementClass::Double, Complexity::Real, Storage::Full, 1, i == fieldInput,
                    static_cast<std::uint8_t>(kind % 8)};
        if (i == fieldInput) warningsAsErrors = count % 2 == 1;
        if (kind >= 192) {
            shape.elementClass = allElementClasses[kind % 8];
            shape.complexity = kind & 8 ? Complexity::Complex : Complexity::Real;
            shape.storage = kind & 16 ? Storage::Sparse : Storage::Full;
        }
        if (count >= 200) {
            shape.count = count % 4;
            shape.countFromSizes = false;
        }
        shapes.push_back(shape);
    }

    // The sizes' and parameters' values, read whatever their class.
    const std::int32_t rowCount = input.take<std::int32_t>();
    const std::int32_t colCount = input.take<std::int32_t>();
    double reals[4];
    for (double& value : reals) value = input.take<double>();

    std::vector<ArrayPtr> arrays;
    for (int i = 0; i < static_cast<int>(shapes.size()); ++i) {
        const Shape& shape = shapes[static_cast<std::size_t>(i)];
        const std::size_t count = shape.countFromSizes ? fieldLength(input, rowCount, colCount) : shape.count;
        ArrayPtr array = makeArray(shape.elementClass, count, shape.complexity, shape.storage);
        // Raw bytes go into the array's first element whatever its class.
        auto* bytes = reinterpret_cast<unsigned char*>(array->realStorage.data());
        const std::size_t room = array->realStorage.size() * sizeof(std::uint64_t);
        if (i < 2 && room >= 4) std::memcpy(bytes, i == 0 ? &rowCount : &colCount, 4);
        if (i >= 2 && i < fieldInput && room >= 8) std::memcpy(bytes, &reals[i - 2], 8);
        if (i == fieldInput && mxIsDouble(array.get()))
            beamstep::fuzz::fillField(reinterpret_cast<double*>(bytes), count, input.rest(), input.restSize());
        if (i == fieldInput) setDimensions(*array, recordedShape(shape.layout, count, rowCount, colCount));
        arrays.push_back(std::move(array));
    }
    // Any further inputs beyond maxInputs repeat the last array (nrhs stays as chosen).
    std::vector<const mxArray*> inputs;
    for (int i = 0; i < nrhs; ++i) inputs.push_back(arrays[static_cast<std::size_t>(std::min(i, maxInputs - 1))].get());

    std::vector<Snapshot> before;
    for (const ArrayPtr& array : arrays) before.push_back(snapshot(*array));

    const CallResult result = callModule(module, nlhs, inputs, warningsAsErrors ? Warnings::AsErrors : Warnings::Record);

    // BEAMSTEP_FUZZ_TRACE=1: one line per call, for reading a failing input.
    static const bool trace = std::getenv("BEAMSTEP_FUZZ_TRACE") != nullptr;
    if (trace) {
        std::fprintf(stderr, "%s nlhs %d nrhs %d sizes %d %d field %zu: %s %s%s\n", name, nlhs, nrhs, rowCount, colCount,
                     static_cast<int>(arrays.size()) > fieldInput ? arrays[static_cast<std::size_t>(fieldInput)]->elementCount : 0,
                     result.raised ? result.identifier.c_str() : "ok", result.message.c_str(),
                     result.warnings.empty() ? "" : " (warned)");
    }

    require(!result.exceptionEscaped, "a C++ exception left mexFunction");
    require(!result.contractBroken(), "host contract broken (error swallowed or raised twice, or output written)");

    // Calls that must be refused, from the argument table alone.
    bool mustRaise = nrhs < expected || nlhs > 0;
    if (!mustRaise) {
        for (int i = 0; i < 2; ++i) mustRaise = mustRaise || !mxIsInt32(inputs[i]) || mxGetNumberOfElements(inputs[i]) == 0;
        for (int i = 2; i <= fieldInput; ++i) {
            const mxArray* real = inputs[static_cast<std::size_t>(i)];
            mustRaise = mustRaise || !mxIsDouble(real) || mxIsComplex(real) || mxIsSparse(real) ||
                        (i < fieldInput && mxGetNumberOfElements(real) == 0);
        }
        const mxArray* field = inputs[static_cast<std::size_t>(fieldInput)];
        if (!mustRaise && rowCount > 0 && colCount > 0)
            mustRaise = mxGetNumberOfElements(field) < std::uint64_t(rowCount) * std::uint64_t(colCount);
    }
    if (mustRaise) require(result.raised, "a call the modules must refuse was accepted");

    // The only warning is the shape warning, at most once, and only on a call that passed every check.
    const std::string shapeMismatch = std::string("beamstep:") + name + ":shapeMismatch";
    require(result.warnings.size() <= 1, "more than one warning");
    for (const CallResult::Warning& warning : result.warnings) require(warning.identifier == shapeMismatch, "unexpected warning");
    const bool warned = !result.warnings.empty();
    if (warned) require(!result.raised || result.identifier == shapeMismatch, "warned on a refused call");

    if (result.raised) {
        const std::string prefix = std::string("beamstep:") + name + ":";
        require(result.identifier.compare(0, prefix.size(), prefix) == 0 && result.identifier.size() > prefix.size(),
                "identifier is not beamstep:<Module>:<reason>");
        for (std::size_t i = 0; i < arrays.size(); ++i)
            require(unchanged(*arrays[i], before[i]), "an input changed on a refused call", static_cast<long long>(i));
        if (result.identifier == shapeMismatch) {
            const mxArray& field = *arrays[static_cast<std::size_t>(fieldInput)];
            require(warningsAsErrors && shapeContradicts(field.dimensions, *int32Data(*arrays[0])),
                    "the shape warning raised where the rule says no");
        }
        return 0;
    }

    // Accepted: inputs 0 .. fieldInput have the classes the table asks for.
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        if (static_cast<int>(i) == fieldInput) continue;
        require(unchanged(*arrays[i], before[i]), "an input other than the field changed", static_cast<long long>(i));
    }
    mxArray& field = *arrays[static_cast<std::size_t>(fieldInput)];
    require(warned == (beamstep::hasUnknowns(*int32Data(*arrays[0]), *int32Data(*arrays[1])) &&
                       shapeContradicts(field.dimensions, *int32Data(*arrays[0]))),
            "the shape warning came where the rule says no, or not where it says yes");
    std::vector<double> old(field.elementCount);
    if (!old.empty()) std::memcpy(old.data(), before[static_cast<std::size_t>(fieldInput)].real.data(), old.size() * sizeof(double));
    const std::vector<double> now = realValues(field);

    double bound[4] = {};
    for (int i = 0; i < (isDiffraction(module) ? 4 : 3); ++i) bound[i] = firstDouble(*arrays[static_cast<std::size_t>(2 + i)]);
    const std::int32_t boundRows = *int32Data(*arrays[0]);
    const std::int32_t boundCols = *int32Data(*arrays[1]);

    if (boundRows >= 3 && boundCols >= 2) {
        const std::ptrdiff_t rows = boundRows;
        const std::ptrdiff_t cols = boundCols;
        for (std::size_t i = 0; i < now.size(); ++i) {
            const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(i);
            const std::ptrdiff_t row = index % rows;
            const bool writable = index < rows * cols && row != 0 && row != rows - 1 && index / rows != cols - 1;
            if (!writable) require(std::memcmp(&now[i], &old[i], sizeof(double)) == 0, "element outside the interior changed", index);
        }
        require(sameBits(now, kernelResult(module, boundRows, boundCols, bound, old)), "module and kernel differ");
    } else {
        require(sameBits(now, old), "a call with no unknowns changed the field");
    }
    return 0;
}
