/*
 * Feeds hand-built signals into a mixer for one voice and reads the output blocks back. The
 * fixture sets up the row chains and starts the voice; a test then claims an output, connects
 * inputs with their levels and runs enough blocks for the level glide to settle before it compares
 * values. Covered are chaining, the glide, level routes, overload, soft clipping and stopping a
 * voice. The last test drives the soft clipper directly, without a mixer.
 */
#include "engine/modules/SourceMixer.h"

#include "ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace TarnixEngine;
using Testing::TestSignal;

namespace {

constexpr int kVoice = 3;

// A mixer set up as the engine sets it: rows 1-4 chained onto row 0, row 6 onto row 5.
class SourceMixerTest : public ::testing::Test
{
protected:
    // Some tests call this again for each entry of their case table, so it has to bring the mixer
    // back to its starting state by itself.
    void SetUp() override
    {
        SourceMixerCommand command;
        ASSERT_EQ(mMixer.Init(command, SourceMixer::kCommandVoiceCount, 44100), 0);
        mMixer.SetSampleRate(44100.0f);
        for (int row = 1; row < SourceMixer::kRows; ++row)
        {
            command.mRow = row;
            // A row with flag 1 joins the chain of the row before it. Rows 5 and 7 get 0 and so
            // start chains of their own.
            command.mChain = (row == 5 || row == 7) ? 0 : 1;
            mMixer.HandleCommand(command, SourceMixer::kCommandChain);
        }
        command.mVoice = kVoice;
        command.mState = kVoicePlaying;
        mMixer.HandleCommand(command, SourceMixer::kCommandVoiceState);
    }

    // Sets the level to aim for; the gain glides there while blocks are processed, so a test has
    // to run some blocks before it sees the full level.
    void SetLevel(int row, float level)
    {
        SourceMixerCommand command;
        command.mRow = row;
        command.mVoice = kVoice;
        command.mLevel = level;
        mMixer.HandleCommand(command, SourceMixer::kCommandLevel);
    }

    // The mixer reads the input's samples during Process, so the signal has to stay alive for as
    // long as blocks are run with it connected.
    void Feed(int row, TestSignal& input, float level)
    {
        mMixer.Connect(SourceMixer::kInputRow, input.Get(), row, kVoice, 0);
        SetLevel(row, level);
    }

    void Run(int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            mMixer.Process();
    }

