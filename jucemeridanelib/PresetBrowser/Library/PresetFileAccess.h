#pragma once
// IPresetFileAccess: what the preset library needs of the preset files: reading a file's
// identity (with a factory preset's favourite sidecar) or the whole preset, writing a preset
// or a favourite sidecar, the rule for names that may become path elements, the name of an
// instrument's presets folder and the fixed characteristic names. The library never opens a
// preset file by itself; it goes through this seam, so that the preset files' own code (safe
// writes, repairs) is the one place that touches them, and tests may count or refuse reads.
//
// StreamPresetFileAccess is the plain implementation: the preset model's own file functions
// (PresetData::ReadPresetDataIdFromFile, ReadPresetFile, WritePresetFile, WriteInfoFile), so
// the library reads and writes presets exactly as the rest of the plug-in does: repairs of
// files renamed or moved by hand, safe replacement, favourite sidecars. Layout it assumes under
// the presets root ROOT (INSTRUMENT being the instrument's full name, for example "Tarnix V3"):
//   ROOT/INSTRUMENT/Factory|User/PACK/NAME                      a preset file
//   ROOT/FactoryEdit/INSTRUMENT/Factory/PACK/NAME.info          a factory preset's favourite
// (PresetFolders.h).
//
// Threads: the library update calls the readers on its own task while the message thread may
// call any operation; implementations keep no state between calls (or guard it).

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetDataId.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetFileAccess
{
public:
    virtual ~IPresetFileAccess() = default;

    // The identity at the head of the preset file at `path` (the parameters are not read).
    // Name and pack are those of the file and its folder when the identity disagrees with
    // them; a factory preset takes its favourite mark from its sidecar when it has one. False
    // when the file cannot be read as a preset; `id` then keeps its value.
    virtual bool ReadPresetId(const std::string& path, PresetDataId& id) = 0;

    // The whole preset, with the same repairs. False when unreadable; `preset` then keeps its
    // value.
    virtual bool ReadPreset(const std::string& path, PresetData& preset) = 0;

    // Writes the preset to `path` (its folder created when missing), replacing the file only
    // once the new content is complete. False, the previous file kept, on failure.
    virtual bool WritePreset(const std::string& path, const PresetData& preset) = 0;

    // Writes the favourite mark of the factory preset at `path` into its sidecar. False on
    // failure (the previous sidecar then stays).
    virtual bool WriteFavoriteSidecar(const std::string& path, const PresetDataId& id) = 0;

    // True when the text may be one element of a preset path (a preset name or a pack).
    virtual bool IsSafeName(const std::string& text) const = 0;

    // True for a file name the library update must not read (hidden files, files a save in
    // progress writes).
    virtual bool IsSkippedFileName(const std::string& fileName) const = 0;

    // The name of the instrument's folder under the presets root; empty for a row without
    // presets.
    virtual std::string GetInstrumentFolderName(int instrument) const = 0;

    // The characteristics every library offers, in order.
    virtual std::vector<std::string> GetDefaultCharacteristics() const = 0;
};

// The bank folders under an instrument's folder, and the folder of factory favourite
// sidecars under the presets root (the preset vocabulary's names).
inline const std::string& kFactoryBankFolder = kPresetTypeFactory;
inline const std::string& kUserBankFolder = kPresetTypeUser;
inline const std::string& kFactoryEditFolder = kPresetTypeFactoryEdit;

class StreamPresetFileAccess : public IPresetFileAccess
{
public:
    bool ReadPresetId(const std::string& path, PresetDataId& id) override;
    bool ReadPreset(const std::string& path, PresetData& preset) override;
    bool WritePreset(const std::string& path, const PresetData& preset) override;
    bool WriteFavoriteSidecar(const std::string& path, const PresetDataId& id) override;
    bool IsSafeName(const std::string& text) const override;
    bool IsSkippedFileName(const std::string& fileName) const override;
    std::string GetInstrumentFolderName(int instrument) const override;
    std::vector<std::string> GetDefaultCharacteristics() const override;

    // The sidecar of the factory preset file at `path` (PresetData::GetInfoFilePath): four
    // folders up (the presets root) + "/FactoryEdit/<instrument>/<bank>/<pack>/<name>.info";
    // empty when the path is not that deep.
    static std::string GetSidecarPath(const std::string& path);
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
