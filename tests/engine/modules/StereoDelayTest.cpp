/*
 * Checks a stereo delay through its commands and its rendered samples: target times and feedback,
 * echo positions and levels, and the crossfade that follows a time change. A small rig sets the
 * delay up at 44.1 kHz, turns settings into commands and renders whole blocks from a per-frame
 * input function. The tests that render audio change the settings first, let the crossfade finish,
 * and then compare the output with lags counted in whole samples, so they depend on how the delay
 * cuts a time down to samples.
 */
#include "engine/modules/StereoDelay.h"
#include "engine/types/EngineTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace TarnixEngine;

namespace {

struct DelayRig
{
    StereoDelay delay;
    DelayRig() { EXPECT_EQ(delay.Init(44100, kBlockSize), 0); }

    // `code` picks the side; the command's other fields keep their defaults.
    void Side(int code, float ms, float feedback)
    {
        StereoDelayCommand command;
        command.mTime = ms;
        command.mFeedback = feedback;
        delay.HandleCommand(command, code);
    }
    void Wet(float wet)
    {
        StereoDelayCommand command;
        command.mWetLevel = wet;
        delay.HandleCommand(command, StereoDelay::kSetWet);
    }
    // Runs whole blocks; the input of frame t (counted from this call) comes from `in`.
    template <typename Input>
    void Run(int blocks, Input in, std::vector<float>* left = nullptr,
             std::vector<float>* right = nullptr)
    {
        // The buffers start uninitialised, so `in` has to write both samples of each frame.
        float l[kBlockSize], r[kBlockSize];
        for (int b = 0; b < blocks; ++b)
        {
            for (int k = 0; k < kBlockSize; ++k)
                in(b * kBlockSize + k, l[k], r[k]);
            // Input and output share the same buffers, so the runs also exercise in-place
            // processing.
            delay.Process(l, r, l, r, kBlockSize);
            if (left)
                left->insert(left->end(), l, l + kBlockSize);
            if (right)
                right->insert(right->end(), r, r + kBlockSize);
        }
    }
};

void Silence(int, float& l, float& r)
{
    l = r = 0.0f;
}

}  // namespace

TEST(StereoDelay, TimeAndFeedbackTargetsFollowTheCommand)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int sync;
        float tempo;
        float factor;
        float time;
        float feedback;
        float expectedTime;
        float expectedFeedback;
    };
    // A synced time is 60000 / tempo ms per beat, multiplied by a positive factor or divided by
    // the size of a negative one: at 120 a beat is 500 ms, so 0.5 gives 250 and -3 gives 166.67.
    // Results are held within 0 to 5000 ms and -0.99 to 0.99; a NaN time lands on the upper limit,
    // a NaN feedback on 0.
    const Case cases[] = {
        {0, 120.0f, 1.0f, 350.0f, 0.5f, 350.0f, 0.5f},
        {1, 120.0f, 0.5f, 350.0f, 1.0f, 250.0f, 0.99f},         // half a beat; feedback limited
        {1, 120.0f, -3.0f, 350.0f, 0.2f, 500.0f / 3.0f, 0.2f},  // a beat over three
        {1, 60.0f, 20.0f, 350.0f, 0.2f, 5000.0f, 0.2f},         // twenty beats: at most 5 s
        {1, 0.0f, 2.0f, 300.0f, 0.2f, 300.0f, 0.2f},            // no tempo: the free time
        {0, 120.0f, 1.0f, 9000.0f, -2.0f, 5000.0f, -0.99f},
        {0, 120.0f, 1.0f, nan, nan, 5000.0f, 0.0f},
        {0, 120.0f, 1.0f, -10.0f, 0.2f, 0.0f, 0.2f},
    };
    for (const Case& c : cases)
    {
        StereoDelay delay;
        ASSERT_EQ(delay.Init(44100, kBlockSize), 0);
        StereoDelayCommand command;
        command.mTempoSync = c.sync;
        command.mTempo = c.tempo;
        command.mTempoFactor = c.factor;
        command.mTime = c.time;
        command.mFeedback = c.feedback;
        delay.HandleCommand(command, StereoDelay::kSetRight);
        EXPECT_NEAR(delay.GetTimeRightTarget(), c.expectedTime, 1e-3) << c.time << " " << c.factor;
        EXPECT_FLOAT_EQ(delay.GetFeedbackRightTarget(), c.expectedFeedback) << c.feedback;
        // 1000 ms is the target that Init leaves behind.
        EXPECT_EQ(delay.GetTimeLeftTarget(), 1000.0f);  // the other side is untouched
        delay.HandleCommand(command, 99);               // unknown codes do nothing
    }
}

