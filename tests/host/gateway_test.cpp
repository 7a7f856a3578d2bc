// The gateways driven through our own host: every bad call raises its
// identifier and leaves the field alone; every call the modules allow gives
// the kernel's own bits; no C++ exception ever leaves mexFunction.
#include "gateway/binding.h"
#include "core/kernels.h"
#include "tests/host/host.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"
#include "tests/support/module_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace beamstep {
namespace {

using namespace host;
using testing::sameBits;
using testing::sineField;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();


// A well-formed call of one module: 5 x 4 field, parameters with a finite,
// positive mesh ratio, and its inputs in order (field last).
struct Call {
    // A module's identity fixes the number and meaning of the arrays below, so it must not change
    // after construction.
    Module module;
    // The modules update their field in place and return nothing, so a nonzero value here is
    // itself a fault that the gateway reports as noOutput.
    int nlhs = 0;
    // Owns every input. The gateway gets raw pointers to these arrays and steps the last one in
    // place, so the Call must outlive the run and holds the stepped field afterwards.
    std::vector<ArrayPtr> arrays;
    std::vector<int> omitted;  // inputs left out of the call (the arrays stay, to be compared)

    // Builds the inputs in the order the gateway counts them: two int32 sizes, the module's real
    // parameters, then the field. The field has 20 elements, exactly 5 * 4, so a single element
    // fewer is already too small. The number of example reals must be inputCount - 3, or field()
    // would point at the wrong array.
    explicit Call(Module m) : module(m) {
        arrays.push_back(int32Scalar(5));
        arrays.push_back(int32Scalar(4));
        for (double value : testing::moduleExample(moduleName(m)).reals) arrays.push_back(doubleScalar(value));
        arrays.push_back(doubleArray(sineField(20, 1.0, 0.7)));
    }

    // Input indices here start at 0, while the gateway's messages count from 1. With six inputs,
    // as for Mullrok, this gives 5 and the message says "input 6". It comes from inputCount and
    // not from arrays.size(), so appended extra inputs do not move it.
    int fieldInput() const { return inputCount(module) - 1; }
    int spacingInput() const { return testing::moduleExample(moduleName(module)).spacingInput; }
    mxArray& field() { return *arrays[static_cast<std::size_t>(fieldInput())]; }
    // Destroys the array it replaces, so a reference taken earlier from field() or a data pointer
    // into the old array is dead afterwards.
    void set(int input, ArrayPtr array) { arrays[static_cast<std::size_t>(input)] = std::move(array); }
    void setReal(int input, double value) { set(input, doubleScalar(value)); }

