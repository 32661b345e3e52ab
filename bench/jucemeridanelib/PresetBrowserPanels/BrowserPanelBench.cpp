// The preset browser panel over a library of 10 000 presets: opening it (the build of the panel
// with its filter lists, search bar and result list, wired to the controller, up to its first
// painted frame), and search-as-you-type, from the end of the typing pause (the search bar's
// "SearchChanged") to the new rows painted (budget: under 50 ms), with no and with three
// characteristics selected, and a click on a playlist of 128 filled slots, from the click to
// its rows painted (the search's results shown before each click, outside the timing).
// Painting goes into an image with JUCE's software renderer.
//
// build/bin/presetbrowser_panels_bench

#include "bench/JuceBench.h"
#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"
#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Panels/PanelElements.h"
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserWidgetElements.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"
#include "jucemeridanelib/widgets/WidgetElements.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

namespace Lib = Meridane::JuceMeridaneLib;
constexpr int kPresets = 10000;

// A builder over the library's preset manager, with the product's elements; no parameters.
class BenchBuilder : public Lib::DeclarativeUI::UIBuilder
{
public:
    BenchBuilder(Lib::IPresetManager& presets, Lib::DeclarativeUI::SmartComponent& root)
        : UIBuilder(&presets, nullptr, &root, 0)
    {
        Lib::AddStandardWidgetElements(*this);
        Lib::AddPresetBrowserWidgetElements(*this);
        Lib::AddPresetBrowserPanelElements(*this);
    }
    Lib::IParameterController* CreateParameterController(
        unsigned int, Lib::DeclarativeUI::SmartComponent*,
        Lib::DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
};

struct Library
{
    Library()
    {
        Meridane::Bench::InitialiseJuceOnce();
        auto* resources = Meridane::CSingleton<Meridane::Resources>::GetInstance();
        resources->SetResourcesFolder(TarnixTest::BuildResourcesFolder());
        resources->AddNewResourcesPath(folder.Path() + "/");
        TarnixTest::GenerateLibrary(folder / "Presets", kPresets);
        manager.CreatePresetBrowserController(folder / "Presets/db.db3", {"Tarnix"}, "Tarnix",
                                              TarnixTest::ControllerOptions(&now, true, false));
        skin = folder / "skin.xml";
        std::ofstream(skin) << "<?xml version=\"1.0\"?>\n<rootnode>"
                            << TarnixTest::BrowserConstants()
                            << R"(<components x="0" y="0" w="1000" h="700">)"
                            << TarnixTest::BrowserPanelSkin() << "</components></rootnode>\n";
    }
    TarnixTest::TempFolder folder;
    std::int64_t now = 1700000000;
    Lib::IPresetManager manager;
    std::string skin;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

// The browser panel built and shown: its root, builder and a frame's image.
struct OpenBrowser
{
    explicit OpenBrowser(Library& library) : root("Root"), builder(library.manager, root)
    {
        root.setSize(1000, 700);
        built = builder.BuildUI(library.skin, "", false);
    }
    ~OpenBrowser() { library().manager.GetPresetBrowserController().SetEditorOpen(false); }
    static Library& library() { return TheLibrary(); }
    void Paint(juce::Component& component)
    {
        juce::Graphics g(frame);
        component.paintEntireComponent(g, false);
    }
    template <typename Widget>
    Widget& Get(const std::string& name)
    {
        return *dynamic_cast<Widget*>(builder.GetComponent(name));
    }

    Lib::DeclarativeUI::SmartComponent root;
    BenchBuilder builder;
    bool built = false;
    juce::Image frame{juce::Image::ARGB, 1000, 700, true};
};

void BM_OpenBrowserPanel(benchmark::State& state)
{
    Library& library = TheLibrary();
    for (auto _ : state)
    {
        OpenBrowser browser(library);
        if (!browser.built)
        {
            state.SkipWithError("the browser panel did not build");
            return;
        }
        browser.Paint(browser.root);
    }
    state.counters["results"] =
        static_cast<double>(library.manager.GetPresetBrowserController().GetResults().size());
}
BENCHMARK(BM_OpenBrowserPanel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchAsYouType(benchmark::State& state)
{
    OpenBrowser browser(TheLibrary());
    if (!browser.built)
    {
        state.SkipWithError("the browser panel did not build");
        return;
    }
    if (state.range(0) == 3)
        browser.Get<Lib::SmartFilledComponent>("Characteristics Filter")
            .SetSelection({"Hard", "Acid", "Bright"});
    auto& search = browser.Get<Lib::SmartSearchBar>("searchbar");
    auto& list = browser.Get<Lib::PresetBrowserResultList>("PRL Body");
    auto& panel = browser.Get<Lib::PresetBrowser>("Smart_preset_browser");
    const char* const texts[] = {"Preset 1", "Preset 12", "Preset 2", "Preset 23"};
    int n = 0;
    for (auto _ : state)
    {
        search.ApplyText(texts[n++ % 4]);
        // Where the pause ends: the search bar's "SearchChanged" reaches the panel's slot.
        panel.CallSlot<void()>("UpdateResult");
        browser.Paint(list);
    }
    state.counters["rows"] = list.GetRowCount();
}
BENCHMARK(BM_SearchAsYouType)
    ->ArgName("characteristics")
    ->Arg(0)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

void BM_PlaylistClick(benchmark::State& state)
{
    OpenBrowser browser(TheLibrary());
    if (!browser.built)
    {
        state.SkipWithError("the browser panel did not build");
        return;
    }
    auto& controller = TheLibrary().manager.GetPresetBrowserController();
    auto& playlists = browser.Get<Lib::PlaylistComponent>("Playlists Filter");
    auto& list = browser.Get<Lib::PresetBrowserResultList>("PRL Body");
    auto& panel = browser.Get<Lib::PresetBrowser>("Smart_preset_browser");
    panel.CallSlot<void()>("UpdateResult");
    static int idx = -1;
    if (idx < 0)
    {
        idx = playlists.GetNextPlaylistIdx();
        controller.AddPlaylist("Bench Set", idx, false);
        const auto& results = controller.GetResults();
        for (int slot = 0; slot < Lib::PlaylistComponent::kSlotCount; ++slot)
            controller.AddPresetToPlaylist(controller.GetPresetFilePath(
                                               results[static_cast<size_t>(slot * 61)].id),
                                           idx, slot);
        playlists.RebuildRows();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        playlists.ClearSelection();
        panel.CallSlot<void()>("UpdateResult");
        state.ResumeTiming();
        // The click: the playlist chosen and announced, the panel's slot shows its slots.
        playlists.SelectPlaylistAndNotify(idx);
        panel.CallSlot<void()>("UpdateResultPlaylist");
        browser.Paint(list);
    }
    state.counters["rows"] = list.GetRowCount();
}
BENCHMARK(BM_PlaylistClick)->Unit(benchmark::kMillisecond);

}  // namespace
