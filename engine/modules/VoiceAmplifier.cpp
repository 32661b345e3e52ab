/*
 * Turns the audio of each playing voice into its output block: DC is removed, the result is
 * multiplied by envelope, level modulation and a shared gain, and is then optionally soft-clipped.
 * Process smooths the shared gain once per block, then renders a voice directly or lists it for
 * lane groups that work on several voices together. Level and DC state carry over between blocks
 * in mVoices. Rendering needs both a consumer and a connected audio input; mProcessing records
 * that, and connecting, disconnecting, taking and releasing sources keep it current.
 */
#include "engine/modules/VoiceAmplifier.h"

#include "engine/types/Allocation.h"
#include "engine/types/BufferGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TarnixEngine {

namespace {

constexpr float kRouteSpan = 4.472136f - 0.000125f;  // sqrt(20) - 20^-3
constexpr float kRouteBase = 0.000125f;              // 20^-3

inline float FlushTiny(float x)
{
    return std::fabs(x) < 1e-37f ? 0.0f : x;
}

}  // namespace

VoiceAmplifier::~VoiceAmplifier()
{
    Free();
}

int VoiceAmplifier::Init(const VoiceAmplifierCommand& command, int code, int sampleRate)
{
    Free();
    const BufferGeometry geometry =
        BufferGeometry::Resolve(code == kCommandVoiceCount, command.mVoiceCount,
                                command.mBlockFrames, command.mHistory);
    mVoiceCount = geometry.mVoiceCount;
    mBlockFrames = geometry.mBlockFrames;
    mHistory = geometry.mHistory;

    mAmplitude = AllocateArray<float>(static_cast<size_t>(mBlockFrames));
    if (!mAmplitude || !mOutputs.Allocate(mHistory, mBlockFrames, 0))
    {
        Free();
        return 1;
    }
    for (Voice& voice : mVoices)
        voice = Voice();
    mGainTarget = 1.0f;
    mGain = 1.0f;
    mSoftClip = 0;
    mClipper.Reset();
    mConsumers = 0;
    mInputConnections = 0;
    mProcessing = 0;
    mClearOnce = 0;
    mStoredValue = 0.0f;

    const float rate = sampleRate > 0 ? static_cast<float>(sampleRate) : 44100.0f;
    // Pole of the running average that follows the DC offset, about 0.9981 at 48000 Hz.
    // Subtracting that average leaves a high-pass with its corner near 15 Hz.
    mDcPole = static_cast<float>(std::pow(10.0, -40.0 / rate));
    SetSampleRate(rate);
    return 0;
}

void VoiceAmplifier::SetSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;
    // Both coefficients describe a 5 ms glide, one per sample and one per block: at 44100 Hz with
    // 44 frames they are about 0.0045 and 0.18. The second uses mBlockFrames, so Init sets the
    // geometry before calling this.
    mSampleCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * sampleRate)));
    mBlockCoefficient = static_cast<float>(1.0 - std::exp(-200.0 * mBlockFrames / sampleRate));
}

void VoiceAmplifier::Free()
{
    mOutputs.Release();
    mAmplitude.reset();
}

int VoiceAmplifier::HandleCommand(const VoiceAmplifierCommand& command, int code)
{
    const int v = ClampVoice(command.mVoice);
    Voice& voice = mVoices[v];
    switch (code)
    {
    case kCommandVoiceCount:
        mVoiceCount = std::min(command.mVoiceCount, kMaxVoices);
        break;
    case kCommandVoiceState:
        if (voice.mState == kVoicePlaying && command.mState != kVoicePlaying)
            mOutputs.Clear(v);
        voice.mState = command.mState;
        break;
    case kCommandGain:
        // A voice without level routes settles at level 1, which ComputeAmplitude applies as 1 + 1
        // = 2. Halving here makes a commanded gain of 1 come out as 1 overall.
        mGainTarget = command.mGain * 0.5f;
        break;
    case kCommandStorePair:
        voice.mStoredPair[0] = command.mStoredPair[0];
        voice.mStoredPair[1] = command.mStoredPair[1];
        break;
    case kCommandStoreValue:
        mStoredValue = command.mStoredValue;
        break;
    case kCommandSoftClip:
        mSoftClip = command.mSoftClip != 0 ? 1 : 0;
        break;
    default:
        break;
    }
    return 0;
}

