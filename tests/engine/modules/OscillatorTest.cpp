/*
 * Renders oscillator blocks through a small rig and measures the collected samples: period, alias
 * power, mean level, slope direction and repeatability. A test first sets the waveform and drift,
 * then the voice values, and then renders; the voice values only reach the oscillator with the
 * command sent ahead of each block. Most measurements drop the first blocks so that the start-up
 * does not count. The last tests also cover connecting inputs, releasing outputs and the semitone
 * table.
 */
#include "engine/modules/Oscillator.h"

#include "tests/engine/modules/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

using namespace TarnixEngine;
using TarnixTest::PowerSpectrum;
using TarnixTest::RisingZeroCrossings;

namespace {

// One oscillator driven as the engine drives it: command 3 for voice 0 before every block,
// then Process; the voice's audio block is collected.
class OscillatorRig
{
public:
    // Init runs at 44.1 kHz whatever rate is asked for, and another rate is applied afterwards
    // through SetSampleRate, so those tests exercise the rate change as well. The pulse polarity
    // travels in the Init command's mInvertedFlag, the same field that Waveform later uses for the
    // inverted ramp.
    explicit OscillatorRig(int number = 1, int pulsePolarity = 0, float sampleRate = 44100.0f)
    {
        OscillatorCommand init;
        init.mInvertedFlag = pulsePolarity;
        EXPECT_EQ(mOsc.Init(init, 44100.0f, number), 0);
        if (sampleRate != 44100.0f)
            mOsc.SetSampleRate(sampleRate);
        mAudio = mOsc.GetSource(Oscillator::kOutputAudio, 0);
        mCommand.mVoice = 0;
        mCommand.mState = kVoicePlaying;
    }

    // Sends the flags at once, unlike Voice. All five are rewritten on each call, so leaving out
    // an argument switches that shape or the inversion off again.
    void Waveform(bool ramp, bool pulse, bool triangle, bool sawTriangle = false,
                  bool inverted = false)
    {
        mCommand.mRampFlag = ramp;
        mCommand.mPulseFlag = pulse;
        mCommand.mTriangleFlag = triangle;
        mCommand.mSawTriangleFlag = sawTriangle;
        mCommand.mInvertedFlag = inverted;
        mOsc.HandleCommand(mCommand, Oscillator::kCommandWaveform);
    }

    // A drift amount of 0 keeps the pitch steady, which the tests that measure exact periods
    // depend on.
    void NoDrift()
    {
        mCommand.mDriftCoefficient = 0.000002f;
        mCommand.mDriftAmount = 0.0f;
        mOsc.HandleCommand(mCommand, Oscillator::kCommandDrift);
    }

    // Only stores the values in mCommand; they take effect when the next Block sends the voice
    // command. A change made between two Block calls therefore applies from a block boundary.
    void Voice(float frequency, float width, int syncMode = 0, int constant = 0)
    {
        mCommand.mFrequency = frequency;
        mCommand.mWidth = width;
        mCommand.mSyncMode = syncMode;
        mCommand.mConstantFlag = constant;
    }

    // The command has to come before Process so that the block is rendered with the current
    // values. The samples are copied out straight away because the next Process reuses the same
    // block.
    void Block(std::vector<float>* out = nullptr)
    {
        mOsc.HandleCommand(mCommand, Oscillator::kCommandVoice);
        mOsc.Process();
        if (out)
            out->insert(out->end(), mAudio->mData, mAudio->mData + kBlockSize);
    }

    std::vector<float> Render(int blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
            Block(&out);
        return out;
    }

