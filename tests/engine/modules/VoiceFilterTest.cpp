/*
 * Checks a per-voice low-pass filter by its response: gain at DC and for sines, slope, cutoff
 * control, self-oscillation, cutoff limits and the handling of connections. The rig plays one
 * voice with drift switched off, so results are repeatable, and pulls one input block per Process
 * call. Many checks compare two filters or two frequencies instead of absolute levels, which
 * cancels gain the test is not about. The last test covers when a block is rendered at all, which
 * depends on the voice state and on the number of consumers of the outputs.
 */
#include "engine/modules/VoiceFilter.h"

#include "ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace TarnixEngine;
using Testing::SineWriter;
using Testing::TestSignal;

namespace {

constexpr int kVoice = 2;

// One filter voice, playing, fed by a hand-built audio input; drift off unless asked.
class FilterRig
{
public:
    // The same command object is reused, so the voice set for the state command also goes out with
    // the drift command. Taking the source here registers the rig as one consumer, without which
    // nothing would be rendered.
    explicit FilterRig(float sampleRate, float cutoff = 1000.0f, float emphasis = 0.0f)
        : mSampleRate(sampleRate), mFilter(std::make_unique<VoiceFilter>())
    {
        VoiceFilterCommand command;
        EXPECT_EQ(mFilter->Init(command, 0, 44100), 0);
        mFilter->SetSampleRate(sampleRate);
        mOutput = mFilter->GetSource(kVoice);
        command.mVoice = kVoice;
        command.mState = kVoicePlaying;
        mFilter->HandleCommand(command, VoiceFilter::kCommandVoiceState);
        command.mDriftAmount = 0.0f;
        mFilter->HandleCommand(command, VoiceFilter::kCommandDrift);
        SetCutoff(cutoff, emphasis);
        mFilter->Connect(VoiceFilter::kInputAudio, mAudio.Get(), kVoice, 9);
    }

    VoiceFilter& Filter() { return *mFilter; }
    float* Input() { return mAudio.Block(); }

    // Cutoff and emphasis share one command, so changing one means passing the other again.
    void SetCutoff(float cutoff, float emphasis)
    {
        VoiceFilterCommand command;
        command.mVoice = kVoice;
        command.mCutoff = cutoff;
        command.mEmphasis = emphasis;
        mFilter->HandleCommand(command, VoiceFilter::kCommandCutoff);
    }

    // Renders `blocks` blocks of the input that `write` produces; returns every output sample.
    template <typename Writer>
    std::vector<float> Run(int blocks, Writer&& write)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            write(mAudio.Block());
            mFilter->Process();
            out.insert(out.end(), mOutput->mData, mOutput->mData + kBlockSize);
        }
        return out;
    }

    // Steady-state gain for a sine of `frequency`, measured over the last half second.
    double SineGain(double frequency)
    {
        // The tiny amplitude makes this a small-signal gain, away from the level limiting that
        // shows in self-oscillation.
        SineWriter sine(frequency, mSampleRate, 0.001f);
        // As many blocks as fit into one second; the first half is left for the filter to settle.
        const int blocks = static_cast<int>(mSampleRate / kBlockSize);
        const std::vector<float> out = Run(blocks, [&](float* b) { sine.Write(b, kBlockSize); });
        return Testing::PeakOf(out, out.size() / 2) / 0.001;
    }

private:
    float mSampleRate;
    std::unique_ptr<VoiceFilter> mFilter;
    TestSignal mAudio;
    ModulationSignal* mOutput = nullptr;
};

TEST(VoiceFilter, DcGainAtEachOversamplingFactor)
{
    struct Case
    {
        float sampleRate;
        int factor;
        double gain;
    };
    // 145.68 x 0.025 at single rate; each Chebyshev filter of the pair costs 1 dB.
    const Case cases[] = {{44100.0f, 4, 3.642 * 0.8913 * 0.8913},
                          {96000.0f, 2, 3.642 * 0.8913 * 0.8913},
                          {192000.0f, 1, 3.642}};
    for (const Case& c : cases)
    {
        FilterRig rig(c.sampleRate);
        EXPECT_EQ(rig.Filter().OversamplingFactor(), c.factor);
        const std::vector<float> out =
            rig.Run(1000, [](float* b) { std::fill(b, b + kBlockSize, 0.001f); });
        EXPECT_NEAR(out.back() / 0.001, c.gain, c.gain * 0.002) << c.sampleRate;
    }
}

