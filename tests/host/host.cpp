// The test host: arrays, the accessors of mex.h, and the call wrapper.
#include "tests/host/host.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace beamstep::host {
namespace {

// Bytes per element, used to size the storage. A cell element counts as one pointer. The return
// after the switch serves a value that matches no enumerator.
std::size_t elementSize(ElementClass elementClass) {
    switch (elementClass) {
        case ElementClass::Double: return 8;
        case ElementClass::Single: return 4;
        case ElementClass::Int32: return 4;
        case ElementClass::Int64: return 8;
        case ElementClass::Uint32: return 4;
        case ElementClass::Logical: return 1;
        case ElementClass::Char: return 2;
        case ElementClass::Cell: return sizeof(void*);
    }
    return 8;
}

// Rounds the bytes up to whole 8-byte words: three int32 take 12 bytes and get 2 words, and no
// elements get none. Words of this type keep the storage aligned for double.
std::vector<std::uint64_t> zeroStorage(ElementClass elementClass, std::size_t elementCount) {
    const std::size_t bytes = elementCount * elementSize(elementClass);
    return std::vector<std::uint64_t>((bytes + 7) / 8, 0);
}

// The call in progress on this thread, so that mexErrMsgIdAndTxt can record into it.
thread_local CallResult* currentCall = nullptr;
// The arrays created (and not yet released) during the call in progress on this thread.
thread_local std::vector<mxArray*>* currentArrays = nullptr;

// What an "uninitialised" array holds here: a signalling-NaN pattern, so that
// an element a module forgets to write shows.
constexpr std::uint64_t uninitialisedPattern = 0x7FF4DEADBEEF0BADull;

}  // namespace

// Drops flags that make no sense for the class: cell, logical and char are never complex, and only
// double and logical can be sparse. A sparse array here is just a flag on full storage. The
// dimensions stay empty, which mxGetM and mxGetN read as a column.
ArrayPtr makeArray(ElementClass elementClass, std::size_t elementCount, Complexity complexity, Storage storage) {
    const bool complex = complexity == Complexity::Complex && elementClass != ElementClass::Cell &&
                         elementClass != ElementClass::Logical && elementClass != ElementClass::Char;
    const bool sparse =
        storage == Storage::Sparse && (elementClass == ElementClass::Double || elementClass == ElementClass::Logical);
    auto array = std::make_unique<mxArray>();
    array->elementClass = elementClass;
    array->complex = complex;
    array->sparse = sparse;
    array->elementCount = elementCount;
    array->realStorage = zeroStorage(elementClass, elementCount);
    // Real and imaginary parts lie in separate buffers, so mxGetPr on a complex array gives the
    // real parts without interleaving.
    if (complex) array->imagStorage = zeroStorage(elementClass, elementCount);
    return array;
}

ArrayPtr int32Scalar(std::int32_t value) {
    ArrayPtr array = makeArray(ElementClass::Int32, 1);
    *int32Data(*array) = value;
    return array;
}

ArrayPtr doubleScalar(double value) { return doubleArray({value}); }

ArrayPtr doubleArray(const std::vector<double>& values) {
    ArrayPtr array = makeArray(ElementClass::Double, values.size());
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!values.empty()) std::memcpy(doubleData(*array), values.data(), values.size() * sizeof(double));
    return array;
}

ArrayPtr doubleMatrix(std::size_t rows, std::size_t cols, const std::vector<double>& values) {
    if (values.size() != rows * cols) throw std::invalid_argument("doubleMatrix: rows*cols values expected");
    ArrayPtr array = doubleArray(values);
    array->dimensions = {rows, cols};
    return array;
}

void setDimensions(mxArray& array, const std::vector<std::size_t>& dimensions) {
    std::size_t product = 1;
    for (const std::size_t extent : dimensions) product *= extent;
    // The product of no extents is 1, so without the test for an empty list a one-element array
    // would accept it.
    if (dimensions.empty() || product != array.elementCount) throw std::invalid_argument("setDimensions: wrong product");
    array.dimensions = dimensions;
}

// Returns a copy, so a snapshot taken before a call does not change with the field. memcpy carries
// every bit over, including NaN payloads and the sign of zero.
std::vector<double> realValues(const mxArray& array) {
    if (array.elementClass != ElementClass::Double) throw std::invalid_argument("realValues: not a double array");
    std::vector<double> values(array.elementCount);
    if (!values.empty()) std::memcpy(values.data(), array.realStorage.data(), values.size() * sizeof(double));
    return values;
}