    Oscillator mOsc;
    OscillatorCommand mCommand;
    ModulationSignal* mAudio = nullptr;
};

// Averages over whole periods: crossings at 10, 110 and 210 give (210 - 10) / 2 = 100 samples. The
// longer the signal, the less the interpolation error at its two ends matters. The signal has to
// contain at least three rising crossings.
double MeanPeriod(const std::vector<float>& x)
{
    const std::vector<double> t = RisingZeroCrossings(x);
    EXPECT_GT(t.size(), 2u);
    return (t.back() - t.front()) / static_cast<double>(t.size() - 1);
}

// The count must not exceed the number of samples in x, or the start iterator would lie before the
// vector.
std::vector<float> Tail(const std::vector<float>& x, size_t count)
{
    return std::vector<float>(x.end() - count, x.end());
}

double Mean(const std::vector<float>& x)
{
    return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

// Share of the spectrum's power that lies away from the harmonics of f0 (and DC).
double AliasShare(const std::vector<float>& x, double f0, double sampleRate)
{
    // PowerSpectrum reads this many samples, so x must hold at least 32768 of them. At 44.1 kHz
    // one bin is then 44100 / 32768 = 1.346 Hz wide.
    const size_t size = 1 << 15;
    const std::vector<double> power = PowerSpectrum(x, size);
    const double binHz = sampleRate / size;
    std::vector<bool> harmonic(power.size(), false);
    // Starting at 0 marks the bins around DC as harmonic too, so a constant offset does not count
    // as aliasing.
    for (double f = 0.0; f < sampleRate / 2; f += f0)
    {
        const long centre = std::lround(f / binHz);
        // The window spreads each harmonic over several bins, so 8 bins on either side (about 10.8
        // Hz at 44.1 kHz) are credited to it. A harmonic at 4999.82 Hz is centred on bin 3715 and
        // claims bins 3707 to 3723. Around DC the range starts below zero, hence the bounds check.
        for (long k = centre - 8; k <= centre + 8; ++k)
            if (k >= 0 && k < static_cast<long>(power.size()))
                harmonic[k] = true;
    }
    double total = 0.0, alias = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        total += power[k];
        if (!harmonic[k])
            alias += power[k];
    }
    return alias / total;
}

}  // namespace

TEST(Oscillator, SawFundamentalIsTheQuantisedFrequency)
{
    // 440 Hz at 44.1 kHz is int(44100 * 512 / 440 + 0.5) = 51316 sub-steps per period.
    OscillatorRig rig;
    rig.NoDrift();
    rig.Waveform(true, false, false);
    rig.Voice(440.0f, 0.5f);
    const std::vector<float> out = Tail(rig.Render(3100), 3000 * kBlockSize);
    const double measured = 44100.0 / MeanPeriod(out);
    // The rounded period makes the true pitch 22579200 / 51316 = 440.003 Hz, not exactly 440.
    EXPECT_NEAR(measured, 512.0 * 44100.0 / 51316.0, 0.01);
    // A rising sawtooth of peak-to-peak 1 (plus the band-limited ringing).
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    EXPECT_NEAR(*hi - *lo, 1.0, 0.2);
}

TEST(Oscillator, FrequencyHoldsOnEveryStepTable)
{
    struct Case
    {
        float rate;
        int factor;
        int delay;
    };
    for (const Case& c : {Case{44100.0f, 512, 8}, Case{48000.0f, 1024, 8}, Case{96000.0f, 2048, 4}})
    {
        OscillatorRig rig(1, 0, c.rate);
        EXPECT_EQ(rig.mOsc.GetStepFactor(), c.factor);
        EXPECT_EQ(rig.mOsc.GetCommitDelay(), c.delay);
        EXPECT_EQ(rig.mOsc.GetHistoryLength(), kHistory);
        rig.NoDrift();
        rig.Waveform(true, false, false);
        rig.Voice(1700.0f, 0.5f);
        const std::vector<float> out = Tail(rig.Render(1100), 1000 * kBlockSize);
        // The period is rounded to whole sub-steps of the rate's own table. At 48 kHz, 48000 *
        // 1024 / 1700 = 28912.94 becomes 28913, which gives 1699.997 Hz.
        const double steps = std::floor(c.rate * static_cast<float>(c.factor) / 1700.0 + 0.5);
        EXPECT_NEAR(c.rate / MeanPeriod(out), static_cast<float>(c.factor) * c.rate / steps, 0.02)
            << c.rate;
    }
}

TEST(Oscillator, HighSawAliasesFarLessThanANaiveSaw)
{
    OscillatorRig rig;
    rig.NoDrift();
    rig.Waveform(true, false, false);
    rig.Voice(5000.0f, 0.5f);
    const std::vector<float> out = Tail(rig.Render(800), 1 << 15);

    // Both signals must use the quantised frequency, 22579200 / 4516 = 4999.82 Hz, because
    // AliasShare places its harmonic bins from it. With the nominal 5000 Hz the upper harmonics
    // would drift away from their bins.
    const double f0 = 512.0 * 44100.0 / std::floor(44100.0 * 512.0 / 5000.0 + 0.5);
    std::vector<float> naive(out.size());
    double phase = 0.0;
    for (float& v : naive)
    {
        v = static_cast<float>(phase - 0.5);
        phase += f0 / 44100.0;
        // Wraps the phase back into [0, 1); the jump this leaves in the waveform is not
        // band-limited and is the source of the reference aliasing.
        phase -= std::floor(phase);
    }
    const double bandLimited = AliasShare(out, f0, 44100.0);
    const double reference = AliasShare(naive, f0, 44100.0);
    // The shares are power ratios, so a factor of 10000 means at least 40 dB less aliasing.
    EXPECT_LT(bandLimited, reference / 10000.0) << bandLimited << " vs " << reference;
}