    // Builds the pointer list for one call. An omitted input leaves no gap: the later ones move
    // up, as when a caller forgets an argument. Omitting index 2 makes the old input 3 arrive in
    // its place, and the count drops by one.
    std::vector<const mxArray*> inputs() const {
        std::vector<const mxArray*> list;
        for (std::size_t i = 0; i < arrays.size(); ++i) {
            // An index in omitted that matches no array has no effect, so a list such as {0, 1, 2,
            // 3, 4, 5, 6} also serves a module with six inputs.
            if (std::find(omitted.begin(), omitted.end(), static_cast<int>(i)) == omitted.end())
                list.push_back(arrays[i].get());
        }
        return list;
    }
    CallResult run() const { return callModule(module, nlhs, inputs()); }
};

// The kernel routine of the module, called directly on copies of the call's values.
std::vector<double> kernelResult(Module module, std::int32_t rowCount, std::int32_t colCount,
                                 const std::vector<double>& reals, std::vector<double> field) {
    // The field comes in by value, so the kernel steps a private copy and the call's own array
    // still holds its starting values when the gateway runs.
    runKernel(module, rowCount, colCount, reals.data(), field.data());
    return field;
}

// ---------------------------------------------------------------------------
// Bad calls: identifier, field untouched, host contract kept.

struct BadCall {
    const char* description;
    const char* reason;
    // Turns a fresh well-formed Call into the bad one. It is applied to one Call per case, so each
    // case carries a single fault and the expected reason is unambiguous.
    std::function<void(Call&)> spoil;
};

// Replaces each real parameter of the module in turn (inputs 3 .. field-1).
std::vector<BadCall> eachReal(Module module, const char* description, const char* reason,
                              std::function<ArrayPtr()> make) {
    // Makes one case per real parameter. Mullrok has six inputs, so the loop covers the indices 2,
    // 3 and 4 and gives three cases; Orberok has seven inputs and gets four.
    std::vector<BadCall> cases;
    // The lambda copies input and make, because it runs long after this loop has ended. make() is
    // called only then, so each Call receives an array of its own to own.
    for (int input = 2; input < inputCount(module) - 1; ++input)
        cases.push_back({description, reason, [input, make](Call& call) { call.set(input, make()); }});
    return cases;
}

// Collects the cases for one module: a fixed list, then each wrong kind of parameter and each
// non-finite value placed in turn at every real input. For Mullrok that is 16 + 6 * 3 + 3 * 3 = 43
// cases.
std::vector<BadCall> badCalls(Module module) {
    // The single and int32 fields below have 40 elements of 4 bytes, which take the same 160 bytes
    // as 20 doubles. They are thus large enough both in count and in bytes, and only their class
    // can be the reason for refusing them.
    std::vector<BadCall> cases = {
        {"no inputs", "tooFewInputs", [](Call& call) { call.omitted = {0, 1, 2, 3, 4, 5, 6}; }},
        {"first parameter forgotten", "tooFewInputs", [](Call& call) { call.omitted = {2}; }},
        {"an output asked for", "noOutput", [](Call& call) { call.nlhs = 1; }},
        {"rowCount double", "sizeNotInt32", [](Call& call) { call.setReal(0, 5.0); }},
        {"colCount double", "sizeNotInt32", [](Call& call) { call.setReal(1, 4.0); }},
        {"rowCount complex int32", "sizeNotInt32",
         [](Call& call) { call.set(0, makeArray(ElementClass::Int32, 1, Complexity::Complex)); }},
        {"colCount empty int32", "sizeNotInt32", [](Call& call) { call.set(1, makeArray(ElementClass::Int32, 0)); }},
        {"rowCount int64", "sizeNotInt32", [](Call& call) { call.set(0, makeArray(ElementClass::Int64, 1)); }},
        {"field single", "fieldNotDouble",
         [](Call& call) { call.set(call.fieldInput(), makeArray(ElementClass::Single, 40)); }},
        {"field complex", "fieldNotDouble",
         [](Call& call) { call.set(call.fieldInput(), makeArray(ElementClass::Double, 20, Complexity::Complex)); }},
        {"field sparse", "fieldNotDouble",
         [](Call& call) {
             // The element count is still 20 and the class still double, so the sparse flag alone
             // has to cause the refusal; the size check would pass.
             call.set(call.fieldInput(), makeArray(ElementClass::Double, 20, Complexity::Real, Storage::Sparse));
         }},
        {"field int32", "fieldNotDouble",
         [](Call& call) { call.set(call.fieldInput(), makeArray(ElementClass::Int32, 40)); }},
        {"field cell", "fieldNotDouble",
         [](Call& call) { call.set(call.fieldInput(), makeArray(ElementClass::Cell, 20)); }},
        {"field one element short", "fieldTooSmall",
         [](Call& call) { call.set(call.fieldInput(), doubleArray(std::vector<double>(19, 1.0))); }},
        {"65536 x 65536 (0 in int32) with an empty field", "fieldTooSmall",
         [](Call& call) {
             // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. A product formed in int32 would
             // find an empty field large enough, so the case holds only if the gateway multiplies
             // in a wider type and compares 0 with 4294967296.
             call.set(0, int32Scalar(65536));
             call.set(1, int32Scalar(65536));
             call.set(call.fieldInput(), doubleArray({}));
         }},
        {"spacing zero", "badParameter", [](Call& call) { call.setReal(call.spacingInput(), 0.0); }},
    };
    // Each factory gives a parameter that is wrong in one respect: its class, its complexity, its
    // storage or its being empty. An empty double counts as parameterNotDouble because there is no
    // first element to read.
    const std::vector<std::pair<const char*, std::function<ArrayPtr()>>> notDouble = {
        {"parameter single", [] { return makeArray(ElementClass::Single, 1); }},
        {"parameter int32", [] { return int32Scalar(1); }},
        {"parameter logical", [] { return makeArray(ElementClass::Logical, 1); }},
        {"parameter complex", [] { return makeArray(ElementClass::Double, 1, Complexity::Complex); }},
        {"parameter sparse", [] { return makeArray(ElementClass::Double, 1, Complexity::Real, Storage::Sparse); }},
        {"parameter empty", [] { return doubleArray({}); }},
    };
    for (const auto& [description, make] : notDouble) {
        for (BadCall& c : eachReal(module, description, "parameterNotDouble", make)) cases.push_back(std::move(c));
    }
    // These are proper real doubles, so they pass the class check and must be caught by the value
    // check. That is why the reason differs from the group above.
    for (double value : {nan, inf, -inf}) {
        for (BadCall& c :
             eachReal(module, "parameter NaN or infinite", "badParameter", [value] { return doubleScalar(value); }))
            cases.push_back(std::move(c));
    }
    return cases;
}

// Mesh ratios that could only give NaN although every parameter is finite.
struct BadRatio {
    // The ratio's formula and its limits depend on the module, so the same idea may need different
    // numbers: position -2 with step 1 cancels for Orberok, but Orbetane adds only half the step
    // and needs -1.5.
    Module module;
    const char* description;
    // In input order from index 2: factorA, spacing, factorB for the absorption modules, and
    // position, step, coefficient, spacing for the diffraction ones.
    std::vector<double> reals;
};

// Every value here is finite, so the check of single parameters passes and only the ratio formed
// from them can fail. 1e-200 squared is 1e-400, which underflows to 0, and 1 / 0 is infinite. For
// Orberok, 1e-310 / 2.5^2 is about 1.6e-311, and 2 divided by that is about 1.25e311, beyond the
// largest double of about 1.8e308.
const BadRatio badRatios[] = {
    {Module::Mullrok, "spacing^2 underflows: c infinite", {1.0, 1e-200, 1.0}},
    {Module::Mullotane, "spacing^2 underflows: c infinite", {1.0, 1e-200, 1.0}},
    {Module::Mullrok, "factorA*factorB overflows: c infinite", {1e200, 1.0, 1e200}},
    {Module::Orberok, "step zero", {0.5, 0.0, 4.0, 1.0}},
    {Module::Orbetane, "step zero", {0.5, 0.0, 4.0, 1.0}},
    {Module::Orberok, "coefficient zero", {0.5, 1.0, 0.0, 1.0}},
    {Module::Orberok, "step*coefficient negative", {0.5, 1.0, -4.0, 1.0}},
    {Module::Orbetane, "step*coefficient negative", {0.5, -1.0, 4.0, 1.0}},
    {Module::Orberok, "position + step + 1 = 0", {-2.0, 1.0, 4.0, 1.0}},
    {Module::Orbetane, "position + step/2 + 1 = 0", {-1.5, 1.0, 4.0, 1.0}},
    {Module::Orberok, "h subnormal: 2/h overflows", {0.5, 1.0, 1e-310, 1.0}},
    {Module::Orbetane, "h subnormal: 4/h overflows", {0.5, 1.0, 1e-310, 1.0}},
};

// Runs the call once and checks four things together: an error was raised, its identifier is the
// expected one, the host contract held, and the field's storage is what it was before the call.
// The copy must be taken before run(), since the gateway works on the same memory.
void expectRejected(Call& call, const char* reason, const std::string& description) {
    // Raw storage, so that a field of another class is compared as well.
    const std::vector<std::uint64_t> before = call.field().realStorage;
    const CallResult result = call.run();
    const std::string module = moduleName(call.module);
    SCOPED_TRACE(module + ": " + description);
    EXPECT_TRUE(result.raised);
    // The identifier has three parts, for example beamstep:Mullrok:fieldTooSmall, so an error
    // raised under another module's name fails here too.
    EXPECT_EQ(result.identifier, "beamstep:" + module + ":" + reason) << result.message;
    EXPECT_FALSE(result.contractBroken()) << result.escapedWhat;
    EXPECT_EQ(result.message.find(module), std::string::npos) << "the host shows the module name already";
    EXPECT_EQ(call.field().realStorage, before) << "the field was written";
}

TEST(Gateway, EveryBadCallRaisesItsIdentifierAndLeavesTheFieldAlone) {
    for (Module module : allModules) {
        for (const BadCall& bad : badCalls(module)) {
            // A fresh Call for each case: spoil replaces arrays for good, and a reused Call would
            // carry the faults of earlier cases along.
            Call call(module);
            bad.spoil(call);
            expectRejected(call, bad.reason, bad.description);
        }
    }
}

TEST(Gateway, MeshRatiosThatCanOnlyGiveNaNAreRejected) {
    for (const BadRatio& bad : badRatios) {
        Call call(bad.module);
        // The reals start at input index 2, after the two sizes. The four values {0.5, 0.0, 4.0,
        // 1.0} go to the indices 2 to 5 and leave the sizes and the field as they were.
        for (std::size_t i = 0; i < bad.reals.size(); ++i) call.setReal(2 + static_cast<int>(i), bad.reals[i]);
        expectRejected(call, "badParameter", bad.description);
    }
}

// Compares whole messages, so a change of wording, of an argument's position or of number
// formatting in the gateway needs the same change here.
TEST(Gateway, MessagesNameTheArgumentItsPositionAndWhatWasGiven) {
    struct Case {
        Module module;
        std::function<void(Call&)> spoil;
        const char* message;
    };
    // The setters take indices from 0 and the texts show positions from 1, so set(5, ...) belongs
    // to "input 6". The numbers in the texts follow from the inputs: for Orberok with position
    // 0.5, step 0.5, coefficient -2 and spacing 1, h = 0.5 * -2 / (1 * 2^2) = -0.25.
    const Case cases[] = {
        {Module::Mullrok, [](Call& c) { c.set(5, doubleArray(std::vector<double>(19, 0.0))); },
         "field (input 6) has 19 elements, but rowCount*colCount = 20"},
        {Module::Orberok, [](Call& c) { c.set(6, doubleArray({})); c.set(0, int32Scalar(65536)); c.set(1, int32Scalar(65536)); },
         "field (input 7) has 0 elements, but rowCount*colCount = 4294967296"},
        {Module::Orberok, [](Call& c) { c.omitted = {6}; },
         "expected 7 inputs (rowCount, colCount, position, step, coefficient, spacing, field), but got 6"},
        {Module::Mullotane, [](Call& c) { c.omitted = {2, 3, 4, 5}; },
         "expected 6 inputs (rowCount, colCount, factorA, spacing, factorB, field), but got 2"},
        {Module::Mullrok, [](Call& c) { c.nlhs = 1; },
         "updates field (input 6) in place and returns nothing, but 1 output was requested; call it without an output"},
        {Module::Mullrok, [](Call& c) { c.setReal(0, 5.0); },
         "rowCount (input 1) must be a real, non-empty int32, such as int32(512), but is a real double with 1 element"},
        {Module::Orbetane, [](Call& c) { c.set(1, makeArray(ElementClass::Int32, 0)); },
         "colCount (input 2) must be a real, non-empty int32, such as int32(512), but is an empty real int32"},
        {Module::Mullrok, [](Call& c) { c.set(3, doubleArray({})); },
         "spacing (input 4) must be a real, full, non-empty double, but is an empty real double"},
        {Module::Orberok, [](Call& c) { c.set(4, makeArray(ElementClass::Double, 2, Complexity::Complex)); },
         "coefficient (input 5) must be a real, full, non-empty double, but is a complex double with 2 elements"},
        {Module::Orbetane, [](Call& c) { c.set(6, makeArray(ElementClass::Double, 20, Complexity::Real, Storage::Sparse)); },
         "field (input 7) must be a real, full double array, but is a sparse real double with 20 elements"},
        {Module::Mullrok, [](Call& c) { c.setReal(4, nan); }, "factorB (input 5) must be finite, but is NaN"},
        {Module::Orberok, [](Call& c) { c.setReal(2, -inf); }, "position (input 3) must be finite, but is -Inf"},
        {Module::Orbetane, [](Call& c) { c.setReal(5, 0.0); }, "spacing (input 6) must not be zero"},
        {Module::Mullotane, [](Call& c) { c.setReal(2, 1.0); c.setReal(3, 1e-200); c.setReal(4, 1.0); },
         "meshRatio c = factorA*factorB / spacing^2 must be finite, but is Inf (factorA = 1, spacing = 1e-200, factorB = 1)"},
        {Module::Orberok, [](Call& c) { c.setReal(2, 0.5); c.setReal(3, 0.5); c.setReal(4, -2.0); c.setReal(5, 1.0); },
         "meshRatio h = step*coefficient / (spacing^2 * (position + step + 1)^2) must be positive and finite "
         "(and not so small that 2/h overflows), but is -0.25 "
         "(position = 0.5, step = 0.5, coefficient = -2, spacing = 1)"},
        {Module::relaxation_step, [](Call& c) { c.setReal(3, -1.0); },
         "relaxationTime (input 4) must not be negative, but is -1"},
        {Module::relaxation_step, [](Call& c) { c.setReal(6, 0.25); },
         "implicitWeight (input 7) must lie between 0.5 (Crank-Nicolson) and 1 (backward Euler), where the step is "
         "stable, but is 0.25"},
        {Module::relaxation_step, [](Call& c) { c.setReal(2, -0.5); },
         "strength*step must not be negative (the step would grow every wave), but strength = -0.5 and step = 0.1"},
        {Module::relaxation_step, [](Call& c) { c.setReal(3, 1e300); c.setReal(4, 1e-300); },
         "the weights a = strength*step / spacing^2 and s = relaxationTime / (2*spacing) must be finite, but "
         "overflow (strength = 0.5, relaxationTime = 1e+300, spacing = 1e-300, step = 0.1)"},
    };
    for (const Case& c : cases) {
        Call call(c.module);
        c.spoil(call);
        // The recorded message is a std::string, so this compares text and not pointers. If
        // nothing was raised the text does not match either, and a separate check of raised is not
        // needed.
        EXPECT_EQ(call.run().message, c.message);
    }
}

// ---------------------------------------------------------------------------
// Calls the modules allow: exactly the kernel's bits.

// The call's values as the kernel sees them: first elements of sizes and reals.
std::vector<double> expectedField(Call& call, std::int32_t rowCount, std::int32_t colCount) {
    std::vector<double> reals;
    // realValues throws for a class other than double, and index 0 needs at least one element.
    // This helper therefore suits only calls whose parameters are well formed.
    for (int input = 2; input < call.fieldInput(); ++input)
        reals.push_back(realValues(*call.arrays[static_cast<std::size_t>(input)])[0]);
    // The whole field goes to the kernel, including elements past rowCount*colCount. The result
    // then also says what the tail must look like after the gateway's call.
    return kernelResult(call.module, rowCount, colCount, reals, realValues(call.field()));
}

// The check for an allowed call: work out the kernel's answer first, then run the gateway, then
// compare. Swapping the first two would start the kernel from a field already stepped once.
void expectKernelBits(Call& call, std::int32_t rowCount, std::int32_t colCount, const std::string& description) {
    SCOPED_TRACE(std::string(moduleName(call.module)) + ": " + description);
    const std::vector<double> expected = expectedField(call, rowCount, colCount);
    const CallResult result = call.run();
    EXPECT_FALSE(result.raised) << result.identifier << ": " << result.message;
    EXPECT_FALSE(result.contractBroken());
    // Compared by bits because == would not do here: it treats a NaN in the field's tail as
    // different from itself, and -0.0 as equal to 0.0.
    EXPECT_TRUE(sameBits(realValues(call.field()), expected));
}

TEST(Gateway, AGoodCallGivesTheKernelsBitsAndChangesTheField) {
    for (Module module : allModules) {
        Call call(module);
        const std::vector<double> before = realValues(call.field());
        expectKernelBits(call, 5, 4, "plain call");
        // Without this, a kernel that did nothing would pass, since the direct call and the
        // gateway's call would agree on the unchanged field.
        EXPECT_FALSE(sameBits(realValues(call.field()), before)) << moduleName(module);
    }
}

// Extra inputs, the elements of a parameter after its first, and the field's
// elements past rowCount*colCount play no part in a call.
TEST(Gateway, ExtraInputsAndElementsAreIgnored) {
    struct Case {
        const char* description;
        std::function<void(Call&)> change;
    };
    const Case cases[] = {
        {"extra inputs of any class are ignored",
         [](Call& c) {
             // These come after the field, so they lie past inputCount. A gateway that counted the
             // field from the end of the list would pick one of them up.
             c.arrays.push_back(makeArray(ElementClass::Cell, 3));
             c.arrays.push_back(makeArray(ElementClass::Single, 0, Complexity::Complex));
         }},
        {"parameters given as arrays use their first element",
         [](Call& c) {
             // The added elements are ones that would show if they were used: NaN is refused in
             // any parameter, and 0.0 is refused as a spacing. The first element keeps its value,
             // so the expected bits are those of the plain call.
             for (int input = 2; input < c.fieldInput(); ++input) {
                 const double first = realValues(*c.arrays[static_cast<std::size_t>(input)])[0];
                 c.set(input, doubleArray({first, nan, -1.0, 0.0}));
             }
         }},
        {"sizes given as arrays use their first element",
         [](Call& c) {
             // makeArray gives a zeroed three-element array, so the 5 has to be stored again. If a
             // later element were read, 1000000 rows would make the field too small and -7 would
             // make the call do nothing.
             c.set(0, makeArray(ElementClass::Int32, 3));
             int32Data(*c.arrays[0])[0] = 5;
             int32Data(*c.arrays[0])[1] = 1000000;
             int32Data(*c.arrays[0])[2] = -7;
         }},
        {"a field longer than rowCount*colCount keeps its tail",
         [](Call& c) {
             // Grows the field from 20 to 24 elements. The tail holds values a rewrite would
             // easily disturb, a NaN and a -0.0 among them, and the comparison by bits covers all
             // 24.
             std::vector<double> longer = realValues(c.field());
             longer.insert(longer.end(), {nan, 1e300, -0.0, 42.0});
             c.set(c.fieldInput(), doubleArray(longer));
         }},
    };
    for (Module module : allModules) {
        for (const Case& c : cases) {
            Call call(module);
            c.change(call);
            expectKernelBits(call, 5, 4, c.description);
        }
    }
}

// Covers the early way out: where the sizes leave nothing to solve, the gateway must return before
// it checks the mesh ratio, raise nothing and leave the field as it is.
TEST(Gateway, CallsWithNoUnknownsDoNothingWhateverTheirParameters) {
    struct Sizes {
        std::int32_t rowCount, colCount;
    };
    // Field of 20 elements; where a size is not positive the field's length is not checked.
    const Sizes sizes[] = {{5, 1}, {5, 0}, {5, -3}, {2, 4}, {1, 20}, {0, 4}, {-1, -1}, {-5, 100000}};
    // -1 x -1 has the product 1 although neither size is valid, so a check of the product alone
    // would let it through. -5 x 100000 pairs a negative size with a large positive one.
    for (Module module : allModules) {
        for (const Sizes& s : sizes) {
            // Which sizes leave no unknowns depends on the module's subsystem, so a size that
            // gives this module something to solve is skipped here.
            if (testing::moduleHasUnknowns(moduleSubsystem(module), s.rowCount, s.colCount)) continue;
            // 0.0 and NaN are refused as a spacing in a 5 x 4 call. Here they must pass unnoticed,
            // which shows that the sizes are looked at before the parameters.
            for (double spacing : {1.0, 0.0, nan}) {
                Call call(module);
                call.set(0, int32Scalar(s.rowCount));
                call.set(1, int32Scalar(s.colCount));
                call.setReal(call.spacingInput(), spacing);
                const std::vector<double> before = realValues(call.field());
                const CallResult result = call.run();
                SCOPED_TRACE(std::string(moduleName(module)) + " " + std::to_string(s.rowCount) + " x " +
                             std::to_string(s.colCount));
                EXPECT_FALSE(result.raised) << result.message;
                EXPECT_TRUE(sameBits(realValues(call.field()), before));
            }
        }
    }
}

TEST(Gateway, ANegativeAbsorptionRatioStaysAllowed) {
    for (Module module : {Module::Mullrok, Module::Mullotane}) {
        Call call(module);
        // Input 2 is factorA, a factor of c = factorA*factorB / spacing^2, so its sign carries
        // over to c. The diffraction ratio h must be positive, but for c a negative sign is no
        // reason to refuse the call.
        call.setReal(2, -0.25);
        expectKernelBits(call, 5, 4, "c = -0.25");
    }
}

// ---------------------------------------------------------------------------
// The overflow bounds of the diffraction checks. Orberok forms 2/h, Orbetane
// 2/h and 4/h. In IEEE double, 2/h overflows exactly for h <= 2^-1023 and 4/h
// exactly for h <= 2^-1022 (the smallest normal): between the two bounds
// Orberok must run and Orbetane must refuse.

constexpr double twoOverHBound = 0x1p-1023;   // largest h with 2/h infinite
// The largest double lies just below 2^1024. 2 / 2^-1023 and 4 / 2^-1022 are both exactly 2^1024,
// so both are infinite, while the next larger h brings either quotient back under the limit.
constexpr double fourOverHBound = 0x1p-1022;  // largest h with 4/h infinite

// Checks the arithmetic the two bounds rest on, apart from any gateway. 2^-1023 is subnormal, so a
// build or processor mode that flushes subnormals to zero fails here first and explains failures
// in the next test.
TEST(Gateway, TheOverflowBoundsLieWhereTheChecksAssumeThem) {
    EXPECT_TRUE(std::isinf(2.0 / twoOverHBound));
    EXPECT_TRUE(std::isfinite(2.0 / std::nextafter(twoOverHBound, 1.0)));
    EXPECT_TRUE(std::isinf(4.0 / fourOverHBound));
    EXPECT_TRUE(std::isfinite(4.0 / std::nextafter(fourOverHBound, 1.0)));
}

// Parameters that give exactly h: spacing 1, a geometric factor of 2
// (Orberok: position 0, step 1; Orbetane: position 0.5, step 1), so
// h = coefficient/4 with coefficient = 4h, both exact. The kernel's own
// helper confirms it.
std::vector<double> parametersGiving(Module module, double meshRatio) {
    // ldexp only raises the exponent by 2, so no bit of a subnormal ratio is lost. For 2^-1023 the
    // coefficient is 2^-1021, and dividing by the squared factor 2^2 brings back 2^-1023.
    const double coefficient = std::ldexp(meshRatio, 2);
    const std::vector<double> reals = module == Module::Orberok ? std::vector<double>{0.0, 1.0, coefficient, 1.0}
                                                                : std::vector<double>{0.5, 1.0, coefficient, 1.0};
    // Each module has its own helper because the position enters differently: Orberok squares 0 +
    // 1 + 1 and Orbetane 0.5 + 1/2 + 1, both giving 4.
    const double formed = module == Module::Orberok
                              ? diffractionImplicitMeshRatio(reals[0], reals[1], reals[2], reals[3])
                              : diffractionCrankNicolsonMeshRatio(reals[0], reals[1], reals[2], reals[3]);
    // The cases that use this differ by one unit in the last place, so a ratio that is off by one
    // bit would test the wrong side of the bound.
    EXPECT_TRUE(sameBits(formed, meshRatio)) << moduleName(module) << ": h = " << formed << ", wanted " << meshRatio;
    return reals;
}

TEST(Gateway, DiffractionCallsAreRefusedExactlyWhereTheirLargestWeightOverflows) {
    struct Case {
        const char* description;
        double meshRatio;
        bool orberokRuns;   // 2/h finite
        bool orbetaneRuns;  // 4/h finite
    };
    // At 1.5 * 2^-1023, 2/h is 2^1024 / 1.5 and finite, while 4/h is twice that, about 1.33 *
    // 2^1024, and infinite. One ulp above 2^-1022, even 4/h drops below 2^1024 and both modules
    // run.
    const Case cases[] = {
        {"h = 2^-1023: 2/h and 4/h overflow", twoOverHBound, false, false},
        {"h one ulp above 2^-1023: only 4/h overflows", std::nextafter(twoOverHBound, 1.0), true, false},
        {"h = 1.5 * 2^-1023: only 4/h overflows", 0x1.8p-1023, true, false},
        {"h = 2^-1022: only 4/h overflows", fourOverHBound, true, false},
        {"h one ulp above 2^-1022: neither overflows", std::nextafter(fourOverHBound, 1.0), true, true},
    };
    for (const Case& c : cases) {
        for (Module module : {Module::Orberok, Module::Orbetane}) {
            Call call(module);
            const std::vector<double> reals = parametersGiving(module, c.meshRatio);
            for (std::size_t i = 0; i < reals.size(); ++i) call.setReal(2 + static_cast<int>(i), reals[i]);
            // Each module is held to its own bound, so in the three middle cases the same h must
            // be accepted by Orberok and refused by Orbetane.
            if (module == Module::Orberok ? c.orberokRuns : c.orbetaneRuns) {
                // Runs the call, so the loop after it looks at the stepped field and not at the
                // input.
                expectKernelBits(call, 5, 4, c.description);
                // A field of values below 1 in magnitude: weight * value stays finite, and so does the answer.
                for (double value : realValues(call.field()))
                    EXPECT_TRUE(std::isfinite(value)) << moduleName(module) << ": " << c.description;
            } else {
                expectRejected(call, "badParameter", c.description);
            }
        }
    }
}


// ---------------------------------------------------------------------------
// A field whose recorded shape contradicts the sizes: a warning, the same bits.

TEST(Gateway, ARecordedRowCountOtherThanRowCountWarnsAndChangesNoBit) {
    struct Case {
        std::vector<std::size_t> dimensions;
        std::int32_t rowCount;
        // The table shows when a warning is due: the field is not a vector, its first dimension
        // differs from rowCount, and the sizes leave something to solve. {10, 2} warns for
        // rowCount 5 although the 20 elements fit; {4, 5} with rowCount 2 does not, since nothing
        // is stepped.
        bool warns;
        const char* shape;
    };
    // colCount 4; the field has 20 elements, or 30 where its shape needs them.
    const Case cases[] = {
        {{20, 1}, 5, false, "a column"},
        {{1, 20}, 5, false, "a row"},
        {{1, 1, 20}, 5, false, "a vector along the third dimension"},
        {{20, 1, 1}, 5, false, "a column with trailing ones"},
        {{5, 4}, 5, false, "rowCount x colCount"},
        {{5, 6}, 5, false, "more columns than colCount: a larger buffer of the same rows"},
        {{5, 2, 2}, 5, false, "N-D, first dimension rowCount"},
        {{4, 5}, 5, true, "4x5"},
        {{6, 5}, 5, true, "6x5"},
        {{10, 2}, 5, true, "10x2"},
        {{2, 5, 2}, 5, true, "2x5x2"},
        {{1, 4, 5}, 5, true, "1x4x5"},
        {{4, 5}, 2, false, "no unknowns (rowCount 2)"},
    };
    for (Module module : allModules) {
        for (const Case& c : cases) {
            std::size_t count = 1;
            // The shape decides how many elements are needed: {5, 6} and {6, 5} give 30, the other
            // shapes here 20. setDimensions throws if the product and the array's length differ,
            // so the values must be set before the shape.
            for (std::size_t d : c.dimensions) count *= d;
            SCOPED_TRACE(std::string(moduleName(module)) + ": " + c.shape);
            const std::string identifier = std::string("beamstep:") + moduleName(module) + ":shapeMismatch";

            Call call(module);
            call.set(0, int32Scalar(c.rowCount));
            const std::vector<double> values = sineField(count, 0.3, 0.9);
            call.set(call.fieldInput(), doubleArray(values));
            setDimensions(call.field(), c.dimensions);
            // Taken before the run and without regard to the shape: the kernel sees only the two
            // sizes and a flat buffer, which is why a contradicting shape may warn but must not
            // change the result.
            const std::vector<double> expected = expectedField(call, c.rowCount, 4);
            const CallResult recorded = call.run();
            EXPECT_FALSE(recorded.raised) << recorded.message;
            EXPECT_FALSE(recorded.contractBroken());
            EXPECT_TRUE(sameBits(realValues(call.field()), expected)) << "the warning changed a bit";
            // ASSERT and not EXPECT, because the checks below read warnings[0], which does not
            // exist if the list is empty.
            ASSERT_EQ(recorded.warnings.size(), c.warns ? 1u : 0u);
            if (c.warns) {
                const std::string& message = recorded.warnings[0].message;
                EXPECT_EQ(recorded.warnings[0].identifier, identifier);
                // The leading " is " and the trailing comma pin the whole shape, so that "2x5"
                // could not pass for "2x5x2" or the other way round.
                EXPECT_NE(message.find(std::string(" is ") + c.shape + ","), std::string::npos) << message;
                EXPECT_NE(message.find("rowCount x colCount = " + std::to_string(c.rowCount) + "x4"), std::string::npos)
                    << message;
                EXPECT_NE(message.find("warning('off', '" + identifier + "')"), std::string::npos) << message;
            }

            // As an error (warning('error', id)): raised with the warning's identifier, the field keeps every bit.
            Call strict(module);
            // A second Call is needed because the first one's field has already been stepped; this
            // one starts again from the same values.
            strict.set(0, int32Scalar(c.rowCount));
            strict.set(strict.fieldInput(), doubleArray(values));
            setDimensions(strict.field(), c.dimensions);
            // Calls the host directly, since Call::run() has no way to ask for warnings as errors.
            const CallResult raised = callModule(module, 0, strict.inputs(), Warnings::AsErrors);
            EXPECT_FALSE(raised.contractBroken()) << raised.escapedWhat;
            EXPECT_EQ(raised.raised, c.warns);
            if (c.warns) {
                EXPECT_EQ(raised.identifier, identifier);
                // The warning may end the call, so it has to come before the kernel writes
                // anything. A warning given after the step would leave a stepped field behind a
                // call that reports failure.
                EXPECT_TRUE(sameBits(realValues(strict.field()), values)) << "written before the warning";
            } else {
                EXPECT_TRUE(sameBits(realValues(strict.field()), expected));
            }
        }
    }
}

TEST(Gateway, TheShapeWarningsMessage) {
    Call call(Module::Orbetane);
    // Only the recorded shape changes: 4 x 5 and 5 x 4 both have 20 elements, so the size check
    // passes and the shape check is what speaks.
    setDimensions(call.field(), {4, 5});
    const CallResult result = call.run();
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].message,
              "field (input 7) is 4x5, but rowCount x colCount = 5x4, so the columns stepped are not the field's "
              "columns (a transposed field, or the sizes swapped?). If this layout is meant, turn this warning off "
              "with warning('off', 'beamstep:Orbetane:shapeMismatch')");
}

