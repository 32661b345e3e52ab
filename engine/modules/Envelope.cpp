/*
 * Renders one envelope per voice, block by block, as a chain of one-pole curves. A gate takes a
 * voice through Start, Attack, Decay and Sustain; FinishBlock sends it to Release, which ends in
 * Finished. For each voice, Process reads the gate, then the modulation, then renders the current
 * stage and settles the next one. Per-sample stages run in the scalar Run methods or in lane
 * groups, which start from the same values and share the voice state. Rendering happens only while
 * GetSource has handed out signals that ReleaseSource has not yet given back.
 */
#include "engine/modules/Envelope.h"

#include "engine/types/BufferGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TarnixEngine {

namespace {

// One-pole coefficient for a time constant of `samples` samples, evaluated in double.
float Coefficient(double samples)
{
    // A time of 1 ms at 44.1 samples per ms gives 1 - exp(-1 / 44.1), about 0.0224 of the
    // remaining distance per sample.
    return static_cast<float>(1.0 - std::exp(-1.0 / samples));
}

}  // namespace

Envelope::~Envelope()
{
    Free();
}

int Envelope::Init(const EnvelopeCommand& command, int code, int sampleRate)
{
    // Init may be called again: the old outputs go first, and signals obtained from them must no
    // longer be used.
    Free();
    const BufferGeometry geometry =
        BufferGeometry::Resolve(code == kCommandVoiceCount, command.mVoiceCount,
                                command.mBlockLength, command.mHistoryLength);
    mVoiceCount = geometry.mVoiceCount;
    mBlockLength = geometry.mBlockFrames;
    mHistory = geometry.mHistory;
    // The kind is taken from the command only with this code; other codes give kind 0.
    mKind = code == kCommandVoiceCount ? command.mKind : 0;

    const float rate = sampleRate > 0 ? static_cast<float>(sampleRate) : 44100.0f;
    mSamplesPerMs = rate * 0.001f;
    mSampleRate = rate;
    mInverseRate = 1.0f / rate;
    // A coefficient of 1 makes the level take the sustain value at once; SetSampleRate replaces it
    // with a 3.5 ms glide.
    mSustainFollow = 1.0f;

    // This is 0.001, the distance at which a stage counts as having reached its end level.
    mThreshold = static_cast<float>(std::pow(10.0, -3.0));
    // A one-pole curve never quite arrives, so the attack aims above the peak and is cut off
    // there. From 0 to a peak of 1, a factor of 1.05 takes about 3 time constants and 1.5 about
    // 1.1, which makes a straighter rise.
    mOvershoot = mKind == kKindFilter ? 1.5f : 1.05f;
    mUndershoot = 0.2f;
    mReleaseSwitch = 1;
    mHold = 0;

    if (!mOutputs.Allocate(mHistory, mBlockLength, 0))
        return 1;
    // Replacing the voices drops their parameters, gates and routes, so these must be set after
    // Init.
    for (Voice& voice : mVoices)
        voice = Voice();
    mActive = 0;
    mNeedsClear = 0;
    mConsumers = 0;
    return 0;
}

void Envelope::SetSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSamplesPerMs = sampleRate * 0.001f;
    mSampleRate = sampleRate;
    mInverseRate = 1.0f / sampleRate;
    // The voices keep their times in ms, so the coefficients can be worked out again for the new
    // rate.
    for (Voice& voice : mVoices)
        SetParameterCoefficients(voice);
    mSustainFollow = Coefficient(3.5 * mSamplesPerMs);
}

void Envelope::Free()
{
    mOutputs.Release();
}

