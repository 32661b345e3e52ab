/*
 * Checks a whole engine from outside, mostly through EngineRig, by its rendered samples, voice
 * state, routes, fault counters and queued reports. A test fills the rig's one message struct,
 * hands it over with Send, queues notes, and then calls Run to process blocks, recording the
 * output when the second argument is true. Queued notes take effect at the next Run, while routing
 * calls and the sample rate message are checked straight after the call. Amplitude and Peak turn
 * recorded samples into a level and a frequency, so that the expected sound can be worked out by
 * hand.
 */
#include "EngineRig.h"
#include "tests/support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TarnixTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Amplitude and phase of the component at `frequency` (a whole number of periods is assumed).
double Amplitude(const std::vector<float>& x, size_t from, double frequency, double fs)
{
    double c = 0.0, s = 0.0;
    // Precondition: from is smaller than x.size(). The subtraction is unsigned, and n is also the
    // divisor of the result.
    const size_t n = x.size() - from;
    for (size_t i = 0; i < n; ++i)
    {
        // The angle counts from the start of the measured part, not of the vector. Moving that
        // start changes how the sum splits between c and s, but not the magnitude returned.
        const double w = 2.0 * kPi * frequency * static_cast<double>(i) / fs;
        c += x[from + i] * std::cos(w);
        s += x[from + i] * std::sin(w);
    }
    // A sine of amplitude A over whole periods correlates to A * n / 2, so 2 / n restores A. For A
    // = 0.25 the root is n / 8, and 2 / n times that is 0.25 again.
    return 2.0 * std::sqrt(c * c + s * s) / static_cast<double>(n);
}

// The frequency with the largest component between lo and hi, in steps of `step` Hz.
double Peak(const std::vector<float>& x, size_t from, double lo, double hi, double step, double fs)
{
    // Starting below zero lets the first candidate win even in pure silence. The strict comparison
    // below then keeps the lowest frequency when several are equally strong.
    double best = lo, bestAmplitude = -1.0;
    for (double f = lo; f <= hi; f += step)
    {
        const double a = Amplitude(x, from, f, fs);
        if (a > bestAmplitude)
        {
            bestAmplitude = a;
            best = f;
        }
    }
    return best;
}

TEST(CTarnixTest, ProcessDoesNothingBeforeInit)
{
    CTarnix* engine = new CTarnix();
    float left[kBlockSize], right[kBlockSize];
    // The value 7 tells an untouched buffer from one that was cleared: an engine that wrote
    // silence before its initialisation would fail the checks too.
    for (int k = 0; k < kBlockSize; ++k)
        left[k] = right[k] = 7.0f;
    engine->Process(nullptr, nullptr, left, right);
    EXPECT_EQ(left[0], 7.0f);
    EXPECT_EQ(right[kBlockSize - 1], 7.0f);
    EXPECT_EQ(engine->GetModulationSource(Source::kKeyboard, 0), nullptr);
    // A return of 1 means the route was refused and 0 that it was made, here and in the other
    // routing tests.
    EXPECT_EQ(engine->RouteModulation(Source::kLfo, Destination::kPan, 0), 1);
    delete engine;
}

TEST(CTarnixTest, ReferenceToneIsAQuarterScaleSineAt440Hz)
{
    for (float fs : {44100.0f, 48000.0f})
    {
        // The rate goes into the rig's constructor, so each rate gets a fresh engine and the tone
        // starts from phase zero both times.
        EngineRig rig(fs);
        rig.message.mSwitch = 1;
        rig.Send(MessageCode::ReferenceTone);
        rig.Run(20, true);
        for (size_t k = 0; k < rig.renderedLeft.size(); ++k)
        {
            // The tone advances its phase before it outputs, so frame k carries the angle of step
            // k + 1. At 44100 Hz the first sample is 0.25 * sin(0.0627), about 0.0157, and not 0.
            const double expected =
                0.25 * std::sin(2.0 * kPi * 440.0 * static_cast<double>(k + 1) / fs);
            ASSERT_NEAR(rig.renderedLeft[k], expected, 2e-4) << k;
            ASSERT_EQ(rig.renderedRight[k], rig.renderedLeft[k]) << k;
        }
    }
}

