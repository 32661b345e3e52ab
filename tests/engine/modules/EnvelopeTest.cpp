/*
 * Drives one voice of an envelope bank block by block and measures the curve it writes.
 * EnvelopeRig wires a gate and an output to the bank, sends settings as commands and collects the
 * rendered blocks in one long vector. The tests change the gate, switches or routes between
 * blocks, then recover time constants and glide targets from neighbouring samples instead of
 * comparing with stored curves. Stages move from attack through decay to sustain, then to release
 * and finished once the gate drops, so several tests first run to sustain.
 */
#include "engine/modules/Envelope.h"

#include "ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TarnixEngine;
using Testing::TestGate;
using Testing::TestSignal;

namespace {

constexpr int kVoice = 4;
constexpr double kSamplesPerMs = 44.1;

// One voice of a bank at 44.1 kHz, gated by hand as the note layer would.
class EnvelopeRig
{
public:
    // The bank gets its sample rate after Init, then the rig takes the voice's source and wires
    // its gate. Holding that source keeps the voice in use; once it is released the voice reports
    // idle, as the last test shows.
    explicit EnvelopeRig(int kind) : mBank(std::make_unique<Envelope>())
    {
        EnvelopeCommand command;
        command.mKind = kind;
        EXPECT_EQ(mBank->Init(command, Envelope::kCommandVoiceCount, 44100), 0);
        mBank->SetSampleRate(44100.0f);
        mOutput = mBank->GetSource(kVoice);
        EXPECT_EQ(mBank->Connect(Envelope::kInputGate, mGate.Get(), kVoice, 12), 0);
    }

    Envelope& Bank() { return *mBank; }
    ModulationSignal* Output() { return mOutput; }
    GateState& Gate() { return mGate.State(); }
    std::vector<float>& Samples() { return mSamples; }

    // Settings travel as a command, so a test can also send them while the voice is sounding, as
    // the sustain test does. A negative release value keeps the voice sustaining after gate off.
    void SetParameters(float attackMs, float decayMs, float release, float sustain)
    {
        EnvelopeCommand command;
        command.mVoice = kVoice;
        command.mEnvelope[EnvelopeCommand::kAttack] = attackMs;
        command.mEnvelope[EnvelopeCommand::kDecay] = decayMs;
        command.mEnvelope[EnvelopeCommand::kRelease] = release;
        command.mEnvelope[4] = 1.0f;
        command.mEnvelope[EnvelopeCommand::kSustain] = sustain;
        mBank->HandleCommand(command, Envelope::kCommandParameters);
    }

    // One block; returns the stage the voice is left in. The retrigger flag lasts one block.
    int Block()
    {
        // Each call appends kBlockSize samples, so block n, counted from 0, starts at n *
        // kBlockSize in mSamples. The tests index by this.
        mBank->Process();
        mGate.State().mRetrigger = 0;
        mSamples.insert(mSamples.end(), mOutput->mData, mOutput->mData + kBlockSize);
        return mBank->GetVoiceStage(kVoice);
    }