int VoiceAmplifier::Connect(int input, const ModulationSignal* signal, int voice, int key)
{
    Voice& target = mVoices[ClampVoice(voice)];
    switch (input)
    {
    case kInputAudio:
        if (signal == nullptr)
        {
            Disconnect(input, voice, key);
            return 0;
        }
        // Replacing one signal with another must not count twice, or mInputConnections would never
        // return to 0.
        if (target.mAudio == nullptr)
            ++mInputConnections;
        target.mAudio = signal;
        if (mConsumers > 0 && !mProcessing)
        {
            mProcessing = 1;
            mClearOnce = 1;
        }
        return 0;
    case kInputLevelRoute:
        return target.mLevelRoutes.Connect(signal, key);
    case kInputEnvelope:
        target.mEnvelope = signal;
        return 0;
    default:
        return 1;
    }
}

void VoiceAmplifier::Disconnect(int input, int voice, int key)
{
    Voice& target = mVoices[ClampVoice(voice)];
    switch (input)
    {
    case kInputAudio:
        if (target.mAudio != nullptr)
        {
            target.mAudio = nullptr;
            if (mInputConnections > 0)
                --mInputConnections;
            if (mInputConnections == 0)
                mProcessing = 0;
        }
        break;
    case kInputLevelRoute:
        target.mLevelRoutes.Disconnect(key);
        break;
    case kInputEnvelope:
        target.mEnvelope = nullptr;
        break;
    default:
        break;
    }
}

// Each non-null result needs one ReleaseSource. The outputs are one record per voice, but
// consumers are counted for the whole module.
ModulationSignal* VoiceAmplifier::GetSource(int voice)
{
    if (!mOutputs.IsAllocated())
        return nullptr;
    ++mConsumers;
    if (mInputConnections > 0)
    {
        mProcessing = 1;
        mClearOnce = 1;
    }
    return &mOutputs.Signal(ClampVoice(voice));
}

void VoiceAmplifier::ReleaseSource()
{
    if (mConsumers > 0)
        --mConsumers;
    if (mConsumers == 0)
        mProcessing = 0;
}

// Resets the clipper and DC state along with the samples, so the voice restarts without a trace of
// its old signal. With wholeBuffer false only the current block is zeroed and the history stays.
void VoiceAmplifier::ClearVoice(int v, bool wholeBuffer)
{
    Voice& voice = mVoices[v];
    if (wholeBuffer)
        mOutputs.Clear(v);
    else
        std::memset(mOutputs.Block(v), 0, sizeof(float) * mBlockFrames);
    mClipper.ResetVoice(v);
    voice.mDcState = 0.0f;
}

// Fills mAmplitude, a scratch block shared by all voices, so RenderAudio must follow for the same
// voice before the next call. The envelope is limited to 0..1, and a NaN fails both comparisons
// and becomes 0. Without routes, an envelope value of 0.5 ends as 0.5 * (1 + 1) = 1.
void VoiceAmplifier::ComputeAmplitude(Voice& voice)
{
    float* amp = mAmplitude.get();
    const ModulationSignal* envelope = voice.mEnvelope;
    if (envelope != nullptr && envelope->mData != nullptr)
    {
        const bool perSample = envelope->mRateFlag == 0;
        for (int j = 0; j < mBlockFrames; ++j)
        {
            const float e = envelope->mData[perSample ? j : 0];
            amp[j] = e > 1.0f ? 1.0f : (e > 0.0f ? e : 0.0f);
        }
    }
    else
    {
        std::fill(amp, amp + mBlockFrames, 1.0f);
    }

    // The level glides per sample even when the route sum changes once per block, and its last
    // value is kept for the next block.
    const float target = LevelTarget(voice);

    float m = voice.mLevelModulation;
    const float cs = mSampleCoefficient;
    if (target == 0.0f)
    {
        for (int j = 0; j < mBlockFrames; ++j)
        {
            m -= m * cs;
            if (m < 1e-11f)
                m = 0.0f;
            const float a = amp[j] * m;
            amp[j] = a > 0.0f ? a : 0.0f;
        }
    }
    else
    {
        for (int j = 0; j < mBlockFrames; ++j)
        {
            m -= (m - target) * cs;
            const float a = amp[j] * (m + 1.0f);
            amp[j] = a > 0.0f ? a : 0.0f;
        }
    }
    voice.mLevelModulation = m;
}

