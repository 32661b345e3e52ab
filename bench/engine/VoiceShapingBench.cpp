// Cost of the per-voice shaping modules for one 44-frame block with all 32 voices playing.

#include "engine/lanes/LaneWidth.h"
#include "engine/modules/Envelope.h"
#include "engine/modules/VoiceFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace TarnixEngine;

namespace {

// A filter at `sampleRate` whose first `voices` voices play through one sine block, each at a
// cutoff of its own and with some emphasis, so that the noise and control bleed run too.
std::unique_ptr<VoiceFilter> PlayingFilter(float sampleRate, int voices, std::vector<float>& input,
                                           ModulationSignal& audio)
{
    auto filter = std::make_unique<VoiceFilter>();
    VoiceFilterCommand command;
    filter->Init(command, 0, 44100);
    filter->SetSampleRate(sampleRate);

    input.resize(kSignalBufferSize);
    for (int j = 0; j < kSignalBufferSize; ++j)
        input[j] = 0.3f * std::sin(0.05f * static_cast<float>(j));
    audio.mData = input.data() + kHistory;

    for (int v = 0; v < voices; ++v)
    {
        filter->GetSource(v);
        filter->Connect(VoiceFilter::kInputAudio, &audio, v, 9);
        command.mVoice = v;
        command.mState = kVoicePlaying;
        filter->HandleCommand(command, VoiceFilter::kCommandVoiceState);
        command.mCutoff = 500.0f + 100.0f * static_cast<float>(v);
        command.mEmphasis = 1.5f;
        filter->HandleCommand(command, VoiceFilter::kCommandCutoff);
    }
    return filter;
}

// The filter at 44.1 kHz (x4), 96 kHz (x2) and 192 kHz (x1).
void BM_VoiceFilterBlock32Voices(benchmark::State& state)
{
    std::vector<float> input;
    ModulationSignal audio;
    auto filter = PlayingFilter(static_cast<float>(state.range(0)), kMaxVoices, input, audio);
    for (auto _ : state)
    {
        filter->Process();
        benchmark::ClobberMemory();
    }
    state.counters["oversampling"] = filter->OversamplingFactor();
}
BENCHMARK(BM_VoiceFilterBlock32Voices)->Arg(44100)->Arg(96000)->Arg(192000);

// The filter at 48 kHz (x4) with range(0) voices playing, at lane width range(1) (the widest
// allowed; 1: the scalar path). Each voice's ladder is one chain of dependent operations per
// sample, so the block costs at least one chain's latency however few voices play: the time
// per block shows that floor, the time per voice how well the lanes fill the room beside it.
void BM_VoiceFilterBlockVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    if (!Lanes::SupportedWidths().Contains(width))
    {
        state.SkipWithError("lane width not supported here");
        return;
    }
    std::vector<float> input;
    ModulationSignal audio;
    auto filter = PlayingFilter(48000.0f, voices, input, audio);
    filter->SetLaneWidth(width);
    for (auto _ : state)
    {
        filter->Process();
        benchmark::ClobberMemory();
    }
    state.counters["us_per_voice"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * voices * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceFilterBlockVoices)
    ->ArgNames({"voices", "lanes"})
    ->ArgsProduct({{1, 2, 4, 8, 16, 32}, {1, 4, 8, 16}});

// One envelope bank with 32 gated voices, retriggered every 100 blocks so that attack, decay
// and sustain blocks all take part.
void BM_EnvelopeBankBlock32Voices(benchmark::State& state)
{
    auto bank = std::make_unique<Envelope>();
    EnvelopeCommand command;
    command.mKind = Envelope::kKindAmplifier;
    bank->Init(command, Envelope::kCommandVoiceCount, 44100);
    bank->SetSampleRate(44100.0f);

    std::vector<GateState> gates(kMaxVoices);
    std::vector<ModulationSignal> gateSignals(kMaxVoices);
    for (int v = 0; v < kMaxVoices; ++v)
    {
        gateSignals[v].mKind = SignalKind::Gate;
        gateSignals[v].mGateState = &gates[v];
        gates[v].mGate = 1;
        bank->GetSource(v);
        bank->Connect(Envelope::kInputGate, &gateSignals[v], v, 12);
        command.mVoice = v;
        command.mEnvelope[EnvelopeCommand::kAttack] = 5.0f + static_cast<float>(v);
        command.mEnvelope[EnvelopeCommand::kDecay] = 20.0f + 10.0f * static_cast<float>(v);
        command.mEnvelope[EnvelopeCommand::kRelease] = 20.0f;
        command.mEnvelope[EnvelopeCommand::kSustain] = 0.4f;
        bank->HandleCommand(command, Envelope::kCommandParameters);
    }
    int block = 0;
    for (auto _ : state)
    {
        const int retrigger = (++block % 100) == 0 ? 1 : 0;
        for (GateState& gate : gates)
            gate.mRetrigger = retrigger;
        bank->Process();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EnvelopeBankBlock32Voices);

}  // namespace
