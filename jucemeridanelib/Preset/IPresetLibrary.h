#pragma once
// What the preset files need of the preset library database (the preset browser's
// controller, which owns the database): look-ups that make imported names unique and find a
// preset's file, and the updates after a save or an import. The browser controller implements
// it; tests use a fake. The caller keeps the library alive while it is handed out.
//
// Message thread, like the preset files. An implementation may throw std::exception (a
// database error); the callers catch, log and go on.

#include "jucemeridanelib/Preset/PresetDataId.h"

#include <cstdint>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetLibrary
{
public:
    virtual ~IPresetLibrary() = default;

    // The file of the preset with that name and pack; empty when the library has none.
    virtual std::string GetPresetFilePath(const PresetDataId& inId) = 0;

    // True when a preset of that name exists, in any pack.
    virtual bool GetPresetFilePathByName(const std::string& inName) = 0;

    // True when a pack of that name exists.
    virtual bool PackExists(const std::string& inPack) = 0;

    // Adds or updates the preset's row after its file was saved at inFilePath. inTime is the
    // save time in seconds since 1970 (0: the file's last-write time); inOwnTransaction: the
    // row and its links are written in a transaction of their own (the preset files pass
    // true).
    virtual void AddPresetFromId(const PresetDataId& inId, const std::string& inFilePath,
                                 int64_t inTime, bool inOwnTransaction) = 0;

    // Reloads the instrument's playlists (after an import).
    virtual void ReloadPlaylists() = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
