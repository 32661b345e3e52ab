/*
 * Checks how a curve tag such as Exp(4) is split into name and parameters, turned into a mapping
 * object and cached by GetPotardMapping. Tables pair good tags with the parts read from them and
 * refused tags with their complete error text. Pointer comparisons tell a reused object from a new
 * one. The last test covers the StravenTable tags, whose parameter is a table name instead of
 * numbers.
 */
#include "basictools/ExceptionMessage.h"
#include "basictools/mapping/MappingTools.h"
#include "basictools/mapping/StravenPotardMapping.h"

#include <gtest/gtest.h>

#include <string>

using namespace Meridane::MappingTools;
using Meridane::Straven::StravenPotardMapping;

namespace {

// Ends the message for a tag whose numbers cannot be read. Messages are compared word for word, so
// a changed text in the factory has to be changed here too.
const std::string kCurveList =
    " - Expected: Type(Order,Center), where order is a float and type "
    "can be X,InvX,Exp,BipolarExp,BipolarX";
const std::string kTableList =
    " - Expected: StravenTable(table), where table can be Strv50Herz, "
    "StrvDecayAdjust, StrvHarmonic, Strv100_0, Strv25_000Semitones or "
    "Strv30_000";

// Ends the message for a tag that reads correctly but whose curve would leave the float range.
const std::string kNotFinite = " - the curve must stay finite over the whole knob range";

// Returns the message GetPotardMapping throws for a tag. The mapping pointer is dropped, so this
// is of use only for tags that are expected to be refused.
std::string FactoryError(const std::string& tag)
{
    return MessageThrownBy([&] { GetPotardMapping(tag); });
}

}  // namespace

TEST(MappingTools, NameAndParametersOfATag)
{
    struct Case
    {
        std::string tag, name;
        float order, center;
    };
    // Parameters that are left out read as order 1 and center 0.5, also for linear, which has no
    // use for them.
    const Case cases[] = {
        {"linear", "linear", 1.0f, 0.5f},
        {"Exp", "Exp", 1.0f, 0.5f},
        {"Exp(4)", "Exp", 4.0f, 0.5f},
        {"Exp( 4 )", "Exp", 4.0f, 0.5f},
        {"BipolarVariableCenterInvPow(2)", "BipolarVariableCenterInvPow", 2.0f, 0.5f},
        {"BipolarVariableCenterInvPow(2,0.3)", "BipolarVariableCenterInvPow", 2.0f, 0.3f},
        {"A(B(3)", "A(B", 3.0f, 0.5f},  // the last "(" splits
    };
    for (const Case& c : cases)
    {
        // Neither start value is an expected result, so the test fails if the parser leaves an
        // output unwritten when the tag has no parameters.
        float order = -1.0f;
        float center = -1.0f;
        EXPECT_EQ(GetMappingName(c.tag), c.name) << c.tag;
        ParseMappingParameters(c.tag, order, center);
        EXPECT_FLOAT_EQ(order, c.order) << c.tag;
        EXPECT_FLOAT_EQ(center, c.center) << c.tag;
    }
}

TEST(MappingTools, CacheIsKeyedByTheExactTagText)
{
    IPotardMapping* linear = GetPotardMapping("linear");
    IPotardMapping* x = GetPotardMapping("X");
    IPotardMapping* x1 = GetPotardMapping("X(1)");
    EXPECT_EQ(GetPotardMapping("linear"), linear);
    EXPECT_NE(linear, x);
    EXPECT_NE(x, x1);
    // Both tags describe the same curve, yet they are two cache entries, because the key is the
    // text and not the number read from it.
    EXPECT_NE(GetPotardMapping("X(3)"), GetPotardMapping("X(3.0)"));
    EXPECT_EQ(x1->GetTag(), "X(1)");
    // X without parameters has order 1, and a power of 1 returns its input, so three separate
    // objects all give 0.37.
    for (IPotardMapping* identity : {linear, x, x1})
        EXPECT_FLOAT_EQ(identity->Map(0.37f), 0.37f);

    // Blanks inside the parentheses still read as the same number.
    EXPECT_FLOAT_EQ(GetPotardMapping("Exp( 4 )")->Map(0.3f), GetPotardMapping("Exp(4)")->Map(0.3f));
    // Parameterless curves ignore whatever follows their name.
    EXPECT_FLOAT_EQ(GetPotardMapping("PotA(7)")->Map(0.5f), GetPotardMapping("PotA")->Map(0.5f));
}