void Envelope::SetParameterCoefficients(Voice& voice)
{
    const double samplesPerMs = mSamplesPerMs;
    const double attack = voice.mAttackMs >= 0.3 ? voice.mAttackMs : 0.3;
    voice.mAttackParameter = Coefficient(attack * samplesPerMs);
    if (voice.mDecayMs >= 3.5f)
    {
        voice.mDecayParameter = Coefficient(voice.mDecayMs * samplesPerMs);
        // The short release is a tenth of the decay, held between 3.5 and 50 ms: a decay of 200 ms
        // gives 20, 20 ms gives 3.5 and 1000 ms gives 50.
        const double shortRelease = std::max(std::min(voice.mDecayMs * 0.1, 50.0), 3.5);
        voice.mShortReleaseParameter = Coefficient(shortRelease * samplesPerMs);
    }
    else
    {
        // 0.2857143 is 1 / 3.5, so a shorter decay is treated as 3.5 ms, for the short release
        // too.
        voice.mDecayParameter = static_cast<float>(1.0 - std::exp(-0.2857143 / samplesPerMs));
        voice.mShortReleaseParameter = voice.mDecayParameter;
    }
}

int Envelope::HandleCommand(const EnvelopeCommand& command, int code)
{
    Voice& voice = mVoices[ClampVoice(command.mVoice)];
    switch (code)
    {
    case kCommandVoiceCount:
        mVoiceCount = std::min(command.mVoiceCount, kMaxVoices);
        break;
    case kCommandResetVoice:
        // With the previous gate cleared too, a gate that is still open counts as a new one in the
        // next ReadGate and starts the voice again.
        voice.mStage = kStageIdle;
        voice.mPreviousGate = 0;
        break;
    case kCommandParameters:
        voice.mSustain = command.mEnvelope[EnvelopeCommand::kSustain];
        voice.mAttackMs = command.mEnvelope[EnvelopeCommand::kAttack];
        voice.mDecayMs = command.mEnvelope[EnvelopeCommand::kDecay];
        // Only the sign of the release value is used: a negative one keeps FinishBlock from ever
        // moving the voice to Release.
        voice.mNoRelease = command.mEnvelope[EnvelopeCommand::kRelease] < 0.0f ? 1 : 0;
        SetParameterCoefficients(voice);
        break;
    default:
        break;
    }
    return 0;
}

ModulationSignal* Envelope::GetSource(int voice)
{
    if (!mOutputs.IsAllocated())
        return nullptr;
    // Each successful call counts as one consumer and needs one ReleaseSource. mNeedsClear stays
    // set so that Process can wipe the outputs after the last consumer has gone.
    ++mConsumers;
    mActive = 1;
    mNeedsClear = 1;
    return &mOutputs.Signal(ClampVoice(voice));
}

void Envelope::ReleaseSource(int /*voice*/)
{
    --mConsumers;
    if (mConsumers <= 0)
    {
        // The count is held at 0 so that an extra release cannot upset later ones. The outputs are
        // not touched here; the next Process clears them.
        mConsumers = 0;
        mActive = 0;
    }
}

int Envelope::Connect(int input, const ModulationSignal* signal, int voice, int key)
{
    Voice& target = mVoices[ClampVoice(voice)];
    switch (input)
    {
    case kInputGate:
        // There is one gate per voice, so a new signal replaces the old one and the key is not
        // used. The other inputs hand their routes the key, by which Disconnect removes them.
        target.mGate = signal;
        return 0;
    case kInputSustain:
        return target.mSustainRoutes.Connect(signal, key);
    case kInputAttack:
        return target.mAttackRoutes.Connect(signal, key);
    case kInputDecay:
        return target.mDecayRoutes.Connect(signal, key);
    case kInputAmount:
        return target.mAmountRoutes.Connect(signal, key);
    default:
        return 1;
    }
}

void Envelope::Disconnect(int input, int voice, int key)
{
    Voice& target = mVoices[ClampVoice(voice)];
    switch (input)
    {
    case kInputGate:
        target.mGate = nullptr;
        break;
    case kInputSustain:
        target.mSustainRoutes.Disconnect(key);
        break;
    case kInputAttack:
        target.mAttackRoutes.Disconnect(key);
        break;
    case kInputDecay:
        target.mDecayRoutes.Disconnect(key);
        break;
    case kInputAmount:
        target.mAmountRoutes.Disconnect(key);
        break;
    default:
        break;
    }
}

