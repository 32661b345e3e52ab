// The engine messages (engine/types/EngineProtocol.h): each reads its fields of the shared
// EngineMessage record and updates the engine's state or forwards a module command.
#include "engine/core/CTarnix.h"

#include <algorithm>
#include <cmath>

namespace TarnixEngine {

namespace {
// Accepts finite rates from 1000 to 1,000,000 inclusive. ChangeSampleRate divides by the rate, so
// zero, negative and non-numeric values have to be turned away here.
bool ValidSampleRate(float fs)
{
    return std::isfinite(fs) && fs >= 1000.0f && fs <= 1.0e6f;
}
}  // namespace

// Stores one oscillator's octave and semitone factor for one voice, then rebuilds that voice's
// pitch ratios from it. The command records are members reused from message to message: a field
// that is not written before HandleCommand still holds what an earlier message left there.
void CTarnix::SetOscillatorRange(int o, const EngineMessage& message)
{
    static const float kRangeFactor[6] = {1.0f / 128.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
    const int v = ClampVoice(message.mVoice);
    const int range = std::clamp(message.mRange, 0, 5);
    VoiceState& voice = mVoice[v];
    // Range and semitones multiply into one factor: range 4 gives 2.0, an octave above range 3,
    // before the coarse tuning is applied. The clamp above keeps the table index within its six
    // entries.
    voice.mRangeMultiplier[o] = kRangeFactor[range] * mCoarseTuning.At(message.mSemitones);
    RecomputePitchRatios(v);
    if (o == 2)
        voice.mOsc3LowRange = message.mRange == 0 ? 1 : 0;
    mOscillatorCommand.mSharedFlag = message.mFlag;
    mOscillator[o].HandleCommand(mOscillatorCommand, Oscillator::kCommandShared);
}

// The pulse width is kept in the voice state, while the waveform switches go to the oscillator
// module as a command for the one voice.
void CTarnix::SetOscillatorWave(int o, const EngineMessage& message)
{
    const int v = ClampVoice(message.mVoice);
    mVoice[v].mPulseWidth[o] = SafeClamp(message.mPulseWidth, 0.0f, 0.99f);
    mOscillatorCommand.mVoice = v;
    mOscillatorCommand.mRampFlag = message.mWaveSaw;
    mOscillatorCommand.mPulseFlag = message.mWavePulse;
    mOscillatorCommand.mTriangleFlag = message.mWaveTriangle;
    // The third oscillator takes an inverted flag where the other two take the saw-triangle flag.
    // All three share this command record, so the field that does not apply is written as 0;
    // otherwise the value of the oscillator set before would leak into this one.
    mOscillatorCommand.mSawTriangleFlag = o == 2 ? 0 : message.mWaveSawTriangle;
    mOscillatorCommand.mInvertedFlag = o == 2 ? message.mFlag : 0;
    mOscillator[o].HandleCommand(mOscillatorCommand, Oscillator::kCommandWaveform);
}

// Passes the new count to each per-voice module, then stops all the voices after copying the held
// keys, so that RestartHeldKeys can play them again under the new layout.
void CTarnix::SetVoiceCount(int count)
{
    // Counts outside 1..32 would index beyond the voices; they are brought into range.
    count = std::clamp(count, 1, kMaxVoices);
    mVoiceCount = count;
    mOscillatorCommand.mVoiceCount = count;
    for (Oscillator& oscillator : mOscillator)
        oscillator.HandleCommand(mOscillatorCommand, Oscillator::kCommandVoiceCount);
    mFilterCommand.mVoiceCount = count;
    mFilter.HandleCommand(mFilterCommand, VoiceFilter::kCommandVoiceCount);
    mEnvelopeCommand.mVoiceCount = count;
    mEnvelope[0].HandleCommand(mEnvelopeCommand, Envelope::kCommandVoiceCount);
    mEnvelope[1].HandleCommand(mEnvelopeCommand, Envelope::kCommandVoiceCount);
    mMixerCommand.mVoiceCount = count;
    mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandVoiceCount);
    mAmplifierCommand.mVoiceCount = count;
    mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandVoiceCount);
    mMatrixCommand.mVoiceCount = count;
    mMatrix.HandleCommand(mMatrixCommand, ModulationMatrix::kSetVoiceCount);
    mLfoCommand.mVoiceCount = count;
    mLfo.HandleCommand(mLfoCommand, Lfo::kCommandVoiceCount);
    // The keys held go on: a program change that brings another voice count never ends the
    // notes that play. Kept from the first of several changes before the next block.
    NoteLayer& notes = mNotes;
    // While a restart is pending, the held list has already been emptied by the StopNote below. A
    // second change that copied it again would overwrite the saved keys with nothing, so the first
    // copy stands.
    if (!notes.mRestartPending)
    {
        notes.mRestartCount = 0;
        for (int i = 0; i < kHeldNotes; ++i)
        {
            // The held list has holes, marked -1, where keys were let go. The copy closes them up,
            // so the restart list is dense and mRestartCount is its length.
            if (notes.mHeldNotes[i] == -1)
                continue;
            notes.mRestartNotes[notes.mRestartCount] = notes.mHeldNotes[i];
            notes.mRestartVelocities[notes.mRestartCount] = notes.mHeldVelocities[i];
            ++notes.mRestartCount;
        }
        notes.mRestartPending = notes.mRestartCount > 0;
    }
    // This must come after the copy, because it sets every held slot to -1. It releases all
    // kMaxVoices voices, so those above a smaller new count do not go on sounding.
    StopNote(-1, 0);
}

