// Building the preset popup menu's packs menu over a large library: 50 packs (25 factory, 25
// user) x 20 types, 5 000 presets in all. Counters: the library queries one build makes, the
// cache entries it leaves (each preset once per sub-menu it appears in) and the menu items.

#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"

#include "jucemeridanelib/PresetWidgets/PresetPopupMenu.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

#include "basictools/LogTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Meridane::JuceMeridaneLib::IPresetManager;
using Meridane::JuceMeridaneLib::PresetPopupMenu;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;

int CountItems(const std::vector<MenuEntry>& entries)
{
    int count = 0;
    for (const MenuEntry& entry : entries)
        count += entry.mKind == MenuEntry::Kind::kItem ? 1 : CountItems(entry.mEntries);
    return count;
}

struct Library
{
    Library()
    {
        manager.CreatePresetBrowserController(folder / "db.db3", {"Tarnix"}, "Tarnix",
                                              TarnixTest::ControllerOptions(&now, false));
        auto& controller = manager.GetPresetBrowserController();
        for (int i = 0; i < 5000; ++i)
        {
            const int pack = i % 50;
            const auto id =
                TarnixTest::MakeId("Preset " + std::to_string(i), "Pack " + std::to_string(pack),
                                   pack < 25, "Type " + std::to_string((i / 50) % 20));
            controller.AddPresetFromId(id, folder / ("p" + std::to_string(i)), now, true);
        }
        controller.InitResults();
    }
    TarnixTest::TempFolder folder;
    std::int64_t now = 1700000000;
    IPresetManager manager;
};

void BM_PacksMenu(benchmark::State& state)
{
    static Library library;
    PresetPopupMenu menu(&library.manager, 2);
    menu.SetFilterSection(state.range(0) != 0);
    for (auto _ : state)
        menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false);
    state.counters["queries"] = menu.GetQueryCount();
    state.counters["cache_entries"] = static_cast<double>(menu.GetCache().size());
    state.counters["items"] = CountItems(menu.GetMenu().mEntries);
}
BENCHMARK(BM_PacksMenu)->ArgName("filter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
