/*
 * Runs each sample through a fourth-order recursive filter at twice the rate, bends both results
 * with the arctangent and filters them back down to one sample. Both filters' states persist per
 * voice between calls, so a voice's blocks must arrive in order, and a reset makes it start from
 * silence.
 */
#include "engine/modules/SoftClipper.h"

#include "engine/types/OversamplingCoefficients.h"

#include <cmath>

namespace TarnixEngine {

void SoftClipper::Reset()
{
    for (VoiceState& state : mVoices)
        state = VoiceState();
}

void SoftClipper::ResetVoice(int voice)
{
    if (voice >= 0 && voice < kMaxVoices)
        mVoices[voice] = VoiceState();
}

float SoftClipper::Arctan(float x)
{
    const float a = std::fabs(x);
    float y;
    if (a <= 1.0f)
    {
        y = a - a * a * (0.07079637f * a + 0.14380544f);
    }
    else
    {
        // Uses atan(a) = pi/2 - atan(1/a) to keep the polynomial's argument within 0..1. Both
        // branches give 0.7854 at a = 1, so the curve has no step there; a = 2 gives about 1.1156.
        const float u = 1.0f / a;
        y = 1.5707964f - u + u * u * (0.14380544f + 0.07079637f * u);
    }
    return x < 0.0f ? -y : y;
}

void SoftClipper::Process(float* block, int count, int voice)
{
    if (voice < 0 || voice >= kMaxVoices || block == nullptr)
        return;
    const OversamplingCoefficients& k = kOversamplingX2;
    float* in = mVoices[voice].mInterpolation;
    float* de = mVoices[voice].mDecimation;
    for (int j = 0; j < count; ++j)
    {
        const float x = block[j];

        // Transposed direct form run for the two sub-samples x and 0.
        const float y1 = k.b0 * x + in[0];
        const float y2 = k.b1 * x - k.a1 * y1 + in[1];
        // Each line reads only states not yet overwritten, so the in-place update depends on this
        // order.
        in[0] = k.b2 * x - k.a2 * y1 + in[2] - k.a1 * y2;
        in[1] = k.b1 * x - k.a3 * y1 + in[3] - k.a2 * y2;
        in[2] = k.b0 * x - k.a4 * y1 - k.a3 * y2;
        in[3] = -k.a4 * y2;

        const float c1 = Arctan(2.0f * y1);
        const float c2 = Arctan(2.0f * y2);

        // The same filter run for c1 and c2, keeping the second output.
        const float z1 = k.b0 * c1 + de[0];
        // z1 is not output, but the filter is recursive, so it still feeds z2 and the states.
        const float z2 = k.b1 * c1 - k.a1 * z1 + de[1] + k.b0 * c2;
        de[0] = k.b2 * c1 - k.a2 * z1 + de[2] + k.b1 * c2 - k.a1 * z2;
        de[1] = k.b1 * c1 - k.a3 * z1 + de[3] + k.b2 * c2 - k.a2 * z2;
        de[2] = k.b0 * c1 - k.a4 * z1 + k.b1 * c2 - k.a3 * z2;
        de[3] = k.b0 * c2 - k.a4 * z2;

        block[j] = z2;
    }
}

}  // namespace TarnixEngine