void Envelope::SetReleaseSwitch(int on)
{
    if (on != mReleaseSwitch)
    {
        // A change lets go of the gates, so voices in Attack, Decay or Sustain go to Release at
        // the end of their next block unless hold or a negative release value prevents it. An
        // unchanged value leaves them alone.
        for (Voice& voice : mVoices)
            voice.mGateHeld = 0;
    }
    mReleaseSwitch = on;
}

void Envelope::SetHold(int on)
{
    // While hold is on, FinishBlock starts no release. Voices whose gate closed meanwhile are
    // released at the first block after it goes off.
    mHold = on;
}

int Envelope::GetVoiceStage(int voice) const
{
    // Voices may still carry an old stage after the last consumer has gone, so an inactive
    // envelope reports Idle.
    return mActive ? mVoices[ClampVoice(voice)].mStage : kStageIdle;
}

void Envelope::Process()
{
    if (!mOutputs.IsAllocated())
        return;
    if (!mActive)
    {
        if (mNeedsClear)
        {
            // The flag makes this a single wipe; later inactive blocks return straight away.
            mNeedsClear = 0;
            mOutputs.ClearAll();
            for (Voice& voice : mVoices)
                voice.mStage = kStageIdle;
        }
        return;
    }

    // The voice count may have been lowered while higher voices still sound. With a count of 4 and
    // voice 6 in Release, 7 voices are processed so that its tail can finish.
    int count = mVoiceCount;
    for (int v = kMaxVoices - 1; v >= 0; --v)
    {
        const int stage = mVoices[v].mStage;
        if (stage != kStageFinished && stage != kStageIdle)
        {
            count = std::max(count, v + 1);
            break;
        }
    }
    // With lanes, the voices whose stage runs per sample are listed (after their gate and
    // modulation are read, in order) and rendered in groups afterwards; every voice's work is
    // its own, so the order does not matter.
    const bool lanes = mLaneWidth > Lanes::kScalar && mBlockLength <= kBlockSize;
    int listed = 0;
    for (int v = 0; v < count; ++v)
    {
        Voice& voice = mVoices[v];
        if (!lanes)
        {
            RenderVoice(v);
            continue;
        }
        ReadGate(voice);
        ReadModulation(voice);
        // This test needs the stage from ReadGate and the amount from ReadModulation, so both have
        // to come before it.
        if (RunsPerSample(voice))
        {
            mRenderVoice[listed++] = v;
        }
        else
        {
            RenderStage(v);
            FinishBlock(voice);
        }
    }

    for (int first = 0; first < listed;)
    {
        const Lanes::GroupShape& shape = mGroups.Next(listed - first);
        if (shape.mWidth == Lanes::kScalar)
        {
            // A scalar shape has to stand for exactly one voice, since one is rendered here before
            // first moves on by mCount.
            const int v = mRenderVoice[first];
            RenderStage(v);
            FinishBlock(mVoices[v]);
        }
        else
        {
            RenderLaneGroup(first, shape);
        }
        first += shape.mCount;
    }
}

bool Envelope::RunsPerSample(const Voice& voice) const
{
    switch (voice.mStage)
    {
    case kStageStart:
        // A starting voice that rests on its floor needs just a flat block, which RenderStage
        // fills. The comparison must stay the same as the one there, or the lanes would begin the
        // attack a block early.
        return voice.mLevel != static_cast<double>(voice.mAmount) * voice.mFloor;
    case kStageAttack:
    case kStageDecay:
    case kStageSustain:
    case kStageRelease:
        return true;
    default:
        return false;
    }
}

