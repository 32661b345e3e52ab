#pragma once
// The last per-voice stage before the engine's stereo mix. For each voice it removes DC from
// the filtered signal (a first-order high-pass whose pole 10^(-40/fs) is fixed at Init: about
// 14.6 Hz at 44.1 kHz), multiplies it by the voice's amplitude and by the global output gain,
// and optionally passes the result through a `SoftClipper` (scaled by 0.25 before and 4 after,
// so quiet signals keep their level).
//
// The amplitude is the amplitude-envelope input (limited to 0..1, or 1 when unconnected) times
// (m + 1), where m glides per sample with a 5 ms time constant towards 1 without level routes,
// and towards (sqrt(20) - 20^-3) x c + 20^-3 for a route sum c limited to +-1.1 with routes:
// twice the envelope without routes, about once with a route at 0, 5.47 times at +1 and
// silence at -1. The output gain glides per block with a 5 ms time constant and reaches
// exactly 0.
//
// Owned by the engine core, which holds all 32 outputs for its final mix. Every operation
// runs on the audio thread. Buffers are allocated by Init only.
//
// Voices with an audio input render side by side in SIMD lanes (engine/lanes) when a block has
// more than one of them and the lane width allows it; the output is the same bit for bit as
// one voice at a time (the scalar path, which also takes a single voice).

#include "engine/lanes/AmplifierLanes.h"
#include "engine/modules/RouteSlots.h"
#include "engine/modules/SignalBank.h"
#include "engine/modules/SoftClipper.h"
#include "engine/types/EngineTypes.h"

#include <memory>

namespace TarnixEngine {

struct VoiceAmplifierCommand
{
    int32_t mVoiceCount = kMaxVoices;
    int32_t mBlockFrames = kBlockSize;
    int32_t mHistory = kHistory;
    int32_t mVoice = 0;
    int32_t mState = kVoiceIdle;
    float mGain = 1.0f;
    float mStoredValue = 0.0f;  // command kCommandStoreValue
    float mStoredPair[2] = {};  // command kCommandStorePair
    int32_t mSoftClip = 0;
};

class VoiceAmplifier
{
public:
    // Command numbers of HandleCommand (100 is also the Init code that takes the sizes).
    static constexpr int kCommandVoiceCount = 100;  // mVoiceCount (at most 32)
    static constexpr int kCommandVoiceState = 101;  // mVoice, mState
    static constexpr int kCommandGain = 102;        // mGain; the target is half of it
    static constexpr int kCommandStorePair = 103;   // mVoice, mStoredPair (kept, never read)
    static constexpr int kCommandStoreValue = 104;  // mStoredValue (kept, never read)
    static constexpr int kCommandSoftClip = 105;    // mSoftClip
    // Sent with the play mode, as to the other per-voice modules; the amplifier ignores them.
    static constexpr int kCommandFreeRunOn = 112;
    static constexpr int kCommandFreeRunOff = 113;

    // Inputs of Connect / Disconnect.
    static constexpr int kInputAudio = 1;
    static constexpr int kInputLevelRoute = 4;  // six slots
    static constexpr int kInputEnvelope = 5;

    VoiceAmplifier() = default;
    ~VoiceAmplifier();
    VoiceAmplifier(const VoiceAmplifier&) = delete;
    VoiceAmplifier& operator=(const VoiceAmplifier&) = delete;

    // With code 100 voice count, block frames and history come from the command, otherwise
    // 1, 44 and 12. Returns 0, or 1 on allocation failure.
    int Init(const VoiceAmplifierCommand& command, int code, int sampleRate);
    // Re-rates the smoothing; the DC filter keeps the pole computed at Init.
    void SetSampleRate(float sampleRate);
    void Free();

    // Returns 0; unknown codes are ignored; voices are limited to 0..31.
    int HandleCommand(const VoiceAmplifierCommand& command, int code);

    // Returns 0, or 1 when the input is unknown or all six route slots are taken.
    int Connect(int input, const ModulationSignal* signal, int voice, int key);
    void Disconnect(int input, int voice, int key);

    // Renders while it has both a consumer and at least one connected audio input.
    ModulationSignal* GetSource(int voice);
    void ReleaseSource();

    // One block, last of the per-voice modules.
    void Process();

    // The lane width to render voices side by side at (see VoiceFilter::SetLaneWidth).
    // Set-up only.
    void SetLaneWidth(int width)
    {
        mLaneWidth = Lanes::Resolve(width);
        mGroups = Lanes::GroupPlan(Lanes::SupportedWidths(), mLaneWidth, false);
    }
    int GetLaneWidth() const { return mLaneWidth; }

private:
    struct Voice
    {
        int32_t mState = kVoiceIdle;
        const ModulationSignal* mAudio = nullptr;
        const ModulationSignal* mEnvelope = nullptr;
        RouteSlots mLevelRoutes;
        float mLevelModulation = 0.0f;  // m
        float mDcState = 0.0f;          // z
        float mStoredPair[2] = {};
    };

    float LevelTarget(const Voice& voice) const;
    void ComputeAmplitude(Voice& voice);
    void ClearVoice(int v, bool wholeBuffer);
    // One voice on the scalar path: the whole block, or (RenderVoiceBlock) after its history
    // has been moved; RenderAudio from the amplitude on; FinishOutput: soft clip and flush.
    void RenderVoice(int v);
    void RenderVoiceBlock(int v);
    void RenderAudio(int v);
    void FinishOutput(int v);
    // Voices `first` .. `first + count - 1` of the render list in one group of `lanes` lanes.
    void RenderLaneGroup(int first, const Lanes::GroupShape& shape);

    int mVoiceCount = 0;
    int mBlockFrames = 0;
    int mHistory = 0;
    float mSampleRate = 44100.0f;
    std::unique_ptr<float[]> mAmplitude;  // scratch: the current voice's amplitude per sample
    Voice mVoices[kMaxVoices];
    SignalBank<kMaxVoices> mOutputs;  // one output per voice

    float mGainTarget = 1.0f;
    float mGain = 1.0f;
    int32_t mSoftClip = 0;
    SoftClipper mClipper;

    float mSampleCoefficient = 0.0f;  // cs, 5 ms per sample
    float mBlockCoefficient = 0.0f;   // cb, 5 ms per block
    float mDcPole = 0.0f;             // pd

    int32_t mConsumers = 0;
    int32_t mInputConnections = 0;
    int32_t mProcessing = 0;
    int32_t mClearOnce = 0;
    float mStoredValue = 0.0f;

    // Lane rendering: the width and the voices of the current block in render order.
    int mLaneWidth = Lanes::Resolve(Lanes::kAutomatic);
    Lanes::GroupPlan mGroups{Lanes::SupportedWidths(), mLaneWidth,
                             false};  // how voices are grouped
    int mRenderVoice[kMaxVoices] = {};
    Lanes::AmplifierLaneGroup mLaneGroup;
};

}  // namespace TarnixEngine
