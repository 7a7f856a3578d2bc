// The one gateway form of the four modules: check the call, bind the inputs to
// the kernel's pointers, run the kernel once, and turn every failure into a
// host error. Only the gateway side includes this header (and so "mex.h");
// the kernel library never does.
//
// A module's mexFunction is one call:
//     gateway::run(gateway::absorptionModule("Mullrok", absorptionImplicitStep), nlhs, nrhs, prhs);
//
// Errors: every bad call ends in mexErrMsgIdAndTxt with the identifier
// "beamstep:<Module>:<reason>", raised before anything is written to the field.
// mexErrMsgIdAndTxt does not return: depending on the host it unwinds with a
// C++ exception or jumps straight back into the host, so it is called after
// the try block, when nothing with a destructor is left on this stack, and no
// C++ exception of ours ever leaves mexFunction.
//
// Warning: a call that passes every check but whose field is a matrix with
// another row count than rowCount (a transposed field, swapped sizes) gets
// mexWarnMsgIdAndTxt "beamstep:<Module>:shapeMismatch" just before the
// kernel runs. The warning changes nothing that is computed; it too is
// issued outside a try block with nothing to destroy, because a host that
// turns warnings into errors (Octave's warning('error', id)) leaves the
// gateway through it, with the field not yet written.
#pragma once

#include "mex.h"

#include "core/kernels.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>

// Linkage of mexFunction: C, and the one symbol a module exports.
#if defined(_WIN32)
#define BEAMSTEP_MEX_ENTRY extern "C" __declspec(dllexport)
#else
#define BEAMSTEP_MEX_ENTRY extern "C" __attribute__((visibility("default")))
#endif

#if defined(__GNUC__)
#define BEAMSTEP_PRINTF_FORMAT(formatIndex, firstValue) __attribute__((format(printf, formatIndex, firstValue)))
#else
#define BEAMSTEP_PRINTF_FORMAT(formatIndex, firstValue)
#endif

namespace beamstep::gateway {

// The two shapes of kernel call. Each module form names its real parameters
// (inputs 3 onwards, before the field), runs its kernel from bound pointers,
// and forms its meshRatio with the kernel's own helper.
struct AbsorptionModule {
    using Kernel = void (*)(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*,
                            double*);
    static constexpr int realCount = 3;
    static constexpr int spacingIndex = 1;
    static constexpr const char* realNames[realCount] = {"factorA", "spacing", "factorB"};

    const char* name;
    Kernel kernel;

    void call(const std::int32_t* rowCount, const std::int32_t* colCount, const double* const* reals,
              double* field) const {
        kernel(rowCount, colCount, reals[0], reals[1], reals[2], field);
    }
};

struct DiffractionModule {
    using Kernel = void (*)(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*,
                            const double*, double*);
    using MeshRatio = double (*)(double position, double step, double coefficient, double spacing);
    static constexpr int realCount = 4;
    static constexpr int spacingIndex = 3;
    static constexpr const char* realNames[realCount] = {"position", "step", "coefficient", "spacing"};

    const char* name;
    Kernel kernel;
    MeshRatio meshRatio;
    // The largest multiple of 1/h that the kernel forms (2/h implicit; 4/h
    // Crank-Nicolson): a tiny positive h can still overflow it.
    double largestWeight;
    // How the kernel forms h, for the message.
    const char* meshRatioFormula;

    void call(const std::int32_t* rowCount, const std::int32_t* colCount, const double* const* reals,
              double* field) const {
        kernel(rowCount, colCount, reals[0], reals[1], reals[2], reals[3], field);
    }
};

inline AbsorptionModule absorptionModule(const char* name, AbsorptionModule::Kernel kernel) { return {name, kernel}; }

inline DiffractionModule implicitDiffractionModule(const char* name, DiffractionModule::Kernel kernel) {
    return {name, kernel, diffractionImplicitMeshRatio, 2.0, "step*coefficient / (spacing^2 * (position + step + 1)^2)"};
}

inline DiffractionModule crankNicolsonDiffractionModule(const char* name, DiffractionModule::Kernel kernel) {
    return {name, kernel, diffractionCrankNicolsonMeshRatio, 4.0,
            "step*coefficient / (spacing^2 * (position + step/2 + 1)^2)"};
}

// One relaxation process's sub-step: five reals before the field.
struct RelaxationModule {
    using Kernel = void (*)(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*,
                            const double*, const double*, double*);
    static constexpr int realCount = 5;
    static constexpr int spacingIndex = 2;
    static constexpr const char* realNames[realCount] = {"strength", "relaxationTime", "spacing", "step",
                                                         "implicitWeight"};

