/*
 * Builds the nested preset menu from library queries and turns a chosen id back into a preset. The
 * builders nest: packs call types, types call the filter and preset lists, and these leaf lists
 * append what they find to the shared mCache, where position + 1 is the item id. PrepareBuild
 * therefore has to empty the cache before a new menu is built, and the order of the builder calls
 * fixes the ids. ShowPopupMenu and Step both move mCurrent to a cache entry, and the next build
 * sets its ticks from it.
 */
#include "jucemeridanelib/PresetWidgets/PresetPopupMenu.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"

#include "basictools/loader/CTiming.h"

#include <algorithm>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::MenuEntry;

namespace {

// A sub-menu has items when it holds an item, directly or in a nested sub-menu.
bool HasItems(const std::vector<MenuEntry>& entries)
{
    // Separators don't count, so a sub-menu made only of separators and empty sub-menus is empty
    // too.
    return std::any_of(entries.begin(), entries.end(), [](const MenuEntry& entry) {
        return entry.mKind == MenuEntry::Kind::kItem ||
               (entry.mKind == MenuEntry::Kind::kSubMenu && HasItems(entry.mEntries));
    });
}

// An empty sub-menu is dropped, but presets its builder cached stay in mCache. Ids given out
// afterwards are counted from the cache's size, so dropping it shifts nothing.
void AddSubMenu(std::vector<MenuEntry>& menu, const std::string& title,
                std::vector<MenuEntry> entries, bool ticked)
{
    if (!HasItems(entries))
        return;
    MenuEntry sub = MenuEntry::SubMenu(title, std::move(entries));
    sub.mTicked = ticked;
    menu.push_back(std::move(sub));
}

// Any bank other than 0 or 1 means both origins.
PresetOrigin Origin(int bank)
{
    return bank == 0 ? kOriginFactory : bank == 1 ? kOriginUser : kOriginAll;
}

// The same preset file: the menus' queries fill only some of an identity's fields, while the
// current identity may come from the preset file itself (tags, save time, comment, version).
bool SamePresetFile(const PresetDataId& a, const PresetDataId& b)
{
    return a.name == b.name && a.pack == b.pack && a.factory == b.factory &&
           a.instrument == b.instrument && a.mode == b.mode;
}

}  // namespace

// Listening is what lets OnPresetListChanged empty the cache. A null manager is accepted here;
// only the builders throw for it, through Controller(). The destructor calls the manager again, so
// a given manager must outlive this menu.
PresetPopupMenu::PresetPopupMenu(IPresetManager* manager, int mode) : mManager(manager), mMode(mode)
{
    if (mManager != nullptr)
        mManager->AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    if (mManager != nullptr)
        mManager->RemoveListener(this);
}

void PresetPopupMenu::PrepareBuild()
{
    mCache.clear();
    mQueryCount = 0;
    // The edited preset's instrument narrows the library queries of the build. 0, also used when
    // there is no manager, is turned into kAllInstruments.
    const int row = mManager != nullptr ? mManager->GetEditedPresetId().instrument : 0;
    mInstrument = row == 0 ? kAllInstruments : row;
}

int PresetPopupMenu::ShowPopupMenu(int menuKind, bool show)
{
    PrepareBuild();
    mMenu = DeclarativeUI::MenuDescription();
    // Without a target the fresh description keeps its defaults, so a width or item height set
    // earlier has no effect.
    if (mTarget != nullptr)
    {
        mMenu.mMinimumWidth = mMenuWidth;
        mMenu.mMaximumColumns = kMaximumColumns;
        mMenu.mStandardItemHeight = mItemHeight;
    }
    if (menuKind == kPacksMenu)
        mMenu.mEntries = BuildPackMenu();
    else if (menuKind == kTypesMenu)
        mMenu.mEntries = BuildTypeMenu("", kOriginAll);
    // The menu and its cache stay in place for GetMenu and GetCache; mCurrent is untouched.
    if (!show)
        return -1;
    const int chosen = DeclarativeUI::RunMenu(mMenu, mTarget);
    // A list change can empty the cache between the build and the answer, so the id is checked
    // before it is used as an index. A stale id is logged and reported as 0, like no choice.
    if (chosen > 0 && static_cast<std::size_t>(chosen) > mCache.size())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "could not find the preset from index ", chosen);
        return 0;
    }
    if (chosen > 0)
    {
        // Ids start at 1 because 0 means nothing was chosen: id 5 is mCache[4].
        mCurrent = mCache[static_cast<std::size_t>(chosen - 1)];
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice,
                                             "presetselected on popupmenu : Name [ ", mCurrent.name,
                                             " ] - Pack [ ", mCurrent.pack, " ]");
    }
    return chosen;
}