// Gathers what one lane needs: the curve, the level that ends it, and the curve to follow after
// that. It also shifts the history through BeginBlock, so it may run just once per voice and
// block. A change to a scalar Run method has to be made here as well.
inline Envelope::StageLoop Envelope::BeginStageLoop(int v)
{
    Voice& voice = mVoices[v];
    // The values the scalar stage loops (RunAttack and the others) start from, after the same
    // preparation of the buffer and the level.
    if (voice.mStage == kStageStart)
        voice.mStage = kStageAttack;  // from a level above the floor: attack at once
    StageLoop loop;
    switch (voice.mStage)
    {
    case kStageAttack:
    {
        BeginBlock(v, false);
        const double peak = static_cast<double>(voice.mAmount) * voice.mPeak;
        loop.mEnd = peak - mThreshold;
        loop.mTarget = peak * mOvershoot;
        loop.mCoefficient = voice.mAttackCoefficient;
        loop.mRising = true;
        loop.mHitLevel = peak;
        // With amount 1, peak 1 and sustain 0.5 the decay aims at 0.5 - 0.2 = 0.3, so that it
        // crosses 0.5 instead of creeping towards it.
        loop.mHitTarget = static_cast<double>(voice.mAmount) * voice.mWorkingSustain -
                          static_cast<double>(voice.mPeak) * mUndershoot;
        loop.mHitCoefficient = voice.mDecayCoefficient;
        break;
    }
    case kStageDecay:
    {
        BeginBlock(v, true);
        const double sustain = static_cast<double>(voice.mWorkingSustain) * voice.mAmount;
        loop.mEnd = sustain + mThreshold;
        loop.mTarget = sustain - static_cast<double>(voice.mPeak) * mUndershoot;
        loop.mCoefficient = voice.mDecayCoefficient;
        loop.mHitLevel = sustain;
        loop.mHitTarget = loop.mTarget;
        break;
    }
    case kStageSustain:
    {
        const double sustain = voice.mWorkingSustain;
        loop.mTarget = sustain;
        loop.mCoefficient = mSustainFollow;
        // Sustain has no end level, so the values after a hit equal the current ones and a hit
        // changes nothing.
        loop.mHitTarget = loop.mTarget;
        loop.mHitCoefficient = loop.mCoefficient;
        loop.mFlush = sustain == 0.0;
        break;
    }
    default:  // Release
    {
        BeginBlock(v, true);
        const double floorLevel = static_cast<double>(voice.mAmount) * voice.mFloor;
        loop.mEnd = floorLevel + mThreshold;
        loop.mTarget = floorLevel - static_cast<double>(voice.mPeak) * mUndershoot;
        loop.mCoefficient = voice.mReleaseCoefficient;
        loop.mHitLevel = floorLevel;
        loop.mHitTarget = loop.mTarget;
        break;
    }
    }
    loop.mLevel = voice.mLevel;
    return loop;
}