float VoiceAmplifier::LevelTarget(const Voice& voice) const
{
    // Any connected level route sets the target from the route sum, so a route passing
    // through 0 moves the level smoothly.
    if (voice.mLevelRoutes.Empty())
        return 1.0f;
    // The NaN test comes before the limits because std::max(-1.1f, c) would turn a NaN into -1.1
    // and silence the voice. A sum of 0.5 gives a target of about 2.236, applied as 3.236; sums
    // below about -0.224 push the factor under 0, which the caller cuts to silence.
    float c = voice.mLevelRoutes.SumFirstValues();
    if (std::isnan(c))
        c = 0.0f;
    c = std::min(1.1f, std::max(-1.1f, c));
    return kRouteSpan * c + kRouteBase;
}

void VoiceAmplifier::Process()
{
    if (!mOutputs.IsAllocated())
        return;
    if (!mProcessing)
    {
        // One pass clears every voice after processing stops; later idle blocks return at once.
        if (mClearOnce)
        {
            mClearOnce = 0;
            for (int v = 0; v < kMaxVoices; ++v)
                ClearVoice(v, true);
        }
        return;
    }

    mGain -= (mGain - mGainTarget) * mBlockCoefficient;
    if (mGain < 1e-8f)
        mGain = 0.0f;

    // With lanes, the voices with an audio input are listed first and rendered in groups
    // afterwards; every voice's work is its own, so the order does not matter.
    const bool lanes = mLaneWidth > Lanes::kScalar && mBlockFrames <= kBlockSize;
    int listed = 0;
    for (int v = 0; v < mVoiceCount; ++v)
    {
        Voice& voice = mVoices[v];
        if (voice.mState != kVoicePlaying)
        {
            // A non-zero DC state shows that the voice has rendered since its last clear.
            // ClearVoice zeroes it, so this does not repeat each block.
            if (voice.mDcState != 0.0f)
                ClearVoice(v, true);
            continue;
        }
        const ModulationSignal* audio = voice.mAudio;
        if (!lanes || audio == nullptr || audio->mData == nullptr)
        {
            RenderVoice(v);
            continue;
        }
        // History moves here for listed voices, which is why RenderVoiceBlock and RenderLaneGroup
        // do not shift it again.
        mOutputs.ShiftHistory(v);
        mRenderVoice[listed++] = v;
    }

    // The groups cover the list in order and advance by mCount. A scalar shape renders one voice,
    // so it must count exactly one.
    for (int first = 0; first < listed;)
    {
        const Lanes::GroupShape& shape = mGroups.Next(listed - first);
        if (shape.mWidth == Lanes::kScalar)
            RenderVoiceBlock(mRenderVoice[first]);
        else
            RenderLaneGroup(first, shape);
        first += shape.mCount;
    }
}

void VoiceAmplifier::RenderVoice(int v)
{
    Voice& voice = mVoices[v];
    // Runs even without audio, so the level keeps gliding and is up to date when a signal is
    // connected.
    ComputeAmplitude(voice);
    mOutputs.ShiftHistory(v);
    const ModulationSignal* audio = voice.mAudio;
    if (audio == nullptr || audio->mData == nullptr)
    {
        ClearVoice(v, false);
        return;
    }
    RenderAudio(v);
}

void VoiceAmplifier::RenderVoiceBlock(int v)
{
    ComputeAmplitude(mVoices[v]);
    RenderAudio(v);
}

// Expects a non-null audio input and a filled mAmplitude. The average z is updated before it is
// subtracted and is flushed because it would otherwise decay into denormals.
void VoiceAmplifier::RenderAudio(int v)
{
    Voice& voice = mVoices[v];
    const ModulationSignal* audio = voice.mAudio;
    const bool perSample = audio->mRateFlag == 0;
    const float scale = mSoftClip ? 0.25f : 1.0f;
    const float pole = mDcPole;
    float* out = mOutputs.Block(v);
    float z = voice.mDcState;
    for (int j = 0; j < mBlockFrames; ++j)
    {
        const float x = audio->mData[perSample ? j : 0];
        z = FlushTiny(x * (1.0f - pole) + z * pole);
        out[j] = (x - z) * mAmplitude[j] * mGain * scale;
    }
    voice.mDcState = z;
    FinishOutput(v);
}