TEST(StereoDelay, EchoesRepeatAtTheirTimeWithTheFeedbackRatio)
{
    // Reads come before the push, so an echo period is one sample more than the read position.
    struct Case
    {
        float leftMs, rightMs, leftFeedback, rightFeedback, wet;
        bool pulseRight;
        int leftPeriod, rightPeriod;
    };
    // 10 ms is 441 samples, so echoes come 442 apart; 23 ms is 1014.3 samples, cut to 1014, which
    // gives 1015. At 5 s the period is 220500, not 220501, so the limit there holds for the period
    // itself.
    const Case cases[] = {
        {10.0f, 23.0f, 0.5f, 0.8f, 1.0f, true, 442, 1015},
        {10.0f, 10.0f, 0.9f, 0.0f, 0.5f, false, 442, 442},      // nothing enters on the right
        {5000.0f, 1.0f, 0.99f, 0.0f, 1.0f, false, 220500, 45},  // the longest time is 5 s
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.leftMs << " / " << c.rightMs << " ms");
        DelayRig rig;
        rig.Side(StereoDelay::kSetLeft, c.leftMs, c.leftFeedback);
        rig.Side(StereoDelay::kSetRight, c.rightMs, c.rightFeedback);
        rig.Wet(c.wet);
        // Silence keeps the delay line at zero, which leaves the pulse below as the sole source of
        // echoes.
        rig.Run(40, Silence);  // the crossfade to the new times completes
        ASSERT_EQ(rig.delay.GetTimeLeft(), rig.delay.GetTimeLeftTarget());

        const int leftPeriod = c.leftPeriod;
        const int rightPeriod = c.rightPeriod;
        const int echoes = 3;
        // Leaves room for three echoes of the slower side; the faster side gets more. In the first
        // case 3145 frames hold three right echoes and seven left ones.
        const int length = std::max(leftPeriod, rightPeriod) * echoes + 100;
        std::vector<float> left, right;
        rig.Run((length + kBlockSize - 1) / kBlockSize,
                [&](int t, float& l, float& r) {
                    l = t == 0 ? 1.0f : 0.0f;
                    r = (t == 0 && c.pulseRight) ? 1.0f : 0.0f;
                },
                &left, &right);

        // Frame 0 carries just the dry share, since no echo can have arrived yet; the echo check
        // below therefore starts at frame 1.
        EXPECT_FLOAT_EQ(left[0], 1.0f - c.wet);
        std::vector<std::pair<int, float>> expectLeft, expectRight;
        // The first echo has not passed through the feedback, hence the exponent e - 1. With
        // feedback 0, pow(0, 0) is 1 and higher powers are 0, so one audible echo is expected.
        for (int e = 1; e * leftPeriod < length; ++e)
            expectLeft.emplace_back(e * leftPeriod, c.wet * std::pow(c.leftFeedback, e - 1));
        for (int e = 1; c.pulseRight && e * rightPeriod < length; ++e)
            expectRight.emplace_back(e * rightPeriod, c.wet * std::pow(c.rightFeedback, e - 1));
        auto check = [](const std::vector<float>& y, const std::vector<std::pair<int, float>>& echo,
                        const char* side) {
            // Must stay exactly 0, so even a trace of the other side or of a neighbouring sample
            // fails the test.
            double elsewhere = 0.0;
            for (int t = 1; t < static_cast<int>(y.size()); ++t)
            {
                auto hit =
                    std::find_if(echo.begin(), echo.end(),
                                 [t](const std::pair<int, float>& e) { return e.first == t; });
                if (hit != echo.end())
                    EXPECT_NEAR(y[t], hit->second, 1e-5) << side << " echo at " << t;
                else
                    elsewhere += std::fabs(y[t]);
            }
            EXPECT_EQ(elsewhere, 0.0) << side;
        };
        check(left, expectLeft, "left");
        check(right, expectRight, "right");
    }
}

