/*
 * Turns an easing name into a number and evaluates the curve with that number, each curve running
 * from 0 at t = 0 to 1 at t = 1.
 */
#include "jucemeridanelib/widgets/layout/Easing.h"

#include <array>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// A name's position is its case number in Ease, so both must change together.
constexpr std::array<const char*, 13> kEasingNames = {"Linear",     "InQuad",  "OutQuad",
                                                      "InOutQuad",  "InCubic", "OutCubic",
                                                      "InOutCubic", "InQuart", "OutQuart",
                                                      "InOutQuart", "InQuint", "OutQuint",
                                                      "InOutQuint"};

}  // namespace

// The match is exact, including case; an unknown or empty name gives 0, the linear curve.
int GetEasingType(const std::string& name)
{
    for (std::size_t i = 0; i < kEasingNames.size(); ++i)
        if (name == kEasingNames[i])
            return static_cast<int>(i);
    return 0;
}

// t is not clamped. The InOut curves join two halves at t = 0.5, where both give 0.5; case 3 gives
// 0.125 at 0.25 and 0.875 at 0.75.
float Ease(int type, float t)
{
    const float u = t - 1.0f;
    switch (type)
    {
    case 1:
        return t * t;
    case 2:
        return (2.0f - t) * t;
    case 3:
        return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
    case 4:
        return t * t * t;
    case 5:
        return u * u * u + 1.0f;
    case 6:
        return t < 0.5f ? 4.0f * t * t * t : u * (2.0f * t - 2.0f) * (2.0f * t - 2.0f) + 1.0f;
    case 7:
        return t * t * t * t;
    case 8:
        return 1.0f - u * u * u * u;
    case 9:
        return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
    case 10:
        return t * t * t * t * t;
    case 11:
        return u * u * u * u * u + 1.0f;
    case 12:
        return t < 0.5f ? 16.0f * t * t * t * t * t : 16.0f * u * u * u * u * u + 1.0f;
    default:
        return t;
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
