// Table curves: interpolation through a table of points and its inverse, including the named
// knob tables, tables of a non-integer length and tables that cannot be normalised.

#include "basictools/mapping/TableCurve.h"

#include "basictools/mapping/MappingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Meridane::Straven::TableCurveInverseMap;
using Meridane::Straven::TableCurveMap;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(TableCurve, InverseUndoesMapOnIncreasingTables)
{
    const std::vector<float> cubic = [] {
        std::vector<float> t(65);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::pow(static_cast<float>(i) / 64.0f, 3.0f) * 10.0f + 2.0f;
        return t;
    }();
    const std::vector<float> steep = {0.0f, 0.001f, 0.002f, 0.5f, 100.0f};
    for (const std::vector<float>* table : {&cubic, &steep})
    {
        const float n = static_cast<float>(table->size() - 1);
        for (int k = 0; k <= 1000; ++k)
        {
            const float x = static_cast<float>(k) / 1000.0f;
            const float y = TableCurveMap(x, table->data(), n);
            ASSERT_GE(y, 0.0f);
            ASSERT_LE(y, 1.0f);
            EXPECT_NEAR(TableCurveInverseMap(y, table->data(), n), x, 2e-4f)
                << "n " << n << " x " << x;
        }
    }
    // The named knob tables, through their curves (which scale to the table's range).
    for (const char* name : {"Strv50Herz", "StrvDecayAdjust", "StrvHarmonic", "Strv100_0",
                             "Strv25_000Semitones", "Strv30_000", "Strv1000_5"})
    {
        const auto* curve =
            Meridane::MappingTools::GetPotardMapping(std::string("StravenTable(") + name + ")");
        for (int k = 0; k <= 200; ++k)
        {
            const float x = static_cast<float>(k) / 200.0f;
            EXPECT_NEAR(curve->InverseMap(curve->Map(x)), x, 1e-3f) << name << " x " << x;
        }
    }
}

TEST(TableCurve, EndsPointsAndBadInput)
{
    const float table[] = {0, 1, 2, 4, 8};
    struct Case
    {
        float in;
        float map;
        float inverse;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, 0.0f},      {0.0f, 0.0f, 0.0f},    {kNaN, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f},
        {5.0f, 1.0f, 1.0f},       {0.25f, 0.125f, 0.5f},  // an exact point: its own position
        {0.875f, 0.75f, 0.9375f},  // 7 lies three quarters into the last cell
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(TableCurveMap(c.in, table, 4.0f), c.map) << c.in;
        EXPECT_FLOAT_EQ(TableCurveInverseMap(c.in, table, 4.0f), c.inverse) << c.in;
    }
    // Tables that cannot be normalised or indexed give 0 instead of dividing by zero.
    const float flat[] = {3, 3, 3};
    EXPECT_EQ(TableCurveMap(0.5f, flat, 2.0f), 0.0f);
    for (float n : {0.0f, 0.5f, -3.0f, kNaN, std::numeric_limits<float>::infinity()})
    {
        EXPECT_EQ(TableCurveMap(0.5f, table, n), 0.0f) << n;
        EXPECT_EQ(TableCurveInverseMap(0.5f, table, n), 0.0f) << n;
    }
}

TEST(TableCurve, NonIntegerLengthsStayInsideTheTable)
{
    // Five points (N = 4) followed by values that must never be read.
    const float table[] = {0, 1, 2, 3, 4, kNaN, kNaN};
    const float n = 4.5f;
    for (int k = 0; k <= 100; ++k)
    {
        const float x = static_cast<float>(k) / 100.0f;
        const float y = TableCurveMap(x, table, n);
        ASSERT_FALSE(std::isnan(y)) << x;
        ASSERT_LE(y, 1.0f) << x;
        const float back = TableCurveInverseMap(y, table, n);
        ASSERT_FALSE(std::isnan(back)) << x;
        if (x <= 4.0f / 4.5f)
        {
            EXPECT_NEAR(back, x, 1e-5f) << x;
        }
    }
    EXPECT_FLOAT_EQ(TableCurveMap(0.95f, table, n), 1.0f)
        << "beyond the last point the curve holds 1";
    EXPECT_FLOAT_EQ(TableCurveMap(0.5f, table, n), 2.25f / 4.0f);
}
