/*
 * Runs a stereo signal through five parallel band-pass biquads and mixes their weighted sum with
 * the dry input. Setters change only stored values and targets; Process glides the mix and the
 * coefficients towards them once per call, then holds both steady for the whole run. A new sample
 * rate or bandwidth reaches a band only at its next SetCentre, which recomputes the targets.
 * Before a band's first SetCentre its targets are zero and it stays silent.
 */
#include "engine/modules/FormantBank.h"

#include <cmath>

namespace TarnixEngine {

namespace {
constexpr float kBandGain[FormantBank::kBands] = {5.0f, 3.0f, 1.8f, 1.08f, 0.648f};
// The cookbook formula takes ln 2 / 2 per octave; the further division by ten is there because
// widths are stored in tenths, so 5.05 means 0.505 octave.
constexpr double kTenthOctave = 0.03465736;  // ln 2 / 20
constexpr int kChunk = 64;

// Turns magnitudes up to 1e-27 into exactly 0, because the recursion fades towards zero in silence
// and denormal floats can slow the arithmetic badly.
float FlushState(float s)
{
    s = (s + 1e-28f) - 1e-28f;
    return std::fabs(s) <= 1e-27f ? 0.0f : s;
}
}  // namespace

FormantBank::FormantBank()
{
    for (int k = 0; k < kBands; ++k)
    {
        mCentre[k] = 20.0f;
        mBandwidth[k] = 0.5f;
    }
}

void FormantBank::SetSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f)
        return;
    mSampleRate = sampleRate;
    mInverseSampleRate = 1.0f / sampleRate;
}

void FormantBank::ClearState()
{
    for (auto& band : mState)
        for (State& st : band)
            st = State();
}

void FormantBank::SetBandwidth(float bandwidth)
{
    for (float& b : mBandwidth)
        b = bandwidth;
}

void FormantBank::SetCentre(int band, float frequency)
{
    if (band < 0 || band >= kBands)
        return;
    // The cap stays below half the sample rate, where sin(w) reaches 0 and ComputeTargets would
    // divide by it; at 44100 Hz it is 19845 Hz. The negated test below also sends a NaN to 10 Hz.
    const float highest = 0.45f * mSampleRate;
    if (!(frequency >= 10.0f))
        frequency = 10.0f;
    else if (frequency > highest)
        frequency = highest;
    mCentre[band] = frequency;
    ComputeTargets(band);
}

void FormantBank::ComputeTargets(int band)
{
    const float w = 2.0f * static_cast<float>(M_PI) * mCentre[band] * mInverseSampleRate;
    const float s = std::sin(w);
    // At 1000 Hz, 44100 Hz and a width of 5.05, w is about 0.142 and alpha about 0.025, giving b0
    // of about 0.0245 and a2 of about 0.951.
    const float alpha = s * static_cast<float>(std::sinh(kTenthOctave * mBandwidth[band] * w / s));
    const float n = 1.0f / (1.0f + alpha);
    Coefficients& t = mTarget[band];
    t.b0 = alpha * n;
    t.b1 = 0.0f;
    t.b2 = -alpha * n;
    t.a1 = -2.0f * std::cos(w) * n;
    t.a2 = (1.0f - alpha) * n;
}

void FormantBank::Process(const float* leftIn, const float* rightIn, float* leftOut,
                          float* rightOut, int frames)
{
    for (auto& band : mState)
        for (State& st : band)
        {
            st.x1 = FlushState(st.x1);
            st.x2 = FlushState(st.x2);
            st.y1 = FlushState(st.y1);
            st.y2 = FlushState(st.y2);
        }
    // The glide counts calls, not samples: from 0.5 towards 1 the first call gives 0.505 whatever
    // `frames` is, so splitting a block into several calls would speed it up.
    mMix += (mMixTarget - mMix) * 0.01f;
    float gain[kBands];
    for (int band = 0; band < kBands; ++band)
    {
        Coefficients& c = mCurrent[band];
        const Coefficients& t = mTarget[band];
        // Two calls leave a quarter of the distance. The stable region of a1 and a2 is convex, so
        // a point halfway between two stable pairs is stable too.
        c.b0 += (t.b0 - c.b0) * 0.5f;
        c.b1 += (t.b1 - c.b1) * 0.5f;
        c.b2 += (t.b2 - c.b2) * 0.5f;
        c.a1 += (t.a1 - c.a1) * 0.5f;
        c.a2 += (t.a2 - c.a2) * 0.5f;
        gain[band] = mMix * kBandGain[band];
    }
    const float dry = 1.0f - mMix;
    const float* input[2] = {leftIn, rightIn};
    float* output[2] = {leftOut, rightOut};

    // The engine hands whole blocks; longer runs go through the same path in chunks so that
    // in-place processing reads every input sample before its output overwrites it.
    float accumulator[kChunk];
    for (int start = 0; start < frames; start += kChunk)
    {
        const int count = frames - start < kChunk ? frames - start : kChunk;
        // The left chunk is written before the right one is read, so leftOut may be leftIn but
        // must not overlap rightIn.
        for (int channel = 0; channel < 2; ++channel)
        {
            const float* in = input[channel] + start;
            for (int k = 0; k < count; ++k)
                accumulator[k] = 0.0f;
            for (int band = 0; band < kBands; ++band)
            {
                const Coefficients& c = mCurrent[band];
                // The memories carry over between chunks, so 150 frames run as 64, 64 and 22
                // without a seam.
                State& st = mState[band][channel];
                for (int k = 0; k < count; ++k)
                {
                    const float x = in[k];
                    const float y =
                        c.b0 * x + c.b1 * st.x1 + c.b2 * st.x2 - c.a1 * st.y1 - c.a2 * st.y2;
                    st.x2 = st.x1;
                    st.x1 = x;
                    st.y2 = st.y1;
                    st.y1 = y;
                    accumulator[k] += gain[band] * y;
                }
            }
            float* out = output[channel] + start;
            for (int k = 0; k < count; ++k)
                out[k] = dry * in[k] + accumulator[k];
        }
    }
}

}  // namespace TarnixEngine