    const char* name;
    Kernel kernel;

    void call(const std::int32_t* rowCount, const std::int32_t* colCount, const double* const* reals,
              double* field) const {
        kernel(rowCount, colCount, reals[0], reals[1], reals[2], reals[3], reals[4], field);
    }
};

inline RelaxationModule relaxationModule(const char* name, RelaxationModule::Kernel kernel) { return {name, kernel}; }

// The error of one call, if any: fixed buffers, so that it can outlive the
// try block without a destructor.
struct Failure {
    bool raised = false;
    char identifier[96] = {};
    char message[512] = {};

    // Records the first failure only; returns false so that a check can end in `return failure.set(...)`.
    BEAMSTEP_PRINTF_FORMAT(4, 5) bool set(const char* module, const char* reason, const char* format, ...) {
        if (raised) return false;
        raised = true;
        std::snprintf(identifier, sizeof identifier, "beamstep:%s:%s", module, reason);
        std::va_list values;
        va_start(values, format);
        std::vsnprintf(message, sizeof message, format, values);
        va_end(values);
        return false;
    }
};
static_assert(std::is_trivially_destructible_v<Failure>);
static_assert(std::is_trivially_destructible_v<AbsorptionModule>);
static_assert(std::is_trivially_destructible_v<DiffractionModule>);
static_assert(std::is_trivially_destructible_v<RelaxationModule>);

// A double as a user would type it: NaN, Inf, -Inf, or the fewest digits
// (15 to 17) that read back as the same double.
struct NumberText {
    char text[32];
    explicit NumberText(double value) {
        if (std::isnan(value)) {
            std::snprintf(text, sizeof text, "NaN");
        } else if (std::isinf(value)) {
            std::snprintf(text, sizeof text, "%s", value > 0 ? "Inf" : "-Inf");
        } else {
            for (int digits = 15; digits <= 17; ++digits) {
                std::snprintf(text, sizeof text, "%.*g", digits, value);
                if (std::strtod(text, nullptr) == value) break;
            }
        }
    }
};

// "a real double with 3 elements", "an empty complex int32", "a sparse double with 1 element".
struct ArrayText {
    char text[96];
    explicit ArrayText(const mxArray* array) {
        const std::size_t count = mxGetNumberOfElements(array);
        const char* sparse = mxIsSparse(array) ? "sparse " : "";
        const char* complexity = mxIsComplex(array) ? "complex " : "real ";
        const char* className = mxGetClassName(array);
        if (count == 0) {
            std::snprintf(text, sizeof text, "an empty %s%s%s", sparse, complexity, className);
        } else {
            std::snprintf(text, sizeof text, "a %s%s%s with %zu element%s", sparse, complexity, className, count,
                          count == 1 ? "" : "s");
        }
    }
};

inline bool isRealFullDouble(const mxArray* array) {
    return mxIsDouble(array) && !mxIsComplex(array) && !mxIsSparse(array);
}

// Checks everything that can be checked from the classes and element counts,
// before any data pointer is taken.
template <class Module>
bool checkShapes(const Module& module, int nlhs, int nrhs, const mxArray* const prhs[], Failure& failure) {
    constexpr int inputCount = Module::realCount + 3;
    constexpr int fieldInput = inputCount - 1;
    if (nrhs < inputCount) {
        char names[128] = "rowCount, colCount";
        for (const char* name : Module::realNames) {
            const std::size_t used = std::strlen(names);
            std::snprintf(names + used, sizeof names - used, ", %s", name);
        }
        return failure.set(module.name, "tooFewInputs", "expected %d inputs (%s, field), but got %d", inputCount,
                           names, nrhs);
    }
    if (nlhs > 0) {
        return failure.set(module.name, "noOutput",
                           "updates field (input %d) in place and returns nothing, but %d output%s requested; "
                           "call it without an output",
                           fieldInput + 1, nlhs, nlhs == 1 ? " was" : "s were");
    }
    const char* sizeNames[2] = {"rowCount", "colCount"};
    for (int i = 0; i < 2; ++i) {
        const mxArray* size = prhs[i];
        if (!mxIsInt32(size) || mxIsComplex(size) || mxGetNumberOfElements(size) == 0) {
            return failure.set(module.name, "sizeNotInt32",
                               "%s (input %d) must be a real, non-empty int32, such as int32(512), but is %s",
                               sizeNames[i], i + 1, ArrayText(size).text);
        }
    }
    for (int i = 0; i < Module::realCount; ++i) {
        const mxArray* real = prhs[2 + i];
        if (!isRealFullDouble(real) || mxGetNumberOfElements(real) == 0) {
            return failure.set(module.name, "parameterNotDouble",
                               "%s (input %d) must be a real, full, non-empty double, but is %s",
                               Module::realNames[i], i + 3, ArrayText(real).text);
        }
    }
    if (!isRealFullDouble(prhs[fieldInput])) {
        return failure.set(module.name, "fieldNotDouble", "field (input %d) must be a real, full double array, but is %s",
                           fieldInput + 1, ArrayText(prhs[fieldInput]).text);
    }
    return true;
}

inline bool checkMeshRatio(const AbsorptionModule& module, const double* const* reals, Failure& failure) {
    const double c = absorptionMeshRatio(*reals[0], *reals[1], *reals[2]);
    if (std::isfinite(c)) return true;
    return failure.set(module.name, "badParameter",
                       "meshRatio c = factorA*factorB / spacing^2 must be finite, but is %s "
                       "(factorA = %s, spacing = %s, factorB = %s)",
                       NumberText(c).text, NumberText(*reals[0]).text, NumberText(*reals[1]).text,
                       NumberText(*reals[2]).text);
}

inline bool checkMeshRatio(const DiffractionModule& module, const double* const* reals, Failure& failure) {
    const double h = module.meshRatio(*reals[0], *reals[1], *reals[2], *reals[3]);
    if (h > 0.0 && std::isfinite(h) && std::isfinite(module.largestWeight / h)) return true;
    return failure.set(module.name, "badParameter",
                       "meshRatio h = %s must be positive and finite (and not so small that %g/h overflows), "
                       "but is %s (position = %s, step = %s, coefficient = %s, spacing = %s)",
                       module.meshRatioFormula, module.largestWeight, NumberText(h).text, NumberText(*reals[0]).text,
                       NumberText(*reals[1]).text, NumberText(*reals[2]).text, NumberText(*reals[3]).text);
}

// The step is stable for strength*step >= 0 and 1/2 <= implicitWeight <= 1
// (its amplification is at most 1 at every frequency there); a relaxation
// time is a time, not negative; and every weight the kernel forms must be
// finite, or every processed column would be NaN.
inline bool checkMeshRatio(const RelaxationModule& module, const double* const* reals, Failure& failure) {
    const double strength = *reals[0], relaxationTime = *reals[1], spacing = *reals[2], step = *reals[3];
    const double implicitWeight = *reals[4];
    if (!(relaxationTime >= 0.0)) {
        return failure.set(module.name, "badParameter", "relaxationTime (input 4) must not be negative, but is %s",
                           NumberText(relaxationTime).text);
    }
    if (!(implicitWeight >= 0.5 && implicitWeight <= 1.0)) {
        return failure.set(module.name, "badParameter",
                           "implicitWeight (input 7) must lie between 0.5 (Crank-Nicolson) and 1 (backward Euler), "
                           "where the step is stable, but is %s",
                           NumberText(implicitWeight).text);
    }
    if (!(strength * step >= 0.0)) {
        return failure.set(module.name, "badParameter",
                           "strength*step must not be negative (the step would grow every wave), but strength = %s "
                           "and step = %s",
                           NumberText(strength).text, NumberText(step).text);
    }
    const RelaxationCoefficients k = relaxationCoefficients(strength, relaxationTime, spacing, step, implicitWeight);
    const double weights[] = {k.lower, k.main, k.upper, k.below, k.centre, k.above};
    for (const double weight : weights) {
        if (!std::isfinite(weight)) {
            return failure.set(module.name, "badParameter",
                               "the weights a = strength*step / spacing^2 and s = relaxationTime / (2*spacing) must "
                               "be finite, but overflow (strength = %s, relaxationTime = %s, spacing = %s, step = %s)",
                               NumberText(strength).text, NumberText(relaxationTime).text, NumberText(spacing).text,
                               NumberText(step).text);
        }
    }
    return true;
}

// Octave hands a module a range (0:0.1:0.9), a diagonal matrix (2*eye(3))
// or a permutation matrix as a converted copy made by mxGetPr, so the update
// would be lost with no word; a lazy index (find(x)) hands over a cache that
// the variable uses only in part. Its typeinfo names the kind, and must be
// asked before the field's mxGetPr: after it, the input is the copy. Only a
// "matrix" (or "scalar") is handed over as the variable's own storage. The
// question is one call into the interpreter, about 3 us. Other hosts have no
// such kinds and no typeinfo: there the field counts as stored.
#if defined(HAVE_OCTAVE) && !defined(BEAMSTEP_HOST_HAS_TYPEINFO)
#define BEAMSTEP_HOST_HAS_TYPEINFO 1
#endif

struct FieldKind {
    bool stored = true;
    char typeName[48] = {};
};
static_assert(std::is_trivially_destructible_v<FieldKind>);

inline FieldKind fieldKind(const mxArray* field) {
    FieldKind kind;
#if defined(BEAMSTEP_HOST_HAS_TYPEINFO)
    mxArray* argument = const_cast<mxArray*>(field);
    mxArray* typeName = nullptr;
    // Trapped: a failing typeinfo (shadowed by a user's function, say) leaves the field counted as stored.
    mxArray* trapped = mexCallMATLABWithTrap(1, &typeName, 1, &argument, "typeinfo");
    if (trapped != nullptr) {
        mxDestroyArray(trapped);
        return kind;
    }
    if (typeName == nullptr) return kind;
    if (mxIsChar(typeName) && mxGetString(typeName, kind.typeName, sizeof kind.typeName) == 0) {
        kind.stored = std::strcmp(kind.typeName, "matrix") == 0 || std::strcmp(kind.typeName, "scalar") == 0;
    }
    mxDestroyArray(typeName);
#else
    (void)field;
#endif
    return kind;
}

// "4096x256", "5x4x3": the dimensions the host records for an array.
struct ShapeText {
    char text[96] = {};
    explicit ShapeText(const mxArray* array) {
        const std::size_t dimensionCount = static_cast<std::size_t>(mxGetNumberOfDimensions(array));
        const auto* dimensions = mxGetDimensions(array);
        std::size_t used = 0;
        for (std::size_t i = 0; i < dimensionCount && used + 1 < sizeof text; ++i) {
            const int written = std::snprintf(text + used, sizeof text - used, i == 0 ? "%llu" : "x%llu",
                                              static_cast<unsigned long long>(dimensions[i]));
            if (written < 0) break;
            used += static_cast<std::size_t>(written);
        }
    }
};

// A probable shape mistake: the field is a matrix (or N-D array) whose
// recorded row count is not rowCount, so the rowCount-by-colCount matrix the
// kernel reads in column order does not line up with the field's columns.
// The number of columns is not compared: a field with more columns than
// colCount is a larger buffer of the same rows. Vectors of either
// orientation carry no row count to contradict, and a call with no unknowns
// reads nothing. The common case costs one host call (mxGetM).
inline bool shapeContradictsSizes(const mxArray* field, std::int32_t rowCount, std::int32_t colCount) {
    if (!hasUnknowns(rowCount, colCount)) return false;
    const std::size_t recordedRows = mxGetM(field);
    if (recordedRows == static_cast<std::size_t>(rowCount)) return false;
    if (recordedRows <= 1) {
        // A row vector, or an N-D array of one row: a vector unless two later dimensions exceed 1.
        const std::size_t dimensionCount = static_cast<std::size_t>(mxGetNumberOfDimensions(field));
        const auto* dimensions = mxGetDimensions(field);
        int longDimensions = 0;
        for (std::size_t i = 0; i < dimensionCount; ++i) longDimensions += dimensions[i] > 1 ? 1 : 0;
        return longDimensions >= 2;
    }
    // A column vector is recordedRows x 1 (x 1 ...): its element count is its row count.
    return mxGetNumberOfElements(field) != recordedRows;
}

template <class Module>
void warnShapeMismatch(const Module& module, const mxArray* field, std::int32_t rowCount, std::int32_t colCount) {
    constexpr int fieldInput = Module::realCount + 2;
    char identifier[96];
    std::snprintf(identifier, sizeof identifier, "beamstep:%s:shapeMismatch", module.name);
    mexWarnMsgIdAndTxt(identifier,
                       "field (input %d) is %s, but rowCount x colCount = %dx%d, so the columns stepped are not the "
                       "field's columns (a transposed field, or the sizes swapped?). If this layout is meant, turn "
                       "this warning off with warning('off', '%s')",
                       fieldInput + 1, ShapeText(field).text, rowCount, colCount, identifier);
}

// Checks the values, once bound: the field's size and, for a call that has
// unknowns, parameters that could only give a field of NaN.
template <class Module>
bool checkValues(const Module& module, const mxArray* field, std::int32_t rowCount, std::int32_t colCount,
                 const double* const* reals, Failure& failure) {
    constexpr int fieldInput = Module::realCount + 2;
    if (rowCount > 0 && colCount > 0) {
        // In 64 bits: 65536 x 65536 wraps to 0 in int32.
        const std::uint64_t needed = std::uint64_t(rowCount) * std::uint64_t(colCount);
        const std::uint64_t given = mxGetNumberOfElements(field);
        if (given < needed) {
            return failure.set(module.name, "fieldTooSmall", "field (input %d) has %llu elements, but rowCount*colCount = %llu",
                               fieldInput + 1, static_cast<unsigned long long>(given),
                               static_cast<unsigned long long>(needed));
        }
    }
    if (!hasUnknowns(rowCount, colCount)) return true;
    for (int i = 0; i < Module::realCount; ++i) {
        if (!std::isfinite(*reals[i])) {
            return failure.set(module.name, "badParameter", "%s (input %d) must be finite, but is %s",
                               Module::realNames[i], i + 3, NumberText(*reals[i]).text);
        }
    }
    if (*reals[Module::spacingIndex] == 0.0) {
        return failure.set(module.name, "badParameter", "spacing (input %d) must not be zero",
                           Module::spacingIndex + 3);
    }
    return checkMeshRatio(module, reals, failure);
}

// The pointers of one call, bound and checked, for the kernel.
template <class Module>
struct Binding {
    const std::int32_t* rowCount = nullptr;
    const std::int32_t* colCount = nullptr;
    const double* reals[Module::realCount] = {};
    double* field = nullptr;
};

static_assert(std::is_trivially_destructible_v<Binding<AbsorptionModule>>);
static_assert(std::is_trivially_destructible_v<Binding<DiffractionModule>>);
static_assert(std::is_trivially_destructible_v<Binding<RelaxationModule>>);

// Binds the inputs in the documented order (mxGetData for the two sizes,
// mxGetPr for each real input in turn) and checks their values.
template <class Module>
bool bind(const Module& module, const mxArray* const prhs[], Binding<Module>& binding, Failure& failure) {
    constexpr int fieldInput = Module::realCount + 2;
    binding.rowCount = static_cast<const std::int32_t*>(mxGetData(prhs[0]));
    binding.colCount = static_cast<const std::int32_t*>(mxGetData(prhs[1]));
    // A call with no unknowns writes nothing, so it loses nothing either.
    const FieldKind kind = hasUnknowns(*binding.rowCount, *binding.colCount) ? fieldKind(prhs[fieldInput]) : FieldKind{};
    for (int i = 0; i < Module::realCount; ++i) binding.reals[i] = mxGetPr(prhs[2 + i]);
    binding.field = mxGetPr(prhs[fieldInput]);
    if (!checkValues(module, prhs[fieldInput], *binding.rowCount, *binding.colCount, binding.reals, failure))
        return false;
    if (!kind.stored) {
        return failure.set(module.name, "fieldNotStored",
                           "field (input %d) is an Octave %s, which reaches a module only as a converted copy, so the "
                           "step would be lost. Make it a matrix of its own first: p = full(p); p(1) = p(1);",
                           fieldInput + 1, kind.typeName);
    }
    return true;
}

// Runs step(), turning any C++ exception into the call's failure.
template <class Step>
void catchingExceptions(const char* module, Failure& failure, const Step& step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        failure.set(module, "outOfMemory", "not enough memory for the work arrays of this call; the field is unchanged");
    } catch (const std::exception& error) {
        failure.set(module, "internalError", "unexpected C++ exception: %s", error.what());
    } catch (...) {
        failure.set(module, "internalError", "unexpected C++ exception of unknown type");
    }
}

// The whole gateway. Reads prhs (and nlhs, nrhs for the checks), never writes plhs.
// Checks and binding, then the shape warning, then the kernel: host calls
// that may not return (the error, and the warning where it is made an error)
// come between the try blocks, with nothing on this stack to destroy.
template <class Module>
void run(const Module& module, int nlhs, int nrhs, const mxArray* prhs[]) {
    constexpr int fieldInput = Module::realCount + 2;
    Failure failure;
    Binding<Module> binding;
    bool bound = false;
    catchingExceptions(module.name, failure,
                       [&] { bound = checkShapes(module, nlhs, nrhs, prhs, failure) && bind(module, prhs, binding, failure); });
    if (failure.raised) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
    if (!bound) return;
    if (shapeContradictsSizes(prhs[fieldInput], *binding.rowCount, *binding.colCount))
        warnShapeMismatch(module, prhs[fieldInput], *binding.rowCount, *binding.colCount);
    catchingExceptions(module.name, failure,
                       [&] { module.call(binding.rowCount, binding.colCount, binding.reals, binding.field); });
    if (failure.raised) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
}

}  // namespace beamstep::gateway
