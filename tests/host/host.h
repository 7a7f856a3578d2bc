// A minimal MEX host of our own, for driving the four gateways from C++
// without MATLAB or Octave: unit tests here, and fuzz targets alike.
//
//   #include "tests/host/host.h"
//   using namespace beamstep::host;
//
//   // Build inputs of any class, complexity, storage and element count.
//   ArrayPtr rows = int32Scalar(5), cols = int32Scalar(2);
//   ArrayPtr a = doubleScalar(1), dt = doubleScalar(1), b = doubleScalar(1);
//   ArrayPtr field = doubleArray({9, 1, 1, 1, 9, 0, 0, 0, 0, 0});
//   ArrayPtr odd = makeArray(ElementClass::Int32, 3, Complexity::Complex);
//
//   // Call a module's mexFunction (each gateway is compiled with its entry
//   // renamed, so all four live in one binary: see moduleEntry).
//   CallResult r = callModule(Module::Mullrok, 0, {rows.get(), cols.get(), a.get(), dt.get(), b.get(), field.get()});
//   r.raised, r.identifier ("beamstep:Mullrok:..."), r.message
//   r.contractBroken()  // an exception escaped, an error was swallowed or raised twice, or plhs was written
//   realValues(*field)  // the field after the call
//
//   // A module that returns a new array (nonlinear_step): its outputs are
//   // kept, and an array it creates but neither returns nor releases is a leak.
//   ArrayPtr p = doubleMatrix(3, 2, {0, 1, 0, 0, 2, 0});
//   CallResult q = callNonlinearStep(1, {p.get(), n.get(), dtau.get(), dsigma.get()});
//   q.outputs[0]        // the returned array (its dimensions recorded), owned by q
//   // A recorded shape (a column unless set) and the kind typeinfo names
//   // ("matrix" unless set); warnings are recorded, or raised as errors.
//   setDimensions(*field, {2, 5});
//   field->typeName = "double_range";
//   r.warnings[0].identifier, r.warnings[0].message
//   callModule(Module::Mullrok, 0, {...}, Warnings::AsErrors)  // as Octave's warning('error', id)
//
// mexErrMsgIdAndTxt records the error and throws HostError, which unwinds
// through the gateway back to call(), as Octave's error does; the gateway must
// call it outside its own try block, so a gateway that swallows the error is
// caught (errorSwallowed). Data of every array lives in 64-bit-aligned
// storage of the size its class and element count imply, zero-filled, so any
// input a fuzzer builds is memory-safe to read as the gateway's checks allow.
// One call at a time per thread; arrays may be reused across calls.
#pragma once

#include "beamstep/module_table.h"
#include "tests/host/mex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The host's array: a class, a complexity, a storage kind, a flat list of
// elements, the dimensions it records (a column unless set: the in-place
// gateways read them only to warn; a module returning an array of its input's
// shape reads them too) and the kind that typeinfo names.
struct mxArray {
    enum class Class { Double, Single, Int32, Int64, Uint32, Logical, Char, Cell };
    Class elementClass;
    bool complex;
    bool sparse;
    std::size_t elementCount;
    std::vector<std::uint64_t> realStorage;  // elementCount elements of the class, zero-filled
    std::vector<std::uint64_t> imagStorage;  // the same for the imaginary part, when complex
    std::vector<std::size_t> dimensions;     // elementCount x 1 unless set
    std::string typeName = "matrix";         // what typeinfo answers; also the text of a char array
};

