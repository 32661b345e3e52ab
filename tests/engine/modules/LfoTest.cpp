/*
 * Steps an LFO block by block and compares the single value it leaves per block with results
 * worked out from formulas. A rig owns the sine table and the LFO, sends the commands and gathers
 * the output; the tests turn those values into periods, ranges, rates and amplitudes. Settings,
 * routes and held voices are set before the run, since the expected values count from its first
 * block.
 */
#include "engine/modules/Lfo.h"

#include "ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace TarnixEngine;
using Testing::TestSignal;

namespace {

constexpr double kBlockSeconds = kBlockSize / 44100.0;

// The engine's LFO at 44.1 kHz with the engine's sine table, held by one consumer.
class LfoRig
{
public:
    // The table is filled before Init, because the command hands over a pointer into it. GetSource
    // registers the rig as the consumer that ReleaseSource takes away again in the last test.
    LfoRig() : mTable(std::make_unique<SineTable>()), mLfo(std::make_unique<Lfo>())
    {
        BuildSineTable(*mTable);
        LfoCommand command;
        command.mSineTable = mTable->mValue;
        command.mSineTableLength = SineTable::kSize;
        EXPECT_EQ(mLfo->Init(command, Lfo::kCommandVoiceCount, 44100), 0);
        mLfo->SetSampleRate(44100.0f);
        mOutput = mLfo->GetSource();
    }

    Lfo& Module() { return *mLfo; }

    // All five settings travel in one command, so a call that names only waveform and rate also
    // sends sync 0, tempo 120 and division 1.
    void Set(int waveform, float rate, int sync = 0, float tempo = 120.0f, float division = 1.0f)
    {
        LfoCommand command;
        command.mWaveform = waveform;
        command.mRate = rate;
        command.mSync = sync;
        command.mTempo = tempo;
        command.mDivision = division;
        mLfo->HandleCommand(command, Lfo::kCommandSettings);
    }

    void Hold(int voice, bool held)
    {
        LfoCommand command;
        command.mVoice = voice;
        command.mState = held ? kVoicePlaying : kVoiceIdle;
        mLfo->HandleCommand(command, Lfo::kCommandVoiceState);
    }

