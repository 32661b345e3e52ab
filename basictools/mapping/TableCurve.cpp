#include "basictools/mapping/TableCurve.h"

#include <cmath>

namespace Meridane {
namespace Straven {

namespace {

// The last point's index for a table of n steps; 0 when there is no usable step (n below 1,
// not a number, or too large to index).
int LastPoint(float n)
{
    if (!(n >= 1.0f) || n > 1073741824.0f)
        return 0;
    return static_cast<int>(n);
}

}  // namespace

float TableCurveMap(float x, const float* table, float n)
{
    if (x >= 1.0f)
        return 1.0f;
    if (!(x > 0.0f))
        return 0.0f;
    const int last = LastPoint(n);
    if (last == 0)
        return 0.0f;
    float position = x * n;
    if (position > static_cast<float>(last))
        position = static_cast<float>(last);
    int i = static_cast<int>(position);
    if (i >= last)
        i = last - 1;
    const float v = table[i] + (table[i + 1] - table[i]) * (position - static_cast<float>(i));
    const float range = table[last] - table[0];
    if (range == 0.0f)
        return 0.0f;
    return (v - table[0]) / range;
}

float TableCurveInverseMap(float y, const float* table, float n)
{
    if (y >= 1.0f)
        return 1.0f;
    if (!(y > 0.0f))
        return 0.0f;
    const int last = LastPoint(n);
    if (last == 0)
        return 0.0f;
    const float d = table[0] + y * (table[last] - table[0]);

    int step = 1;
    while (step * 2 <= last)
        step *= 2;
    int g = step;
    float best = std::fabs(d - table[g]);
    if (best == 0.0f)
        return static_cast<float>(g) / n;
    for (; step > 0; step /= 2)
    {
        if (g - step >= 0)
        {
            const float distance = std::fabs(d - table[g - step]);
            if (distance < best)
            {
                if (distance == 0.0f)
                    return static_cast<float>(g - step) / n;
                g -= step;
                best = distance;
                continue;
            }
        }
        if (g + step <= last)
        {
            const float distance = std::fabs(d - table[g + step]);
            if (distance < best)
            {
                if (distance == 0.0f)
                    return static_cast<float>(g + step) / n;
                g += step;
                best = distance;
            }
        }
    }
    if (d < table[g])
    {
        if (g == 0)
            return 0.0f;
        --g;
    }
    // Rounding can put d a hair above the last point; there is no cell beyond it.
    if (g >= last)
        return static_cast<float>(last) / n;
    return (static_cast<float>(g) + (d - table[g]) / (table[g + 1] - table[g])) / n;
}

}  // namespace Straven
}  // namespace Meridane
