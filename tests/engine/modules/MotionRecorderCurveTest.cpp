#include "engine/modules/EngineMessageQueue.h"
#include "engine/modules/MotionRecorderCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

using namespace TarnixEngine;

namespace {

constexpr int kPoints = MotionRecorderCurve::kPoints;
constexpr int kCurve = 1;

// What the engine does with the reports: queue them for the processor, keep the stop bounds.
struct QueueingReceiver : IAutomationRecorderEvent
{
    EngineMessageQueue queue{200};
    float report[16] = {};

    void OnRecordEvent(int curve) override
    {
        const int32_t message[4] = {0, curve, 0, 0};
        queue.Push(message);
    }
    void OnRecordDone(int curve, int parameter, int curveIndex, float stop) override
    {
        report[curveIndex + 2] = stop;
        const int32_t message[4] = {1, curve, parameter, 0};
        queue.Push(message);
    }
};

struct CurveRig
{
    float data[kPoints];
    GateState gates[kMaxVoices];
    ModulationSignal gateSignals[kMaxVoices];
    QueueingReceiver receiver;
    MotionRecorderCurve curve{kCurve};
    ModulationSignal* output[kMaxVoices];
    bool giveData = true;

    CurveRig()
    {
        for (int p = 0; p < kPoints; ++p)
            data[p] = static_cast<float>(p);
        curve.SetReceiver(&receiver, kCurve);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            gateSignals[v].mKind = SignalKind::Gate;
            gateSignals[v].mGateState = &gates[v];
            curve.Connect(v, &gateSignals[v]);
            output[v] = curve.GetSource(v);
        }
    }

    // One engine block: voice states (playing while the gate is open), the curve, then the
    // block's gate flags are cleared.
    void Block(int count = 1)
    {
        for (int b = 0; b < count; ++b)
        {
            for (int v = 0; v < kMaxVoices; ++v)
                curve.UpdateVoice(v, gates[v].mGate ? kVoicePlaying : kVoiceIdle,
                                  giveData ? data : nullptr);
            curve.Process();
            for (GateState& g : gates)
                g.mRetrigger = g.mReleased = 0;
        }
    }

    std::vector<std::vector<int32_t>> Messages()
    {
        std::vector<std::vector<int32_t>> all;
        int32_t m[4];
        while (receiver.queue.Pop(m))
            all.push_back({m[0], m[1], m[2], m[3]});
        return all;
    }
};

std::unique_ptr<CurveRig> MakeRig()
{
    return std::make_unique<CurveRig>();
}

const double kStep = 1058.4 / 44100.0;  // points per block at speed 1

}  // namespace

TEST(MotionRecorderCurve, SpeedSetsTheTimeToPlayTheWholeCurve)
{
    struct Case
    {
        float x, ratio, seconds;
    };
    for (const Case& c :
         {Case{0.5f, 1.0f, 16.0f}, Case{1.0f, 8.0f, 2.0f}, Case{0.0f, 0.125f, 128.0f}})
    {
        auto rig = MakeRig();
        rig->curve.SetSpeed(c.x);
        EXPECT_FLOAT_EQ(rig->curve.GetSpeedRatio(), c.ratio);
        rig->curve.SetLoop(0.0f);
        rig->gates[2].mGate = 1;
        int blocks = 0;
        while (rig->curve.GetPosition(2) < kPoints - 1 && blocks < 200000)
        {
            rig->Block();
            ++blocks;
        }
        // 383 of the 384 points.
        EXPECT_NEAR(blocks * 44.0 / 44100.0, c.seconds * 383.0 / 384.0, 0.01 * c.seconds) << c.x;
        EXPECT_EQ(rig->output[2]->mData[0], 383.0f);  // held on the last point
    }
}