TEST(VoiceFilter, FallsTwentyFourDecibelsPerOctaveAboveTheCutoff)
{
    for (float sampleRate : {44100.0f, 96000.0f})
    {
        // Both probes lie three and four octaves above the cutoff, where four poles have nearly
        // reached their final slope. Separate filters keep one measurement's state out of the
        // other.
        FilterRig low(sampleRate, 250.0f), high(sampleRate, 250.0f);
        const double slope = Testing::Decibels(high.SineGain(4000.0) / low.SineGain(2000.0));
        EXPECT_NEAR(slope, -24.0, 1.0) << sampleRate;
    }
}

TEST(VoiceFilter, EveryCutoffControlMovesTheCutoffInSemitones)
{
    enum Control
    {
        CutoffInHz,
        BlockRoute,
        SampleRoute,
        Envelope,
        Wheel,
    };
    struct Case
    {
        Control control;
        float semitones;
    };
    const Case cases[] = {{CutoffInHz, 12.0f},  {BlockRoute, 12.0f}, {BlockRoute, -12.0f},
                          {SampleRoute, 12.0f}, {Envelope, 12.0f},   {Wheel, 12.0f}};
    // Reference with no modulation connected; the shifts below are relative to it.
    const double base = FilterRig(44100.0f, 400.0f).SineGain(4000.0);
    for (const Case& c : cases)
    {
        FilterRig rig(44100.0f, 400.0f);
        // The two route cases differ in this first argument alone, which selects the kind of
        // signal, and so share one branch below.
        TestSignal control(c.control == BlockRoute ? 1 : 0);
        VoiceFilterCommand command;
        command.mVoice = kVoice;
        switch (c.control)
        {
        case CutoffInHz:
            rig.SetCutoff(400.0f * std::pow(2.0f, c.semitones / 12.0f), 0.0f);
            break;
        case BlockRoute:
        case SampleRoute:
            // A route value of 1 is worth 108 semitones, so 12 semitones need 0.111.
            control.Fill(c.semitones / 108.0f);
            EXPECT_EQ(rig.Filter().Connect(VoiceFilter::kInputCutoffRoute, control.Get(), kVoice,
                                           18),
                      0);
            break;
        case Envelope:
            control.Fill(c.semitones / 108.0f);
            command.mEnvelopeAmount = 1.0f;  // 108 semitones per unit
            rig.Filter().HandleCommand(command, VoiceFilter::kCommandEnvelopeAmount);
            rig.Filter().Connect(VoiceFilter::kInputEnvelope, control.Get(), kVoice, 7);
            break;
        case Wheel:
            control.Fill(1.0f);
            // Full depth is worth 60 semitones, so 12 semitones with the wheel fully up become a
            // depth of -0.2.
            command.mWheelDepth = -c.semitones / 60.0f;  // the engine sends the depth negated
            rig.Filter().HandleCommand(command, VoiceFilter::kCommandWheelDepth);
            rig.Filter().Connect(VoiceFilter::kInputWheel, control.Get(), kVoice, 10);
            break;
        }
        // Four poles far above the cutoff: 24 dB per octave of cutoff shift.
        const double shift = Testing::Decibels(rig.SineGain(4000.0) / base);
        // One octave is 12 semitones and 24 dB, so each semitone counts for 2 dB. The margin
        // allows for 4 kHz being only five times the raised cutoff of 800 Hz, where the slope is
        // not quite at its limit.
        EXPECT_NEAR(shift, 2.0 * c.semitones, 1.5) << c.control << " " << c.semitones;
    }
}

TEST(VoiceFilter, SelfOscillatesNearTheCutoffAtHighEmphasis)
{
    // The input stays at zero, so the sound has to come from the filter itself at this emphasis.
    FilterRig rig(44100.0f, 1000.0f, 5.0f);
    const std::vector<float> out =
        rig.Run(2000, [](float* b) { std::fill(b, b + kBlockSize, 0.0f); });
    // Only the second half counts, after the oscillation has had time to build up.
    const size_t from = out.size() / 2;
    int crossings = 0;
    // One upward zero crossing per cycle, so crossings per second is the frequency. The loop
    // starts one past `from` because it looks at the sample before.
    for (size_t i = from + 1; i < out.size(); ++i)
        crossings += (out[i - 1] < 0.0f && out[i] >= 0.0f) ? 1 : 0;
    const double seconds = static_cast<double>(out.size() - from) / 44100.0;
    EXPECT_NEAR(crossings / seconds, 1000.0, 100.0);
    EXPECT_GT(Testing::PeakOf(out, from), 0.5f);

    // A rate change clears the ringing at once; without emphasis no noise reaches the input.
    rig.Filter().SetSampleRate(44100.0f);
    rig.SetCutoff(1000.0f, 0.0f);
    const std::vector<float> silent =
        rig.Run(10, [](float* b) { std::fill(b, b + kBlockSize, 0.0f); });
    for (float x : silent)
        ASSERT_EQ(x, 0.0f);
}