TEST(Oscillator, PulseMeanFollowsWidthAndPolarity)
{
    struct Case
    {
        int polarity;
        float width;
        double mean;  // high level * w + low level * (1 - w)
    };
    // With levels 0.5 and -0.5, width 0.1 gives 0.05 - 0.45 = -0.4. A width of 0 is raised to
    // 0.02, which gives 0.01 - 0.49 = -0.48. With levels 0 and -1, width 0.25 gives 0 - 0.75 =
    // -0.75.
    const Case cases[] = {
        {0, 0.5f, 0.0},    {0, 0.1f, -0.4},
        {0, 0.8f, 0.3},    {0, 0.0f, -0.48},  // the pulse width is limited to [0.02, 0.98]
        {1, 0.25f, -0.75},                    // levels 0 and -1
    };
    for (const Case& c : cases)
    {
        OscillatorRig rig(3, c.polarity);
        rig.Waveform(false, true, false);
        rig.Voice(441.0f, c.width);
        const std::vector<float> out = Tail(rig.Render(2100), 2000 * kBlockSize);
        EXPECT_NEAR(Mean(out), c.mean, 0.005) << c.polarity << " " << c.width;
    }
}

TEST(Oscillator, TrianglePeakToPeakIsOneForEveryWidth)
{
    // The low range keeps the DC block out of the way (its corner is about 0.06 Hz) and has no
    // cycle jitter, so the integrator's own shape is seen.
    struct Case
    {
        float width;
        double risingShare;  // the output rises while the pulse is low
    };
    // The rising share is 1 - width, with the width held to a narrower range than for the pulse:
    // 0.05 gives the same 0.8 as 0.2 does, and 0.9 gives 0.2 as a width of 0.8 would.
    for (const Case& c : {Case{0.5f, 0.5}, Case{0.2f, 0.8}, Case{0.05f, 0.8}, Case{0.9f, 0.2}})
    {
        OscillatorRig rig;
        rig.NoDrift();
        rig.Waveform(false, false, true);
        rig.Voice(441.0f, c.width, 0, 1);
        const std::vector<float> out = Tail(rig.Render(1100), 1000 * kBlockSize);
        const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
        EXPECT_NEAR(*hi - *lo, 1.0, 0.01) << c.width;
        int rising = 0;
        for (size_t n = 1; n < out.size(); ++n)
            rising += out[n] > out[n - 1];
        EXPECT_NEAR(static_cast<double>(rising) / static_cast<double>(out.size() - 1),
                    c.risingShare, 0.02)
            << c.width;
    }
}

TEST(Oscillator, InvertedRampFallsInsteadOfRising)
{
    for (bool inverted : {false, true})
    {
        // Polarity 1 is set at Init in both passes, so the first pass also shows that the pulse
        // polarity does not turn the ramp around.
        OscillatorRig rig(3, 1);
        rig.Waveform(true, false, false, false, inverted);
        rig.Voice(441.0f, 0.5f);
        const std::vector<float> out = Tail(rig.Render(200), 100 * kBlockSize);
        int rising = 0;
        for (size_t n = 1; n < out.size(); ++n)
            rising += out[n] > out[n - 1];
        const double share = static_cast<double>(rising) / static_cast<double>(out.size() - 1);
        // A period is 100 samples, so the limits leave about 10 steps per period for the reset and
        // its ringing, which run against the slope.
        if (inverted)
            EXPECT_LT(share, 0.1);
        else
            EXPECT_GT(share, 0.9);
    }
}