TEST(MotionRecorderCurve, PlaysBetweenItsBoundsLoopingOrHolding)
{
    struct Case
    {
        float loop, start, stop, amount;
    };
    const Case cases[] = {
        {1.0f, -0.5f, 0.5f, 1.0f},  // points 96 .. 288, looping
        {0.0f, -0.5f, 0.5f, 0.5f},  // stops on point 288
        {0.0f, -1.0f, 1.0f, 2.0f},  // stops on the last point
        {1.0f, 1.0f, 1.0f, 1.0f},   // a start at the very end stays on the last point
        {1.0f, -3.0f, 7.0f, 1.0f},  // bounds beyond the curve are limited to it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "loop " << c.loop << " from " << c.start << " to " << c.stop);
        auto rig = MakeRig();
        rig->curve.SetLoop(c.loop);
        rig->curve.SetBound(0, c.start);
        rig->curve.SetBound(1, c.stop);
        rig->curve.SetAmount(c.amount);
        rig->curve.SetSpeed(1.0f);  // 8 x: 0.192 points per block
        const double start = (std::max(-1.0f, std::min(1.0f, c.start)) + 1.0) * 0.5 * kPoints;
        const double stop = (std::max(-1.0f, std::min(1.0f, c.stop)) + 1.0) * 0.5 * kPoints;

        rig->gates[5].mGate = 1;
        int wraps = 0;
        float previous = -1.0f, lowest = 1e9f, highest = -1.0f;
        for (int b = 0; b < 4500; ++b)  // long enough for two passes
        {
            rig->Block();
            const float position = rig->curve.GetPosition(5);
            if (position < previous)
                ++wraps;
            previous = position;
            lowest = std::min(lowest, position);
            highest = std::max(highest, position);
            // Output: the interpolated point times the amount.
            const int i = std::min(static_cast<int>(position), kPoints - 1);
            const float f = position - static_cast<int>(position);
            const float expected =
                ((1.0f - f) * rig->data[i] + f * rig->data[std::min(i + 1, kPoints - 1)]) *
                c.amount;
            ASSERT_NEAR(rig->output[5]->mData[0], expected, 1e-3) << "block " << b;
        }
        EXPECT_GE(lowest, start - 1e-3);
        EXPECT_LT(highest, std::max(start, stop) + 1e-3);
        if (c.loop > 0.5f)
        {
            EXPECT_GE(wraps, start < stop - 1.0 ? 2 : 0);
        }
        else
        {
            // Held: the output stays on the point at the stop bound (the last point at most).
            const int held = std::min(static_cast<int>(stop), kPoints - 1);
            EXPECT_EQ(rig->output[5]->mData[0], rig->data[held] * c.amount);
        }
    }
}

TEST(MotionRecorderCurve, QuantisingHoldsEachValueForWholeSteps)
{
    struct Case
    {
        float steps;
        int pointsPerStep;  // at the fixed tempo 120
    };
    for (const Case& c :
         {Case{16, 3}, Case{12, 4}, Case{8, 6}, Case{6, 8}, Case{4, 12}, Case{3, 16}, Case{2, 24}})
    {
        auto rig = MakeRig();
        rig->curve.SetQuantize(c.steps);
        rig->curve.SetLoop(0.0f);
        rig->curve.SetSpeed(1.0f);
        rig->gates[0].mGate = 1;
        std::set<float> values;
        for (int b = 0; b < 2100; ++b)  // the whole curve at 0.192 points per block
        {
            rig->Block();
            values.insert(rig->output[0]->mData[0]);
        }
        std::set<float> expected;
        for (int p = 0; p < kPoints; p += c.pointsPerStep)
            expected.insert(static_cast<float>(p));
        EXPECT_EQ(values, expected) << c.steps << " steps";
    }
}

