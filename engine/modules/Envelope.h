#pragma once
// A bank of 32 contour generators, one per voice. The engine owns two banks: the filter
// envelope (kind 1, whose attack overshoots to 1.5 x peak) and the amplifier envelope (kind 2,
// overshoot 1.05).
//
// A voice's contour is started and stopped by its gate signal (a `ModulationSignal` of kind
// Gate pointing to the voice's `GateState`). Each stage is a one-pole glide towards a target
// that lies beyond the level where the stage ends:
//   Start    one block at the floor level after a trigger from rest;
//   Attack   towards peak x overshoot, ending at peak (peak = 1 + 0.45 x the level at trigger,
//            so a retrigger rises from where the voice stands);
//   Decay    towards sustain - 0.2 x peak, ending at the sustain level;
//   Sustain  follows the sustain level with a 3.5 ms time constant;
//   Release  towards -0.2 x peak, ending at the floor (0); then Finished until the engine
//            resets the voice (command 53) to Idle.
// The release glides with the decay time while the release switch is on, else with the short
// release (a tenth of the decay time, within 3.5..50 ms). A negative release value keeps the
// voice in Sustain after gate-off; so does the hold flag.
//
// Four multi-slot inputs modulate sustain (x (1 + sum)), attack (+1000 ms per unit), decay
// (+5000 ms per unit) and amount (1 + 4 x sum, within 0.1..4), read once per block.
//
// Owned by the engine core; every operation runs on the audio thread. Buffers are allocated
// by Init only.
//
// Voices whose stage runs sample by sample render side by side in SIMD lanes of doubles
// (engine/lanes/EnvelopeLanes.h) when a block has more than one of them and the lane width
// allows it; the output and the stages are the same bit for bit as one voice at a time.

#include "engine/lanes/EnvelopeLanes.h"
#include "engine/modules/RouteSlots.h"
#include "engine/modules/SignalBank.h"
#include "engine/types/EngineTypes.h"

#include <limits>

namespace TarnixEngine {

struct EnvelopeCommand
{
    static constexpr int kAttack = 0;   // ms
    static constexpr int kDecay = 1;    // ms
    static constexpr int kRelease = 2;  // only its sign is used: negative means no release
    static constexpr int kSustain = 5;  // level

    int32_t mVoiceCount = kMaxVoices;
    int32_t mBlockLength = kBlockSize;
    int32_t mKind = 2;
    int32_t mHistoryLength = kHistory;
    float mEnvelope[6] = {};
    int32_t mVoice = 0;
};

class Envelope
{
public:
    // Stage codes.
    static constexpr int kStageStart = 65;
    static constexpr int kStageAttack = 66;
    static constexpr int kStageDecay = 67;
    static constexpr int kStageSustain = 68;
    static constexpr int kStageRelease = 70;
    static constexpr int kStageFinished = 72;
    static constexpr int kStageIdle = 73;

    static constexpr int kKindFilter = 1;
    static constexpr int kKindAmplifier = 2;

    // Command numbers of HandleCommand (52 is also the Init code that takes the sizes).
    static constexpr int kCommandVoiceCount = 52;
    static constexpr int kCommandResetVoice = 53;
    static constexpr int kCommandParameters = 54;

    // Inputs of Connect / Disconnect.
    static constexpr int kInputGate = 1;
    static constexpr int kInputSustain = 3;
    static constexpr int kInputAttack = 4;
    static constexpr int kInputDecay = 5;
    static constexpr int kInputAmount = 7;

    Envelope() = default;
    ~Envelope();
    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    // With code 52 takes voice count, block length, kind and history from the command, else
    // 1, 44, kind 0 and 12. Returns 0, or 1 on allocation failure.
    int Init(const EnvelopeCommand& command, int code, int sampleRate);
    // Recomputes every coefficient from the stored times, so times in ms survive a rate change.
    void SetSampleRate(float sampleRate);
    void Free();

    // 52 voice count, 53 reset a voice to Idle, 54 attack/decay/release/sustain of a voice.
    int HandleCommand(const EnvelopeCommand& command, int code);

    ModulationSignal* GetSource(int voice);
    void ReleaseSource(int voice);

    // Gate (single) or a modulation route (1 when all six slots are taken); 1 for others.
    int Connect(int input, const ModulationSignal* signal, int voice, int key);
    void Disconnect(int input, int voice, int key);

    // Changing the switch clears every voice's gate-held flag, so held voices release.
    void SetReleaseSwitch(int on);
    void SetHold(int on);

