/*
 * Loads the preset picked in a named preset loader and keeps the root's loaders showing the
 * manager's current preset. The slot registered on the root leads to LoadLoaderPreset, which finds
 * the loader, reads its preset and gives it to the manager. The manager's notices arrive through
 * the listener methods and end in ShowPreset or in a refresh of the text. SetPresetManager also
 * holds the listener registration, so it must be called with null, or this object destroyed, while
 * the manager still exists.
 */
#include "wrapperlib/Editor/RootPresetLoading.h"

#include "jucemeridanelib/PresetWidgets/PresetLoaders.h"

#include "basictools/log/CLog.h"

#include <exception>

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::PresetData;
using JuceMeridaneLib::PresetLoaderComponent;
using JuceMeridaneLib::PresetMultiLoaderComponent;
using JuceMeridaneLib::DeclarativeUI::SmartComponent;

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Calls `visit` for every preset loader under `component`, leaving out multi-preset panels,
// whose rows show the voices rather than the current preset.
template <typename Visit>
void ForEachOwnLoader(SmartComponent& component, const Visit& visit)
{
    for (int i = 0; i < component.GetNbChildren(); ++i)
    {
        SmartComponent* child = component.GetChild(i);
        // Skipping the panel skips its whole subtree, so the loaders in its rows are not reached
        // by the recursion either.
        if (child == nullptr || dynamic_cast<PresetMultiLoaderComponent*>(child) != nullptr)
            continue;
        if (auto* loader = dynamic_cast<PresetLoaderComponent*>(child))
            visit(*loader);
        // Loaders are searched too, after their own visit, so the walk is depth-first with parents
        // before children.
        ForEachOwnLoader(*child, visit);
    }
}

// The library's identity of `id` among the loader's menu entries (same name, pack and bank),
// so that the loader's stepping starts from it: a preset file's identity may carry fields the
// library does not keep. `id` itself when the library has no such entry or cannot be read.
JuceMeridaneLib::PresetDataId LibraryIdentity(PresetLoaderComponent& loader,
                                              const JuceMeridaneLib::PresetDataId& id)
{
    JuceMeridaneLib::PresetPopupMenu& menu = loader.GetPopupMenu();
    try
    {
        // An empty cache makes the menu run once before the search; a cache with entries is
        // searched as it stands.
        if (menu.GetCache().empty())
            menu.ShowPopupMenu(JuceMeridaneLib::PresetPopupMenu::kPacksMenu, false);
    }
    catch (const std::exception& error)
    {
        Logger().Log(kLogGui, CLog::kInfo, "No preset menu for ", loader.GetComponentName(), ": ",
                     error.what());
        return id;
    }
    // The first entry that agrees in these three fields wins, and its other fields replace those
    // of the given identity.
    for (const JuceMeridaneLib::PresetDataId& entry : menu.GetCache())
        if (entry.name == id.name && entry.pack == id.pack && entry.factory == id.factory)
            return entry;
    return id;
}

}  // namespace

RootPresetLoading::RootPresetLoading(SmartComponent& root) : mRoot(root)
{
    // The slot returns nothing, so the result of LoadLoaderPreset is dropped here; a failed load
    // shows in the log and in the loader's text.
    mRoot.RegisterSlot<void(const std::string&)>(kSlotLoadLoaderPreset,
                                                 JuceMeridaneLib::DeclarativeUI::e_void_string,
                                                 [this](const std::string& loaderName) {
                                                     LoadLoaderPreset(loaderName);
                                                 });
}

RootPresetLoading::~RootPresetLoading()
{
    // Takes this object off the manager's listener list, which would otherwise keep a dangling
    // pointer.
    SetPresetManager(nullptr);
}

void RootPresetLoading::SetPresetManager(JuceMeridaneLib::IPresetManager* manager)
{
    // Leaving the old manager first means that the same manager given twice is removed and added
    // again, not added twice.
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    mManager = manager;
    if (mManager != nullptr)
        mManager->AddListener(this);
}

