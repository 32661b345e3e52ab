// Cost of the whole engine: 32 voices of a demanding patch (three oscillators into the mixer,
// the filter at its highest oversampling with resonance and envelope, the LFO and velocity
// through matrix routes into cutoff and pitch, chorus and delay on), at 44.1 and 48 kHz; and
// the factory program at 48 kHz with 1 and 32 voices. Each runs at every lane width (1 is the
// scalar path; widths the processor lacks are skipped), so that the widths compare side by side
// in one run, e.g. with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
//
// Reported counters:
//   realtime_factor   seconds of audio rendered per second of CPU time (shown with "/s")
//   voice_block_time  CPU time per voice and 44-frame block (seconds, shown with SI prefix)
//   voice_load        CPU time per voice over audio time: the share of one core a voice takes
#include "engine/core/CTarnix.h"
#include "engine/processor/DenormalGuard.h"
#include "engine/processor/EngineParamIds.h"
#include "engine/processor/TarnixProcessor.h"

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

    void Send(MessageCode code) { engine->HandleMessage(m, code); }
    void ForEachVoice(MessageCode code)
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
        Send(MessageCode::SampleRate);
        m.mVoiceCount = kMaxVoices;
        Send(MessageCode::VoiceCount);
        m.mPlayMode = PlayMode::kPoly;
        m.mLegatoMode = LegatoMode::kOff;
        Send(MessageCode::PlayMode);

        // Oscillators: saw + pulse, pulse, triangle; 2 and 3 detuned an octave apart.
        m.mPulseWidth = 0.3f;
        m.mWaveSaw = 1;
        m.mWavePulse = 1;
        m.mWaveTriangle = 0;
        ForEachVoice(MessageCode::Oscillator1Wave);
        m.mWaveSaw = 0;
        ForEachVoice(MessageCode::Oscillator2Wave);
        m.mWavePulse = 0;
        m.mWaveTriangle = 1;
        ForEachVoice(MessageCode::Oscillator3Wave);
        m.mRange = 4;
        m.mSemitones = 7;
        ForEachVoice(MessageCode::Oscillator2Range);
        m.mRange = 2;
        m.mSemitones = 0;
        ForEachVoice(MessageCode::Oscillator3Range);
        m.mValue = 0.5f;
        Send(MessageCode::VoiceSpread);  // unison-style detune and stereo spread

        for (int row = 0; row < 3; ++row)
        {
            m.mIndex = row;
            m.mLevel = 0.6f;
            ForEachVoice(MessageCode::MixerLevel);
        }

        m.mCutoff = 1200.0f;
        m.mEmphasis = 0.6f;
        ForEachVoice(MessageCode::FilterCutoff);
        m.mAmount = 0.3f;
        ForEachVoice(MessageCode::FilterEnvelopeAmount);

        m.mEnvelope[0] = 5.0f;
        m.mEnvelope[1] = 400.0f;
        m.mEnvelope[2] = 400.0f;
        m.mEnvelope[3] = 0.0f;
        m.mEnvelope[4] = 1.0f;
        m.mEnvelope[5] = 0.7f;
        for (int bank = 0; bank < 2; ++bank)
        {
            m.mIndex = bank;
            ForEachVoice(MessageCode::Envelope);
        }

        // LFO (sine, 5 Hz) -> route 1 -> cutoff; velocity -> route 2 -> oscillator pitch.
        m.mRate = 5.0f;
        m.mType = 64;
        m.mTempoSync = 0;
        m.mTempo = 120.0f;
        m.mTempoFactor = 1.0f;
        Send(MessageCode::Lfo);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            engine->RouteModulation(Source::kLfo, Destination::kMatrixInput1, v);
            engine->RouteModulation(Source::kMatrixRoute1, Destination::kFilterCutoff, v);
            engine->RouteModulation(Source::kVelocity, Destination::kMatrixInput1 + 1, v);
            engine->RouteModulation(Source::kMatrixRoute1 + 1, 59, v);
            m.mVoice = v;
            m.mIndex = 0;
            m.mLevel = 0.2f;
            Send(MessageCode::RouteAmount);
            m.mIndex = 1;
            m.mLevel = 0.01f;
            Send(MessageCode::RouteAmount);
        }

        m.mAmount = 0.7f;
        m.mRate = 0.8f;
        m.mType = 2;
        m.mMix = 0.5f;
        m.mFlag = 1;
        Send(MessageCode::Chorus);
        m.mTempoSync = 0;
        m.mTime = 375.0f;
        m.mLevel = 0.4f;
        Send(MessageCode::DelayRight);
        m.mTime = 500.0f;
        Send(MessageCode::DelayLeft);
        m.mAmount = 0.4f;
        m.mFlag = 1;
        Send(MessageCode::DelayMix);

        // 32 held notes.
        for (int n = 0; n < kMaxVoices; ++n)
        {
            m.mSwitch = NoteEvent::kOn;
            m.mNote = 36 + 2 * n;
            m.mVelocity = 100;
            Send(MessageCode::Note);
        }
        for (int b = 0; b < 100; ++b)
            engine->Process(nullptr, nullptr, left, right);
    }
};

