/*
 * Builds ramp, pulse and triangle voices from band-limited steps in 256-entry rings. For each
 * voice in use Process has RenderVoice fill the rings up to a lookahead past the common read
 * index, and WriteVoiceOutput then copies one block out and clears old entries. RenderPass moves
 * the phase, waits a few samples after an edge, lets InsertStep add a tabulated step around it and
 * renders the waiting samples again. Pitch and width modulation are gathered into oscillator-wide
 * fields for each pass, so voices must be rendered one after another. Processing, commands and
 * routing do nothing until Init has succeeded.
 */
#include "engine/modules/Oscillator.h"

#include "engine/modules/OscillatorStepTables.h"
#include "engine/types/Allocation.h"
#include "engine/types/PlainStores.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace TarnixEngine {

namespace {

constexpr float kMinFrequency = 0.000001f;
constexpr float kMaxFrequency = 20000.0f;
constexpr float kLevelSmoothingMs = 50.0f;
constexpr float kWidthSmoothingMs = 0.4f;

// ring[start + i] += scale * t[i] (or scale * (t[i] - 1)) for i < count, the ring's indices
// taken modulo its 256 entries, in at most two contiguous runs the compiler vectorises.
void AddStepRun(float* ring, int start, const float* t, int count, float scale, bool minusOne)
{
    constexpr int size = 256;
    // The mask wraps negative starts too. A run of 20 from index 250 becomes 6 entries at 250 and
    // 14 at 0.
    int at = start & (size - 1);
    for (int k = 0; k < count;)
    {
        const int run = count - k < size - at ? count - k : size - at;
        float* to = ring + at;
        const float* from = t + k;
        if (minusOne)
            for (int i = 0; i < run; ++i)
                to[i] += scale * (from[i] - 1.0f);
        else
            for (int i = 0; i < run; ++i)
                to[i] += scale * from[i];
        k += run;
        at = 0;
    }
}

}  // namespace

std::atomic<int> Oscillator::sInstanceCount{0};

// State of one voice, kept from block to block. mWrite and mLate step together, but a restart
// moves only mWrite to the read index, so the late rings need an index of their own.
struct Oscillator::Voice
{
    int mState = kVoiceIdle;
    int mWrite = 0;
    int mLate = 0;

    // Frequency: as commanded, after drift, in use; the period in use.
    float mCommandFrequency = 1.0f;
    float mTargetFrequency = 1.0f;
    float mFrequency = 1.0f;
    float mPeriod = 1.0f;

    // Pulse width: base, target after modulation, smoothed, in use for the current period.
    float mBaseWidth = 0.1f;
    float mWidthTarget = 0.1f;
    float mSmoothedWidth = 0.1f;
    float mWidthInUse = 0.1f;

    // Phase generation.
    double mPhase = 0.0;       // falling ramp between +0.5 and -0.5
    int32_t mPeriodSteps = 0;  // period in sub-steps
    double mStepSample = 0.0;
    double mThresholdLow = 0.0;   // period start
    double mThresholdHigh = 0.0;  // end of the high part
    int32_t mHighSteps = 0;       // high part in sub-steps
    float mAppliedWidth = -1.0f;  // the width and factor the fields above were computed for
    int mAppliedFactor = 0;
    int32_t mPosition = 0;  // sub-steps since the period start
    int mHalf = 0;          // 1 during the high part
    // Present levels of the pulse and of the triangle's slope. The slope is (1 - width) / 2 in the
    // high part and -width / 2 in the low part, so it sums to zero over a period: width 0.25 gives
    // 0.375 for a quarter and -0.125 for three quarters.
    float mPulse = -0.5f;
    float mSlope = -0.5f;
    int mPending = 0;  // 0 none, 1 edge waiting, 2 sync waiting
    int mCounter = 0;
    double mSyncPhase = 0.0;
    int32_t mSyncMasterPosition = 0;
    bool mWidthChange = false;
    bool mFrequencyChange = false;
    bool mRestart = true;
    bool mStarted = false;
    int mSyncMode = 0;
    int mSyncModeInUse = 0;
    bool mJitterToggle = false;
    // Ring index of the latest commit while the samples before it are rendered a second time,
    // otherwise -1. The triangle stage skips those samples, because it has already consumed its
    // inputs for them.
    int mCommitIndex = -1;

    // Controls.
    float mFmAmount = 0.0f;
    float mPreviousStaticPitch = 0.0f;
    float mLevelTarget[3] = {};  // ramp, pulse, triangle
    float mLevel[3] = {};
    bool mSawTriangle = false;
    bool mInverted = false;

    // Triangle stage.
    double mIntegrator = 0.0;
    double mGain = 0.0;
    double mPreviousGain = 0.0;
    float mWidthUsed = 0.0f;
    float mPeriodUsed = 0.0f;
    double mFilter = 0.0;
    int mWarmUp = 0;

    // Streams and outputs for the current block.
    bool mRampOn = false;
    bool mPulseOn = false;
    bool mTriangleOn = false;
    bool mAnyOn = false;
    // The streams that are heard. The On flags above can be set for more: a triangle alone has the
    // pulse ring rendered too but does not play it.
    bool mRampOutput = false;
    bool mPulseOutput = false;
    bool mTriangleOutput = false;
    bool mRampWasOn = false;
    int mClearBehind = 0;
    int mNoiseFloor = 0;
};

Oscillator::Oscillator()
{
    ++sInstanceCount;
}

Oscillator::~Oscillator()
{
    --sInstanceCount;
}