// The quarter scale applied earlier is undone after the clipper, so a sample of 2.0 is clipped as
// 0.5 and then multiplied by 4. Flushing comes last, on the values that leave the module.
void VoiceAmplifier::FinishOutput(int v)
{
    float* out = mOutputs.Block(v);
    if (mSoftClip)
    {
        mClipper.Process(out, mBlockFrames, v);
        for (int j = 0; j < mBlockFrames; ++j)
            out[j] *= 4.0f;
    }
    for (int j = 0; j < mBlockFrames; ++j)
        out[j] = FlushTiny(out[j]);
}

// Does the work of ComputeAmplitude and RenderAudio for several voices at once. Each lane gets row
// pointers and a copy of its voice's state; rows that already hold one value per sample are used
// directly, others are expanded first.
void VoiceAmplifier::RenderLaneGroup(int first, const Lanes::GroupShape& shape)
{
    const int count = shape.mCount;
    const int lanes = shape.mLanes;
    Lanes::AmplifierLaneGroup& group = mLaneGroup;
    group.mLanes = lanes;
    group.mFrames = mBlockFrames;
    group.mCoefficient = mSampleCoefficient;
    group.mPole = mDcPole;
    group.mGain = mGain;
    group.mScale = mSoftClip ? 0.25f : 1.0f;
    group.mFlushOutput = mSoftClip == 0;  // with the clipper, the flush follows it
    for (int lane = 0; lane < lanes; ++lane)
    {
        if (lane >= count)
        {
            // A spare lane: silence; its results are dropped.
            group.mEnvelopeRows[lane] = group.mSpare.mZeros;
            group.mAudioRows[lane] = group.mSpare.mZeros;
            group.mOutputRows[lane] = group.mSpare.mDiscard;
            group.mLevel[lane] = 0.0f;
            group.mTarget[lane] = 1.0f;
            group.mDcState[lane] = 0.0f;
            continue;
        }
        const int v = mRenderVoice[first + lane];
        Voice& voice = mVoices[v];
        // Without an envelope the amplitude is 1; block-constant inputs repeat their value.
        const ModulationSignal* envelope = voice.mEnvelope;
        if (envelope != nullptr && envelope->mData != nullptr && envelope->mRateFlag == 0)
        {
            group.mEnvelopeRows[lane] = envelope->mData;
        }
        else
        {
            const bool connected = envelope != nullptr && envelope->mData != nullptr;
            std::fill_n(group.mEnvelopeRow[lane], mBlockFrames,
                        connected ? envelope->mData[0] : 1.0f);
            group.mEnvelopeRows[lane] = group.mEnvelopeRow[lane];
        }
        const ModulationSignal* audio = voice.mAudio;
        if (audio->mRateFlag == 0)
        {
            group.mAudioRows[lane] = audio->mData;
        }
        else
        {
            std::fill_n(group.mAudioRow[lane], mBlockFrames, audio->mData[0]);
            group.mAudioRows[lane] = group.mAudioRow[lane];
        }
        group.mOutputRows[lane] = mOutputs.Block(v);
        group.mLevel[lane] = voice.mLevelModulation;
        group.mTarget[lane] = LevelTarget(voice);
        group.mDcState[lane] = voice.mDcState;
    }

    // Gather, kernel and scatter are all picked for the same width and lane count, and must run in
    // this order.
    const Lanes::RowMover mover = Lanes::RowMoverFor(shape.mWidth);
    mover.mGather(group.mEnvelopeRows, lanes, mBlockFrames, group.mEnvelope);
    mover.mGather(group.mAudioRows, lanes, mBlockFrames, group.mAudio);
    Lanes::AmplifierLaneKernelFor(shape.mWidth, lanes)(group);
    mover.mScatter(group.mOutput, lanes, mBlockFrames, group.mOutputRows);

    // Only the first count lanes belong to voices. Their level and DC state return to mVoices for
    // the next block, and the clipper runs after the scatter because it works on each voice's own
    // output.
    for (int lane = 0; lane < count; ++lane)
    {
        const int v = mRenderVoice[first + lane];
        Voice& voice = mVoices[v];
        voice.mLevelModulation = group.mLevel[lane];
        voice.mDcState = group.mDcState[lane];
        if (mSoftClip)
            FinishOutput(v);
    }
}

}  // namespace TarnixEngine