// False (and the benchmark skipped) when the processor lacks the lane width.
bool UseLaneWidth(benchmark::State& state, CTarnix& engine, int width)
{
    if (!Lanes::SupportedWidths().Contains(width))
    {
        state.SkipWithError("lane width not supported here");
        return false;
    }
    engine.SetLaneWidth(width);
    return true;
}

// Renders blocks until the loop ends and reports the counters of the header. Each block runs
// with denormals flushed, as the processor runs it.
void RenderBlocks(benchmark::State& state, CTarnix& engine, float sampleRate)
{
    float left[kBlockSize] = {};
    float right[kBlockSize] = {};
    for (auto _ : state)
    {
        Meridane::Processor::DenormalGuard guard;
        engine.Process(nullptr, nullptr, left, right);
        benchmark::DoNotOptimize(left);
        benchmark::ClobberMemory();
    }
    int playing = 0;
    for (int v = 0; v < kMaxVoices; ++v)
        playing += engine.GetVoice(v).mState == kVoicePlaying ? 1 : 0;
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlockSize / sampleRate;
    // Rates are divided by the measured CPU time.
    state.counters["realtime_factor"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["voice_block_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (playing > 0 ? playing : 1),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voice_load"] =
        benchmark::Counter(audioSeconds * (playing > 0 ? playing : 1),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices_playing"] = playing;
}

// range(0): sample rate; range(1): lane width.
void BM_Engine32Voices(benchmark::State& state)
{
    const float sampleRate = static_cast<float>(state.range(0));
    DemandingPatch patch(sampleRate);
    if (!UseLaneWidth(state, *patch.engine, static_cast<int>(state.range(1))))
        return;
    RenderBlocks(state, *patch.engine, sampleRate);
}

// The factory program, as the processor sets it up, with range(1) held notes (0: nothing
// playing, what an idle instance costs), rendered block by block at 48 kHz; range(0): lane width.
void BM_EngineFactoryProgram(benchmark::State& state)
{
    using namespace Meridane::Processor;
    constexpr float kSampleRate = 48000.0f;
    auto processor = std::make_unique<TarnixProcessor>();
    processor->Init(nullptr);
    processor->SetState(nullptr, 0);
    float sampleRate = kSampleRate;
    processor->SetUpProcessing(&sampleRate);
    processor->SetParameter(ParamIds::POLY_ON, 1.0f);
    processor->SetParameter(ParamIds::NBR_VOIES, 1.0f);  // 32 voices
    processor->SetParameter(ParamIds::LEVEL_SUSTAIN_VCA, 1.0f);
    CTarnix& engine = processor->GetEngine();
    if (UseLaneWidth(state, engine, static_cast<int>(state.range(0))))
    {
        for (int v = 0; v < state.range(1); ++v)
            processor->NoteOnOff(36 + v, 100, 0);
        float left[kBlockSize] = {};
        float right[kBlockSize] = {};
        for (int b = 0; b < 20; ++b)
            engine.Process(nullptr, nullptr, left, right);
        RenderBlocks(state, engine, kSampleRate);
    }
    processor->Terminate();
}

}  // namespace

BENCHMARK(BM_Engine32Voices)
    ->ArgNames({"rate", "lanes"})
    ->ArgsProduct({{44100, 48000}, {1, 4, 8, 16}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFactoryProgram)
    ->ArgNames({"lanes", "voices"})
    ->ArgsProduct({{1, 4, 8, 16}, {0, 1, 32}})
    ->Unit(benchmark::kMicrosecond);
