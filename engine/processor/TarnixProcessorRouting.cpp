// SetParameter: one parameter value into the program record and the engine.

#include "engine/processor/TarnixProcessor.h"

#include "engine/processor/EngineParamIds.h"
#include "engine/processor/ValueCurves.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Meridane {
namespace Processor {

namespace {

using namespace ParamIds;
using StepRules::Choice;
using StepRules::IsOn;
using StepRules::Thirds;
using StepRules::Zone;

namespace Source = TarnixEngine::Source;
namespace Destination = TarnixEngine::Destination;
using TarnixEngine::MessageCode;
namespace ArpHold = TarnixEngine::ArpHold;
namespace ArpMode = TarnixEngine::ArpMode;
namespace LegatoMode = TarnixEngine::LegatoMode;
namespace NoteEvent = TarnixEngine::NoteEvent;
namespace PlayMode = TarnixEngine::PlayMode;

// The destinations of the matrix routes' and the motion curves' destination choices, and the
// sources of the matrix routes' source choices; the "none" choices route nothing.
constexpr int kNoDestinationChoice = 32;
// Position of the -1 entry in kSourceChoices. RouteInput also falls back to it when a stored
// choice lies outside the table.
constexpr int kNoSourceChoice = 12;
// Indexed directly by the stored choice, for matrix routes and motion curves alike. The order is
// therefore part of what a program means: moving an entry would point existing routes somewhere
// else. The 36 entries match the 0 to 35 checks in RouteOutput and RouteCurveDestination.
constexpr int kDestinationChoices[36] = {
    Destination::kOsc1Pitch,
    Destination::kOsc1Width,
    Destination::kOsc1Level,
    Destination::kOsc2Pitch,
    Destination::kOsc2Width,
    Destination::kOsc2Level,
    Destination::kOsc3Pitch,
    Destination::kOsc3Width,
    Destination::kOsc3Level,
    Destination::kNoiseLevel,
    Destination::kExternalLevel,
    Destination::kFilterCutoff,
    Destination::kFilterResonance,
    Destination::kFilterEnvelopeAttack,
    Destination::kFilterEnvelopeDecay,
    Destination::kFilterEnvelopeSustain,
    Destination::kFilterEnvelopeAmount,
    Destination::kAmplifierEnvelopeAttack,
    Destination::kAmplifierEnvelopeDecay,
    Destination::kAmplifierEnvelopeSustain,
    Destination::kAmplifierEnvelopeAmount,
    Destination::kGlideTime,
    Destination::kModulationMixAmount,
    Destination::kWheelAmount,
    Destination::kAmplifierLevel,
    Destination::kLfoRate,
    Destination::kLfoAmount,
    Destination::kOsc12Pitch,
    Destination::kOsc123Pitch,
    Destination::kOsc12Width,
    Destination::kOsc123Width,
    Destination::kOsc12Level,
    -1,  // kNoDestinationChoice
    Destination::kPan,
    Destination::kFormantX,
    Destination::kFormantY,
};
// Indexed by the stored source choice, so its order is as fixed as that of the destinations.
// RouteInput's 0 to 15 check must follow its size.
constexpr int kSourceChoices[16] = {
    Source::kOscillator3,
    Source::kFilterEnvelope,
    Source::kAmplifierEnvelope,
    Source::kPitchWheel,
    Source::kModulationWheel,
    Source::kPressure,
    Source::kExpression,
    Source::kVelocity,
    Source::kLfo,
    Source::kKeyboard,
    Source::kExternalInput,
    Source::kAmplifierSecond,
    -1,  // kNoSourceChoice
    Source::kSpread,
    Source::kRandom1,
    Source::kRandom2,
};
// Ties the constant 24 from the header to the table, so that inserting or moving an entry before
// it fails the build instead of changing what a finished pedal recording controls.
static_assert(kDestinationChoices[TarnixProcessor::kExpressionPedalDestination] ==
              Destination::kAmplifierLevel);

// The mixer inputs the source switches connect, and their sources.
constexpr int kOscillatorSources[3] = {Source::kOscillator1, Source::kOscillator2,
                                       Source::kOscillator3};
constexpr int kOscillatorInputs[3] = {Destination::kMixerOsc1, Destination::kMixerOsc2,
                                      Destination::kMixerOsc3};
constexpr int kListener = TarnixEngine::FormantFilter::kListener;
// Indexed by the quantize choice: 1 gives 16 and 7 gives 2. Entry 0 is not read, because
// RouteCurveParameter passes 0 for any choice outside 1 to 7.
constexpr int kQuantizeSteps[8] = {0, 16, 12, 8, 6, 4, 3, 2};

// Coarse tuning table bounds of the engine's range messages.
constexpr int kMaxRange = 5;
constexpr int kMinSemitones = -48;
constexpr int kMaxSemitones = 71;

int Fifths(float v)
{
    return Zone(v, 5);
}

}  // namespace

// Scales the normalised value to the parameter's range, stores it, then routes it. A row from -1
// to 1 with value 0.75 stores 0.5. The record must be written before Route, because most senders
// ignore the value passed along and rebuild a whole message from the record. An unknown id stores
// and routes nothing and returns false, though the tooltip call still runs.
bool TarnixProcessor::SetParameter(int32_t id, float value)
{
    const EngineParamDescriptor* row = mParams.Find(id);
    if (row != nullptr)
    {
        // SafeClamp works on the scaled result, so a value outside 0 to 1 ends at the nearer limit
        // of the row.
        const float v =
            TarnixEngine::SafeClamp(row->min + (row->max - row->min) * value, row->min, row->max);
        mParams.WriteValue(id, v, mProgram.Bytes());
        // The recorder receives the scaled value, not the normalised one, and only while both the
        // recorder and its start switch are nonzero. Ids from ON_GLIDE upwards and the two
        // listener coordinates are left out.
        if (id < ON_GLIDE && id != FORMANT_LISTENER_X && id != FORMANT_LISTENER_Y &&
            mProgram.mMotionRecStartStop != 0.0f && mProgram.mOnMotionRecorder != 0.0f)
            mEngine.RecordParameter(id, v);
        Route(id, v, value);
    }
    UpdateTooltipText(id);
    return row != nullptr;
}

// The || chain stops at the first family that answers true, so an id is handled once.
// RouteModulation comes last and has no answer to give: an id that it does not know either is
// simply left stored.
void TarnixProcessor::Route(int id, float v, float value)
{
    if (!RouteSources(id, v) && !RouteShaping(id) && !RouteEffects(id, v) &&
        !RoutePerformance(id, v, value))
        RouteModulation(id, v);
}

// The oscillators, the noise and the external input, the mixer and the classic routing
// switches.
bool TarnixProcessor::RouteSources(int id, float v)
{
    switch (id)
    {
    case MIXE_MODULATION:
    case KEYB_OSC3:
    case MODUL_OSC:
    case MODUL_FILTRE:
    case KEYB_OSC2:
        // Five parameters share one engine message, so a change of any one sends all five again
        // from the record.
        SendRoutingSwitches();
        return true;
    case FINE_OSC2:
    case FINE_OSC3:
        // mMessage is one member reused by every send, and SendPerVoice changes only its voice
        // number. A single assignment therefore serves all voices, and fields not set here still
        // hold what an earlier send left in them.
        mMessage.mValue = ValueCurves::FineTuneRatio(v);
        SendPerVoice(id == FINE_OSC2 ? MessageCode::Oscillator2Fine : MessageCode::Oscillator3Fine);
        return true;
    case LEVEL_OSC1:
    case LEVEL_OSC2:
    case LEVEL_OSC3:
    case LEVEL_NOISE:
    case LEVEL_EXT:
        SendMixerLevels();
        return true;
    case WIDTH_OSC1:
        SendOscillatorWidth(0);
        return true;
    case WIDTH_OSC2:
        SendOscillatorWidth(1);
        return true;
    case WIDTH_OSC3:
        SendOscillatorWidth(2);
        return true;
    case RANGE_OSC1:
    case WAVE_OSC1:
    case ON_OSC1:
        // Range, wave and switch share one path because SendOscillator re-sends the oscillator as
        // a whole.
        SendOscillator(0);
        return true;
    case RANGE_OSC2:
    case WAVE_OSC2:
    case ACCORD_OSC2:
    case ON_OSC2:
        SendOscillator(1);
        return true;
    case RANGE_OSC3:
    case WAVE_OSC3:
    case ACCORD_OSC3:
    case ON_OSC3:
        SendOscillator(2);
        return true;
    case SYNCHRO_OSC1:
        mMessage.mSync = IsOn(mProgram.mSynchroOsc1);
        SendPerVoice(MessageCode::Oscillator2Sync);
        return true;
    case ON_NOISE:
    case ON_ROSE:
        SendNoise();
        return true;
    case ON_EXT:
        SendExternalInput();
        return true;
    case SOFT_DIST:
        SendSoftClipping();
        return true;
    default:
        return false;
    }
}

// The filter, the envelopes, the LFO and the filter's keyboard follow.
bool TarnixProcessor::RouteShaping(int id)
{
    switch (id)
    {
    case CUT_OFF:
    case EMPHASIS:
    case AMOUNT:
        SendFilter();
        return true;
    case TEMPS_ATTAQUE_VCF:
    case TEMPS_DECAY_VCF:
    case LEVEL_SUSTAIN_VCF:
        SendFilterEnvelope();
        return true;
    case TEMPS_ATTAQUE_VCA:
    case TEMPS_DECAY_VCA:
    case LEVEL_SUSTAIN_VCA:
        SendAmpEnvelope();
        return true;
    case LFO_RATE:
    case LFO_WAVE:
    case LFO_SYNC:
    case LFO_WAVE_EXT:
        SendLfo();
        return true;
    case KEYB_FOLLOW1_ON:
    case KEYB_FOLLOW2_ON:
        SendKeyboardFollow();
        return true;
    default:
        return false;
    }
}

// Chorus, delay and the vocal filter.
bool TarnixProcessor::RouteEffects(int id, float v)
{
    switch (id)
    {
    case SPEED_CHORUS:
    case DEPTH_CHORUS:
    case DRY_WET_CHORUS:
    case ON_CHORUS:
    case TYPE_CHORUS:
        SendChorus();
        return true;
    case SPEED_DELAI_LEFT:
    case DEPTH_DELAI_LEFT:
        SendDelayLine(true);
        return true;
    case SPEED_DELAI_RIGHT:
    case DEPTH_DELAI_RIGHT:
        SendDelayLine(false);
        return true;
    case DRY_WET_DELAI:
        SendDelayMix();
        return true;
    case FORMANT_LISTENER_X:
        mEngine.SetFormantPointX(kListener, v);
        return true;
    case FORMANT_LISTENER_Y:
        mEngine.SetFormantPointY(kListener, v);
        return true;
    case FORMANT_DRY_WET:
        mEngine.SetFormantMix(v);
        return true;
    case FORMANT_Q:
        mEngine.SetFormantResonance(v);
        return true;
    case ON_DELAI:
    case SYNC_DELAI:
        // Set before the two lines because SendDelayLine does not write mFlag itself. The same
        // value then goes out with the DelayMix message. Both lines are sent again because the
        // sync switch changes their tempo fields.
        mMessage.mFlag = IsOn(mProgram.mOnDelai);
        SendDelayLine(true);
        SendDelayLine(false);
        mMessage.mAmount = mProgram.mDryWetDelai;
        Send(MessageCode::DelayMix);
        return true;
    case FORMANT_LFO_RATE:
        mEngine.SetFormantLfoRate(v);
        return true;
    case FORMANT_LFO_ON:
        mEngine.SetFormantLfoOn(v);
        return true;
    case ON_FORMANT_FILTER:
        // The cast truncates: 0.9 becomes 0 and 1.0 becomes 1.
        mEngine.SetFormantOn(static_cast<int>(v));
        return true;
    default:
        break;
    }
    // The vowel ids are consecutive pairs. For FORMANT_A_X + 3, 3 / 2 selects point 1 and the odd
    // remainder selects its Y. An id outside the run must answer false so that the next family
    // gets its turn.
    if (id < FORMANT_A_X || id > FORMANT_U_Y)
        return false;
    // The vowels' points, X then Y of each.
    const int point = (id - FORMANT_A_X) / 2;
    if ((id - FORMANT_A_X) % 2 == 0)
        mEngine.SetFormantPointX(point, v);
    else
        mEngine.SetFormantPointY(point, v);
    return true;
}

// Volume, tuning, glide, the wheels and pedals, the arpeggiator, pitch bend, the voice mode,
// notes off and the control parameters.
bool TarnixProcessor::RoutePerformance(int id, float v, float value)
{
    switch (id)
    {
    case VOLUME:
        SendVolume(v);
        return true;
    case PORTAMENTO:
        mMessage.mGlideTime = ValueCurves::GlideTime(v).mValue;
        mMessage.mSwitch = IsOn(mProgram.mOnGlide);
        Send(MessageCode::Glide);
        return true;
    case TUNE:
        mMessage.mValue = ValueCurves::TuneRatio(v);
        Send(MessageCode::MasterTune);
        return true;
    case DETUNE_VOIES:
        SendDetune();
        return true;
    case PITCH_WHEEL_CONTROL:
        // Maps 0..1 to -1..1, with 0.5 as the centre that gives no bend.
        mMessage.mBend = 2.0f * v - 1.0f;
        Send(MessageCode::PitchWheel);
        return true;
    case MODULATION_WHEEL_CONTROL:
        mMessage.mController = v;
        Send(MessageCode::ModulationWheel);
        return true;
    case FOOT_WHEEL_CONTROL:
        mMessage.mController = v;
        Send(MessageCode::Expression);
        return true;
    case ON_GLIDE:
    case PEDAL_GLIDE:
        mMessage.mSwitch = IsOn(mProgram.mOnGlide);
        mMessage.mFlag = IsOn(mProgram.mPedalGlide);
        Send(MessageCode::GlidePedal);
        return true;
    case ON_RELEASE:
    case PEDAL_RELEASE:
        mMessage.mSwitch = IsOn(mProgram.mOnRelease);
        mMessage.mFlag = IsOn(mProgram.mPedalRelease);
        Send(MessageCode::ReleasePedal);
        return true;
    case ON_A440:
        mMessage.mSwitch = IsOn(mProgram.mOnA440);
        Send(MessageCode::ReferenceTone);
        return true;
    case ARP_MODE:
    case ARP_SPEED:
    case ARP_SYNC:
    case ARP_HOLD:
    case ARP_OCTAVE:
    case ARP_PLAY:
    case ARP_REPEAT:
        SendArpeggiator();
        return true;
    case PITCH_BEND_COARSE:
    case PITCH_BEND_ACTIF:
        mMessage.mSwitch = IsOn(mProgram.mPitchBendActif);
        mMessage.mBend = mProgram.mPitchBendCoarse;
        Send(MessageCode::PitchBend);
        return true;
    case MODE_ZONE:
    case MODE_LEGATO:
    case POLY_ON:
    case UNISSON_ON:
    case NBR_VOIES:
        SendVoiceMode();
        return true;
    case AFTERTOUCH_CONTROL:
        mMessage.mNote = -1;  // channel pressure
        mMessage.mPressure = v;
        Send(MessageCode::Pressure);
        return true;
    case ALL_NOTES_OFF:
        mMessage.mSwitch = NoteEvent::kOff;
        mMessage.mNote = NoteEvent::kAllNotes;
        mMessage.mVelocity = 0;
        Send(MessageCode::Note);
        return true;
    case PANIC:
        // Only exactly 1.0 resets the voices. The id still counts as handled for other values, so
        // that releasing the control does not pass it on to the other families.
        if (v == 1.0f)
            mEngine.ResetVoices();
        return true;
    case PRESET_LOADING:
        // While this is set, SendOscillator leaves the pulse widths alone, so a wave that arrives
        // with a preset cannot replace the preset's width by a zone default.
        mPresetLoading = v == 1.0f;
        return true;
    case HOLD_CONTROL:
        mMessage.mSwitch = v >= 0.5f;
        Send(MessageCode::Pedal);
        return true;
    case TOOLTIP_UPDATE:
        // Takes the unscaled argument instead of v: here the value is itself a parameter id, which
        // scaling to the row's range could change.
        UpdateTooltipText(Choice(value));
        return true;
    default:
        return false;
    }
}

// The modulation gate, the matrix routes and the motion recorder.
void TarnixProcessor::RouteModulation(int id, float v)
{
    // Last stop of Route. The single ids are handled by the switch, the numbered families below by
    // arithmetic on their consecutive ids.
    switch (id)
    {
    case TRAPPE_MODUL:
        SetModulationGate();
        return;
    case MOTION_REC_START_STOP:
        StartMotionRecorder(v);
        return;
    case ON_MOTION_RECORDER:
        mEngine.SetMotionRecorderOn(v);
        return;
    default:
        break;
    }

    if (id >= MODULATION01_AMOUNT && id <= MODULATION08_AMOUNT)
    {
        SendRouteAmount(id - MODULATION01_AMOUNT);
        return;
    }
    // Outputs and inputs alternate, two ids to a route. Offset 5 from MODULATION01_OUTPUT gives
    // route 2, and its odd remainder means the input.
    if (id >= MODULATION01_OUTPUT && id <= MODULATION08_INPUT)
    {
        const int route = (id - MODULATION01_OUTPUT) / 2;
        if ((id - MODULATION01_OUTPUT) % 2 == 0)
            RouteOutput(route, v);
        else
            RouteInput(route, v);
        return;
    }
    // The division yields the curve and the remainder is moved back into the first curve's ids.
    // With offset 2 * kCurveIdStride + 3 the call gets curve 2 and field COURBE1_RECORDER + 3. The
    // data block id of a later curve maps to COURBE1_RECORDER and ends in the default case.
    if (id > COURBE1_RECORDER && id <= COURBE4_AMOUNT)
        RouteCurveParameter((id - COURBE1_RECORDER) / kCurveIdStride,
                            COURBE1_RECORDER + (id - COURBE1_RECORDER) % kCurveIdStride, v);
}

// One parameter of a motion curve, named by the curve's first id (COURBE1_...) for the field.
void TarnixProcessor::RouteCurveParameter(int curve, int firstCurveId, float v)
{
    switch (firstCurveId)
    {
    case COURBE1_DEST:
        RouteCurveDestination(curve, v);
        return;
    case COURBE1_START:
        mEngine.SetCurveBound(curve, 0, v);
        return;
    case COURBE1_STOP:
        mEngine.SetCurveBound(curve, 1, v);
        return;
    case COURBE1_LOOP:
        mEngine.SetCurveLoop(curve, v);
        return;
    case COURBE1_QUANT:
    {
        const int steps = Choice(v);
        // Choice 3 gives 8 steps. The range test also keeps a choice outside the table from being
        // used as an index.
        mEngine.SetCurveQuantize(curve, static_cast<float>(
                                            steps >= 1 && steps <= 7 ? kQuantizeSteps[steps] : 0));
        return;
    }
    case COURBE1_SPEED:
        mEngine.SetCurveSpeed(curve, v);
        return;
    case COURBE1_READ:
        mEngine.SetCurveRead(curve, v);
        return;
    case COURBE1_WRITE:
        mEngine.SetCurveWrite(curve, v);
        return;
    case COURBE1_AMOUNT:
        mEngine.SetCurveAmount(curve, v);
        return;
    default:
        return;  // the data block, LEFT and RIGHT are only stored
    }
}

// --- Helpers ------------------------------------------------------------------------------------

void TarnixProcessor::SendPerVoice(MessageCode code)
{
    // Runs over all kVoices voices, not just the number currently in use, so a voice that joins
    // later already has the setting. mVoice is left at the last voice afterwards.
    for (int voice = 0; voice < kVoices; ++voice)
    {
        mMessage.mVoice = voice;
        Send(code);
    }
}

// Limits the range to 0..5 and the semitones to -48..71 in the message itself, since the engine
// uses both to look up its tables: 80 semitones go out as 71. Oscillator range messages must go
// through here rather than through Send.
void TarnixProcessor::SendTuning(MessageCode code)
{
    if (mMessage.mRange < 0)
        mMessage.mRange = 0;
    else if (mMessage.mRange > kMaxRange)
        mMessage.mRange = kMaxRange;
    if (mMessage.mSemitones < kMinSemitones)
        mMessage.mSemitones = kMinSemitones;
    else if (mMessage.mSemitones > kMaxSemitones)
        mMessage.mSemitones = kMaxSemitones;
    Send(code);
}

// Fills the three tempo fields that the delay, LFO and arpeggiator messages share. Without sync
// they get neutral values, because the reused message could still carry the tempo of another
// sender. With sync the host tempo is copied at this moment, so a message already sent does not
// follow a later tempo change.
void TarnixProcessor::SetTempoSync(bool sync, float division)
{
    if (!sync)
    {
        mMessage.mTempoSync = 0;
        mMessage.mTempo = 120.0f;
        mMessage.mTempoFactor = 1.0f;
        return;
    }
    mMessage.mTempoSync = 1;
    mMessage.mTempo = static_cast<float>(mHostTempo);
    mMessage.mTempoFactor = division;
}

void TarnixProcessor::SendVolume(float v)
{
    // The second argument is 0 because the output gain does not depend on the soft clipping
    // switch, unlike the mixer gains.
    mMessage.mLevel = ValueCurves::LevelGain(v, 0.0f);
    SendPerVoice(MessageCode::OutputGain);
}

// Splits one control between two engine settings according to the play mode. With d = 0.2, poly
// gives spread 0.3 and drift 0.21, mono gives a fixed spread of 0.1 and drift 0.41, and unison
// gives drift 0.5 and spread 0.21. Both messages use mValue, so the first must be sent before the
// second value is written. SendVoiceMode relies on no other field being changed here.
void TarnixProcessor::SendDetune()
{
    const float d = mProgram.mDetuneVoies;
    if (IsOn(mProgram.mPolyOn))
    {
        mMessage.mValue = d + 0.1f;
        Send(MessageCode::VoiceSpread);
        mMessage.mValue = d + 0.01f;
        Send(MessageCode::Drift);
    }
    else if (!IsOn(mProgram.mUnissonOn))
    {
        mMessage.mValue = 0.1f;
        Send(MessageCode::VoiceSpread);
        mMessage.mValue = 2.0f * d + 0.01f;
        Send(MessageCode::Drift);
    }
    else
    {
        mMessage.mValue = 2.0f * d + 0.1f;
        Send(MessageCode::Drift);
        mMessage.mValue = d + 0.01f;
        Send(MessageCode::VoiceSpread);
    }
}

void TarnixProcessor::SendChorus()
{
    mMessage.mFlag = IsOn(mProgram.mOnChorus);
    mMessage.mType = Thirds(mProgram.mTypeChorus);
    mMessage.mRate = ValueCurves::ChorusRate(mProgram.mSpeedChorus);
    mMessage.mAmount = mProgram.mDepthChorus;
    mMessage.mMix = mProgram.mDryWetChorus;
    Send(MessageCode::Chorus);
}

// The speed control is read twice, as a free delay time and as a tempo division. Both go into
// every message, and mTempoSync tells which kind of timing is wanted.
void TarnixProcessor::SendDelayLine(bool left)
{
    const float d = left ? mProgram.mSpeedDelaiLeft : mProgram.mSpeedDelaiRight;
    SetTempoSync(IsOn(mProgram.mSyncDelai), ValueCurves::TempoDivision(d));
    mMessage.mTime = ValueCurves::DelayTime(d);
    mMessage.mLevel = left ? mProgram.mDepthDelaiLeft : mProgram.mDepthDelaiRight;
    Send(left ? MessageCode::DelayLeft : MessageCode::DelayRight);
}

void TarnixProcessor::SendDelayMix()
{
    mMessage.mFlag = IsOn(mProgram.mOnDelai);
    mMessage.mAmount = mProgram.mDryWetDelai;
    Send(MessageCode::DelayMix);
}

void TarnixProcessor::SendRoutingSwitches()
{
    mMessage.mOscModulation = IsOn(mProgram.mModulOsc);
    // The general mSwitch field carries the filter modulation switch in this message.
    mMessage.mSwitch = IsOn(mProgram.mModulFiltre);
    mMessage.mKeybOsc3 = IsOn(mProgram.mKeybOsc3);
    mMessage.mKeybOsc2 = IsOn(mProgram.mKeybOsc2);
    mMessage.mModulationMix = mProgram.mMixeModulation;
    Send(MessageCode::RoutingSwitches);
}

void TarnixProcessor::SendMixerLevels()
{
    const float soft = IsOn(mProgram.mSoftDist) ? 1.0f : 0.0f;
    // The order fixes the mixer index sent below: 0 to 2 are the oscillators, 3 the noise and 4
    // the external input. SendSoftClipping uses the same five indexes.
    const float levels[5] = {mProgram.mLevelOsc1, mProgram.mLevelOsc2, mProgram.mLevelOsc3,
                             mProgram.mLevelNoise, mProgram.mLevelExt};
    float gains[5];
    // The gains are the same for every voice, so they are worked out once before the voice loop
    // instead of once per voice.
    for (int k = 0; k < 5; ++k)
        gains[k] = ValueCurves::LevelGain(levels[k], soft);
    for (int voice = 0; voice < kVoices; ++voice)
    {
        mMessage.mVoice = voice;
        for (int k = 0; k < 5; ++k)
        {
            mMessage.mIndex = k;
            mMessage.mLevel = gains[k];
            Send(MessageCode::MixerLevel);
        }
    }
}

void TarnixProcessor::SendFilter()
{
    const float cutoff = ValueCurves::CutoffHz(mProgram.mCutOff);
    // Scales the limited control to 0..5.333: 0.75 gives about 4.
    const float emphasis = 5.333f * TarnixEngine::ClampUnit(mProgram.mEmphasis);
    for (int voice = 0; voice < kVoices; ++voice)
    {
        mMessage.mVoice = voice;
        mMessage.mCutoff = cutoff;
        mMessage.mEmphasis = emphasis;
        Send(MessageCode::FilterCutoff);
        mMessage.mAmount = mProgram.mAmount;
        Send(MessageCode::FilterEnvelopeAmount);
    }
}

// Slot 0 holds the attack, 1 the decay, 2 the release and 5 the sustain level. There is no release
// control, so the release takes the decay time. Index 0 selects the filter envelope;
// SendAmpEnvelope uses 1.
void TarnixProcessor::SendFilterEnvelope()
{
    const float decay = ValueCurves::FilterDecayTime(mProgram.mTempsDecayVcf).mValue;
    mMessage.mIndex = 0;
    mMessage.mEnvelope[0] = ValueCurves::FilterAttackTime(mProgram.mTempsAttaqueVcf).mValue;
    mMessage.mEnvelope[1] = decay;
    mMessage.mEnvelope[2] = decay;
    mMessage.mEnvelope[3] = 0.0f;
    mMessage.mEnvelope[4] = 1.0f;
    mMessage.mEnvelope[5] = ValueCurves::SustainLevel(mProgram.mLevelSustainVcf).mValue;
    SendPerVoice(MessageCode::Envelope);
}

void TarnixProcessor::SendAmpEnvelope()
{
    const float decay = ValueCurves::AmpDecayTime(mProgram.mTempsDecayVca).mValue;
    mMessage.mIndex = 1;
    mMessage.mEnvelope[0] = ValueCurves::AmpAttackTime(mProgram.mTempsAttaqueVca).mValue;
    mMessage.mEnvelope[1] = decay;
    // A negative release holds the note: the decay control at its very top.
    mMessage.mEnvelope[2] = mProgram.mTempsDecayVca == 1.0f ? -decay : decay;
    // Slots 3 and 4 are the same constants as in the filter envelope. They must be written here
    // too, as the message array is shared.
    mMessage.mEnvelope[3] = 0.0f;
    mMessage.mEnvelope[4] = 1.0f;
    mMessage.mEnvelope[5] = ValueCurves::SustainLevel(mProgram.mLevelSustainVca).mValue;
    SendPerVoice(MessageCode::Envelope);
}

void TarnixProcessor::SendLfo()
{
    ValueCurves::LfoWave(mProgram.mLfoWaveExt, mMessage, nullptr);
    // As with the delay lines, the rate control supplies both a tempo division and a free rate.
    SetTempoSync(IsOn(mProgram.mLfoSync), ValueCurves::TempoDivision(mProgram.mLfoRate));
    mMessage.mRate = ValueCurves::LfoRate(mProgram.mLfoRate);
    Send(MessageCode::Lfo);
}

void TarnixProcessor::SendRouteAmount(int route)
{
    mMessage.mIndex = route;
    mMessage.mLevel = ValueCurves::RouteAmount(mProgram.mRoutes[route].mAmount);
    SendPerVoice(MessageCode::RouteAmount);
}

// All seven arpeggiator parameters end here and are sent as one message. The hold control is cut
// into three zones that index kHold, the mode, repeat and octave controls into five.
void TarnixProcessor::SendArpeggiator()
{
    static constexpr int kHold[3] = {ArpHold::kOff, ArpHold::kLegato, ArpHold::kOn};
    mMessage.mArpOn = IsOn(mProgram.mArpPlay);
    mMessage.mArpHold = kHold[Thirds(mProgram.mArpHold)];
    // The modes count downwards from kAsPlayed: zone 0 gives kAsPlayed and zone 2 gives kAsPlayed
    // - 2. This depends on the mode constants staying consecutive.
    mMessage.mArpMode = ArpMode::kAsPlayed - Fifths(mProgram.mArpMode);
    // The zones count from 0, so 1 is added: zone 0 plays a note once and stays within one octave.
    mMessage.mArpRepeats = Fifths(mProgram.mArpRepeat) + 1;
    mMessage.mArpOctaves = Fifths(mProgram.mArpOctave) + 1;
    // The control is a speed while the curves below expect a time, so it is reversed: speed 0.75
    // is looked up at 0.25.
    const float d = 1.0f - mProgram.mArpSpeed;
    SetTempoSync(IsOn(mProgram.mArpSync), ValueCurves::ArpDivision(d));
    mMessage.mTime = ValueCurves::DelayTime(d);
    Send(MessageCode::Arpeggiator);
}

namespace {

// Member pointers indexed by oscillator number let SendOscillator and FillWave serve all three
// oscillators with the same code.
constexpr float ProgramRecord::*kRanges[3] = {&ProgramRecord::mRangeOsc1,
                                              &ProgramRecord::mRangeOsc2,
                                              &ProgramRecord::mRangeOsc3};
constexpr float ProgramRecord::*kWaves[3] = {&ProgramRecord::mWaveOsc1, &ProgramRecord::mWaveOsc2,
                                             &ProgramRecord::mWaveOsc3};
constexpr float ProgramRecord::*kSwitches[3] = {&ProgramRecord::mOnOsc1, &ProgramRecord::mOnOsc2,
                                                &ProgramRecord::mOnOsc3};

}  // namespace

// From here until EndParameterChanges, SendOscillatorWidth notes which widths the block sets. If
// the width comes before the wave, the note stops SendOscillator from replacing it by the default.
// If it comes after, it simply overwrites the default that the wave change wrote.
bool TarnixProcessor::BeginBlock(ProcessData& /*block*/)
{
    mApplyingBlock = true;
    std::fill(std::begin(mWidthGiven), std::end(mWidthGiven), false);
    return true;
}

bool TarnixProcessor::EndParameterChanges(ProcessData& /*block*/)
{
    // Both are cleared so that a later wave change outside a block may again bring in its zone's
    // default width.
    mApplyingBlock = false;
    std::fill(std::begin(mWidthGiven), std::end(mWidthGiven), false);
    return true;
}

// Oscillator n's waveform into the message; with resetAllowed a wave moved into another zone
// writes that zone's default width into the record first.
void TarnixProcessor::FillWave(int oscillator, bool resetAllowed)
{
    // The width is polled by the plug-in while this runs on the audio thread: it is read and
    // written back whole, through the parameter table.
    const int widthId = WIDTH_OSC1 + oscillator;
    float width = 0.0f;
    mParams.ReadValue(widthId, mProgram.Bytes(), &width);
    const float before = width;
    const float wave = mProgram.*kWaves[oscillator];
    // mLastWave still holds the wave of the previous send, which is how a move into another zone
    // is recognised. Oscillator 3 has a wave mapping of its own.
    if (oscillator == 2)
        ValueCurves::Osc3Wave(wave, &width, mMessage, nullptr, nullptr, resetAllowed, mLastWave[2]);
    else
        ValueCurves::OscWave(wave, &width, mMessage, nullptr, nullptr, resetAllowed,
                             mLastWave[oscillator]);
    // Writes only a width that really changed, so the record stays untouched in the usual case.
    if (width != before)
        mParams.WriteValue(widthId, width, mProgram.Bytes());
}

// Connects or disconnects the oscillator at the mixer, then sends tuning and waveform to each
// voice. Even a switched-off oscillator gets both, so its settings are current when it is switched
// on again.
void TarnixProcessor::SendOscillator(int oscillator)
{
    ConnectSource(kOscillatorSources[oscillator], kOscillatorInputs[oscillator],
                  mOscConnected[oscillator], IsOn(mProgram.*kSwitches[oscillator]));
    // A default width may replace the stored one only for a wave change made by itself. While a
    // program is applied, a preset is loading or the same block gave a width, the stored width is
    // the wanted one.
    const bool resetAllowed = !mApplyingProgram && !mPresetLoading && !mWidthGiven[oscillator];
    for (int voice = 0; voice < kVoices; ++voice)
    {
        mMessage.mVoice = voice;
        if (oscillator == 2)
        {
            ValueCurves::Osc3Range(mProgram.mRangeOsc3, mProgram.mAccordOsc3, mMessage, nullptr);
        }
        else
        {
            // Oscillator 1 has no semitone control and is sent 0. The flag is cleared because the
            // shared message may hold a 1 from another sender.
            mMessage.mRange = StepRules::Sixths(mProgram.*kRanges[oscillator]);
            mMessage.mFlag = 0;
            mMessage.mSemitones =
                oscillator == 0 ? 0 : ValueCurves::SemitoneOffset(mProgram.mAccordOsc2);
        }
        SendTuning(TarnixEngine::OscillatorRangeCode(oscillator));
        FillWave(oscillator, resetAllowed);
        Send(TarnixEngine::OscillatorWaveCode(oscillator));
    }
    // Updated only after the loop: set any earlier, the remaining voices would no longer see the
    // move between zones.
    mLastWave[oscillator] = mProgram.*kWaves[oscillator];
}

// A width set directly must never give way to a zone default, so FillWave is called with resets
// off. One filled message then serves all voices.
void TarnixProcessor::SendOscillatorWidth(int oscillator)
{
    if (mApplyingBlock)
        mWidthGiven[oscillator] = true;
    FillWave(oscillator, false);
    SendPerVoice(TarnixEngine::OscillatorWaveCode(oscillator));
}

void TarnixProcessor::SendNoise()
{
    ConnectSource(Source::kNoise, Destination::kMixerNoise, mNoiseConnected,
                  IsOn(mProgram.mOnNoise));
    mMessage.mSwitch = IsOn(mProgram.mOnRose) ? TarnixEngine::NoiseColour::kPink
                                              : TarnixEngine::NoiseColour::kWhite;
    // The colour is sent even while the noise is disconnected, so it is right once the noise is
    // switched on.
    Send(MessageCode::NoiseColour);
}

// mExtInputState remembers what feeds the external mixer input: 0 nothing, 1 the external input, 2
// the second amplifier source. The numbers do not match the zones: zone 1 leads to state 2 and
// zone 2 to state 1. The old route is removed before the new one is made, and a repeated setting
// changes no route.
void TarnixProcessor::SendExternalInput()
{
    const int zone = Thirds(mProgram.mOnExt);
    if (zone == 0)
    {
        if (mExtInputState == 1)
            UnrouteAllVoices(Destination::kMixerExternal, Source::kExternalInput);
        else if (mExtInputState == 2)
            UnrouteAllVoices(Destination::kMixerExternal, Source::kAmplifierSecond);
        mExtInputState = 0;
    }
    else if (zone == 1)
    {
        if (mExtInputState == 1)
        {
            UnrouteAllVoices(Destination::kMixerExternal, Source::kExternalInput);
            RouteAllVoices(Source::kAmplifierSecond, Destination::kMixerExternal);
        }
        else if (mExtInputState == 0)
        {
            RouteAllVoices(Source::kAmplifierSecond, Destination::kMixerExternal);
        }
        mExtInputState = 2;
    }
    else
    {
        if (mExtInputState == 2)
        {
            UnrouteAllVoices(Destination::kMixerExternal, Source::kAmplifierSecond);
            RouteAllVoices(Source::kExternalInput, Destination::kMixerExternal);
        }
        else if (mExtInputState == 0)
        {
            RouteAllVoices(Source::kExternalInput, Destination::kMixerExternal);
        }
        mExtInputState = 1;
    }
}

void TarnixProcessor::SendKeyboardFollow()
{
    const bool first = IsOn(mProgram.mKeybFollow1On);
    const bool second = IsOn(mProgram.mKeybFollow2On);
    // The two switches add up to 0, 4, 8 or 12, so the amount alone shows which of them are on.
    mMessage.mAmount = (first ? 4.0f : 0.0f) + (second ? 8.0f : 0.0f);
    mMessage.mSwitch = first || second;
    Send(MessageCode::KeyboardFollow);
}

// Sends legato, play mode, voice count and detune together, because the poly and unison switches
// affect all but the legato mode.
void TarnixProcessor::SendVoiceMode()
{
    static constexpr int kLegato[3] = {LegatoMode::kOff, LegatoMode::kLegato,
                                       LegatoMode::kGlideLegato};
    mMessage.mLegatoMode = kLegato[Thirds(mProgram.mModeLegato)];
    const float w = mProgram.mNbrVoies;
    // Stored values from 0 up to 8 give one voice more than their whole part: 3 gives 4 and 7
    // gives 8. Exactly 8 gives 16 and exactly 9 gives 32. Anything else keeps the single voice.
    int count = 1;
    if (w >= 0.0f && w < 8.0f)
        count = static_cast<int>(w + 1.0f);
    else if (w == 8.0f)
        count = 16;
    else if (w == 9.0f)
        count = 32;
    if (IsOn(mProgram.mPolyOn))
    {
        mMessage.mPlayMode = PlayMode::kPoly;
        mMessage.mVoiceCount = count;
    }
    else
    {
        static constexpr int kMonoModes[3] = {PlayMode::kMonoLow, PlayMode::kMonoHigh,
                                              PlayMode::kMonoLast};
        const int zone = Choice(mProgram.mModeZone);
        // Choice 0 plays the lowest note and 1 the highest; every other choice falls to the last
        // note played, so the index stays inside the table.
        mMessage.mPlayMode = kMonoModes[zone == 0 ? 0 : (zone == 1 ? 1 : 2)];
        // In mono, several voices sound only with unison on.
        mMessage.mVoiceCount = IsOn(mProgram.mUnissonOn) ? count : 1;
    }
    // Writes only mValue, so the mode and count filled in above survive until they are sent below.
    SendDetune();
    // A new voice count restarts the voices: the same count sent again (a state or a preset
    // that keeps it) leaves the notes that play alone.
    if (mMessage.mVoiceCount != mSentVoiceCount)
    {
        Send(MessageCode::VoiceCount);
        mSentVoiceCount = mMessage.mVoiceCount;
    }
    Send(MessageCode::PlayMode);
}

void TarnixProcessor::SendSoftClipping()
{
    mMessage.mFlag = IsOn(mProgram.mSoftDist);
    for (int k = 0; k < 5; ++k)
    {
        mMessage.mIndex = k;
        Send(MessageCode::SoftClip);
    }
    // The mixer gains depend on the soft clipping switch through LevelGain, so they have to be
    // worked out again after it changes.
    SendMixerLevels();
}

// Closing the gate removes every matrix route at both ends and forgets them, while the choices
// stay in the record. Opening it replays the stored choices, which RouteOutput and RouteInput
// ignored as long as the gate was closed.
void TarnixProcessor::SetModulationGate()
{
    if (!IsOn(mProgram.mTrappeModul))
    {
        for (int r = 0; r < kRoutes; ++r)
        {
            for (int voice = 0; voice < kVoices; ++voice)
            {
                // Uses the remembered endpoints, not the record, since the stored choices may have
                // changed without being routed.
                mEngine.UnrouteModulation(mRouteOutput[r], Source::kMatrixRoute1 + r, voice);
                mEngine.UnrouteModulation(Destination::kMatrixInput1 + r, mRouteInput[r], voice);
            }
            mRouteOutput[r] = -1;
            mRouteInput[r] = -1;
        }
        return;
    }
    for (int r = 0; r < kRoutes; ++r)
    {
        const int output = MODULATION01_OUTPUT + 2 * r;
        // SetParameter expects a normalised value, so the stored one is converted back first. The
        // outer SetParameter call updates the tooltip for the gate's own id after these nested
        // ones.
        SetParameter(output, NormalizedStored(output));
        SetParameter(output + 1, NormalizedStored(output + 1));
    }
}

// Connects the output side of a matrix route: the route acts as a source, kMatrixRoute1 + route,
// for the chosen destination. A choice outside the table leaves the present connection as it is.
void TarnixProcessor::RouteOutput(int route, float v)
{
    if (!IsOn(mProgram.mTrappeModul))
        return;
    const int choice = Choice(v);
    if (choice < 0 || choice > 35)
        return;
    const int destination = kDestinationChoices[choice];
    for (int voice = 0; voice < kVoices; ++voice)
    {
        // Each voice loses its old connection before it gets the new one, so destinations do not
        // pile up. Note the argument order: UnrouteModulation takes the destination first,
        // RouteModulation the source.
        mEngine.UnrouteModulation(mRouteOutput[route], Source::kMatrixRoute1 + route, voice);
        if (choice != kNoDestinationChoice)
            mEngine.RouteModulation(Source::kMatrixRoute1 + route, destination, voice);
    }
    // Stored after the loop because every voice needs the old destination for its removal. The
    // none choice stores -1.
    mRouteOutput[route] = static_cast<int16_t>(destination);
}

// Connects the input side: the chosen source feeds kMatrixInput1 + route. Unlike on the output
// side, a choice outside 0 to 15 disconnects the route and corrects the record to match.
void TarnixProcessor::RouteInput(int route, float v)
{
    if (!IsOn(mProgram.mTrappeModul))
        return;
    int choice = Choice(v);
    if (choice < 0 || choice > 15)
    {
        choice = kNoSourceChoice;
        mProgram.mRoutes[route].mInput = ProgramRecord::kNoRouteInput;
    }
    const int source = kSourceChoices[choice];
    for (int voice = 0; voice < kVoices; ++voice)
    {
        mEngine.UnrouteModulation(Destination::kMatrixInput1 + route, mRouteInput[route], voice);
        if (choice != kNoSourceChoice)
            mEngine.RouteModulation(source, Destination::kMatrixInput1 + route, voice);
    }
    mRouteInput[route] = static_cast<int16_t>(source);
}

// Works like RouteOutput with the curve as the source, but does not depend on the modulation gate.
void TarnixProcessor::RouteCurveDestination(int curve, float v)
{
    const int choice = Choice(v);
    if (choice < 0 || choice > 35)
        return;
    const int destination = kDestinationChoices[choice];
    for (int voice = 0; voice < kVoices; ++voice)
    {
        mEngine.UnrouteModulation(mCurveDestination[curve], Source::kCurve1 + curve, voice);
        if (choice != kNoDestinationChoice)
            mEngine.RouteModulation(Source::kCurve1 + curve, destination, voice);
    }
    mCurveDestination[curve] = destination;
}

// Any value above 0 switches the recorder on if it was off, through SetParameter so that record
// and engine agree. Only exactly 1.0 also starts a recording: 0.5 does the first and not the
// second.
void TarnixProcessor::StartMotionRecorder(float v)
{
    if (mProgram.mOnMotionRecorder == 0.0f && v > 0.0f)
        SetParameter(ON_MOTION_RECORDER, 1.0f);
    if (v == 1.0f)
        StartMotionRecording();
}

// Arms one curve by setting its write parameter, found by stepping kCurveIdStride ids per curve.
// If every curve already holds data, nothing is armed and no recording is overwritten.
void TarnixProcessor::StartMotionRecording()
{
    for (int c = 0; c < kCurves; ++c)
    {
        if (!mProgram.CurveHasData(c))
        {
            SetParameter(COURBE1_WRITE + kCurveIdStride * c, 1.0f);
            return;
        }
    }
}

// The caller's flag records whether the route exists, so repeating the same switch position
// neither adds a second route nor removes one twice.
void TarnixProcessor::ConnectSource(int source, int input, bool& connected, bool on)
{
    if (on)
    {
        if (!connected)
            RouteAllVoices(source, input);
        connected = true;
    }
    else
    {
        if (connected)
            UnrouteAllVoices(input, source);
        connected = false;
    }
}

void TarnixProcessor::RouteAllVoices(int source, int destination)
{
    for (int voice = 0; voice < kVoices; ++voice)
        mEngine.RouteModulation(source, destination, voice);
}

// Takes the destination first, matching UnrouteModulation and opposite to RouteAllVoices. Both are
// plain ints, so the compiler would not notice a swap.
void TarnixProcessor::UnrouteAllVoices(int destination, int source)
{
    for (int voice = 0; voice < kVoices; ++voice)
        mEngine.UnrouteModulation(destination, source, voice);
}

}  // namespace Processor
}  // namespace Meridane