// Returns 0, or 1 when an allocation fails; everything is then freed again and the object stays
// uninitialised. A repeated call first releases what an earlier one built, and it drops all
// connections and consumer counts.
int Oscillator::Init(const OscillatorCommand& command, float sampleRate, int number)
{
    Free();
    mNumber = number;
    mVoiceCount = kMaxVoices;
    mPulsePolarity = command.mInvertedFlag == 1 ? 1 : 0;

    // Tables offered in the command are used in place and not copied, so they must stay alive
    // until Free or the next Init. Missing ones are built here and owned.
    if (command.mSineTable && command.mSineTableSize > 0)
    {
        mSineTable = command.mSineTable;
        mSineTableSize = command.mSineTableSize;
    }
    else
    {
        mOwnSineTable = AllocateArray<float>(SineTable::kSize + 1);
        if (!mOwnSineTable)
        {
            Free();
            return 1;
        }
        for (int k = 0; k < SineTable::kSize; ++k)
            mOwnSineTable[k] = static_cast<float>(std::sin(2.0 * M_PI * k / SineTable::kSize));
        mOwnSineTable[SineTable::kSize] = mOwnSineTable[0];
        mSineTable = mOwnSineTable.get();
        mSineTableSize = SineTable::kSize;
    }

    if (command.mSemitoneTable && command.mSemitoneTableSize >= 3)
    {
        mSemitoneTable = command.mSemitoneTable;
        mSemitoneCentre = command.mSemitoneTableSize / 2;
    }
    else
    {
        mOwnSemitoneTable = AllocateArray<float>(SemitoneTable::kSize);
        if (!mOwnSemitoneTable)
        {
            Free();
            return 1;
        }
        const double r = std::pow(2.0, 1.0 / 12.0);
        for (int i = 0; i < SemitoneTable::kSize; ++i)
            mOwnSemitoneTable[i] = static_cast<float>(std::pow(r, i - SemitoneTable::kCentre));
        mSemitoneTable = mOwnSemitoneTable.get();
        mSemitoneCentre = SemitoneTable::kCentre;
    }

    const size_t ringEntries = static_cast<size_t>(kMaxVoices) * kRingSize;
    const size_t blockEntries = static_cast<size_t>(kMaxVoices) * kSignalBufferSize;
    mRampRing = AllocateArray<float>(ringEntries);
    mPulseRing = AllocateArray<float>(ringEntries);
    mSlopeRing = AllocateArray<float>(ringEntries);
    mTriangleRing = AllocateArray<float>(ringEntries);
    mPositionRing = AllocateArray<int32_t>(ringEntries);
    mLatePeriodRing = AllocateArray<float>(ringEntries);
    mLateWidthRing = AllocateArray<float>(ringEntries);
    mLatePositionRing = AllocateArray<int32_t>(ringEntries);
    mLateHighRing = AllocateArray<int32_t>(ringEntries);
    mAudioBlocks = AllocateArray<float>(blockEntries);
    mSyncBlocks = AllocateArray<int32_t>(blockEntries);
    mVoices = AllocateArray<Voice>(kMaxVoices);
    if (!mRampRing || !mPulseRing || !mSlopeRing || !mTriangleRing || !mPositionRing ||
        !mLatePeriodRing || !mLateWidthRing || !mLatePositionRing || !mLateHighRing ||
        !mAudioBlocks || !mSyncBlocks || !mVoices)
    {
        Free();
        return 1;
    }

    for (int v = 0; v < kMaxVoices; ++v)
    {
        ModulationSignal& audio = mAudioSignal[v];
        audio = ModulationSignal();
        audio.mRateFlag = 0;
        audio.mData = mAudioBlocks.get() + v * kSignalBufferSize + kHistory;
        audio.mHistoryLength = kHistory;
        audio.mBlockLength = kBlockSize;
        audio.mKind = SignalKind::Ordinary;

        ModulationSignal& sync = mSyncSignal[v];
        sync = ModulationSignal();
        sync.mRateFlag = 0;
        // Sync positions are 32-bit integers carried through the float pointer. The kind set below
        // tells a reader to take them as integers, and Connect checks it before accepting a sync
        // input.
        sync.mData = reinterpret_cast<float*>(mSyncBlocks.get() + v * kSignalBufferSize + kHistory);
        sync.mHistoryLength = kHistory;
        sync.mBlockLength = kBlockSize;
        sync.mKind = SignalKind::OscillatorSync;
        sync.mFrequency = 1.0f;
        sync.mPeriod = 1.0f;

        mAudioConsumers[v] = 0;
        mSyncConsumers[v] = 0;
        mSyncInput[v] = Input();
        mFmInput[v] = Input();
        mBendInput[v] = Input();
        for (int slot = 0; slot < kInputSlots; ++slot)
        {
            mPitchInputs[v][slot] = Input();
            mWidthInputs[v][slot] = Input();
        }
    }
    mTotalConsumers = 0;
    mProcessing = false;
    mClearOnce = false;
    mReadIndex = 0;

    mSampleRate = sampleRate > 0.0f && std::isfinite(sampleRate) ? sampleRate : 44100.0f;
    SelectStepTable(mSampleRate);
    mLevelCoefficient = static_cast<float>(SmoothingCoefficient(kLevelSmoothingMs, mSampleRate));
    mWidthCoefficient = static_cast<float>(SmoothingCoefficient(kWidthSmoothingMs, mSampleRate));
    // The triangle's DC block keeps its 44.1 kHz poles on every rate.
    mTrianglePole = std::pow(10.0, -48.0 / 44100.0);
    mTrianglePoleLow = std::pow(10.0, -0.16 / 44100.0);

    for (int v = 0; v < kMaxVoices; ++v)
    {
        mVoices[v] = Voice();
        ResetVoice(v);
        Voice& s = mVoices[v];
        s.mWidthInUse = 0.1f;
        s.mPulse = -0.5f;
        s.mSlope = -0.5f;
    }

    mBendRange = 12.0f;
    mDriftAmount = 1.0f;
    mDriftCoefficient = kDriftCoefficient;
    mDriftState = 0;
    mDriftValue = 0.0f;
    mJitterValue = 0.0f;
    mJitterMap = LogisticMap(0.01 * number, 0.98, true);
    mRestartMap = LogisticMap(0.1 * number, 0.999, true);
    mFreeRunning = false;
    mShared = false;
    mLowRange = false;
    mWidthModulation = 0.0f;
    std::fill(std::begin(mPitchModulation), std::end(mPitchModulation), 0.0f);
    mPitchPerSample = false;
    mInitialised = true;
    return 0;
}

// Chooses the step table for the rate and derives the timing of edges from it. The table holds
// mStepFactor entries per sample, so its length over the factor is its span in samples; a quarter
// of that is the commit delay. For example, 4096 entries at 64 per sample would span 64 samples
// and delay a commit by 16.
void Oscillator::SelectStepTable(float sampleRate)
{
    mStepTable = &OscillatorStepTableForRate(sampleRate);
    mStepRows = OscillatorStepRows(*mStepTable);
    mStepRowStride = OscillatorStepRowStride(*mStepTable);
    mStepFactor = mStepTable->mFactor;
    mStepHalf = mStepTable->mLength / 2;
    mStepLength = mStepTable->mLength - (mStepTable->mLength % 2);
    const int span = mStepLength / mStepFactor;
    mCommitDelay = span / 4;
}

void Oscillator::SetSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;
    SelectStepTable(sampleRate);
    mLevelCoefficient = static_cast<float>(SmoothingCoefficient(kLevelSmoothingMs, sampleRate));
    mWidthCoefficient = static_cast<float>(SmoothingCoefficient(kWidthSmoothingMs, sampleRate));
    mReadIndex = 0;
    // Phases and positions are counted in sub-steps of the previous table: start afresh.
    if (mVoices)
        for (int v = 0; v < kMaxVoices; ++v)
            mVoices[v].mRestart = true;
}

// Owned tables are released while shared ones are merely forgotten. The output signals get null
// data, so a pointer from GetSource still leads to a signal while the oscillator lives, but to no
// samples.
void Oscillator::Free()
{
    mInitialised = false;
    mRampRing.reset();
    mPulseRing.reset();
    mSlopeRing.reset();
    mTriangleRing.reset();
    mPositionRing.reset();
    mLatePeriodRing.reset();
    mLateWidthRing.reset();
    mLatePositionRing.reset();
    mLateHighRing.reset();
    mAudioBlocks.reset();
    mSyncBlocks.reset();
    mVoices.reset();
    mOwnSineTable.reset();
    mOwnSemitoneTable.reset();
    mSineTable = nullptr;
    mSineTableSize = 0;
    mSemitoneTable = nullptr;
    for (int v = 0; v < kMaxVoices; ++v)
    {
        mAudioSignal[v].mData = nullptr;
        mSyncSignal[v].mData = nullptr;
    }
}

int Oscillator::HandleCommand(const OscillatorCommand& command, int code)
{
    if (!mInitialised)
        return 0;
    const int v = ClampVoice(command.mVoice);
    Voice& s = mVoices[v];
    switch (code)
    {
    case kCommandVoice:
    {
        const float frequency = SafeClamp(command.mFrequency, kMinFrequency, kMaxFrequency);
        const float width = std::isfinite(command.mWidth) ? command.mWidth : 0.5f;
        const bool constant = command.mConstantFlag == 1;
        s.mState = command.mState;
        s.mCommandFrequency = frequency;
        s.mBaseWidth = width;
        s.mSyncMode = command.mSyncMode;
        mAudioSignal[v].mRateFlag = constant ? 1 : 0;
        // One flag serves the whole oscillator, so the last voice commanded decides it. It selects
        // the slower triangle pole and turns cycle jitter off.
        mLowRange = constant;
        // In shared mode the other voices copy voice 0, so a command to any voice is applied to it
        // as well; sync is switched off there.
        if (mShared)
        {
            Voice& first = mVoices[0];
            first.mState = command.mState;
            first.mCommandFrequency = frequency;
            first.mBaseWidth = width;
            first.mSyncMode = 0;
            mAudioSignal[0].mRateFlag = 1;
            mLowRange = true;
        }
        return 0;
    }
    case kCommandDrift:
        mDriftCoefficient = command.mDriftCoefficient;
        mDriftAmount = command.mDriftAmount;
        return 0;
    case kCommandWaveform:
    {
        const float triangle = command.mTriangleFlag != 0 ? 1.0f : 0.0f;
        // Switching the triangle on forces a restart: its integrator needs the warm-up that
        // follows, and the late rings are not kept up to date in quiet stretches without it.
        if (triangle != 0.0f && s.mLevelTarget[2] == 0.0f)
            s.mRestart = true;
        s.mLevelTarget[0] = command.mRampFlag != 0 ? 1.0f : 0.0f;
        s.mLevelTarget[1] = command.mPulseFlag != 0 ? 1.0f : 0.0f;
        s.mLevelTarget[2] = triangle;
        s.mSawTriangle = command.mSawTriangleFlag != 0;
        s.mInverted = command.mInvertedFlag != 0;
        // A voice that is not playing takes the new levels at once; a playing one glides to them
        // in WriteVoiceOutput.
        if (s.mState != kVoicePlaying)
            for (int i = 0; i < 3; ++i)
                s.mLevel[i] = s.mLevelTarget[i];
        return 0;
    }
    case kCommandVoiceCount:
        mVoiceCount = SafeClamp(command.mVoiceCount, 0, kMaxVoices);
        return 0;
    case kCommandBendRange:
    {
        const float octaves = SafeClamp(command.mBendRange, -100.0f, 100.0f);
        // Octaves are turned into whole semitones, rounded: 2 gives 24, and 1.04 gives 12.48,
        // hence 12.
        mBendRange = static_cast<float>(static_cast<int>(octaves * 12.0f + 0.5f));
        return static_cast<int>(mBendRange);
    }
    case kCommandFmAmount:
        // Scaled to semitones: an amount of 1 and an FM sample of 1 raise the pitch by 18.
        s.mFmAmount = command.mFmAmount * 18.0f;
        return 0;
    case kCommandShared:
        mShared = command.mSharedFlag != 0;
        return 0;
    case kCommandFreeRunOn:
        mFreeRunning = true;
        return 0;
    case kCommandFreeRunOff:
        mFreeRunning = false;
        return 0;
    default:
        return 0;
    }
}