// Stores the modes StartNote and StopNote choose voices by, and switches the oscillators, mixer,
// filter and amplifier to free running or out of it together.
void CTarnix::SetPlayMode(int playMode, int legatoMode)
{
    mNotes.mLegatoMode = legatoMode;
    mNotes.mPlayMode = playMode;
    // Fewer than four voices count as mono whatever the mode: a polyphonic mode with three voices
    // still turns free running on. The voice count is the one in force when this call is made.
    const bool mono = PlayMode::IsMono(playMode) || mVoiceCount < 4;
    mControls.mMonoLike = mono ? 1 : 0;
    const int oscillatorCode =
        mono ? Oscillator::kCommandFreeRunOn : Oscillator::kCommandFreeRunOff;
    for (Oscillator& oscillator : mOscillator)
        oscillator.HandleCommand(mOscillatorCommand, oscillatorCode);
    mMixer.HandleCommand(mMixerCommand,
                         mono ? SourceMixer::kCommandFreeRunOn : SourceMixer::kCommandFreeRunOff);
    mFilter.HandleCommand(mFilterCommand,
                          mono ? VoiceFilter::kCommandFreeRunOn : VoiceFilter::kCommandFreeRunOff);
    mAmplifier.HandleCommand(mAmplifierCommand, mono ? VoiceAmplifier::kCommandFreeRunOn
                                                     : VoiceAmplifier::kCommandFreeRunOff);
}

// A negative note addresses every voice; any other note reaches only the playing voices that hold
// it. A released voice keeps its note negated, so it no longer matches.
void CTarnix::SetPressure(int note, float pressure)
{
    if (note < 0)
    {
        for (VoiceState& voice : mVoice)
        {
            voice.mPressureTarget = pressure;
            // A voice that is not playing takes the pressure at once, so its next note starts at
            // the present value. A playing voice gets only a new target and keeps its current
            // value here.
            if (voice.mState != kVoicePlaying)
                voice.mPressure = pressure;
        }
        return;
    }
    for (VoiceState& voice : mVoice)
        if (voice.mState == kVoicePlaying && voice.mNote == note)
            voice.mPressureTarget = pressure;
}

