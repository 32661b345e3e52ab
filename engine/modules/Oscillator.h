#pragma once
// Band-limited analogue-style oscillator, one per oscillator slot of the engine (numbered 1-3).
//
// For every voice it renders one block of kBlockSize samples per Process call from one phase:
// a falling ramp (heard as a sawtooth), a two-level pulse of variable width and a triangle
// obtained by integrating a band-limited slope signal. Discontinuities are band-limited by
// adding the stored step tables (OscillatorStepTables.h) at sub-sample resolution. The
// rendering runs ahead of the output by a lookahead of two blocks: an edge is committed a few
// samples after it is detected (so that a hard-sync reset can pre-empt it), and its step is
// then inserted into samples that have not been read yet.
//
// Analogue behaviour: a chaotic start phase at every voice start, a slow random pitch drift per
// oscillator and a small per-cycle jitter of period and pulse amplitude. All randomness comes
// from generators seeded by the oscillator number, so a render repeats exactly.
//
// Outputs, per voice: an audio ModulationSignal (kOutputAudio) and a sync signal
// (kOutputSync) whose data are 32-bit integer phase positions (see SyncPositions) plus the
// oscillator's frequency and period. Inputs, per voice: a sync master, an FM source, a pitch
// bend source and up to kInputSlots pitch and width routes.
//
// Threading: Init, SetSampleRate and Free run on the engine's set-up path; everything else,
// including HandleCommand, Connect and GetSource, runs on the audio thread between or inside
// blocks. Nothing here allocates after Init, locks or throws.

#include "engine/types/EngineTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TarnixEngine {

struct OscillatorStepTable;

// One record shared by the engine's three oscillators; the engine fills the fields a command
// reads before each call.
struct OscillatorCommand
{
    int32_t mVoiceCount = kMaxVoices;   // command 11
    int32_t mVoice = 0;                 // commands 3, 10, 14 (clamped to 0..31)
    float mFrequency = 0.0f;            // command 3, Hz
    float mWidth = 0.0f;                // command 3, base pulse width
    int32_t mState = kVoiceIdle;        // command 3
    int32_t mRampFlag = 0;              // command 10
    int32_t mPulseFlag = 0;             // command 10
    int32_t mTriangleFlag = 0;          // command 10
    int32_t mSawTriangleFlag = 0;       // command 10
    int32_t mSyncMode = 0;              // command 3: 0 off, 1 hard sync
    float mDriftCoefficient = 0.0f;     // command 6
    float mDriftAmount = 0.0f;          // command 6
    float mFmAmount = 0.0f;             // command 14
    float mBendRange = 0.0f;            // command 13, octaves
    int32_t mConstantFlag = 0;          // command 3: 1 while the oscillator runs in its low range
    int32_t mSharedFlag = 0;            // command 15
    int32_t mInvertedFlag = 0;          // command 10 (inverted ramp); at Init the pulse polarity
    int32_t mSineTableSize = 0;         // Init
    const float* mSineTable = nullptr;  // Init; null: the oscillator builds its own
    const float* mSemitoneTable = nullptr;  // Init; null: the oscillator builds its own
    int32_t mSemitoneTableSize = 0;         // Init; the centre index is size / 2
};

class Oscillator
{
public:
    // Command numbers of HandleCommand.
    static constexpr int kCommandVoice = 3;
    static constexpr int kCommandDrift = 6;
    static constexpr int kCommandWaveform = 10;
    static constexpr int kCommandVoiceCount = 11;
    static constexpr int kCommandBendRange = 13;
    static constexpr int kCommandFmAmount = 14;
    static constexpr int kCommandShared = 15;
    static constexpr int kCommandFreeRunOn = 16;
    static constexpr int kCommandFreeRunOff = 17;

    // Inputs of Connect / Disconnect.
    static constexpr int kInputSync = 7;
    static constexpr int kInputFm = 9;
    static constexpr int kInputBend = 10;
    static constexpr int kInputPitch = 11;
    static constexpr int kInputWidth = 12;

    // Outputs of GetSource / ReleaseSource.
    static constexpr int kOutputAudio = 6;
    static constexpr int kOutputSync = 7;

    // Sync positions that are not in use; they never satisfy the sync test.
    static constexpr int32_t kSyncUnused = -300000;

    Oscillator();
    ~Oscillator();
    Oscillator(const Oscillator&) = delete;
    Oscillator& operator=(const Oscillator&) = delete;

    // Allocates every buffer and sets the defaults; 0 on success, 1 on an allocation failure
    // (everything allocated so far is freed). `number` (1-3) seeds the random generators.
    int Init(const OscillatorCommand& command, float sampleRate, int number);
    // Re-rates the oscillator: step table, smoothing coefficients; ring sizes, the history
    // length and the triangle's DC-filter poles keep their Init values.
    void SetSampleRate(float sampleRate);
    void Free();

    // Applies one command; returns 0, or the new bend range in semitones for command 13.
    int HandleCommand(const OscillatorCommand& command, int code);

    // 0 on success, 1 when the input is unknown, the voice is out of range or no slot is free.
    int Connect(int input, const ModulationSignal* signal, int voice, int key);
    void Disconnect(int input, int voice, int key);

    // The voice's audio or sync signal, counting one consumer; null for an unknown output.
    ModulationSignal* GetSource(int kind, int voice);
    void ReleaseSource(int kind, int voice);

    // Renders one block for all voices below the voice count.
    void Process();

