// MIDI learn over the product's skin built by the controller's UI builder, every parameter of
// the skin bound (the binding tests' controller, EditorBindingTest; this thread is its message
// thread).
//
// BM_LearnModeRepaint/<scale>: MIDI learn switched on, then the whole editor painted into an
// image at that scale (1280 x 936 points); the time of both. The goal at scale 1 is a frame:
// under 16 ms.
// BM_AssignedCCRefresh: one learnt controller announced (the change record of
// "ParamIdMidiAssignmentChanged"), so that every bound widget reads its controller again
// (SetAssignedCC); "widgets" is the number of bound widgets.

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include "jucemeridanelib/Midi/MidiAssignmentConfig.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

using Meridane::WrapperLib::BaseController;
using Meridane::WrapperLib::ParamValue;

namespace {

class ProductSkin : public TarnixTest::EditorBindingTest
{
public:
    ProductSkin()
    {
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->AddNewResourcesPath(
            std::string(TARNIX_BINARY_DIR) + "/resources/");
        Meridane::CSingleton<Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance()
            ->SetImageSizeName("1x");
        mBuilt = mBuilder->BuildUI(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3_gui.xml",
                                   "", true);
        mRoot->setSize(1280, 936);
        for (const auto& entry : mBuilder->GetComponents())
            if (dynamic_cast<Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled*>(
                    entry.second) != nullptr)
                ++mWidgets;
    }
    void TestBody() override {}

    void SetLearn(float inOn)
    {
        ParamValue value;
        value.SetFloat(inOn);
        mController->SetParamFromX(2, BaseController::kParamIdMidiAssign, value);
    }
    void AnnounceChange(int inParamId, int inCC)
    {
        std::uint8_t bytes[Meridane::JuceMeridaneLib::MidiAssignmentChange::kSize];
        Meridane::JuceMeridaneLib::MidiAssignmentChange(inParamId, inCC, 0, false).ToBytes(bytes);
        ParamValue value;
        value.SetData(bytes, static_cast<int32_t>(sizeof bytes));
        mController->SetParamFromX(2, BaseController::kParamIdMidiAssignmentChanged, value);
    }
    SmartComponent& Root() { return *mRoot; }
    bool mBuilt = false;
    int mWidgets = 0;
};

void BM_LearnModeRepaint(benchmark::State& state)
{
    ProductSkin skin;
    if (!skin.mBuilt)
    {
        state.SkipWithError("the product skin did not build");
        return;
    }
    const auto scale = static_cast<float>(state.range(0));
    for (auto _ : state)
    {
        skin.SetLearn(1.0f);
        benchmark::DoNotOptimize(TarnixTest::PaintComponent(skin.Root(), scale));
        state.PauseTiming();
        skin.SetLearn(0.0f);
        state.ResumeTiming();
    }
    state.counters["widgets"] = skin.mWidgets;
}
BENCHMARK(BM_LearnModeRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AssignedCCRefresh(benchmark::State& state)
{
    ProductSkin skin;
    if (!skin.mBuilt)
    {
        state.SkipWithError("the product skin did not build");
        return;
    }
    skin.SetLearn(1.0f);
    int cc = 0;
    for (auto _ : state)
    {
        // The release-all form: every widget reads its controller.
        skin.AnnounceChange(-1, cc);
        cc = (cc + 1) % 128;
    }
    state.counters["widgets"] = skin.mWidgets;
}
BENCHMARK(BM_AssignedCCRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