// ---------------------------------------------------------------------------
// Kinds of value that the host hands over only as a converted copy (Octave's
// ranges, diagonal and permutation matrices): refused where a step would be lost.

TEST(Gateway, AFieldThatReachesTheModuleOnlyAsACopyIsRefused) {
    struct Case {
        const char* typeName;
        // True where the module works on the value's own storage, so that a step in place reaches
        // the caller.
        bool stored;
    };
    const Case cases[] = {
        {"matrix", true},          {"scalar", true},
        {"double_range", false},   {"range", false},
        {"diagonal matrix", false}, {"permutation matrix", false},
        {"lazy_index", false},
    };
    for (Module module : allModules) {
        for (const Case& c : cases) {
            Call call(module);
            // Only the reported type name changes; class, count and data stay those of a good
            // field. A refusal can therefore come from the name alone.
            call.field().typeName = c.typeName;
            if (c.stored) {
                expectKernelBits(call, 5, 4, c.typeName);
            } else {
                expectRejected(call, "fieldNotStored", c.typeName);
            }
            // With no unknowns nothing is written, so nothing is lost.
            Call idle(module);
            idle.field().typeName = c.typeName;
            // Two rows leave no unknowns, so even a field handed over as a copy must be accepted
            // and come back unchanged.
            idle.set(0, int32Scalar(2));
            const std::vector<double> before = realValues(idle.field());
            const CallResult result = idle.run();
            EXPECT_FALSE(result.raised) << c.typeName << ": " << result.message;
            EXPECT_TRUE(sameBits(realValues(idle.field()), before));
        }
    }
    Call call(Module::Mullrok);
    call.field().typeName = "double_range";
    EXPECT_EQ(call.run().message,
              "field (input 6) is an Octave double_range, which reaches a module only as a converted copy, so the "
              "step would be lost. Make it a matrix of its own first: p = full(p); p(1) = p(1);");
}

