#pragma once
// Slow sine oscillator that swings the chorus taps.
//
// Step() advances the phase once per sample and returns the sine (-1..1), read by linear
// interpolation from a table that is either shared (the engine's sine table, not owned) or
// built by the oscillator itself. ExpFactor() turns the last value into about
// 4^(depth * value) through an interpolated 8192-point table, so the tap delays swing
// exponentially without calling a power function per sample.
//
// Init and Free allocate and release and run at set-up; Step, ExpFactor and SetRate run on the
// audio thread.

#include <memory>

namespace TarnixEngine {

struct ChorusOscillatorCommand
{
    float mRate = 0.1f;  // Hz
    float mSampleRate = 44100.0f;
    int mSamplesPerCall = 1;
    int mTableLength = 0;           // points of the shared table, without its closing point
    const float* mTable = nullptr;  // shared sine table of mTableLength + 1 points, or null
};

class ChorusOscillator
{
public:
    static constexpr int kSetRate = 113;  // command code of SetRate
    static constexpr int kSineLength = 8192;
    static constexpr int kExpLength = 8192;
    static constexpr float kMinimumRate = 1e-6f;

    ChorusOscillator() = default;
    ChorusOscillator(const ChorusOscillator&) = delete;
    ChorusOscillator& operator=(const ChorusOscillator&) = delete;

    // Takes the command's table when it has one, else builds its own 8192-point sine; builds
    // the exponential table; rate 0.1 Hz, phase 0. Returns 0, or 1 after freeing what it owns
    // when an allocation fails.
    int Init(const ChorusOscillatorCommand& command);
    void SetSampleRate(float sampleRate);

    // Code kSetRate: rate = the command's rate, at least 1e-6 Hz and at most half the sample
    // rate (a non-finite rate is ignored). Other codes do nothing.
    void SetRate(const ChorusOscillatorCommand& command, int code);

    float Step();
    float ExpFactor(float depth) const;

    float GetRate() const { return mRate; }
    float GetPhase() const { return mPhase; }
    float GetLastValue() const { return mLastValue; }

    void Free();

private:
    float mSampleRate = 44100.0f;
    float mInverseSampleRate = 1.0f / 44100.0f;
    float mStepFactor = 1.0f / 44100.0f;  // samples per call / sample rate
    float mPhase = 0.0f;                  // in table points
    int mTableLength = kSineLength;       // T
    const float* mTable = nullptr;        // T + 1 points
    std::unique_ptr<float[]> mOwnTable;
    float mRate = 0.1f;
    int mSamplesPerCall = 1;
    float mLastValue = 0.0f;
    std::unique_ptr<float[]> mExpTable;  // entry i = 4^((2i - 8190) / 8190)
};

}  // namespace TarnixEngine