// Returns 0 when the request was carried out and 1 when it was refused: before Init, for a bad
// voice or input, for a pitch or width route without a signal, or when no slot is free.
int Oscillator::Connect(int input, const ModulationSignal* signal, int voice, int key)
{
    if (!mInitialised || voice < 0 || voice >= kMaxVoices)
        return 1;
    switch (input)
    {
    case kInputSync:
        // RenderPass reads sync samples as integers, so a signal of another kind is not stored; it
        // clears the input just as a null does, and the call still returns 0.
        if (signal && signal->mKind == SignalKind::OscillatorSync)
            mSyncInput[voice] = Input{signal, key};
        else
            mSyncInput[voice] = Input();
        return 0;
    case kInputFm:
        mFmInput[voice] = Input{signal, key};
        return 0;
    case kInputBend:
        mBendInput[voice] = Input{signal, key};
        return 0;
    case kInputPitch:
    case kInputWidth:
    {
        if (!signal)
            return 1;
        Input* slots = input == kInputPitch ? mPitchInputs[voice] : mWidthInputs[voice];
        for (int slot = 0; slot < kInputSlots; ++slot)
        {
            if (!slots[slot].mSignal)
            {
                slots[slot] = Input{signal, key};
                return 0;
            }
        }
        return 1;
    }
    default:
        return 1;
    }
}

void Oscillator::Disconnect(int input, int voice, int key)
{
    if (!mInitialised || voice < 0 || voice >= kMaxVoices)
        return;
    switch (input)
    {
    case kInputSync:
        mSyncInput[voice] = Input();
        break;
    case kInputFm:
        mFmInput[voice] = Input();
        break;
    case kInputBend:
        mBendInput[voice] = Input();
        break;
    case kInputPitch:
    case kInputWidth:
    {
        Input* slots = input == kInputPitch ? mPitchInputs[voice] : mWidthInputs[voice];
        // Every slot with the key is freed, while the three single inputs above are cleared
        // whatever key is given.
        for (int slot = 0; slot < kInputSlots; ++slot)
            if (slots[slot].mSignal && slots[slot].mKey == key)
                slots[slot] = Input();
        break;
    }
    default:
        break;
    }
}

// Each successful call adds one consumer and must be matched by a ReleaseSource with the same kind
// and voice. The first consumer is what makes Process render; a null result leaves the counts
// alone.
ModulationSignal* Oscillator::GetSource(int kind, int voice)
{
    if (!mInitialised || voice < 0 || voice >= kMaxVoices)
        return nullptr;
    ModulationSignal* signal = nullptr;
    if (kind == kOutputAudio)
    {
        ++mAudioConsumers[voice];
        signal = &mAudioSignal[voice];
    }
    else if (kind == kOutputSync)
    {
        ++mSyncConsumers[voice];
        signal = &mSyncSignal[voice];
    }
    else
    {
        return nullptr;
    }
    ++mTotalConsumers;
    mProcessing = true;
    mClearOnce = true;
    return signal;
}

void Oscillator::ReleaseSource(int kind, int voice)
{
    if (!mInitialised || voice < 0 || voice >= kMaxVoices)
        return;
    if (kind == kOutputAudio)
    {
        if (mAudioConsumers[voice] <= 0)
            return;
        if (--mAudioConsumers[voice] == 0)
            std::fill_n(mAudioBlocks.get() + voice * kSignalBufferSize, kSignalBufferSize, 0.0f);
    }
    else if (kind == kOutputSync)
    {
        if (mSyncConsumers[voice] <= 0)
            return;
        if (--mSyncConsumers[voice] == 0)
            std::fill_n(mSyncBlocks.get() + voice * kSignalBufferSize, kSignalBufferSize,
                        kSyncUnused);
    }
    else
    {
        return;
    }
    // With no consumer left on any voice, all voices go back to their start state; mClearOnce is
    // still set, so the next Process also clears the output blocks a single time.
    if (--mTotalConsumers <= 0)
    {
        mTotalConsumers = 0;
        mProcessing = false;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            ResetVoice(v);
            mVoices[v].mStarted = false;
        }
    }
}

void Oscillator::ResetVoice(int v)
{
    Voice& s = mVoices[v];
    s.mIntegrator = 0.0;
    s.mFilter = 0.0;
    std::fill_n(mAudioBlocks.get() + v * kSignalBufferSize, kSignalBufferSize, 0.0f);
    std::fill_n(mSyncBlocks.get() + v * kSignalBufferSize, kSignalBufferSize, kSyncUnused);
    std::fill_n(Ring(mRampRing.get(), v), kRingSize, 0.0f);
    std::fill_n(Ring(mPulseRing.get(), v), kRingSize, 0.0f);
    std::fill_n(Ring(mSlopeRing.get(), v), kRingSize, 0.0f);
    std::fill_n(Ring(mTriangleRing.get(), v), kRingSize, 0.0f);
    // Nonzero defaults: the triangle's gain divides by period and width terms, which must not be 0
    // if an entry is read before it is written.
    std::fill_n(Ring(mLatePeriodRing.get(), v), kRingSize, 1.0f);
    std::fill_n(Ring(mLateWidthRing.get(), v), kRingSize, 0.5f);
    std::fill_n(Ring(mLatePositionRing.get(), v), kRingSize, 0);
    std::fill_n(Ring(mLateHighRing.get(), v), kRingSize, 0);
    std::fill_n(Ring(mPositionRing.get(), v), kRingSize, kSyncUnused);
    s.mWidthInUse = 0.0f;
    s.mCounter = 0;
    s.mPending = 0;
    s.mWidthChange = false;
    s.mFrequencyChange = false;
    s.mFrequency = 1.0f;
    s.mPeriod = 1.0f;
    s.mRestart = true;
    s.mLate = 0;
}

void Oscillator::ClearOutputs()
{
    std::fill_n(mAudioBlocks.get(), kMaxVoices * kSignalBufferSize, 0.0f);
    std::fill_n(mSyncBlocks.get(), kMaxVoices * kSignalBufferSize, kSyncUnused);
}

