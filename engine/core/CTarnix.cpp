/*
 * Runs a polyphonic synthesizer voice engine block by block and owns the modules that make the
 * sound. Init builds the shared tables, starts the modules, wires the default routes and caches
 * the amplifier output pointers, after which Process can render. In each block Process takes
 * queued notes and external input, runs the envelopes, lets ProcessVoice turn each voice's state
 * into module commands, runs the modules from sources to amplifier, and mixes the voices into the
 * stereo effects. Settings reach the modules through command members that are reused from call to
 * call, so a field keeps its last value until it is overwritten. Non-finite samples are caught
 * twice, per voice before mixing and once more on the finished output.
 */
#include "engine/core/CTarnix.h"

#include "engine/types/Allocation.h"
#include "engine/types/PlainStores.h"

#include <cmath>
#include <cstring>

namespace TarnixEngine {

namespace {
constexpr float kTiny = 1e-37f;

// Replaces magnitudes under kTiny with zero, so that a smoother decaying towards zero ends there
// instead of lingering among denormal floats, which can be slow to compute with. A NaN fails the
// comparison and passes through unchanged.
float Flush(float x)
{
    return std::fabs(x) < kTiny ? 0.0f : x;
}

// Puts the voice and its state into a module's command and hands the command over.
template <typename Module, typename Command, typename Field>
void SendState(Module& module, Command& command, Field Command::*stateField, int code, int voice,
               int state)
{
    // The state field is passed as a member pointer because the command types name it differently,
    // mState in some and mVoiceState in others. Only the voice and the state are written here; the
    // rest of the command goes out as the last user left it.
    command.mVoice = voice;
    command.*stateField = state;
    module.HandleCommand(command, code);
}

void FillSignal(ModulationSignal& signal, float* buffer, int rateFlag, SignalKind kind)
{
    signal.mRateFlag = rateFlag;
    // The data pointer sits kHistory samples into the buffer, so negative indices down to
    // -kHistory reach earlier samples. The buffer must therefore hold at least kHistory +
    // kBlockSize floats.
    signal.mData = buffer + kHistory;
    signal.mHistoryLength = kHistory;
    signal.mBlockLength = kBlockSize;
    // Any earlier gate pointer is dropped here, so a gate signal has to get its own after this
    // call, as InitVoiceSignals does.
    signal.mGateState = nullptr;
    signal.mKind = kind;
}

// True when no sample of the block is an infinity or a NaN. Those are the floats whose exponent
// bits are all set; adding one to the exponent field carries into the sign bit exactly for
// them, so or-ing the sums of the block tells at once, without a branch per sample.
bool IsFiniteBlock(const float* block)
{
    uint32_t carries = 0;
    for (int k = 0; k < kBlockSize; ++k)
    {
        uint32_t bits;
        // Copying the bytes reads the bit pattern without breaking the aliasing rules that a
        // pointer cast would.
        std::memcpy(&bits, &block[k], sizeof(bits));
        // The mask drops the sign and mantissa first, so a negative number can't set the top bit
        // by itself. For 1.0f the sum is 0x3f800000 + 0x00800000 = 0x40000000, top bit clear; for
        // an infinity or NaN it is 0x7f800000 + 0x00800000 = 0x80000000, top bit set.
        carries |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carries & 0x80000000u) == 0;
}

// A one-value signal: the previous value moves to data[-1], the new one to data[0].
void WriteControl(ModulationSignal& signal, float value)
{
    // The old value must move before the new one is stored, and the signal needs at least one
    // element in front of mData.
    signal.mData[-1] = signal.mData[0];
    signal.mData[0] = value;
}
}  // namespace

CTarnix::CTarnix()
{
    for (int c = 0; c < kCurves; ++c)
        mCurve[c].SetReceiver(this, c);
    for (int v = 0; v < kMaxVoices; ++v)
    {
        VoiceState& voice = mVoice[v];
        voice.mSpreadSignal.mRateFlag = 1;
        voice.mSpreadSignal.mData = &voice.mSpread[1];
        voice.mRandom1Signal.mRateFlag = 1;
        voice.mRandom1Signal.mData = &voice.mRandom1[1];
        voice.mRandom2Signal.mRateFlag = 1;
        voice.mRandom2Signal.mData = &voice.mRandom2[1];
    }
    // Filling every byte with 0xff makes each integer entry -1, the same empty mark that Init
    // writes into the slots.
    std::memset(mRoute, 0xff, sizeof(mRoute));
}

CTarnix::~CTarnix()
{
    Free();
}

// Returns 0 on success and 1 on failure; each failure path calls Free first, so no half-built
// engine is left behind. Calling it on a running engine tears that one down and starts over.
int CTarnix::Init(const EngineMessage& /*message*/)
{
    if (mInitialised)
        Free();

    mSampleRate = static_cast<float>(kSampleRateAtInit);
    mInverseSampleRate = 1.0f / mSampleRate;
    mSamplesPerMs = mSampleRate * 0.001f;
    mVoiceCount = kMaxVoices;

    // The tables come before the modules because InitModules hands raw pointers into them to the
    // oscillators, the LFO and the chorus. They have to outlive those modules, which is why Free
    // releases them last.
    mSemitoneTable = AllocateObject<SemitoneTable>();
    mSineTable = AllocateObject<SineTable>();
    if (!mSemitoneTable || !mSineTable)
    {
        Free();
        return 1;
    }
    BuildSemitoneTable(*mSemitoneTable);
    BuildSineTable(*mSineTable);

    if (InitModules() != 0)
    {
        Free();
        return 1;
    }
    SetLaneWidth(Lanes::RequestedFromEnvironment());

    // Controls go back to their defaults before the voice loop, since RecomputePitchRatios reads
    // mTuneRatio from them.
    mControls = GlobalControls();
    mSmoothing = RateSmoothing(mSampleRate);
    mArp = ArpeggiatorState();
    mNoteRing.Clear();
    mNotes = NoteLayer();

    // Voices: idle, with their detune and stereo spread drawn from the logistic generator.
    mLogistic = LogisticMap(0.1, 0.9999999);
    for (int v = 0; v < kMaxVoices; ++v)
    {
        VoiceState& voice = mVoice[v];
        // This assignment also wipes the voice's signal descriptors, so InitVoiceSignals must run
        // afterwards to point them at the voice's buffers again.
        voice = VoiceState();
        const float x = static_cast<float>(mLogistic.Next());
        // A draw of x = 0.5 gives a detune of 1.00005; even x = 1 raises the pitch by less than a
        // fifth of a cent.
        voice.mDetune = 1.0f + 0.0001f * x;
        // The same draw sets the stereo balance. With x = 0.5, s = (0.05 + 0.01) * 0.5 = 0.03, so
        // the right gain is 0.53 and the left 0.47; the two add up to 1 whatever s is.
        const float s = (0.1f * x + 0.01f) * x;
        voice.mRightGain = 0.5f + s;
        voice.mLeftGain = 0.5f - s;
        // Needs the detune set just above, which is one factor of the ratio.
        RecomputePitchRatios(v);
        InitVoiceSignals(v);
        for (int d = 0; d < kDestinationCount; ++d)
            for (int s2 = 0; s2 < kInputSlots; ++s2)
                mRoute[d][v][s2] = -1;
    }

    std::memset(mExternalBuffer, 0, sizeof(mExternalBuffer));
    std::memset(mPitchWheelBuffer, 0, sizeof(mPitchWheelBuffer));
    std::memset(mWheelBuffer, 0, sizeof(mWheelBuffer));
    std::memset(mExpressionBuffer, 0, sizeof(mExpressionBuffer));
    FillSignal(mExternalSignal, mExternalBuffer, 0, SignalKind::Ordinary);
    FillSignal(mPitchWheelSignal, mPitchWheelBuffer, 1, SignalKind::Ordinary);
    FillSignal(mWheelSignal, mWheelBuffer, 1, SignalKind::Ordinary);
    FillSignal(mExpressionSignal, mExpressionBuffer, 1, SignalKind::Ordinary);

    mVelocityTable.Build();
    mCoarseTuning.Build();

    mInitialised = 1;

    WireDefaultRoutes();

    for (int v = 0; v < kMaxVoices; ++v)
    {
        // The amplifier's output addresses are looked up once and reused by MixVoices in each
        // block. A voice without a source gets a null pointer, which MixVoices skips.
        mAmplifierOutput[v] = mAmplifier.GetSource(v);
        mVoiceOutput[v] = mAmplifierOutput[v] ? mAmplifierOutput[v]->mData : nullptr;
    }

    // Mixer rows 0..6 silent; rows 1-4 chain onto row 0 (the audio mix), row 6 onto row 5.
    for (int row = 0; row < 7; ++row)
    {
        for (int v = 0; v < kMaxVoices; ++v)
        {
            mMixerCommand.mRow = row;
            mMixerCommand.mVoice = v;
            mMixerCommand.mLevel = 0.0f;
            mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandLevel);
        }
        mMixerCommand.mRow = row;
        // Chain 0 starts a group and chain 1 joins the group before it, giving rows 0-4 and rows
        // 5-6. The levels of rows 5 and 6 are later set per voice by SendModulationMix.
        mMixerCommand.mChain = (row == 0 || row == 5) ? 0 : 1;
        mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandChain);
    }
    return 0;
}

