#pragma once
// BrowserPresetLibrary: the preset files' view of the library database (IPresetLibrary, in the
// preset model) over the browser controller that owns the database. The preset manager makes
// one when it has created the controller and hands it to its PresetLibraryFiles; it must not
// outlive the controller.
//
// Every call is forwarded as it is: the look-ups to the controller's queries (names and packs
// of either origin), a saved preset's row to PresetBrowserController::AddPresetFromId (its key
// is not needed by the preset files), the playlist reload to ReloadPlaylists.
//
// Message thread, like the preset files and the controller's widgets. Database failures are
// logged by the connection and answer "none"; nothing is thrown here.

#include "jucemeridanelib/Preset/IPresetLibrary.h"

namespace Meridane {
namespace JuceMeridaneLib {

class PresetBrowserController;

class BrowserPresetLibrary : public IPresetLibrary
{
public:
    explicit BrowserPresetLibrary(PresetBrowserController& controller) : mController(controller) {}

    std::string GetPresetFilePath(const PresetDataId& inId) override;
    bool GetPresetFilePathByName(const std::string& inName) override;
    bool PackExists(const std::string& inPack) override;
    void AddPresetFromId(const PresetDataId& inId, const std::string& inFilePath, int64_t inTime,
                         bool inOwnTransaction) override;
    void ReloadPlaylists() override;

private:
    PresetBrowserController& mController;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