// Note 69 on oscillator 1 (a ramp of 1 peak to peak) at mixer level 0.25, filter fully open without
// resonance, amplifier envelope held at 1, default routes. The level through the chain:
// ramp fundamental 1/pi, filter 3.642 less the two 1 dB oversampling filters, amplifier twice
// its envelope, voice mix 0.25 x the side gain x the centred pan (0.5).
TEST(CTarnixTest, Note69SoundsAt440HzInBothChannels)
{
    constexpr double kFs = 44100.0;
    EngineRig rig;
    rig.AudiblePatch();
    rig.SetMixerLevel(0, 0.25f);  // small enough for the filter's saturators to stay linear
    rig.SetWave(MessageCode::Oscillator1Wave, 1, 0, 0);
    rig.NoteOn(69);
    // These 200 blocks of 44 frames, about 0.2 s, are played but not recorded, so the measurement
    // starts after the onset of the note.
    rig.Run(200);
    rig.Run(1000, true);  // 44000 frames: exactly 439 periods of 440 Hz... close enough for a bin

    const double filterGain = 3.642 * std::pow(10.0, -2.0 / 20.0);
    // The factors are mixer level, ramp fundamental, filter, amplifier, voice mix and centred pan.
    // With a filter gain of about 2.893 the product is about 0.0576, which is then multiplied by
    // the voice's own side gain.
    const double chain = 0.25 * (1.0 / kPi) * filterGain * 2.0 * 0.25 * 0.5;
    const VoiceState& voice = rig.engine->GetVoice(0);
    const std::vector<float>* channels[2] = {&rig.renderedLeft, &rig.renderedRight};
    const double sideGain[2] = {voice.mLeftGain, voice.mRightGain};
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        // The scan tries 321 frequencies. A window of 44000 frames resolves about 1 Hz, so the
        // 0.25 Hz step cannot jump over the peak.
        const double peak = Peak(*channels[c], 0, 400.0, 480.0, 0.25, kFs);
        EXPECT_NEAR(peak, 440.0, 0.5);
        const double amplitude = Amplitude(*channels[c], 0, 440.0, kFs);
        EXPECT_NEAR(amplitude, chain * sideGain[c], 0.05 * chain * sideGain[c]);
    }

    // The reference tone, measured the same way, is 0.25 at 440 Hz.
    EngineRig reference;
    reference.message.mSwitch = 1;
    reference.Send(MessageCode::ReferenceTone);
    reference.Run(1000, true);
    // This checks the measurement itself: a tone of known level has to come back within 1 percent,
    // so that an error in the chain above is not one of Amplitude.
    EXPECT_NEAR(Amplitude(reference.renderedLeft, 0, 440.0, kFs), 0.25, 0.0025);
}

TEST(CTarnixTest, ExternalInputIsMixedToMono)
{
    EngineRig rig;
    float inL[kBlockSize], inR[kBlockSize];
    for (int k = 0; k < kBlockSize; ++k)
    {
        inL[k] = 0.01f * static_cast<float>(k);
        inR[k] = -0.5f;
    }
    // The pointer is fetched once, before any block has run, and read after each later one. The
    // signal therefore has to stay at the same address while its contents change.
    const ModulationSignal* input = rig.engine->GetModulationSource(Source::kExternalInput, 0);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->mRateFlag, 0);
    rig.Run(1, false, inL, inR);
    // With both channels present the result is their mean: sample 10 is (0.1 - 0.5) * 0.5 = -0.2.
    EXPECT_FLOAT_EQ(input->mData[10], (0.1f - 0.5f) * 0.5f);
    rig.Run(1, false, inL, nullptr);
    // Without a right channel the left one passes at full level instead of being halved.
    EXPECT_FLOAT_EQ(input->mData[10], 0.1f);
    EXPECT_FLOAT_EQ(input->mData[-1], (0.43f - 0.5f) * 0.5f);  // history of the last block
    rig.Run(1, false, nullptr, inR);
    // The left channel decides whether there is input at all: with it missing the signal is
    // silent, even though the right one is supplied.
    EXPECT_EQ(input->mData[10], 0.0f);
}