// Starts the modules in turn and stops at the first failure with 1, leaving the clean-up to Init.
// The first oscillator comes first because its block and history lengths are then passed on to the
// other modules.
int CTarnix::InitModules()
{
    const int rate = static_cast<int>(kSampleRateAtInit);

    for (int o = 0; o < 3; ++o)
    {
        mOscillatorCommand.mVoiceCount = kMaxVoices;
        mOscillatorCommand.mSineTable = mSineTable->mValue;
        mOscillatorCommand.mSineTableSize = SineTable::kSize;
        mOscillatorCommand.mSemitoneTable = mSemitoneTable->mRatio;
        mOscillatorCommand.mSemitoneTableSize = SemitoneTable::kSize;
        // Only the third oscillator gets the inverted flag; the command is shared, so the flag is
        // written on each pass.
        mOscillatorCommand.mInvertedFlag = (o == 2) ? 1 : 0;
        if (mOscillator[o].Init(mOscillatorCommand, static_cast<float>(rate), o + 1) != 0)
            return 1;
    }
    mBlockFrames = mOscillator[0].GetBlockFrames();
    mHistory = mOscillator[0].GetHistoryLength();
    mBufferLength = mHistory + mBlockFrames;
    // The engine's own signal buffers are sized for the shared block and history lengths.
    if (mBlockFrames != kBlockSize || mHistory != kHistory)
        return 1;

    mNoiseCommand.mVoiceCount = kMaxVoices;
    mNoiseCommand.mBlockFrames = mBlockFrames;
    mNoiseCommand.mHistoryLength = mHistory;
    if (mNoise.Init(mNoiseCommand, NoiseGenerator::kCommandVoiceCount, static_cast<float>(rate)) !=
        0)
        return 1;

    mFilterCommand.mVoiceCount = kMaxVoices;
    mFilterCommand.mBlockFrames = mBlockFrames;
    mFilterCommand.mHistory = mHistory;
    if (mFilter.Init(mFilterCommand, VoiceFilter::kCommandVoiceCount, rate) != 0)
        return 1;

    for (int bank = 0; bank < 2; ++bank)
    {
        mEnvelopeCommand.mVoiceCount = kMaxVoices;
        mEnvelopeCommand.mBlockLength = mBlockFrames;
        // Bank 0 is the filter envelope and bank 1 the amplifier envelope. ProcessVoice relies on
        // this order when it asks bank 1 whether a voice has ended.
        mEnvelopeCommand.mKind = bank == 0 ? Envelope::kKindFilter : Envelope::kKindAmplifier;
        mEnvelopeCommand.mHistoryLength = mHistory;
        if (mEnvelope[bank].Init(mEnvelopeCommand, Envelope::kCommandVoiceCount, rate) != 0)
            return 1;
    }

    mAmplifierCommand.mVoiceCount = kMaxVoices;
    mAmplifierCommand.mBlockFrames = mBlockFrames;
    mAmplifierCommand.mHistory = mHistory;
    if (mAmplifier.Init(mAmplifierCommand, VoiceAmplifier::kCommandVoiceCount, rate) != 0)
        return 1;

    mLfoCommand.mVoiceCount = kMaxVoices;
    mLfoCommand.mBlockLength = mBlockFrames;
    mLfoCommand.mHistoryLength = mHistory;
    mLfoCommand.mSineTableLength = SineTable::kSize;
    mLfoCommand.mSineTable = mSineTable->mValue;
    if (mLfo.Init(mLfoCommand, Lfo::kCommandVoiceCount, rate) != 0)
        return 1;

    mMixerCommand.mVoiceCount = kMaxVoices;
    mMixerCommand.mBlockFrames = mBlockFrames;
    mMixerCommand.mHistory = mHistory;
    if (mMixer.Init(mMixerCommand, SourceMixer::kCommandVoiceCount, rate) != 0)
        return 1;

    mChorusCommand.mSampleRate = static_cast<float>(rate);
    mChorusCommand.mBlockLength = mBlockFrames;
    mChorusCommand.mSineTableLength = SineTable::kSize;
    mChorusCommand.mSineTable = mSineTable->mValue;
    if (mChorus.Init(mChorusCommand) != 0)
        return 1;
    mChorusOn = 0;
    mChorusCommand.mDryMix = 1.0f;

    if (mDelay.Init(rate, mBlockFrames) != 0)
        return 1;
    mDelayOn = 0;

    mMatrixCommand.mBlockLength = mBlockFrames;
    mMatrixCommand.mHistoryLength = mHistory;
    mMatrixCommand.mVoiceCount = kMaxVoices;
    if (mMatrix.Init(mMatrixCommand, ModulationMatrix::kSetVoiceCount, rate) != 0)
        return 1;
    return 0;
}