TEST(MotionRecorderCurve, RecordsTheClaimedParameterUntilTheGateCloses)
{
    auto rig = MakeRig();
    for (float& x : rig->data)
        x = 0.25f;            // an earlier take
    rig->gates[0].mGate = 1;  // played for a while: voice 0 stands at point 7
    rig->Block(300);
    rig->gates[0].mGate = 0;
    rig->Block();
    ASSERT_GT(rig->curve.GetPosition(0), 7.0f);

    rig->curve.SetWrite(1.0f);
    EXPECT_EQ(rig->curve.GetWriteState(), MotionRecorderCurve::kArmed);
    rig->curve.RecordParameter(5, 0.9f);  // before the gate: claims the curve for now
    EXPECT_EQ(rig->curve.GetRecordedId(), 5);
    rig->Block(50);
    EXPECT_TRUE(rig->Messages().empty());
    for (float x : rig->data)
        ASSERT_EQ(x, 0.25f) << "nothing is written while only armed";

    rig->gates[0].mGate = 1;
    rig->Block();
    EXPECT_EQ(rig->Messages(), (std::vector<std::vector<int32_t>>{{0, kCurve, 0, 0}}));
    EXPECT_EQ(rig->curve.GetWriteState(), MotionRecorderCurve::kRecording);
    EXPECT_EQ(rig->curve.GetRecordedId(), -1);  // the gate released the early claim

    rig->Block(99);
    const float claimedAt = rig->curve.GetPosition(0);  // 2.4 points in
    rig->curve.RecordParameter(7, 0.8f);                // claims and fills what was recorded so far
    rig->curve.RecordParameter(5, 0.1f);                // not the claimed parameter
    rig->Block(1500);
    const float changedAt = rig->curve.GetPosition(0);
    rig->curve.RecordParameter(7, 0.6f);
    // Run on to 100.5 points and close the gate there.
    const int more = static_cast<int>(std::ceil(100.5 / kStep)) - 1600;
    rig->Block(more);
    const float stoppedAt = rig->curve.GetPosition(0);
    ASSERT_NEAR(stoppedAt, 100.5f, 0.03f);
    rig->gates[0].mGate = 0;
    rig->Block();

    const float stop = 2.0f * stoppedAt / kPoints - 1.0f;
    EXPECT_NEAR(stop, -0.477f, 1e-3);
    EXPECT_EQ(rig->Messages(), (std::vector<std::vector<int32_t>>{{1, kCurve, 7, 0}}));
    EXPECT_FLOAT_EQ(rig->receiver.report[kCurve + 2], stop);
    EXPECT_FLOAT_EQ(rig->curve.GetStopBound(), stop);
    EXPECT_EQ(rig->curve.GetWriteState(), MotionRecorderCurve::kPlayback);
    EXPECT_EQ(rig->curve.GetRecordedId(), -1);
    EXPECT_FALSE(rig->curve.IsRecording());

    for (int p = 0; p < kPoints; ++p)
    {
        float expected;
        if (static_cast<float>(p) < changedAt - 1)
            expected = 0.8f - 0.5f;
        else if (static_cast<float>(p) > changedAt + 1 && p <= 100)
            expected = 0.6f - 0.5f;
        else if (p > 100)
            expected = rig->data[100];  // the rest holds the last recorded point
        else
            continue;  // the point written in the block of the change
        ASSERT_FLOAT_EQ(rig->data[p], expected) << "point " << p;
    }
    EXPECT_LT(claimedAt, changedAt);
}

TEST(MotionRecorderCurve, RecordingRestartsOnANewGateAndEndsAtTheLastPoint)
{
    auto rig = MakeRig();
    rig->curve.SetWrite(1.0f);
    rig->gates[0].mGate = 1;
    rig->Block(200);
    EXPECT_NEAR(rig->curve.GetPosition(0), 200 * kStep, 1e-3);

    rig->gates[3].mGate = 1;  // a second voice starts
    rig->Block();
    EXPECT_NEAR(rig->curve.GetPosition(0), kStep, 1e-6);
    EXPECT_EQ(rig->Messages(),
              (std::vector<std::vector<int32_t>>{{0, kCurve, 0, 0}, {0, kCurve, 0, 0}}));

    // Held to the end of the curve: finished there, with no parameter claimed.
    rig->curve.RecordParameter(9, 0.75f);
    rig->Block(16500);
    EXPECT_EQ(rig->curve.GetWriteState(), MotionRecorderCurve::kPlayback);
    EXPECT_EQ(rig->Messages(), (std::vector<std::vector<int32_t>>{{1, kCurve, 9, 0}}));
    EXPECT_FLOAT_EQ(rig->curve.GetStopBound(), 1.0f);
    EXPECT_FLOAT_EQ(rig->data[kPoints - 1], 0.25f);
}