// Renders up to shape.mCount listed voices side by side. The lanes are loaded, the kernel runs,
// the samples are spread to the voices' output rows, and finally levels and stages go back to the
// voices.
void Envelope::RenderLaneGroup(int first, const Lanes::GroupShape& shape)
{
    const int count = shape.mCount;
    const int lanes = shape.mLanes;
    Lanes::EnvelopeLaneGroup& group = mLaneGroup;
    group.mLanes = lanes;
    group.mFrames = mBlockLength;
    for (int lane = 0; lane < lanes; ++lane)
    {
        // A spare lane holds a level resting at 0; its results are dropped.
        const bool spare = lane >= count;
        const int v = spare ? -1 : mRenderVoice[first + lane];
        const StageLoop loop = spare ? StageLoop() : BeginStageLoop(v);
        group.mOutputRows[lane] = spare ? group.mSpare.mDiscard : mOutputs.Block(v);
        group.mLevel[lane] = loop.mLevel;
        group.mTarget[lane] = loop.mTarget;
        group.mCoefficient[lane] = loop.mCoefficient;
        group.mEnd[lane] = loop.mEnd;
        group.mRising[lane] = loop.mRising ? 1.0 : 0.0;
        group.mHitLevel[lane] = loop.mHitLevel;
        group.mHitTarget[lane] = loop.mHitTarget;
        group.mHitCoefficient[lane] = loop.mHitCoefficient;
        group.mFlush[lane] = loop.mFlush ? 1.0 : 0.0;
    }

    Lanes::EnvelopeLaneKernelFor(shape.mWidth, lanes)(group);
    Lanes::RowMoverFor(shape.mWidth)
        .mScatter(group.mOutput, lanes, mBlockLength, group.mOutputRows);

    for (int lane = 0; lane < count; ++lane)
    {
        Voice& voice = mVoices[mRenderVoice[first + lane]];
        voice.mLevel = group.mLevel[lane];
        // A hit moves the voice one stage on, as the scalar loops do inside the block. This has to
        // happen before FinishBlock, which decides about the release from the new stage.
        if (group.mHit[lane] != 0.0)
        {
            if (voice.mStage == kStageAttack)
                voice.mStage = kStageDecay;
            else if (voice.mStage == kStageDecay)
                voice.mStage = kStageSustain;
            else if (voice.mStage == kStageRelease)
                voice.mStage = kStageFinished;
        }
        // Spare lanes are left out of this loop because they have no voice.
        FinishBlock(voice);
    }
}

void Envelope::ReadGate(Voice& voice)
{
    const ModulationSignal* gate = voice.mGate;
    if (gate == nullptr || gate->mKind != SignalKind::Gate || gate->mGateState == nullptr)
        return;
    const int g = gate->mGateState->mGate;
    // A retrigger restarts the voice even when the gate value has not changed.
    if (g != voice.mPreviousGate || gate->mGateState->mRetrigger == 1)
    {
        if (g == 1)
        {
            // An idle voice passes through Start, which may put a flat block at the floor before
            // the rise. A voice in another stage, Finished included, attacks at once from its
            // current level.
            voice.mStage = voice.mStage == kStageIdle ? kStageStart : kStageAttack;
            voice.mGateHeld = 1;
            // A restart from a high level gets a higher peak, so the attack still has somewhere to
            // rise: a level of 0.5 gives 1.225.
            voice.mPeak = 1.0f + 0.45f * static_cast<float>(voice.mLevel);
        }
        else if (g == 0 && voice.mStage != kStageIdle)
        {
            // The stage is left alone; FinishBlock turns the closed gate into a release after this
            // block is rendered.
            voice.mGateHeld = 0;
        }
    }
    voice.mPreviousGate = g;
}

void Envelope::ReadModulation(Voice& voice)
{
    const double samplesPerMs = mSamplesPerMs;

    // A route sum of exactly 0 counts as no modulation.
    const float sustain =
        voice.mSustainRoutes.Empty() ? 0.0f : voice.mSustainRoutes.SumFirstValues();
    // Modulation scales the sustain: 0.5 with a sum of 0.2 gives 0.6.
    voice.mWorkingSustain = sustain != 0.0f ? voice.mSustain * (1.0f + sustain) : voice.mSustain;

    const float attack = voice.mAttackRoutes.Empty() ? 0.0f : voice.mAttackRoutes.SumFirstValues();
    if (attack != 0.0f)
    {
        // A sum of 1 adds 1000 ms to the attack. Negative sums shorten it, down to 0.3 ms.
        const float t = attack * 1000.0f + voice.mAttackMs;
        voice.mAttackCoefficient = Coefficient(std::max(t, 0.3f) * samplesPerMs);
    }
    else
    {
        voice.mAttackCoefficient = voice.mAttackParameter;
    }

    const float decay = voice.mDecayRoutes.Empty() ? 0.0f : voice.mDecayRoutes.SumFirstValues();
    if (decay != 0.0f)
    {
        // A sum of 1 adds 5000 ms to the decay. The lower limit here is 1 ms, below the 3.5 ms
        // used without modulation.
        const float t = decay * 5000.0f + voice.mDecayMs;
        voice.mDecayCoefficient = Coefficient(t >= 1.0f ? t * samplesPerMs : samplesPerMs);
    }
    else
    {
        voice.mDecayCoefficient = voice.mDecayParameter;
    }

    const float amount = voice.mAmountRoutes.Empty() ? 0.0f : voice.mAmountRoutes.SumFirstValues();
    if (amount != 0.0f)
    {
        // A sum of 0.25 doubles the amount; -0.5 would give -1 and is held at 0.1.
        voice.mAmount = SafeClamp(1.0f + 4.0f * amount, 0.1f, 4.0f);
    }
    else
    {
        voice.mAmount = 1.0f;
    }

    // Chosen after the decay, because with the switch on the release follows the decay time
    // including its modulation.
    voice.mReleaseCoefficient =
        mReleaseSwitch ? voice.mDecayCoefficient : voice.mShortReleaseParameter;
}

