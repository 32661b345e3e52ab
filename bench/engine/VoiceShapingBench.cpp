// Cost of the per-voice shaping modules for one 44-frame block with all 32 voices playing.

#include "engine/modules/Envelope.h"
#include "engine/modules/VoiceFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace TarnixEngine;

namespace {

// The filter at 44.1 kHz (x4), 96 kHz (x2) and 192 kHz (x1), with some emphasis so that the
// noise and control bleed run too.
void BM_VoiceFilterBlock32Voices(benchmark::State& state)
{
    const float sampleRate = static_cast<float>(state.range(0));
    auto filter = std::make_unique<VoiceFilter>();
    VoiceFilterCommand command;
    filter->Init(command, 0, 44100);
    filter->SetSampleRate(sampleRate);

    std::vector<float> input(kSignalBufferSize);
    for (int j = 0; j < kSignalBufferSize; ++j)
        input[j] = 0.3f * std::sin(0.05f * static_cast<float>(j));
    ModulationSignal audio;
    audio.mData = input.data() + kHistory;

    for (int v = 0; v < kMaxVoices; ++v)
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
    for (auto _ : state)
    {
        filter->Process();
        benchmark::ClobberMemory();
    }
    state.counters["oversampling"] = filter->OversamplingFactor();
}
BENCHMARK(BM_VoiceFilterBlock32Voices)->Arg(44100)->Arg(96000)->Arg(192000);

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
