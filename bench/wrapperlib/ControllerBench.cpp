// Message-thread costs of the edit controller over the product's own description and engine
// library: starting and stopping an instance (about 2300 parameter objects and the engine of
// the value texts), a widget edit that reaches the host, and the host's value texts both ways.
// Also the macro mapping (eight macros of four targets each): a macro moved by the host (its
// targets recomputed and sent to the host), a target moved by hand (its base recomputed) and a
// reload of slot 0's mappings (as after a preset).

#include "basictools/resources/Resources.h"
#include "bench/BenchFolder.h"
#include "engine/interface/EngineLibraryName.h"
#include "tests/wrapperlib/VST3/JuceTestMessageThread.h"
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Params/ParamMappingMgr.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Meridane::WrapperLib::BaseController;
using Meridane::WrapperLib::ControllerServices;
using Meridane::WrapperLib::IControllerMacroMapping;
using Meridane::WrapperLib::ParamID;
using Meridane::WrapperLib::ParamMappingMgr;
using Meridane::WrapperLib::ParamValue;

namespace {

class NullHandler : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return 0; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID,
                                              Steinberg::Vst::ParamValue) override
    {
        return 0;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return 0; }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return 0; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

using Meridane::Bench::BenchFolder;

// A resources folder with the product's description and engine library, made once.
const std::string& ProductFolder()
{
    static const BenchFolder root;
    static const std::string folder = [] {
        // The controllers' preferences file goes to this folder, not to the user's.
        ::setenv(Meridane::kProgramDataDirEnv, (root.Path() + "/data").c_str(), 1);
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
        const std::string resources = root.Path() + "/res";
        std::filesystem::create_directories(resources);
        for (const char* file : {"Tarnix3.xml", "mapping.pref.xml"})
            std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/" + file,
                                       resources + "/" + file);
        const std::filesystem::path library =
            std::filesystem::path(resources) /
            Meridane::Processor::ComposeEngineLibraryFileText("x86_64-linux", "tarnixProcessor");
        std::filesystem::create_directories(library.parent_path());
        std::filesystem::copy_file(TARNIX_PROCESSOR_LIBRARY, library);
        return resources;
    }();
    Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(folder);
    return folder;
}

// A controller whose message thread is the benchmark's own (JUCE's, made by the controller).
Steinberg::IPtr<BaseController> NewController(ControllerServices inServices)
{
    auto controller = Steinberg::owned(new BaseController(std::move(inServices), "Tarnix3"));
    controller->SetMessageThread(std::make_shared<TarnixTest::JuceTestMessageThread>());
    return controller;
}

Steinberg::IPtr<BaseController> StartController()
{
    ProductFolder();
    auto controller = NewController(ControllerServices::Default());
    controller->initialize(nullptr);
    return controller;
}

void BM_ControllerStartStop(benchmark::State& state)
{
    ProductFolder();
    for (auto _ : state)
    {
        auto controller = NewController(ControllerServices::Default());
        controller->initialize(nullptr);
        controller->terminate();
    }
}
BENCHMARK(BM_ControllerStartStop)->Unit(benchmark::kMillisecond);

// A font folder of inCount links to the system's font files (cycled under new names), for JUCE's
// font list through JUCE_FONT_PATH; empty when the system has no fonts.
std::string FontFolder(const BenchFolder& inRoot, int inCount)
{
    std::vector<std::filesystem::path> fonts;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".ttf" || extension == ".otf"))
            fonts.push_back(it->path());
    }
    if (fonts.empty())
        return {};
    const std::filesystem::path folder = inRoot.Path() + "/fonts-" + std::to_string(inCount);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < inCount; ++i)
    {
        const auto& font = fonts[static_cast<std::size_t>(i) % fonts.size()];
        std::filesystem::create_symlink(
            font, folder / (std::to_string(i) + "-" + font.filename().string()), error);
    }
    return folder.string();
}

// The same start and stop with 22 and with 240 fonts on the machine: a controller without an
// editor reads no font, so both take the same time.
void BM_ControllerStartStopByFontCount(benchmark::State& state)
{
    ProductFolder();
    static const BenchFolder root;
    const std::string fonts = FontFolder(root, static_cast<int>(state.range(0)));
    if (fonts.empty())
    {
        state.SkipWithError("no system fonts in /usr/share/fonts");
        return;
    }
    const char* previous = ::getenv("JUCE_FONT_PATH");
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("JUCE_FONT_PATH", fonts.c_str(), 1);
    for (auto _ : state)
    {
        auto controller = NewController(ControllerServices::Default());
        controller->initialize(nullptr);
        controller->terminate();
    }
    if (previous != nullptr)
        ::setenv("JUCE_FONT_PATH", kept.c_str(), 1);
    else
        ::unsetenv("JUCE_FONT_PATH");
    std::filesystem::remove_all(fonts);
}
BENCHMARK(BM_ControllerStartStopByFontCount)
    ->ArgName("fonts")
    ->Arg(22)
    ->Arg(240)
    ->Unit(benchmark::kMillisecond);

