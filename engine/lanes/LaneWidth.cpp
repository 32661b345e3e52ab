/*
 * Detects the vector widths the processor offers, fits requested widths to them and plans how
 * voices are grouped. Detect runs once, on the first call of SupportedWidths, and its list serves
 * both Resolve and the default GroupPlan. Plan works out the shape for every voice count in
 * advance, which leaves Next a plain table lookup.
 */
#include "engine/lanes/LaneWidth.h"

#include <cstdlib>
#include <cstring>

namespace TarnixEngine {
namespace Lanes {

namespace {

WidthSet Detect()
{
    WidthSet widths;
#if defined(__x86_64__)
    // Widths must be appended in ascending order: Widest takes the last one, and the loops below
    // keep the last match.
    widths.mWidth[widths.mCount++] = 4;
    // The checks include the operating system's support for the wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        widths.mWidth[widths.mCount++] = 8;
    if (__builtin_cpu_supports("avx512f"))
        widths.mWidth[widths.mCount++] = 16;
#endif
    return widths;
}

}  // namespace

bool WidthSet::Contains(int width) const
{
    for (int i = 0; i < mCount; ++i)
        if (mWidth[i] == width)
            return true;
    return false;
}

const WidthSet& SupportedWidths()
{
    static const WidthSet widths = Detect();
    return widths;
}

GroupPlan::GroupPlan()
{
    Plan(SupportedWidths(), kScalar, false);
}

void GroupPlan::Plan(const WidthSet& widths, int width, bool doubles)
{
    const auto lanesPerVector = [doubles](int w) { return doubles ? w / 2 : w; };
    // The widest width allowed, and the largest group it gives.
    int widest = kScalar;
    for (int i = 0; i < widths.mCount; ++i)
        if (widths.mWidth[i] <= width)
            widest = widths.mWidth[i];
    // For example, a widest width of 8 allows groups of 16 lanes in floats but 8 in doubles.
    const int largest = widest > kScalar ? 2 * lanesPerVector(widest) : 1;

    for (int voices = 1; voices <= kMaxGroup; ++voices)
    {
        GroupShape& shape = mShape[voices];
        shape = GroupShape();
        if (voices == 1 || widest == kScalar)
            continue;
        // Voices beyond the largest group wait for the next one: 20 float voices at width 8 run as
        // 16, then 4.
        const int count = voices < largest ? voices : largest;
        // The fewest lanes that hold `count`; among equals, one vector rather than two.
        for (int i = 0; i < widths.mCount; ++i)
        {
            const int w = widths.mWidth[i];
            if (w == kScalar || w > widest)
                continue;
            const int single = lanesPerVector(w);
            const int lanes = count <= single ? single : 2 * single;
            if (count > lanes)
                continue;
            // With widths 4 and 8 in floats, 6 voices first get a pair of 4; width 8 also needs 8
            // lanes but in one vector, so it replaces the pair. For 3 voices, width 4 stays, since
            // 4 lanes beat 8.
            const bool better = shape.mWidth == kScalar || lanes < shape.mLanes ||
                                (lanes == shape.mLanes && lanes == single);
            if (better)
                shape = {count, w, lanes};
        }
    }
    mShape[0] = mShape[1];
}

int Resolve(int requested)
{
    const WidthSet& widths = SupportedWidths();
    if (requested == kAutomatic)
        return widths.Widest();
    // A request between widths rounds down, 12 to 8 where AVX2 is present; a negative one matches
    // nothing and stays scalar.
    int chosen = kScalar;
    for (int i = 0; i < widths.mCount; ++i)
        if (widths.mWidth[i] <= requested)
            chosen = widths.mWidth[i];
    return chosen;
}

int RequestedFromEnvironment()
{
    const char* value = std::getenv(kWidthVariable);
    if (value == nullptr || *value == '\0' || std::strcmp(value, "auto") == 0)
        return kAutomatic;
    if (std::strcmp(value, "scalar") == 0)
        return kScalar;
    char* end = nullptr;
    const long width = std::strtol(value, &end, 10);
    // Rejects text without digits, trailing characters such as "8x", and values out of range,
    // before the cast to int. A number like 12 passes and is left for Resolve to round.
    if (end == value || *end != '\0' || width < 1 || width > kMaxWidth)
        return kAutomatic;
    return static_cast<int>(width);
}

}  // namespace Lanes
}  // namespace TarnixEngine