    // Runs until the voice reaches `stage`; returns the number of blocks, or -1.
    int RunUntil(int stage, int limit = 5000)
    {
        // At least one block runs, even if the voice is already in `stage`. Callers that assert a
        // result above 0 catch the -1 of a stage never reached.
        for (int b = 1; b <= limit; ++b)
            if (Block() == stage)
                return b;
        return -1;
    }

private:
    std::unique_ptr<Envelope> mBank;
    TestGate mGate;
    ModulationSignal* mOutput = nullptr;
    std::vector<float> mSamples;
};

// Time constant in ms of a one-pole glide towards `target` through consecutive samples a, b.
double TimeConstantMs(double a, double b, double target)
{
    // A one-pole glide multiplies its distance to the target by exp(-1 / tau) each sample, so the
    // ratio of two distances gives tau in samples. For 10 ms, tau is 441 samples and `keep` about
    // 0.99773. `a` must differ from the target.
    const double keep = (target - b) / (target - a);
    return -1.0 / std::log(keep) / kSamplesPerMs;
}

// Target of a one-pole glide through three consecutive samples.
double GlideTarget(double a, double b, double c)
{
    // The three distances to the target T form a geometric series, so (T - b)^2 = (T - a)(T - c),
    // solved here for T. Samples 0, 0.5, 0.75 give (0 - 0.25) / (0.75 - 1) = 1. Equal samples
    // would divide zero by zero.
    return (a * c - b * b) / (a + c - 2.0 * b);
}

TEST(Envelope, StagesGlideWithTheirTimeConstants)
{
    struct Case
    {
        float attackMs, decayMs;
        int releaseSwitch;
        double attackTau, decayTau, releaseTau;
        bool rateChangeAfterSettings = false;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0, 0.3, 3.5, 3.5},           // floors: 0.3 ms attack, 3.5 ms decay
        {10.0f, 1000.0f, 0, 10.0, 1000.0, 50.0},  // short release: a tenth, at most 50 ms
        {10.0f, 100.0f, 0, 10.0, 100.0, 10.0},
        {10.0f, 20.0f, 0, 10.0, 20.0, 3.5},             // and at least 3.5 ms
        {10.0f, 100.0f, 1, 10.0, 100.0, 100.0},         // release switch on: the decay time
        {10.0f, 1000.0f, 0, 10.0, 1000.0, 50.0, true},  // a rate change keeps every time
    };
    for (const Case& c : cases)
    {
        EnvelopeRig rig(Envelope::kKindAmplifier);
        rig.Bank().SetReleaseSwitch(c.releaseSwitch);
        rig.SetParameters(c.attackMs, c.decayMs, c.decayMs, 0.5f);
        if (c.rateChangeAfterSettings)
            rig.Bank().SetSampleRate(44100.0f);
        rig.Gate().mGate = 1;
        ASSERT_GT(rig.RunUntil(Envelope::kStageSustain), 0);
        // A reference, so it also sees the samples of the blocks run further down.
        const std::vector<float>& s = rig.Samples();

        // The first block sits at the floor; the attack then aims at 1.05 from 0.
        EXPECT_NEAR(TimeConstantMs(0.0, s[kBlockSize], 1.05), c.attackTau, c.attackTau * 0.005);
        // Finds the decay by level: first up to the peak, then down past 0.99, so that neither
        // measured sample belongs to the attack or to the switch at the peak. The decay aims 0.2
        // below the sustain level, which lets it reach 0.5 in finite time.
        size_t i = kBlockSize;
        while (s[i] < 0.999f)
            ++i;
        while (s[i] > 0.99f)
            ++i;
        EXPECT_NEAR(TimeConstantMs(s[i], s[i + 1], 0.5 - 0.2), c.decayTau, c.decayTau * 0.005);

        rig.Gate().mGate = 0;
        EXPECT_EQ(rig.Block(), Envelope::kStageRelease);
        rig.Block();
        // The start of the second block after gate off, where both samples lie inside the release
        // glide.
        const size_t r = s.size() - kBlockSize;
        EXPECT_NEAR(TimeConstantMs(s[r], s[r + 1], -0.2), c.releaseTau, c.releaseTau * 0.005)
            << c.attackMs << " " << c.decayMs << " " << c.releaseSwitch;
    }
}