    // Slot -1 must hold the previous block's value, and 0 before the first block. A second call on
    // the same rig would expect that 0 again, so gather a whole run in one call.
    std::vector<float> Run(int blocks)
    {
        std::vector<float> values;
        for (int b = 0; b < blocks; ++b)
        {
            mLfo->Process();
            EXPECT_EQ(mOutput->mData[-1], values.empty() ? 0.0f : values.back());
            values.push_back(mOutput->mData[0]);
        }
        return values;
    }

private:
    std::unique_ptr<SineTable> mTable;
    std::unique_ptr<Lfo> mLfo;
    ModulationSignal* mOutput = nullptr;
};

// Rate measured from the sine: block k (from 1) sits at phase 2 pi rate k dt.
void ExpectSineRate(const std::vector<float>& values, double rate, double amplitude = 1.0)
{
    // The stride spreads the checks over the run: 140 values give a stride of 20 and k = 1, 21 up
    // to 121. With 1 to 6 values the stride would be 0 and the loop would not end.
    for (size_t k = 1; k <= values.size(); k += values.size() / 7)
    {
        const double expected =
            amplitude * std::sin(2.0 * M_PI * rate * static_cast<double>(k) * kBlockSeconds);
        EXPECT_NEAR(values[k - 1], expected, 1e-3 * amplitude + 1e-3 * std::fabs(expected))
            << "rate " << rate << " block " << k;
    }
}

// Each waveform runs for 6 s at 2 Hz, about twelve periods, and is timed by an event in its shape,
// such as a saw's jump or a sine's upward zero crossing. Noise changes with each block, so its
// interval is one block.
TEST(Lfo, EveryWaveformHasItsPeriodAndRange)
{
    using Event = std::function<bool(float previous, float current)>;
    struct Case
    {
        int waveform;
        float low, high;
        double eventSeconds;  // time between successive events
        Event event;
        int direction;  // sign of the ramp's slow steps, 0 when not a ramp
    };
    const double period = 0.5;
    const Case cases[] = {
        {Lfo::kWaveSine, -1.0f, 1.0f, period, [](float p, float c) { return p < 0 && c >= 0; }, 0},
        {Lfo::kWaveSquare, 0.0f, 1.0f, period, [](float p, float c) { return p == 0 && c == 1; },
         0},
        {Lfo::kWaveSawUp, -1.0f, 1.0f, period, [](float p, float c) { return c < p - 1.0f; }, 1},
        {Lfo::kWaveSawDown, -1.0f, 1.0f, period, [](float p, float c) { return c > p + 1.0f; }, -1},
        {Lfo::kWaveTriangle, -1.0f, 1.0f, period, [](float p, float c) { return p < 0 && c >= 0; },
         0},
        {Lfo::kWaveNoise, 0.0f, 1.0f, kBlockSeconds, [](float p, float c) { return p != c; }, 0},
        {Lfo::kWaveSampleAndHold, 0.0f, 1.0f, period, [](float p, float c) { return p != c; }, 0},
    };
    for (const Case& c : cases)
    {
        LfoRig rig;
        rig.Set(c.waveform, 1.0f / static_cast<float>(period));
        const std::vector<float> v = rig.Run(static_cast<int>(6.0 / kBlockSeconds));
        std::vector<size_t> events;
        int rising = 0, falling = 0;
        for (size_t i = 1; i < v.size(); ++i)
        {
            if (c.event(v[i - 1], v[i]))
                events.push_back(i);
            // Leaves out a saw's jump of nearly 2 but counts its ramp, about 2 / 501 = 0.004 per
            // block. Equal neighbours count as falling, which does not matter where the direction
            // is 0.
            if (std::fabs(v[i] - v[i - 1]) < 0.1f)
                (v[i] > v[i - 1] ? rising : falling) += 1;
        }
        // Ends the test before front() and back() are read from an empty list or the divisor below
        // becomes 0.
        ASSERT_GE(events.size(), 5u) << c.waveform;
        const double seconds = static_cast<double>(events.back() - events.front()) * kBlockSeconds /
                               static_cast<double>(events.size() - 1);
        EXPECT_NEAR(seconds, c.eventSeconds, 0.001) << c.waveform;

        // Ramps may pass their ends by less than one block's step before they turn.
        const bool random = c.waveform == Lfo::kWaveNoise || c.waveform == Lfo::kWaveSampleAndHold;
        const float slack = (random || c.waveform == Lfo::kWaveSquare) ? 0.0f : 0.01f;
        const auto [low, high] = std::minmax_element(v.begin() + events.front(), v.end());
        EXPECT_GE(*low, c.low - slack) << c.waveform;
        EXPECT_LE(*high, c.high + slack) << c.waveform;
        // Random values need not touch their ends: sample and hold draws only about twelve values
        // in 6 s.
        const float reach = random ? 0.3f : 0.01f;
        EXPECT_LT(*low, c.low + reach) << c.waveform;
        EXPECT_GT(*high, c.high - reach) << c.waveform;
        if (c.waveform == Lfo::kWaveSquare)
        {
            EXPECT_TRUE(
                std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f || x == 1.0f; }));
        }
        if (c.direction != 0)
        {
            EXPECT_EQ(c.direction > 0, rising > falling) << c.waveform;
        }
    }
}

// The synced rows carry a rate of 3 that must have no effect. 120 BPM is 2 beats per second, so
// division 2 gives 4 Hz and division -2 gives 1 Hz. Each run covers about one cycle.
TEST(Lfo, FreeAndTempoSyncedRates)
{
    struct Case
    {
        float rate;
        int sync;
        float tempo, division;
        double hz;
    };
    const Case cases[] = {
        {0.1f, 0, 120.0f, 1.0f, 0.1},   // one cycle every 10 s
        {3.0f, 1, 120.0f, 2.0f, 4.0},   // two steps per beat at 120 BPM
        {3.0f, 1, 120.0f, -2.0f, 1.0},  // two beats per step
        {3.0f, 1, 90.0f, 1.0f, 1.5},
    };
    for (const Case& c : cases)
    {
        LfoRig rig;
        rig.Set(Lfo::kWaveSine, c.rate, c.sync, c.tempo, c.division);
        ExpectSineRate(rig.Run(static_cast<int>(1.0 / c.hz / kBlockSeconds)), c.hz);
    }
}