void CTarnix::InitVoiceSignals(int v)
{
    VoiceState& voice = mVoice[v];
    FillSignal(voice.mVelocitySignal, voice.mVelocityBuffer, 1, SignalKind::Ordinary);
    FillSignal(voice.mPressureSignal, voice.mPressureBuffer, 1, SignalKind::Ordinary);
    FillSignal(voice.mKeyboardSignal, voice.mKeyboardBuffer, 1, SignalKind::Ordinary);
    FillSignal(voice.mGateSignal, voice.mGateBuffer, 1, SignalKind::Gate);
    // Has to follow FillSignal, which sets this pointer to null.
    voice.mGateSignal.mGateState = &voice.mGate;
    // These signals hold just two floats: mData points at the second, so data[-1] is the previous
    // value and data[0] the current one.
    voice.mSpreadSignal.mRateFlag = 1;
    voice.mSpreadSignal.mData = &voice.mSpread[1];
    voice.mRandom1Signal.mRateFlag = 1;
    voice.mRandom1Signal.mData = &voice.mRandom1[1];
    voice.mRandom2Signal.mRateFlag = 1;
    voice.mRandom2Signal.mData = &voice.mRandom2[1];
    voice.mGlideTimeInput.Clear();
    voice.mModulationMixInput.Clear();
    voice.mWheelDepthInput.Clear();
}

void CTarnix::WireDefaultRoutes()
{
    using namespace Source;
    namespace D = Destination;
    // Each row is a source and its destination, and all 17 rows are applied to every voice.
    // Together they form the audio path from the sources through mixer and filter to the
    // amplifier, plus the gates, envelopes and oscillator sync that drive it.
    static const int kDefaultRoutes[][2] = {
        {kOscillator1, D::kMixerInput0},
        {kOscillator2, D::kMixerInput0 + 1},
        {kOscillator3, D::kMixerInput0 + 2},
        {kNoise, D::kMixerInput0 + 3},
        {kExternalInput, D::kMixerInput0 + 4},
        {kMixer, D::kFilterAudio},
        {kFilter, D::kAmplifierAudio},
        {kGate, D::kFilterEnvelopeGate},
        {kGate, D::kAmplifierEnvelopeGate},
        {kGate, D::kCurveGate1},
        {kGate, D::kCurveGate1 + 1},
        {kGate, D::kCurveGate1 + 2},
        {kGate, D::kCurveGate1 + 3},
        {kFilterEnvelope, D::kFilterEnvelope},
        {kAmplifierEnvelope, D::kAmplifierGain},
        {kOscillator1Sync, D::kOsc2Sync},
        {kOscillator1Sync, D::kOsc3Sync},
    };
    for (int v = 0; v < kMaxVoices; ++v)
        for (const auto& route : kDefaultRoutes)
            RouteModulation(route[0], route[1], v);
}

// Runs from the destructor, from a repeated Init and from a failed one, possibly before any module
// was started. Each module's Free must therefore accept a module that was never initialised or is
// already freed.
void CTarnix::Free()
{
    // Init fills these pointers only after setting mInitialised, so a Free after a failed Init has
    // none to drop.
    if (mInitialised)
    {
        // The engine's hold on the amplifier outputs goes with the modules.
        for (int v = 0; v < kMaxVoices; ++v)
        {
            mAmplifierOutput[v] = nullptr;
            mVoiceOutput[v] = nullptr;
        }
    }
    mFilter.Free();
    for (Oscillator& oscillator : mOscillator)
        oscillator.Free();
    mNoise.Free();
    mEnvelope[0].Free();
    mEnvelope[1].Free();
    mAmplifier.Free();
    mLfo.Free();
    mMixer.Free();
    mMatrix.Free();
    mChorus.Free();
    mDelay.Free();
    // Released after the modules, which were given pointers into the tables.
    mSemitoneTable.reset();
    mSineTable.reset();
    mInitialised = 0;
}

