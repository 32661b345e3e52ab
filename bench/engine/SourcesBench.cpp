// Cost of the sound sources per 44-frame block.

#include "engine/modules/NoiseGenerator.h"
#include "engine/modules/Oscillator.h"

#include <benchmark/benchmark.h>

using namespace TarnixEngine;

namespace {

// One oscillator rendering a saw and a pulse on `voices` playing voices.
void OscillatorBlock(benchmark::State& state, bool triangle)
{
    const int voices = static_cast<int>(state.range(0));
    Oscillator osc;
    if (osc.Init(OscillatorCommand(), 44100.0f, 1) != 0)
    {
        state.SkipWithError("Init failed");
        return;
    }
    OscillatorCommand command;
    command.mState = kVoicePlaying;
    command.mWidth = 0.3f;
    // Ramp and pulse go on together or the triangle goes on alone, so the two oscillator
    // benchmarks share no waveform.
    command.mRampFlag = !triangle;
    command.mPulseFlag = !triangle;
    command.mTriangleFlag = triangle;
    for (int v = 0; v < voices; ++v)
    {
        osc.GetSource(Oscillator::kOutputAudio, v);
        command.mVoice = v;
        osc.HandleCommand(command, Oscillator::kCommandWaveform);
    }
    for (auto _ : state)
    {
        for (int v = 0; v < voices; ++v)
        {
            command.mVoice = v;
            // The spread gives every voice a frequency of its own: voice 0 gets 110, voice 1 150.7
            // and voice 31 about 1372. The commands are sent again for each block, so their cost
            // is part of the figure.
            command.mFrequency = 110.0f * (1.0f + 0.37f * static_cast<float>(v));
            osc.HandleCommand(command, Oscillator::kCommandVoice);
        }
        osc.Process();
        // Nothing here reads the rendered samples; this makes the compiler treat memory as used,
        // so the writes stay.
        benchmark::ClobberMemory();
    }
    // An item is one frame of one voice, 32 * 44 = 1408 per block at 32 voices, so the rates for 1
    // and 32 voices compare directly.
    state.SetItemsProcessed(state.iterations() * voices * kBlockSize);
}

void BM_OscillatorSawPulseBlock(benchmark::State& state)
{
    OscillatorBlock(state, false);
}

void BM_OscillatorTriangleBlock(benchmark::State& state)
{
    OscillatorBlock(state, true);
}

void BM_NoiseBlock(benchmark::State& state)
{
    NoiseGenerator noise;
    NoiseGeneratorCommand command;
    if (noise.Init(command, NoiseGenerator::kCommandVoiceCount, 44100.0f) != 0)
    {
        state.SkipWithError("Init failed");
        return;
    }
    // The benchmark argument is the mode constant itself, white or pink as registered below.
    command.mMode = static_cast<int32_t>(state.range(0));
    noise.HandleCommand(command, NoiseGenerator::kCommandMode);
    noise.GetSource(0);
    for (auto _ : state)
    {
        noise.Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlockSize);
}

}  // namespace

BENCHMARK(BM_OscillatorSawPulseBlock)->Arg(1)->Arg(32);
BENCHMARK(BM_OscillatorTriangleBlock)->Arg(1)->Arg(32);
BENCHMARK(BM_NoiseBlock)->Arg(NoiseGenerator::kModeWhite)->Arg(NoiseGenerator::kModePink);
