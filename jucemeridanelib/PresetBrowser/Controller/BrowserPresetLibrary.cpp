/*
 * Passes the preset files' questions and changes straight to the browser controller and keeps no
 * copy of an answer, so a repeated question is asked again.
 */
#include "jucemeridanelib/PresetBrowser/Controller/BrowserPresetLibrary.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"

namespace Meridane {
namespace JuceMeridaneLib {

std::string BrowserPresetLibrary::GetPresetFilePath(const PresetDataId& inId)
{
    return mController.GetPresetFilePath(inId);
}

bool BrowserPresetLibrary::GetPresetFilePathByName(const std::string& inName)
{
    return mController.GetPresetFilePathByName(inName);
}

bool BrowserPresetLibrary::PackExists(const std::string& inPack)
{
    return mController.PackExists(inPack);
}

void BrowserPresetLibrary::AddPresetFromId(const PresetDataId& inId, const std::string& inFilePath,
                                           int64_t inTime, bool inOwnTransaction)
{
    // inOwnTransaction goes on unchanged, so the caller of this method decides it, not the
    // adapter.
    mController.AddPresetFromId(inId, inFilePath, inTime, inOwnTransaction);
}

void BrowserPresetLibrary::ReloadPlaylists()
{
    mController.ReloadPlaylists();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