TEST(VoiceFilter, CutoffIsConfinedBetweenTwentyHertzAndAnEighthOfTheFilterRate)
{
    struct Case
    {
        float sampleRate, cutoff, semitones, equivalentCutoff;
    };
    // The upper limit follows the oversampled rate: 176400 / 8 = 22050 and 192000 / 8 = 24000.
    // Raising 1000 Hz by 200 semitones would reach about 100 MHz, and lowering it as far about
    // 0.01 Hz, so both end on a limit.
    const Case cases[] = {
        {44100.0f, 1000.0f, 200.0f, 22050.0f}, {44100.0f, 30000.0f, 0.0f, 22050.0f},
        {96000.0f, 1000.0f, 130.0f, 24000.0f}, {44100.0f, 1000.0f, -200.0f, 20.0f},
        {44100.0f, 5.0f, 0.0f, 20.0f},
    };
    for (const Case& c : cases)
    {
        auto noise = [seed = 12345u](float* b) mutable {
            for (int j = 0; j < kBlockSize; ++j)
            {
                // Unsigned arithmetic wraps by definition, so the sequence is the same on each
                // platform.
                seed = seed * 1664525u + 1013904223u;
                // The signed 32-bit range times 1e-10 gives noise within about +-0.215.
                b[j] = static_cast<float>(static_cast<int32_t>(seed)) * 1e-10f;
            }
        };
        FilterRig clamped(c.sampleRate, c.cutoff), reference(c.sampleRate, c.equivalentCutoff);
        TestSignal route(1, c.semitones / 108.0f);
        clamped.Filter().Connect(VoiceFilter::kInputCutoffRoute, route.Get(), kVoice, 18);
        // Copied before the first run: Run takes the writer by reference and advances its seed, so
        // a later copy would start elsewhere in the sequence.
        auto noiseCopy = noise;
        // Compares sample for sample, with no tolerance. That is possible because drift is off and
        // emphasis is 0, which keeps the filter's own noise out.
        EXPECT_EQ(clamped.Run(20, noise), reference.Run(20, noiseCopy))
            << c.cutoff << " " << c.semitones;
    }
}

TEST(VoiceFilter, RendersOnlyForConsumersAndSilencesStoppedVoicesOnce)
{
    FilterRig rig(44100.0f);
    ModulationSignal* out = rig.Filter().GetSource(kVoice);  // a second consumer
    auto dc = [](float* b) { std::fill(b, b + kBlockSize, 0.1f); };
    rig.Run(5, dc);
    ASSERT_NE(out->mData[0], 0.0f);

    VoiceFilterCommand command;
    command.mVoice = kVoice;
    command.mState = kVoiceIdle;
    rig.Filter().HandleCommand(command, VoiceFilter::kCommandVoiceState);
    // The sample before the block is history, cleared by the state command without waiting for
    // Process.
    EXPECT_EQ(out->mData[-1], 0.0f);
    EXPECT_EQ(rig.Run(1, dc)[0], 0.0f);

    command.mState = kVoicePlaying;
    rig.Filter().HandleCommand(command, VoiceFilter::kCommandVoiceState);
    rig.Run(1, dc);
    // Two releases match the two consumers, the rig and `out`; after just one, rendering would go
    // on.
    rig.Filter().ReleaseSource();
    rig.Filter().ReleaseSource();
    // The voice is still playing here, so the silence comes from the consumer count alone. The
    // block stays readable through the pointer taken earlier.
    EXPECT_EQ(rig.Run(1, dc)[0], 0.0f);  // no consumer: cleared once, then idle

    // Six route slots per voice and input; unknown inputs are refused.
    TestSignal route(1);
    // Distinct keys take one slot each, even though they carry the same signal.
    for (int key = 0; key < kInputSlots; ++key)
        EXPECT_EQ(rig.Filter().Connect(VoiceFilter::kInputResonanceRoute, route.Get(), kVoice, key),
                  0);
    EXPECT_EQ(rig.Filter().Connect(VoiceFilter::kInputResonanceRoute, route.Get(), kVoice, 40), 1);
    // Giving up key 3 frees one slot, so key 40, refused just before, now fits.
    rig.Filter().Disconnect(VoiceFilter::kInputResonanceRoute, kVoice, 3);
    EXPECT_EQ(rig.Filter().Connect(VoiceFilter::kInputResonanceRoute, route.Get(), kVoice, 40), 0);
    EXPECT_EQ(rig.Filter().Connect(19, route.Get(), kVoice, 1), 1);
}

}  // namespace