    const float* GetSineTable() const { return mSineTable; }
    int GetSineTableSize() const { return mSineTableSize; }
    int GetBlockFrames() const { return kBlockSize; }
    int GetHistoryLength() const { return kHistory; }
    int GetStepFactor() const { return mStepFactor; }
    int GetCommitDelay() const { return mCommitDelay; }

    // Frequency ratio of a semitone offset, read from the semitone table by linear
    // interpolation; offsets beyond the table extrapolate from its end segments.
    float SemitoneRatio(float semitones) const;

    // The integer positions carried by a sync signal's data block.
    static int32_t* SyncPositions(const ModulationSignal& signal)
    {
        return reinterpret_cast<int32_t*>(signal.mData);
    }

    // Live Oscillator objects in the process.
    static int InstanceCount() { return sInstanceCount.load(); }

private:
    struct Voice;
    struct Input
    {
        const ModulationSignal* mSignal = nullptr;
        int mKey = -1;
    };

    static constexpr int kRingSize = 256;
    static constexpr int kRingMask = kRingSize - 1;
    static constexpr int kLookahead = 2 * kBlockSize;
    static constexpr int kModulationLength = kHistory + kBlockSize;

    void SelectStepTable(float sampleRate);
    void ResetVoice(int v);
    void RenderVoice(int v);
    void RenderPass(int v);
    // Renders samples j.. of the pass while only the phase moves (no control update due, no
    // triangle, no hard sync), an edge already detected waits out its delay, or a committed
    // edge's samples are rendered again; stops before the sample on which an edge is detected
    // or committed. Returns the next sample.
    int RenderQuietStretch(int v, int j);
    bool UpdateVoiceControl(int v, int j);
    void ApplyPeriod(int v);
    void ApplyCycleJitter(int v, double& h, double& m);
    void InsertStep(int v, int edgeIndex, double m, double h, double l, bool rampOn, bool pulseOn,
                    bool slopeOn);
    void GatherPitchModulation(int v);
    void GatherWidthModulation(int v);
    void WriteVoiceOutput(int v);
    void FillNoiseFloor(int v);
    void ClearOutputs();
    float* Ring(float* base, int v) const { return base + v * kRingSize; }
    int32_t* Ring(int32_t* base, int v) const { return base + v * kRingSize; }

    static std::atomic<int> sInstanceCount;

    bool mInitialised = false;
    int mNumber = 0;
    int mVoiceCount = kMaxVoices;
    int mPulsePolarity = 0;  // 1: the pulse alternates between 0 and -1 instead of +-0.5

    // Rate block and step-table selection.
    float mSampleRate = 44100.0f;
    const OscillatorStepTable* mStepTable = nullptr;
    const float* mStepRows = nullptr;  // the table by sub-step phase (OscillatorStepRows)
    int mStepRowStride = 0;
    int mStepFactor = 0;
    int mStepLength = 0;
    int mStepHalf = 0;
    int mCommitDelay = 0;
    float mLevelCoefficient = 0.0f;
    float mWidthCoefficient = 0.0f;
    double mTrianglePole = 0.0;     // normal range
    double mTrianglePoleLow = 0.0;  // low range

    // Tables (shared with the engine or owned).
    const float* mSineTable = nullptr;
    int mSineTableSize = 0;
    const float* mSemitoneTable = nullptr;
    int mSemitoneCentre = 0;
    std::unique_ptr<float[]> mOwnSineTable;
    std::unique_ptr<float[]> mOwnSemitoneTable;

    // Rings, kRingSize entries per voice.
    std::unique_ptr<float[]> mRampRing;
    std::unique_ptr<float[]> mPulseRing;
    std::unique_ptr<float[]> mSlopeRing;
    std::unique_ptr<float[]> mTriangleRing;
    std::unique_ptr<int32_t[]> mPositionRing;
    std::unique_ptr<float[]> mLatePeriodRing;
    std::unique_ptr<float[]> mLateWidthRing;
    std::unique_ptr<int32_t[]> mLatePositionRing;
    std::unique_ptr<int32_t[]> mLateHighRing;
    int mReadIndex = 0;

    // Output blocks: kHistory + kBlockSize per voice.
    std::unique_ptr<float[]> mAudioBlocks;
    std::unique_ptr<int32_t[]> mSyncBlocks;
    ModulationSignal mAudioSignal[kMaxVoices];
    ModulationSignal mSyncSignal[kMaxVoices];
    int mAudioConsumers[kMaxVoices] = {};
    int mSyncConsumers[kMaxVoices] = {};
    int mTotalConsumers = 0;
    bool mProcessing = false;
    bool mClearOnce = false;

    std::unique_ptr<Voice[]> mVoices;

    // Inputs per voice.
    Input mSyncInput[kMaxVoices];
    Input mFmInput[kMaxVoices];
    Input mBendInput[kMaxVoices];
    Input mPitchInputs[kMaxVoices][kInputSlots];
    Input mWidthInputs[kMaxVoices][kInputSlots];

    // Per-oscillator analogue state and settings.
    uint32_t mDriftState = 0;
    float mDriftValue = 0.0f;
    float mDriftCoefficient = kDriftCoefficient;
    float mDriftAmount = 1.0f;
    LogisticMap mJitterMap{0.0, 0.98, true};
    float mJitterValue = 0.0f;
    LogisticMap mRestartMap{0.0, 0.999, true};
    float mBendRange = 12.0f;
    bool mFreeRunning = false;
    bool mLowRange = false;
    bool mShared = false;
    float mWidthModulation = 0.0f;
    float mPitchModulation[kModulationLength] = {};  // index kHistory is the block start
    bool mPitchPerSample = false;
};

}  // namespace TarnixEngine