TEST(Oscillator, HardSyncLocksTheSlavePeriodToTheMaster)
{
    // The master runs at exactly 28 samples per period (1575 Hz), above the jitter bands.
    for (int syncMode : {0, 1})
    {
        OscillatorRig master(1);
        OscillatorRig slave(2);
        for (OscillatorRig* rig : {&master, &slave})
        {
            rig->NoDrift();
            rig->Waveform(true, false, false);
        }
        const ModulationSignal* sync = master.mOsc.GetSource(Oscillator::kOutputSync, 0);
        ASSERT_NE(sync, nullptr);
        EXPECT_EQ(slave.mOsc.Connect(Oscillator::kInputSync, sync, 0, 1), 0);
        master.Voice(1575.0f, 0.5f);
        // Left alone, the slave's period is 44100 / 2400 = 18.375 samples. Shifted by 28 samples
        // it is then about half a period out of step with itself, so a missing lock shows up as a
        // large difference.
        slave.Voice(2400.0f, 0.5f, syncMode);

        std::vector<float> out;
        for (int b = 0; b < 300; ++b)
        {
            // The master goes first so that its sync output for this block is ready when the slave
            // processes the same block.
            master.Block();
            slave.Block(&out);
        }
        out = Tail(out, 2000);
        float worst = 0.0f;
        for (size_t n = 0; n + 28 < out.size(); ++n)
            worst = std::max(worst, std::fabs(out[n + 28] - out[n]));
        // The sync input is connected in both passes; only mode 1 may act on it, while mode 0 has
        // to keep running at its own period.
        if (syncMode == 1)
            EXPECT_LT(worst, 1e-3f);
        else
            EXPECT_GT(worst, 0.1f);
    }
}

TEST(Oscillator, IdenticallyDrivenInstancesRenderBitIdenticalOutput)
{
    auto render = [](int number) {
        OscillatorRig rig(number);
        std::vector<float> routeData(kSignalBufferSize, 0.0f);
        ModulationSignal route;
        route.mRateFlag = 1;
        // mData points past the history part of the buffer, so the single value of this block-rate
        // signal is routeData[kHistory], which the loop rewrites before each block.
        route.mData = routeData.data() + kHistory;
        EXPECT_EQ(rig.mOsc.Connect(Oscillator::kInputPitch, &route, 0, 19), 0);
        EXPECT_EQ(rig.mOsc.Connect(Oscillator::kInputWidth, &route, 0, 20), 0);
        rig.Waveform(true, true, false);
        rig.Voice(220.0f, 0.3f);
        std::vector<float> out;
        for (int b = 0; b < 400; ++b)
        {
            routeData[kHistory] = 0.05f * std::sin(static_cast<float>(b) * 0.05f);
            // The voice is idle for three blocks at 100 to 102 and again at 300 to 302, so the
            // comparison also covers stopping and restarting.
            rig.mCommand.mState = (b / 100) % 2 == 1 && b % 100 < 3 ? kVoiceIdle : kVoicePlaying;
            if (b == 250)
                rig.Waveform(false, false, true, true);
            rig.Block(&out);
        }
        return out;
    };
    const std::vector<float> a = render(2);
    const std::vector<float> b = render(2);
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats, where 0 and -0 count as equal.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_NE(render(1), a);  // the oscillator number seeds the random generators
}

TEST(Oscillator, EveryStartAfterSilenceBeginsAtAFreshPhase)
{
    OscillatorRig rig;
    rig.NoDrift();
    rig.Waveform(true, false, false);
    rig.Voice(441.0f, 0.5f);
    const std::vector<float> first = rig.Render(4);
    rig.mCommand.mState = kVoiceIdle;
    const std::vector<float> silent = rig.Render(2);
    // Only the second idle block is checked, since the first may still carry samples rendered
    // before the stop.
    EXPECT_TRUE(
        std::all_of(silent.end() - kBlockSize, silent.end(), [](float v) { return v == 0; }));
    rig.mCommand.mState = kVoicePlaying;
    const std::vector<float> second = rig.Render(4);
    // Two positions half a period apart are added up, so a chance match at one of them does not
    // hide a different starting phase.
    EXPECT_GT(std::fabs(first[0] - second[0]) + std::fabs(first[50] - second[50]), 0.01f);
}

