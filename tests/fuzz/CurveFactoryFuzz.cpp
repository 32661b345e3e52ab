// Feeds arbitrary text to the knob-curve factory as a curve tag. Every tag must either throw the
// factory's CException or give a curve that is finite everywhere on the knob: its map at every
// position of 0..1, its inverse at every output of 0..1 and at the map's own outputs, and the
// conversions of a Mapping over the parameter range 0..1 and over -100..100.

#include "basictools/CException.h"
#include "basictools/mapping/Mapping.h"
#include "basictools/mapping/MappingTools.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Meridane;
using namespace Meridane::MappingTools;

namespace {

constexpr size_t kMaxTagLength = 256;
constexpr int kSteps = 64;

void Check(bool finite, const std::string& tag, const char* what, float at)
{
    if (finite)
        return;
    std::fprintf(stderr, "Curve %s: %s not finite at %g\n", tag.c_str(), what, at);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnixFuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxTagLength)
        return 0;
    const std::string tag(reinterpret_cast<const char*>(data), size);
    // The uncached factory: the cache would keep every tag tried for the rest of the run.
    std::unique_ptr<IPotardMapping> curve;
    try
    {
        curve = MakePotardMapping(tag);
    }
    catch (const CException&)
    {
        return 0;
    }

    const Mapping unit(0.0f, 1.0f, curve.get());
    const Mapping wide(-100.0f, 100.0f, curve.get());
    for (int i = 0; i <= kSteps; ++i)
    {
        const float x = static_cast<float>(i) / kSteps;
        const float y = curve->Map(x);
        Check(std::isfinite(y), tag, "Map", x);
        Check(std::isfinite(curve->InverseMap(x)), tag, "InverseMap", x);
        Check(std::isfinite(curve->InverseMap(y)), tag, "InverseMap of Map", x);
        for (const Mapping* mapping : {&unit, &wide})
        {
            const float value = mapping->NormalizedToValue(x);
            Check(std::isfinite(value), tag, "NormalizedToValue", x);
            const float back = mapping->ValueToNormalized(value);
            Check(back >= 0.0f && back <= 1.0f, tag, "ValueToNormalized", x);
        }
    }
    return 0;
}