double* doubleData(mxArray& array) {
    if (array.elementClass != ElementClass::Double) throw std::invalid_argument("doubleData: not a double array");
    return reinterpret_cast<double*>(array.realStorage.data());
}

std::int32_t* int32Data(mxArray& array) {
    if (array.elementClass != ElementClass::Int32) throw std::invalid_argument("int32Data: not an int32 array");
    return reinterpret_cast<std::int32_t*>(array.realStorage.data());
}

namespace {

// Runs one entry point as the host would and records how it ended. It sets the thread's current
// call, so that the mex functions can report into result, runs the entry, catches whatever comes
// out, and then settles who owns each array created.
CallResult callWith(MexEntry entry, int nlhs, const std::vector<const mxArray*>& inputs, bool outputsAllowed) {
    CallResult result;
    result.outputsAllowed = outputsAllowed;
    // There is one slot even for nlhs = 0, because a MEX function may write plhs[0] when no output
    // was requested. With the slot present, such a write is noticed and stays within the buffer.
    std::vector<mxArray*> outputs(static_cast<std::size_t>(nlhs > 0 ? nlhs : 1), nullptr);
    std::vector<mxArray*> created;
    // The previous values are put back after the call, so a call made from inside another one does
    // not lose the outer one's record. The handlers below catch everything, so the restoring lines
    // are reached even when the entry throws.
    CallResult* const outer = currentCall;
    std::vector<mxArray*>* const outerArrays = currentArrays;
    currentCall = &result;
    currentArrays = &created;
    try {
        entry(nlhs, outputs.data(), static_cast<int>(inputs.size()), const_cast<const mxArray**>(inputs.data()));
        // Reaching this line means the entry returned normally. If an error was raised on the way,
        // its HostError was caught inside the entry, where a real host would have ended the call.
        if (result.errorCalls > 0) result.errorSwallowed = true;
    } catch (const HostError&) {
        // Recorded by mexErrMsgIdAndTxt.
    } catch (const std::exception& error) {
        result.exceptionEscaped = true;
        result.escapedWhat = error.what();
    } catch (...) {
        result.exceptionEscaped = true;
        result.escapedWhat = "(not a std::exception)";
    }
    currentCall = outer;
    currentArrays = outerArrays;
    for (const mxArray* output : outputs) result.outputWritten = result.outputWritten || output != nullptr;
    // The host takes over what plhs holds; an entry it did not create (an
    // input handed back, say) counts as leaked, like anything left over.
    for (mxArray* output : outputs) {
        // Ownership passes to the result only for arrays created in this call. Wrapping an input
        // would delete it twice. An array placed in two slots is found once; the second slot
        // counts as leaked and stays empty.
        auto own = std::find(created.begin(), created.end(), output);
        if (output != nullptr && own != created.end()) {
            created.erase(own);
            result.outputs.emplace_back(output);
        } else {
            if (output != nullptr) ++result.arraysLeaked;
            // The empty entry keeps outputs[i] in step with plhs[i].
            result.outputs.emplace_back();
        }
    }
    // What is left was created but neither returned nor destroyed. It is counted first and then
    // freed, so a leak in a gateway is reported without leaking in the test.
    result.arraysLeaked += static_cast<int>(created.size());
    for (mxArray* array : created) delete array;
    return result;
}

}  // namespace

CallResult call(MexEntry entry, int nlhs, const std::vector<const mxArray*>& inputs) {
    return callWith(entry, nlhs, inputs, false);
}

CallResult callReturning(MexEntry entry, int nlhs, const std::vector<const mxArray*>& inputs) {
    return callWith(entry, nlhs, inputs, true);
}

CallResult callModule(Module module, int nlhs, const std::vector<const mxArray*>& inputs) {
    return call(moduleEntry(module), nlhs, inputs);
}

CallResult callNonlinearStep(int nlhs, const std::vector<const mxArray*>& inputs) {
    return callReturning(nonlinearStepEntry(), nlhs, inputs);
}

}  // namespace beamstep::host

using beamstep::host::ElementClass;