inline float* Envelope::BeginBlock(int v, bool flushLevel)
{
    Voice& voice = mVoices[v];
    float* block = mOutputs.ShiftHistory(v);
    // Without history there is no sample of this voice in front of the block to look at.
    if (mHistory > 0)
    {
        float& newest = block[-1];  // the last history sample
        if (std::fabs(newest) < 1e-20f)
            newest = 0.0f;
    }
    // A level this small would become a subnormal float in the output. The attack skips this
    // because it is climbing away from 0.
    if (flushLevel && std::fabs(voice.mLevel) < 1e-38)
        voice.mLevel = 0.0;
    return block;
}

void Envelope::RunAttack(int v)
{
    Voice& voice = mVoices[v];
    float* out = BeginBlock(v, false);
    const double peak = static_cast<double>(voice.mAmount) * voice.mPeak;
    const double end = peak - mThreshold;
    double target = peak * mOvershoot;
    double coefficient = voice.mAttackCoefficient;
    double level = voice.mLevel;
    for (int j = 0; j < mBlockLength; ++j)
    {
        level += (target - level) * coefficient;
        // Once the peak is reached the rest of the block decays, never above the peak's band.
        if (level > end)
        {
            // The stage test makes the switch to the decay curve happen once, while the level
            // check goes on for the rest of the block. If the decay falls by less than mThreshold
            // per sample, the level is set back to the peak each time and the fall begins with
            // RunDecay in the next block.
            if (voice.mStage == kStageAttack)
            {
                voice.mStage = kStageDecay;
                target = static_cast<double>(voice.mAmount) * voice.mWorkingSustain -
                         static_cast<double>(voice.mPeak) * mUndershoot;
                coefficient = voice.mDecayCoefficient;
            }
            level = peak;
        }
        out[j] = static_cast<float>(level);
    }
    voice.mLevel = level;
}

void Envelope::RunDecay(int v)
{
    Voice& voice = mVoices[v];
    float* out = BeginBlock(v, true);
    const double sustain = static_cast<double>(voice.mWorkingSustain) * voice.mAmount;
    const double end = sustain + mThreshold;
    // The aim lies below the sustain level so the curve gets there in finite time: from 1 to 0.5
    // with peak 1 it takes about 1.25 time constants.
    const double target = sustain - static_cast<double>(voice.mPeak) * mUndershoot;
    double coefficient = voice.mDecayCoefficient;
    double level = voice.mLevel;
    for (int j = 0; j < mBlockLength; ++j)
    {
        level += (target - level) * coefficient;
        if (level < end)
        {
            voice.mStage = kStageSustain;
            level = sustain;
            // A coefficient of 0 holds the level on the sustain value for the rest of the block.
            coefficient = 0.0;
        }
        out[j] = static_cast<float>(level);
    }
    voice.mLevel = level;
}

