#pragma once
// The engine's one low-frequency oscillator, shared by all voices. It produces one control
// value per block (data[0]; data[-1] holds the previous block's value) from a free rate in Hz
// or from the host tempo (division x tempo / 60 for a division >= 0, tempo / (60 x |division|)
// for a negative one).
//
// Waveforms: 64 sine (-1..1), 65 square (0 or 1), 66 saw up (-1..1), 67 saw down (1..-1),
// 68 triangle (-1..1), 69 noise (a new chaotic value every block, 0..1), 70 sample and hold
// (a chaotic value held for one period, 0..1). The ramp, square and triangle waves come from
// one ramp engine whose falling and rising halves split the period by the shape (0.5, or 0
// for the saws).
//
// Its rate and amount can be modulated per voice through six slots each; both sums are
// averaged over the voices currently held. The rate is multiplied by 256^sum, the amount by
// 10^(3 x sum), reached with an 8 ms smoothing.
//
// Owned by the engine core; every operation runs on the audio thread. Buffers are allocated
// by Init only.

#include "engine/modules/RouteSlots.h"
#include "engine/modules/SignalBank.h"
#include "engine/types/EngineTypes.h"

#include <memory>

namespace TarnixEngine {

struct LfoCommand
{
    int32_t mWaveform = 64;
    float mRate = 0.1f;  // Hz
    int32_t mBlockLength = kBlockSize;
    int32_t mHistoryLength = kHistory;
    int32_t mState = kVoiceIdle;
    int32_t mVoiceCount = kMaxVoices;
    int32_t mVoice = 0;
    int32_t mSync = 0;
    float mTempo = 120.0f;   // BPM
    float mDivision = 1.0f;  // steps per beat, or negated beats per step
    int32_t mSineTableLength = 0;
    const float* mSineTable = nullptr;  // length + 1 entries, the last equal to the first
};

class Lfo
{
public:
    static constexpr int kWaveSine = 64;
    static constexpr int kWaveSquare = 65;
    static constexpr int kWaveSawUp = 66;
    static constexpr int kWaveSawDown = 67;
    static constexpr int kWaveTriangle = 68;
    static constexpr int kWaveNoise = 69;
    static constexpr int kWaveSampleAndHold = 70;

    // Command numbers of HandleCommand (5 is also the Init code that takes the sizes).
    static constexpr int kCommandSettings = 1;    // mWaveform, mRate, mTempo, mDivision, mSync
    static constexpr int kCommandVoiceState = 4;  // mVoice, mState
    static constexpr int kCommandVoiceCount = 5;  // mVoiceCount, limited to 1..32

    // Inputs of Connect / Disconnect (six slots per voice each).
    static constexpr int kInputRate = 80;
    static constexpr int kInputAmount = 81;

    Lfo() = default;
    ~Lfo();
    Lfo(const Lfo&) = delete;
    Lfo& operator=(const Lfo&) = delete;

    // With code 5 takes block length, history and voice limit from the command, else 44, 12
    // and 32. Uses the command's sine table when it has one, else builds its own. Returns 0,
    // or 1 on allocation failure.
    int Init(const LfoCommand& command, int code, int sampleRate);
    void SetSampleRate(float sampleRate);
    void Free();

    void HandleCommand(const LfoCommand& command, int code);

    ModulationSignal* GetSource();
    void ReleaseSource();

    // Returns 0, or 1 when the input is unknown or all six slots of the voice are taken.
    int Connect(int input, const ModulationSignal* signal, int voice, int key);
    void Disconnect(int input, int voice, int key);

    void Process();

private:
    void ComputeSmoothing();

    float mSampleRate = 44100.0f;
    float mSamplesPerMs = 44.1f;
    float mInverseRate = 1.0f / 44100.0f;

    int mVoiceLimit = kMaxVoices;
    int mBlockLength = kBlockSize;
    int mHistory = 12;

    int mHeldCount = 0;
    float mInverseHeld = 1.0f;
    int32_t mHeld[kMaxVoices] = {};

    int mTableLength = 0;
    int mTableMask = 0;  // length - 1
    const float* mTable = nullptr;
    std::unique_ptr<SineTable> mOwnTable;

    float mRateParameter = 0.1f;
    float mRate = 0.1f;
    float mPeriod = 10.0f;
    float mShape = 0.5f;
    int32_t mWaveform = kWaveSine;
    int mPhaseStepLength = kBlockSize;
    int32_t mSquare = 0;
    double mRampEnd = -1.0;
    double mRampFloor = -1.0;
    double mDownSlope = 0.4;
    double mUpSlope = 0.4;
    float mPhase = 0.0f;
    int mPhaseIndex = 0;
    double mRamp = 0.0;
    double mTriangle = 0.0;
    float mHeldValue = 0.0f;
    double mRandom = 0.1;
    double mRandomFactor = 0.9999999;
    float mStepTime = 0.0f;
    float mStepPeriod = 0.1f;
    float mRateSum = 0.0f;
    float mAmountFactor = 1.0f;

    int32_t mNeedsClear = 0;
    int32_t mActive = 0;
    int32_t mConsumers = 0;
    int32_t mRecompute = 0;

    float mAmplitude = 1.0f;
    float mSmoothing = 0.0f;

    int32_t mSync = 0;
    float mDivision = 1.0f;
    float mTempo = 120.0f;

    RouteSlots mRateRoutes[kMaxVoices];
    RouteSlots mAmountRoutes[kMaxVoices];

    SignalBank<1> mOutput;  // one output for every voice
};

}  // namespace TarnixEngine