CTarnix::Smoothing CTarnix::RateSmoothing(float sampleRate)
{
    Smoothing smoothing;
    smoothing.mPitchSlow = static_cast<float>(SmoothingCoefficient(0.8, sampleRate));
    smoothing.mPitchFast = static_cast<float>(SmoothingCoefficient(0.02, sampleRate));
    smoothing.mController = static_cast<float>(SmoothingCoefficient(3.0, sampleRate));
    // A one-pole coefficient for one step per block. The distance left after t seconds is exp(-20
    // t), a time constant of 50 ms, regardless of the block size and sample rate.
    smoothing.mFilter = 1.0f - std::exp(-20.0f * kBlockSize / sampleRate);
    // At 48000 Hz there are 48 samples per millisecond, so this is kBlockSize / 48.
    smoothing.mMsPerBlock = kBlockSize / (sampleRate * 0.001f);
    return smoothing;
}

// Caches the product of all factors that don't change while a note sounds by itself, so that
// SendOscillatorVoice needs one multiplication per oscillator. It must be called again after any
// of the factors changes.
void CTarnix::RecomputePitchRatios(int v)
{
    VoiceState& voice = mVoice[v];
    for (int o = 0; o < 3; ++o)
        voice.mPitchRatio[o] =
            voice.mRangeMultiplier[o] * voice.mFineRatio[o] * voice.mDetune * mControls.mTuneRatio;
}

// Forces all voices to idle and runs the modules once before any of them gets the new rate, so
// that no voice carries on across the change. Sounding notes are cut, not released.
void CTarnix::SetSampleRate(float fs)
{
    for (int v = 0; v < kMaxVoices; ++v)
    {
        mEnvelopeCommand.mVoice = v;
        mEnvelope[0].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
        mEnvelope[1].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
        VoiceState& voice = mVoice[v];
        voice.mState = kVoiceIdle;
        SendVoiceState(v, kVoiceIdle, {StateTarget::Amplifier, StateTarget::Filter});
        mOscillatorCommand.mVoice = v;
        mOscillatorCommand.mFrequency = kFixedFrequency;
        // One command serves all three oscillators, so each gets the first one's pulse width here.
        // SendOscillatorVoice sends their own widths when the voice is next processed.
        mOscillatorCommand.mWidth = voice.mPulseWidth[0];
        mOscillatorCommand.mState = kVoiceIdle;
        mOscillatorCommand.mSyncMode = 0;
        mOscillatorCommand.mConstantFlag = 0;
        for (Oscillator& oscillator : mOscillator)
            oscillator.HandleCommand(mOscillatorCommand, Oscillator::kCommandVoice);
        SendVoiceState(v, kVoiceIdle,
                       {StateTarget::Noise, StateTarget::Mixer, StateTarget::Matrix});
    }

    // One pass so that the idle state takes effect in every module.
    mEnvelope[0].Process();
    mEnvelope[1].Process();
    for (Oscillator& oscillator : mOscillator)
        oscillator.Process();
    mNoise.Process();
    mFilter.Process();
    mMixer.Process();
    mMatrix.Process();
    mAmplifier.Process();
    mLfo.Process();

    mFilter.SetSampleRate(fs);
    mFormant.SetSampleRate(fs);
    for (auto& curve : mCurve)
        curve.SetSampleRate(fs);
    for (Oscillator& oscillator : mOscillator)
        oscillator.SetSampleRate(fs);
    mNoise.SetSampleRate(fs);
    mEnvelope[0].SetSampleRate(fs);
    mEnvelope[1].SetSampleRate(fs);
    mAmplifier.SetSampleRate(fs);
    mLfo.SetSampleRate(fs);
    mMixer.SetSampleRate(fs);
    mMatrix.SetSampleRate(fs);
    mDelay.SetSampleRate(fs);
    mChorus.SetSampleRate(fs);

    mSmoothing = RateSmoothing(mSampleRate);
    mControls.mGlideCoefficient =
        static_cast<float>(SmoothingCoefficient(mControls.mGlideTime, fs));
}

void CTarnix::ResetVoices()
{
    // The all-notes-off takes the same message path as an ordinary note event, and only then are
    // the envelopes and effect tails cleared.
    EngineMessage allNotesOff;
    allNotesOff.mSwitch = NoteEvent::kOff;
    allNotesOff.mNote = NoteEvent::kAllNotes;
    allNotesOff.mVelocity = 0;
    HandleMessage(allNotesOff, MessageCode::Note);
    ClearVoiceState();
}

// Leaves each voice's mState alone; ProcessVoice turns it to idle once the amplifier envelope
// reports an idle or finished stage.
void CTarnix::ClearVoiceState()
{
    for (int v = 0; v < kMaxVoices; ++v)
    {
        mEnvelopeCommand.mVoice = v;
        mEnvelope[0].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
        mEnvelope[1].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
    }
    mChorus.Clear();
    mDelay.Clear();
}

int CTarnix::GetOverloadState()
{
    return mMixer.TakeOverload();
}

bool CTarnix::GetFormantPosition(int point, float* x, float* y)
{
    // Either output pointer may be null if the caller wants only one coordinate. The result tells
    // whether the position changed, as the formant stage reports it.
    float px = 0.0f, py = 0.0f;
    const bool changed = mFormant.GetPosition(point, px, py);
    if (x)
        *x = px;
    if (y)
        *y = py;
    return changed;
}

// --- Motion recorder ---------------------------------------------------------------------