// Sends each message to the state or module it concerns. Small changes are made in place, the
// others in the methods below; a code without a case is ignored.
void CTarnix::HandleMessage(const EngineMessage& m, MessageCode code)
{
    // The modules are not set up before Init: nothing could take effect.
    if (!mInitialised)
        return;
    switch (code)
    {
    case MessageCode::Note:
        QueueNoteEvent(m);
        break;
    case MessageCode::SampleRate:
        ChangeSampleRate(m.mSampleRate);
        break;
    case MessageCode::FilterCutoff:
    {
        // Only the targets are written, and no filter command is sent from here. The voice number
        // is clamped because it indexes mVoice directly.
        VoiceState& voice = mVoice[ClampVoice(m.mVoice)];
        voice.mCutoffTarget = m.mCutoff;
        voice.mEmphasisTarget = m.mEmphasis;
        break;
    }
    case MessageCode::Oscillator1Range:
        SetOscillatorRange(0, m);
        break;
    case MessageCode::Oscillator2Range:
        SetOscillatorRange(1, m);
        break;
    case MessageCode::Oscillator3Range:
        SetOscillatorRange(2, m);
        break;
    case MessageCode::Oscillator1Fine:
        SetOscillatorFine(0, m);
        break;
    case MessageCode::Oscillator2Fine:
        SetOscillatorFine(1, m);
        break;
    case MessageCode::Oscillator3Fine:
        SetOscillatorFine(2, m);
        break;
    case MessageCode::Oscillator1Wave:
        SetOscillatorWave(0, m);
        break;
    case MessageCode::Oscillator2Wave:
        SetOscillatorWave(1, m);
        break;
    case MessageCode::Oscillator3Wave:
        SetOscillatorWave(2, m);
        break;
    case MessageCode::RoutingSwitches:
        SetRoutingSwitches(m);
        break;
    case MessageCode::VoiceCount:
        SetVoiceCount(m.mVoiceCount);
        break;
    case MessageCode::FilterEnvelopeAmount:
        mFilterCommand.mVoice = ClampVoice(m.mVoice);
        mFilterCommand.mEnvelopeAmount = m.mAmount;
        mFilter.HandleCommand(mFilterCommand, VoiceFilter::kCommandEnvelopeAmount);
        break;
    case MessageCode::OutputGain:
        mAmplifierCommand.mVoice = m.mVoice;
        mAmplifierCommand.mGain = m.mLevel;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandGain);
        break;
    case MessageCode::AmplifierStoredValue:
        mAmplifierCommand.mVoice = m.mVoice;
        mAmplifierCommand.mStoredValue = m.mAmount;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandStoreValue);
        break;
    case MessageCode::AmplifierStoredPair:
        mAmplifierCommand.mVoice = m.mVoice;
        mAmplifierCommand.mStoredPair[0] = m.mAmount;
        mAmplifierCommand.mStoredPair[1] = m.mAmount2;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandStorePair);
        break;
    case MessageCode::RouteAmount:
        mMatrixCommand.mVoice = m.mVoice;
        mMatrixCommand.mRoute = m.mIndex;
        mMatrixCommand.mAmount = m.mLevel;
        mMatrix.HandleCommand(mMatrixCommand, ModulationMatrix::kSetAmount);
        break;
    case MessageCode::Glide:
        SetGlide(m.mGlideTime, m.mSwitch);
        break;
    case MessageCode::Envelope:
        SetEnvelope(m);
        break;
    case MessageCode::KeyboardFollow:
        mControls.mFilterKeyFollowOn = m.mSwitch;
        mControls.mFilterKeyFollowAmount = m.mAmount;
        break;
    case MessageCode::Chorus:
        SetChorus(m);
        break;
    case MessageCode::Pressure:
        SetPressure(m.mNote, m.mPressure);
        break;
    case MessageCode::PlayMode:
        SetPlayMode(m.mPlayMode, m.mLegatoMode);
        break;
    case MessageCode::ModulationWheel:
        SetModulationWheel(m.mController);
        break;
    case MessageCode::PitchWheel:
        mControls.mPitchWheelTarget = m.mBend;
        break;
    case MessageCode::MixerLevel:
        mMixerCommand.mVoice = m.mVoice;
        mMixerCommand.mRow = m.mIndex;
        mMixerCommand.mLevel = m.mLevel;
        mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandLevel);
        break;
    case MessageCode::Arpeggiator:
        SetArpeggiator(m);
        break;
    case MessageCode::Pedal:
        SetPedal(m.mSwitch);
        break;
    case MessageCode::PitchBend:
        SetPitchBend(m.mSwitch, m.mBend);
        break;
    case MessageCode::VoiceSpread:
        SetVoiceSpread(m.mValue);
        break;
    case MessageCode::NoiseColour:
        mNoiseCommand.mMode = m.mSwitch;
        mNoise.HandleCommand(mNoiseCommand, NoiseGenerator::kCommandMode);
        break;
    case MessageCode::MasterTune:
        // The tuning ratio is common to all voices, so each voice's pitch ratios have to be
        // rebuilt after it changes.
        mControls.mTuneRatio = m.mValue;
        for (int v = 0; v < kMaxVoices; ++v)
            RecomputePitchRatios(v);
        break;
    case MessageCode::GlidePedal:
        // A nonzero flag hands the glide switch to the pedal. The switch in this message is then
        // ignored, and mGlideOn keeps its value until SetPedal writes it.
        mControls.mGlideByPedal = m.mFlag;
        if (m.mFlag == 0)
            mControls.mGlideOn = m.mSwitch;
        break;
    case MessageCode::SoftClip:
        mMixerCommand.mRow = m.mIndex;
        mMixerCommand.mSoftClip = m.mFlag;
        mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandSoftClip);
        mAmplifierCommand.mSoftClip = m.mFlag;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandSoftClip);
        break;
    case MessageCode::Oscillator2Sync:
        mVoice[ClampVoice(m.mVoice)].mOsc2Sync = m.mSync;
        break;
    case MessageCode::Lfo:
        mLfoCommand.mRate = m.mRate;
        mLfoCommand.mWaveform = m.mType;
        mLfoCommand.mDivision = m.mTempoFactor;
        mLfoCommand.mTempo = m.mTempo;
        mLfoCommand.mSync = m.mTempoSync;
        mLfo.HandleCommand(mLfoCommand, Lfo::kCommandSettings);
        break;
    case MessageCode::DelayMix:
        mDelayCommand.mWetLevel = m.mAmount;
        mDelay.HandleCommand(mDelayCommand, StereoDelay::kSetWet);
        // The delay is cleared only on the step from on to off, which needs the old mDelayOn; the
        // new state is therefore stored after the test. Repeated off messages do not clear it
        // again.
        if (m.mFlag == 0 && mDelayOn)
            mDelay.Clear();
        mDelayOn = m.mFlag;
        break;
    case MessageCode::DelayRight:
        SetDelayLine(m, StereoDelay::kSetRight);
        break;
    case MessageCode::DelayLeft:
        SetDelayLine(m, StereoDelay::kSetLeft);
        break;
    case MessageCode::ReleasePedal:
        // The same rule as for the glide pedal: while the pedal owns the release switch, the
        // switch carried by the message has no effect.
        mControls.mReleaseByPedal = m.mFlag;
        if (m.mFlag == 0)
            mControls.mReleaseOn = m.mSwitch;
        break;
    case MessageCode::ReferenceTone:
        mControls.mReferenceToneOn = m.mSwitch;
        break;
    case MessageCode::Drift:
        SetDrift(m.mValue);
        break;
    case MessageCode::Expression:
        mControls.mExpressionTarget = m.mController;
        break;
    case MessageCode::Oscillator3Sync:
        mVoice[ClampVoice(m.mVoice)].mOsc3Sync = m.mVoiceOption;
        break;
    default:
        break;
    }
}

