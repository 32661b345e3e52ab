// The product's skin over the fake parameter model: building it (the first build of the process,
// which loads and cuts every picture, then later builds), painting the whole editor into an
// image at 1x and 2x, and one knob's repaint under host automation (the value change and the
// paint of that knob's bounds only).

#include "bench/JuceBench.h"
#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"

#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

constexpr ParamId kCutOff = 26;

// Never destroyed: JUCE's shutdown at exit would run after its own statics are gone.
void InitialiseJuce()
{
    Meridane::Bench::InitialiseJuceOnce();
}

// One editor: the model, the root and the builder that built the skin into it.
struct Editor
{
    Editor()
    {
        mRoot = std::make_unique<SmartComponent>("Root");
        mBuilder = std::make_unique<ProductSkinBuilder>(mRoot.get(), mModel,
                                                        LoadProductParameters(mModel));
        if (!mBuilder->BuildUI(ProductSkinPath(), "", false))
            throw std::runtime_error("the product skin does not build");
    }
    ~Editor()
    {
        mBuilder.reset();
        mRoot.reset();
    }

    FakeParameterModel mModel;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<ProductSkinBuilder> mBuilder;
};

void Prepare(const char* size)
{
    InitialiseJuce();
    UseProductResources(size);
}

// Must run first: nothing of the skin has been loaded in the process yet.
void BM_BuildSkinFirstInProcess(benchmark::State& state)
{
    Prepare("1x");
    for (auto _ : state)
    {
        Editor editor;
        benchmark::DoNotOptimize(editor.mRoot.get());
    }
}
BENCHMARK(BM_BuildSkinFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildSkinAgain(benchmark::State& state)
{
    Prepare("1x");
    for (auto _ : state)
    {
        Editor editor;
        benchmark::DoNotOptimize(editor.mRoot.get());
    }
}
BENCHMARK(BM_BuildSkinAgain)->Unit(benchmark::kMillisecond);

void BM_PaintWholeSkin(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    Prepare(scale == 1 ? "1x" : "2x");
    Editor editor;
    editor.mRoot->setSize(1280 * scale, 936 * scale);
    juce::Image image(juce::Image::ARGB, 1280 * scale, 936 * scale, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        editor.mRoot->paintEntireComponent(g, false);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(scale) + "x");
}
BENCHMARK(BM_PaintWholeSkin)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AutomatedKnobRepaint(benchmark::State& state)
{
    Prepare("1x");
    Editor editor;
    SmartComponent* knob = editor.mBuilder->GetComponent("FilterCutoff");
    const juce::Rectangle<int> bounds = editor.mRoot->getLocalArea(knob, knob->getLocalBounds());
    juce::Image image(juce::Image::ARGB, 1280, 936, true);
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value > 0.9f ? 0.0f : value + 0.05f;
        editor.mModel.SetFromHost(kCutOff, value);
        // What the window paints for that knob: the whole tree, clipped to its bounds.
        juce::Graphics g(image);
        g.reduceClipRegion(bounds);
        editor.mRoot->paintEntireComponent(g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AutomatedKnobRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
