// Lane widths: what the processor runs, how a request resolves, how voices are cut into
// groups, and the environment variable that forces a width.

#include "engine/lanes/LaneWidth.h"

#include "engine/core/CTarnix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace TarnixEngine;

namespace {

TEST(LaneWidth, SupportedWidthsStartWithTheScalarPathAndSse2)
{
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    ASSERT_GE(widths.mCount, 2);
    EXPECT_EQ(Lanes::kScalar, widths.mWidth[0]);
    EXPECT_EQ(4, widths.mWidth[1]);  // every x86-64 processor has SSE2
    for (int i = 1; i < widths.mCount; ++i)
        EXPECT_LT(widths.mWidth[i - 1], widths.mWidth[i]);
    EXPECT_LE(widths.Widest(), Lanes::kMaxWidth);
}

TEST(LaneWidth, RequestsResolveToTheWidestSupportedWidthAtOrBelowThem)
{
    const int widest = Lanes::SupportedWidths().Widest();
    EXPECT_EQ(widest, Lanes::Resolve(Lanes::kAutomatic));
    EXPECT_EQ(Lanes::kScalar, Lanes::Resolve(Lanes::kScalar));
    EXPECT_EQ(Lanes::kScalar, Lanes::Resolve(-3));
    EXPECT_EQ(Lanes::kScalar, Lanes::Resolve(3));
    EXPECT_EQ(4, Lanes::Resolve(4));
    EXPECT_EQ(4, Lanes::Resolve(7));
    EXPECT_EQ(widest, Lanes::Resolve(1000));
    for (int i = 0; i < Lanes::SupportedWidths().mCount; ++i)
    {
        const int width = Lanes::SupportedWidths().mWidth[i];
        EXPECT_EQ(width, Lanes::Resolve(width));
    }
}

TEST(LaneWidth, VoicesGoIntoTheNarrowestGroupThatHoldsThem)
{
    Lanes::WidthSet all;
    for (int width : {4, 8, 16})
        all.mWidth[all.mCount++] = width;
    Lanes::WidthSet sse2;
    sse2.mWidth[sse2.mCount++] = 4;
    struct Case
    {
        const Lanes::WidthSet* widths;
        int width;  // the widest allowed
        bool doubles;
        int voices;
        Lanes::GroupShape expected;
    };
    const Case cases[] = {
        {&all, 16, false, 1, {1, 1, 1}},      // a single voice stays on the scalar path
        {&all, 16, false, 2, {2, 4, 4}},      // a few voices take the narrowest vector
        {&all, 16, false, 4, {4, 4, 4}},      //
        {&all, 16, false, 5, {5, 8, 8}},      // one vector rather than two of half its width
        {&all, 16, false, 9, {9, 16, 16}},    //
        {&all, 16, false, 17, {17, 16, 32}},  // two interleaved vectors
        {&all, 16, false, 32, {32, 16, 32}},  //
        {&all, 16, false, 40, {32, 16, 32}},  // at most two vectors of the widest per group
        {&all, 8, false, 9, {9, 8, 16}},      // the widest allowed caps the group
        {&all, 8, false, 17, {16, 8, 16}},    //
        {&all, 4, false, 9, {8, 4, 8}},       //
        {&sse2, 16, false, 6, {6, 4, 8}},     // only the widths the processor has
        {&all, 16, true, 2, {2, 4, 2}},       // doubles: half the lanes per vector
        {&all, 16, true, 3, {3, 8, 4}},       //
        {&all, 16, true, 9, {9, 16, 16}},     //
        {&all, 16, true, 20, {16, 16, 16}},   //
        {&all, 1, false, 20, {1, 1, 1}},      // the scalar path renders one voice at a time
    };
    for (const Case& c : cases)
    {
        const Lanes::GroupShape shape =
            Lanes::GroupPlan(*c.widths, c.width, c.doubles).Next(c.voices);
        EXPECT_EQ(c.expected.mCount, shape.mCount) << c.voices << " up to " << c.width;
        EXPECT_EQ(c.expected.mWidth, shape.mWidth) << c.voices << " up to " << c.width;
        EXPECT_EQ(c.expected.mLanes, shape.mLanes) << c.voices << " up to " << c.width;
    }
}

// Sets the environment variable for the scope and restores what was there.
class ScopedWidthVariable
{
public:
    ScopedWidthVariable()
    {
        const char* saved = std::getenv(Lanes::kWidthVariable);
        mHad = saved != nullptr;
        mPrevious = mHad ? saved : "";
    }
    ~ScopedWidthVariable()
    {
        if (mHad)
            setenv(Lanes::kWidthVariable, mPrevious.c_str(), 1);
        else
            unsetenv(Lanes::kWidthVariable);
    }
    void Set(const char* value) { setenv(Lanes::kWidthVariable, value, 1); }

private:
    bool mHad = false;
    std::string mPrevious;
};

TEST(LaneWidth, TheEngineTakesItsWidthFromTheEnvironmentAtInitAndFromItsSetting)
{
    ScopedWidthVariable variable;
    variable.Set("scalar");
    auto engine = std::make_unique<CTarnix>();
    EngineMessage message;
    ASSERT_EQ(0, engine->Init(message));
    EXPECT_EQ(Lanes::kScalar, engine->GetLaneWidth());
    engine->SetLaneWidth(Lanes::kAutomatic);
    EXPECT_EQ(Lanes::SupportedWidths().Widest(), engine->GetLaneWidth());
    engine->SetLaneWidth(6);
    EXPECT_EQ(4, engine->GetLaneWidth());
    engine->Free();
}

TEST(LaneWidth, TheEnvironmentVariableForcesAWidth)
{
    ScopedWidthVariable variable;
    struct Case
    {
        const char* value;
        int width;
    };
    const Case cases[] = {{"8", 8},
                          {"1", Lanes::kScalar},
                          {"scalar", Lanes::kScalar},
                          {"16", 16},
                          {"auto", Lanes::kAutomatic},
                          {"", Lanes::kAutomatic},
                          {"wide", Lanes::kAutomatic},
                          {"64", Lanes::kAutomatic},
                          {"8x", Lanes::kAutomatic},
                          {"-4", Lanes::kAutomatic}};
    for (const Case& c : cases)
    {
        variable.Set(c.value);
        EXPECT_EQ(c.width, Lanes::RequestedFromEnvironment()) << '"' << c.value << '"';
    }
    unsetenv(Lanes::kWidthVariable);
    EXPECT_EQ(Lanes::kAutomatic, Lanes::RequestedFromEnvironment());
}

}  // namespace
