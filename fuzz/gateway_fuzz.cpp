// Drives the registry's gateways through our test host with arbitrary calls: any
// number of inputs, of any class, complexity, storage and element count
// (0 included), sizes from the whole int32 range, fields shorter and longer
// than rowCount*colCount, any parameter bits (NaN and infinities included),
// and outputs asked for or not; the field recorded as a column, a row, a
// matrix or a 3-D array, and warnings recorded or raised as errors.
//
// Input: module (1 byte; 2 after the escape byte), outputs asked for (1
// byte), input count (1 byte), then per input a class byte and a count
// byte, then the values: the two
// sizes (int32), the real parameters (four doubles, or the module's own
// count where it has more), a field-length byte (and a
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
//
// The module byte chooses the module (fuzz/module_choice.h): 252, 253 or 254
// selects nonlinear_step, with the layout and checks of fuzzNonlinearStep
// below; the escape byte 250 and an index byte reach every in-place module of
// the registry.
#include "core/kernels.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/module_choice.h"
#include "nonlinear/nonlinear_step.h"
#include "tests/host/host.h"
#include "tests/support/bits.h"
#include "tests/support/module_kernels.h"

#include <algorithm>
#include <cmath>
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
using beamstep::testing::sameBits;

// A field holds at most this many doubles (libFuzzer's memory limit is 2 GiB).
constexpr std::uint64_t maxFieldDoubles = std::uint64_t{1} << 20;
constexpr int maxInputs = 10;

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
    runKernel(module, rowCount, colCount, r, field.data());
    return field;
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

// nonlinear_step: q = nonlinear_step(p, N, dtau, dsigma) with arbitrary calls.
//
// Input after the module byte: outputs byte (< 160 one output, < 200 none,
// else byte % 4), input-count byte (< 160 four, < 200 five to seven, else
// byte % 4), per input a class byte and a count byte as above (the field's
// count comes from its shape), the field's shape (u16 rows % 1100, u8 columns
// % 16, u8 whose value % 8 == 7 makes it rows x columns x 2), N, dtau and
// dsigma (doubles), then the field values.
//
// Checked on every call, beyond the host's contract (no output beside an
// error, nothing leaked): exactly the calls that must be refused are
// (wrong counts, classes, shapes, parameters, a non-finite or too large
// field, too many sub-steps); on an error every input is bit-identical to before; on success
// every input is, and the one output has the field's shape and the bits of
// the kernel routine called directly.
// An accepted call takes at most about this many element sub-steps: a larger
// dsigma is scaled down before the call, so that each input runs in milliseconds.
constexpr double maxElementSubsteps = 1 << 18;

