// Cost of the engine's stereo output chain per 44-frame block: formant filter, chorus and
// stereo delay, separately and together.
#include "engine/modules/Chorus.h"
#include "engine/modules/FormantFilter.h"
#include "engine/modules/StereoDelay.h"
#include "engine/types/EngineTypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace TarnixEngine;

namespace {

// The three effects with their sine table and one block of stereo samples. The benchmarks run the
// effects in place on left and right, so Fill comes before each pass; without it an effect would
// be fed its own output.
struct OutputChain
{
    SineTable table;
    FormantFilter formant;
    Chorus chorus;
    StereoDelay delay;
    float left[kBlockSize];
    float right[kBlockSize];
    int frame = 0;

    OutputChain()
    {
        // The chorus command below takes a pointer into this table, so it is filled first.
        // Declared before the chorus, it also outlives it.
        BuildSineTable(table);
        formant.SetSampleRate(44100.0f);
        formant.SetOn(1);
        formant.SetMix(0.7f);
        formant.SetLfoRate(0.5f);
        formant.SetLfoOn(1.0f);
        formant.SetPoint(FormantFilter::kListener, 0.6f, 0.3f);

        ChorusCommand chorusCommand;
        chorusCommand.mSineTableLength = SineTable::kSize;
        chorusCommand.mSineTable = table.mValue;
        chorus.Init(chorusCommand);
        chorusCommand.mExtraTaps = 2;
        chorusCommand.mRate = 0.8f;
        chorusCommand.mDepth = 0.6f;
        chorusCommand.mWetMix = 0.5f;
        chorus.HandleCommand(chorusCommand, Chorus::kSetParameters);

        delay.Init(44100, kBlockSize);
        StereoDelayCommand delayCommand;
        delayCommand.mTime = 375.0f;
        delayCommand.mFeedback = 0.5f;
        delay.HandleCommand(delayCommand, StereoDelay::kSetLeft);
        // The command is reused: the right side keeps the feedback of 0.5 and changes only the
        // time.
        delayCommand.mTime = 500.0f;
        delay.HandleCommand(delayCommand, StereoDelay::kSetRight);
        delayCommand.mWetLevel = 0.4f;
        delay.HandleCommand(delayCommand, StereoDelay::kSetWet);
    }

    // Writes the next block of two sines; frame runs on across calls, so the waves do not jump at
    // block edges. The benchmarks call it inside the timed loop, so its 88 sine calls count in
    // every figure: once for the whole chain, but three times in the sum of the separate effects.
    void Fill()
    {
        for (int k = 0; k < kBlockSize; ++k, ++frame)
        {
            left[k] = 0.3f * std::sin(0.031f * static_cast<float>(frame));
            right[k] = 0.3f * std::sin(0.017f * static_cast<float>(frame));
        }
    }
};

void BM_FormantFilterBlock(benchmark::State& state)
{
    auto chain = std::make_unique<OutputChain>();
    for (auto _ : state)
    {
        chain->Fill();
        chain->formant.Process(chain->left, chain->right, chain->left, chain->right, kBlockSize);
        benchmark::DoNotOptimize(chain->left[0]);
    }
}
BENCHMARK(BM_FormantFilterBlock);

void BM_ChorusBlock(benchmark::State& state)
{
    auto chain = std::make_unique<OutputChain>();
    for (auto _ : state)
    {
        chain->Fill();
        chain->chorus.Process(chain->left, chain->right, chain->left, chain->right, kBlockSize);
        benchmark::DoNotOptimize(chain->left[0]);
    }
}
BENCHMARK(BM_ChorusBlock);

// Steady: the delay times stay put. Moving: a time changes every few blocks, so the crossfade
// path with four reads per frame runs all the time.
void BM_StereoDelayBlock(benchmark::State& state)
{
    auto chain = std::make_unique<OutputChain>();
    const bool moving = state.range(0) != 0;
    StereoDelayCommand command;
    command.mFeedback = 0.5f;
    int block = 0;
    for (auto _ : state)
    {
        // The counter advances only when moving. Changes fall on blocks 0, 8 and 16, where block
        // already reads 1, 9 and 17 on the next line, giving 380, 370 and 380. Every command thus
        // brings a new time, even the first, as the chain starts at 375.
        if (moving && block++ % 8 == 0)
        {
            command.mTime = (block / 8) % 2 ? 370.0f : 380.0f;
            chain->delay.HandleCommand(command, StereoDelay::kSetLeft);
        }
        chain->Fill();
        chain->delay.Process(chain->left, chain->right, chain->left, chain->right, kBlockSize);
        benchmark::DoNotOptimize(chain->left[0]);
    }
}
BENCHMARK(BM_StereoDelayBlock)->Arg(0)->Arg(1);

void BM_OutputChainBlock(benchmark::State& state)
{
    auto chain = std::make_unique<OutputChain>();
    for (auto _ : state)
    {
        chain->Fill();
        // Each effect reads what the one before it left in the buffers.
        chain->formant.Process(chain->left, chain->right, chain->left, chain->right, kBlockSize);
        chain->chorus.Process(chain->left, chain->right, chain->left, chain->right, kBlockSize);
        chain->delay.Process(chain->left, chain->right, chain->left, chain->right, kBlockSize);
        benchmark::DoNotOptimize(chain->left[0]);
    }
}
BENCHMARK(BM_OutputChainBlock);

}  // namespace
