// Painting a page of 500 SmartComponents into an image (JUCE's software renderer), at scale 1
// and 2: a frame's cost with every component painting itself, and with the page drawing from a
// snapshot as it does while an animation moves it.

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 30;

void InitialiseJuce()
{
    Meridane::Bench::InitialiseJuceOnce();
}

// A 1000 x 600 page of 25 x 20 labels: background, rounded corners, a border and a text each;
// every third one with a bevelled gradient, every fifth with a line under its text.
std::unique_ptr<SmartComponent> MakePage()
{
    auto page = std::make_unique<SmartComponent>("page");
    page->setSize(kColumns * kCellWidth, kRows * kCellHeight);
    page->SetBackgroundColour(juce::Colour(0xFF101418u));
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        auto* label = new SmartComponent("label" + std::to_string(i));
        page->addAndMakeVisible(label);
        label->setBounds((i % kColumns) * kCellWidth + 2, (i / kColumns) * kCellHeight + 2,
                         kCellWidth - 4, kCellHeight - 4);
        label->SetBackgroundColour(
            juce::Colour(0xFF304050u).withRotatedHue(static_cast<float>(i) / 500.0f));
        label->SetRoundedCorners(ADrawable::kAllCorners);
        label->SetRoundedCornersSize(4.0f);
        label->SetBorder(true);
        label->SetBorderColour(juce::Colour(0xFFA0A0A0u));
        label->SetBorderThickness(1.0f);
        label->SetFont(juce::Font(11.0f));
        label->SetTextColour(juce::Colours::white);
        label->SetText("Osc " + std::to_string(i % 100));
        if (i % 3 == 0)
            label->SetGradient(true, false, kNoColour, 0.0f);
        if (i % 5 == 0)
        {
            auto* underline = new ADrawable("underline");
            underline->SetSize(label->getWidth(), label->getHeight());
            underline->SetRelBounds(4, label->getHeight() - 4, label->getWidth() - 8, 1);
            underline->SetBackgroundColour(juce::Colours::orange);
            label->AddDrawable(underline);
        }
        page->AddChildComponentEntry(label);
    }
    return page;
}

void PaintFrames(benchmark::State& state, bool fromSnapshot)
{
    InitialiseJuce();
    const float scale = static_cast<float>(state.range(0));
    std::unique_ptr<SmartComponent> page = MakePage();
    if (fromSnapshot)
        page->SetDrawAsImage(true);
    juce::Image image(juce::Image::ARGB,
                      static_cast<int>(static_cast<float>(page->getWidth()) * scale),
                      static_cast<int>(static_cast<float>(page->getHeight()) * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        page->paintEntireComponent(g, false);
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
    state.counters["components"] = kColumns * kRows;
}

void Paint500Components(benchmark::State& state)
{
    PaintFrames(state, false);
}
BENCHMARK(Paint500Components)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void Paint500ComponentsFromSnapshot(benchmark::State& state)
{
    PaintFrames(state, true);
}
BENCHMARK(Paint500ComponentsFromSnapshot)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