// Renders one block for the voices in use. Voice order matters in shared mode, where the others
// copy the block voice 0 has just written. The read index moves once at the end for all voices, so
// it also moves on for voices skipped in the loop.
void Oscillator::Process()
{
    if (!mInitialised)
        return;
    if (mTotalConsumers <= 0)
    {
        if (mClearOnce)
        {
            mClearOnce = false;
            for (int v = 0; v < kMaxVoices; ++v)
                mVoices[v].mRestart = true;
            ClearOutputs();
        }
        return;
    }

    for (int v = 0; v < mVoiceCount; ++v)
    {
        Voice& s = mVoices[v];
        const bool heard =
            s.mState == kVoicePlaying && (mAudioConsumers[v] > 0 || mSyncConsumers[v] > 0);

        if (mShared && v >= 1)
        {
            float* block = mAudioBlocks.get() + v * kSignalBufferSize;
            std::memmove(block, block + kBlockSize, kHistory * sizeof(float));
            std::memcpy(block + kHistory, mAudioSignal[0].mData, kBlockSize * sizeof(float));
            if (s.mStarted)
            {
                s.mStarted = false;
                s.mRestart = true;  // its rings are stale once it renders on its own again
            }
            continue;
        }
        // An unheard voice is reset once; mStarted is then false, so later blocks cost only this
        // test. In free-running mode it keeps rendering, so its phase runs on.
        if (!mShared && !mFreeRunning && !heard)
        {
            if (s.mStarted)
            {
                ResetVoice(v);
                s.mStarted = false;
            }
            continue;
        }

        // A voice whose write index is not in the window ahead of the reader (a voice that
        // was skipped for a while) starts afresh.
        if (!s.mRestart && ((s.mWrite - mReadIndex) & kRingMask) >= kLookahead)
            s.mRestart = true;
        if (s.mRestart)
        {
            // Discard the lookahead: the rings are rendered anew from the read index.
            s.mWrite = mReadIndex;
            std::fill_n(Ring(mRampRing.get(), v), kRingSize, 0.0f);
            std::fill_n(Ring(mPulseRing.get(), v), kRingSize, 0.0f);
            std::fill_n(Ring(mSlopeRing.get(), v), kRingSize, 0.0f);
            std::fill_n(Ring(mTriangleRing.get(), v), kRingSize, 0.0f);
        }

        // A stream stays on until both its level and its target are 0, so that a fade-out is
        // rendered to its end.
        s.mPulseOn = s.mLevel[1] != 0.0f || s.mLevelTarget[1] != 0.0f;
        s.mRampOn = s.mLevel[0] != 0.0f || s.mLevelTarget[0] != 0.0f;
        s.mTriangleOn = s.mLevel[2] != 0.0f || s.mLevelTarget[2] != 0.0f;
        // Copied before the triangle adds its helper streams below: the pulse and ramp it needs
        // are rendered but not heard on its account.
        s.mPulseOutput = s.mPulseOn;
        s.mRampOutput = s.mRampOn;
        s.mTriangleOutput = s.mTriangleOn;
        if (s.mTriangleOn)
        {
            s.mPulseOn = true;
            if (s.mSawTriangle)
                s.mRampOn = true;
        }
        s.mAnyOn = s.mRampOn || s.mPulseOn || s.mTriangleOn;

        RenderVoice(v);
        WriteVoiceOutput(v);
    }
    mReadIndex = (mReadIndex + kBlockSize) & kRingMask;
}

void Oscillator::RenderVoice(int v)
{
    Voice& s = mVoices[v];
    // Whole passes run until the write index is kLookahead ahead of the reader, a margin that lets
    // a later edge still alter rendered samples. The masked difference holds across the ring's
    // end: write 20 and read 230 are 46 apart. After a restart it is 0, so several passes may
    // follow one another.
    while (((s.mWrite - mReadIndex) & kRingMask) < kLookahead)
        RenderPass(v);
}

