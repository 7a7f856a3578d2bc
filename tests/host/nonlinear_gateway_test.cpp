// nonlinear_step's gateway driven through our own host: a good call returns a
// new array of the field's shape with the kernel's bits and leaves every
// input alone; every bad call raises its identifier, returns nothing, leaks
// nothing and leaves every input alone.
#include "nonlinear/nonlinear_step.h"
#include "tests/host/host.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace beamstep {
namespace {

using namespace host;

// NaN and infinity feed the refusal cases below. NaN also serves as a marker in an element that
// the gateway must not act on.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Compares the raw 64-bit words, not the doubles they hold, so a NaN equals a NaN of the same bits
// and -0.0 differs from 0.0. The dimensions count too: 0 x 5 and 0 x 0 differ although both have
// no elements. The complex and sparse flags and typeName are not compared.
bool sameStorage(const mxArray& a, const mxArray& b) {
    return a.elementClass == b.elementClass && a.realStorage == b.realStorage && a.imagStorage == b.imagStorage &&
           a.dimensions == b.dimensions;
}

// A deep copy, since the array holds its data and dimensions in vectors. Later writes to the
// original leave the snapshot as it was.
ArrayPtr copyOf(const mxArray& array) { return std::make_unique<mxArray>(array); }

// q = nonlinear_step(p, N, dtau, dsigma) with a 6 x 3 field.
struct NonlinearCall {
    // The outputs to ask for. The refusal cases set it to 0 and 2.
    int nlhs = 1;
    // Owns the inputs in call order: p, N, dtau, dsigma. An input's index here is one less than
    // the number the gateway's messages give it.
    std::vector<ArrayPtr> arrays;
    // How many of the arrays are passed. Lowering it drops trailing inputs without freeing them;
    // it must not exceed arrays.size().
    int inputCount = 4;

