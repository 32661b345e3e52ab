#pragma once
// The per-voice low-pass filter: a four-stage transistor-ladder model with a saturating stage
// at the input and after every stage, its feedback loop resolved without a unit delay, run
// oversampled (x4 below 80 kHz, x2 up to 160 kHz, x1 above) between a Chebyshev interpolation
// and decimation pair.
//
// The cutoff of a voice is its cutoff in Hz times 2^(t/12), where t sums in semitones the
// filter envelope times the envelope amount, the modulation-mix ("wheel") input times the
// wheel depth and 108 per unit of each cutoff route; it is confined to [20, fs_os/8] Hz. The
// resonance k = 5.33 x (sum of the resonance routes) + emphasis, at least 0; k = 4 is the edge
// of self-oscillation. With resonance, a little white noise and a bleed of the cutoff control
// reach the input, and the cutoff of every voice drifts slowly by a chaotic value.
//
// Small signals without resonance pass DC with a gain of 3.642 at single rate and about 2.89
// oversampled (each Chebyshev filter is 1 dB down at DC).
//
// One instance serves all 32 voices. Owned by the engine core; every operation runs on the
// audio thread. Buffers are allocated by Init only.
//
// Voices render side by side in SIMD lanes (engine/lanes) when a block has more than one voice
// to render and the lane width (SetLaneWidth) allows it; the shared drift and noise are drawn
// first, in voice order, so every voice gets the values the one-by-one (scalar) rendering gives
// it, and the output is the same bit for bit at every width.

#include "engine/lanes/FilterLanes.h"
#include "engine/modules/RouteSlots.h"
#include "engine/modules/SignalBank.h"
#include "engine/types/EngineTypes.h"
#include "engine/types/OversamplingCoefficients.h"

namespace TarnixEngine {

struct VoiceFilterCommand
{
    int32_t mVoiceCount = kMaxVoices;
    int32_t mBlockFrames = kBlockSize;
    int32_t mHistory = kHistory;
    int32_t mVoice = 0;
    int32_t mState = kVoiceIdle;
    float mCutoff = 1000.0f;  // Hz
    float mEmphasis = 0.0f;
    float mWheelDepth = 0.0f;      // negated by the engine; the filter stores -60 x this
    float mEnvelopeAmount = 0.0f;  // the filter stores 108 x this
    float mDriftCoefficient = kDriftCoefficient;
    float mDriftAmount = 1.0f;
};

class VoiceFilter
{
public:
    // Command numbers of HandleCommand.
    static constexpr int kCommandCutoff = 3;          // mVoice, mCutoff, mEmphasis
    static constexpr int kCommandVoiceState = 4;      // mVoice, mState
    static constexpr int kCommandEnvelopeAmount = 6;  // mVoice, mEnvelopeAmount
    static constexpr int kCommandWheelDepth = 7;      // mVoice, mWheelDepth
    static constexpr int kCommandVoiceCount = 8;      // mVoiceCount (at most 32)
    static constexpr int kCommandFreeRunOn = 9;
    static constexpr int kCommandFreeRunOff = 10;
    static constexpr int kCommandDrift = 11;  // mDriftAmount, mDriftCoefficient

    // Inputs of Connect / Disconnect.
    static constexpr int kInputWheel = 16;
    static constexpr int kInputEnvelope = 18;
    static constexpr int kInputCutoffRoute = 20;     // six slots
    static constexpr int kInputResonanceRoute = 21;  // six slots
    static constexpr int kInputAudio = 23;

    VoiceFilter() = default;
    ~VoiceFilter();
    VoiceFilter(const VoiceFilter&) = delete;
    VoiceFilter& operator=(const VoiceFilter&) = delete;

    // Takes block frames and history from the command, allocates the 32 output buffers and
    // sets the defaults; then SetSampleRate. Returns 0, or 1 on allocation failure.
    int Init(const VoiceFilterCommand& command, int code, int sampleRate);
    // Chooses the oversampling and clears every filter state, the drift and the noise.
    void SetSampleRate(float sampleRate);
    void Free();

    // Returns 0; unknown codes are ignored; voices are limited to 0..31.
    int HandleCommand(const VoiceFilterCommand& command, int code);

    // Returns 0, or 1 when the input is unknown or all six route slots are taken.
    int Connect(int input, const ModulationSignal* signal, int voice, int key);
    void Disconnect(int input, int voice, int key);

    // The voice's output; the filter renders while at least one consumer holds an output.
    ModulationSignal* GetSource(int voice);
    void ReleaseSource();

    // One block, after the modulation matrix and before the voice amplifier.
    void Process();

    // Clears one voice's ladder and oversampling memories and its output buffer, as at set-up.
    // The engine calls it for a voice whose output went non-finite; the other voices and the
    // shared drift and noise go on undisturbed.
    void ResetVoice(int voice);

    int OversamplingFactor() const { return mFactor; }

    // The lane width to render voices side by side at: Lanes::kAutomatic (the default) for the
    // widest the processor supports, Lanes::kScalar for one voice at a time, or a width, cut to
    // the supported ones (Lanes::Resolve). Set-up only.
    void SetLaneWidth(int width)
    {
        mLaneWidth = Lanes::Resolve(width);
        mGroups = Lanes::GroupPlan(Lanes::SupportedWidths(), mLaneWidth, false);
    }
    int GetLaneWidth() const { return mLaneWidth; }