TEST(Oscillator, WidthChangeWaitsForTheNextPeriod)
{
    // 441 Hz is exactly 100 samples per period; the width drops from 0.5 to 0.2.
    OscillatorRig rig;
    rig.NoDrift();
    rig.Waveform(false, true, false);
    rig.Voice(441.0f, 0.5f);
    std::vector<float> out = rig.Render(20);

    // Pick a block whose command lands early in a period's high part (a block renders the
    // samples that are output one block later).
    const double lastStart = RisingZeroCrossings(out).back();
    int changeBlock = 20;
    // The expression is the position within the 100-sample period at which the changed block is
    // heard. Between 10 and 25 the pulse is still high with well over 20 samples of its old width
    // left, so a width applied at once would clearly shorten it.
    while (std::fmod((changeBlock + 1) * kBlockSize - lastStart, 100.0) < 10.0 ||
           std::fmod((changeBlock + 1) * kBlockSize - lastStart, 100.0) > 25.0)
        ++changeBlock;
    while (static_cast<int>(out.size()) < changeBlock * kBlockSize)
        rig.Block(&out);
    // Blocks 0 to changeBlock - 1 are rendered by now, so the next voice command is the one that
    // carries the new width.
    rig.Voice(441.0f, 0.2f);
    for (int b = 0; b < 20; ++b)
        rig.Block(&out);

    // High times of the periods around the change.
    const std::vector<double> rises = RisingZeroCrossings(out);
    // Falling edges are found as the rising crossings of the negated signal.
    std::vector<float> negated(out.size());
    std::transform(out.begin(), out.end(), negated.begin(), [](float v) { return -v; });
    const std::vector<double> falls = RisingZeroCrossings(negated);
    const double change = (changeBlock + 1) * kBlockSize;
    std::vector<std::pair<double, double>> periods;  // start, high time
    for (double r : rises)
    {
        // The first fall after a rise ends that high part: a rise at 900 and a fall at 950 give a
        // high time of 50. A last rise with no fall after it is left out.
        const auto f = std::upper_bound(falls.begin(), falls.end(), r);
        if (f != falls.end())
            periods.emplace_back(r, *f - r);
    }
    const auto current = std::find_if(periods.begin(), periods.end(), [&](const auto& p) {
        return p.first <= change && change < p.first + 100.0;
    });
    ASSERT_NE(current, periods.end());
    // The checks below look up to three periods ahead, so the entry at current + 3 has to exist.
    ASSERT_LT(current + 3, periods.end());
    EXPECT_NEAR(current->second, 50.0, 1.0);        // the running period keeps its width
    EXPECT_LT((current + 1)->second, 45.0);         // the next one takes the new width
    EXPECT_NEAR((current + 3)->second, 20.0, 1.0);  // ... once the smoothing has settled
}

