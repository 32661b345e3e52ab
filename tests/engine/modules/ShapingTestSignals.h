#pragma once
// Hand-built signals that stand in for the engine's other modules in the voice-shaping tests.

#include "engine/types/EngineTypes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TarnixEngine {
namespace Testing {

// A producer-owned buffer of history + block floats and its record.
class TestSignal
{
public:
    explicit TestSignal(int rateFlag = 0, float value = 0.0f) : mBuffer(kSignalBufferSize, value)
    {
        mSignal.mRateFlag = rateFlag;
        mSignal.mData = mBuffer.data() + kHistory;
    }
    TestSignal(const TestSignal&) = delete;
    TestSignal& operator=(const TestSignal&) = delete;

    ModulationSignal* Get() { return &mSignal; }
    float* Block() { return mSignal.mData; }
    void Fill(float value) { std::fill(mBuffer.begin(), mBuffer.end(), value); }

private:
    std::vector<float> mBuffer;
    ModulationSignal mSignal;
};

// A gate signal over its own gate state.
class TestGate
{
public:
    TestGate()
    {
        mSignal.mRateFlag = 1;
        mSignal.mData = mData;
        mSignal.mKind = SignalKind::Gate;
        mSignal.mGateState = &mState;
    }
    TestGate(const TestGate&) = delete;
    TestGate& operator=(const TestGate&) = delete;

    ModulationSignal* Get() { return &mSignal; }
    GateState& State() { return mState; }

private:
    float mData[kSignalBufferSize] = {};
    GateState mState;
    ModulationSignal mSignal;
};

// A sine generator that writes whole blocks.
class SineWriter
{
public:
    SineWriter(double frequency, double sampleRate, float amplitude)
        : mStep(2.0 * M_PI * frequency / sampleRate), mAmplitude(amplitude)
    {
    }
    void Write(float* block, int count)
    {
        for (int j = 0; j < count; ++j)
        {
            block[j] = mAmplitude * static_cast<float>(std::sin(mPhase));
            mPhase += mStep;
        }
    }

private:
    double mPhase = 0.0;
    double mStep;
    float mAmplitude;
};

inline float PeakOf(const std::vector<float>& samples, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

inline double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

}  // namespace Testing
}  // namespace TarnixEngine
