/*
 * Sets up a processor that is ready to be called block by block, isolated from the machine's own
 * resources and from earlier rigs. The constructor fills a temporary folder with a product
 * description and an engine library, points the process-wide singletons at it, then initializes
 * the processor and starts processing. Any failure on the way returns early and leaves IsReady
 * false, so callers have to check it before they use the processor. The destructor ends the
 * processor before the shared model and the folder go. Because the singletons and the environment
 * are shared by the process, two rigs must not be alive at once.
 */
#pragma once
// The processor rig of the processor-side benchmarks.

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "bench/BenchFolder.h"
#include "fakes/FakeEngineControl.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Processor/BaseProcessor.h"
#include "wrapperlib/VST3/ExchangeContents.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace Meridane {
namespace Bench {

constexpr double kSampleRate = 44100.0;
// At 44.1 kHz a block of 512 frames lasts about 11.6 ms.
constexpr int32_t kFrames = 512;

enum class Engine
{
    kNull,
    kReal,
};

// One processor of the null engine (the test's fake engine library) or of the product's real
// engine and description, in a temporary resources folder of its own, its user data beside it,
// set up for blocks of kFrames at kSampleRate and processing.
class ProcessorRig
{
public:
    explicit ProcessorRig(Engine inEngine)
    {
        if (Folder().empty())
            return;
        ::setenv(kProgramDataDirEnv, (Folder() + "/data").c_str(), 1);
        // The descriptions live in singletons, so without this a rig could meet the product of the
        // previous one.
        ResetModel();
        CSingleton<Resources>::DestroyInstance();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(Folder());
        Quiet();

        std::string product;
        if (inEngine == Engine::kNull)
        {
            product = "NullSynth";
            // The script is filled in before the processor is initialized, so that the fake engine
            // finds its parameters. Recording and echoing are off to keep the test's extra work
            // out of the measured blocks.
            mControl.mScript.mParams = TarnixTest::ExchangeEngineParams();
            mControl.mScript.mRecordBlocks = false;
            mControl.mScript.mEchoInputs = false;
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the description is complete before initialize needs it.
            std::ofstream(Folder() + "/" + product + ".xml", std::ios::binary)
                << TarnixTest::ExchangeProductContents(false);
            if (!Install("x86_64-linux/libfakeEngine.so", TARNIX_FAKE_ENGINE))
                return;
        }
        else
        {
            product = "Tarnix3";
            std::error_code error;
            std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml",
                                       Folder() + "/Tarnix3.xml", error);
            if (error || !Install("x86_64-linux/libtarnixProcessor.so", TARNIX_PROCESSOR_LIBRARY))
                return;
        }
        // owned takes over the reference that new created; a plain assignment would add a second
        // one and leak the processor.
        mProcessor = Steinberg::owned(new WrapperLib::BaseProcessor(product));
        // The processor gets no message thread, so a benchmark that needs the periodic tick calls
        // RunTimerTick itself.
        mProcessor->SetMessageThreadSource([] { return nullptr; });
        if (mProcessor->initialize(nullptr) != Steinberg::kResultOk)
            return;
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           kFrames, kSampleRate};
        // Block size and rate have to be known before processing is switched on below.
        mProcessor->setupProcessing(setup);
        mProcessor->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
        mProcessor->setProcessing(true);
        mReady = true;
    }

    ~ProcessorRig()
    {
        // Null when the constructor returned before creating the processor; a failed initialize
        // still ends here with terminate.
        if (mProcessor)
            mProcessor->terminate();
        // Released by hand because mProcessor is declared before mFolder: members are destroyed in
        // reverse order, so it would otherwise outlive its folder. It also has to go before the
        // model is reset.
        mProcessor = nullptr;
        ResetModel();
    }

    bool IsReady() const { return mReady; }
    const std::string& Folder() const { return mFolder.Path(); }

    // Up to inCount engine-bound automatable host parameters of the product.
    std::vector<uint32_t> AutomatedParams(std::size_t inCount) const
    {
        // Needs a processor, so call it only on a ready rig. The result may be shorter than asked
        // for, or empty.
        std::vector<uint32_t> ids;
        const WrapperLib::InstrumentParamDesc& instrument = mProcessor->GetInstrumentParamDesc(0);
        for (uint32_t i = 0; i < instrument.GetNbVstParams() && ids.size() < inCount; ++i)
        {
            const WrapperLib::ParameterDescriptor& descriptor = instrument.GetDescriptor(i);
            // The flags are compared for equality, so a parameter with a further flag beside
            // kCanAutomate is left out. A negative engine id marks one without an engine
            // counterpart.
            if (descriptor.mEngineParamId >= 0 &&
                descriptor.mVstFlags == Steinberg::Vst::ParameterInfo::kCanAutomate)
                ids.push_back(i);
        }
        return ids;
    }

    Steinberg::IPtr<WrapperLib::BaseProcessor> mProcessor;

private:
    static void ResetModel()
    {
        CSingleton<WrapperLib::ProcessorDescriptors>::DestroyInstance();
        CSingleton<WrapperLib::InstrumentParamDescArray>::DestroyInstance();
    }

    // Only failures that stop the run are worth a line here.
    void Quiet()
    {
        const std::string path = Folder() + "/quiet.conf";
        std::ofstream(path) << "parameters assert\nprocess assert\nmidi assert\nmessage assert\n"
                               "internal assert\nexternal assert\ndescription assert\n"
                               "timing assert\ninit assert\nexit assert\nstate assert\n"
                               "audio_engine assert\npreset assert\n";
        // The logger is a singleton too, so these levels apply to the whole process.
        CSingleton<CLog>::GetInstance()->LoadConfigFile(path);
    }

    bool Install(const std::string& inFileText, const char* inSource)
    {
        const std::filesystem::path target = std::filesystem::path(Folder()) / inFileText;
        std::error_code error;
        // An error here needs no check of its own: without the directory the copy fails and
        // returns false. An existing target also counts as a failure, since copy_file does not
        // overwrite by default.
        std::filesystem::create_directories(target.parent_path(), error);
        return std::filesystem::copy_file(inSource, target, error);
    }

    BenchFolder mFolder;  // removed after the processor has ended
    TarnixTest::FakeEngineControl mControl;
    bool mReady = false;
};

}  // namespace Bench
}  // namespace Meridane