    // The voice's stage while the bank is active, else Idle.
    int GetVoiceStage(int voice) const;

    void Process();

    // The lane width to render voices side by side at (see VoiceFilter::SetLaneWidth).
    // Set-up only.
    void SetLaneWidth(int width)
    {
        mLaneWidth = Lanes::Resolve(width);
        mGroups = Lanes::GroupPlan(Lanes::SupportedWidths(), mLaneWidth, true);
    }
    int GetLaneWidth() const { return mLaneWidth; }

private:
    struct Voice
    {
        int32_t mStage = kStageIdle;
        int32_t mPreviousGate = 0;
        int32_t mRunning = 0;
        double mLevel = 0.0;
        float mAttackCoefficient = 1.0f;
        float mDecayCoefficient = 1.0f;
        float mReleaseCoefficient = 1.0f;
        float mWorkingSustain = 1.0f;
        float mAmount = 1.0f;
        float mFloor = 0.0f;
        float mPeak = 1.0f;
        float mSustain = 0.0f;
        float mAttackMs = 1.0f;
        float mDecayMs = 1.0f;
        float mAttackParameter = 1.0f;
        float mDecayParameter = 1.0f;
        float mShortReleaseParameter = 1.0f;
        int32_t mGateHeld = 0;
        int32_t mNoRelease = 0;
        const ModulationSignal* mGate = nullptr;
        RouteSlots mSustainRoutes;
        RouteSlots mAttackRoutes;
        RouteSlots mDecayRoutes;
        RouteSlots mAmountRoutes;
    };

    void SetParameterCoefficients(Voice& voice);
    void ReadGate(Voice& voice);
    void ReadModulation(Voice& voice);
    void RenderVoice(int voice);
    // The stage's work for the block, and what follows it (the move to release, the running
    // flag); RenderVoice is ReadGate, ReadModulation, RenderStage, FinishBlock.
    void RenderStage(int voice);
    void FinishBlock(Voice& voice);
    // Whether the voice's stage this block runs sample by sample (after ReadModulation).
    bool RunsPerSample(const Voice& voice) const;
    // A per-sample stage as one loop (see engine/lanes/EnvelopeLanes.h): level += (target -
    // level) x coefficient; when the level passes the end (above it while rising, else below),
    // the hit values take over.
    struct StageLoop
    {
        double mLevel = 0.0;
        double mTarget = 0.0;
        double mCoefficient = 0.0;
        double mEnd = -std::numeric_limits<double>::infinity();  // never passed while falling
        bool mRising = false;
        double mHitLevel = 0.0;
        double mHitTarget = 0.0;
        double mHitCoefficient = 0.0;
        bool mFlush = false;  // levels below 1e-38 become 0 (a sustain of exactly 0)
    };
    // Prepares the voice's buffer and level as its stage loop does and returns the loop.
    inline StageLoop BeginStageLoop(int voice);
    // Voices `first` .. `first + count - 1` of the render list in one group of `lanes` lanes.
    void RenderLaneGroup(int first, const Lanes::GroupShape& shape);
    // Shifts the history and flushes its last sample (and, when asked, the level) near zero;
    // returns the block to write.
    inline float* BeginBlock(int voice, bool flushLevel);
    void RunAttack(int voice);
    void RunDecay(int voice);
    void RunSustain(int voice);
    void RunRelease(int voice);

    float mSamplesPerMs = 44.1f;
    float mSampleRate = 44100.0f;
    float mInverseRate = 1.0f / 44100.0f;
    int mVoiceCount = 0;
    int mBlockLength = 0;
    int mHistory = 0;
    float mSustainFollow = 1.0f;

    Voice mVoices[kMaxVoices];
    SignalBank<kMaxVoices> mOutputs;  // one output per voice

    float mThreshold = 0.001f;
    float mOvershoot = 1.05f;
    float mUndershoot = 0.2f;
    int32_t mReleaseSwitch = 1;
    int32_t mKind = 0;
    int32_t mActive = 0;
    int32_t mNeedsClear = 0;
    int32_t mConsumers = 0;
    int32_t mHold = 0;

    // Lane rendering: the width and the voices of the current block in render order.
    int mLaneWidth = Lanes::Resolve(Lanes::kAutomatic);
    Lanes::GroupPlan mGroups{Lanes::SupportedWidths(), mLaneWidth, true};  // how voices are grouped
    int mRenderVoice[kMaxVoices] = {};
    Lanes::EnvelopeLaneGroup mLaneGroup;
};

}  // namespace TarnixEngine