extern "C" {

void* mxGetData(const mxArray* array) {
    // An empty array gives a null pointer, so a gateway that reads a first element without
    // checking the count fails visibly.
    if (array->elementCount == 0) return nullptr;
    // The const is cast away because the modules step their field in place through an input
    // pointer.
    return const_cast<std::uint64_t*>(array->realStorage.data());
}

double* mxGetPr(const mxArray* array) { return static_cast<double*>(mxGetData(array)); }

std::size_t mxGetNumberOfElements(const mxArray* array) { return array->elementCount; }
bool mxIsDouble(const mxArray* array) { return array->elementClass == ElementClass::Double; }
bool mxIsInt32(const mxArray* array) { return array->elementClass == ElementClass::Int32; }
bool mxIsComplex(const mxArray* array) { return array->complex; }
bool mxIsSparse(const mxArray* array) { return array->sparse; }

const char* mxGetClassName(const mxArray* array) {
    switch (array->elementClass) {
        case ElementClass::Double: return "double";
        case ElementClass::Single: return "single";
        case ElementClass::Int32: return "int32";
        case ElementClass::Int64: return "int64";
        case ElementClass::Uint32: return "uint32";
        case ElementClass::Logical: return "logical";
        case ElementClass::Char: return "char";
        case ElementClass::Cell: return "cell";
    }
    return "unknown";
}

// With no recorded shape an array counts as a column: 20 elements are 20 x 1.
std::size_t mxGetM(const mxArray* array) {
    return array->dimensions.empty() ? array->elementCount : array->dimensions[0];
}

// All dimensions after the first are folded into the column count, as mex.h has it: 2x5x2 gives 2
// rows and 10 columns.
std::size_t mxGetN(const mxArray* array) {
    if (array->dimensions.empty()) return 1;
    std::size_t product = 1;
    for (std::size_t i = 1; i < array->dimensions.size(); ++i) product *= array->dimensions[i];
    return product;
}

std::size_t mxGetNumberOfDimensions(const mxArray* array) {
    return array->dimensions.size() < 2 ? 2 : array->dimensions.size();
}

mxArray* mxCreateUninitNumericMatrix(std::size_t m, std::size_t n, mxClassID classId, mxComplexity complexity) {
    if (classId != mxDOUBLE_CLASS) throw std::invalid_argument("mxCreateUninitNumericMatrix: only double here");
    beamstep::host::ArrayPtr array =
        beamstep::host::makeArray(ElementClass::Double, m * n,
                                  complexity == mxCOMPLEX ? beamstep::host::Complexity::Complex
                                                          : beamstep::host::Complexity::Real);
    array->dimensions = {m, n};
    std::fill(array->realStorage.begin(), array->realStorage.end(), beamstep::host::uninitialisedPattern);
    mxArray* raw = array.release();
    // Registers the array with the running call, which then returns it, sees it destroyed or
    // counts it as leaked. Outside a call there is no list, and the caller has to destroy it.
    if (beamstep::host::currentArrays != nullptr) beamstep::host::currentArrays->push_back(raw);
    return raw;
}

void mxDestroyArray(mxArray* array) {
    if (array == nullptr) return;
    std::vector<mxArray*>* const created = beamstep::host::currentArrays;
    if (created != nullptr) {
        auto own = std::find(created->begin(), created->end(), array);
        // Destroying an input or an array already destroyed ends up here. The exception is no
        // HostError, so unless the gateway catches it, callWith reports it as escaped.
        if (own == created->end()) throw std::logic_error("mxDestroyArray: not an array of this call");
        // Removed from the list before the delete, or callWith would free it a second time.
        created->erase(own);
    }
    delete array;
}

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    char message[2048];
    std::va_list values;
    va_start(values, format);
    std::vsnprintf(message, sizeof message, format, values);
    va_end(values);
    beamstep::host::CallResult* const result = beamstep::host::currentCall;
    if (result != nullptr) {
        // Only the first error is recorded, since a real host would have stopped there; later ones
        // just raise the count.
        if (result->errorCalls++ == 0) {
            result->raised = true;
            result->identifier = identifier;
            result->message = message;
        }
    }
    // The real function does not return to its caller, and throwing imitates that. callWith
    // catches this type and takes it as the normal end of a refused call.
    throw beamstep::host::HostError{identifier, message};
}
}