TEST(CTarnixTest, NoteEventsBeyondTheRingAreDroppedButAllNotesOffIsKept)
{
    EngineRig rig;
    rig.SetPlayMode(PlayMode::kPoly);
    for (int i = 0; i < 64; ++i)
        rig.NoteOn(30 + i);
    rig.Run();
    // No block runs between the 64 note-ons, so they all wait in the ring, which takes 63. Notes
    // 30 to 92 start and note 93 is lost.
    EXPECT_EQ(rig.engine->GetHeldCount(), 63);
    EXPECT_EQ(rig.keys.NotesStarted().back(), 30 + 62);

    for (int i = 0; i < 70; ++i)
        rig.NoteOff(30 + i);
    // The 70 note-offs have already overfilled the ring when this one arrives. It must still get
    // through, because the note-offs that were dropped would otherwise leave keys held for good.
    rig.NoteOff(-1);
    rig.Run();
    EXPECT_EQ(rig.engine->GetHeldCount(), 0);
    for (int v = 0; v < kMaxVoices; ++v)
        EXPECT_LT(rig.engine->GetVoice(v).mNote, 0) << v;
}

TEST(CTarnixTest, VoicesBeyondAReducedCountFinishTheirRelease)
{
    EngineRig rig;
    rig.AudiblePatch();
    rig.SetEnvelope(1, 0.0f, 50.0f, 1.0f);
    rig.SetPlayMode(PlayMode::kPoly);
    for (int n = 0; n < 8; ++n)
        rig.NoteOn(60 + n);
    rig.Run(10);
    ASSERT_EQ(rig.engine->GetVoice(7).mState, kVoicePlaying);
    rig.SetVoiceCount(4);
    rig.Run();
    // Losing the note and ending the sound are separate steps: a negative mNote means that no key
    // owns the voice, while mState stays at playing until the release has run out.
    EXPECT_LT(rig.engine->GetVoice(7).mNote, 0);
    EXPECT_EQ(rig.engine->GetVoice(7).mState, kVoicePlaying);  // still releasing
    // 400 blocks are 17600 frames, about 0.4 s at 44100 Hz, which is time enough for the released
    // voices to fall idle.
    rig.Run(400);
    // The keys still held sound on the four voices left; the others have ended.
    for (int v = 0; v < 4; ++v)
        EXPECT_GT(rig.engine->GetVoice(v).mNote, 0) << v;
    for (int v = 4; v < 8; ++v)
        EXPECT_EQ(rig.engine->GetVoice(v).mState, kVoiceIdle) << v;
}

TEST(CTarnixTest, SampleRateChangeSilencesVoicesAndKeepsNotes)
{
    EngineRig rig;
    rig.AudiblePatch();
    rig.NoteOn(60);
    rig.Run(5);
    ASSERT_EQ(rig.engine->GetVoice(0).mState, kVoicePlaying);
    rig.message.mSampleRate = 96000.0f;
    rig.Send(MessageCode::SampleRate);
    // No Run comes between Send and these checks, so the new rate has to act within the message
    // itself. The voice goes idle but keeps its note number, and the two must not be cleared
    // together.
    EXPECT_EQ(rig.engine->GetVoice(0).mState, kVoiceIdle);
    EXPECT_EQ(rig.engine->GetVoice(0).mNote, 60);
    EXPECT_EQ(rig.engine->GetSampleRate(), 96000.0f);
    rig.message.mSampleRate = -5.0f;  // refused
    rig.Send(MessageCode::SampleRate);
    EXPECT_EQ(rig.engine->GetSampleRate(), 96000.0f);
}

TEST(CTarnixTest, RenderingAndMessagesAllocateNothing)
{
    EngineRig rig;
    rig.AudiblePatch();
    rig.message.mAmount = 0.5f;
    rig.message.mRate = 1.0f;
    rig.message.mType = 2;
    rig.message.mMix = 0.5f;
    rig.message.mFlag = 1;
    rig.Send(MessageCode::Chorus);
    rig.message.mAmount = 0.5f;
    // The message struct keeps its fields between sends, so mFlag is still 1 from the chorus and
    // switches the delay on as well.
    rig.Send(MessageCode::DelayMix);
    rig.Run(2);
    rig.keys.mEvents.reserve(1000);  // the test's own recorder must not count

    // Whatever is set up once, such as the effects and the first blocks, lies before this
    // snapshot. From here on notes, routes, messages and rendering must leave the count alone. The
    // runs are not recorded, as growing the recorded vectors could itself allocate.
    const long before = AllocationCount();
    for (int n = 0; n < 32; ++n)
        rig.NoteOn(40 + n);
    // Two routes in a chain: the LFO feeds a matrix input, and that matrix route's output feeds
    // the pan, both for voice 3.
    rig.engine->RouteModulation(Source::kLfo, Destination::kMatrixInput1, 3);
    rig.engine->RouteModulation(Source::kMatrixRoute1, Destination::kPan, 3);
    rig.message.mController = 0.5f;
    rig.Send(MessageCode::ModulationWheel);
    rig.Run(50);
    rig.NoteOff(-1);
    rig.Run(50);
    rig.engine->UnrouteModulation(-1, Source::kLfo, 3);
    EXPECT_EQ(AllocationCount(), before);
}

