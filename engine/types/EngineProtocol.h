#pragma once
// The engine message protocol: the codes CTarnix::HandleMessage understands and the named
// values the message fields carry (note events, play and legato modes, the arpeggiator's hold
// and order, the noise colour).
//
// The processor fills the fields of its one EngineMessage record that a code reads (each code
// below names them) and hands the record over with the code, on the thread that calls
// CTarnix::Process, between blocks. Codes not listed here are ignored by the engine. "v" is the
// record's voice, brought into 0..31 unless the code says it is passed on as given. Message
// codes are not module command numbers: each module numbers its own commands.

#include <cstdint>

namespace TarnixEngine {

enum class MessageCode : int32_t
{
    Note = 1,              // mSwitch (NoteEvent), mNote (-1 all notes off), mVelocity
    SampleRate = 2,        // mSampleRate
    FilterCutoff = 3,      // v: mCutoff (Hz), mEmphasis
    Oscillator1Range = 4,  // v: mRange, mSemitones, mFlag
    Oscillator2Range = 5,
    Oscillator3Range = 6,
    Oscillator1Fine = 7,  // v: mValue (frequency ratio)
    Oscillator2Fine = 8,
    Oscillator3Fine = 9,
    Oscillator1Wave = 16,  // v: mPulseWidth, mWaveSaw, mWavePulse, mWaveTriangle,
    Oscillator2Wave = 17,  //    mWaveSawTriangle (1 and 2), mFlag (3: inverted)
    Oscillator3Wave = 18,
    RoutingSwitches = 20,       // mModulationMix, mKeybOsc3, mKeybOsc2, mSwitch (filter
                                // modulation), mOscModulation
    VoiceCount = 21,            // mVoiceCount (1..32); releases every note
    FilterEnvelopeAmount = 33,  // v: mAmount
    OutputGain = 39,            // mLevel
    AmplifierStoredValue = 41,  // mAmount; kept by the amplifier, never heard
    AmplifierStoredPair = 49,   // mVoice as given, mAmount, mAmount2; likewise
    RouteAmount = 51,           // mVoice as given, mIndex (matrix route 0..7), mLevel
    Glide = 52,                 // mGlideTime (ms), mSwitch (glide on)
    Envelope = 55,              // mVoice as given, mIndex (0 filter bank, above 0 amplifier
                                // bank), mEnvelope[0..5]
    KeyboardFollow = 56,        // mSwitch, mAmount
    Chorus = 80,                // mAmount (depth), mRate, mType, mMix, mFlag (on)
    Pressure = 81,              // mNote (-1: channel pressure), mPressure
    PlayMode = 82,              // mPlayMode (PlayMode), mLegatoMode (LegatoMode)
    ModulationWheel = 85,       // mController
    PitchWheel = 86,            // mBend (-1..1)
    MixerLevel = 87,            // mVoice as given, mIndex (mixer input 0..4), mLevel
    Arpeggiator = 96,           // mArpOn, mArpHold, mTempoSync, mTempo, mTempoFactor, mTime,
                                // mArpOctaves, mArpRepeats, mArpMode
    Pedal = 98,                 // mSwitch
    PitchBend = 103,            // mSwitch (bend active), mBend (range)
    VoiceSpread = 256,          // mValue: voice detune and stereo spread
    NoiseColour = 257,          // mSwitch (NoiseColour)
    MasterTune = 258,           // mValue (frequency ratio)
    GlidePedal = 259,           // mFlag (the pedal controls glide), mSwitch (glide on)
    SoftClip = 260,             // mIndex (mixer input), mFlag
    Oscillator2Sync = 261,      // v: mSync
    Lfo = 262,                  // mRate, mType (waveform), mTempoFactor, mTempo, mTempoSync
    DelayMix = 263,             // mAmount (wet), mFlag (on)
    DelayRight = 264,           // mTempoSync, mTempo, mTempoFactor, mTime (ms), mLevel
    DelayLeft = 265,            //    (feedback)
    ReleasePedal = 272,         // mFlag (the pedal controls release), mSwitch (release on)
    ReferenceTone = 273,        // mSwitch
    Drift = 274,                // mValue
    Expression = 275,           // mController
    Oscillator3Sync = 276,      // v: mVoiceOption
};

// The oscillator-indexed codes: oscillator 0, 1 or 2.
constexpr MessageCode OscillatorRangeCode(int oscillator)
{
    return static_cast<MessageCode>(static_cast<int32_t>(MessageCode::Oscillator1Range) +
                                    oscillator);
}
constexpr MessageCode OscillatorFineCode(int oscillator)
{
    return static_cast<MessageCode>(static_cast<int32_t>(MessageCode::Oscillator1Fine) +
                                    oscillator);
}
constexpr MessageCode OscillatorWaveCode(int oscillator)
{
    return static_cast<MessageCode>(static_cast<int32_t>(MessageCode::Oscillator1Wave) +
                                    oscillator);
}

// mSwitch of a Note message.
namespace NoteEvent {
constexpr int32_t kOn = 104;
constexpr int32_t kOff = 105;      // any value but kOn releases
constexpr int32_t kAllNotes = -1;  // mNote of a release of every note
}  // namespace NoteEvent

// How the note layer chooses voices (mPlayMode). The processor sends kPoly and the three mono
// priorities, which also serve unison; the engine starts in kFirstFree.
namespace PlayMode {
constexpr int32_t kRandom = 0;  // a random free voice
constexpr int32_t kPoly = 1;    // rotating polyphony
constexpr int32_t kSameNote = 2;
constexpr int32_t kFirstFree = 3;
constexpr int32_t kMonoLow = 4;   // every voice on one note, lowest note priority
constexpr int32_t kMonoHigh = 5;  // highest note priority
constexpr int32_t kMonoLast = 6;  // last note priority
constexpr bool IsMono(int32_t mode)
{
    return mode == kMonoLow || mode == kMonoHigh || mode == kMonoLast;
}
}  // namespace PlayMode

// What a mono note played while another is held does (mLegatoMode).
namespace LegatoMode {
constexpr int32_t kOff = 0;          // every note restarts the voices
constexpr int32_t kGlideLegato = 1;  // as kLegato; a first note starts at its own pitch
constexpr int32_t kLegato = 2;       // the voices carry on to the new note without restarting
}  // namespace LegatoMode

// The arpeggiator's hold (mArpHold) and order (mArpMode).
namespace ArpHold {
constexpr int32_t kOff = 0;
constexpr int32_t kOn = 1;
constexpr int32_t kLegato = 2;
}  // namespace ArpHold

namespace ArpMode {
constexpr int32_t kUp = 0;
constexpr int32_t kDown = 1;
constexpr int32_t kUpDown = 2;
constexpr int32_t kRandom = 3;
constexpr int32_t kAsPlayed = 4;
}  // namespace ArpMode

// mSwitch of a NoiseColour message: kWhite, or pink for any other value.
namespace NoiseColour {
constexpr int32_t kWhite = 3;
constexpr int32_t kPink = 5;
}  // namespace NoiseColour

}  // namespace TarnixEngine