TEST(Envelope, RunsThroughItsStagesInTheExpectedNumberOfBlocks)
{
    EnvelopeRig rig(Envelope::kKindAmplifier);
    rig.SetParameters(10.0f, 50.0f, 50.0f, 0.5f);
    rig.Gate().mGate = 1;
    std::vector<int> stages;
    for (int b = 0; b < 120; ++b)
        stages.push_back(rig.Block());
    rig.Gate().mGate = 0;
    for (int b = 0; b < 100; ++b)
        stages.push_back(rig.Block());

    // Run lengths of the stage sequence.
    std::vector<std::pair<int, int>> runs;
    // Collapses the per-block stages to pairs of stage and length, so a stage that is skipped,
    // repeated or briefly left changes the number of runs.
    for (int stage : stages)
    {
        if (runs.empty() || runs.back().first != stage)
            runs.push_back({stage, 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].first, Envelope::kStageAttack);
    EXPECT_EQ(runs[1].first, Envelope::kStageDecay);
    EXPECT_EQ(runs[2].first, Envelope::kStageSustain);
    EXPECT_EQ(runs[3].first, Envelope::kStageRelease);
    EXPECT_EQ(runs[4].first, Envelope::kStageFinished);

    // One floor block, then the attack to 0.999 of 1.05 (3.03 tau), the decay from 1 to
    // 0.501 aiming at 0.3 (1.25 tau), the release from 0.5 to 0.001 aiming at -0.2.
    const double attackBlocks = 1.0 + 441.0 * std::log(1.05 / 0.051) / kBlockSize;
    // Decay and release cover the same ground: the distance to the target shrinks from 0.7 to
    // 0.201 in both, about 2751 samples at 2205 samples per time constant.
    const double decayBlocks = 2205.0 * std::log(0.7 / 0.201) / kBlockSize;
    const double releaseBlocks = 2205.0 * std::log(0.7 / 0.201) / kBlockSize;
    // Stages are read only at block ends, hence the tolerance of one block.
    EXPECT_NEAR(runs[0].second, attackBlocks, 1.0);
    EXPECT_NEAR(runs[1].second, decayBlocks, 1.0);
    EXPECT_NEAR(runs[3].second, releaseBlocks, 1.0);
    for (int j = 0; j < kBlockSize; ++j)
        EXPECT_EQ(rig.Samples()[j], 0.0f);

    // Finished holds its last block until the engine resets the voice; Idle then settles once.
    EnvelopeCommand reset;
    reset.mVoice = kVoice;
    rig.Bank().HandleCommand(reset, Envelope::kCommandResetVoice);
    EXPECT_EQ(rig.Block(), Envelope::kStageIdle);
    // Negative indexes reach the kHistory samples kept in front of the block; they must be silent
    // too.
    for (int j = -kHistory; j < kBlockSize; ++j)
        EXPECT_EQ(rig.Output()->mData[j], 0.0f);
}

TEST(Envelope, AttackOvershootsAndRetriggersFromTheCurrentLevel)
{
    struct Case
    {
        int kind;
        double overshoot;
    };
    for (const Case& c : {Case{Envelope::kKindFilter, 1.5}, Case{Envelope::kKindAmplifier, 1.05}})
    {
        EnvelopeRig rig(c.kind);
        rig.SetParameters(2.0f, 5.0f, 5.0f, 0.5f);
        rig.Gate().mGate = 1;
        rig.Block();
        rig.Block();
        const std::vector<float>& s = rig.Samples();
        // The rise stops at the peak of 1, so the overshoot shows only as the target of the glide.
        EXPECT_NEAR(GlideTarget(s[kBlockSize], s[kBlockSize + 1], s[kBlockSize + 2]), c.overshoot,
                    2e-3);
        ASSERT_GT(rig.RunUntil(Envelope::kStageSustain), 0);
        rig.Block();
        // The peak expected below belongs to a retrigger at 0.5, so the voice must sit at exactly
        // that level first.
        ASSERT_EQ(s.back(), 0.5f);

        // A retrigger at 0.5 sets the peak to 1.225 and rises from there, with no floor block.
        rig.Gate().mRetrigger = 1;
        const size_t from = s.size();
        EXPECT_EQ(rig.Block(), Envelope::kStageAttack);
        EXPECT_GT(s[from], 0.5f);
        EXPECT_NEAR(GlideTarget(s[from], s[from + 1], s[from + 2]), 1.225 * c.overshoot, 2e-3);
        rig.RunUntil(Envelope::kStageSustain);
        // The search starts at the retrigger to leave out the first attack. The filter kind aims
        // at 1.8375 and the amplifier at 1.28625, but both must stop at 1.225.
        EXPECT_FLOAT_EQ(*std::max_element(s.begin() + from, s.end()), 1.225f) << c.kind;
    }
}

TEST(Envelope, SustainFollowsItsLevelWithinThreePointFiveMilliseconds)
{
    struct Case
    {
        float sustain;
        bool routed;
        float route;
        double expected;
    };
    // The routed rows fit level times (1 + sum): 0.5 * 1.5 = 0.75 and 0.5 * 0 = 0.
    const Case cases[] = {{0.8f, false, 0.0f, 0.8},
                          {0.2f, false, 0.0f, 0.2},
                          {0.5f, true, 0.5f, 0.75},
                          {0.5f, true, -1.0f, 0.0},
                          {0.5f, true, 0.0f, 0.5}};  // a route sum of 0 is no modulation
    for (const Case& c : cases)
    {
        EnvelopeRig rig(Envelope::kKindAmplifier);
        rig.SetParameters(1.0f, 5.0f, 5.0f, 0.5f);
        rig.Gate().mGate = 1;
        ASSERT_GT(rig.RunUntil(Envelope::kStageSustain), 0);
        rig.Block();

        TestSignal route(1, c.route);
        if (c.routed)
        {
            EXPECT_EQ(rig.Bank().Connect(Envelope::kInputSustain, route.Get(), kVoice, 20), 0);
        }
        rig.SetParameters(1.0f, 5.0f, 5.0f, c.sustain);
        const size_t from = rig.Samples().size();
        for (int b = 0; b < 40; ++b)
            ASSERT_EQ(rig.Block(), Envelope::kStageSustain);
        const std::vector<float>& s = rig.Samples();
        // After one time constant 1/e of the step remains: from 0.5 to 0.8 that gives about 0.69.
        // 3.5 ms are 154.35 samples, so index 153, the 154th sample, is the nearest one.
        const double after = c.expected + (0.5 - c.expected) * std::exp(-1.0);
        EXPECT_NEAR(s[from + 153], after, 2e-3) << c.sustain << " " << c.route;
        EXPECT_NEAR(s.back(), c.expected, 1e-5);
    }
}

TEST(Envelope, GateOffReleasesUnlessHeldOrReleaseIsOff)
{
    struct Case
    {
        const char* name;
        bool hold, noRelease, gateOff, toggleSwitch;
        int stage;
    };
    const Case cases[] = {
        {"gate off", false, false, true, false, Envelope::kStageRelease},
        {"key held", false, false, false, false, Envelope::kStageSustain},
        {"negative release value", false, true, true, false, Envelope::kStageSustain},
        {"hold", true, false, true, false, Envelope::kStageSustain},
        {"release switch toggled while held", false, false, false, true, Envelope::kStageRelease},
    };
    for (const Case& c : cases)
    {
        EnvelopeRig rig(Envelope::kKindAmplifier);
        rig.SetParameters(1.0f, 5.0f, c.noRelease ? -5.0f : 5.0f, 0.5f);
        rig.Gate().mGate = 1;
        ASSERT_GT(rig.RunUntil(Envelope::kStageSustain), 0) << c.name;
        rig.Bank().SetHold(c.hold ? 1 : 0);
        if (c.gateOff)
            rig.Gate().mGate = 0;
        // The gate stays on here; the call alone must send the voice into release.
        if (c.toggleSwitch)
            rig.Bank().SetReleaseSwitch(0);
        rig.Block();
        EXPECT_EQ(rig.Block(), c.stage) << c.name;
        if (c.hold)
        {
            // The gate is already off, so dropping the hold must start the release in the very
            // next block.
            rig.Bank().SetHold(0);
            EXPECT_EQ(rig.Block(), Envelope::kStageRelease) << c.name;
        }
    }
}

TEST(Envelope, AmountAndAttackRoutesScaleThePeakAndStretchTheAttack)
{
    struct Case
    {
        int input;
        float sum;
        double peak, attackMs;
    };
    const Case cases[] = {
        {Envelope::kInputAmount, 0.25f, 2.0, 1.0},   // 1 + 4 x sum
        {Envelope::kInputAmount, 1.0f, 4.0, 1.0},    // at most 4
        {Envelope::kInputAmount, -1.0f, 0.1, 1.0},   // at least 0.1
        {Envelope::kInputAttack, 0.01f, 1.0, 11.0},  // +1000 ms per unit
        {Envelope::kInputAttack, -1.0f, 1.0, 0.3},   // never below 0.3 ms
    };
    for (const Case& c : cases)
    {
        EnvelopeRig rig(Envelope::kKindAmplifier);
        // The sum is split over two routes, so the cases that hit no limit pass only if the bank
        // adds its slots.
        TestSignal first(1, c.sum / 2.0f), second(1, c.sum / 2.0f);
        EXPECT_EQ(rig.Bank().Connect(c.input, first.Get(), kVoice, 18), 0);
        EXPECT_EQ(rig.Bank().Connect(c.input, second.Get(), kVoice, 19), 0);
        rig.SetParameters(1.0f, 5.0f, 5.0f, 0.5f);
        rig.Gate().mGate = 1;
        ASSERT_GT(rig.RunUntil(Envelope::kStageSustain), 0);
        const std::vector<float>& s = rig.Samples();
        EXPECT_NEAR(*std::max_element(s.begin(), s.end()), c.peak, 1e-6) << c.input << " " << c.sum;
        // The attack target scales with the peak, so a raised peak must leave the time constant as
        // it was.
        EXPECT_NEAR(TimeConstantMs(0.0, s[kBlockSize], 1.05 * c.peak), c.attackMs,
                    c.attackMs * 0.005);
    }
}

TEST(Envelope, BankWithoutConsumersReportsIdleAndClearsOnce)
{
    EnvelopeRig rig(Envelope::kKindFilter);
    rig.SetParameters(1.0f, 5.0f, 5.0f, 0.5f);
    rig.Gate().mGate = 1;
    rig.Block();
    rig.Block();
    // The output has to be non-zero here, or the silence checked below would prove nothing.
    ASSERT_NE(rig.Output()->mData[0], 0.0f);
    ASSERT_EQ(rig.Bank().GetVoiceStage(kVoice), Envelope::kStageAttack);

    rig.Bank().ReleaseSource(kVoice);
    EXPECT_EQ(rig.Bank().GetVoiceStage(kVoice), Envelope::kStageIdle);
    rig.Bank().Process();
    for (int j = -kHistory; j < kBlockSize; ++j)
        EXPECT_EQ(rig.Output()->mData[j], 0.0f);

    // Four modulation inputs with six slots each; the gate is single; others are refused.
    TestSignal route(1);
    // Connections of one signal under different keys each take a slot of their own, so the next
    // key after these is refused.
    for (int key = 0; key < kInputSlots; ++key)
        EXPECT_EQ(rig.Bank().Connect(Envelope::kInputDecay, route.Get(), kVoice, key), 0);
    EXPECT_EQ(rig.Bank().Connect(Envelope::kInputDecay, route.Get(), kVoice, 9), 1);
    EXPECT_EQ(rig.Bank().Connect(2, route.Get(), kVoice, 9), 1);
}

}  // namespace