namespace {
int CurveIndex(int curve)
{
    // Any number other than 0, 1 or 2 selects the last curve, so -1 and 7 both become 3 and no
    // caller can index outside the curve arrays.
    return (curve == 0 || curve == 1 || curve == 2) ? curve : 3;
}
}  // namespace

void CTarnix::SetCurveData(int curve, float* data)
{
    // Keeps the pointer, not a copy. The caller's data must stay valid while it is set, because
    // SendFilterVoice passes it to the curve for each voice it handles.
    mCurveData[CurveIndex(curve)] = data;
}

void CTarnix::SetCurveAmount(int curve, float amount)
{
    mCurve[CurveIndex(curve)].SetAmount(amount);
}

void CTarnix::SetCurveBound(int curve, int which, float value)
{
    mCurve[CurveIndex(curve)].SetBound(which, value);
}

void CTarnix::SetCurveLoop(int curve, float x)
{
    mCurve[CurveIndex(curve)].SetLoop(x);
}

void CTarnix::SetCurveQuantize(int curve, float steps)
{
    mCurve[CurveIndex(curve)].SetQuantize(steps);
}

void CTarnix::SetCurveRead(int /*curve*/, float /*x*/) {}

void CTarnix::SetCurveSpeed(int curve, float x)
{
    mCurve[CurveIndex(curve)].SetSpeed(x);
}

void CTarnix::SetCurveWrite(int curve, float x)
{
    mCurve[CurveIndex(curve)].SetWrite(x);
}

void CTarnix::RecordParameter(int id, float value)
{
    for (auto& curve : mCurve)
        curve.RecordParameter(id, value);
}

void CTarnix::SetMotionRecorderOn(float x)
{
    // Exactly 0.5 counts as off, and so does a NaN, since the comparison is then false.
    mMotionRecorderOn = x > 0.5f ? 1 : 0;
}

float* CTarnix::GetCurveRemanence(int curve)
{
    return mCurve[CurveIndex(curve)].GetTrail();
}

void CTarnix::OnRecordEvent(int curve)
{
    // The first word tells the messages apart: 0 for a record event, 1 for a finished recording,
    // which also carries the parameter in its third word.
    const int32_t message[EngineMessageQueue::kWords] = {0, curve, 0, 0};
    mMessageQueue.Push(message);
}

void CTarnix::OnRecordDone(int curve, int parameter, int curveIndex, float stop)
{
    // curveIndex is an offset into mCurveReport, not a curve number, and the stop value goes two
    // places after it. An offset that would land outside the array drops the value, but the
    // message is still sent.
    if (curveIndex >= 0 && curveIndex + 2 < kCurveReportSize)
        mCurveReport[curveIndex + 2] = stop;
    const int32_t message[EngineMessageQueue::kWords] = {1, curve, parameter, 0};
    mMessageQueue.Push(message);
}

// --- Block ---------------------------------------------------------------------------------

void CTarnix::DrainNoteRing()
{
    int note = 0, velocity = 0;
    // The sign of the note carries the event: 60 starts note 60 and -60 releases it. The
    // all-notes-off mark has to be tested before the general release branch, which would otherwise
    // negate it into a note number.
    while (mNoteRing.Pop(note, velocity))
    {
        if (note > 0)
            HandleNoteOn(note, velocity);
        else if (note == NoteRing::kAllNotesOff)
            HandleNoteOff(-1, velocity);
        else
            HandleNoteOff(-note, velocity);
    }
}

void CTarnix::Process(const float* inL, const float* inR, float* outL, float* outR)
{
    // In these cases the output buffers are left as they were, not filled with silence.
    if (!mInitialised || !outL || !outR)
        return;

    RestartHeldKeys();
    DrainNoteRing();
    ++mNotes.mBlocksSinceChordStart;
    if (mArp.mOn)
        ArpeggiatorStep();

    // The input is copied before the outputs are cleared, so the caller may pass the same buffers
    // for both.
    TakeExternalInput(inL, inR);

    for (Envelope& bank : mEnvelope)
    {
        // The envelopes run ahead of the voices because ProcessVoice decides from their stage
        // whether a voice is still sounding.
        bank.SetReleaseSwitch(mControls.mReleaseOn);
        bank.Process();
    }

    SmoothGlobalControllers();

    // Voices beyond a reduced count still finish their envelopes.
    int visit = mVoiceCount;
    // Searches down from the top for the highest voice still playing. With a count of 2 and voice
    // 3 playing, visit becomes 4 and voices 0 to 3 are processed, though MixVoices still adds only
    // the first two.
    for (int v = kMaxVoices - 1; v >= visit; --v)
    {
        if (mVoice[v].mState == kVoicePlaying)
        {
            visit = v + 1;
            break;
        }
    }

    for (int i = 0; i < mVoiceCount; ++i)
    {
        float* spread = mVoice[i].mSpread;
        spread[0] = spread[1];
        // Spreads the voices from -1 to just under 1. With four voices the last gets (3 / 3.01 -
        // 0.5) * 2, about 0.993. Subtracting 0.99 instead of 1 keeps the divisor above zero for a
        // single voice, which gets -1.
        spread[1] =
            (static_cast<float>(i) / (static_cast<float>(mVoiceCount) - 0.99f) - 0.5f) * 2.0f;
    }

    for (int v = 0; v < visit; ++v)
        ProcessVoice(v);

    // Curves run after the voice loop, because SendFilterVoice has by then given them this block's
    // voice states.
    if (mMotionRecorderOn)
        for (auto& curve : mCurve)
            curve.Process();
    else
        for (auto& curve : mCurve)
            curve.Silence();

    // The sources run before the mixer, the mixer before the filter and the filter before the
    // amplifier, following the default audio routes. Changing that order would make a stage work
    // on its input from the block before.
    mLfo.Process();
    mNoise.Process();
    mOscillator[2].Process();
    mOscillator[0].Process();
    mOscillator[1].Process();
    mMixer.Process();
    mMatrix.Process();
    mFilter.Process();
    mAmplifier.Process();

    // MixVoices adds to the outputs, so they must start from zero. The reference tone assigns
    // instead of adding and therefore has to come before the mix.
    std::memset(outL, 0, sizeof(float) * mBlockFrames);
    std::memset(outR, 0, sizeof(float) * mBlockFrames);
    if (mControls.mReferenceToneOn)
        WriteReferenceTone(outL, outR);

    for (int v = 0; v < mVoiceCount; ++v)
        mPanner.SetVoiceState(v, mVoice[v].mState == kVoicePlaying ? kVoicePlaying : kVoiceIdle);
    mPanner.Process();

    const int active = MixVoices(outL, outR);

    // The formant stage needs the number of voices that were really mixed, so this waits for
    // MixVoices. The effects then work in place on the output buffers.
    mFormant.SetVoiceCounts(mVoiceCount, active);
    mFormant.Process(outL, outR, outL, outR, mBlockFrames);
    if (mChorusOn)
        mChorus.Process(outL, outR, outL, outR, mBlockFrames);
    if (mDelayOn)
        mDelay.Process(outL, outR, outL, outR, mBlockFrames);

    if (!IsFiniteBlock(outL) || !IsFiniteBlock(outR))
    {
        // Silencing the block alone would not be enough: a NaN held in the state of an effect
        // could return in later blocks, so their states are cleared too.
        ++mOutputFaults;
        std::memset(outL, 0, sizeof(float) * mBlockFrames);
        std::memset(outR, 0, sizeof(float) * mBlockFrames);
        mFormant.ClearState();
        mChorus.Clear();
        mDelay.Clear();
    }

    for (int v = 0; v < mVoiceCount; ++v)
    {
        // Both flags describe events of a single block and are cleared only after the modules have
        // run.
        mVoice[v].mGate.mRetrigger = 0;
        mVoice[v].mGate.mReleased = 0;
    }
}