// Renders one block's worth of samples into the rings. The index j moves with mWrite, forward and
// back, so a pass ends exactly kBlockSize samples further on whatever edges it met. Samples are
// rendered first with the old state; when an edge is committed the pass goes back and renders them
// again with the new one. The triangle follows behind, integrating the slope ring 2 * delay
// samples late.
void Oscillator::RenderPass(int v)
{
    Voice& s = mVoices[v];
    float* ramp = Ring(mRampRing.get(), v);
    float* pulse = Ring(mPulseRing.get(), v);
    float* slope = Ring(mSlopeRing.get(), v);
    float* triangle = Ring(mTriangleRing.get(), v);
    int32_t* positions = Ring(mPositionRing.get(), v);
    float* latePeriod = Ring(mLatePeriodRing.get(), v);
    float* lateWidth = Ring(mLateWidthRing.get(), v);
    int32_t* latePosition = Ring(mLatePositionRing.get(), v);
    int32_t* lateHigh = Ring(mLateHighRing.get(), v);
    const int factor = mStepFactor;
    const int delay = mCommitDelay;

    int j = 0;
    // An edge's step reaches back behind the write index, so the triangle reads the slope and ramp
    // rings late, when the middle of that step is already in place.
    int p3 = (s.mWrite - 2 * delay) & kRingMask;

    // Slow pitch drift: one step of the oscillator's generator per pass of any voice.
    mDriftState = mDriftState * 296314169u + 970633518u;
    const double random = -static_cast<double>(static_cast<int32_t>(mDriftState)) / 2147483648.0;
    mDriftValue = mDriftValue - (mDriftValue - static_cast<float>(random)) * mDriftCoefficient;
    s.mTargetFrequency = s.mCommandFrequency * (1.0f + 1.2f * mDriftAmount * mDriftValue);

    // Both calls fill fields shared by all voices, so they must run for this voice before
    // UpdateVoiceControl reads them.
    GatherPitchModulation(v);
    GatherWidthModulation(v);
    const double sawMix = s.mSawTriangle ? -0.28 : 0.0;

    // The control update runs at least once per pass, and again for each sample as long as it
    // reports a width still gliding or a pitch that changes per sample.
    bool updateDue = true;
    while (j < kBlockSize)
    {
        if (updateDue)
            updateDue = UpdateVoiceControl(v, j);

        // While only the phase moves, a lean loop renders the samples up to the next edge.
        if (!updateDue && s.mAnyOn && !s.mTriangleOn && s.mPending != 2 &&
            !(s.mSyncModeInUse == 1 && mSyncInput[v].mSignal))
        {
            j = RenderQuietStretch(v, j);
            if (j >= kBlockSize)
                break;
        }

        if (s.mAnyOn)
        {
            s.mPosition += factor;
            s.mPhase -= s.mStepSample;
            const double threshold = s.mHalf ? s.mThresholdHigh : s.mThresholdLow;

            bool commit = false;
            bool endOfHigh = false;
            int stepBack = 0;
            double m = 0.0, h = 0.0, l = 0.0;
            int edge = 0;
            int32_t elapsedOffset = 0;

            const ModulationSignal* master = mSyncInput[v].mSignal;
            const bool syncActive = s.mSyncModeInUse == 1 && !s.mTriangleOn && master;
            if (s.mPending == 2 && !syncActive)
            {
                // The master went away while its reset was waiting: forget the reset.
                s.mPending = 0;
                s.mCounter = 0;
            }
            if (syncActive)
            {
                int32_t* masterPositions = SyncPositions(*master);
                // The master writes sub-steps since its period start, so a reset shows as a sudden
                // fall. A fall of more than a quarter of its period, to a value below a quarter,
                // counts: for a master of 441 samples the quarter is about 110 samples, and going
                // from 440 to 1 qualifies.
                const int32_t now = masterPositions[j];
                const int32_t before = masterPositions[j - 1];
                const double quarterSteps =
                    static_cast<double>(master->mPeriod) * factor * mSampleRate * 0.25 + 0.125;
                const int64_t quarter = static_cast<int64_t>(SafeClamp(quarterSteps, -1e15, 1e15));
                if (quarter < static_cast<int64_t>(before) - now && now < quarter &&
                    now > -30 * factor && s.mPending != 1)
                {
                    masterPositions[j - 1] = kSyncUnused;  // the same reset is not seen twice
                    s.mPending = 2;
                    s.mCounter = 1;
                    // The voice's own phase at the moment of the master's reset, which lies now
                    // sub-steps back. With a phase of -0.1 and now at 0.01 of a period it is
                    // -0.09; the commit then adds 0.59, which turns -0.1 into 0.49, as if the
                    // period had begun at the reset.
                    s.mSyncPhase = static_cast<double>(now) / s.mPeriodSteps + s.mPhase;
                    s.mSyncMasterPosition = now;
                }
                if (s.mCounter > 0 && s.mPending != 1)
                {
                    const int waited = s.mCounter++;
                    if (s.mCounter > delay + 1)
                    {
                        commit = true;
                        stepBack = waited;
                        s.mCounter = 0;
                        m = 0.5 - s.mSyncPhase;
                        // A reset during the high part restarts the phase but leaves the pulse
                        // where it is; during the low part it lifts the pulse as a normal period
                        // start does.
                        h = s.mHalf ? 0.0 : 1.0;
                        l = 0.5 * h;
                        s.mHalf = 1;
                        edge = mStepHalf;
                        int32_t masterNow = masterPositions[j];
                        if (masterNow <= -30 * factor)  // the master's block is not in use
                            masterNow = s.mSyncMasterPosition + (waited - 1) * factor;
                        elapsedOffset =
                            s.mPosition - ((delay + 1) * factor >= masterNow ? masterNow : 0);
                    }
                }
            }

            // The counter runs from the detecting sample on, as the phase keeps falling past the
            // threshold. With a delay of 16 the commit falls on the 17th sample counted.
            if (s.mPending != 2 && s.mPhase <= threshold)
            {
                s.mPending = 1;
                ++s.mCounter;
                if (s.mCounter > delay)
                {
                    commit = true;
                    stepBack = s.mCounter;
                    s.mCounter = 0;
                    // Period start: ramp and pulse both rise by 1. The offset takes off the period
                    // just ended: 1000 sub-steps and a phase of -0.51 give 1010, less 1000 is
                    // position 10.
                    if (s.mHalf == 0)
                    {
                        s.mHalf = 1;
                        m = 1.0;
                        h = 1.0;
                        l = 0.5;
                        edge = mStepHalf;
                        elapsedOffset = s.mPeriodSteps;
                    }
                    else
                    {
                        // End of the high part: the ramp has no step here, and the pulse falls by
                        // 1. The table's middle must sit at position mHighSteps, hence the shift
                        // of the edge index.
                        s.mHalf = 0;
                        m = 0.0;
                        h = -1.0;
                        l = -0.5;
                        edge = mStepHalf - s.mHighSteps;
                        elapsedOffset = 0;
                        endOfHigh = true;
                    }
                }
            }

            if (commit)
            {
                s.mCommitIndex = s.mWrite;
                const double sinceStart = s.mPeriodSteps * (0.5 - s.mPhase) + 0.5;
                s.mPosition =
                    static_cast<int32_t>(static_cast<int64_t>(SafeClamp(sinceStart, -1e9, 2e9))) -
                    elapsedOffset;
                // The jitter alters the step heights before they are used, so the rings, the phase
                // and the pulse level all take the same step.
                if (s.mHalf == 1 && !mLowRange)
                    ApplyCycleJitter(v, h, m);
                if (endOfHigh)
                {
                    if (s.mPulseOn)
                        InsertStep(v, edge, 0.0, h, l, false, true, true);
                }
                else
                {
                    InsertStep(v, edge, m, h, l, s.mRampOn, s.mPulseOn, s.mTriangleOn);
                }
                s.mPhase += m;
                s.mPending = 0;
                s.mSlope = static_cast<float>(s.mSlope + l);
                s.mPulse = static_cast<float>(s.mPulse + h);

                // Step back to the detection and render those samples again with the new
                // state: the rings keep the old state's values before the commit sample
                // (what is subtracted here is added back), while the control update, the edge
                // tests and the late rings see them once more.
                stepBack = std::min(stepBack, j + kHistory);
                // With a delay of 16, an edge detected at sample D is committed at D + 16 and goes
                // back 17 samples to D - 1. The limit above keeps j at -kHistory or higher, so
                // that the pitch array is not left at its lower end.
                for (int n = 0; n < stepBack; ++n)
                {
                    s.mPhase = static_cast<float>(s.mPhase + s.mStepSample);
                    s.mPosition -= factor;
                    s.mWrite = (s.mWrite - 1) & kRingMask;
                    s.mLate = (s.mLate - 1) & kRingMask;
                    --j;
                    if (s.mRampOn)
                        ramp[s.mWrite] -= static_cast<float>(s.mPhase);
                    if (s.mPulseOn)
                        pulse[s.mWrite] -= s.mPulse;
                    if (s.mTriangleOn)
                        slope[s.mWrite] -= s.mSlope;
                    positions[s.mWrite] = s.mPosition;
                }
                // A new width comes into use here, at a period start, so that one period keeps one
                // width. A frequency change found here arrived while an edge was waiting;
                // otherwise UpdateVoiceControl has applied it already.
                if (s.mHalf == 1)
                {
                    if (s.mWidthChange)
                    {
                        s.mWidthInUse = s.mSmoothedWidth;
                        s.mPeriod = 1.0f / s.mFrequency;
                        s.mWidthChange = false;
                        s.mFrequencyChange = false;
                        s.mSlope = (1.0f - s.mWidthInUse) * 0.5f;
                        ApplyPeriod(v);
                    }
                    else if (s.mFrequencyChange)
                    {
                        s.mFrequencyChange = false;
                        s.mPeriod = 1.0f / s.mFrequency;
                        ApplyPeriod(v);
                    }
                }
            }

            // Added and not assigned, because InsertStep may already have left its corrections in
            // these entries.
            if (s.mRampOn)
                ramp[s.mWrite] += static_cast<float>(s.mPhase);
            if (s.mPulseOn)
                pulse[s.mWrite] += s.mPulse;
            if (s.mTriangleOn)
                slope[s.mWrite] += s.mSlope;
            positions[s.mWrite] = s.mPosition;
        }

        // Samples rendered again after a commit are left out until the commit sample is reached,
        // since the triangle was already advanced over them.
        if (s.mTriangleOn && (s.mCommitIndex < 0 || s.mCommitIndex == s.mWrite))
        {
            if (s.mWarmUp >= 2)
            {
                // The warm-up gives 4 * delay - 1 samples of silence, in which the late rings
                // fill, and then one sample that sets the integrator up.
                triangle[s.mWrite] = 0.0f;
                --s.mWarmUp;
                s.mFilter = 0.0;
            }
            else
            {
                // The late rings are read as far back as p3, so period, width and position belong
                // to the slope sample being integrated.
                const int k = (s.mLate - 2 * delay) & kRingMask;
                const float widthK = SafeClamp(lateWidth[k], 0.2f, 0.8f);
                const float periodK = latePeriod[k];
                if (s.mWarmUp == 1)
                {
                    // Start the integrator where the triangle stands at this position.
                    s.mWarmUp = 0;
                    const double positionK = latePosition[k];
                    const double highK = lateHigh[k];
                    // The slope climbs (1 - width) / 2 per sample for width * period, and the gain
                    // is the inverse of that rise, so the triangle spans 1 at any pitch. Width 0.5
                    // and 441 samples per period give a rise of 55.125.
                    const double g = 1.0 / ((1.0 - widthK) * widthK * 0.5 * mSampleRate * periodK);
                    s.mGain = g;
                    s.mPreviousGain = g;
                    s.mWidthUsed = widthK;
                    s.mPeriodUsed = periodK;
                    // After the peak the triangle has come down width / 2 per sample; before it,
                    // it climbs from the trough at -0.5 / g.
                    s.mIntegrator = positionK > highK
                                        ? 0.5 / g - (positionK - highK) / factor * widthK * 0.5
                                        : positionK / factor * (1.0 - widthK) * 0.5 - 0.5 / g;
                }
                if (widthK != s.mWidthUsed || periodK != s.mPeriodUsed)
                {
                    // Rescale so that the output stays continuous across the change.
                    const double g = 1.0 / ((1.0 - widthK) * widthK * 0.5 * mSampleRate * periodK);
                    s.mPeriodUsed = periodK;
                    s.mIntegrator = s.mIntegrator * s.mPreviousGain / g;
                    s.mGain = g;
                    s.mPreviousGain = g;
                    s.mWidthUsed = widthK;
                }
                s.mIntegrator += slope[p3];
                const double y = s.mIntegrator * s.mGain + (ramp[p3] + 0.5) * sawMix;
                const double pole = mLowRange ? mTrianglePoleLow : mTrianglePole;
                // mFilter follows the slow average, and subtracting it removes the offset that the
                // integrator gathers.
                s.mFilter = y * (1.0 - pole) + pole * s.mFilter;
                triangle[s.mWrite] = static_cast<float>(-(y - s.mFilter));
            }
            p3 = (p3 + 1) & kRingMask;
        }

        if (s.mWrite == s.mCommitIndex)
            s.mCommitIndex = -1;
        ++j;
        s.mWrite = (s.mWrite + 1) & kRingMask;
        latePeriod[s.mLate] = s.mPeriod;
        lateWidth[s.mLate] = s.mWidthInUse;
        latePosition[s.mLate] = s.mPosition;
        lateHigh[s.mLate] = s.mHighSteps;
        s.mLate = (s.mLate + 1) & kRingMask;
    }
}