// The base rate is 1 Hz, so the factor is also the expected frequency: 256 to the power of the
// summed routes over the held voices. A sum of 1 over two voices gives 256^0.5 = 16. The route of
// a voice that is not held still counts in the sum.
TEST(Lfo, RateModulationIsAveragedOverHeldVoices)
{
    struct Case
    {
        float voice0, voice1;
        bool hold0, hold1;
        double factor;
    };
    const Case cases[] = {
        {1.0f, 0.0f, false, false, 256.0},  // nobody held: the sum is not divided
        {-1.0f, 0.0f, false, false, 1.0 / 256.0},
        {1.0f, 0.0f, true, true, 16.0},    // averaged over two held voices
        {0.5f, 0.5f, true, false, 256.0},  // one held voice, both routes summed
    };
    for (const Case& c : cases)
    {
        LfoRig rig;
        rig.Set(Lfo::kWaveSine, 1.0f);
        TestSignal route0(1, c.voice0), route1(1, c.voice1);
        EXPECT_EQ(rig.Module().Connect(Lfo::kInputRate, route0.Get(), 0, 18), 0);
        EXPECT_EQ(rig.Module().Connect(Lfo::kInputRate, route1.Get(), 1, 18), 0);
        rig.Hold(0, c.hold0);
        rig.Hold(1, c.hold1);
        ExpectSineRate(rig.Run(140), c.factor);
    }
}

// Both LFOs run in step, so the ratio of their samples is the amplitude alone. Each block keeps
// about 0.883 of the remaining distance to 0.001. At 1 Hz, 120 blocks are about an eighth of a
// cycle, so the reference does not return to zero and can be divided by.
TEST(Lfo, AmountModulationFadesInWithEightMillisecondSmoothing)
{
    LfoRig plain, modulated;
    plain.Set(Lfo::kWaveSine, 1.0f);
    modulated.Set(Lfo::kWaveSine, 1.0f);
    TestSignal route(1, -1.0f);  // 10^-3
    EXPECT_EQ(modulated.Module().Connect(Lfo::kInputAmount, route.Get(), 9, 35), 0);
    const std::vector<float> reference = plain.Run(120);
    const std::vector<float> scaled = modulated.Run(120);
    const double keep = std::exp(-kBlockSeconds / 0.008);
    for (int k : {1, 2, 8, 30, 119})
    {
        const double amplitude = 0.001 + 0.999 * std::pow(keep, k);
        EXPECT_NEAR(scaled[k - 1] / reference[k - 1], amplitude, amplitude * 1e-4) << k;
    }
}

TEST(Lfo, StopsWithItsLastConsumerAndClearsOnce)
{
    LfoRig rig;
    rig.Set(Lfo::kWaveSquare, 20.0f);
    rig.Run(40);
    // Drops the rig's own consumer. The GetSource and ReleaseSource pair below raises the count to
    // one and back to none, so Process runs without a consumer.
    rig.Module().ReleaseSource();
    TestSignal probe;
    ModulationSignal* out = rig.Module().GetSource();
    rig.Module().ReleaseSource();
    rig.Module().Process();
    EXPECT_EQ(out->mData[0], 0.0f);
    EXPECT_EQ(out->mData[-1], 0.0f);

    for (int key = 0; key < kInputSlots; ++key)
        EXPECT_EQ(rig.Module().Connect(Lfo::kInputAmount, probe.Get(), 3, key), 0);
    EXPECT_EQ(rig.Module().Connect(Lfo::kInputAmount, probe.Get(), 3, 7), 1);
    EXPECT_EQ(rig.Module().Connect(82, probe.Get(), 3, 7), 1);
}

}  // namespace
