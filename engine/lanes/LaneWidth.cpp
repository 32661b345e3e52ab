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

int Resolve(int requested)
{
    const WidthSet& widths = SupportedWidths();
    if (requested == kAutomatic)
        return widths.Widest();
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
    if (end == value || *end != '\0' || width < 1 || width > kMaxWidth)
        return kAutomatic;
    return static_cast<int>(width);
}

}  // namespace Lanes
}  // namespace TarnixEngine
