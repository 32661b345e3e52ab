// The engine message codes: each reads its fields of the shared EngineMessage record and
// updates the engine's state or forwards a module command.
#include "engine/core/CTarnix.h"

#include <algorithm>
#include <cmath>

namespace TarnixEngine {

namespace {
int ClampedVoice(int voice)
{
    return std::clamp(voice, 0, kMaxVoices - 1);
}

bool ValidSampleRate(float fs)
{
    return std::isfinite(fs) && fs >= 1000.0f && fs <= 1.0e6f;
}
}  // namespace

void CTarnix::SetOscillatorRange(int o, const EngineMessage& message)
{
    static const float kRangeFactor[6] = {1.0f / 128.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
    const int v = ClampedVoice(message.mVoice);
    const int range = std::clamp(message.mRange, 0, 5);
    VoiceState& voice = mVoice[v];
    voice.mRangeMultiplier[o] = kRangeFactor[range] * mCoarseTuning.At(message.mSemitones);
    RecomputePitchRatios(v);
    if (o == 2)
        voice.mOsc3LowRange = message.mRange == 0 ? 1 : 0;
    mOscillatorCommand.mSharedFlag = message.mFlag;
    mOscillator[o].HandleCommand(mOscillatorCommand, Oscillator::kCommandShared);
}

void CTarnix::SetOscillatorWave(int o, const EngineMessage& message)
{
    const int v = ClampedVoice(message.mVoice);
    float width = message.mPulseWidth;
    if (!(width >= 0.0f))
        width = 0.0f;
    else if (width > 0.99f)
        width = 0.99f;
    mVoice[v].mPulseWidth[o] = width;
    mOscillatorCommand.mVoice = v;
    mOscillatorCommand.mRampFlag = message.mWaveSaw;
    mOscillatorCommand.mPulseFlag = message.mWavePulse;
    mOscillatorCommand.mTriangleFlag = message.mWaveTriangle;
    mOscillatorCommand.mSawTriangleFlag = o == 2 ? 0 : message.mWaveSawTriangle;
    mOscillatorCommand.mInvertedFlag = o == 2 ? message.mFlag : 0;
    mOscillator[o].HandleCommand(mOscillatorCommand, Oscillator::kCommandWaveform);
}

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
    StopNote(-1, 0, mPlayMode, mLastVoice, mHeldCount, mSoundingCount, mHeldNotes);
}

void CTarnix::SetPlayMode(int playMode, int legatoMode)
{
    mLegatoMode = legatoMode;
    mPlayMode = playMode;
    mMonoLike = (playMode == 4 || playMode == 5 || playMode == 6 || mVoiceCount < 4) ? 1 : 0;
    const int oscillatorCode =
        mMonoLike ? Oscillator::kCommandFreeRunOn : Oscillator::kCommandFreeRunOff;
    for (Oscillator& oscillator : mOscillator)
        oscillator.HandleCommand(mOscillatorCommand, oscillatorCode);
    mMixer.HandleCommand(mMixerCommand, mMonoLike ? SourceMixer::kCommandFreeRunOn
                                                  : SourceMixer::kCommandFreeRunOff);
    mFilter.HandleCommand(mFilterCommand, mMonoLike ? VoiceFilter::kCommandFreeRunOn
                                                    : VoiceFilter::kCommandFreeRunOff);
    mAmplifier.HandleCommand(mAmplifierCommand, mMonoLike ? 112 : 113);
}

void CTarnix::SetPressure(int note, float pressure)
{
    if (note < 0)
    {
        for (VoiceState& voice : mVoice)
        {
            voice.mPressureTarget = pressure;
            if (voice.mState != kVoicePlaying)
                voice.mPressure = pressure;
        }
        return;
    }
    for (VoiceState& voice : mVoice)
        if (voice.mState == kVoicePlaying && voice.mNote == note)
            voice.mPressureTarget = pressure;
}

void CTarnix::HandleMessage(const EngineMessage& m, int code)
{
    // The modules are not set up before Init: nothing could take effect.
    if (!mInitialised)
        return;
    switch (code)
    {
    case 1:
        if (m.mSwitch == kNoteOn)
            mNoteRing.Push(std::clamp(m.mNote, kLowestNote, kHighestNote),
                           std::clamp(m.mVelocity, 0, 126));
        else if (m.mNote == -1)
            mNoteRing.Push(NoteRing::kAllNotesOff, m.mVelocity);
        else
            mNoteRing.Push(-std::clamp(m.mNote, kLowestNote, kHighestNote), m.mVelocity);
        break;
    case 2:
        if (!ValidSampleRate(m.mSampleRate))
            break;
        mSampleRate = m.mSampleRate;
        mInverseSampleRate = 1.0f / m.mSampleRate;
        mSamplesPerMs = m.mSampleRate * 0.001f;
        SetSampleRate(m.mSampleRate);
        break;
    case 3:
    {
        VoiceState& voice = mVoice[ClampedVoice(m.mVoice)];
        voice.mCutoffTarget = m.mCutoff;
        voice.mEmphasisTarget = m.mEmphasis;
        break;
    }
    case 4:
    case 5:
    case 6: SetOscillatorRange(code - 4, m); break;
    case 7:
    case 8:
    case 9:
    {
        const int v = ClampedVoice(m.mVoice);
        mVoice[v].mFineRatio[code - 7] = m.mValue;
        RecomputePitchRatios(v);
        break;
    }
    case 16:
    case 17:
    case 18: SetOscillatorWave(code - 16, m); break;
    case 20:
        mModulationMix = m.mModulationMix;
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
        break;
    case 21: SetVoiceCount(m.mVoiceCount); break;
    case 33:
        mFilterCommand.mVoice = ClampedVoice(m.mVoice);
        mFilterCommand.mEnvelopeAmount = m.mAmount;
        mFilter.HandleCommand(mFilterCommand, VoiceFilter::kCommandEnvelopeAmount);
        break;
    case 39:
        mAmplifierCommand.mVoice = m.mVoice;
        mAmplifierCommand.mGain = m.mLevel;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandGain);
        break;
    case 41:
        mAmplifierCommand.mVoice = m.mVoice;
        mAmplifierCommand.mValue104 = m.mAmount;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandStore104);
        break;
    case 49:
        mAmplifierCommand.mVoice = m.mVoice;
        mAmplifierCommand.mValue103A = m.mAmount;
        mAmplifierCommand.mValue103B = m.mAmount2;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandStore103);
        break;
    case 51:
        mMatrixCommand.mVoice = m.mVoice;
        mMatrixCommand.mRoute = m.mIndex;
        mMatrixCommand.mAmount = m.mLevel;
        mMatrix.HandleCommand(mMatrixCommand, ModulationMatrix::kSetAmount);
        break;
    case 52:
        // Negative or non-numeric times would glide away from the note; they count as 0.
        if (m.mGlideTime > 0.0f && std::isfinite(m.mGlideTime))
        {
            mGlideTime = m.mGlideTime;
            mGlideCoefficient = static_cast<float>(SmoothingCoefficient(m.mGlideTime, mSampleRate));
            mGlideSpan = 20.0f * m.mGlideTime;
        }
        else
        {
            mGlideCoefficient = 1.0f;
            mGlideTime = 0.0f;
            mGlideSpan = 1.0f;
        }
        mGlideOn = m.mSwitch;
        break;
    case 55:
    {
        mEnvelopeCommand.mVoice = m.mVoice;
        for (int i = 0; i < 6; ++i)
            mEnvelopeCommand.mEnvelope[i] = m.mEnvelope[i];
        mEnvelope[m.mIndex <= 0 ? 0 : 1].HandleCommand(mEnvelopeCommand,
                                                       Envelope::kCommandParameters);
        break;
    }
    case 56:
        mFilterKeyFollowOn = m.mSwitch;
        mFilterKeyFollowAmount = m.mAmount;
        break;
    case 80:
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
        if (mChorusOn && !on)
            mChorus.Clear();
        mChorusOn = on;
        break;
    }
    case 81: SetPressure(m.mNote, m.mPressure); break;
    case 82: SetPlayMode(m.mPlayMode, m.mLegatoMode); break;
    case 85:
        mWheelTarget = m.mController;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            UpdateModulationRoutes(v);
            SetWheelDepth(v, mWheelTarget);
        }
        break;
    case 86: mPitchWheelTarget = m.mBend; break;
    case 87:
        mMixerCommand.mVoice = m.mVoice;
        mMixerCommand.mRow = m.mIndex;
        mMixerCommand.mLevel = m.mLevel;
        mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandLevel);
        break;
    case 96: SetArpeggiator(m); break;
    case 98:
        if (mGlideByPedal)
            mGlideOn = m.mSwitch;
        if (mReleaseByPedal)
            mReleaseOn = m.mSwitch;
        mPedalHold = (!mGlideByPedal && !mReleaseByPedal) ? m.mSwitch : 0;
        mEnvelope[0].SetHold(mPedalHold);
        mEnvelope[1].SetHold(mPedalHold);
        break;
    case 103:
        mBendActive = m.mSwitch;
        for (int v = 0; v < kMaxVoices; ++v)
            UpdatePitchBendRoutes(v);
        mOscillatorCommand.mBendRange = m.mBend;
        for (Oscillator& oscillator : mOscillator)
            oscillator.HandleCommand(mOscillatorCommand, Oscillator::kCommandBendRange);
        break;
    case 256:
    {
        const float r = m.mValue;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            VoiceState& voice = mVoice[v];
            const float x = static_cast<float>(mLogistic.Next());
            voice.mDetune =
                1.0f + static_cast<float>((13 * v) % 32) * 0.001375f * (r - 0.1f) + 0.0001f * x;
            const float s = (0.1f * r + 0.01f) * x;
            voice.mRightGain = 0.5f + s;
            voice.mLeftGain = 0.5f - s;
            RecomputePitchRatios(v);
        }
        break;
    }
    case 257:
        mNoiseCommand.mMode = m.mSwitch;
        mNoise.HandleCommand(mNoiseCommand, NoiseGenerator::kCommandMode);
        break;
    case 258:
        mTuneRatio = m.mValue;
        for (int v = 0; v < kMaxVoices; ++v)
            RecomputePitchRatios(v);
        break;
    case 259:
        mGlideByPedal = m.mFlag;
        if (m.mFlag == 0)
            mGlideOn = m.mSwitch;
        break;
    case 260:
        mMixerCommand.mRow = m.mIndex;
        mMixerCommand.mSoftClip = m.mFlag;
        mMixer.HandleCommand(mMixerCommand, SourceMixer::kCommandSoftClip);
        mAmplifierCommand.mSoftClip = m.mFlag;
        mAmplifier.HandleCommand(mAmplifierCommand, VoiceAmplifier::kCommandSoftClip);
        break;
    case 261: mVoice[ClampedVoice(m.mVoice)].mOsc2Sync = m.mSync; break;
    case 262:
        mLfoCommand.mRate = m.mRate;
        mLfoCommand.mWaveform = m.mType;
        mLfoCommand.mDivision = m.mTempoFactor;
        mLfoCommand.mTempo = m.mTempo;
        mLfoCommand.mSync = m.mTempoSync;
        mLfo.HandleCommand(mLfoCommand, Lfo::kCommandSettings);
        break;
    case 263:
        mDelayCommand.mWetLevel = m.mAmount;
        mDelay.HandleCommand(mDelayCommand, StereoDelay::kSetWet);
        if (m.mFlag == 0 && mDelayOn)
            mDelay.Clear();
        mDelayOn = m.mFlag;
        break;
    case 264:
    case 265:
        mDelayCommand.mTempoSync = m.mTempoSync;
        mDelayCommand.mTempo = m.mTempo;
        mDelayCommand.mTempoFactor = m.mTempoFactor;
        mDelayCommand.mTime = m.mTime;
        mDelayCommand.mFeedback = m.mLevel;
        mDelay.HandleCommand(mDelayCommand,
                             code == 264 ? StereoDelay::kSetRight : StereoDelay::kSetLeft);
        break;
    case 272:
        mReleaseByPedal = m.mFlag;
        if (m.mFlag == 0)
            mReleaseOn = m.mSwitch;
        break;
    case 273: mReferenceToneOn = m.mSwitch; break;
    case 274:
        mOscillatorCommand.mDriftCoefficient = 0.000002f;
        mOscillatorCommand.mDriftAmount = 10.0f * m.mValue;
        for (Oscillator& oscillator : mOscillator)
            oscillator.HandleCommand(mOscillatorCommand, Oscillator::kCommandDrift);
        mFilterCommand.mDriftCoefficient = 0.000002f;
        mFilterCommand.mDriftAmount = 10.0f * m.mValue;
        mFilter.HandleCommand(mFilterCommand, VoiceFilter::kCommandDrift);
        break;
    case 275: mExpressionTarget = m.mController; break;
    case 276: mVoice[ClampedVoice(m.mVoice)].mOsc3Sync = m.mVoiceOption; break;
    default: break;
    }
}

}  // namespace TarnixEngine