// Packs a key event into one signed number for the ring: 60 pushes 60 when pressed and -60 when
// let go. The sign is the only difference, so the note itself must not be 0. Nothing sounds here;
// the event only waits in the ring.
void CTarnix::QueueNoteEvent(const EngineMessage& m)
{
    // Press and release clamp the note to the same limits, so a key outside the range still gets a
    // release that matches its press. The all-notes value is tested before that clamp, which could
    // otherwise turn it into an ordinary key.
    if (m.mSwitch == NoteEvent::kOn)
        mNoteRing.Push(std::clamp(m.mNote, kLowestNote, kHighestNote),
                       std::clamp(m.mVelocity, 0, 126));
    else if (m.mNote == NoteEvent::kAllNotes)
        mNoteRing.Push(NoteRing::kAllNotesOff, m.mVelocity);
    else
        mNoteRing.Push(-std::clamp(m.mNote, kLowestNote, kHighestNote), m.mVelocity);
}

// A rejected rate leaves the old one and all values derived from it untouched. For 48000 the
// samples per millisecond become 48. The members are set before SetSampleRate is called.
void CTarnix::ChangeSampleRate(float fs)
{
    if (!ValidSampleRate(fs))
        return;
    mSampleRate = fs;
    mInverseSampleRate = 1.0f / fs;
    mSamplesPerMs = fs * 0.001f;
    SetSampleRate(fs);
}