inline void CTarnix::SmoothGlobalControllers()
{
    GlobalControls& c = mControls;
    const float k = mSmoothing.mController;
    c.mWheelSmoothed = Flush(c.mWheelSmoothed + (c.mWheelTarget - c.mWheelSmoothed) * k);
    WriteControl(mWheelSignal, c.mWheelSmoothed);
    c.mExpressionSmoothed =
        Flush(c.mExpressionSmoothed + (c.mExpressionTarget - c.mExpressionSmoothed) * k);
    WriteControl(mExpressionSignal, c.mExpressionSmoothed);
    const float d = c.mPitchWheelSmoothed - c.mPitchWheelTarget;
    // While the wheel is more than 0.5 from its target the fast coefficient applies, then the slow
    // one. A jump from 0 to 1 covers the first half quickly and settles gently.
    const float pitch = std::fabs(d) > 0.5f ? mSmoothing.mPitchFast : mSmoothing.mPitchSlow;
    c.mPitchWheelSmoothed = Flush(c.mPitchWheelSmoothed - d * pitch);
    WriteControl(mPitchWheelSignal, c.mPitchWheelSmoothed);
}

inline void CTarnix::TakeExternalInput(const float* inL, const float* inR)
{
    float* data = mExternalSignal.mData;
    // The end of the previous block becomes the history in front of the new one, so this must
    // happen before the loop overwrites it. memmove also copes with a history longer than a block,
    // where the two ranges overlap.
    std::memmove(data - mHistory, data + mBlockFrames - mHistory, sizeof(float) * mHistory);
    for (int k = 0; k < mBlockFrames; ++k)
    {
        // Without a left input the block is silent even if a right one is given; with only the
        // left it is taken as mono, otherwise the two are averaged.
        if (!inL)
            data[k] = 0.0f;
        else if (!inR)
            data[k] = inL[k];
        else
            data[k] = (inL[k] + inR[k]) * 0.5f;
    }
}

inline void CTarnix::WriteReferenceTone(float* outL, float* outR)
{
    const float* table = mSineTable->mValue;
    const float tableSize = static_cast<float>(SineTable::kSize);
    // Table entries to advance per sample for 440 Hz: the table is crossed 440 times in each
    // second's worth of samples.
    const float step = tableSize * mInverseSampleRate * 440.0f;
    // Bound by reference, so the phase carries over to the next block and the tone continues
    // without a jump.
    float& phase = mControls.mReferencePhase;
    for (int k = 0; k < mBlockFrames; ++k)
    {
        phase += step;
        // Wrapping starts above size - 1, so the phase can fall slightly below zero. The cast then
        // truncates to index 0 and f is negative: a phase of -0.25 gives 1.25 * table[0] - 0.25 *
        // table[1], the first segment extended backwards.
        while (phase > tableSize - 1.0f)
            phase -= tableSize;
        const int i = static_cast<int>(phase);
        const float f = phase - static_cast<float>(i);
        const float value = 0.25f * ((1.0f - f) * table[i] + f * table[i + 1]);
        outL[k] = value;
        outR[k] = value;
    }
}

// Adds the playing voices to the outputs and returns how many were added; voices that sit out or
// turn out faulty are not counted.
int CTarnix::MixVoices(float* outL, float* outR)
{
    int active = 0;
    for (int v = 0; v < mVoiceCount; ++v)
    {
        VoiceState& voice = mVoice[v];
        // Checked before the state, so the flag is used up after one block even if the voice has
        // stopped. A voice caught in one block is held idle and skipped in the next, and can sound
        // again in the one after.
        if (voice.mResetPending)
        {
            voice.mResetPending = 0;
            continue;
        }
        if (voice.mState != kVoicePlaying || !mVoiceOutput[v])
            continue;
        const float* a = mVoiceOutput[v];
        const float* p = mPanner.GetOutput(v);
        // Checked before anything is added, so one bad voice costs only its own sound and not the
        // whole mix.
        if (!IsFiniteBlock(a) || !IsFiniteBlock(p))
        {
            ResetFaultyVoice(v);
            continue;
        }
        ++active;
        const float left = voice.mLeftGain * 0.25f;
        const float right = voice.mRightGain * 0.25f;
        for (int k = 0; k < mBlockFrames; ++k)
        {
            // The panner value moves the voice between the channels. With p = 0.5 and gains of
            // 0.47 and 0.53, the factors are 0.47 * 0.25 * 0.5 = 0.05875 on the left and 0.06625
            // on the right.
            outL[k] += left * a[k] * (1.0f - p[k]);
            outR[k] += right * a[k] * p[k];
        }
    }
    return active;
}