// ---------------------------------------------------------------------------
// Exceptions from the kernel become host errors, raised outside the try block.

void throwBadAlloc(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*, double*) {
    throw std::bad_alloc();
}
void throwRuntimeError(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*, double*) {
    // The text must turn up in the host's message, which shows that what() is passed on.
    throw std::runtime_error("lost the pivot");
}
void throwInt(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*, double*) {
    // An int is no std::exception, so only a catch (...) can stop it, and there is no text to
    // report.
    throw 7;
}

// The kernel is a template argument, so each instance is an ordinary function with the plain
// signature of a MexEntry and needs no captured state.
template <gateway::AbsorptionModule::Kernel kernel>
void throwingEntry(int nlhs, mxArray*[], int nrhs, const mxArray* prhs[]) {
    // Runs the real gateway code with only the kernel exchanged, under the name Mullrok, which is
    // why the expected identifiers carry that name.
    gateway::run(gateway::absorptionModule("Mullrok", kernel), nlhs, nrhs, prhs);
}

TEST(Gateway, KernelExceptionsBecomeHostErrorsAndNeverEscape) {
    struct Case {
        MexEntry entry;
        const char* identifier;
        const char* message;
    };
    const Case cases[] = {
        {throwingEntry<throwBadAlloc>, "beamstep:Mullrok:outOfMemory",
         "not enough memory for the work arrays of this call; the field is unchanged"},
        {throwingEntry<throwRuntimeError>, "beamstep:Mullrok:internalError", "unexpected C++ exception: lost the pivot"},
        {throwingEntry<throwInt>, "beamstep:Mullrok:internalError", "unexpected C++ exception of unknown type"},
    };
    for (const Case& c : cases) {
        const Call call(Module::Mullrok);
        // The inputs are a good Mullrok call, so all argument checks pass and the kernel is
        // reached. host::call is used because this entry point is not the module's own.
        const CallResult result = host::call(c.entry, 0, call.inputs());
        EXPECT_TRUE(result.raised);
        EXPECT_EQ(result.identifier, c.identifier);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(result.contractBroken()) << result.escapedWhat;
    }
}

