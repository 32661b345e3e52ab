// The "function-generator" action: the values each function type gives tick by tick (the timer
// driven directly), the period from a second parameter, and the description's errors.

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/params/FunctionGenerator.h"

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::XmlFragment;

namespace {

// Puts a generator on a fake parameter model and calls its timer callback by hand, so the values
// depend on the number of ticks and not on real time.
class FunctionGeneratorTest : public ::testing::Test
{
protected:
    FunctionGeneratorTest()
    {
        mModel.mParams[1] = {"Depth", 0.0f, 0.0f};
        mModel.mParams[2] = {"Rate", 0.0f, 0.0f};
        mModel.mParams[3] = {"Other", 0.0f, 0.0f};
        mContext.mParamControllerGenerator = &mModel;
        // The name in the description is the id itself: param='2' gives parameter 2.
        mContext.mParamIdFromName = [](const std::string&, const std::string& name, bool&) {
            return static_cast<ParamId>(std::stoi(name));
        };
    }

    // The XML lives only until this returns, so Create has to take all it needs from it. The
    // context belongs to the fixture and outlives the generators made in a test.
    std::unique_ptr<FunctionGenerator> Make(const std::string& attributes)
    {
        // Attributes that end in children close the element themselves.
        const bool children = attributes.find('>') != std::string::npos;
        // Plain attributes get "/>". Attributes with children contain the end of the opening tag
        // and stop at "</function-generator", so a single ">" completes them.
        XmlFragment node("<function-generator title='F' " + attributes + (children ? ">" : "/>"));
        return std::unique_ptr<FunctionGenerator>(
            FunctionGenerator::Create(node.Root(), "F", mContext));
    }

    // The values parameter 1 receives over `ticks` ticks.
    std::vector<float> Run(FunctionGenerator& generator, int ticks)
    {
        // Reads the model after each tick, so a tick that sends nothing would repeat the value
        // before it. The generator keeps its position: a second call goes on where the first one
        // stopped.
        std::vector<float> values;
        for (int i = 0; i < ticks; ++i)
        {
            generator.timerCallback();
            values.push_back(mModel.mParams[1].mValue);
        }
        return values;
    }

    // Only a CException becomes text; any other exception fails the test. "no error" makes a
    // description that was wrongly accepted show up in the comparison.
    std::string ErrorOf(const std::string& attributes)
    {
        try
        {
            Make(attributes);
        }
        catch (const CException& e)
        {
            return ExceptionMessage(e);
        }
        return "no error";
    }

    // Declared before the context, which holds a pointer to it, so it is also destroyed after the
    // context.
    TarnixTest::FakeParameterModel mModel;
    UIBuilderContext mContext;
};

void ExpectNear(const std::vector<float>& expected, const std::vector<float>& got,
                const std::string& what)
{
    // Leaves this function on a size mismatch, before the loop could read past the shorter vector;
    // the calling test goes on.
    ASSERT_EQ(expected.size(), got.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], got[i], 1e-5f) << what << " tick " << i;
}

}  // namespace

// A period of 1000 in steps of 100 has 10 steps but 11 values, n = 0 to 10, which is why the ramp
// takes 1100 ms.
TEST_F(FunctionGeneratorTest, ALinearRampOf1100MsInStepsOf100)
{
    auto ramp = Make("param='1' function-time='1000' increment-time='100' function-type='linear'");
    EXPECT_EQ(10, ramp->GetStepsPerPeriod());
    std::vector<float> expected;
    for (int n = 0; n <= 10; ++n)
        expected.push_back(static_cast<float>(n) / 10.0f);
    // This tick already gives the value of n = 0, so the second ramp goes on with 0.1. In all 11 +
    // 1 + 10 = 22 ticks.
    expected.push_back(0.0f);  // the new-period tick
    for (int n = 1; n <= 10; ++n)
        expected.push_back(static_cast<float>(n) / 10.0f);
    ExpectNear(expected, Run(*ramp, 22), "linear");
    // Every value went out as the UI's own change, with notify.
    EXPECT_EQ("set 1 0 notify", mModel.mLog.front());
}

TEST_F(FunctionGeneratorTest, EachTypeOverOnePeriodOfFourSteps)
{
    struct Case
    {
        const char* type;
        const char* extra;
        std::vector<float> values;  // n = 0 .. 4, then the new-period tick
    };
    // The curve is 1 - exp(-5n/4) over the four steps. At n = 4 it is about 0.993, so it stops
    // just short of 1 before it falls back.
    const float e1 = 1.0f - std::exp(-1.25f), e2 = 1.0f - std::exp(-2.5f);
    const float e3 = 1.0f - std::exp(-3.75f), e4 = 1.0f - std::exp(-5.0f);
    // The new-period tick mostly repeats the value of n = 0, but square and pure-cosine give 0
    // there after starting at 1. Sine and cosine run from 0 to 1, their pure forms from -1 to 1.
    // With bounds 0.2 and 0.6 the sine's middle, 0.5, becomes 0.2 + 0.5 x 0.4 = 0.4.
    const Case cases[] = {
        {"square", "", {1, 0, 1, 0, 1, 0}},
        {"linear", "reverse='1'", {1, 0.75f, 0.5f, 0.25f, 0, 1}},
        {"exponential", "", {0, e1, e2, e3, e4, 0}},
        {"exponential", "reverse='1'", {1, 1 - e1, 1 - e2, 1 - e3, 1 - e4, 1}},
        {"sine", "", {0.5f, 1, 0.5f, 0, 0.5f, 0.5f}},
        {"cosine", "", {1, 0.5f, 0, 0.5f, 1, 1}},
        {"pure-sine", "", {0, 1, 0, -1, 0, 0}},
        {"pure-cosine", "", {1, 0, -1, 0, 1, 0}},
        {"sine", "min-val='0.2' max-val='0.6'", {0.4f, 0.6f, 0.4f, 0.2f, 0.4f, 0.4f}},
    };
    for (const Case& c : cases)
    {
        // Clears what the previous case left, so an old value cannot pass for one the new
        // generator sent.
        mModel.mParams[1].mValue = 0.0f;
        auto generator = Make(std::string("param='1' function-time='400' increment-time='100' "
                                          "function-type='") +
                              c.type + "' " + c.extra);
        ExpectNear(c.values, Run(*generator, 6), std::string(c.type) + " " + c.extra);
    }

    // Random values can only be held against their bounds; 50 ticks cover several periods of four
    // steps.
    auto random = Make(
        "param='1' function-time='400' increment-time='100' "
        "function-type='random' min-val='0.2' max-val='0.4'");
    for (const float value : Run(*random, 50))
    {
        EXPECT_GE(value, 0.2f);
        EXPECT_LE(value, 0.4f);
    }
}