// Renders samples until the block ends or the next one needs the general loop, and returns the
// index reached; that may be j itself, with nothing rendered.
int Oscillator::RenderQuietStretch(int v, int j)
{
    // The general loop's operations for a sample without commit, sync, triangle or control
    // work, on local copies of the voice's state so that they stay in registers: the phase
    // moves, an edge already detected counts its delay, a committed edge's samples are
    // rendered again up to the commit sample. The late rings only advance: only the triangle
    // stage reads them, 2Q samples late, and a triangle always starts with a restart whose
    // warm-up of 4Q samples writes them afresh first.
    Voice& s = mVoices[v];
    float* ramp = Ring(mRampRing.get(), v);
    float* pulse = Ring(mPulseRing.get(), v);
    int32_t* positions = Ring(mPositionRing.get(), v);
    const int factor = mStepFactor;
    const double step = s.mStepSample;
    const double threshold = s.mHalf ? s.mThresholdHigh : s.mThresholdLow;
    const bool rampOn = s.mRampOn;
    const bool pulseOn = s.mPulseOn;
    const float pulseLevel = s.mPulse;
    // While an edge waits, the general loop counts it on every sample (the phase only falls,
    // so it stays past the threshold) and commits it on the sample that counts beyond the
    // delay: the lean loop stops before that one. Otherwise it stops before the sample on
    // which the edge test fires.
    const bool waiting = s.mPending == 1;
    const int last = waiting ? mCommitDelay : 0;
    int counter = s.mCounter;
    int commitIndex = s.mCommitIndex;
    int32_t position = s.mPosition;
    double phase = s.mPhase;
    int write = s.mWrite;
    int late = s.mLate;
    for (; j < kBlockSize; ++j)
    {
        const double next = phase - step;
        if (waiting ? !(next <= threshold) || counter >= last : next <= threshold)
            break;  // the general loop takes this sample
        counter += waiting ? 1 : 0;
        position += factor;
        phase = next;
        if (rampOn)
            ramp[write] += static_cast<float>(phase);
        if (pulseOn)
            pulse[write] += pulseLevel;
        positions[write] = position;
        if (write == commitIndex)
            commitIndex = -1;
        write = (write + 1) & kRingMask;
        late = (late + 1) & kRingMask;
    }
    s.mCounter = counter;
    s.mCommitIndex = commitIndex;
    s.mPosition = position;
    s.mPhase = phase;
    s.mWrite = write;
    s.mLate = late;
    return j;
}

// Adds one step of heights m, h and l to the ramp, pulse and slope rings around the commit sample;
// edgeIndex plus the position gives its table entry there. Old level plus height * t before that
// sample, and new level plus height * (t - 1) from it on, follow one curve: for a pulse going from
// -0.5 to 0.5, an entry of 0.3 gives -0.2 before and one of 0.9 gives 0.4 after.
void Oscillator::InsertStep(int v, int edgeIndex, double m, double h, double l, bool rampOn,
                            bool pulseOn, bool slopeOn)
{
    // The step's entries lie mStepFactor apart in the table, one per ring sample: they are
    // read from the table's row of their sub-step phase, where they follow one another, and
    // each stream adds them in a loop of its own (every ring entry still takes one addition
    // of the same product, so the order does not change a bit).
    const Voice& s = mVoices[v];
    const int64_t factor = mStepFactor;
    const int64_t length = mStepLength;
    const int64_t at = static_cast<int64_t>(edgeIndex) + s.mPosition;
    const float mf = static_cast<float>(m);
    const float hf = static_cast<float>(h);
    const float lf = static_cast<float>(l);
    const auto addRun = [&](int ringStart, const float* row, int count, bool minusOne) {
        if (rampOn)
            AddStepRun(Ring(mRampRing.get(), v), ringStart, row, count, mf, minusOne);
        if (pulseOn)
            AddStepRun(Ring(mPulseRing.get(), v), ringStart, row, count, hf, minusOne);
        if (slopeOn)
            AddStepRun(Ring(mSlopeRing.get(), v), ringStart, row, count, lf, minusOne);
    };

    // Before the commit sample the rings hold the old level: add the step itself, entries
    // first, first - factor, ... above 0, at the ring samples before the commit sample.
    const int64_t first = std::min<int64_t>(at - factor, length - 1);
    if (first > 0)
    {
        // With a factor of 64 and at = 1000, first is 936: phase 40 and top 14, so 15 entries from
        // 40 to 936 end at the sample just before the commit.
        const int64_t phase = first % factor;
        const int64_t top = first / factor;         // the first entry's place in its row
        const int64_t bottom = phase == 0 ? 1 : 0;  // entry 0 is not added
        const int count = static_cast<int>(top - bottom + 1);
        addRun(static_cast<int>((s.mWrite - 1 - top + bottom) & kRingMask),
               mStepRows + phase * mStepRowStride + bottom, count, false);
    }
    // From the commit sample on they hold the new level: add the step's difference from 1,
    // entries next, next + factor, ... below the length, from the commit sample on.
    const int64_t next = std::max<int64_t>(at, 0);
    if (next < length)
    {
        const int64_t phase = next % factor;
        const int64_t place = next / factor;
        const int64_t end = (length - 1 - phase) / factor + 1;  // the row's entries in use
        addRun(s.mWrite, mStepRows + phase * mStepRowStride + place, static_cast<int>(end - place),
               true);
    }
}

// Moves width and frequency one control step and tells whether the next sample needs another. j
// may be negative while samples are rendered again after a commit; the per-sample pitch then comes
// from the history part.
bool Oscillator::UpdateVoiceControl(int v, int j)
{
    Voice& s = mVoices[v];
    const bool triangle = s.mTriangleOn;
    // The triangle's gain divides by width * (1 - width), so its widths are kept further from 0
    // and 1.
    const float lo = triangle ? 0.2f : 0.02f;
    const float hi = triangle ? 0.8f : 0.98f;

    // A modulation sum of 1 moves the width by almost half: base 0.3 gives a target of 0.799.
    const float target = s.mBaseWidth + 0.499f * mWidthModulation;
    s.mWidthTarget = target;
    float width = s.mSmoothedWidth - (s.mSmoothedWidth - target) * mWidthCoefficient;
    width = SafeClamp(width, lo, hi);
    if (std::fabs(width) < 1e-37f)
        width = 0.0f;
    // Compare with the reachable target, so that a target beyond the limits does not keep the
    // control update running every sample.
    const float reachable = SafeClamp(target, lo, hi);
    bool more;
    if (s.mRestart)
    {
        width = reachable;
        more = false;
    }
    else if (std::fabs(width - reachable) > 0.001f)
    {
        more = true;
    }
    else
    {
        // Within 0.001 the width snaps to its target, which ends the per-sample updates unless the
        // pitch still needs them.
        width = reachable;
        more = false;
    }
    s.mSmoothedWidth = width;

    float frequency = s.mTargetFrequency;
    if (mPitchPerSample)
    {
        frequency *= SemitoneRatio(mPitchModulation[kHistory + j]);
        more = true;
    }
    else if (mPitchModulation[kHistory] != 0.0f)
    {
        frequency *= SemitoneRatio(mPitchModulation[kHistory]);
    }
    const float next = SafeClamp(frequency, kMinFrequency, kMaxFrequency);
    if (next != s.mFrequency)
    {
        s.mFrequency = next;
        s.mFrequencyChange = true;
    }

    if (s.mPending != 0)
        return more;  // the change waits for the pending edge

    // Reached only with no edge waiting, so a change of sync mode cannot split an edge in
    // progress.
    s.mSyncModeInUse = s.mSyncMode;
    s.mWidthChange = width != s.mWidthInUse;
    // Between edges a new frequency acts at once: the phase stays and only its step and thresholds
    // change. A new width is merely flagged, except on a restart.
    if (s.mFrequencyChange || s.mRestart)
    {
        s.mFrequencyChange = false;
        s.mPeriod = 1.0f / next;
        if (s.mRestart)
        {
            s.mWidthInUse = width;
            s.mWidthChange = false;
        }
        ApplyPeriod(v);
    }
    return more;
}