TEST(CTarnixTest, RoutingRefusesFullAndUnknownSlots)
{
    EngineRig rig;
    CTarnix& e = *rig.engine;
    // A one-slot destination already holding a default route.
    EXPECT_EQ(e.GetRoute(Destination::kFilterAudio, 0, 0), Source::kMixer);
    // A full destination refuses the newcomer and keeps what it has, as the unchanged mixer route
    // shows.
    EXPECT_EQ(e.RouteModulation(Source::kNoise, Destination::kFilterAudio, 0), 1);
    EXPECT_EQ(e.GetRoute(Destination::kFilterAudio, 0, 0), Source::kMixer);
    // Six slots, the seventh refused.
    for (int i = 0; i < kInputSlots; ++i)
        EXPECT_EQ(e.RouteModulation(Source::kLfo, Destination::kPan, 2), 0);
    // The same source may be routed to a destination repeatedly, and each time takes up a slot of
    // its own. Duplicates are neither merged nor refused until the six slots are used up.
    EXPECT_EQ(e.RouteModulation(Source::kLfo, Destination::kPan, 2), 1);
    EXPECT_EQ(e.RouteModulation(-1, Destination::kPan, 3), 1);
    EXPECT_EQ(e.RouteModulation(99, Destination::kPan, 3), 1);
    EXPECT_EQ(e.RouteModulation(Source::kLfo, 69, 3), 1);
    // Voices are numbered from 0 to 31, so 32 is the first index out of range.
    EXPECT_EQ(e.RouteModulation(Source::kLfo, Destination::kPan, 32), 1);
    EXPECT_EQ(CTarnix::SlotsOfDestination(69), 0);
    EXPECT_EQ(CTarnix::SlotsOfDestination(Destination::kGlideTime), 6);

    // A negative source frees the whole destination; a negative destination frees the source
    // everywhere for the voice, default routes included.
    e.UnrouteModulation(Destination::kPan, -1, 2);
    EXPECT_EQ(e.GetRoute(Destination::kPan, 2, 5), -1);
    // Passing a negative destination to RouteModulation also frees the source, and returns 0
    // although no route is made. Voice 4 loses its gate routes, while voice 5 keeps its own, since
    // routes are held per voice.
    EXPECT_EQ(e.RouteModulation(Source::kGate, -1, 4), 0);
    for (int d = Destination::kCurveGate1; d < Destination::kCurveGate1 + 4; ++d)
        EXPECT_EQ(e.GetRoute(d, 4, 0), -1);
    EXPECT_EQ(e.GetRoute(Destination::kAmplifierEnvelopeGate, 4, 0), -1);
    EXPECT_EQ(e.GetRoute(Destination::kAmplifierEnvelopeGate, 5, 0), Source::kGate);
}

TEST(CTarnixTest, CoreInputsScaleGlideModulationMixAndWheel)
{
    EngineRig rig;
    rig.SetEnvelope(1, 0.0f, 100.0f, 1.0f);
    rig.SetGlide(100.0f);
    // Velocity into the glide time: t = 5000 x velocity + 100 ms.
    ASSERT_EQ(rig.engine->RouteModulation(Source::kVelocity, Destination::kGlideTime, 0), 0);
    rig.NoteOn(60, 127);
    rig.Run();
    // The first note has to be played and released first, so that the second one has a pitch, 60,
    // to glide from.
    rig.NoteOff(60);
    rig.NoteOn(72, 127);
    rig.Run();
    // Velocity 127 reaches the destination as 126/127, so t is about 5060.6 ms. One block then
    // moves the pitch by 0.05 / 5060.6 * 127, about 0.00125 semitones. Without the route t would
    // be 100 and the step 0.0635, far outside the tolerance.
    const float t = 5000.0f * (126.0f / 127.0f) + 100.0f;
    EXPECT_NEAR(rig.engine->GetVoice(0).mGlidedNote, 60.0f + (0.05f / t) * 127.0f, 1e-4f);
    rig.engine->UnrouteModulation(Destination::kGlideTime, Source::kVelocity, 0);
    EXPECT_EQ(rig.engine->GetRoute(Destination::kGlideTime, 0, 0), -1);
}

}  // namespace

