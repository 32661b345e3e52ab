#pragma once
// Records, codes and tables shared by every part of the synthesis engine.
//
// Modules exchange signals through `ModulationSignal` records that point into buffers the
// producing module owns; each buffer keeps kHistory samples in front of the current block so
// that consumers can read the end of the previous block at data[-1] .. data[-kHistory].
// Everything here runs on the thread that calls CTarnix::Process; nothing locks.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace TarnixEngine {

constexpr int kMaxVoices = 32;  // voice slots; the active count (1..32) is a setting
constexpr int kBlockSize = 44;  // frames per engine block
constexpr int kHistory = 9;     // history samples kept in front of every signal block
constexpr int kSignalBufferSize = kHistory + kBlockSize;

// A voice index from outside brought into 0 .. kMaxVoices - 1.
constexpr int ClampVoice(int voice)
{
    return std::min(std::max(voice, 0), kMaxVoices - 1);
}

// x limited to lo .. hi, where anything that is not at least lo, NaN included, becomes lo
// (std::clamp would let a NaN through).
template <typename T>
constexpr T SafeClamp(T x, T lo, T hi)
{
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}
constexpr float ClampUnit(float x)
{
    return SafeClamp(x, 0.0f, 1.0f);
}

// Voice state codes handed to per-voice modules once per block.
constexpr int kVoicePlaying = 16;
constexpr int kVoiceIdle = 18;

// Slots of a multi-slot module input.
constexpr int kInputSlots = 6;

// The smoothing of the slow analogue drift of the oscillators' pitch and the filter's cutoff,
// until a drift message sets it.
constexpr float kDriftCoefficient = 0.000002f;

// A motion-curve point holds a parameter value (0..1) minus 0.5. Points are limited to this
// range wherever they are stored, NaN becoming the minimum, because a curve feeds modulation
// routes whose destinations (the filter's resonance, for one) overflow on huge values.
constexpr float kCurvePointMin = -0.5f;
constexpr float kCurvePointMax = 0.5f;
inline float ClampCurvePoint(float point)
{
    return SafeClamp(point, kCurvePointMin, kCurvePointMax);
}

struct GateState
{
    int32_t mGate = 0;       // 1 from a voice start until its release
    int32_t mRetrigger = 0;  // start on an already open gate, or release in the same block
    int32_t mReleased = 0;   // released in this block
};

enum class SignalKind : int32_t
{
    Ordinary = 0,
    OscillatorSync = 1,  // data are per-sample integer phase positions
    Gate = 2
};

struct ModulationSignal
{
    int32_t mRateFlag = 0;   // 1: one value per block at data[0] (data[-1] = previous)
                             // 0: kBlockSize samples at data[0..43] after the history
    float* mData = nullptr;  // the current block inside the producer's buffer
    int32_t mHistoryLength = kHistory;
    int32_t mBlockLength = kBlockSize;
    GateState* mGateState = nullptr;  // gate signals only
    SignalKind mKind = SignalKind::Ordinary;
    // Oscillator sync signals also carry the master's frequency and period.
    float mFrequency = 0.0f;
    float mPeriod = 0.0f;
};

// The record that carries every engine message; all fields are 32-bit, in this order.
struct EngineMessage
{
    float mSampleRate = 0.0f;
    int32_t mVoiceCount = 0;
    int32_t mSwitch = 0;
    int32_t mNote = 0;
    int32_t mVelocity = 0;
    int32_t mPlayMode = 0;
    int32_t mLegatoMode = 0;
    float mEnvelope[6] = {};
    int32_t mVoice = 0;
    int32_t mKeybOsc3 = 0;
    int32_t mKeybOsc2 = 0;
    float mPulseWidth = 0.0f;
    float mValue = 0.0f;
    int32_t mSemitones = 0;
    int32_t mWaveSaw = 0;
    int32_t mWavePulse = 0;
    int32_t mWaveTriangle = 0;
    int32_t mWaveSawTriangle = 0;
    int32_t mRange = 0;
    int32_t mSync = 0;
    int32_t mVoiceOption = 0;
    float mEmphasis = 0.0f;
    float mCutoff = 0.0f;
    int32_t mFlag = 0;
    float mBend = 0.0f;
    float mController = 0.0f;
    float mPressure = 0.0f;
    float mModulationMix = 0.0f;
    float mGlideTime = 0.0f;
    int32_t mIndex = 0;
    float mLevel = 0.0f;
    int32_t mOscModulation = 0;
    float mAmount = 0.0f;
    float mAmount2 = 0.0f;
    float mMix = 0.0f;
    float mRate = 0.0f;
    int32_t mType = 0;
    int32_t mTempoSync = 0;
    float mTempo = 0.0f;
    float mTempoFactor = 0.0f;
    int32_t mArpOn = 0;
    int32_t mArpHold = 0;
    float mTime = 0.0f;
    int32_t mArpOctaves = 0;
    int32_t mArpRepeats = 0;
    int32_t mArpMode = 0;
};
static_assert(sizeof(EngineMessage) == 51 * 4, "EngineMessage fields are all 32-bit");

// Tables the engine core builds once at initialisation and hands to the modules.
struct SemitoneTable
{
    static constexpr int kSize = 241;
    static constexpr int kCentre = 120;
    float mRatio[kSize];  // entry i = 2^((i - 120) / 12)
};

struct SineTable
{
    static constexpr int kSize = 8192;
    float mValue[kSize + 1];  // entry k = sin(2 pi k / 8192); entry 8192 == entry 0
};

void BuildSemitoneTable(SemitoneTable& table);
void BuildSineTable(SineTable& table);

// One-pole smoothing coefficient for a time constant in milliseconds at a sample rate.
double SmoothingCoefficient(double timeMs, double sampleRate);

// Chaotic logistic map x := 4 r x (1 - x) in double, used for analogue drift. When
// `avoidFixedPoints` is set, an exact 0 becomes 0.000001 and an exact 1 becomes 0.999999.
struct LogisticMap
{
    double mX;
    double mR;
    bool mAvoidFixedPoints;

    LogisticMap(double start, double r, bool avoidFixedPoints = false)
        : mX(start), mR(r), mAvoidFixedPoints(avoidFixedPoints)
    {
    }

    double Next()
    {
        mX = 4.0 * mR * mX * (1.0 - mX);
        if (mAvoidFixedPoints)
        {
            if (mX == 0.0)
                mX = 0.000001;
            else if (mX == 1.0)
                mX = 0.999999;
        }
        return mX;
    }
};

}  // namespace TarnixEngine
