/*
 * Checks that control messages reach the part of the engine they are meant for. The sound test
 * renders one note with an untouched patch, then again on a new engine for each message, and
 * demands a difference. The others read the effect directly, from voice state, the engine's
 * getters, the route table or the modulation signals. They all fill the rig's shared message
 * struct, whose fields keep their values from one Send to the next, so a field set for one message
 * also applies to later ones.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

// Oscillators 1-3 (ramp, pulse, pulse) and the noise all audible, filter half open, sustained
// envelopes.
void RichPatch(EngineRig& rig)
{
    for (int row = 0; row < 4; ++row)
        rig.SetMixerLevel(row, 0.4f);
    rig.SetWave(MessageCode::Oscillator1Wave, 1, 0, 0);
    rig.SetWave(MessageCode::Oscillator2Wave, 0, 1, 0);
    rig.SetWave(MessageCode::Oscillator3Wave, 0, 1, 0, 0.3f);
    rig.OpenFilter(3000.0f, 0.2f);
    rig.SetEnvelope(0, 0.0f, 200.0f, 0.5f);
    rig.SetEnvelope(1, 0.0f, 200.0f, 1.0f);
}

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    // Only the frames that both vectors have are compared. Two empty renders give 0, which fails
    // the checks for a difference instead of passing them.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d = std::max(d, static_cast<double>(std::fabs(a[i] - b[i])));
    return d;
}

double Rms(const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

// Each message that is forwarded to a module changes what a held note sounds like.
TEST(EngineMessageTest, ModuleMessagesChangeTheSound)
{
    using Apply = std::function<void(EngineRig&)>;
    // Sends one message per voice, for settings that are addressed by mVoice. The caller fills in
    // the other fields first, and mVoice is left at the last voice.
    auto forVoices = [](EngineRig& rig, MessageCode code) {
        for (int v = 0; v < kMaxVoices; ++v)
        {
            rig.message.mVoice = v;
            rig.Send(code);
        }
    };
    // One row per message: the name appears in a failure's trace, and apply changes a newly
    // patched rig before its note starts.
    struct Case
    {
        const char* name;
        Apply apply;
    };
    const Case cases[] = {
        {"cutoff", [&](EngineRig& r) { r.OpenFilter(400.0f, 0.2f); }},
        {"oscillator 1 range",
         [&](EngineRig& r) {
             r.message.mRange = 4;
             r.message.mSemitones = 0;
             forVoices(r, MessageCode::Oscillator1Range);
         }},
        {"oscillator 2 coarse",
         [&](EngineRig& r) {
             r.message.mRange = 3;
             // Semitones multiply the pitch by 2^(n/12), so 7 of them raise it by a factor of
             // about 1.498.
             r.message.mSemitones = 7;
             forVoices(r, MessageCode::Oscillator2Range);
         }},
        {"oscillator 3 range",
         [&](EngineRig& r) {
             r.message.mRange = 2;
             r.message.mSemitones = 0;
             forVoices(r, MessageCode::Oscillator3Range);
         }},
        {"oscillator 1 fine",
         [&](EngineRig& r) {
             // Fine tuning is a factor and not an offset: 1.03 raises the oscillator by about 51
             // cents.
             r.message.mValue = 1.03f;
             forVoices(r, MessageCode::Oscillator1Fine);
         }},
        {"oscillator 2 fine",
         [&](EngineRig& r) {
             r.message.mValue = 1.03f;
             forVoices(r, MessageCode::Oscillator2Fine);
         }},
        {"oscillator 3 fine",
         [&](EngineRig& r) {
             r.message.mValue = 1.03f;
             forVoices(r, MessageCode::Oscillator3Fine);
         }},
        {"oscillator 1 wave",
         [&](EngineRig& r) { r.SetWave(MessageCode::Oscillator1Wave, 0, 1, 0, 0.2f); }},
        {"oscillator 2 wave",
         [&](EngineRig& r) { r.SetWave(MessageCode::Oscillator2Wave, 1, 0, 0); }},
        {"oscillator 3 wave",
         [&](EngineRig& r) { r.SetWave(MessageCode::Oscillator3Wave, 0, 0, 1); }},
        {"filter envelope amount",
         [&](EngineRig& r) {
             r.message.mAmount = 0.5f;
             forVoices(r, MessageCode::FilterEnvelopeAmount);
         }},
        {"output gain",
         [&](EngineRig& r) {
             r.message.mLevel = 0.5f;
             r.Send(MessageCode::OutputGain);
         }},
        {"envelope", [&](EngineRig& r) { r.SetEnvelope(1, 50.0f, 20.0f, 0.3f); }},
        {"chorus",
         [&](EngineRig& r) {
             r.message.mAmount = 0.5f;
             r.message.mRate = 1.0f;
             r.message.mType = 1;
             r.message.mMix = 0.5f;
             r.message.mFlag = 1;
             r.Send(MessageCode::Chorus);
         }},
        {"mixer level", [&](EngineRig& r) { r.SetMixerLevel(0, 1.0f); }},
        {"pink noise",
         [&](EngineRig& r) {
             r.message.mSwitch = NoiseColour::kPink;
             r.Send(MessageCode::NoiseColour);
         }},
        {"soft clip",
         [&](EngineRig& r) {
             r.message.mIndex = 0;
             r.message.mFlag = 1;
             r.Send(MessageCode::SoftClip);
         }},
        {"oscillator 2 sync",
         [&](EngineRig& r) {
             r.message.mSync = 1;
             forVoices(r, MessageCode::Oscillator2Sync);
         }},
        {"delay",
         [&](EngineRig& r) {
             r.message.mTempoSync = 0;
             r.message.mTime = 20.0f;
             r.message.mLevel = 0.5f;
             r.Send(MessageCode::DelayRight);
             r.Send(MessageCode::DelayLeft);
             r.message.mAmount = 1.0f;
             r.message.mFlag = 1;
             r.Send(MessageCode::DelayMix);
         }},
        {"drift",
         [&](EngineRig& r) {
             r.message.mValue = 1.0f;
             r.Send(MessageCode::Drift);
         }},
        {"detune",
         [&](EngineRig& r) {
             r.message.mValue = 1.0f;
             r.Send(MessageCode::VoiceSpread);
         }},
        {"tune",
         [&](EngineRig& r) {
             r.message.mValue = 1.01f;
             r.Send(MessageCode::MasterTune);
         }},
        {"bend range with the wheel",
         [&](EngineRig& r) {
             r.message.mSwitch = 1;
             r.message.mBend = 0.5f;
             // The range alone changes nothing while the wheel is at rest, so the wheel has to be
             // moved as well for the bend to be heard.
             r.Send(MessageCode::PitchBend);
             r.message.mBend = 1.0f;
             r.Send(MessageCode::PitchWheel);
         }},
        {"oscillator 3 sync",
         [&](EngineRig& r) {
             r.message.mVoiceOption = 1;
             forVoices(r, MessageCode::Oscillator3Sync);
         }},
    };

    EngineRig baseline;
    RichPatch(baseline);
    baseline.NoteOn(57);
    // 60 blocks are 2640 frames, about 60 ms at 44100 Hz. A message has to show its effect within
    // that time, so a delay, for example, must be short enough to return an echo before the end.
    baseline.Run(60, true);
    // A silent baseline would make the comparisons pass for the wrong reason, so it is ruled out
    // first.
    ASSERT_GT(Rms(baseline.renderedLeft), 1e-3);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the settings of earlier cases out of the comparison. It
        // also means that two engines given the same patch and note have to render alike, noise
        // included, for a difference to be the message's doing.
        EngineRig rig;
        RichPatch(rig);
        c.apply(rig);
        rig.NoteOn(57);
        rig.Run(60, true);
        EXPECT_GT(MaxDifference(baseline.renderedLeft, rig.renderedLeft), 1e-6);
        EXPECT_GT(MaxDifference(baseline.renderedRight, rig.renderedRight), 1e-6);
    }
}

TEST(EngineMessageTest, PitchRatiosCombineRangeFineDetuneAndTune)
{
    EngineRig rig;
    // Range and fine tuning are set for this voice alone, so the ratios are read from voice 5 as
    // well.
    rig.message.mVoice = 5;
    rig.message.mRange = 4;  // x 2
    rig.message.mSemitones = 12;
    rig.Send(MessageCode::Oscillator2Range);
    rig.message.mValue = 1.01f;
    rig.Send(MessageCode::Oscillator2Fine);
    rig.message.mValue = 0.1f;  // no spread by voice index
    rig.Send(MessageCode::VoiceSpread);
    rig.message.mValue = 0.5f;
    rig.Send(MessageCode::MasterTune);
    // This refers to the engine's live state and is not a copy, so the checks after the later
    // range message see the new values through it.
    const VoiceState& voice = rig.engine->GetVoice(5);
    EXPECT_NEAR(voice.mDetune, 1.0f, 1.01e-4f);
    // Range 4 and 12 semitones each double the pitch, so the ratio is 2 * 2 * 1.01 * 0.5 = 2.02
    // times the voice's detune. Oscillator 1, which got no range or fine message, keeps just
    // detune and tune.
    EXPECT_FLOAT_EQ(voice.mPitchRatio[1], 2.0f * 2.0f * 1.01f * voice.mDetune * 0.5f);
    EXPECT_FLOAT_EQ(voice.mPitchRatio[0], voice.mDetune * 0.5f);
    EXPECT_NEAR(voice.mLeftGain + voice.mRightGain, 1.0f, 1e-6f);

    rig.message.mRange = 0;
    rig.message.mSemitones = -48;
    rig.Send(MessageCode::Oscillator3Range);
    EXPECT_EQ(voice.mOsc3LowRange, 1);
    // Range 0 divides by 128 and -48 semitones, four octaves, by 16. With the tune of 0.5 that
    // leaves 1/4096 of the detune.
    EXPECT_FLOAT_EQ(voice.mPitchRatio[2], (1.0f / 128.0f) * 0.0625f * voice.mDetune * 0.5f);
}

TEST(EngineMessageTest, ControlMessagesReachTheEngineState)
{
    EngineRig rig;
    rig.NoteOn(60);
    rig.SetEnvelope(1, 0.0f, 100.0f, 1.0f);
    rig.Run();

    rig.message.mController = 1.0f;
    // Wheel and expression both read mController, so one value serves the two messages.
    rig.Send(MessageCode::ModulationWheel);
    rig.Send(MessageCode::Expression);
    rig.message.mBend = -1.0f;
    rig.Send(MessageCode::PitchWheel);
    // A negative note stands for pressure that is not tied to a key, and it reaches the voice
    // playing note 60.
    rig.message.mNote = -1;
    rig.message.mPressure = 0.8f;
    rig.Send(MessageCode::Pressure);
    // 1500 blocks are 66000 frames, about 1.5 s at 44100 Hz, after which the glides have to be
    // within 0.001 of their targets.
    rig.Run(1500);  // the controllers glide once per block
    EXPECT_NEAR(rig.engine->GetModulationWheel(), 1.0f, 1e-3f);
    EXPECT_NEAR(rig.engine->GetExpression(), 1.0f, 1e-3f);
    EXPECT_NEAR(rig.engine->GetPitchWheel(), -1.0f, 1e-3f);
    EXPECT_NEAR(rig.engine->GetVoice(0).mPressure, 0.8f, 1e-3f);
    EXPECT_NEAR(rig.engine->GetModulationSource(Source::kPressure, 0)->mData[0], 0.8f, 1e-3f);
    rig.message.mNote = 61;  // key pressure of a note that does not sound
    rig.message.mPressure = 0.1f;
    rig.Send(MessageCode::Pressure);
    // The target is read here and not the gliding value, so a wrongly accepted message would show
    // at once, without running a block.
    EXPECT_FLOAT_EQ(rig.engine->GetVoice(0).mPressureTarget, 0.8f);

    // Keyboard follow: amount 12 doubles the cutoff 12 semitones above note 41.
    rig.message.mSwitch = 1;
    rig.message.mAmount = 12.0f;
    rig.Send(MessageCode::KeyboardFollow);
    rig.NoteOff(60);
    rig.NoteOn(53);
    rig.Run();
    EXPECT_NEAR(rig.engine->GetVoice(0).mFilterKeyboardFactor, 2.0f, 1e-4f);

    // Play mode and voice count.
    rig.SetPlayMode(PlayMode::kPoly);
    EXPECT_FALSE(rig.engine->IsMonoLike());
    rig.SetPlayMode(PlayMode::kMonoHigh);
    EXPECT_TRUE(rig.engine->IsMonoLike());
    rig.SetPlayMode(PlayMode::kPoly);
    rig.SetVoiceCount(3);
    rig.SetPlayMode(PlayMode::kPoly);
    // kPoly alone does not settle the answer: with the count reduced to 3 the engine counts as
    // mono-like, though the same mode did not at the earlier count.
    EXPECT_TRUE(rig.engine->IsMonoLike());
    EXPECT_EQ(rig.engine->GetVoiceCount(), 3);
    EXPECT_LT(rig.engine->GetVoice(0).mNote, 0);  // the count change released every note

    // Glide and the pedal assignments.
    rig.SetGlide(0.0f, 0);
    EXPECT_EQ(rig.engine->GetGlideOn(), 0);
    // The first three fields are sent to the engine and the last three are what it must then
    // report.
    struct PedalCase
    {
        int glideByPedal, releaseByPedal, pedal;
        int glideOn, releaseOn, hold;
    };
    // A function given to the pedal follows the pedal; otherwise it follows its own switch, which
    // is 0 for glide and 1 for release. The pedal acts as hold only when neither has it. In the
    // second row glide takes the pedal's 1, release keeps its switch's 1, and hold stays 0.
    const PedalCase pedals[] = {
        {0, 0, 1, 0, 1, 1},
        {1, 0, 1, 1, 1, 0},
        {0, 1, 0, 0, 0, 0},
        {1, 1, 0, 0, 0, 0},
    };
    for (const PedalCase& p : pedals)
    {
        rig.message.mFlag = p.glideByPedal;
        rig.message.mSwitch = 0;
        rig.Send(MessageCode::GlidePedal);
        rig.message.mFlag = p.releaseByPedal;
        rig.message.mSwitch = 1;
        rig.Send(MessageCode::ReleasePedal);
        rig.message.mSwitch = p.pedal;
        // The pedal is sent last, after both assignments are known. The rows share one engine, and
        // each sends all three messages, so nothing depends on the row before.
        rig.Send(MessageCode::Pedal);
        EXPECT_EQ(rig.engine->GetGlideOn(), p.glideOn);
        EXPECT_EQ(rig.engine->GetReleaseOn(), p.releaseOn);
        EXPECT_EQ(rig.engine->GetPedalHold(), p.hold);
    }

    rig.message.mArpOn = 1;
    rig.message.mTime = 100.0f;
    rig.Send(MessageCode::Arpeggiator);
    EXPECT_TRUE(rig.engine->IsArpeggiatorOn());
    EXPECT_FLOAT_EQ(rig.engine->GetArpeggiatorPeriod(), 100.0f);
}

TEST(EngineMessageTest, SwitchesRebuildTheirRoutes)
{
    EngineRig rig;
    auto route = [&](int destination, int voice) {
        return rig.engine->GetRoute(destination, voice, 0);
    };

    // Modulation switches: oscillator 3 and noise into the modulation mix, the mix into the
    // oscillators' FM inputs and the filter.
    rig.message.mModulationMix = 0.3f;
    rig.message.mKeybOsc2 = 1;
    rig.message.mKeybOsc3 = 0;
    rig.message.mSwitch = 1;
    rig.message.mOscModulation = 1;
    rig.Send(MessageCode::RoutingSwitches);
    // Routes are held per voice, so the first and the last voice stand in for the whole range.
    for (int v : {0, 31})
    {
        EXPECT_EQ(route(Destination::kMixerModulation1, v), Source::kOscillator3);
        EXPECT_EQ(route(Destination::kMixerModulation2, v), Source::kNoise);
        EXPECT_EQ(route(Destination::kOsc1Fm, v), Source::kModulationMix);
        EXPECT_EQ(route(Destination::kOsc2Fm, v), Source::kModulationMix);
        EXPECT_EQ(route(Destination::kFilterModulationMix, v), Source::kModulationMix);
    }
    // Switching this off removes just the FM routes to the oscillators. The sources feeding the
    // modulation mix stay until mSwitch goes to 0 as well.
    rig.message.mOscModulation = 0;
    rig.Send(MessageCode::RoutingSwitches);
    EXPECT_EQ(route(Destination::kOsc1Fm, 0), -1);
    EXPECT_EQ(route(Destination::kMixerModulation1, 0), Source::kOscillator3);
    rig.message.mSwitch = 0;
    rig.Send(MessageCode::RoutingSwitches);
    EXPECT_EQ(route(Destination::kMixerModulation1, 0), -1);
    EXPECT_EQ(route(Destination::kMixerModulation2, 0), -1);
    EXPECT_EQ(route(Destination::kFilterModulationMix, 0), -1);

    // Bend: oscillator 1 always, 2 and 3 when they follow the keyboard; a keyboard switch turned
    // off keeps its bend route until the bend goes.
    rig.message.mSwitch = 1;
    // mSwitch now serves the PitchBend message. The same field means something else to
    // RoutingSwitches, so it has to be set again before each of the two is sent.
    rig.message.mBend = 0.2f;
    rig.Send(MessageCode::PitchBend);
    EXPECT_EQ(route(Destination::kOsc1Bend, 4), Source::kPitchWheel);
    EXPECT_EQ(route(Destination::kOsc2Bend, 4), Source::kPitchWheel);
    EXPECT_EQ(route(Destination::kOsc3Bend, 4), -1);
    rig.message.mKeybOsc2 = 0;
    rig.message.mSwitch = 0;
    rig.Send(MessageCode::RoutingSwitches);
    EXPECT_EQ(route(Destination::kOsc2Bend, 4), Source::kPitchWheel);
    rig.message.mSwitch = 0;
    rig.Send(MessageCode::PitchBend);
    EXPECT_EQ(route(Destination::kOsc1Bend, 4), -1);
    EXPECT_EQ(route(Destination::kOsc2Bend, 4), -1);
}

TEST(EngineMessageTest, MatrixAmountAndLfoSettingsReachTheirModules)
{
    EngineRig rig;
    rig.SetEnvelope(1, 0.0f, 100.0f, 1.0f);
    // Two chains on voice 0, velocity through the third matrix route and the LFO through the
    // fourth, both ending at the pan. The amount below is sent to index 2, the velocity's route.
    ASSERT_EQ(rig.engine->RouteModulation(Source::kVelocity, Destination::kMatrixInput1 + 2, 0), 0);
    ASSERT_EQ(rig.engine->RouteModulation(Source::kLfo, Destination::kMatrixInput1 + 3, 0), 0);
    ASSERT_EQ(rig.engine->RouteModulation(Source::kMatrixRoute1 + 2, Destination::kPan, 0), 0);
    ASSERT_EQ(rig.engine->RouteModulation(Source::kMatrixRoute1 + 3, Destination::kPan, 0), 0);
    rig.message.mVoice = 0;
    rig.message.mIndex = 2;
    rig.message.mLevel = -0.5f;
    rig.Send(MessageCode::RouteAmount);
    rig.message.mRate = 2.0f;
    rig.message.mType = 65;  // square: 0 or 1
    rig.message.mTempoSync = 0;
    rig.Send(MessageCode::Lfo);
    rig.NoteOn(60, 127);
    rig.Run(3);
    const ModulationSignal* velocityRoute =
        rig.engine->GetModulationSource(Source::kMatrixRoute1 + 2, 0);
    // Velocity 127 arrives as 126/127 and is scaled by the amount of -0.5, giving about -0.496.
    // The negative sign has to survive.
    EXPECT_FLOAT_EQ(velocityRoute->mData[0], -0.5f * 126.0f / 127.0f);
    std::vector<float> lfo;
    // The pointer stays valid while the blocks run, and element 0 gives one LFO value per block.
    const ModulationSignal* lfoSignal = rig.engine->GetModulationSource(Source::kLfo, 0);
    // 1100 blocks are 48400 frames, about 1.1 s at 44100 Hz. The run has to be long enough for the
    // square to show both of its levels, which the two counts below demand.
    for (int b = 0; b < 1100; ++b)
    {
        rig.Run();
        lfo.push_back(lfoSignal->mData[0]);
    }
    // The comparison is exact on purpose of the waveform: a square has no values between 0 and 1,
    // so a smoothed edge or a different shape would fail.
    for (float x : lfo)
        EXPECT_TRUE(x == 0.0f || x == 1.0f) << x;
    EXPECT_NE(std::count(lfo.begin(), lfo.end(), 1.0f), 0);
    EXPECT_NE(std::count(lfo.begin(), lfo.end(), 0.0f), 0);
}

}  // namespace