namespace beamstep::host {

using ElementClass = mxArray::Class;
enum class Complexity { Real, Complex };
enum class Storage { Full, Sparse };
using ArrayPtr = std::unique_ptr<mxArray>;

// The classes a fuzzer can pick from, in enum order.
inline constexpr ElementClass allElementClasses[] = {ElementClass::Double, ElementClass::Single, ElementClass::Int32,
                                                     ElementClass::Int64,  ElementClass::Uint32, ElementClass::Logical,
                                                     ElementClass::Char,   ElementClass::Cell};

// An array of `elementCount` zero elements. Cell arrays are never complex or
// sparse, and only double and logical arrays can be sparse (as in the real hosts).
ArrayPtr makeArray(ElementClass elementClass, std::size_t elementCount, Complexity complexity = Complexity::Real,
                   Storage storage = Storage::Full);

ArrayPtr int32Scalar(std::int32_t value);
ArrayPtr doubleScalar(double value);
ArrayPtr doubleArray(const std::vector<double>& values);
// A rows x cols double matrix of the given values in column order (rows*cols of them).
ArrayPtr doubleMatrix(std::size_t rows, std::size_t cols, const std::vector<double>& values);

// The real part of a double array, copied out.
std::vector<double> realValues(const mxArray& array);
// The real data of a double or int32 array, writable, for setting values in place.
double* doubleData(mxArray& array);
std::int32_t* int32Data(mxArray& array);
// Records a shape for the array: two or more dimensions whose product is its element count.
void setDimensions(mxArray& array, const std::vector<std::size_t>& dimensions);

// The module's entry, as the host calls it.
using MexEntry = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The in-place modules, from the registry (modules/registry.txt), in its order.
#define BEAMSTEP_MODULE_ENUMERATOR(name, subsystem, kernel, inputs) name,
enum class Module { BEAMSTEP_IN_PLACE_MODULES(BEAMSTEP_MODULE_ENUMERATOR) };
#undef BEAMSTEP_MODULE_ENUMERATOR
#define BEAMSTEP_MODULE_VALUE(name, subsystem, kernel, inputs) Module::name,
inline constexpr Module allModules[] = {BEAMSTEP_IN_PLACE_MODULES(BEAMSTEP_MODULE_VALUE)};
#undef BEAMSTEP_MODULE_VALUE

const char* moduleName(Module module);
// Its kernel subsystem, as the registry names it: "diffraction", "absorption", ...
const char* moduleSubsystem(Module module);
// rowCount, colCount, the real parameters and the field (the last).
int inputCount(Module module);
// The module's mexFunction, compiled into this binary under the name <Module>MexEntry.
MexEntry moduleEntry(Module module);
// Its kernel routine called directly on field with the real parameters
// reals[0 .. inputCount - 4], as the gateway would call it.
void runKernel(Module module, std::int32_t rowCount, std::int32_t colCount, const double* reals, double* field);

// What one call did, as the host saw it.
struct CallResult {
    bool raised = false;        // mexErrMsgIdAndTxt was called (the first call's text is kept)
    std::string identifier;
    std::string message;        // the formatted message
    int errorCalls = 0;         // more than one breaks the contract
    bool errorSwallowed = false;  // mexFunction returned normally after raising
    bool exceptionEscaped = false;  // a C++ exception other than the host's error left mexFunction
    std::string escapedWhat;
    bool outputWritten = false;  // an entry of plhs was set
    // Only for callReturning: the arrays left in plhs, which the host now owns
    // (null where the module set none), and the arrays the module created but
    // neither returned nor released.
    bool outputsAllowed = false;
    std::vector<std::shared_ptr<mxArray>> outputs;
    int arraysLeaked = 0;
    struct Warning {
        std::string identifier, message;
    };
    std::vector<Warning> warnings;  // mexWarnMsgIdAndTxt calls, in order (raised ones too)

    // An error swallowed or raised twice, an escaped exception, an array
    // leaked, or an output where none may be: none for the in-place modules,
    // none alongside an error for a module that returns one.
    bool contractBroken() const {
        return errorCalls > 1 || errorSwallowed || exceptionEscaped || arraysLeaked > 0 ||
               (outputWritten && (!outputsAllowed || raised));
    }
};

// Record: a warning is noted and returns. AsErrors: as Octave's
// warning('error', id), it is raised as an error with its identifier.
enum class Warnings { Record, AsErrors };

// Calls `entry` as the host would, with nlhs outputs asked for and the given
// inputs (nrhs = inputs.size()).
CallResult call(MexEntry entry, int nlhs, const std::vector<const mxArray*>& inputs,
                Warnings warnings = Warnings::Record);
CallResult callModule(Module module, int nlhs, const std::vector<const mxArray*>& inputs,
                      Warnings warnings = Warnings::Record);

// The same for a module that returns its result: outputs are allowed and kept.
CallResult callReturning(MexEntry entry, int nlhs, const std::vector<const mxArray*>& inputs);
// nonlinear_step's mexFunction, compiled into this binary as nonlinear_stepMexEntry.
MexEntry nonlinearStepEntry();
CallResult callNonlinearStep(int nlhs, const std::vector<const mxArray*>& inputs);

// The exception by which mexErrMsgIdAndTxt leaves the gateway.
struct HostError {
    std::string identifier;
    std::string message;
};

}  // namespace beamstep::host