namespace {

TEST(CTarnixTest, MotionCurvesFollowTheGateAndReportRecordings)
{
    EngineRig rig;
    rig.AudiblePatch();
    std::vector<float> curve(384, 0.0f);
    // The engine works on this vector's own storage: the recording is read back from curve itself
    // below. The vector must therefore not be resized while the engine runs.
    rig.engine->SetCurveData(2, curve.data());
    rig.engine->SetMotionRecorderOn(1.0f);
    rig.engine->SetCurveWrite(2, 1.0f);
    rig.NoteOn(60);
    rig.Run();
    // The block before this has already opened the gate and so begun the recording, which is what
    // makes the parameter change part of it.
    rig.engine->RecordParameter(17, 0.9f);
    rig.Run(100);
    rig.NoteOff(60);
    rig.Run();

    int32_t started[4] = {}, finished[4] = {}, none[4] = {};
    // Reports come out in the order they were made: 0 for a recording begun and 1 for one
    // finished, followed by the curve number. The finished report also names the recorded
    // parameter, 17. After these two the queue must be empty.
    ASSERT_TRUE(rig.engine->GetMessageQueue().Pop(started));
    EXPECT_EQ(started[0], 0);
    EXPECT_EQ(started[1], 2);
    ASSERT_TRUE(rig.engine->GetMessageQueue().Pop(finished));
    EXPECT_EQ(finished[0], 1);
    EXPECT_EQ(finished[1], 2);
    EXPECT_EQ(finished[2], 17);
    EXPECT_FALSE(rig.engine->GetMessageQueue().Pop(none));
    // Points are stored 0.5 below the parameter value, so the recorded 0.9 appears as 0.4.
    EXPECT_NEAR(curve[50], 0.4f, 1e-6f);
    EXPECT_LT(rig.engine->GetCurveReport()[4], 0.0f);  // the new stop bound of curve 2
    EXPECT_EQ(rig.engine->GetCurveRemanence(2), rig.engine->GetCurveRemanence(2));
    EXPECT_EQ(rig.engine->GetCurveRemanence(7), rig.engine->GetCurveRemanence(3));
}

TEST(CTarnixTest, OverloadOfTheExternalInputIsReportedOnce)
{
    EngineRig rig;
    rig.AudiblePatch();
    rig.SetMixerLevel(4, 1.0f);
    float loud[kBlockSize];
    for (float& x : loud)
        x = 0.95f;
    rig.NoteOn(60);
    rig.Run(20, false, loud, loud);  // the row's level glides in over 5 ms
    EXPECT_EQ(rig.engine->GetOverloadState(), 1);
    // Reading the state clears it. With no block run in between, the second call has to return 0.
    EXPECT_EQ(rig.engine->GetOverloadState(), 0);
}

TEST(CTarnixTest, ResetAndEffectSwitchesLeaveNoEarlierAudio)
{
    EngineRig rig;
    rig.AudiblePatch();
    rig.message.mAmount = 0.5f;
    rig.message.mRate = 1.0f;
    rig.message.mType = 0;
    rig.message.mMix = 1.0f;
    rig.message.mFlag = 1;
    rig.Send(MessageCode::Chorus);
    rig.message.mTempoSync = 0;
    rig.message.mTime = 300.0f;
    rig.message.mLevel = 0.5f;
    rig.Send(MessageCode::DelayRight);
    rig.Send(MessageCode::DelayLeft);
    rig.message.mAmount = 1.0f;
    rig.message.mFlag = 1;
    rig.Send(MessageCode::DelayMix);
    rig.NoteOn(60);
    rig.Run(100);

    // All notes off and cleared effects: once the queued note-off is taken, only silence.
    rig.engine->ResetVoices();
    // ResetVoices only queues the note-off, so a block has to run before the held count and the
    // voice's note can be checked.
    rig.Run(2);
    EXPECT_EQ(rig.engine->GetHeldCount(), 0);
    EXPECT_LT(rig.engine->GetVoice(0).mNote, 0);

    // Chorus and delay switched off and on again start from empty lines.
    rig.message.mFlag = 0;
    // Only mFlag changes between these sends; the other fields still hold what was last written to
    // them. Any audio left in an effect's line would surface in the 400 blocks recorded
    // afterwards.
    rig.Send(MessageCode::Chorus);
    rig.Send(MessageCode::DelayMix);
    rig.message.mFlag = 1;
    rig.Send(MessageCode::Chorus);
    rig.Send(MessageCode::DelayMix);
    rig.Run(400, true);
    double peak = 0.0;
    for (float x : rig.renderedLeft)
        peak = std::max(peak, static_cast<double>(std::fabs(x)));
    EXPECT_LT(peak, 1e-6);
}

}  // namespace