    // Odd polynomial approximation of tanh(x).
    static float Saturate(float x);
    // Polynomial approximation of 2^(t/12), held at 1024 above +120 and 1/1024 below -120.
    static float SemitoneRatio(float t);
    // Cutoff correction for the resonance, of z = k^(1/4); 1 at k = 0 and at k = 4.
    static float CutoffCorrection(float z);

    // One voice's memories: the oversampling filters' states and the ladder's.
    struct LadderState
    {
        float mInterpolation[4];
        float mDecimation[4];
        float mCoupling[4];    // A1..A4
        float mIntegrator[4];  // K1..K4
        float mFeedback[4];    // F1..F4
    };

private:
    struct Voice
    {
        int32_t mActive = 0;
        int32_t mRendered = 0;
        const ModulationSignal* mAudio = nullptr;
        const ModulationSignal* mEnvelope = nullptr;
        const ModulationSignal* mWheel = nullptr;
        RouteSlots mCutoffRoutes;
        RouteSlots mResonanceRoutes;
        float mCutoff = 1000.0f;
        float mEmphasis = 0.0f;
        float mEnvelopeAmount = 0.0f;
        float mWheelDepth = 0.0f;
        LadderState mState = {};
    };

    // A multi-slot input as the per-sample loop reads it: the block-constant routes summed and
    // the per-sample ones listed, both in slot order.
    struct SplitRoutes
    {
        float mBlockSum = 0.0f;
        const float* mPerSample[kInputSlots] = {};
        int mPerSampleCount = 0;

        inline void Take(const RouteSlots& routes);
    };

    // What a voice's per-sample loop reads, settled once per block: block-constant inputs as
    // their sums, per-sample ones as pointers to their blocks, in the order they are added.
    struct BlockInputs
    {
        float mCutoffOffset = 0.0f;  // semitones of the block-constant cutoff inputs
        const float* mEnvelope = nullptr;
        int mEnvelopeStep = 0;  // 1 per sample, 0 block-constant
        float mEnvelopeAmount = 0.0f;
        SplitRoutes mCutoffRoutes;      // their block sum counts in mCutoffOffset
        const float* mWheel = nullptr;  // a per-sample wheel
        float mWheelDepth = 0.0f;
        SplitRoutes mResonanceRoutes;
        float mEmphasis = 0.0f;
        const float* mAudio = nullptr;
        int mAudioStep = 0;

        bool ResonancePerSample() const { return mResonanceRoutes.mPerSampleCount > 0; }
        // The cutoff offset t of sample i, in semitones.
        float SemitonesAt(int i) const;
        // 5.33 x the resonance sum + emphasis: of the block, and of sample i.
        float BlockResonanceArgument() const
        {
            return 5.33f * mResonanceRoutes.mBlockSum + mEmphasis;
        }
        float ResonanceArgumentAt(int i) const;
    };

    void ResetState();
    float NextNoise();
    BlockInputs GetBlockInputs(const Voice& voice) const;
    // One voice; `noise` holds its block of noise, or is null to draw it here.
    void RenderVoice(int voice, float cutoffScale, const float* noise);
    // Voices `first` .. `first + count - 1` of the render list in one group of `lanes` lanes:
    // each voice's rows and state into its lane, spare lanes neutral, the kernel, and each
    // lane's output and state back to its voice.
    void RenderLaneGroup(int first, const Lanes::GroupShape& shape);
    void FillLane(int lane, int lanes, int listed, const BlockInputs& inputs,
                  bool resonancePerSample);
    void FillSpareLane(int lane, int lanes);
    void TakeLaneState(int lane, int lanes, int listed);

    int mVoiceCount = 0;
    int mBlockFrames = 0;
    int mHistory = 0;
    Voice mVoices[kMaxVoices];
    SignalBank<kMaxVoices> mOutputs;  // one output per voice

    float mDriftAmount = 1.0f;
    float mDriftCoefficient = kDriftCoefficient;
    float mDriftX = 0.1f;
    float mDrift = 0.0f;
    uint32_t mNoise1 = 0;
    uint32_t mNoise2 = 0;

    int mFactor = 4;
    float mInputGain = 4.0f;
    const OversamplingCoefficients* mCoefficients = nullptr;
    float mCutoffLimit = 0.0f;
    float mPiOverRate = 0.0f;

    int32_t mProcessing = 0;
    int32_t mClearOnce = 0;
    int32_t mConsumers = 0;
    int32_t mFreeRunning = 0;

    // Lane rendering: the width, and for the voices of the current block in render order their
    // index, cutoff scale (drift included) and noise.
    int mLaneWidth = Lanes::Resolve(Lanes::kAutomatic);
    Lanes::GroupPlan mGroups{Lanes::SupportedWidths(), mLaneWidth,
                             false};  // how voices are grouped
    int mRenderVoice[kMaxVoices] = {};
    float mRenderScale[kMaxVoices] = {};
    float mRenderNoise[kMaxVoices][kBlockSize] = {};
    Lanes::FilterLaneGroup mLaneGroup;
};

}  // namespace TarnixEngine
