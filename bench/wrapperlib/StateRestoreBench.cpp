// Restoring a project on the product's real description and engine, with the processor and
// the edit controller connected as a host connects them: the full state applied as hosts apply
// it (the component's state to the processor and the controller, then the controller's own),
// and how many blocks after the component's setState the restored sound is heard.
//
// Time: milliseconds per full state. Counter "blocks_to_sound": the index of the first block
// after setState whose engine holds every restored value and whose output is heard (0: the
// very first block).
#include "bench/wrapperlib/ProcessorRig.h"
#include "sdkhelpers/ProcessDataBuilder.h"
#include "tests/wrapperlib/VST3/JuceTestMessageThread.h"
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"

#include "public.sdk/source/common/memorystream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::WrapperLib;
using Meridane::Bench::kFrames;
using Steinberg::IPtr;
using Steinberg::MemoryStream;

namespace {

// The rig's processor with a controller of the same product connected to it.
struct ConnectedProduct
{
    ConnectedProduct() : mRig(Bench::Engine::kReal)
    {
        if (!mRig.IsReady())
            return;
        mController =
            Steinberg::owned(new BaseController(ControllerServices::Default(), "Tarnix3"));
        mController->SetMessageThread(std::make_shared<TarnixTest::JuceTestMessageThread>());
        if (mController->initialize(nullptr) != Steinberg::kResultOk)
            return;
        mRig.mProcessor->connect(mController);
        mController->connect(mRig.mProcessor);
        mReady = true;
    }
    ~ConnectedProduct()
    {
        if (mController == nullptr)
            return;
        mRig.mProcessor->disconnect(mController);
        mController->disconnect(mRig.mProcessor);
        mController->terminate();
    }

    // The project as a host saves it, with the rig's sound set to inLevel and inCutoff.
    void Save(float inLevel, float inCutoff, std::string& outComponent, std::string& outController)
    {
        const InstrumentParamDesc& instrument = mRig.mProcessor->GetInstrumentParamDesc(0);
        uint32_t volume = 0;
        uint32_t cutoff = 0;
        instrument.GetParamIndexByName("VOLUME", volume);
        instrument.GetParamIndexByName("CUT_OFF", cutoff);
        mRig.mProcessor->SetVstValue(static_cast<int32_t>(volume), inLevel, 2);
        mRig.mProcessor->SetVstValue(static_cast<int32_t>(cutoff), inCutoff, 2);
        outComponent = Write(
            [this](Steinberg::IBStream* inStream) { return mRig.mProcessor->getState(inStream); });
        outController = Write(
            [this](Steinberg::IBStream* inStream) { return mController->getState(inStream); });
    }
    template <typename Getter>
    static std::string Write(Getter&& inGet)
    {
        IPtr<MemoryStream> stream = Steinberg::owned(new MemoryStream);
        inGet(stream.get());
        return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }
    static IPtr<MemoryStream> Read(const std::string& inBytes)
    {
        IPtr<MemoryStream> stream = Steinberg::owned(new MemoryStream);
        Steinberg::int32 written = 0;
        stream->write(const_cast<char*>(inBytes.data()),
                      static_cast<Steinberg::int32>(inBytes.size()), &written);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return stream;
    }
    // A host's restore: component state to processor and controller, then the controller's.
    void Restore(const std::string& inComponent, const std::string& inController)
    {
        mRig.mProcessor->setState(Read(inComponent));
        mController->setComponentState(Read(inComponent));
        mController->setState(Read(inController));
    }

    Bench::ProcessorRig mRig;
    IPtr<BaseController> mController;
    bool mReady = false;
};

void BM_FullStateComponentThenController(benchmark::State& state)
{
    ConnectedProduct product;
    if (!product.mReady)
    {
        state.SkipWithError("the processor or its controller could not be set up");
        return;
    }
    std::string components[2];
    std::string controllers[2];
    product.Save(0.2f, 0.3f, components[0], controllers[0]);
    product.Save(0.8f, 0.7f, components[1], controllers[1]);
    SdkHelpers::ProcessDataBuilder host(kFrames, 0, 2, 16, 1, 64);
    std::size_t which = 0;
    for (auto _ : state)
    {
        product.Restore(components[which], controllers[which]);
        which ^= 1;
        state.PauseTiming();
        product.mRig.mProcessor->process(host.Build(kFrames));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullStateComponentThenController)->Unit(benchmark::kMillisecond);

void BM_BlocksFromSetStateToTheRestoredSound(benchmark::State& state)
{
    ConnectedProduct product;
    if (!product.mReady)
    {
        state.SkipWithError("the processor or its controller could not be set up");
        return;
    }
    BaseProcessor& processor = *product.mRig.mProcessor;
    std::string components[2];
    std::string controllers[2];
    product.Save(0.2f, 0.3f, components[0], controllers[0]);
    product.Save(0.8f, 0.7f, components[1], controllers[1]);
    const InstrumentParamDesc& instrument = processor.GetInstrumentParamDesc(0);
    uint32_t cutoff = 0;
    instrument.GetParamIndexByName("CUT_OFF", cutoff);
    const int32_t engineCutoff = instrument.GetDescriptor(cutoff).mEngineParamId;
    PlugInHandler* engine = processor.GetPlugInsManager()->GetPlugInHandler(0);
    SdkHelpers::ProcessDataBuilder host(kFrames, 0, 2, 16, 1, 64);
    host.Events().AddNoteOn(0, 0, 60, 0.8f);
    processor.process(host.Build(kFrames));
    host.Clear();

    long blocks = 0;
    long restores = 0;
    std::size_t which = 0;
    for (auto _ : state)
    {
        const float expected = which == 0 ? 0.3f : 0.7f;
        product.Restore(components[which], controllers[which]);
        which ^= 1;
        for (int block = 0; block < 1000; ++block)
        {
            Steinberg::Vst::ProcessData& data = host.Build(kFrames);
            processor.process(data);
            float value = -1.0f;
            engine->GetParameter(engineCutoff, value);
            const float* left = host.Output(0);
            const bool heard = std::any_of(left + kFrames / 2, left + kFrames,
                                           [](float inSample) { return inSample != 0.0f; });
            host.Clear();
            if (heard && std::fabs(value - expected) < 1e-5f)
            {
                blocks += block;
                break;
            }
        }
        ++restores;
    }
    state.counters["blocks_to_sound"] =
        restores > 0 ? static_cast<double>(blocks) / static_cast<double>(restores) : -1.0;
}
BENCHMARK(BM_BlocksFromSetStateToTheRestoredSound)->Unit(benchmark::kMillisecond);

}  // namespace