    // Starts from a call the gateway accepts, so a test changes only what it is about.
    NonlinearCall() {
        arrays.push_back(doubleMatrix(6, 3, testing::sineField(18, 0.4, 0.9)));
        arrays.push_back(doubleScalar(1.5));
        arrays.push_back(doubleScalar(0.2));
        arrays.push_back(doubleScalar(0.3));
    }
    // Frees the array it replaces, so pointers taken from inputs() before this call must not be
    // used after it.
    void set(int input, ArrayPtr array) { arrays[static_cast<std::size_t>(input)] = std::move(array); }
    void setReal(int input, double value) { set(input, doubleScalar(value)); }
    // The pointers are borrowed: this object must outlive the call they are passed to.
    std::vector<const mxArray*> inputs() const {
        std::vector<const mxArray*> list;
        for (int i = 0; i < inputCount; ++i) list.push_back(arrays[static_cast<std::size_t>(i)].get());
        return list;
    }
};

TEST(NonlinearGateway, ReturnsANewArrayWithTheKernelsBitsAndLeavesTheInputsAlone) {
    NonlinearCall call;
    std::vector<ArrayPtr> before;
    // The snapshots have to be taken before the call, or a changed input would be compared with
    // itself.
    for (const ArrayPtr& array : call.arrays) before.push_back(copyOf(*array));
    const CallResult result = callNonlinearStep(1, call.inputs());
    ASSERT_FALSE(result.raised) << result.message;
    ASSERT_FALSE(result.contractBroken());
    ASSERT_EQ(result.outputs.size(), 1u);
    const mxArray& q = *result.outputs[0];
    EXPECT_EQ(q.dimensions, (std::vector<std::size_t>{6, 3}));
    for (std::size_t i = 0; i < call.arrays.size(); ++i) EXPECT_TRUE(sameStorage(*call.arrays[i], *before[i])) << i;

    const std::vector<double> p = realValues(*call.arrays[0]);
    std::vector<double> expected(p.size());
    // The expected values come from the input as it stands after the call, which is a fair
    // reference because the loop above compares that input with its snapshot.
    nonlinearStep(6, 3, 1.5, 0.2, 0.3, p.data(), expected.data());
    const std::vector<double> got = realValues(q);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(testing::bitDifference(expected, got), testing::noDifference);
    // Makes sure the step moved the field. Without this, a kernel that merely copied its input
    // would satisfy the comparison above.
    EXPECT_NE(got, p);
}

TEST(NonlinearGateway, CallsWithNothingToDoReturnACopyOfTheirShape) {
    struct Case {
        const char* what;
        std::size_t rows, cols;
        double dsigma;
    };
    // Two shapes without elements, a field of only two rows, and an ordinary field with a zero
    // step.
    const Case cases[] = {{"0 x 0", 0, 0, 0.3}, {"0 x 5", 0, 5, 0.3}, {"2 x 4", 2, 4, 0.3}, {"6 x 3, dsigma 0", 6, 3, 0.0}};
    for (const Case& c : cases) {
        NonlinearCall call;
        std::vector<double> field(c.rows * c.cols);
        // Gives 0, -0.0, 0.5, -0.0, 1, and so on. The negative zeros show up arithmetic on the
        // way: -0.0 + 0.0 is 0.0, which sameStorage tells apart from a plain copy.
        for (std::size_t i = 0; i < field.size(); ++i) field[i] = i % 2 ? -0.0 : 0.25 * static_cast<double>(i);
        call.set(0, doubleMatrix(c.rows, c.cols, field));
        call.setReal(3, c.dsigma);
        const CallResult result = callNonlinearStep(1, call.inputs());
        ASSERT_FALSE(result.raised) << c.what << ": " << result.message;
        ASSERT_FALSE(result.contractBroken()) << c.what;
        EXPECT_TRUE(sameStorage(*result.outputs[0], *call.arrays[0])) << c.what;
    }
}

// One bad call: the change that spoils a good one, the identifier without its
// "beamstep:nonlinear_step:" prefix, and a piece of text the message must contain.
struct Refusal {
    const char* what;
    std::function<void(NonlinearCall&)> change;
    const char* identifier;
    const char* messagePart;
};

TEST(NonlinearGateway, EveryBadCallIsRefusedWithItsIdentifierAndChangesNothing) {
    const auto matrix = [](std::size_t rows, std::size_t cols, double fill) {
        return doubleMatrix(rows, cols, std::vector<double>(rows * cols, fill));
    };
    // Field elements are set by their zero-based index in column order, while messages count rows
    // and columns from one. With 6 rows, index 8 = 6*1 + 2 is p(3, 2), and index 17 = 6*2 + 5 is
    // p(6, 3). Some rows use values that are finite one by one: 1e300 / 1e-300 overflows a double,
    // and so does the square of 1e160.
    const Refusal refusals[] = {
        {"no inputs", [](NonlinearCall& c) { c.inputCount = 0; }, "tooFewInputs", "expected 4 inputs (p, N, dtau, dsigma), but got 0"},
        {"dsigma left out", [](NonlinearCall& c) { c.inputCount = 3; }, "tooFewInputs", "but got 3"},
        {"no output", [](NonlinearCall& c) { c.nlhs = 0; }, "outputRequired", "call it as p = nonlinear_step(p, N, dtau, dsigma)"},
        {"two outputs", [](NonlinearCall& c) { c.nlhs = 2; }, "tooManyOutputs", "2 were requested"},
        {"single field", [](NonlinearCall& c) { c.set(0, makeArray(ElementClass::Single, 18)); }, "fieldNotDouble", "real single"},
        {"complex field", [](NonlinearCall& c) { c.set(0, makeArray(ElementClass::Double, 18, Complexity::Complex)); }, "fieldNotDouble", "complex double"},
        {"sparse field", [](NonlinearCall& c) { c.set(0, makeArray(ElementClass::Double, 18, Complexity::Real, Storage::Sparse)); }, "fieldNotDouble", "sparse"},
        {"3-D field", [](NonlinearCall& c) { ArrayPtr a = makeArray(ElementClass::Double, 18); setDimensions(*a, {3, 3, 2}); c.set(0, std::move(a)); }, "fieldNotMatrix", "has 3 dimensions"},
        {"N int32", [](NonlinearCall& c) { c.set(1, int32Scalar(1)); }, "parameterNotDouble", "N (input 2)"},
        {"dtau empty", [](NonlinearCall& c) { c.set(2, doubleArray({})); }, "parameterNotDouble", "dtau (input 3) must be a real, full, non-empty double, but is an empty real double"},
        {"dsigma complex", [](NonlinearCall& c) { c.set(3, makeArray(ElementClass::Double, 1, Complexity::Complex)); }, "parameterNotDouble", "dsigma (input 4)"},
        {"N NaN", [](NonlinearCall& c) { c.setReal(1, nan); }, "badParameter", "N (input 2) must be finite, but is NaN"},
        {"N -Inf", [](NonlinearCall& c) { c.setReal(1, -inf); }, "badParameter", "but is -Inf"},
        {"dtau 0", [](NonlinearCall& c) { c.setReal(2, 0.0); }, "badParameter", "dtau (input 3) must be positive and finite, but is 0"},
        {"dtau -0", [](NonlinearCall& c) { c.setReal(2, -0.0); }, "badParameter", "dtau (input 3)"},
        {"dtau Inf", [](NonlinearCall& c) { c.setReal(2, inf); }, "badParameter", "but is Inf"},
        {"dsigma negative", [](NonlinearCall& c) { c.setReal(3, -1e-300); }, "badParameter", "dsigma (input 4) must be zero or positive and finite, but is -1e-300"},
        {"dsigma NaN", [](NonlinearCall& c) { c.setReal(3, nan); }, "badParameter", "dsigma (input 4)"},
        {"dsigma/dtau overflows", [](NonlinearCall& c) { c.setReal(2, 1e-300); c.setReal(3, 1e300); }, "badParameter", "dsigma/dtau must be finite"},
        {"NaN in the field", [](NonlinearCall& c) { doubleData(*c.arrays[0])[8] = nan; }, "fieldNotFinite", "p(3, 2) is NaN"},
        {"Inf in a held row", [](NonlinearCall& c) { doubleData(*c.arrays[0])[17] = -inf; }, "fieldNotFinite", "p(6, 3) is -Inf"},
        {"Inf in a 2-row field", [&matrix](NonlinearCall& c) { c.set(0, matrix(2, 2, inf)); }, "fieldNotFinite", "p(1, 1) is Inf"},
        {"fluxes overflow", [](NonlinearCall& c) { doubleData(*c.arrays[0])[4] = 1e160; c.setReal(3, 1e-200); }, "fieldTooLarge", "max|p| = 1e+160 with N = 1.5"},
        {"too many sub-steps", [](NonlinearCall& c) { c.setReal(1, 1e6); c.setReal(2, 1e-3); }, "tooManySubsteps", "more than the limit of 1000000; dsigma <= "},
    };
    for (const Refusal& refusal : refusals) {
        // A fresh call for each row, so no change carries over to the next.
        NonlinearCall call;
        refusal.change(call);
        // Taken after the change, so the spoiled inputs themselves are the baseline. Arrays held
        // back by a lowered inputCount are compared as well.
        std::vector<ArrayPtr> before;
        for (const ArrayPtr& array : call.arrays) before.push_back(copyOf(*array));
        const CallResult result = callNonlinearStep(call.nlhs, call.inputs());
        // These checks are EXPECT, not ASSERT, so one failing row does not hide the rows after it.
        EXPECT_TRUE(result.raised) << refusal.what;
        EXPECT_FALSE(result.contractBroken()) << refusal.what;
        EXPECT_FALSE(result.outputWritten) << refusal.what;
        EXPECT_EQ(result.identifier, std::string("beamstep:nonlinear_step:") + refusal.identifier) << refusal.what;
        EXPECT_NE(result.message.find(refusal.messagePart), std::string::npos) << refusal.what << ": " << result.message;
        for (std::size_t i = 0; i < call.arrays.size(); ++i)
            EXPECT_TRUE(sameStorage(*call.arrays[i], *before[i])) << refusal.what << ", input " << i + 1;
    }
}

TEST(NonlinearGateway, ExtraInputsAndParameterArraysCountByTheirFirstElement) {
    NonlinearCall call;
    const CallResult plain = callNonlinearStep(1, call.inputs());
    // Only the first element, 1.5, may count. It equals the default N, and the NaN behind it would
    // be refused if it were read as the parameter.
    call.set(1, doubleArray({1.5, nan}));
    call.arrays.push_back(makeArray(ElementClass::Cell, 2));
    // inputs() passes the added cell array only once the count is raised to 5.
    call.inputCount = 5;
    const CallResult extended = callNonlinearStep(1, call.inputs());
    ASSERT_FALSE(plain.raised || extended.raised) << extended.message;
    EXPECT_TRUE(sameStorage(*plain.outputs[0], *extended.outputs[0]));
}

// The host's own checks: a gateway that left its output in plhs on an error,
// or an in-place module that wrote one, would be caught.
TEST(NonlinearGateway, TheHostCatchesAnOutputWhereNoneMayBe) {
    // The lambdas in this test capture nothing, which lets them convert to the plain function
    // pointer MexEntry. This one sets plhs[0] and then raises, so contractBroken() is true through
    // outputWritten together with raised.
    const MexEntry returnsAndRaises = [](int, mxArray* plhs[], int, const mxArray*[]) {
        plhs[0] = mxCreateUninitNumericMatrix(1, 1, mxDOUBLE_CLASS, mxREAL);
        mexErrMsgIdAndTxt("beamstep:test:raised", "raised");
    };
    EXPECT_TRUE(callReturning(returnsAndRaises, 1, {}).contractBroken());
    // The created array is neither put in plhs nor destroyed, so it must be counted as one leak.
    const MexEntry leaks = [](int, mxArray*[], int, const mxArray*[]) {
        mxCreateUninitNumericMatrix(2, 2, mxDOUBLE_CLASS, mxREAL);
    };
    EXPECT_EQ(callReturning(leaks, 1, {}).arraysLeaked, 1);
    // Hands back the caller's own array. The host takes ownership of what is left in plhs, but
    // this array already belongs to the unique_ptr below, so it must not pass as a new output.
    const MexEntry returnsItsInput = [](int, mxArray* plhs[], int, const mxArray* prhs[]) {
        plhs[0] = const_cast<mxArray*>(prhs[0]);
    };
    ArrayPtr input = doubleScalar(1.0);
    EXPECT_TRUE(callReturning(returnsItsInput, 1, {input.get()}).contractBroken());
    const MexEntry returns = [](int, mxArray* plhs[], int, const mxArray*[]) {
        plhs[0] = mxCreateUninitNumericMatrix(1, 1, mxDOUBLE_CLASS, mxREAL);
    };
    // The same entry run both ways: callReturning allows an output, while call does not, so only
    // the second breaks the contract. The first also shows that a correct gateway is not reported.
    EXPECT_FALSE(callReturning(returns, 1, {}).contractBroken());
    EXPECT_TRUE(call(returns, 1, {}).contractBroken());
}

}  // namespace
}  // namespace beamstep