PresetBrowserController& PresetPopupMenu::Controller()
{
    if (mManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return mManager->GetPresetBrowserController();
}

std::vector<MenuEntry> PresetPopupMenu::BuildPackMenu()
{
    CTiming timing("Popup Menu : Pack");
    PresetQueries& queries = Controller().GetQueries();
    const std::vector<std::string> factoryPacks =
        queries.GetPacks(kOriginFactory, mMode, mInstrument);
    const std::vector<std::string> userPacks = queries.GetPacks(kOriginUser, mMode, mInstrument);
    mQueryCount += 2;
    std::vector<MenuEntry> menu;
    // Built first, so its entries get the lowest ids. Step looks for the first match and so finds
    // a preset listed here before its copies under the single packs.
    AddSubMenu(menu, kAllPacks, BuildTypeMenu("", kOriginAll), false);
    menu.push_back(MenuEntry::Separator());
    // The tick needs both the pack name and the origin, so a factory and a user pack of the same
    // name are not ticked together.
    for (const std::string& pack : factoryPacks)
        AddSubMenu(menu, pack, BuildTypeMenu(pack, kOriginFactory),
                   mCurrent.pack == pack && mCurrent.factory);
    menu.push_back(MenuEntry::Separator());
    for (const std::string& pack : userPacks)
        AddSubMenu(menu, pack, BuildTypeMenu(pack, kOriginUser),
                   mCurrent.pack == pack && !mCurrent.factory);
    return menu;
}

std::vector<MenuEntry> PresetPopupMenu::BuildTypeMenu(const std::string& pack, int bank)
{
    CTiming timing("Popup Menu : Types");
    const std::vector<std::string> types =
        Controller().GetQueries().GetTypesOfPacks(mMode, pack, Origin(bank), mInstrument);
    std::vector<MenuEntry> menu;
    if (mFilterSection)
        AddSubMenu(menu, kFilter, BuildFilterMenu(), false);
    // Taken after the filter menu has filled its part of the cache, so the range covers "ALL
    // TYPES" alone: with an empty cache, 4 filter results and 20 presets, start is 4 and count 20.
    // Every call overwrites the range, so after a pack menu it describes the pack built last.
    mAllTypesStart = static_cast<int>(mCache.size());
    AddSubMenu(menu, kAllTypes, BuildPresetMenu(pack, bank, ""), false);
    mAllTypesCount = static_cast<int>(mCache.size()) - mAllTypesStart;
    menu.push_back(MenuEntry::Separator());
    for (const std::string& type : types)
        AddSubMenu(menu, type, BuildPresetMenu(pack, bank, type), type == mCurrent.type);
    return menu;
}

std::vector<MenuEntry> PresetPopupMenu::BuildPresetMenu(const std::string& pack, int bank,
                                                        const std::string& type)
{
    PresetQueries& queries = Controller().GetQueries();
    // Only the widest list, with no pack, no type and both origins, comes from GetFilteredPresets;
    // any narrower one is queried by type.
    const std::vector<PresetDataId> presets =
        pack.empty() && type.empty() && bank == kOriginAll
            ? queries.GetFilteredPresets(mMode, mInstrument)
            : queries.GetPresetsByType(mMode, pack, Origin(bank), type, mInstrument);
    ++mQueryCount;
    std::vector<MenuEntry> menu;
    // Ids continue from the cache as it stands. With 10 entries cached and three presets, the
    // second nameless, the items get ids 11 and 13 and the cache grows to 13. Skipping the id
    // along with the item would make id 13 point at the wrong preset.
    int id = static_cast<int>(mCache.size()) + 1;
    for (const PresetDataId& preset : presets)
    {
        if (!preset.name.empty())
            menu.push_back(MenuEntry::Item(id, preset.name, true, IsCurrent(preset)));
        ++id;
    }
    mCache.insert(mCache.end(), presets.begin(), presets.end());
    return menu;
}

// Lists results the browser already holds, so mQueryCount is not raised. The id and the cache
// advance together for each result, named or not.
std::vector<MenuEntry> PresetPopupMenu::BuildFilterMenu()
{
    const std::vector<PresetResultEntry>& results = Controller().GetResults();
    std::vector<MenuEntry> menu;
    int id = static_cast<int>(mCache.size()) + 1;
    for (const PresetResultEntry& entry : results)
    {
        if (!entry.id.name.empty())
            menu.push_back(MenuEntry::Item(id, entry.id.name));
        ++id;
        mCache.push_back(entry.id);
    }
    return menu;
}

bool PresetPopupMenu::IsCurrent(const PresetDataId& preset) const
{
    return SamePresetFile(preset, mCurrent);
}

std::size_t PresetPopupMenu::Step(int direction)
{
    // Stepping works before any menu was opened, or after a list change: the pack menu is built
    // for its cache alone and its entries are discarded.
    if (mCache.empty())
    {
        PrepareBuild();
        BuildPackMenu();
    }
    // An exactly equal entry wins over one that merely names the same file.
    auto found = std::find(mCache.begin(), mCache.end(), mCurrent);
    if (found == mCache.end())
        found = std::find_if(mCache.begin(), mCache.end(),
                             [this](const PresetDataId& entry) { return IsCurrent(entry); });
    if (found == mCache.end())
        return mCache.size();
    const std::size_t at = static_cast<std::size_t>(found - mCache.begin());
    // There is no wrap-around. In a cache of 3 with the current preset at position 2, a step
    // forward changes nothing and returns 3, the size, which callers read as "did not move".
    if (direction > 0 && at + 1 < mCache.size())
    {
        mCurrent = mCache[at + 1];
        return at + 1;
    }
    if (direction < 0 && at > 0)
    {
        mCurrent = mCache[at - 1];
        return at - 1;
    }
    return mCache.size();
}

std::size_t PresetPopupMenu::SelectNextPreset()
{
    return Step(1);
}

std::size_t PresetPopupMenu::SelectPreviousPreset()
{
    return Step(-1);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