// The message value is stored as a ratio, not as cents or semitones, and takes effect through the
// rebuilt pitch ratios.
void CTarnix::SetOscillatorFine(int o, const EngineMessage& message)
{
    const int v = ClampVoice(message.mVoice);
    mVoice[v].mFineRatio[o] = message.mValue;
    RecomputePitchRatios(v);
}

// These switches apply to all voices, whatever voice the message names. Each voice's fields are
// written before its modulation and bend routes are updated.
void CTarnix::SetRoutingSwitches(const EngineMessage& m)
{
    mControls.mModulationMix = m.mModulationMix;
    for (int v = 0; v < kMaxVoices; ++v)
    {
        VoiceState& voice = mVoice[v];
        voice.mKeybOsc3 = m.mKeybOsc3;
        voice.mKeybOsc2 = m.mKeybOsc2;
        voice.mFilterModulation = m.mSwitch;
        voice.mOscModulation = m.mOscModulation;
        UpdateModulationRoutes(v);
        UpdatePitchBendRoutes(v);
    }
}

// Turns the glide time into a smoothing coefficient and a span. StartVoice and RetargetVoice
// divide 127 by the span: 50 ms gives a span of 1000 and a step of 0.127.
void CTarnix::SetGlide(float timeMs, int on)
{
    // Negative or non-numeric times would glide away from the note; they count as 0.
    if (timeMs > 0.0f && std::isfinite(timeMs))
    {
        mControls.mGlideTime = timeMs;
        mControls.mGlideCoefficient = static_cast<float>(SmoothingCoefficient(timeMs, mSampleRate));
        mControls.mGlideSpan = 20.0f * timeMs;
    }
    else
    {
        // Without a usable time the coefficient is 1 and the span 1, not 0, so the division in
        // StartVoice stays defined and yields a step of 127.
        mControls.mGlideCoefficient = 1.0f;
        mControls.mGlideTime = 0.0f;
        mControls.mGlideSpan = 1.0f;
    }
    mControls.mGlideOn = on;
}

// Two envelope banks share one command record. An index of 0 or below selects the first bank and
// any higher index the second, so no index can reach outside the array.
void CTarnix::SetEnvelope(const EngineMessage& m)
{
    mEnvelopeCommand.mVoice = m.mVoice;
    for (int i = 0; i < 6; ++i)
        mEnvelopeCommand.mEnvelope[i] = m.mEnvelope[i];
    mEnvelope[m.mIndex <= 0 ? 0 : 1].HandleCommand(mEnvelopeCommand, Envelope::kCommandParameters);
}

// Wet and dry levels always add up to 1: a mix of 0.3 leaves 0.7 dry. Base delay and spread are
// fixed here and sent with each message.
void CTarnix::SetChorus(const EngineMessage& m)
{
    mChorusCommand.mDepth = m.mAmount;
    mChorusCommand.mRate = m.mRate;
    mChorusCommand.mExtraTaps = m.mType;
    mChorusCommand.mWetMix = m.mMix;
    mChorusCommand.mDryMix = 1.0f - m.mMix;
    mChorusCommand.mBaseDelay = 20.0f;
    mChorusCommand.mSpreadRate = 0.02f;
    mChorusCommand.mSpreadDepth = 0.25f;
    mChorus.HandleCommand(mChorusCommand, Chorus::kSetParameters);
    const int on = m.mFlag;
    // Compares the old state with the new one, so mChorusOn may only be overwritten afterwards.
    // The chorus is cleared on the change from on to off.
    if (mChorusOn && !on)
        mChorus.Clear();
    mChorusOn = on;
}