int fuzzNonlinearStep(FuzzInput& input) {
    const char* name = "nonlinear_step";
    const std::uint8_t outputByte = input.take<std::uint8_t>();
    const int nlhs = outputByte < 160 ? 1 : outputByte < 200 ? 0 : outputByte % 4;
    const std::uint8_t countByte = input.take<std::uint8_t>();
    const int nrhs = countByte < 160 ? 4 : countByte < 200 ? 5 + countByte % 3 : countByte % 4;

    struct Shape {
        ElementClass elementClass;
        Complexity complexity;
        Storage storage;
        std::size_t count;
        bool countFromShape;
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < nrhs && i < maxInputs; ++i) {
        const std::uint8_t kind = input.take<std::uint8_t>();
        const std::uint8_t count = input.take<std::uint8_t>();
        Shape shape{ElementClass::Double, Complexity::Real, Storage::Full, 1, i == 0};
        if (kind >= 192) {
            shape.elementClass = allElementClasses[kind % 8];
            shape.complexity = kind & 8 ? Complexity::Complex : Complexity::Real;
            shape.storage = kind & 16 ? Storage::Sparse : Storage::Full;
        }
        if (count >= 200 && i > 0) shape.count = count % 4;
        shapes.push_back(shape);
    }
    const std::size_t rows = input.take<std::uint16_t>() % 1100;
    const std::size_t cols = input.take<std::uint8_t>() % 16;
    const bool threeD = input.take<std::uint8_t>() % 8 == 7;
    double reals[3];
    for (double& value : reals) value = input.take<double>();

    std::vector<ArrayPtr> arrays;
    for (int i = 0; i < static_cast<int>(shapes.size()); ++i) {
        const Shape& shape = shapes[static_cast<std::size_t>(i)];
        const std::size_t count = shape.countFromShape ? rows * cols * (threeD ? 2 : 1) : shape.count;
        ArrayPtr array = makeArray(shape.elementClass, count, shape.complexity, shape.storage);
        if (shape.countFromShape) {
            if (threeD) setDimensions(*array, {rows, cols, 2});
            else setDimensions(*array, {rows, cols});
        }
        auto* bytes = reinterpret_cast<unsigned char*>(array->realStorage.data());
        const std::size_t room = array->realStorage.size() * sizeof(std::uint64_t);
        if (i >= 1 && i <= 3 && room >= 8) std::memcpy(bytes, &reals[i - 1], 8);
        if (i == 0 && mxIsDouble(array.get()))
            beamstep::fuzz::fillField(reinterpret_cast<double*>(bytes), count, input.rest(), input.restSize());
        arrays.push_back(std::move(array));
    }
    std::vector<const mxArray*> inputs;
    for (int i = 0; i < nrhs; ++i) inputs.push_back(arrays[static_cast<std::size_t>(std::min(i, maxInputs - 1))].get());

    // What the call must do, from the inputs alone.
    bool mustRaise = nrhs < 4 || nlhs != 1;
    const auto realFullDouble = [](const mxArray* a) { return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a); };
    if (!mustRaise) {
        mustRaise = !realFullDouble(inputs[0]) || threeD;
        for (int i = 1; i <= 3; ++i)
            mustRaise = mustRaise || !realFullDouble(inputs[static_cast<std::size_t>(i)]) ||
                        mxGetNumberOfElements(inputs[static_cast<std::size_t>(i)]) == 0;
    }
    double N = 0, dtau = 0, dsigma = 0;
    if (!mustRaise) {
        N = firstDouble(*inputs[1]);
        dtau = firstDouble(*inputs[2]);
        dsigma = firstDouble(*inputs[3]);
        mustRaise = !std::isfinite(N) || !(dtau > 0.0) || !std::isfinite(dtau) || !(dsigma >= 0.0) ||
                    !std::isfinite(dsigma) || !std::isfinite(dsigma / dtau);
    }
    bool mustAccept = false;
    if (!mustRaise) {
        const double* field = rows * cols != 0 ? beamstep::host::doubleData(*arrays[0]) : nullptr;
        const auto plan = [&] {
            return beamstep::nonlinearStepPlan(static_cast<std::ptrdiff_t>(rows), static_cast<std::ptrdiff_t>(cols), N,
                                               dtau, dsigma, field);
        };
        beamstep::NonlinearPlan planned = plan();
        const double cost = planned.substeps * static_cast<double>(rows * cols);
        if (planned.outcome == beamstep::NonlinearOutcome::advanced && cost > maxElementSubsteps) {
            dsigma = dsigma * (maxElementSubsteps / cost);
            mxArray& dsigmaArray = *arrays[3];
            std::memcpy(dsigmaArray.realStorage.data(), &dsigma, sizeof dsigma);
            planned = plan();
        }
        mustRaise = planned.outcome != beamstep::NonlinearOutcome::advanced &&
                    planned.outcome != beamstep::NonlinearOutcome::copied;
        mustAccept = !mustRaise;
    }

    std::vector<Snapshot> before;
    for (const ArrayPtr& array : arrays) before.push_back(snapshot(*array));

    const CallResult result = callNonlinearStep(nlhs, inputs);

    static const bool trace = std::getenv("BEAMSTEP_FUZZ_TRACE") != nullptr;
    if (trace) {
        std::fprintf(stderr, "%s nlhs %d nrhs %d field %zu x %zu%s: %s %s\n", name, nlhs, nrhs, rows, cols,
                     threeD ? " x 2" : "", result.raised ? result.identifier.c_str() : "ok", result.message.c_str());
    }

    require(!result.exceptionEscaped, "a C++ exception left mexFunction");
    require(!result.contractBroken(), "host contract broken (error swallowed or raised twice, output beside an error, leak)");
    if (mustRaise) require(result.raised, "a call nonlinear_step must refuse was accepted");
    if (mustAccept) require(!result.raised, "a call nonlinear_step must accept was refused");
    for (std::size_t i = 0; i < arrays.size(); ++i)
        require(unchanged(*arrays[i], before[i]), "an input changed", static_cast<long long>(i));

    if (result.raised) {
        const std::string prefix = std::string("beamstep:") + name + ":";
        require(result.identifier.compare(0, prefix.size(), prefix) == 0 && result.identifier.size() > prefix.size(),
                "identifier is not beamstep:nonlinear_step:<reason>");
        return 0;
    }
    require(result.outputs.size() == 1 && result.outputs[0] != nullptr, "no output returned");
    const mxArray& q = *result.outputs[0];
    require(q.dimensions == std::vector<std::size_t>{rows, cols}, "the output's shape is not the field's");
    const std::vector<double> p = realValues(*arrays[0]);
    std::vector<double> expected(p.size());
    beamstep::nonlinearStep(static_cast<std::ptrdiff_t>(rows), static_cast<std::ptrdiff_t>(cols), N, dtau, dsigma,
                            p.data(), expected.data());
    require(sameBits(realValues(q), expected), "module and kernel differ");
    return 0;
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
    const beamstep::fuzz::ModuleChoice choice = beamstep::fuzz::chooseModule(input);
    if (choice.nonlinearStep) return fuzzNonlinearStep(input);
    const Module module = choice.module;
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
    // Four doubles, as the first corpus was written; a module with more real
    // parameters takes its own count.
    constexpr int mostReals = 8;
    const int realCount = inputCount(module) - 3;
    double reals[mostReals] = {};
    for (int i = 0; i < std::max(4, std::min(realCount, mostReals)); ++i) reals[i] = input.take<double>();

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

    // The in-place nonlinear step: like nonlinear_step's target, an accepted
    // call stays within maxElementSubsteps (the others are left out).
    const bool everyColumn = beamstep::testing::advancesEveryColumn(moduleSubsystem(module));
    if (everyColumn && static_cast<int>(arrays.size()) > fieldInput && rowCount >= 3 && colCount >= 1) {
        const mxArray& field = *arrays[static_cast<std::size_t>(fieldInput)];
        const std::uint64_t product = std::uint64_t(rowCount) * std::uint64_t(colCount);
        if (mxIsDouble(&field) && field.elementCount >= product) {
            const auto* values = reinterpret_cast<const double*>(field.realStorage.data());
            const beamstep::NonlinearPlan plan =
                beamstep::nonlinearStepPlan(rowCount, colCount, reals[0], reals[1], reals[2], values);
            if (plan.outcome == beamstep::NonlinearOutcome::advanced &&
                plan.substeps * static_cast<double>(product) > maxElementSubsteps)
                return 0;
        }
    }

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

    double bound[maxInputs] = {};
    for (int i = 0; i < inputCount(module) - 3; ++i) bound[i] = firstDouble(*arrays[static_cast<std::size_t>(2 + i)]);
    const std::int32_t boundRows = *int32Data(*arrays[0]);
    const std::int32_t boundCols = *int32Data(*arrays[1]);

    if (beamstep::testing::moduleHasUnknowns(moduleSubsystem(module), boundRows, boundCols)) {
        const std::ptrdiff_t rows = boundRows;
        const std::ptrdiff_t cols = boundCols;
        for (std::size_t i = 0; i < now.size(); ++i) {
            const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(i);
            const std::ptrdiff_t row = index % rows;
            const bool writable = index < rows * cols && row != 0 && row != rows - 1 &&
                                  (everyColumn || index / rows != cols - 1);
            if (!writable) require(sameBits(now[i], old[i]), "element outside the interior changed", index);
        }
        require(sameBits(now, kernelResult(module, boundRows, boundCols, bound, old)), "module and kernel differ");
    } else {
        require(sameBits(now, old), "a call with no unknowns changed the field");
    }
    return 0;
}
