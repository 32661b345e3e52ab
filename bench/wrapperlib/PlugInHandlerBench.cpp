// Audio-thread costs of the slot handler: the block call around the engine (try-lock and
// forwarding) and the discrete value conversions, each against a do-nothing engine so that only
// the handler's share is measured.

#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

using namespace Meridane::Processor;
using Meridane::WrapperLib::ParameterDescriptor;
using Meridane::WrapperLib::PlugInHandler;

namespace {

// The engine reports this count from Init, and the valid ids run from 0 to 187.
constexpr int32_t kNbParams = 188;

class NullProcessor : public IProcessor
{
public:
    ProcessorInfo* GetInfo() override { return &mInfo; }
    bool Process(ProcessData&) override { return true; }
    bool SetUpProcessing(float*) override { return true; }
    bool Init(IProcessorHandler*) override
    {
        mInfo.mParameterNumber = kNbParams;
        return true;
    }
    bool Terminate() override { return true; }
    bool GetParameter(int32_t, float*) override { return true; }
    bool SetParameter(int32_t, float) override { return true; }
    // Even ids report no value count and odd ids report 12. Id 187, which the discrete benchmarks
    // use, is odd, so the engine's count agrees with the twelve items built by Discrete.
    bool GetParamInfo(int32_t id, ParamInfo* info) override
    {
        const std::string name = "P" + std::to_string(id);
        // strncpy fills the rest of the copied range with zeros when the name is shorter; the
        // longest name here, "P187", has four characters.
        std::strncpy(info->mName, name.c_str(), ParamInfo::kNameSize - 1);
        info->mValuesNb = id % 2 == 0 ? 0 : 12;
        return true;
    }

private:
    ProcessorInfo mInfo;
};

class NullFactory : public IProcessorFactory
{
public:
    int32_t GetVersion() override { return kInterfaceVersion; }
    // The factory keeps no record of the engine it creates, so its release is up to the receiver.
    IProcessor* CreateProcessor() override { return new NullProcessor(); }
};

// Builds twelve items whose engine values are 0 to 11. Both lists grow in the same pass, so an
// item and its value share one index; keep them equally long.
ParameterDescriptor Discrete(int32_t engineId)
{
    ParameterDescriptor descriptor;
    descriptor.mIsDiscrete = true;
    for (uint32_t i = 0; i < 12; ++i)
    {
        descriptor.mDiscreteItems.push_back("item");
        descriptor.mDiscreteProcessorValues.push_back(i);
    }
    descriptor.mEngineParamId = engineId;
    return descriptor;
}

void BM_ProcessBlock(benchmark::State& state)
{
    // Declared before the handler, which holds its address, so that it is destroyed after it.
    NullFactory factory;
    PlugInHandler handler("Null", &factory);
    handler.Initialize();
    ProcessData data;
    for (auto _ : state)
        benchmark::DoNotOptimize(handler.Process(data));
}
BENCHMARK(BM_ProcessBlock);

void BM_CreateParameterPacketDiscrete(benchmark::State& state)
{
    NullFactory factory;
    PlugInHandler handler("Null", &factory);
    handler.Initialize();
    const ParameterDescriptor descriptor = Discrete(kNbParams - 1);
    // Reused by all iterations, so that constructing a packet stays out of the measured time.
    ParameterPacket packet;
    float value = 0.0f;
    for (auto _ : state)
    {
        // Sweeps upwards in steps of 0.01 and restarts at 0 once past 0.99, so that successive
        // calls convert different values; the first call sees 0.01.
        value = value > 0.99f ? 0.0f : value + 0.01f;
        benchmark::DoNotOptimize(handler.CreateParameterPacket(descriptor, value, packet));
    }
}
BENCHMARK(BM_CreateParameterPacketDiscrete);

void BM_ScaleEngineValueToParamDiscrete(benchmark::State& state)
{
    NullFactory factory;
    PlugInHandler handler("Null", &factory);
    handler.Initialize();
    const ParameterDescriptor descriptor = Discrete(kNbParams - 1);
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value > 0.99f ? 0.0f : value + 0.01f;
        benchmark::DoNotOptimize(handler.ScaleIProcessorValueToParam(descriptor, value));
    }
}
BENCHMARK(BM_ScaleEngineValueToParamDiscrete);

}  // namespace