// The host layer itself notices a gateway that breaks the contract, so a
// fuzz target can trust a clean CallResult.
void swallowingEntry(int, mxArray*[], int, const mxArray*[]) {
    // mexErrMsgIdAndTxt throws in this host, and the catch (...) below eats that exception. The
    // entry then returns as if all were well, and only the host's count of errors gives it away.
    try {
        mexErrMsgIdAndTxt("beamstep:Test:swallowed", "%s", "raised inside a try");
    } catch (...) {
    }
}
void escapingEntry(int, mxArray*[], int, const mxArray*[]) { throw std::logic_error("escaped"); }
// Hands an input back as an output. The host did not see this array created during the call, so it
// must not take ownership; the Call still owns it and frees it.
void outputEntry(int, mxArray* plhs[], int, const mxArray* prhs[]) { plhs[0] = const_cast<mxArray*>(prhs[0]); }

TEST(TestHost, NoticesAGatewayThatBreaksTheContract) {
    const Call call(Module::Mullrok);
    const CallResult swallowed = host::call(swallowingEntry, 0, call.inputs());
    EXPECT_TRUE(swallowed.errorSwallowed);
    const CallResult escaped = host::call(escapingEntry, 0, call.inputs());
    EXPECT_TRUE(escaped.exceptionEscaped);
    EXPECT_EQ(escaped.escapedWhat, "escaped");
    // One output is requested, and it still counts as a break of the contract, because host::call
    // never allows outputs.
    const CallResult output = host::call(outputEntry, 1, call.inputs());
    EXPECT_TRUE(output.outputWritten);
    for (const CallResult* r : {&swallowed, &escaped, &output}) EXPECT_TRUE(r->contractBroken());
}

}  // namespace
}  // namespace beamstep
