// The processor on the audio thread: Process in host blocks (as a real-time factor: seconds of
// audio rendered per second), the costliest parameter changes and a whole program. The factory
// program at 48 kHz in 512-frame host blocks runs at every lane width (1: the scalar path;
// widths the processor lacks are skipped) so that they compare side by side in one run.

#include "engine/lanes/LaneWidth.h"
#include "engine/processor/EngineParamIds.h"
#include "engine/processor/TarnixProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Meridane::Processor;

namespace {

std::unique_ptr<TarnixProcessor> MakeProcessor()
{
    auto processor = std::make_unique<TarnixProcessor>();
    processor->Init(nullptr);
    processor->SetState(nullptr, 0);  // the factory program, applied
    return processor;
}

// Process at `frames` frames per call with `voices` voices sounding, at `sampleRate` and with
// the lane width `laneWidth` (kAutomatic: the widest).
void ProcessBlocks(benchmark::State& state, int frames, int voices, float sampleRate, int laneWidth)
{
    auto processor = MakeProcessor();
    processor->SetUpProcessing(&sampleRate);
    processor->GetEngine().SetLaneWidth(laneWidth);
    processor->SetParameter(ParamIds::POLY_ON, 1.0f);
    processor->SetParameter(ParamIds::NBR_VOIES, 1.0f);  // 32 voices
    processor->SetParameter(ParamIds::LEVEL_SUSTAIN_VCA, 1.0f);
    std::vector<MidiPacket> notes;
    for (int v = 0; v < voices; ++v)
        notes.push_back({{0x90, static_cast<uint8_t>(36 + v), 100, 0}, 0, 3});
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    ProcessData first;
    first.mOutputs = outputs;
    first.mOutputsNb = 2;
    first.mFramesNb = frames;
    first.mMidiInputs = {static_cast<int32_t>(notes.size()), notes.data()};
    processor->Process(first);
    // Every voice asked for must sound: a note the voice count drops would flatter the figures.
    if (processor->GetEngine().GetSoundingCount() != voices)
    {
        state.SkipWithError("not every voice sounds");
        processor->Terminate();
        return;
    }
    double energy = 0.0;
    for (auto _ : state)
    {
        ProcessData data;
        data.mOutputs = outputs;
        data.mOutputsNb = 2;
        data.mFramesNb = frames;
        processor->Process(data);
        benchmark::DoNotOptimize(left.data());
        energy += static_cast<double>(left[0]) * left[0] + static_cast<double>(right[0]) * right[0];
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * frames / sampleRate;
    state.counters["realtime_factor"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    // Milliseconds of processor time per second of one voice.
    state.counters["ms_per_voice_second"] =
        benchmark::Counter(audioSeconds * voices / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["level"] =
        std::sqrt(energy / std::max<double>(1.0, 2.0 * static_cast<double>(state.iterations())));
    processor->Terminate();
}

// range(0) frames per call with range(1) voices sounding, at 44.1 kHz and the widest lanes.
void BM_Process(benchmark::State& state)
{
    ProcessBlocks(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                  44100.0f, TarnixEngine::Lanes::kAutomatic);
}

// 512 frames per call at 48 kHz with range(1) voices sounding, at lane width range(0) (the
// widest allowed): real-time factor, milliseconds per voice-second and the output level.
void BM_ProcessLanes(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    if (!TarnixEngine::Lanes::SupportedWidths().Contains(width))
    {
        state.SkipWithError("lane width not supported here");
        return;
    }
    ProcessBlocks(state, 512, static_cast<int>(state.range(1)), 48000.0f, width);
}
BENCHMARK(BM_ProcessLanes)
    ->ArgNames({"lanes", "voices"})
    ->ArgsProduct({{1, 4, 8, 16}, {1, 2, 4, 8, 16, 32}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Process)
    ->Args({64, 1})
    ->Args({512, 1})
    ->Args({64, 32})
    ->Args({512, 32})
    ->Unit(benchmark::kMicrosecond);

// One SetParameter of range(0), alternating between two values.
void BM_SetParameter(benchmark::State& state)
{
    const int id = static_cast<int>(state.range(0));
    auto processor = MakeProcessor();
    processor->SetParameter(ParamIds::TRAPPE_MODUL, 1.0f);
    for (int r = 0; r < 8; ++r)
    {
        processor->SetParameter(ParamIds::MODULATION01_OUTPUT + 2 * r,
                                static_cast<float>(r + 1) / 35.0f);
        processor->SetParameter(ParamIds::MODULATION01_INPUT + 2 * r,
                                static_cast<float>(r + 1) / 15.0f);
    }
    const float values[2] = {id == ParamIds::MODULATION01_OUTPUT ? 11.0f / 35.0f : 0.2f,
                             id == ParamIds::MODULATION01_OUTPUT ? 12.0f / 35.0f : 0.8f};
    int i = 0;
    for (auto _ : state)
    {
        processor->SetParameter(id, values[i]);
        i ^= 1;
    }
    processor->Terminate();
}
BENCHMARK(BM_SetParameter)
    ->Arg(ParamIds::LEVEL_OSC1)
    ->Arg(ParamIds::TRAPPE_MODUL)
    ->Arg(ParamIds::MODULATION01_OUTPUT)
    ->Arg(ParamIds::CUT_OFF)
    ->Unit(benchmark::kMicrosecond);

void BM_ApplyProgram(benchmark::State& state)
{
    auto processor = MakeProcessor();
    for (auto _ : state)
        processor->ApplyProgram();
    processor->Terminate();
}
BENCHMARK(BM_ApplyProgram)->Unit(benchmark::kMicrosecond);

}  // namespace
