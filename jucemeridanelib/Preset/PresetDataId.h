#pragma once
// PresetDataId: the identity and catalogue record of one preset (name, pack, instrument,
// author, type, tags, factory and favourite marks, comment, save time, version, flags, mode).
// It heads every preset archive, names the preset's file (pack folder, file name) and is what
// the preset browser and the preset widgets list. A plain value: copied, compared and
// assigned member by member. Its archive form is written with PresetData (PresetData.h).
//
// Texts are UTF-8 and are stored as they are; this record does not check them (the preset
// file code refuses names that could leave the presets folder).

#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct PresetDataId
{
    // Values of `mode`.
    static constexpr int32_t kModeSingle = 0;
    static constexpr int32_t kModeMulti = 1;

    // Preset name; also the preset file's name.
    std::string name;
    // Pack (bank) name; also the preset file's folder.
    std::string pack;
    // Row of the instrument table (InstrumentTable.h); 0 is no instrument.
    int32_t instrument = 0;
    // Author.
    std::string soundDesigner;
    // Preset type (category).
    std::string type = "Unknown";
    // Characteristic tags.
    std::vector<std::string> characteristics;
    // Factory preset (true) or user preset (false).
    bool factory = false;
    bool favorite = false;
    std::string comment;
    // Time of the last save, in whole seconds since 1970-01-01 UTC.
    int64_t saveTime = 0;
    // Version text of the instrument that saved the preset.
    std::string instrumentVersion;
    // Carried, compared and stored; their meaning belongs to the instruments.
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    // kModeSingle or a multi preset (any other value; conversions write 1 or 2).
    int32_t mode = kModeSingle;

    // Every field equal (texts byte-wise, tags element by element).
    bool operator==(const PresetDataId& inOther) const;
    bool operator!=(const PresetDataId& inOther) const { return !(*this == inOther); }

    // One line for log messages:
    //   "p : <name> sd : <author> pk : <pack> i : <instrument display name> t : <type>
    //    m : Single|Multi c : [<tag>, <tag>] (Factory|User)"
    // (one line; the instrument name is empty for a row outside the table).
    std::string ToString() const;

    // The preset's file under an instrument's presets folder inRoot (PresetFolders.h):
    // inRoot + "/Factory/" or "/User/" (by `factory`) + pack + "/" + name, one "/" between
    // elements (none added after a root that ends with one). The texts are not altered or
    // checked here; the writers refuse unsafe ones (IsSafePresetName).
    std::string GetFilePath(const std::string& inRoot) const;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
