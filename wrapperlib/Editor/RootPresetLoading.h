#pragma once
// RootPresetLoading: what the editor's root component does with the presets its preset loaders
// pick. The root offers the slot "LoadLoaderPreset" (e_void_string: the name of a preset
// loader, as its "ComponentChanged" gives it); the skin connects a loader to it:
//
//   <connect src="TopPresetLoader" signal="ComponentChanged" dest="View Component"
//            slot="LoadLoaderPreset"/>
//
// The slot reads the loader's preset from the preset library and loads it through
// IPresetManager::Load on slot 0, so the processor takes its values; the loader's previous and
// next buttons step through its menu and reach the slot the same way. A preset that cannot be
// read or loaded is logged, nothing changes, and the loader shows the current preset again.
//
// The root's own loaders (every preset loader of the tree outside a multi-preset panel) show
// the current preset: after the build (ShowCurrentPreset) and whenever a preset is loaded, from
// the loader or from elsewhere (program changes, the host's state). They show its modified mark
// ("*") from the moment an edit marks the preset (a knob, a learned controller, a macro's name:
// the manager's selection notices) until a preset is loaded, and a name given to the current
// preset without a load (the browser's information panel) at once.
//
// Message thread only (the preset manager's notifications included). The root and the preset
// manager are not owned; the manager outlives the root or is unset first.

#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
class PresetLoaderComponent;
}

namespace WrapperLib {

class RootPresetLoading : private JuceMeridaneLib::IPresetManager::IListener
{
public:
    static constexpr const char* kSlotLoadLoaderPreset = "LoadLoaderPreset";

    // Registers the slot on `root`.
    explicit RootPresetLoading(JuceMeridaneLib::DeclarativeUI::SmartComponent& root);
    ~RootPresetLoading() override;
    RootPresetLoading(const RootPresetLoading&) = delete;
    RootPresetLoading& operator=(const RootPresetLoading&) = delete;

    // The manager presets are loaded through (null: none; the slot then only logs).
    void SetPresetManager(JuceMeridaneLib::IPresetManager* manager);
    // Loads the preset of the loader named `loaderName`; true when it was loaded.
    bool LoadLoaderPreset(const std::string& loaderName);
    // Shows the current preset in the root's own loaders.
    void ShowCurrentPreset();

private:
    void OnPresetLoaded() override { ShowCurrentPreset(); }
    void OnPresetSelected(const JuceMeridaneLib::PresetDataId& id, bool isSlotChild) override;
    void OnPresetNameChanged(const std::string& name, bool useCurrent) override;
    // Shows `shown` (the library's own identity of it when the loader's menu has one) with the
    // modified mark in the root's own loaders.
    void ShowPreset(const JuceMeridaneLib::PresetDataId& shown);
    JuceMeridaneLib::PresetLoaderComponent* FindLoader(const std::string& name) const;

    JuceMeridaneLib::DeclarativeUI::SmartComponent& mRoot;
    JuceMeridaneLib::IPresetManager* mManager = nullptr;
};

}  // namespace WrapperLib
}  // namespace Meridane