void Envelope::RunSustain(int v)
{
    Voice& voice = mVoices[v];
    float* out = mOutputs.Block(v);
    const double sustain = voice.mWorkingSustain;
    const double coefficient = mSustainFollow;
    double level = voice.mLevel;
    for (int j = 0; j < mBlockLength; ++j)
    {
        level += (sustain - level) * coefficient;
        // Only a sustain of 0 lets the level shrink without end, so the flush is limited to that
        // case.
        if (sustain == 0.0 && std::fabs(level) < 1e-38)
            level = 0.0;
        out[j] = static_cast<float>(level);
    }
    voice.mLevel = level;
}

void Envelope::RunRelease(int v)
{
    Voice& voice = mVoices[v];
    float* out = BeginBlock(v, true);
    const double floorLevel = static_cast<double>(voice.mAmount) * voice.mFloor;
    const double end = floorLevel + mThreshold;
    // Aiming below the floor by a fifth of the peak makes the release end; the stage then becomes
    // Finished and the level rests exactly on the floor.
    const double target = floorLevel - static_cast<double>(voice.mPeak) * mUndershoot;
    double coefficient = voice.mReleaseCoefficient;
    double level = voice.mLevel;
    for (int j = 0; j < mBlockLength; ++j)
    {
        level += (target - level) * coefficient;
        if (level < end)
        {
            voice.mStage = kStageFinished;
            level = floorLevel;
            coefficient = 0.0;
        }
        out[j] = static_cast<float>(level);
    }
    voice.mLevel = level;
}

void Envelope::RenderVoice(int v)
{
    Voice& voice = mVoices[v];
    // The same order as on the lane path: the gate may change the stage, and rendering uses the
    // coefficients and amount that ReadModulation sets for this block.
    ReadGate(voice);
    ReadModulation(voice);
    RenderStage(v);
    FinishBlock(voice);
}

void Envelope::RenderStage(int v)
{
    Voice& voice = mVoices[v];
    const double floorLevel = static_cast<double>(voice.mAmount) * voice.mFloor;
    switch (voice.mStage)
    {
    case kStageIdle:
        // mRunning tells that the voice has sounded since its buffer was last levelled. The whole
        // buffer, history included, is filled once, and further idle blocks cost nothing.
        if (voice.mRunning)
        {
            voice.mLevel = floorLevel;
            voice.mRunning = 0;
            float* buffer = mOutputs.Buffer(v);
            std::fill(buffer, buffer + mOutputs.Length(), static_cast<float>(floorLevel));
        }
        break;
    case kStageStart:
        voice.mStage = kStageAttack;
        // From the floor, this block stays flat and the rise begins in the next one. From another
        // level the attack runs now, so the output has no flat step.
        if (voice.mLevel == floorLevel)
        {
            mOutputs.ShiftHistory(v);
            float* block = mOutputs.Block(v);
            std::fill(block, block + mBlockLength, static_cast<float>(floorLevel));
        }
        else
        {
            RunAttack(v);
        }
        break;
    case kStageAttack:
        RunAttack(v);
        break;
    case kStageDecay:
        RunDecay(v);
        break;
    case kStageSustain:
        RunSustain(v);
        break;
    case kStageRelease:
        RunRelease(v);
        break;
    default:  // Finished: the buffer keeps its last block.
        break;
    }
}

void Envelope::FinishBlock(Voice& voice)
{
    // The release starts after the block is rendered, so a closing gate is heard from the
    // following block. Start is not in the list because RenderStage has already turned it into
    // Attack.
    const int stage = voice.mStage;
    if ((stage == kStageAttack || stage == kStageDecay || stage == kStageSustain) && !mHold &&
        !voice.mGateHeld && !voice.mNoRelease)
        voice.mStage = kStageRelease;
    if (stage != kStageIdle)
        voice.mRunning = 1;
}

}  // namespace TarnixEngine