// Clears what could keep a NaN or infinity alive in a voice. The smoothers are set outright
// because each new value is computed from the old one, so a NaN in them would never decay.
void CTarnix::ResetFaultyVoice(int v)
{
    ++mVoiceFaults;
    VoiceState& voice = mVoice[v];
    voice.mResetPending = 1;
    mFilter.ResetVoice(v);
    mEnvelopeCommand.mVoice = v;
    mEnvelope[0].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
    mEnvelope[1].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
    // The per-block smoothers start again from their targets.
    voice.mCutoff = voice.mCutoffTarget;
    voice.mEmphasis = voice.mEmphasisTarget;
    voice.mPressure = voice.mPressureTarget;
}

// Sends the state to the modules in the order listed; a module that is not listed gets no command
// from this call.
void CTarnix::SendVoiceState(int v, int state, std::initializer_list<StateTarget> targets)
{
    for (const StateTarget target : targets)
    {
        switch (target)
        {
        case StateTarget::Lfo:
            SendState(mLfo, mLfoCommand, &LfoCommand::mState, Lfo::kCommandVoiceState, v, state);
            break;
        case StateTarget::Amplifier:
            SendState(mAmplifier, mAmplifierCommand, &VoiceAmplifierCommand::mState,
                      VoiceAmplifier::kCommandVoiceState, v, state);
            break;
        case StateTarget::Filter:
            SendState(mFilter, mFilterCommand, &VoiceFilterCommand::mState,
                      VoiceFilter::kCommandVoiceState, v, state);
            break;
        case StateTarget::Noise:
            SendState(mNoise, mNoiseCommand, &NoiseGeneratorCommand::mVoiceState,
                      NoiseGenerator::kCommandVoiceState, v, state);
            break;
        case StateTarget::Mixer:
            SendState(mMixer, mMixerCommand, &SourceMixerCommand::mState,
                      SourceMixer::kCommandVoiceState, v, state);
            break;
        case StateTarget::Matrix:
            SendState(mMatrix, mMatrixCommand, &ModulationMatrixCommand::mVoiceState,
                      ModulationMatrix::kSetVoiceState, v, state);
            break;
        }
    }
}

void CTarnix::ProcessVoice(int v)
{
    VoiceState& voice = mVoice[v];
    // The amplifier envelope alone decides whether a voice is alive; the filter envelope's stage
    // is not consulted.
    const int stage = mEnvelope[1].GetVoiceStage(v);

    // Smoothed before the early return below, so idle voices follow the controls too and a new
    // note doesn't start from an outdated cutoff.
    voice.mEmphasis += (voice.mEmphasisTarget - voice.mEmphasis) * mSmoothing.mFilter;
    voice.mCutoff += (voice.mCutoffTarget - voice.mCutoff) * mSmoothing.mFilter;

    if (stage == Envelope::kStageFinished || stage == Envelope::kStageIdle)
    {
        bool justEnded = false;
        if (voice.mState == kVoicePlaying)
        {
            // The block in which a voice ends still runs to the bottom, so that the modules are
            // told it is idle. Later idle blocks return early, except in mono-like mode, where
            // idle voices go on gliding and sending their settings.
            justEnded = true;
            voice.mState = kVoiceIdle;
            mEnvelopeCommand.mVoice = v;
            mEnvelope[0].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
            mEnvelope[1].HandleCommand(mEnvelopeCommand, Envelope::kCommandResetVoice);
        }
        voice.mVelocity = 0.0f;
        voice.mKeyboardSignal.mData[0] = 0.0f;
        // Every idle voice clears these every block: plain stores, not a library fill.
        StoreZeros<kSignalBufferSize>(voice.mVelocityBuffer);
        StoreZeros<kSignalBufferSize>(voice.mPressureBuffer);
        if (!justEnded && !mControls.mMonoLike)
            return;
    }
    else
    {
        voice.mState = kVoicePlaying;
    }
    // A voice reset after a non-finite block sits out one block as idle in every module.
    const int state = voice.mResetPending ? kVoiceIdle : voice.mState;

    voice.mPressure =
        Flush(voice.mPressure + (voice.mPressureTarget - voice.mPressure) * mSmoothing.mController);
    WriteControl(voice.mPressureSignal, voice.mPressure);

    SendVoiceState(v, state,
                   {StateTarget::Lfo, StateTarget::Amplifier, StateTarget::Mixer,
                    StateTarget::Matrix});

    // The glide comes first because SendFilterVoice uses the note position it leaves in
    // mGlidedNote.
    const float frequency = GlideVoice(voice);
    SendOscillatorVoice(v, state, frequency);
    SendFilterVoice(v, state);
    SendModulationMix(v);
    if (!voice.mWheelDepthInput.Empty())
    {
        const float s = voice.mWheelDepthInput.SumFirstValues();
        // A sum of zero sends nothing, so the depth set earlier stays in place. The offset is
        // added to the wheel's target, not to its smoothed value.
        if (s != 0.0f)
            SetWheelDepth(v, s + mControls.mWheelTarget);
    }
}