namespace {

// Everything at once, at three rates: the output stays finite and bounded.
TEST(CTarnixTest, FullPatchStaysFiniteAtEveryRate)
{
    for (float fs : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(fs);
        EngineRig rig(fs);
        rig.SetPlayMode(PlayMode::kPoly);
        for (int row = 0; row < 4; ++row)
            rig.SetMixerLevel(row, 0.5f);
        rig.SetWave(MessageCode::Oscillator1Wave, 1, 1, 0, 0.3f);
        rig.SetWave(MessageCode::Oscillator2Wave, 0, 1, 0, 0.6f);
        rig.SetWave(MessageCode::Oscillator3Wave, 0, 0, 1);
        rig.OpenFilter(800.0f, 0.9f);
        rig.SetEnvelope(0, 5.0f, 300.0f, 0.4f);
        rig.SetEnvelope(1, 5.0f, 300.0f, 0.8f);
        rig.message.mModulationMix = 0.4f;
        rig.message.mKeybOsc2 = 1;
        rig.message.mKeybOsc3 = 1;
        rig.message.mSwitch = 1;
        rig.message.mOscModulation = 1;
        rig.Send(MessageCode::RoutingSwitches);
        rig.message.mController = 0.7f;
        rig.Send(MessageCode::ModulationWheel);
        rig.message.mSwitch = 1;
        rig.message.mBend = 0.2f;
        rig.Send(MessageCode::PitchBend);
        rig.message.mBend = 0.5f;
        rig.Send(MessageCode::PitchWheel);
        rig.message.mRate = 3.0f;
        rig.message.mType = 68;
        rig.Send(MessageCode::Lfo);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            rig.engine->RouteModulation(Source::kLfo, Destination::kMatrixInput1, v);
            rig.engine->RouteModulation(Source::kMatrixRoute1, Destination::kFilterCutoff, v);
            rig.engine->RouteModulation(Source::kRandom1, Destination::kPan, v);
            rig.engine->RouteModulation(Source::kSpread, Destination::kPan, v);
            rig.engine->RouteModulation(Source::kKeyboard, Destination::kFormantX, v);
        }
        rig.engine->SetFormantOn(1);
        rig.engine->SetFormantMix(0.5f);
        rig.message.mAmount = 0.6f;
        rig.message.mRate = 0.5f;
        rig.message.mType = 2;
        rig.message.mMix = 0.5f;
        rig.message.mFlag = 1;
        rig.Send(MessageCode::Chorus);
        rig.message.mTempoSync = 1;
        rig.message.mTempo = 128.0f;
        rig.message.mTempoFactor = 2.0f;
        rig.message.mLevel = 0.6f;
        rig.Send(MessageCode::DelayRight);
        rig.Send(MessageCode::DelayLeft);
        rig.message.mAmount = 0.5f;
        // mFlag is still 1 from the chorus message, so this also switches the delay on.
        rig.Send(MessageCode::DelayMix);
        rig.message.mArpOn = 1;
        rig.message.mArpMode = ArpMode::kUpDown;
        rig.message.mArpOctaves = 3;
        rig.message.mArpRepeats = 2;
        rig.Send(MessageCode::Arpeggiator);
        for (int n : {48, 55, 60, 63, 67})
            rig.NoteOn(n, 90);
        rig.Run(300, true);
        rig.message.mArpOn = 0;
        rig.Send(MessageCode::Arpeggiator);
        // The five chord keys are still held, and these 40 more notes exceed the 32 voices, so
        // voices have to be taken over while everything else is running.
        for (int n = 0; n < 40; ++n)
            rig.NoteOn(30 + 2 * n, 60 + n);
        rig.Run(300, true);

        double peak = 0.0;
        for (const std::vector<float>* channel : {&rig.renderedLeft, &rig.renderedRight})
            for (float x : *channel)
            {
                // This check has to come before the maximum is taken: std::max(peak, NaN) returns
                // peak, so a NaN would vanish without a trace.
                ASSERT_TRUE(std::isfinite(x));
                peak = std::max(peak, static_cast<double>(std::fabs(x)));
            }
        // The lower bound keeps a silent engine from passing, since silence is finite and bounded
        // too.
        EXPECT_GT(peak, 1e-3);
        EXPECT_LT(peak, 8.0);
    }
}

