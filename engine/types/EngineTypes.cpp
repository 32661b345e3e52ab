/*
 * Fills the ratio and sine tables and derives the one-pole coefficient, working in double and
 * rounding only the results stored as float.
 */
#include "engine/types/EngineTypes.h"

#include <cmath>

namespace TarnixEngine {

void BuildSemitoneTable(SemitoneTable& table)
{
    const double r = std::pow(2.0, 1.0 / 12.0);
    for (int i = 0; i < SemitoneTable::kSize; ++i)
        table.mRatio[i] = static_cast<float>(std::pow(r, i - SemitoneTable::kCentre));
}

void BuildSineTable(SineTable& table)
{
    // The phase runs from 0 to 2 pi, both ends held as floats.
    const double start = 0.0;
    const double end = static_cast<float>(2.0 * M_PI);
    for (int k = 0; k < SineTable::kSize; ++k)
    {
        const double phase = (end - start) * k / SineTable::kSize + start;
        table.mValue[k] = static_cast<float>(std::sin(phase));
    }
    table.mValue[SineTable::kSize] = table.mValue[0];
}

double SmoothingCoefficient(double timeMs, double sampleRate)
{
    // The product is the time constant in samples: 10 ms at 44100 Hz gives 441, so the coefficient
    // is about 0.00226.
    return 1.0 - std::exp(-1.0 / (timeMs * sampleRate * 0.001));
}

}  // namespace TarnixEngine