// Moves the voice's note position one step per block towards its note and returns the frequency to
// play. The motion is linear, in fractions of a note; the coefficient only decides between jumping
// and gliding.
inline float CTarnix::GlideVoice(VoiceState& voice)
{
    float coefficient = mControls.mGlideCoefficient;
    float step = voice.mGlideStep;
    if (!voice.mGlideTimeInput.Empty())
    {
        const float s = voice.mGlideTimeInput.SumFirstValues();
        if (s != 0.0f)
        {
            // With a glide time of 100 and a routed sum of 0.02, t is 200 and the step is 0.05 /
            // 200 * 127 = 0.03175 notes per block. A t of zero or less means no glide at all.
            const float t = 5000.0f * s + mControls.mGlideTime;
            if (t > 0.0f)
            {
                coefficient = static_cast<float>(SmoothingCoefficient(t, mSampleRate));
                step = (0.05f / t) * 127.0f;
            }
            else
            {
                coefficient = 1.0f;
                step = 127.0f;
            }
        }
    }

    if (coefficient == 1.0f || mControls.mGlideOn == 0)
    {
        // The position follows even without a glide, because the filter and keyboard signal read
        // it and a later glide starts from it. With no note set it stays where it was.
        if (voice.mNote > 0)
            voice.mGlidedNote = static_cast<float>(voice.mNote);
        return voice.mFrequency;
    }
    if (voice.mNote > 0)
    {
        const float target = static_cast<float>(voice.mNote);
        if (voice.mGlidedNote < target)
            voice.mGlidedNote = std::fmin(voice.mGlidedNote + step, target);
        else if (voice.mGlidedNote > target)
            voice.mGlidedNote = std::fmax(voice.mGlidedNote - step, target);
    }
    return NoteFrequencyAt(voice.mGlidedNote);
}

inline void CTarnix::SendOscillatorVoice(int v, int state, float frequency)
{
    // The three sends share one command and depend on their order. The second oscillator inherits
    // the constant flag of 0 written for the first, and the third sets its own flag last.
    const VoiceState& voice = mVoice[v];
    mOscillatorCommand.mVoice = v;
    mOscillatorCommand.mState = state;
    mOscillatorCommand.mFrequency = frequency * voice.mPitchRatio[0];
    mOscillatorCommand.mWidth = voice.mPulseWidth[0];
    mOscillatorCommand.mSyncMode = 0;
    mOscillatorCommand.mConstantFlag = 0;
    mOscillator[0].HandleCommand(mOscillatorCommand, Oscillator::kCommandVoice);
    mOscillatorCommand.mFrequency =
        (voice.mKeybOsc2 ? frequency : kFixedFrequency) * voice.mPitchRatio[1];
    mOscillatorCommand.mWidth = voice.mPulseWidth[1];
    mOscillatorCommand.mSyncMode = voice.mOsc2Sync;
    mOscillator[1].HandleCommand(mOscillatorCommand, Oscillator::kCommandVoice);
    mOscillatorCommand.mFrequency =
        (voice.mKeybOsc3 ? frequency : kFixedFrequency) * voice.mPitchRatio[2];
    mOscillatorCommand.mWidth = voice.mPulseWidth[2];
    mOscillatorCommand.mSyncMode = voice.mOsc3Sync;
    mOscillatorCommand.mConstantFlag = voice.mOsc3LowRange;
    mOscillator[2].HandleCommand(mOscillatorCommand, Oscillator::kCommandVoice);
}

inline void CTarnix::SendFilterVoice(int v, int state)
{
    VoiceState& voice = mVoice[v];
    if (mControls.mFilterKeyFollowOn)
    {
        const float semitones =
            (voice.mGlidedNote - 41.0f) * mControls.mFilterKeyFollowAmount * 0.083333336f;
        voice.mFilterKeyboardFactor = static_cast<float>(
            std::pow(static_cast<double>(mSemitoneTable->mRatio[SemitoneTable::kCentre + 1]),
                     static_cast<double>(semitones)));
    }
    else
        voice.mFilterKeyboardFactor = 1.0f;

    for (int c = 0; c < kCurves; ++c)
        mCurve[c].UpdateVoice(v, state, mCurveData[c]);

    // Scales the distance from note 41 by 1/54, so note 41 gives 0, note 95 gives 1 and note 14
    // gives -0.5.
    WriteControl(voice.mKeyboardSignal, (voice.mGlidedNote - 41.0f) * 0.018518519f);

    mFilterCommand.mVoice = v;
    mFilterCommand.mCutoff = voice.mFilterKeyboardFactor * voice.mCutoff;
    mFilterCommand.mEmphasis = voice.mEmphasis;
    mFilter.HandleCommand(mFilterCommand, VoiceFilter::kCommandCutoff);
    SendVoiceState(v, state, {StateTarget::Filter, StateTarget::Noise});
}

inline void CTarnix::SendModulationMix(int v)
{
    const VoiceState& voice = mVoice[v];
    // This field is shared by all voices, so it starts again from the plain mix each time;
    // otherwise one voice's modulation would carry over to the next.
    mControls.mEffectiveModulationMix = mControls.mModulationMix;
    if (!voice.mModulationMixInput.Empty())
    {
        const float s = voice.mModulationMixInput.SumFirstValues();
        // The routed sum acts exponentially: s = 0.5 multiplies the mix by 10 and s = -0.5 by 0.1.
        // A mix of 0.2 with s = -0.5 becomes 0.02, so row 5 gets 0.98 and row 6 gets 0.02.
        if (s != 0.0f)
            mControls.mEffectiveModulationMix =
                std::pow(10.0f, 2.0f * s) * mControls.mModulationMix;
    }
    mMixerCommand.mVoice = v;
    mMixerCommand.mRow = 5;
    mMixerCommand.mLevel = 1.0f - mControls.mEffectiveModulationMix;
    mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandLevel);
    mMixerCommand.mRow = 6;
    mMixerCommand.mLevel = mControls.mEffectiveModulationMix;
    mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandLevel);
}

}  // namespace TarnixEngine