TEST(MotionRecorderCurve, DisarmingLeavesTheCurveAlone)
{
    auto rig = MakeRig();
    rig->curve.SetWrite(1.0f);
    rig->gates[0].mGate = 1;
    rig->Block(100);
    rig->Messages();
    rig->curve.SetWrite(0.0f);  // back to playback without a report
    std::vector<float> before(rig->data, rig->data + kPoints);
    rig->curve.RecordParameter(4, 0.1f);
    rig->Block(100);
    rig->gates[0].mGate = 0;
    rig->Block();
    EXPECT_TRUE(rig->Messages().empty());
    EXPECT_EQ(std::vector<float>(rig->data, rig->data + kPoints), before);
}

TEST(MotionRecorderCurve, SilenceInactivityMissingDataAndTrails)
{
    auto rig = MakeRig();
    EXPECT_EQ(rig->curve.GetTrailPeriod(), 200);
    rig->curve.SetBound(0, -0.5f);
    rig->gates[4].mGate = 1;
    rig->Block(201);
    float* trail = rig->curve.GetTrail() + 4 * MotionRecorderCurve::kTrailLength;
    EXPECT_EQ(trail[0], 96.0f + 4.0f);  // sampled after the 201st block: 96 + 201 x 0.024
    EXPECT_GT(rig->output[4]->mData[0], 0.0f);

    // Motion recorder off: playing voices output 0.
    rig->curve.Silence();
    EXPECT_EQ(rig->output[4]->mData[0], 0.0f);

    // No curve data yet: nothing moves.
    const float position = rig->curve.GetPosition(4);
    rig->giveData = false;
    rig->Block(10);
    EXPECT_EQ(rig->curve.GetPosition(4), position);

    // Without consumers the curve rests and its outputs are cleared once.
    rig->giveData = true;
    rig->Block();
    for (int v = 0; v < kMaxVoices; ++v)
        rig->curve.ReleaseSource();
    EXPECT_FALSE(rig->curve.IsActive());
    EXPECT_EQ(rig->output[4]->mData[0], 0.0f);
    const float resting = rig->curve.GetPosition(4);
    rig->Block(10);
    EXPECT_EQ(rig->curve.GetPosition(4), resting);

    // A voice that stops playing loses its trail.
    rig->curve.GetSource(4);
    rig->gates[4].mGate = 0;
    rig->Block();
    for (int t = 0; t < MotionRecorderCurve::kTrailLength; ++t)
        EXPECT_EQ(trail[t], 0.0f);
}

// Offered values beyond a parameter's range (or not numbers) are recorded as the nearest end
// of the point range, both when a claim fills the points so far and point by point.
TEST(MotionRecorderCurve, RecordedPointsStayWithinTheirRange)
{
    auto rig = MakeRig();
    rig->curve.SetWrite(1.0f);
    rig->gates[0].mGate = 1;
    rig->Block(100);
    rig->curve.RecordParameter(3, 1.0e9f);  // claims and fills points 0..2
    rig->Block(100);
    rig->curve.RecordParameter(3, std::nanf(""));
    rig->Block(100);
    rig->curve.RecordParameter(3, -1.0e9f);
    rig->Block(100);
    rig->gates[0].mGate = 0;
    rig->Block();

    // 2.4 points per 100 blocks: 1e9 covers points 0..4, NaN 5..7, -1e9 the rest.
    const struct
    {
        int from, to;
        float point;
    } spans[] = {{0, 4, 0.5f}, {5, kPoints - 1, -0.5f}};
    for (const auto& span : spans)
        for (int p = span.from; p <= span.to; ++p)
            ASSERT_EQ(rig->data[p], span.point) << "point " << p;
    for (float point : rig->data)
        ASSERT_TRUE(point >= -0.5f && point <= 0.5f) << point;
}
