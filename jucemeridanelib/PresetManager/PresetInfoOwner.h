#pragma once
// PresetInfoOwner: the preset manager as the browser's information panel sees it
// (IPresetInfoOwner): its don't-load flag is the manager's info-edit flag (IsInfoEdit), and a
// changed preset list is told to the manager's listeners (kNotifyPresetListChanged). A
// renamed current preset takes its new name and the listeners hear it (OnPresetNameChanged).
//
// Message thread only, like the manager.

#include "jucemeridanelib/PresetBrowser/Controller/PresetInfoEditor.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

namespace Meridane {
namespace JuceMeridaneLib {

class PresetInfoOwner final : public IPresetInfoOwner
{
public:
    explicit PresetInfoOwner(IPresetManager& manager) : mManager(manager) {}

    bool TakeDontLoadFlag() override
    {
        const bool wasSet = mManager.IsInfoEdit();
        mManager.SetInfoEdit(false);
        return wasSet;
    }
    void NotifyPresetListChanged() override
    {
        mManager.PostNotification(IPresetManager::kNotifyPresetListChanged);
    }
    void OnPresetRenamed(const std::string& oldName, const std::string& pack,
                         const std::string& newName) override
    {
        PresetDataId current = mManager.GetCurrentPreset().id;
        if (current.name != oldName || current.pack != pack)
            return;
        current.name = newName;
        mManager.SetCurrentPresetId(current);
        mManager.NotifyPresetNameChanged(newName, false);
    }

private:
    IPresetManager& mManager;  // outlives this object
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
