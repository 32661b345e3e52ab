/*
 * Expands short breakpoint lists into one float per step and maps knob positions through the
 * result, and back. ParseTag turns a tag into the table index that the constructor takes; the
 * constructor then keeps a pointer, a step count and a range, so mapping needs no lookup by name.
 * The tables are built together on first use and shared by all curve objects. The TableCurve
 * functions interpolate and normalise, and Map stretches their 0..1 result to the table's range.
 */
#include "basictools/mapping/StravenPotardMapping.h"

#include "basictools/CException.h"
#include "basictools/mapping/TableCurve.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace Meridane {
namespace Straven {

namespace {

struct NamedTable
{
    const char* name;
    int steps;
    float min;
    float max;
    // Pairs of step index and value. The indexes must rise from 0 to steps, since BuildTable fills
    // only what the pairs span. The values may use another scale than min..max, because
    // TableCurveMap normalises by the first and last point: Strv100_0 stores 0..1 and still yields
    // 0..100.
    std::vector<std::pair<int, double>> breakpoints;
};

const std::array<NamedTable, StravenPotardMapping::kNbTables>& NamedTables()
{
    static const std::array<NamedTable, StravenPotardMapping::kNbTables> tables = {{
        {"Strv50Herz", 1250, 0.0f, 50.0f, {{0, 0}, {500, 5}, {750, 10}, {950, 20}, {1250, 50}}},
        {"StrvDecayAdjust", 1250, 1.0f, 2.25f, {{0, 1}, {1250, 2.25}}},
        {"StrvHarmonic", 1250, 0.375f, 2.25f, {{0, 0.375}, {625, 1}, {1250, 2.25}}},
        {"Strv100_0", 1000, 0.0f, 100.0f, {{0, 0}, {320, 0.08}, {560, 0.2}, {800, 0.5}, {1000, 1}}},
        {"Strv25_000Semitones",
         1250,
         0.0f,
         25.0f,
         {{0, 0}, {500, 1}, {900, 5}, {1200, 20}, {1250, 25}}},
        {"Strv30_000",
         1250,
         0.0f,
         30.0f,
         {{0, 0},
          {250, 0.05},
          {375, 0.1},
          {475, 0.2},
          {625, 0.5},
          {750, 1},
          {850, 2},
          {950, 4},
          {1100, 10},
          {1200, 20},
          {1250, 30}}},
        {"Strv1000_5",
         1000,
         0.0f,
         1000.0f,
         {{0, 0}, {320, 0.08}, {560, 0.2}, {800, 0.5}, {1000, 1}}},
    }};
    return tables;
}

// The straight-line interpolation between the breakpoints, one value per step.
std::vector<float> BuildTable(const NamedTable& named)
{
    std::vector<float> table(static_cast<std::size_t>(named.steps) + 1);
    for (std::size_t b = 0; b + 1 < named.breakpoints.size(); ++b)
    {
        const auto [i0, v0] = named.breakpoints[b];
        const auto [i1, v1] = named.breakpoints[b + 1];
        // The values are doubles, so the division keeps its fraction: step 250 of Strv50Herz gives
        // 0 + 5 * 250 / 500 = 2.5.
        for (int i = i0; i <= i1; ++i)
            table[static_cast<std::size_t>(i)] =
                static_cast<float>(v0 + (v1 - v0) * (i - i0) / (i1 - i0));
    }
    return table;
}

const std::vector<float>& Table(int index)
{
    // Curve objects hold raw pointers into these vectors, so they must not be changed or resized
    // once built.
    static const std::array<std::vector<float>, StravenPotardMapping::kNbTables> tables = [] {
        std::array<std::vector<float>, StravenPotardMapping::kNbTables> built;
        for (int i = 0; i < StravenPotardMapping::kNbTables; ++i)
            built[static_cast<std::size_t>(i)] =
                BuildTable(NamedTables()[static_cast<std::size_t>(i)]);
        return built;
    }();
    return tables[static_cast<std::size_t>(index)];
}

std::string TableTagMessage(const std::string& tag)
{
    return "Not well formed mapping tag " + tag +
           " - Expected: StravenTable(table), where table can be Strv50Herz, StrvDecayAdjust, "
           "StrvHarmonic, Strv100_0, Strv25_000Semitones or Strv30_000";
}

}  // namespace

float InterpolateTable(float x, const float* table, float steps)
{
    return TableCurveMap(x, table, steps);
}

float InverseInterpolateTable(float y, const float* table, float steps)
{
    return TableCurveInverseMap(y, table, steps);
}

StravenPotardMapping::StravenPotardMapping(const std::string& tag, int tableIndex)
    : IPotardMapping(tag)
{
    if (tableIndex < 0 || tableIndex >= kNbTables)
        THROW_CEXCEPTION(TableTagMessage(tag));
    const NamedTable& named = NamedTables()[static_cast<std::size_t>(tableIndex)];
    mTable = Table(tableIndex).data();
    mSteps = static_cast<float>(named.steps);
    mMin = named.min;
    mMax = named.max;
}

float StravenPotardMapping::Map(float x) const
{
    // For StrvHarmonic at x = 0.5, step 625 holds 1, which normalises to 0.625 / 1.875 = 1/3 and
    // scales back to 1.
    return InterpolateTable(x, mTable, mSteps) * (mMax - mMin) + mMin;
}

float StravenPotardMapping::InverseMap(float y) const
{
    // Undoes the scaling of Map first; a y outside the range then ends at position 0 or 1.
    const float normalized = mMax == mMin ? 0.0f : (y - mMin) / (mMax - mMin);
    return InverseInterpolateTable(normalized, mTable, mSteps);
}

int StravenPotardMapping::ParseTag(const std::string& tag)
{
    const std::string::size_type open = tag.rfind('(');
    const std::string::size_type close = tag.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 1 != tag.size())
        THROW_CEXCEPTION(TableTagMessage(tag));
    const std::string name = tag.substr(open + 1, close - open - 1);
    for (int i = 0; i < kNbTables; ++i)
        if (name == NamedTables()[static_cast<std::size_t>(i)].name)
            return i;
    // The constructor rejects this index, so an unknown name ends in its exception.
    return kNbTables;
}

}  // namespace Straven
}  // namespace Meridane