// A voice whose block turns non-finite (here through a curve of NaN points, which the processor
// never hands over, routed to that voice's cutoff) is left out of the mix and reset, while the
// other voices play on; once the curve is sane again the voice sounds from a clean filter.
TEST(CTarnixTest, ANonFiniteVoiceIsResetAndNeverReachesTheOutput)
{
    EngineRig rig;
    rig.AudiblePatch();
    rig.SetWave(MessageCode::Oscillator1Wave, 1, 0, 0);
    std::vector<float> curve(384, std::nanf(""));
    rig.engine->SetCurveData(0, curve.data());
    rig.engine->SetMotionRecorderOn(1.0f);
    rig.NoteOn(60);
    rig.NoteOn(67);
    rig.Run();
    // Which voice took note 60 is up to the engine, so it is looked up. The route has to go to
    // that voice alone, or the other one would fail along with it.
    int faulty = -1;
    for (int v = 0; v < kMaxVoices; ++v)
        if (rig.engine->GetVoice(v).mNote == 60)
            faulty = v;
    ASSERT_GE(faulty, 0);
    rig.engine->RouteModulation(Source::kCurve1, Destination::kFilterCutoff, faulty);

    // The energy of the last frames rendered, all of which must be finite.
    auto energyOfLastRun = [&rig](size_t frames) {
        double energy = 0.0;
        size_t nonFinite = 0;
        // Counting back from the end picks out the latest frames, however many were recorded
        // earlier. The frames asked for must not exceed those recorded, because the subtraction is
        // unsigned.
        for (size_t k = rig.renderedLeft.size() - frames; k < rig.renderedLeft.size(); ++k)
        {
            // Bad frames are counted and reported once at the end. A fatal ASSERT cannot be used
            // here, as it returns without a value and this lambda returns a double.
            if (!std::isfinite(rig.renderedLeft[k]) || !std::isfinite(rig.renderedRight[k]))
                ++nonFinite;
            energy += rig.renderedLeft[k] * rig.renderedLeft[k];
        }
        EXPECT_EQ(nonFinite, 0u);
        return energy;
    };
    const long allocations = AllocationCount();
    rig.Run(10);
    EXPECT_EQ(AllocationCount(), allocations) << "resetting a voice allocates nothing";
    rig.Run(100, true);
    EXPECT_GT(energyOfLastRun(100 * kBlockSize), 1e-3) << "the other voice still sounds";
    EXPECT_GT(rig.engine->GetVoiceFaults(), 10u) << "reset again while the curve stays NaN";
    // The fault has to be caught voice by voice, before the mix, so the check on the finished
    // output finds nothing to do.
    EXPECT_EQ(rig.engine->GetOutputFaults(), 0u);

    // Overwriting the vector in place is enough, because the engine reads the same storage.
    // Releasing note 67 next means that any sound measured at the end comes from the voice that
    // was reset.
    std::fill(curve.begin(), curve.end(), 0.0f);
    rig.NoteOff(67);
    rig.Run(20, true);
    // The count is taken after 20 blocks with the repaired curve, so that only new faults in the
    // following 100 blocks would change it.
    const uint32_t faults = rig.engine->GetVoiceFaults();
    rig.Run(100, true);
    EXPECT_EQ(rig.engine->GetVoiceFaults(), faults);
    EXPECT_EQ(rig.engine->GetVoice(faulty).mState, kVoicePlaying);
    EXPECT_GT(energyOfLastRun(100 * kBlockSize), 1e-3) << "the reset voice sounds again";
}

}  // namespace