PresetLoaderComponent* RootPresetLoading::FindLoader(const std::string& name) const
{
    PresetLoaderComponent* found = nullptr;
    ForEachOwnLoader(mRoot, [&](PresetLoaderComponent& loader) {
        // The walk cannot be stopped early, so the null test keeps the first match when several
        // loaders share a name.
        if (found == nullptr && loader.GetComponentName() == name)
            found = &loader;
    });
    return found;
}

bool RootPresetLoading::LoadLoaderPreset(const std::string& loaderName)
{
    PresetLoaderComponent* loader = FindLoader(loaderName);
    if (loader == nullptr || mManager == nullptr)
    {
        Logger().Log(kLogPreset, CLog::kError, "No preset to load: ",
                     loader == nullptr ? "no preset loader named " + loaderName
                                       : std::string("no preset manager"));
        return false;
    }
    // A copy, because loading can notify OnPresetLoaded, which may give the loader another
    // identity while the messages below still need the picked one.
    const JuceMeridaneLib::PresetDataId id = loader->GetPresetId();
    bool loaded = false;
    try
    {
        PresetData preset;
        if (!mManager->ReadPresetFromDatabase(id, preset))
            Logger().Log(kLogPreset, CLog::kError, "The preset ", id.ToString(), " picked in ",
                         loaderName, " is not in the preset library");
        else if (!mManager->Load(preset, 0))
            Logger().Log(kLogPreset, CLog::kError, "The preset ", id.ToString(), " picked in ",
                         loaderName, " could not be loaded");
        else
            loaded = true;
    }
    catch (const std::exception& error)
    {
        Logger().Log(kLogPreset, CLog::kError, "The preset ", id.ToString(), " picked in ",
                     loaderName, " could not be loaded: ", error.what());
    }
    // After a failure the loader still holds the picked preset, so the display is put back. After
    // a success the manager's OnPresetLoaded notice does the refresh.
    if (!loaded)
        ShowCurrentPreset();
    return loaded;
}

void RootPresetLoading::ShowCurrentPreset()
{
    if (mManager == nullptr)
        return;
    ShowPreset(mManager->GetCurrentPreset().id);
}

void RootPresetLoading::ShowPreset(const JuceMeridaneLib::PresetDataId& preset)
{
    ForEachOwnLoader(mRoot, [&](PresetLoaderComponent& loader) {
        // Looked up for each loader, since each has its own menu and cache.
        const JuceMeridaneLib::PresetDataId shown = LibraryIdentity(loader, preset);
        if (loader.GetPresetId() != shown)
            loader.SetPresetId(shown, false);
        // Runs even when the identity is unchanged, because the modified mark may have changed.
        loader.RefreshText();
    });
}

void RootPresetLoading::OnPresetSelected(const JuceMeridaneLib::PresetDataId& /*id*/,
                                         bool /*isSlotChild*/)
{
    // The loaders show the current preset, whichever part of it was edited: only the mark may
    // have changed, so the text is told again only when it differs.
    if (mManager == nullptr)
        return;
    const std::string mark = mManager->GetModifiedMark();
    ForEachOwnLoader(mRoot, [&](PresetLoaderComponent& loader) {
        // With the preset "Pad" and the mark "*", a loader showing "Pad" is refreshed to "Pad*";
        // on further edits the texts agree and nothing is done.
        if (loader.GetText() != loader.GetPresetId().name + mark)
            loader.RefreshText();
    });
}

void RootPresetLoading::OnPresetNameChanged(const std::string& name, bool useCurrent)
{
    if (mManager == nullptr)
        return;
    JuceMeridaneLib::PresetDataId shown = mManager->GetCurrentPreset().id;
    // Only the name is replaced in this copy; pack and bank stay those of the current preset. With
    // useCurrent set, the given name is ignored.
    if (!useCurrent)
        shown.name = name;
    ShowPreset(shown);
}

}  // namespace WrapperLib
}  // namespace Meridane
