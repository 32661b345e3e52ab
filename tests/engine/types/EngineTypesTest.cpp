#include "engine/types/EngineTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace TarnixEngine;

TEST(EngineTables, SemitoneTableSpansTenOctavesEachWay)
{
    auto table = std::make_unique<SemitoneTable>();
    BuildSemitoneTable(*table);
    EXPECT_FLOAT_EQ(table->mRatio[SemitoneTable::kCentre], 1.0f);
    EXPECT_FLOAT_EQ(table->mRatio[132], 2.0f);
    EXPECT_NEAR(table->mRatio[0], 1.0 / 1024.0, 1e-8);
    EXPECT_NEAR(table->mRatio[240], 1024.0, 1e-3);
    EXPECT_NEAR(table->mRatio[127], std::pow(2.0, 7.0 / 12.0), 1e-6);
}

TEST(EngineTables, SineTableClosesOnItself)
{
    auto table = std::make_unique<SineTable>();
    BuildSineTable(*table);
    EXPECT_FLOAT_EQ(table->mValue[0], 0.0f);
    EXPECT_NEAR(table->mValue[2048], 1.0f, 1e-6);
    EXPECT_NEAR(table->mValue[6144], -1.0f, 1e-6);
    EXPECT_EQ(table->mValue[SineTable::kSize], table->mValue[0]);
}

TEST(EngineTypes, SmoothingCoefficientMatchesOnePoleFormula)
{
    EXPECT_NEAR(SmoothingCoefficient(5.0, 44100.0), 1.0 - std::exp(-1.0 / 220.5), 1e-15);
}

TEST(EngineTypes, LogisticMapRepeatsAndAvoidsFixedPoints)
{
    LogisticMap a(0.3, 0.999), b(0.3, 0.999);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Next(), b.Next());
    LogisticMap edge(0.5, 1.0, true);  // 4 * 0.5 * 0.5 = 1 exactly, then 0 exactly
    EXPECT_EQ(edge.Next(), 0.999999);
    LogisticMap zero(0.0, 1.0, true);
    EXPECT_EQ(zero.Next(), 0.000001);
}
