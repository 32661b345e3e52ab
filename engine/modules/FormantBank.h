#pragma once
// Five parallel band-pass filters per channel, the sound-producing half of the formant filter.
//
// Each band is the constant-peak-gain band-pass of the Audio EQ Cookbook at its centre
// frequency, with a bandwidth value counted in tenths of an octave. Coefficient targets are
// computed once per block; the running coefficients move halfway to them at each block. The
// mixed band output (band gains 5, 3, 1.8, 1.08, 0.648 times the mix) is added to
// (1 - mix) x the dry signal; the mix glides by 1 % of the distance per block.
//
// Everything runs on the audio thread; nothing allocates.

namespace TarnixEngine {

class FormantBank
{
public:
    static constexpr int kBands = 5;

    FormantBank();

    void SetSampleRate(float sampleRate);
    void SetMixTarget(float mix) { mMixTarget = mix; }
    float GetMixTarget() const { return mMixTarget; }
    float GetMix() const { return mMix; }

    void SetBandwidth(float bandwidth);  // every band
    float GetBandwidth() const { return mBandwidth[0]; }

    // Sets band k's centre (limited to 10 Hz .. 0.45 x the sample rate) and recomputes its
    // coefficient targets.
    void SetCentre(int band, float frequency);
    float GetCentre(int band) const { return mCentre[band]; }

    // Zeroes the filter memories of every band (the coefficients and the mix stay).
    void ClearState();

    // In place is allowed.
    void Process(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                 int frames);

private:
    struct Coefficients
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    struct State
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    void ComputeTargets(int band);

    float mMixTarget = 0.5f;
    float mMix = 0.5f;
    float mSampleRate = 44100.0f;
    float mInverseSampleRate = 1.0f / 44100.0f;
    float mCentre[kBands];
    float mBandwidth[kBands];
    Coefficients mTarget[kBands];
    Coefficients mCurrent[kBands];
    State mState[kBands][2];
};

}  // namespace TarnixEngine
