/*
 * Serves the preset library's file requests by handing each one to the preset model's own
 * functions. Results are passed back unchanged, so a failed read or write reaches the caller as
 * false. The class has no data members, so calls share nothing through the object.
 */
#include "jucemeridanelib/PresetBrowser/Library/PresetFileAccess.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"

namespace Meridane {
namespace JuceMeridaneLib {

bool StreamPresetFileAccess::ReadPresetId(const std::string& path, PresetDataId& id)
{
    return PresetData::ReadPresetDataIdFromFile(path, id);
}

bool StreamPresetFileAccess::ReadPreset(const std::string& path, PresetData& preset)
{
    return PresetData::ReadPresetFile(path, preset, true);
}

bool StreamPresetFileAccess::WritePreset(const std::string& path, const PresetData& preset)
{
    return PresetData::WritePresetFile(path, preset);
}

bool StreamPresetFileAccess::WriteFavoriteSidecar(const std::string& path, const PresetDataId& id)
{
    return PresetData::WriteInfoFile(path, id);
}

bool StreamPresetFileAccess::IsSafeName(const std::string& text) const
{
    return IsSafePresetName(text);
}

// The length test keeps a lone "." from counting as hidden, while ".a" does.
bool StreamPresetFileAccess::IsSkippedFileName(const std::string& fileName) const
{
    // Temporary files of saves in progress (or interrupted), and hidden files.
    return IsTemporaryPresetFileName(fileName) || (fileName.size() >= 2 && fileName[0] == '.');
}

std::string StreamPresetFileAccess::GetInstrumentFolderName(int instrument) const
{
    // The check takes the signed number, before the cast below would turn -1 into 4294967295. An
    // empty result means the instrument has no folder, so callers must test for it before building
    // a path.
    if (!HasInstrumentFolder(instrument))
        return {};
    return GetInstrumentFullName(static_cast<uint32_t>(instrument));
}

std::vector<std::string> StreamPresetFileAccess::GetDefaultCharacteristics() const
{
    return kDefaultCharacteristics;
}

std::string StreamPresetFileAccess::GetSidecarPath(const std::string& path)
{
    return PresetData::GetInfoFilePath(path);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