void BM_WidgetEditToHost(benchmark::State& state)
{
    auto controller = StartController();
    NullHandler handler;
    controller->setComponentHandler(&handler);
    const auto id =
        static_cast<Meridane::WrapperLib::ParamID>(controller->GetSlot0ParamIdByName("CUT_OFF"));
    ParamValue value;
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x < 0.99f ? x + 0.01f : 0.0f;
        value.SetFloat(x);
        benchmark::DoNotOptimize(controller->SetParamFromX(8, id, value));
    }
    controller->terminate();
}
BENCHMARK(BM_WidgetEditToHost);

void BM_EngineValueText(benchmark::State& state)
{
    auto controller = StartController();
    const auto id =
        static_cast<Steinberg::Vst::ParamID>(controller->GetSlot0ParamIdByName("CUT_OFF"));
    Steinberg::Vst::String128 text = {};
    double x = 0.0;
    for (auto _ : state)
    {
        x = x < 0.99 ? x + 0.01 : 0.0;
        benchmark::DoNotOptimize(controller->getParamStringByValue(id, x, text));
    }
    controller->terminate();
}
BENCHMARK(BM_EngineValueText)->Unit(benchmark::kMicrosecond);

void BM_EngineTextToValue(benchmark::State& state)
{
    auto controller = StartController();
    const auto id =
        static_cast<Steinberg::Vst::ParamID>(controller->GetSlot0ParamIdByName("CUT_OFF"));
    Steinberg::Vst::String128 text = {};
    controller->getParamStringByValue(id, 0.37, text);
    Steinberg::Vst::ParamValue value = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(controller->getParamValueByString(id, text, value));
    controller->terminate();
}
BENCHMARK(BM_EngineTextToValue)->Unit(benchmark::kMillisecond);

// The product with its mapping manager at hand.
struct MacroProduct
{
    MacroProduct()
    {
        ProductFolder();
        ControllerServices services = ControllerServices::Default();
        services.mCreateMacroMapping = [this](BaseController& ioController) {
            auto made =
                std::make_unique<ParamMappingMgr>(ioController, ioController.GetParamDescProxy());
            mMappings = made.get();
            return std::unique_ptr<IControllerMacroMapping>(std::move(made));
        };
        mController = NewController(services);
        mController->initialize(nullptr);
        mController->setComponentHandler(&mHandler);
    }
    ~MacroProduct() { mController->terminate(); }
    ParamID Id(const char* inName) const
    {
        return static_cast<ParamID>(mController->GetSlot0ParamIdByName(inName));
    }

    NullHandler mHandler;
    ParamMappingMgr* mMappings = nullptr;
    Steinberg::IPtr<BaseController> mController;
};

void BM_MacroMoveFromHost(benchmark::State& state)
{
    MacroProduct product;
    const ParamID macro = product.Id("Macro1");
    ParamValue value;
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x < 0.99f ? x + 0.01f : 0.0f;
        value.SetFloat(x);
        benchmark::DoNotOptimize(product.mController->SetParamFromX(0, macro, value));
    }
    state.counters["macros"] = static_cast<double>(product.mMappings->GetMacros().size());
}
BENCHMARK(BM_MacroMoveFromHost);

void BM_MacroTargetMovedByHand(benchmark::State& state)
{
    MacroProduct product;
    ParamValue half;
    half.SetFloat(0.5f);
    product.mController->SetParamFromX(0, product.Id("Macro1"), half);
    const ParamID cutoff = product.Id("CUT_OFF");
    ParamValue value;
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x < 0.99f ? x + 0.01f : 0.0f;
        value.SetFloat(x);
        benchmark::DoNotOptimize(product.mController->SetParamFromX(10, cutoff, value));
    }
}
BENCHMARK(BM_MacroTargetMovedByHand);

void BM_MacroSlotReload(benchmark::State& state)
{
    MacroProduct product;
    for (auto _ : state)
        benchmark::DoNotOptimize(product.mMappings->LoadSlot(0, 0));
    state.counters["mappable"] =
        product.mMappings->IsMappable(static_cast<int32_t>(product.Id("Macro1")));
}
BENCHMARK(BM_MacroSlotReload)->Unit(benchmark::kMicrosecond);

// A hardware controller moving a learned parameter: the host sets the MIDI CC helper, the
// controller finds the assignment, shapes the value (state.range(0): 0 absolute, 1 relative,
// 2 scale takeover) and applies it through the registry to the host.
void BM_MidiHelperToParameter(benchmark::State& state)
{
    auto controller = StartController();
    NullHandler handler;
    controller->setComponentHandler(&handler);
    const int32_t id = controller->GetSlot0ParamIdByName("CUT_OFF");
    const int32_t first = controller->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    controller->AssignMidiController(id, 20, 0);
    auto config = std::make_unique<Meridane::JuceMeridaneLib::MidiAssignmentConfig>(
        controller->GetCurrentConfig());
    auto& slot = config->mAssignments[20];
    slot.mRelative = state.range(0) == 1 ? 1 : 0;
    slot.mTakeover = state.range(0) == 2 ? Meridane::JuceMeridaneLib::kTakeoverScale
                                         : Meridane::JuceMeridaneLib::kTakeoverNone;
    controller->StoreConfig(controller->GetCurrentConfigName(), *config);
    double x = 0.0;
    for (auto _ : state)
    {
        x = x < 0.99 ? x + 0.01 : 0.0;
        benchmark::DoNotOptimize(
            controller->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(first + 20), x));
    }
    controller->terminate();
}
BENCHMARK(BM_MidiHelperToParameter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
