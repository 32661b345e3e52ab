#pragma once
// The hierarchical menu from which the user picks a preset: packs ("ALL PACKS", the factory
// packs, the user packs), then types ("FILTER": the browser's current results, "ALL TYPES",
// then each type), then presets. Its content comes from the preset library through the preset
// manager's browser controller. Building a menu is kept apart from showing it (BuildMenu, then
// the UI's menu runner), so its ids, ticks and sub-menus can be read without a window.
//
// Item ids are cache positions + 1: every preset of every sub-menu is appended to the cache in
// the order the items are made (a nameless preset takes an id but no item), so the same preset
// may stand at several places. The current identity is the preset chosen or set last; the
// ticks follow it, and stepping (SelectNextPreset, SelectPreviousPreset) moves from its first
// place in the cache. A change of the preset list empties the cache.
//
// Without a browser controller every builder throws std::runtime_error "The preset Browser
// Controller hasn't been created yet". Message thread only.

#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include "jucemeridanelib/Preset/PresetDataId.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class PresetBrowserController;

namespace DeclarativeUI {
class SmartComponent;
}

class PresetPopupMenu : public IPresetManager::IListener
{
public:
    enum MenuKind
    {
        kPacksMenu = 0,
        kTypesMenu = 1,
    };

    PresetPopupMenu(IPresetManager* manager, int mode);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    // Builds the menu of that kind (the cache with it); with `show` shows it through the menu
    // runner and returns the chosen id (0: none); without, returns -1.
    int ShowPopupMenu(int menuKind, bool show);
    // The menu of the last build.
    const DeclarativeUI::MenuDescription& GetMenu() const { return mMenu; }

    const PresetDataId& GetCurrentPresetId() const { return mCurrent; }
    void SetCurrentPresetId(const PresetDataId& id) { mCurrent = id; }
    // The cache position of the new current preset, or the cache's size when it did not move.
    std::size_t SelectNextPreset();
    std::size_t SelectPreviousPreset();

    // Shown at a target component, the menu is attached to it, at least the menu width wide,
    // in at most kMaximumColumns columns, with the item height (0: the look and feel's);
    // without a target it shows at the mouse with the runner's defaults.
    static constexpr int kMaximumColumns = 5;
    void SetTargetComponent(DeclarativeUI::SmartComponent* target) { mTarget = target; }
    void SetMenuWidth(int width) { mMenuWidth = width; }
    void SetMenuItemHeight(int height) { mItemHeight = height; }
    int GetMenuWidth() const { return mMenuWidth; }
    int GetMenuItemHeight() const { return mItemHeight; }
    void SetFilterSection(bool on) { mFilterSection = on; }
    bool GetFilterSection() const { return mFilterSection; }
    int GetMode() const { return mMode; }
    const std::vector<PresetDataId>& GetCache() const { return mCache; }
    int GetAllTypesStart() const { return mAllTypesStart; }
    int GetAllTypesCount() const { return mAllTypesCount; }
    // The library queries of the last build.
    int GetQueryCount() const { return mQueryCount; }

    void OnPresetListChanged() override { mCache.clear(); }

    // The builders (bank: 0 factory, 1 user, 2 both).
    std::vector<DeclarativeUI::MenuEntry> BuildPackMenu();
    std::vector<DeclarativeUI::MenuEntry> BuildTypeMenu(const std::string& pack, int bank);
    std::vector<DeclarativeUI::MenuEntry> BuildPresetMenu(const std::string& pack, int bank,
                                                          const std::string& type);
    std::vector<DeclarativeUI::MenuEntry> BuildFilterMenu();

private:
    // Throws std::runtime_error without one (or without a preset manager).
    PresetBrowserController& Controller();
    void PrepareBuild();
    // An entry is the current preset when it names the same preset file; a step starts from the
    // first entry equal to the current identity, else from the first of the same file.
    bool IsCurrent(const PresetDataId& preset) const;
    std::size_t Step(int direction);

    IPresetManager* mManager;
    int mMode;
    int mInstrument = 1;
    bool mFilterSection = true;
    PresetDataId mCurrent;
    std::vector<PresetDataId> mCache;
    int mAllTypesStart = 0;
    int mAllTypesCount = 0;
    int mQueryCount = 0;
    DeclarativeUI::SmartComponent* mTarget = nullptr;
    int mMenuWidth = 0;
    int mItemHeight = 0;
    DeclarativeUI::MenuDescription mMenu;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