// The wheel position is stored first, then each voice has its routes updated and its wheel depth
// set from that stored target.
void CTarnix::SetModulationWheel(float x)
{
    mControls.mWheelTarget = x;
    for (int v = 0; v < kMaxVoices; ++v)
    {
        UpdateModulationRoutes(v);
        SetWheelDepth(v, mControls.mWheelTarget);
    }
}

// The pedal can drive glide, release or both. It acts as a hold pedal only when neither has
// claimed it.
void CTarnix::SetPedal(int down)
{
    if (mControls.mGlideByPedal)
        mControls.mGlideOn = down;
    if (mControls.mReleaseByPedal)
        mControls.mReleaseOn = down;
    // When glide or release owns the pedal, hold is forced to 0 and still sent to both envelope
    // banks, so a hold left from before the reassignment ends at the next pedal message.
    mControls.mPedalHold = (!mControls.mGlideByPedal && !mControls.mReleaseByPedal) ? down : 0;
    mEnvelope[0].SetHold(mControls.mPedalHold);
    mEnvelope[1].SetHold(mControls.mPedalHold);
}

// The active flag decides the routes of each voice, so it is stored before they are updated. The
// range goes to the oscillators as a command common to all voices.
void CTarnix::SetPitchBend(int active, float range)
{
    mControls.mBendActive = active;
    for (int v = 0; v < kMaxVoices; ++v)
        UpdatePitchBendRoutes(v);
    mOscillatorCommand.mBendRange = range;
    for (Oscillator& oscillator : mOscillator)
        oscillator.HandleCommand(mOscillatorCommand, Oscillator::kCommandBendRange);
}

// Gives each voice its own detune and stereo position from the spread r and a fresh chaotic value
// x. Because x is drawn anew, sending the same r twice gives slightly different results.
void CTarnix::SetVoiceSpread(float r)
{
    for (int v = 0; v < kMaxVoices; ++v)
    {
        VoiceState& voice = mVoice[v];
        const float x = static_cast<float>(mLogistic.Next());
        // 13 * v modulo 32 scatters neighbouring voices: voices 0 to 3 get 0, 13, 26 and 7, and no
        // two of 32 voices share a value. With r = 1.1, voice 1 is detuned to about 1.0179. At r =
        // 0.1 this part vanishes and only the tiny x term remains.
        voice.mDetune =
            1.0f + static_cast<float>((13 * v) % 32) * 0.001375f * (r - 0.1f) + 0.0001f * x;
        // The two gains always add up to 1, so a shift to one side is taken from the other. With r
        // = 1 and x = 0.5, s is 0.055, giving 0.555 right and 0.445 left.
        const float s = (0.1f * r + 0.01f) * x;
        voice.mRightGain = 0.5f + s;
        voice.mLeftGain = 0.5f - s;
        RecomputePitchRatios(v);
    }
}

// Serves both delay lines; line is the command code that tells the module which of them to set.
// The feedback travels in the message's level field.
void CTarnix::SetDelayLine(const EngineMessage& m, int line)
{
    mDelayCommand.mTempoSync = m.mTempoSync;
    mDelayCommand.mTempo = m.mTempo;
    mDelayCommand.mTempoFactor = m.mTempoFactor;
    mDelayCommand.mTime = m.mTime;
    mDelayCommand.mFeedback = m.mLevel;
    mDelay.HandleCommand(mDelayCommand, line);
}

// Oscillators and filter get the same coefficient and the same amount, ten times the message
// value: 0.5 is sent as 5.
void CTarnix::SetDrift(float x)
{
    mOscillatorCommand.mDriftCoefficient = kDriftCoefficient;
    mOscillatorCommand.mDriftAmount = 10.0f * x;
    for (Oscillator& oscillator : mOscillator)
        oscillator.HandleCommand(mOscillatorCommand, Oscillator::kCommandDrift);
    mFilterCommand.mDriftCoefficient = kDriftCoefficient;
    mFilterCommand.mDriftAmount = 10.0f * x;
    mFilter.HandleCommand(mFilterCommand, VoiceFilter::kCommandDrift);
}

}  // namespace TarnixEngine
