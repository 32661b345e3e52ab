// Cost of the whole engine: 32 voices of a demanding patch (three oscillators into the mixer,
// the filter at its highest oversampling with resonance and envelope, the LFO and velocity
// through matrix routes into cutoff and pitch, chorus and delay on), at 44.1 and 48 kHz.
//
// Reported counters:
//   realtime_factor   seconds of audio rendered per second of CPU time (shown with "/s")
//   voice_block_time  CPU time per voice and 44-frame block (seconds, shown with SI prefix)
//   voice_load        CPU time per voice over audio time: the share of one core a voice takes
#include "engine/core/CTarnix.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace TarnixEngine;

namespace {

struct DemandingPatch
{
    std::unique_ptr<CTarnix> engine{new CTarnix()};
    EngineMessage m;
    float left[kBlockSize] = {};
    float right[kBlockSize] = {};

    void Send(int code) { engine->HandleMessage(m, code); }
    void ForEachVoice(int code)
    {
        for (int v = 0; v < kMaxVoices; ++v)
        {
            m.mVoice = v;
            Send(code);
        }
    }

    explicit DemandingPatch(float sampleRate)
    {
        engine->Init(m);
        m.mSampleRate = sampleRate;
        Send(2);
        m.mVoiceCount = kMaxVoices;
        Send(21);
        m.mPlayMode = 1;
        m.mLegatoMode = 0;
        Send(82);

        // Oscillators: saw + pulse, pulse, triangle; 2 and 3 detuned an octave apart.
        m.mPulseWidth = 0.3f;
        m.mWaveSaw = 1;
        m.mWavePulse = 1;
        m.mWaveTriangle = 0;
        ForEachVoice(16);
        m.mWaveSaw = 0;
        ForEachVoice(17);
        m.mWavePulse = 0;
        m.mWaveTriangle = 1;
        ForEachVoice(18);
        m.mRange = 4;
        m.mSemitones = 7;
        ForEachVoice(5);
        m.mRange = 2;
        m.mSemitones = 0;
        ForEachVoice(6);
        m.mValue = 0.5f;
        Send(256);  // unison-style detune and stereo spread

        for (int row = 0; row < 3; ++row)
        {
            m.mIndex = row;
            m.mLevel = 0.6f;
            ForEachVoice(87);
        }

        m.mCutoff = 1200.0f;
        m.mEmphasis = 0.6f;
        ForEachVoice(3);
        m.mAmount = 0.3f;
        ForEachVoice(33);

        m.mEnvelope[0] = 5.0f;
        m.mEnvelope[1] = 400.0f;
        m.mEnvelope[2] = 400.0f;
        m.mEnvelope[3] = 0.0f;
        m.mEnvelope[4] = 1.0f;
        m.mEnvelope[5] = 0.7f;
        for (int bank = 0; bank < 2; ++bank)
        {
            m.mIndex = bank;
            ForEachVoice(55);
        }

        // LFO (sine, 5 Hz) -> route 1 -> cutoff; velocity -> route 2 -> oscillator pitch.
        m.mRate = 5.0f;
        m.mType = 64;
        m.mTempoSync = 0;
        m.mTempo = 120.0f;
        m.mTempoFactor = 1.0f;
        Send(262);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            engine->RouteModulation(Source::kLfo, Destination::kMatrixInput1, v);
            engine->RouteModulation(Source::kMatrixRoute1, Destination::kFilterCutoff, v);
            engine->RouteModulation(Source::kVelocity, Destination::kMatrixInput1 + 1, v);
            engine->RouteModulation(Source::kMatrixRoute1 + 1, 59, v);
            m.mVoice = v;
            m.mIndex = 0;
            m.mLevel = 0.2f;
            Send(51);
            m.mIndex = 1;
            m.mLevel = 0.01f;
            Send(51);
        }

        m.mAmount = 0.7f;
        m.mRate = 0.8f;
        m.mType = 2;
        m.mMix = 0.5f;
        m.mFlag = 1;
        Send(80);
        m.mTempoSync = 0;
        m.mTime = 375.0f;
        m.mLevel = 0.4f;
        Send(264);
        m.mTime = 500.0f;
        Send(265);
        m.mAmount = 0.4f;
        m.mFlag = 1;
        Send(263);

        // 32 held notes.
        for (int n = 0; n < kMaxVoices; ++n)
        {
            m.mSwitch = CTarnix::kNoteOn;
            m.mNote = 36 + 2 * n;
            m.mVelocity = 100;
            Send(1);
        }
        for (int b = 0; b < 100; ++b)
            engine->Process(nullptr, nullptr, left, right);
    }
};

void BM_Engine32Voices(benchmark::State& state)
{
    const float sampleRate = static_cast<float>(state.range(0));
    DemandingPatch patch(sampleRate);
    for (auto _ : state)
    {
        patch.engine->Process(nullptr, nullptr, patch.left, patch.right);
        benchmark::DoNotOptimize(patch.left);
        benchmark::ClobberMemory();
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlockSize / sampleRate;
    // Rates are divided by the measured CPU time.
    state.counters["realtime_factor"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["voice_block_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMaxVoices,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voice_load"] = benchmark::Counter(
        audioSeconds * kMaxVoices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    int playing = 0;
    for (int v = 0; v < kMaxVoices; ++v)
        playing += patch.engine->GetVoice(v).mState == kVoicePlaying ? 1 : 0;
    state.counters["voices_playing"] = playing;
}

}  // namespace

BENCHMARK(BM_Engine32Voices)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);