TEST_F(FunctionGeneratorTest, ASecondParameterSetsThePeriod)
{
    // Set before the generator is made, so its very first period is already the fast one.
    // Parameter 1 receives the values and parameter 2 gives the period; a higher value means a
    // shorter one.
    mModel.mParams[2].mValue = 1.0f;
    auto generator = Make(
        "function-time='1000' increment-time='100' function-type='linear' "
        "max-time='2100'><multiple_params param='1'/><multiple_params "
        "param='2'/></function-generator");
    // At 1 the period is one step: the function degrades to square.
    EXPECT_EQ(100, generator->GetFunctionTime());
    ExpectNear({1, 0, 1}, Run(*generator, 3), "square while fast");
    EXPECT_EQ(FunctionGenerator::kSquare, generator->GetCurrentFunctionType());
    // At 0.5: (2100 - 100) x 0.5 + 100 = 1100 ms, eleven steps, linear again.
    mModel.mParams[2].mValue = 0.5f;
    // Changing the parameter does nothing by itself here; the generator picks up the new period
    // and returns to its described type on its next tick.
    generator->timerCallback();
    EXPECT_EQ(1100, generator->GetFunctionTime());
    EXPECT_EQ(11, generator->GetStepsPerPeriod());
    EXPECT_EQ(FunctionGenerator::kLinear, generator->GetCurrentFunctionType());
}

TEST_F(FunctionGeneratorTest, BoundsAndDescriptionErrors)
{
    // Complete except for the increment time, which each case that uses it adds with its own
    // value.
    const std::string base = "param='1' function-time='1000' function-type='linear' ";
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    // Each description breaks one rule, so the text expected belongs to that rule. An increment of
    // 500 in a period of 1000 is refused, while the tests above use 100 in 400. Type names are
    // case-sensitive: "Sine" fails where "sine" works. A lower bound needs an upper one beside it.
    const Case cases[] = {
        {base + "increment-time='500'", "Invalid increment time for this action"},
        // A step of 0 or less would divide the period by zero.
        {base + "increment-time='0'", "Invalid increment time for this action"},
        {base + "increment-time='-20'", "Invalid increment time for this action"},
        {"param='1' increment-time='100' function-type='linear'",
         "Attribute (function-time) required not defined"},
        {"param='1' function-time='1000' function-type='linear'",
         "Attribute (increment-time) required not defined"},
        {"param='1' function-time='1000' increment-time='100'",
         "Attribute (function-type) required not defined"},
        {"param='1' function-time='1000' increment-time='100' function-type='Sine'",
         "Invalid function type : Sine"},
        {base + "increment-time='100' min-val='0.2'", "Attribute (max-val) required not defined"},
        {base + "increment-time='100' min-val='0.5' max-val='0.2'",
         "Invalid range : min is higher than max"},
        {"function-time='1000' increment-time='100' function-type='linear'><multiple_params "
         "param='1'/><multiple_params param='2'/><multiple_params param='3'/></function-generator",
         "Too many parameters attached to this function, only 2 parameters can be used"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, ErrorOf(c.attributes)) << c.attributes;

    // Bounds are held to 0..1; "max-val" alone is ignored.
    const FunctionGeneratorAttributes clamped = FunctionGenerator::GetFunctionGeneratorAttributes(
        XmlFragment("<f function-time='1000' increment-time='100' function-type='square' "
                    "min-val='-0.5' max-val='3'/>")
            .Root());
    // -0.5 is raised to 0 and 3 lowered to 1, without an error.
    EXPECT_EQ(0.0f, clamped.mLowerBound);
    EXPECT_EQ(1.0f, clamped.mUpperBound);
    const FunctionGeneratorAttributes alone = FunctionGenerator::GetFunctionGeneratorAttributes(
        XmlFragment("<f function-time='1000' increment-time='100' function-type='square' "
                    "max-val='0.5'/>")
            .Root());
    // The 0.5 of the description has no effect without a "min-val"; the upper bound stays at 1.
    EXPECT_EQ(1.0f, alone.mUpperBound);
    // The value used when the description has no "max-time".
    EXPECT_EQ(10000, alone.mMaxTime);
}