TEST(Oscillator, SemitoneRatioInterpolatesAndExtrapolatesTheTable)
{
    Oscillator osc;
    ASSERT_EQ(osc.Init(OscillatorCommand(), 44100.0f, 1), 0);
    struct Case
    {
        float semitones;
        float ratio;
        float tolerance;
    };
    // Between 0 and 1 semitone the table rises by 0.059463, so -0.5 gives 1 - 0.5 * 0.059463 =
    // 0.97027. The value for 130 agrees with extending the step from 119 to 120: 966.53 + 11 *
    // 57.47 = 1598.7, where the exact power would be about 1824.6. NaN must give exactly 1.
    const Case cases[] = {
        {0.0f, 1.0f, 1e-7f},
        {12.0f, 2.0f, 1e-6f},
        {-0.5f, 0.97027f, 1e-5f},  // extrapolated from the segment above, not 2^(-0.5/12)
        {130.0f, 1598.7f, 0.5f},
        {-130.0f, 0.000396f, 2e-6f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(osc.SemitoneRatio(c.semitones), c.ratio, c.tolerance) << c.semitones;
}

TEST(Oscillator, ConsumersAndInputs)
{
    // The counter is compared with its value at the start, so other live instances do not disturb
    // the test.
    const int before = Oscillator::InstanceCount();
    auto osc = std::make_unique<Oscillator>();
    EXPECT_EQ(Oscillator::InstanceCount(), before + 1);
    ASSERT_EQ(osc->Init(OscillatorCommand(), 44100.0f, 1), 0);
    EXPECT_EQ(osc->GetSource(5, 0), nullptr);
    EXPECT_EQ(osc->GetSource(Oscillator::kOutputAudio, 32), nullptr);

    // A sync input takes only sync signals; route inputs hold six slots.
    ModulationSignal plain;
    std::vector<float> data(kSignalBufferSize, 0.0f);
    plain.mData = data.data() + kHistory;
    EXPECT_EQ(osc->Connect(Oscillator::kInputSync, &plain, 0, 1), 0);
    for (int slot = 0; slot < kInputSlots; ++slot)
        EXPECT_EQ(osc->Connect(Oscillator::kInputPitch, &plain, 0, 20 + slot), 0);
    EXPECT_EQ(osc->Connect(Oscillator::kInputPitch, &plain, 0, 30), 1);
    // The last argument identifies the connection: 22 is the third one made in the loop, and
    // removing it frees the slot that 30 was refused a moment ago.
    osc->Disconnect(Oscillator::kInputPitch, 0, 22);
    EXPECT_EQ(osc->Connect(Oscillator::kInputPitch, &plain, 0, 30), 0);
    EXPECT_EQ(osc->Connect(42, &plain, 0, 1), 1);

    // Bend range: whole semitones from octaves.
    OscillatorCommand command;
    command.mBendRange = 0.19f;
    // 0.19 octaves are 0.19 * 12 = 2.28 semitones, reported as 2.
    EXPECT_EQ(osc->HandleCommand(command, Oscillator::kCommandBendRange), 2);

    // The last consumer leaving clears the outputs once and stops the rendering.
    ModulationSignal* audio = osc->GetSource(Oscillator::kOutputAudio, 0);
    ModulationSignal* sync = osc->GetSource(Oscillator::kOutputSync, 0);
    command.mVoice = 0;
    command.mState = kVoicePlaying;
    command.mFrequency = 300.0f;
    command.mRampFlag = 1;
    osc->HandleCommand(command, Oscillator::kCommandWaveform);
    for (int b = 0; b < 3; ++b)
    {
        osc->HandleCommand(command, Oscillator::kCommandVoice);
        osc->Process();
    }
    EXPECT_TRUE(
        std::any_of(audio->mData, audio->mData + kBlockSize, [](float v) { return v != 0; }));
    EXPECT_GE(Oscillator::SyncPositions(*sync)[0], 0);
    // Each successful GetSource above is paired with one release, and both outputs have to be
    // given up before the next Process clears them. The records stay readable because the
    // oscillator itself still exists.
    osc->ReleaseSource(Oscillator::kOutputAudio, 0);
    osc->ReleaseSource(Oscillator::kOutputSync, 0);
    osc->Process();
    EXPECT_TRUE(std::all_of(audio->mData - kHistory, audio->mData + kBlockSize,
                            [](float v) { return v == 0; }));
    EXPECT_EQ(Oscillator::SyncPositions(*sync)[0], Oscillator::kSyncUnused);

    osc.reset();
    EXPECT_EQ(Oscillator::InstanceCount(), before);
}

TEST(Oscillator, PitchInputsShiftTheFrequency)
{
    // Each input below asks for +12 semitones on a 220.5 Hz saw.
    struct Case
    {
        int input;
        int rateFlag;  // 1: one value per block, 0: a full audio block
    };
    for (const Case& c : {Case{Oscillator::kInputPitch, 1}, Case{Oscillator::kInputBend, 1},
                          Case{Oscillator::kInputFm, 1}, Case{Oscillator::kInputFm, 0}})
    {
        OscillatorRig rig;
        rig.NoDrift();
        rig.Waveform(true, false, false);
        rig.Voice(220.5f, 0.5f);
        std::vector<float> data(kSignalBufferSize, 0.0f);
        ModulationSignal signal;
        signal.mRateFlag = c.rateFlag;
        signal.mData = data.data() + kHistory;
        float value = 0.5f;  // pitch routes: 24 semitones per unit
        if (c.input == Oscillator::kInputBend)
            value = 1.0f;  // the bend range is 12 semitones after Init
        if (c.input == Oscillator::kInputFm)
        {
            // 12 / 18 semitones of amount times 18 gives 12 semitones per unit, so an input of 1
            // doubles the frequency. The pitch route gets there with 0.5 * 24.
            rig.mCommand.mFmAmount = 12.0f / 18.0f;  // semitones per unit = value * 18
            rig.mOsc.HandleCommand(rig.mCommand, Oscillator::kCommandFmAmount);
            value = 1.0f;
        }
        // The whole buffer is filled, history included, so the audio-rate case reads the same
        // value at every sample.
        std::fill(data.begin(), data.end(), value);
        ASSERT_EQ(rig.mOsc.Connect(c.input, &signal, 0, 16), 0);
        const std::vector<float> out = Tail(rig.Render(600), 500 * kBlockSize);
        EXPECT_NEAR(44100.0 / MeanPeriod(out), 441.0, 0.05) << c.input << " " << c.rateFlag;
    }
}