TEST(MappingTools, BadTagsThrowTheirMessages)
{
    struct Case
    {
        std::string tag, message;
    };
    // The order of the checks shows in the messages: Foo is an unknown name, but Foo(abc) is
    // refused for its parameter before the name is looked up. Names are case-sensitive, so x is
    // not X. 1e99 does not fit a float and counts as unreadable, while 1e30 fits and is refused
    // only by the check for finite values. Exp(89) fails there as well, since e^89 is about 4.5e38
    // and the largest float about 3.4e38.
    const Case cases[] = {
        {"Foo", "Potard Mapping not found Foo"},
        {"x", "Potard Mapping not found x"},
        {"Foo(abc)", "Not well formed mapping tag Foo(abc)" + kCurveList},
        {"X(2", "Not well formed mapping tag X(2" + kCurveList},
        {"X(", "Not well formed mapping tag X(" + kCurveList},
        {"Exp(1e99)", "Not well formed mapping tag Exp(1e99)" + kCurveList},
        // Text beside the numbers or after the closing parenthesis.
        {"X(2)junk", "Not well formed mapping tag X(2)junk" + kCurveList},
        {"X(2junk)", "Not well formed mapping tag X(2junk)" + kCurveList},
        {"BipolarVariableCenterInvPow(2,0.3x)",
         "Not well formed mapping tag BipolarVariableCenterInvPow(2,0.3x)" + kCurveList},
        {"PotA(7)x", "Not well formed mapping tag PotA(7)x" + kCurveList},
        {"StravenTable(Strv50Herz)x",
         "Not well formed mapping tag StravenTable(Strv50Herz)x" + kTableList},
        {"StravenTable", "Not well formed mapping tag StravenTable" + kTableList},
        {"StravenTable(Strv7)", "Not well formed mapping tag StravenTable(Strv7)" + kTableList},
        {"StravenTable(Strv50Herz",
         "Not well formed mapping tag StravenTable(Strv50Herz" + kTableList},
        // Degenerate curves would give non-finite values; they are refused.
        {"Exp(0)", "Not well formed mapping tag Exp(0) - the factor must be a non-zero number"},
        {"BipolarExp(0)",
         "Not well formed mapping tag BipolarExp(0) - the factor must be a non-zero number"},
        {"X(0)", "Not well formed mapping tag X(0) - the order must be a positive number"},
        {"InvX(-2)", "Not well formed mapping tag InvX(-2) - the order must be a positive number"},
        {"BipolarX(nan)",
         "Not well formed mapping tag BipolarX(nan) - the order must be a positive number"},
        {"BipolarVariableCenterInvPow(2,1)",
         "Not well formed mapping tag BipolarVariableCenterInvPow(2,1) - the center must lie "
         "strictly between 0 and 1"},
        {"BipolarVariableCenterInvPow(2,0)",
         "Not well formed mapping tag BipolarVariableCenterInvPow(2,0) - the center must lie "
         "strictly between 0 and 1"},
        // Factors whose exponential overflows single precision somewhere on the knob.
        {"Exp(89)", "Not well formed mapping tag Exp(89)" + kNotFinite},
        {"Exp(1e30)", "Not well formed mapping tag Exp(1e30)" + kNotFinite},
        {"BipolarExp(100)", "Not well formed mapping tag BipolarExp(100)" + kNotFinite},
        {"Exp(-40)", "Not well formed mapping tag Exp(-40)" + kNotFinite},
        {"BipolarExp(-40)", "Not well formed mapping tag BipolarExp(-40)" + kNotFinite},
        {"BipolarExp(-1e30)", "Not well formed mapping tag BipolarExp(-1e30)" + kNotFinite},
    };
    for (const Case& c : cases)
    {
        // The whole text is compared, so a tag refused for the wrong reason fails the test too.
        EXPECT_EQ(FactoryError(c.tag), c.message) << c.tag;
        // A failed request caches nothing: the next one fails the same way.
        EXPECT_EQ(FactoryError(c.tag), c.message) << c.tag;
    }
}

TEST(MappingTools, StravenTableNames)
{
    struct Case
    {
        std::string tag;
        int index;
    };
    // Case matters here as well: Strv50Herz gives 0 and strv50herz gives 7. The indices are fixed
    // numbers, so reordering the tables breaks this list.
    const Case cases[] = {
        {"StravenTable(Strv50Herz)", 0},          {"StravenTable(StrvDecayAdjust)", 1},
        {"StravenTable(StrvHarmonic)", 2},        {"StravenTable(Strv100_0)", 3},
        {"StravenTable(Strv25_000Semitones)", 4}, {"StravenTable(Strv30_000)", 5},
        {"StravenTable(Strv1000_5)", 6},          {"StravenTable(strv50herz)", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StravenPotardMapping::ParseTag(c.tag), c.index) << c.tag;
    // The table's values come out unscaled, so the end of the knob gives 1000 and not 1.
    EXPECT_FLOAT_EQ(GetPotardMapping("StravenTable(Strv1000_5)")->Map(1.0f), 1000.0f);
    // The constructor has to refuse a bad index itself, since a caller can pass one that did not
    // come from ParseTag.
    EXPECT_THROW(StravenPotardMapping("StravenTable(x)", -1), std::exception);
    // Both parentheses are present but in the wrong order, the closing one at index 1 and the
    // opening one at index 3, so no name lies between them. Finding both characters is therefore
    // not enough to accept a tag.
    EXPECT_THROW(StravenPotardMapping::ParseTag("T)x("), std::exception);
}
