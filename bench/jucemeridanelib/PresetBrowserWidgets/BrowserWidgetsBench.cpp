// The preset browser widgets at the sizes a large library gives them: the result list over
// 10 000 results, one scroll step's paint of the visible rows at scale 1 and 2 (budget: under
// 16 ms per frame at 60 Hz), SetRows with 10 000 rows, and the relayout of a filter list of
// 500 flowing items. Painting goes into an image with JUCE's software renderer; no display.
//
// build/bin/presetbrowser_widgets_bench

#include "bench/JuceBench.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultList.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"

#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include "basictools/CSingleton.h"
#include "basictools/resources/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Meridane::JuceMeridaneLib::PresetBrowserResultList;
using Meridane::JuceMeridaneLib::ResultListStyle;
using Meridane::JuceMeridaneLib::ResultRow;
using Meridane::JuceMeridaneLib::SmartFilledAttributes;
using Meridane::JuceMeridaneLib::SmartFilledComponent;

constexpr int kResults = 10000;

// Has to run before a widget is made: the list style names its font by file name, and the
// resources folder is set here.
void InitialiseOnce()
{
    Meridane::Bench::InitialiseJuceOnce();
    // A function-local static runs its initialiser on the first call only, so the benchmarks can
    // all call this without setting the folder again.
    static const bool resources = [] {
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            std::string(TARNIX_BINARY_DIR) + "/resources/");
        return true;
    }();
    (void)resources;
}

// The remainders mix the rows: types repeat every seven rows, and the two flags are set on every
// ninth and every fourth row. Row 36 has "Type 1" and both flags, row 3 has "Type 3" and neither.
std::vector<ResultRow> Rows()
{
    std::vector<ResultRow> rows;
    rows.reserve(kResults);
    for (int n = 0; n < kResults; ++n)
        rows.push_back({"Preset " + std::to_string(n), "Type " + std::to_string(n % 7), n % 9 == 0,
                        n % 4 == 0});
    return rows;
}

// The scale is given through the width alone: the list is initialised at 300 pixels and then
// widened to 300 * scale, 600 for scale 2, before the rows go in.
std::unique_ptr<PresetBrowserResultList> MakeList(int scale)
{
    ResultListStyle style;
    style.text = juce::Colour(0xFFC0C0C0u);
    style.hoverText = juce::Colours::white;
    style.selectedText = juce::Colour(0xFF101010u);
    style.background = juce::Colour(0xFF303848u);
    style.hoverStripe = juce::Colour(0xFF485870u);
    style.selectedStripe = juce::Colour(0xFF40A0E0u);
    style.separator = juce::Colour(0xFF8090A0u);
    style.fontName = "texgyreadventor-regular.otf";
    style.fontSize = 12.0f;
    style.lineHeight = 20.0f;
    auto list = std::make_unique<PresetBrowserResultList>("PRL Body", style);
    list->setSize(300, 100);
    list->UpdateAfterChildrenLoading();
    list->setSize(300 * scale, 100);
    list->SetRows(Rows());
    // Two selected rows near the top, so that the first frames also paint the selected style.
    list->SetSelection({3, 4}, false);
    return list;
}

// One scroll step: the view moves one row down and the visible rows are painted.
void BM_ResultListScrollPaint(benchmark::State& state)
{
    InitialiseOnce();
    const int scale = static_cast<int>(state.range(0));
    auto list = MakeList(scale);
    juce::Viewport view;
    // The false leaves ownership with the unique_ptr; the viewport must not delete the list.
    view.setViewedComponent(list.get(), false);
    view.setSize(list->getWidth() + 8, 400 * scale);
    juce::Image frame(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    const int h = list->GetRowHeight();
    int top = 0;
    for (auto _ : state)
    {
        // The remainder keeps the view inside the list and starts again near the top once the end
        // is reached. With 20-pixel rows, 10 000 of them and a 400-pixel view, top runs up to 199
        // 580 and the next step gives 0. The list must be taller than the view, or the divisor
        // would not be positive.
        top = (top + h) % (list->getHeight() - view.getHeight());
        view.setViewPosition(0, top);
        juce::Graphics g(frame);
        // The clip is set in image coordinates, before the origin moves. Shifting by -top then
        // brings the first visible row to the image's upper edge, and the clip limits the paint to
        // the rows in view, where an unclipped paint would go through the whole list.
        g.reduceClipRegion(0, 0, view.getWidth(), view.getHeight());
        g.setOrigin(0, -top);
        list->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(10, 10));
    }
    // Detached while both the view and the list are still alive.
    view.setViewedComponent(nullptr, false);
}
BENCHMARK(BM_ResultListScrollPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResultListSetRows(benchmark::State& state)
{
    InitialiseOnce();
    auto list = MakeList(1);
    // Built once, outside the loop, so that making the strings isn't timed. The list already holds
    // equal rows from MakeList, so each round replaces a full list and never fills an empty one.
    const std::vector<ResultRow> rows = Rows();
    for (auto _ : state)
    {
        list->SetRows(rows);
        benchmark::DoNotOptimize(list->getHeight());
    }
}
BENCHMARK(BM_ResultListSetRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilterListRelayout(benchmark::State& state)
{
    InitialiseOnce();
    SmartFilledAttributes attributes;
    attributes.definition.table = "Characteristics";
    attributes.definition.column = "key_id";
    attributes.definition.characteristics = true;
    attributes.itemHeight = 16;
    attributes.padding = 2;
    SmartFilledComponent list("Characteristics Filter", attributes);
    list.setSize(240, 10);
    list.InitAfterAllGUILoaded(nullptr);
    std::vector<std::string> names;
    for (int n = 0; n < 500; ++n)
        names.push_back("Character " + std::to_string(n));
    // The names run from "Character 0" to "Character 499", so item widths vary with the number of
    // digits. Items and width stay the same from here on, and the loop repeats one and the same
    // layout.
    list.SetItems(names, true, false);
    for (auto _ : state)
    {
        list.UpdateHeight();
        benchmark::DoNotOptimize(list.getHeight());
    }
}
BENCHMARK(BM_FilterListRelayout)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