    SourceMixer mMixer;
};

TEST_F(SourceMixerTest, ChainedRowsSumIntoTheRowThatStartsTheirChain)
{
    ModulationSignal* audioMix = mMixer.GetSource(0, kVoice);
    ModulationSignal* modulationMix = mMixer.GetSource(5, kVoice);
    TestSignal inputs[5];
    for (int row = 0; row < 5; ++row)
    {
        inputs[row].Fill(0.01f * static_cast<float>(row + 1));
        Feed(row, inputs[row], 1.0f);
    }
    TestSignal lfoLike(1, 0.25f);  // one value per block
    TestSignal wheelLike(1, 0.5f);
    Feed(5, lfoLike, 1.0f);
    Feed(6, wheelLike, 2.0f);
    Run(60);  // the levels glide in from 0 and settle

    EXPECT_EQ(audioMix->mRateFlag, 0);
    for (int j = 0; j < kBlockSize; ++j)
        EXPECT_NEAR(audioMix->mData[j], 0.15f, 1e-6f) << j;
    EXPECT_EQ(modulationMix->mRateFlag, 1);
    // Row 5 adds 0.25 * 1 and row 6 adds 0.5 * 2, which makes 1.25.
    EXPECT_NEAR(modulationMix->mData[0], 0.25f + 1.0f, 1e-6f);

    // An audio-rate row joining a block-rate sum turns the sum into audio.
    TestSignal audioRate(0, 0.5f);
    mMixer.Connect(SourceMixer::kInputRow, audioRate.Get(), 6, kVoice, 0);
    Run(1);
    EXPECT_EQ(modulationMix->mRateFlag, 0);

    // Without row 0's input the other four rows still sum into row 0's buffer.
    mMixer.Disconnect(SourceMixer::kInputRow, 0, kVoice, 0);
    Run(1);
    for (int j = 0; j < kBlockSize; ++j)
        EXPECT_NEAR(audioMix->mData[j], 0.14f, 1e-6f) << j;
    // The history holds the end of the previous block's sum.
    EXPECT_NEAR(audioMix->mData[-1], 0.15f, 1e-6f);
}

TEST_F(SourceMixerTest, LevelChangeGlidesWithAFiveMillisecondTimeConstant)
{
    ModulationSignal* out = mMixer.GetSource(0, kVoice);
    TestSignal one(0, 1.0f);
    Feed(0, one, 1.0f);
    std::vector<float> samples;
    for (int block = 0; block < 8; ++block)
    {
        mMixer.Process();
        samples.insert(samples.end(), out->mData, out->mData + kBlockSize);
    }
    // The gain covers this fraction of the remaining distance per sample, so after n + 1 steps it
    // has reached 1 - (1 - c)^(n + 1). At n = 219 that is 1 - exp(-220 / 220.5) = 0.631. The input
    // is a constant 1, so the output equals the gain.
    const double c = 1.0 - std::exp(-1.0 / (0.005 * 44100.0));
    for (size_t n : {0u, 43u, 100u, 219u, 300u})
        EXPECT_NEAR(samples[n], 1.0 - std::pow(1.0 - c, static_cast<double>(n) + 1.0), 1e-5) << n;
    // 5 ms = 220.5 samples: 1 - 1/e of the way.
    EXPECT_NEAR(samples[220], 1.0 - std::exp(-1.0), 0.003);
}

TEST_F(SourceMixerTest, LevelRoutesScaleByTenToTheTwiceTheirSum)
{
    struct Case
    {
        float route1, route2;
        double gain;
    };
    // The gain is 10^(2 * sum): 0.3 + 0.2 = 0.5 gives 10^1 = 10, and -0.5 gives 0.1. The limit
    // applies to the sum, not to each route: 1.5 + 0.5 = 2 is cut to 1.1 and gives 10^2.2, about
    // 158.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0},   // connected but silent routes
        {0.3f, 0.2f, 10.0},  // routes add
        {-0.5f, 0.0f, 0.1},
        {1.1f, 0.0f, std::pow(10.0, 2.2)},
        {1.5f, 0.5f, std::pow(10.0, 2.2)},    // limited to 1.1
        {-2.0f, 0.0f, std::pow(10.0, -2.2)},  // limited to -1.1
    };
    for (const Case& c : cases)
    {
        SourceMixerTest::SetUp();
        ModulationSignal* out = mMixer.GetSource(0, kVoice);
        TestSignal input(0, 1.0f);
        TestSignal route1(1, c.route1), route2(1, c.route2);
        // The small level keeps the output near 0.16 even at the largest gain.
        Feed(0, input, 0.001f);
        EXPECT_EQ(mMixer.Connect(SourceMixer::kInputLevelRoute, route1.Get(), 0, kVoice, 18), 0);
        EXPECT_EQ(mMixer.Connect(SourceMixer::kInputLevelRoute, route2.Get(), 0, kVoice, 13), 0);
        Run(200);
        EXPECT_NEAR(out->mData[kBlockSize - 1], 0.001 * c.gain, 0.001 * c.gain * 1e-4)
            << c.route1 << " + " << c.route2;
        mMixer.Free();
    }
}