// Turns period and width into the phase step and the two edge thresholds, and on a restart sets
// the voice's starting phase and levels. At 44100 Hz with a factor of 64, 100 Hz gives 28224
// sub-steps and a step of about 0.002268.
void Oscillator::ApplyPeriod(int v)
{
    Voice& s = mVoices[v];
    const double factor = mStepFactor;
    // At least one period per sample; at most what the 32-bit positions can count.
    const double steps = static_cast<double>(s.mPeriod) * factor * mSampleRate + 0.5;
    const int32_t periodSteps = static_cast<int32_t>(SafeClamp(steps, factor, 1073741824.0));
    const double b = periodSteps;
    // The step and the thresholds follow from the period in sub-steps, the width and the
    // factor alone: while the drift moves the frequency by less than a sub-step, they stand.
    if (s.mRestart || periodSteps != s.mPeriodSteps || s.mWidthInUse != s.mAppliedWidth ||
        mStepFactor != s.mAppliedFactor)
    {
        s.mPeriodSteps = periodSteps;
        s.mAppliedWidth = s.mWidthInUse;
        s.mAppliedFactor = mStepFactor;
        s.mStepSample = factor / b;
        // Half of a quotient is exactly the quotient of the halved dividend (no quotient here
        // comes near the subnormal range), so 0.5 * factor / b takes no division of its own.
        const double halfStep = 0.5 * s.mStepSample;
        // The thresholds lie half a step before the true edges, so the test fires on the sample
        // nearest to an edge. For 100 Hz at 44100 Hz they are about -0.49887 and, with width 0.25,
        // 0.25113.
        s.mThresholdLow = halfStep - 0.5;
        s.mHighSteps = static_cast<int32_t>(b * s.mWidthInUse + 0.5);
        s.mThresholdHigh = 0.5 - s.mHighSteps / b + halfStep;
    }

    if (s.mRestart)
    {
        s.mStarted = true;
        s.mRestart = false;
        // Long enough for the late rings to fill before the triangle reads them, 2 * delay samples
        // back.
        s.mWarmUp = 4 * mCommitDelay;
        const double x = mRestartMap.Next();
        // The phase decides which part the voice starts in: x = 0.1 gives 0.4, above a high
        // threshold of 0.25113, so it begins in the high part.
        s.mPhase = 0.5 - x;
        const float width = s.mSmoothedWidth;
        if (s.mPhase >= s.mThresholdHigh)
        {
            s.mHalf = 1;
            // The polarity flag shifts the pulse down by a half, to 0 and -1; the steps of 1 are
            // the same in both cases.
            s.mPulse = mPulsePolarity ? 0.0f : 0.5f;
            s.mSlope = (1.0f - width) * 0.5f;
        }
        else
        {
            s.mHalf = 0;
            s.mPulse = mPulsePolarity ? -1.0f : -0.5f;
            s.mSlope = -0.5f * width;
        }
        s.mCommitIndex = -1;
        s.mPosition = static_cast<int32_t>((0.5 - s.mPhase) * b + 0.5);
    }
}

// Varies the length and height of a period slightly by scaling the step that starts it. A value is
// drawn and subtracted in one cycle and added in the next: at 30 Hz a value of 0.5 gives phase
// steps of 0.993 and 1.007. All voices share the value while each has its own toggle, so a pair
// cancels exactly when no other voice draws in between.
void Oscillator::ApplyCycleJitter(int v, double& h, double& m)
{
    const float frequency = mVoices[v].mFrequency;
    double periodDepth;
    double levelDepth;
    if (frequency < 32.0f)
    {
        periodDepth = 0.014;
        levelDepth = 0.006;
    }
    else if (frequency < 65.0f)
    {
        periodDepth = 0.008;
        levelDepth = 0.003;
    }
    else if (frequency < 130.0f)
    {
        periodDepth = 0.005;
        levelDepth = 0.002;
    }
    else if (frequency < 1000.0f)
    {
        periodDepth = 0.004;
        levelDepth = 0.001;
    }
    else if (frequency < 1500.0f)
    {
        periodDepth = 0.002;
        levelDepth = 0.0005;
    }
    else
    {
        return;
    }

    // Alternate lengthening and shortening, so that the average period stays exact.
    bool& toggle = mVoices[v].mJitterToggle;
    if (!toggle)
    {
        toggle = true;
        m = static_cast<float>(m * (1.0 + mJitterValue * periodDepth));
        h = h * (1.0 + mJitterValue * levelDepth);
    }
    else
    {
        toggle = false;
        const double x = mJitterMap.Next();
        mJitterValue = static_cast<float>(mJitterValue - (mJitterValue - (1.0 - 2.0 * x)) * 0.25);
        m = static_cast<float>(m * (1.0 - mJitterValue * periodDepth));
        h = h * (1.0 - mJitterValue * levelDepth);
    }
}

// Frequency ratio for a pitch offset, interpolated between whole semitones: 1.5 lies halfway
// between entries 1 and 2, about 1.091. The cast truncates toward 0, so for -1.5 n is -1 and t is
// -0.5, and the line through entries -1 and 0 is extended, giving about 0.916. Offsets past the
// table are extended the same way.
float Oscillator::SemitoneRatio(float semitones) const
{
    const float x = std::isnan(semitones) ? 0.0f : SafeClamp(semitones, -1.0e6f, 1.0e6f);
    const int centre = mSemitoneCentre;
    const int n = SafeClamp(static_cast<int>(x), -centre, centre - 1);
    const float t = x - static_cast<float>(n);
    const float* table = mSemitoneTable + centre;
    if (t == 0.0f)
        return table[n];
    return (1.0f - t) * table[n] + t * table[n + 1];
}

// Sums this voice's pitch inputs in semitones. A bend of 0.5 at a range of 12 adds 6, and a route
// value of 0.5 adds 12. Without FM one value serves the whole pass; only FM at audio rate fills
// the array per sample.
void Oscillator::GatherPitchModulation(int v)
{
    Voice& s = mVoices[v];
    float* mod = mPitchModulation + kHistory;
    mPitchPerSample = false;

    float value = 0.0f;
    if (const ModulationSignal* bend = mBendInput[v].mSignal)
        value += bend->mData[0] * mBendRange;
    for (const Input& route : mPitchInputs[v])
        if (route.mSignal)
            value += route.mSignal->mData[0] * 24.0f;
    mod[0] = value;

    if (const ModulationSignal* fm = mFmInput[v].mSignal)
    {
        const float amount = s.mFmAmount;
        const float* data = fm->mData;
        mod[0] = value + amount * data[0];
        // A slower or shorter FM signal contributes its first value alone.
        if (fm->mRateFlag == 0 && fm->mBlockLength >= kBlockSize)
        {
            mPitchPerSample = true;
            for (int k = 1; k < kBlockSize; ++k)
                mod[k] = value + amount * data[k];
            // Samples before the block are needed when an edge is rendered again from before the
            // block start. They use the previous static pitch, and where the FM signal keeps less
            // history they go without FM.
            const int history = std::min(kHistory - 1, static_cast<int>(fm->mHistoryLength));
            for (int k = 1; k <= history; ++k)
                mod[-k] = s.mPreviousStaticPitch + amount * data[-k];
            for (int k = history + 1; k <= kHistory - 1; ++k)
                mod[-k] = s.mPreviousStaticPitch;
        }
        s.mPreviousStaticPitch = value;
    }
    else
    {
        // A nonzero mod[1] is left from an earlier per-sample pass, perhaps of another voice; the
        // array is cleared and just the new value kept.
        if (mod[1] != 0.0f)
        {
            const float keep = mod[0];
            std::fill(std::begin(mPitchModulation), std::end(mPitchModulation), 0.0f);
            mod[0] = keep;
        }
        s.mPreviousStaticPitch = mod[0];
    }
}