TEST(StereoDelay, TimeChangeCrossfadesFromTheOldTapToTheNew)
{
    DelayRig rig;
    rig.Side(StereoDelay::kSetLeft, 5.0f, 0.0f);
    rig.Side(StereoDelay::kSetRight, 5.0f, 0.0f);
    // Each input sample equals its own frame number, so an output value reveals the lag it was
    // read at. Run counts frames from 0 on each call; the offset keeps the ramp continuous across
    // calls.
    auto ramp = [](int offset) {
        return [offset](int t, float& l, float& r) { l = r = static_cast<float>(t + offset); };
    };
    int now = 0;
    rig.Run(40, ramp(now));
    now += 40 * kBlockSize;
    ASSERT_EQ(rig.delay.GetCrossfade(), 1.0f);

    rig.Side(StereoDelay::kSetLeft, 10.0f, 0.0f);
    // 5 ms is 220.5 samples, cut to 220, so the old lag is 221; the new one is 442.
    const int oldLag = static_cast<int>(5.0f * 44.1f) + 1;  // whole samples, read before push
    const int newLag = static_cast<int>(10.0f * 44.1f) + 1;
    // Step of a per-sample exponential approach with a 3 ms time constant, about 0.0075.
    const double c = 1.0 - std::exp(-1.0 / (3.0 * 44.1f));
    double expected = 0.0;
    int blocks = 0;
    // The block limit ends the loop if the new time is never taken over.
    while (rig.delay.GetTimeLeft() != 10.0f && blocks < 100)
    {
        std::vector<float> left, right;
        rig.Run(1, ramp(now), &left, &right);
        for (int k = 0; k < kBlockSize; ++k)
        {
            const double t = now + k;
            const double oldTap = t - oldLag;
            const double newTap = t - newLag;
            expected += (1.0 - expected) * c;
            // Solves out = old + mix * (new - old) for mix. The taps are 221 apart, so an output
            // 22.1 below the old tap means a mix of 0.1.
            const double mix = (oldTap - left[k]) / (oldTap - newTap);
            ASSERT_NEAR(mix, expected, 2e-4) << "block " << blocks << " frame " << k;
            ASSERT_NEAR(right[k], t - oldLag, 1e-3) << "the right side did not move";
        }
        now += kBlockSize;
        ++blocks;
    }
    // The switch to the new time comes after the block in which the crossfade passed 0.99.
    EXPECT_GT(expected, 0.99);
    // Divides one block of steps back out to get the crossfade at the end of the previous block,
    // which must still be below 0.99; otherwise the switch came a block late.
    EXPECT_LT(1.0 - (1.0 - expected) / std::pow(1.0 - c, kBlockSize), 0.99);
    EXPECT_EQ(rig.delay.GetCrossfade(), 1.0f);

    std::vector<float> left;
    rig.Run(1, ramp(now), &left);
    // Exact comparison works because a single tap at a whole-sample lag returns integers that a
    // float holds exactly.
    for (int k = 0; k < kBlockSize; ++k)
        EXPECT_EQ(left[k], static_cast<float>(now + k - newLag));
}