TEST_F(SourceMixerTest, OnlyRowFourRaisesTheOverloadFlagAndStaysWithinFour)
{
    struct Case
    {
        int row;
        float input;
        int overload;
        float output;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The flag reacts to the positive side only: -5 is limited to -4 without raising it, while
    // 0.95 raises it without being limited. NaN counts as an overload and comes out as 0. Row 3
    // passes 5 unchanged.
    const Case cases[] = {
        {4, 0.95f, 1, 0.95f}, {4, 0.5f, 0, 0.5f}, {4, -3.0f, 0, -3.0f}, {4, -5.0f, 0, -4.0f},
        {4, 5.0f, 1, 4.0f},   {4, nan, 1, 0.0f},  {3, 5.0f, 0, 5.0f},   {0, 0.95f, 0, 0.95f},
    };
    for (const Case& c : cases)
    {
        SourceMixerTest::SetUp();
        mMixer.GetSource(0, kVoice);
        ModulationSignal* row = mMixer.GetSource(c.row, kVoice);
        TestSignal input(0, c.input);
        Feed(c.row, input, 1.0f);
        Run(100);
        // Drops whatever was flagged while the level settled, so the next result belongs to a
        // single block. Taking the flag also clears it, which the second call further down
        // confirms.
        mMixer.TakeOverload();
        Run(1);
        EXPECT_EQ(mMixer.TakeOverload(), c.overload) << c.row << " " << c.input;
        EXPECT_EQ(mMixer.TakeOverload(), 0);
        EXPECT_FLOAT_EQ(row->mData[7], c.output) << c.row << " " << c.input;
        mMixer.Free();
    }
}

TEST_F(SourceMixerTest, SoftClipShapesAudioRateInputsOnly)
{
    SourceMixerCommand command;
    command.mRow = 0;
    command.mSoftClip = 1;
    mMixer.HandleCommand(command, SourceMixer::kCommandSoftClip);
    ModulationSignal* out = mMixer.GetSource(0, kVoice);

    TestSignal audio(0, 0.01f);
    Feed(0, audio, 1.0f);
    Run(100);
    EXPECT_NEAR(out->mData[0] / 0.01f, 0.794f, 0.005f);  // the clipper's small-signal gain

    TestSignal control(1, 0.01f);
    // This connection takes the place of the audio input on row 0. Were both summed, the output
    // would be about 0.018 instead of 0.01.
    mMixer.Connect(SourceMixer::kInputRow, control.Get(), 0, kVoice, 0);
    Run(1);
    EXPECT_FLOAT_EQ(out->mData[0], 0.01f);
}

TEST_F(SourceMixerTest, StoppedVoiceIsSilencedUnlessFreeRunning)
{
    ModulationSignal* out = mMixer.GetSource(0, kVoice);
    TestSignal input(0, 0.5f);
    Feed(0, input, 1.0f);
    Run(50);
    ASSERT_NEAR(out->mData[0], 0.5f, 1e-6f);

    SourceMixerCommand command;
    command.mVoice = kVoice;
    command.mState = kVoiceIdle;
    mMixer.HandleCommand(command, SourceMixer::kCommandVoiceState);
    // No block has run since the command, so stopping the voice itself must clear the buffer,
    // history included.
    for (int j = -kHistory; j < kBlockSize; ++j)
        EXPECT_EQ(out->mData[j], 0.0f);
    Run(2);
    EXPECT_EQ(out->mData[0], 0.0f);

    // The voice is still idle here. Reaching 0.5 within one block also shows that the level did
    // not start again from 0.
    mMixer.HandleCommand(command, SourceMixer::kCommandFreeRunOn);
    Run(1);
    EXPECT_NEAR(out->mData[0], 0.5f, 1e-6f);
}

}  // namespace

TEST(SoftClipper, SmallSignalsPassAtAboutPointEightAndLargeOnesSettleNearOnePointFour)
{
    struct Case
    {
        float input, expectedRatio, tolerance;
    };
    // Small: two Chebyshev filters 1 dB down at DC (0.891^2). Large: pi/2 x 0.891.
    const Case cases[] = {{0.001f, 0.7943f, 0.002f},
                          {-0.01f, 0.7943f, 0.003f},
                          {100.0f, 1.395f / 100.0f, 0.0002f},
                          {-1000.0f, 1.40f / 1000.0f, 0.00002f}};
    for (const Case& c : cases)
    {
        auto clipper = std::make_unique<SoftClipper>();
        float block[kBlockSize];
        for (int i = 0; i < 100; ++i)
        {
            // Process works in place, so the constant input has to be written again before each
            // block.
            std::fill(block, block + kBlockSize, c.input);
            clipper->Process(block, kBlockSize, 5);
        }
        EXPECT_NEAR(block[kBlockSize - 1] / c.input, c.expectedRatio, c.tolerance) << c.input;
    }

    // A loud sine never leaves about +-1.5, and other voices keep their own state.
    auto clipper = std::make_unique<SoftClipper>();
    Testing::SineWriter sine(500.0, 44100.0, 50.0f);
    float block[kBlockSize];
    float peak = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        sine.Write(block, kBlockSize);
        clipper->Process(block, kBlockSize, 0);
        for (float x : block)
            peak = std::max(peak, std::fabs(x));
    }
    EXPECT_LT(peak, 1.6f);
    EXPECT_GT(peak, 1.3f);
    // Voice 0 has just handled a loud sine. If voice 1 shared its filter state, silence would come
    // out with a decaying tail instead of exact zeros.
    std::fill(block, block + kBlockSize, 0.0f);
    clipper->Process(block, kBlockSize, 1);
    EXPECT_EQ(block[kBlockSize - 1], 0.0f);
}