// Only the first value of each source counts, so the width target is constant within a pass.
void Oscillator::GatherWidthModulation(int v)
{
    float sum = 0.0f;
    for (const Input& route : mWidthInputs[v])
        if (route.mSignal)
            sum += route.mSignal->mData[0];
    mWidthModulation = sum;
}

namespace {

// Calls run(ring index, block index, length) for the ring entries start .. start + count - 1,
// taken modulo the ring size, as at most two contiguous runs (which the compiler vectorises).
template <typename Run>
inline void ForEachRingRun(int start, int count, Run run)
{
    constexpr int size = 256;
    int at = start & (size - 1);
    for (int k = 0; k < count;)
    {
        const int length = count - k < size - at ? count - k : size - at;
        run(at, k, length);
        k += length;
        at = 0;
    }
}

// Clears the block's kBlockSize ring entries from start on, with plain stores: a library fill
// or a string instruction costs more to start than the whole run. Most blocks do not wrap
// around the ring's end and take one run of vector stores.
inline void ClearRing(float* ring, int start)
{
    constexpr int size = 256;
    static_assert(kBlockSize % 4 == 0, "the block is cleared in vectors of four");
    const int at = start & (size - 1);
    if (at <= size - kBlockSize)
    {
        StoreZeros<kBlockSize>(ring + at);
        return;
    }
    for (int k = 0; k < kBlockSize; ++k)
        ring[(at + k) & (size - 1)] = 0.0f;
}

// Moves the last kHistory samples of a block in front of it; the two never overlap, so the copy
// has a constant length the compiler writes inline.
template <typename T>
inline void KeepHistory(T* block)
{
    static_assert(kHistory <= kBlockSize, "the history and the block's end overlap");
    std::memcpy(block, block + kBlockSize, kHistory * sizeof(T));
}

// Writes (or adds) one stream of the ring into the block, smoothing its level toward the
// target over the block while they differ by more than 0.01.
void WriteSmoothed(float* out, const float* ring, int read, float sign, float& level, float target,
                   float coefficient, bool add, float flushBelow)
{
    constexpr int mask = 255;
    // Tested once per block: a glide runs for the whole block, and a rest of at most 0.01 is
    // jumped at the start of a later one.
    if (std::fabs(level - target) > 0.01f)
    {
        for (int k = 0; k < kBlockSize; ++k)
        {
            level -= (level - target) * coefficient;
            if (std::fabs(level) < flushBelow)
                level = 0.0f;
            const float value = sign * ring[(read + k) & mask] * level;
            out[k] = add ? out[k] + value : value;
        }
        return;
    }
    level = target;
    if (target == 0.0f)
    {
        // An earlier stream's samples must survive here, so silence is written only when this is
        // the first stream.
        if (!add)
            std::fill_n(out, kBlockSize, 0.0f);
        return;
    }
    ForEachRingRun(read, kBlockSize, [=](int at, int k, int length) {
        const float* from = ring + at;
        float* to = out + k;
        if (add)
            for (int i = 0; i < length; ++i)
                to[i] = to[i] + sign * from[i];
        else
            for (int i = 0; i < length; ++i)
                to[i] = sign * from[i];
    });
}

}  // namespace

// Mixes one block for a voice from its rings. The first stream heard overwrites the block and the
// later ones add to it, which the flag written keeps track of. The renderers add into the rings,
// so entries read earlier are zeroed here for their next use.
void Oscillator::WriteVoiceOutput(int v)
{
    static_assert(kRingSize == 256, "WriteSmoothed and ForEachRingRun assume the ring size");
    Voice& s = mVoices[v];
    float* block = mAudioBlocks.get() + v * kSignalBufferSize;
    float* out = block + kHistory;
    KeepHistory(block);
    float* ramp = Ring(mRampRing.get(), v);
    float* pulse = Ring(mPulseRing.get(), v);
    float* slope = Ring(mSlopeRing.get(), v);
    const float* triangle = Ring(mTriangleRing.get(), v);
    const int read = mReadIndex;
    bool written = false;

    if (s.mTriangleOutput)
    {
        // The triangle's level only tracks its target; it is not applied to the samples.
        float& level = s.mLevel[2];
        const float target = s.mLevelTarget[2];
        bool settled = false;
        if (std::fabs(level - target) > 0.01f)
        {
            for (int k = 0; k < kBlockSize; ++k)
                level -= (level - target) * mLevelCoefficient;
            if (std::fabs(level) < 1e-37f)
                level = 0.0f;
        }
        else
        {
            level = target;
            settled = true;
        }
        // Silence only once the level has settled at 0; until then the triangle is copied at full
        // strength.
        if (settled && target == 0.0f)
            std::fill_n(out, kBlockSize, 0.0f);
        else
            ForEachRingRun(read, kBlockSize, [=](int at, int k, int length) {
                std::copy_n(triangle + at, length, out + k);
            });
        ClearRing(ramp, read - kLookahead);
        written = true;
        s.mClearBehind = 1;
        s.mNoiseFloor = 3;
    }
    if (s.mPulseOutput)
    {
        WriteSmoothed(out, pulse, read, 1.0f, s.mLevel[1], s.mLevelTarget[1], mLevelCoefficient,
                      written, written ? 1e-37f : 1e-20f);
        written = true;
        s.mClearBehind = 1;
        s.mNoiseFloor = 3;
    }
    if (s.mRampOutput)
    {
        // The ring holds the falling ramp; it is heard inverted (rising) unless inverted.
        const float sign = s.mInverted ? 1.0f : -1.0f;
        WriteSmoothed(out, ramp, read, sign, s.mLevel[0], s.mLevelTarget[0], mLevelCoefficient,
                      written, 1e-37f);
        ClearRing(ramp, read - kLookahead);
        written = true;
        s.mNoiseFloor = 3;
        s.mRampWasOn = true;
    }
    else if (s.mRampWasOn)
    {
        s.mRampWasOn = false;
        std::fill_n(ramp, kRingSize, 0.0f);
    }

    if (mSyncConsumers[v] > 0)
    {
        ModulationSignal& sync = mSyncSignal[v];
        // A slave scales its reset test by this period. The positions' history matters as well,
        // since the slave compares a sample with the one before it, also across the block start.
        sync.mFrequency = s.mFrequency;
        sync.mPeriod = s.mPeriod;
        int32_t* syncBlock = mSyncBlocks.get() + v * kSignalBufferSize;
        KeepHistory(syncBlock);
        const int32_t* positions = Ring(mPositionRing.get(), v);
        ForEachRingRun(read, kBlockSize, [=](int at, int k, int length) {
            std::copy_n(positions + at, length, syncBlock + kHistory + k);
        });
    }

    if (s.mClearBehind > 0)
    {
        // Triangle and pulse both depend on these rings, so they are cleared once, after both
        // outputs have been written.
        ClearRing(pulse, read - kLookahead);
        ClearRing(slope, read - kLookahead);
        --s.mClearBehind;
    }

    if (!written)
        FillNoiseFloor(v);
}

// Writes noise of at most about 1e-20 for up to three blocks after the last sounding one; after
// that the samples are left as they are. The numbers come from the map that also draws start
// phases, so each one moves that sequence on.
void Oscillator::FillNoiseFloor(int v)
{
    // A tiny chaotic signal keeps the filters downstream out of denormal arithmetic for a few
    // blocks after the voice's streams went quiet.
    Voice& s = mVoices[v];
    if (s.mNoiseFloor <= 0)
        return;
    --s.mNoiseFloor;
    float* out = mAudioBlocks.get() + v * kSignalBufferSize + kHistory;
    for (int k = 0; k < kBlockSize; ++k)
        out[k] = 1e-20f * static_cast<float>(mRestartMap.Next());
}

}  // namespace TarnixEngine
