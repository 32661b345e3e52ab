/*
 * Turns a factory pack and its parameter table into the files of a resources folder.
 * WriteFactoryContent drives the work: it builds the presets first, removes the old factory bank,
 * then writes one preset after another while collecting their playlist paths, so the playlist
 * keeps the source order. The playlist and the MIDI configuration are written last. The instrument
 * folder in these paths follows the current instrument index, which is not an argument here, so it
 * must be set before a call.
 */
#include "tools/factory-content/FactoryContentWriter.h"

#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "tools/factory-content/FactoryPresetBuilder.h"

#include "basictools/CException.h"
#include "basictools/platform/Platform.h"
#include "basictools/xml/XmlTools.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace fs = std::filesystem;

void WriteTextFile(const std::string& inPath, const std::string& inText)
{
    // Binary mode keeps the "\n" line ends as given, so the file has the same bytes on every
    // platform.
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    file << inText;
    // Closing flushes what is still buffered, so the test below sees a failed open, a failed write
    // and a failed last flush alike.
    file.close();
    if (!file)
        THROW_CEXCEPTION("Cannot write " + inPath);
}

std::string InstrumentFolder(const std::string& inPresetsRoot)
{
    return GetInstrumentPresetsFolder(inPresetsRoot,
                                      static_cast<int32_t>(GetCurrentInstrumentIndex()));
}

}  // namespace

std::string FactoryPresetsRoot(const std::string& inResources)
{
    return RemoveTrailingSeparators(inResources) + "/" + kFactoryPresetsFolder;
}

std::string FactoryPresetFilePath(const std::string& inPresetsRoot, const PresetDataId& inId)
{
    return inId.GetFilePath(InstrumentFolder(inPresetsRoot));
}

std::string FactoryPlaylistItemPath(const PresetDataId& inId)
{
    // The instrument name stands in for the folder, so the same GetFilePath call lays out the item
    // path and the file on disk. The two must keep matching, or the playlist would point at
    // presets that are not there.
    return inId.GetFilePath("/" + GetInstrumentFullName(GetCurrentInstrumentIndex()));
}

std::string MakeFactoryPlaylistText(const std::string& inPlaylistName,
                                    const std::vector<std::string>& inItemPaths)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
    text += "\t<playlist idx=\"0\" name=\"";
    AppendXmlEscaped(text, inPlaylistName);
    text += "\">\n";
    for (std::size_t i = 0; i < inItemPaths.size(); ++i)
    {
        // Indexes count from 0 in list order: the third path gets idx="2".
        text += "\t\t<item idx=\"" + std::to_string(i) + "\" path=\"";
        AppendXmlEscaped(text, inItemPaths[i]);
        text += "\"/>\n";
    }
    text += "\t</playlist>\n</rootnode>\n";
    return text;
}

void WriteFactoryMidiConfig(const FactoryPackSource& inPack, const FactoryParamTable& inTable,
                            const std::string& inPath)
{
    auto config = std::make_unique<MidiAssignmentConfig>();
    config->SetName(inPack.mMidiConfigName);
    for (const FactoryMidiAssignment& assignment : inPack.mMidiAssignments)
    {
        const FactoryParamTable::Param* param = inTable.Find(assignment.mParam);
        // Internal parameters are refused along with unknown names, since a controller may only be
        // bound to a host parameter.
        if (param == nullptr || param->mIsInternal)
            THROW_CEXCEPTION("The default MIDI configuration names " + assignment.mParam +
                             ", which is no host parameter");
        config->SetAssignment(assignment.mController, assignment.mChannel,
                              static_cast<int>(param->mId));
    }
    MidiConfigManager manager;
    manager.StoreConfig(inPack.mMidiConfigName, *config);
    manager.SetCurrentConfig(inPack.mMidiConfigName);
    if (!manager.SaveMIDIConfigs(inPath, std::string()))
        THROW_CEXCEPTION("Cannot write the MIDI configuration " + inPath);
}

void WriteFactoryContent(const FactoryPackSource& inPack, const FactoryParamTable& inTable,
                         const std::string& inResources)
{
    // Building comes before anything is deleted: a pack that fails to build, or that exceeds the
    // playlist limit, throws while the existing bank is still whole.
    const std::vector<PresetData> presets = BuildFactoryPresets(inPack, inTable);
    if (presets.size() > kMaxPlaylistItems)
        THROW_CEXCEPTION("The factory playlist holds at most " + std::to_string(kMaxPlaylistItems) +
                         " presets");

    const std::string root = FactoryPresetsRoot(inResources);
    const std::string factoryBank = InstrumentFolder(root) + "/" + kPresetTypeFactory;
    std::error_code error;
    // A bank that does not exist yet is no error here: remove_all then removes nothing and leaves
    // the error code clear.
    fs::remove_all(factoryBank, error);
    if (error)
        THROW_CEXCEPTION("Cannot empty " + factoryBank + ": " + error.message());

    std::vector<std::string> items;
    for (const PresetData& preset : presets)
    {
        const std::string path = FactoryPresetFilePath(root, preset.id);
        if (!PresetData::WritePresetFile(path, preset))
            THROW_CEXCEPTION("Cannot write the factory preset " + path);
        items.push_back(FactoryPlaylistItemPath(preset.id));
    }
    WriteTextFile(RemoveTrailingSeparators(inResources) + "/" + kFactoryPlaylistFile,
                  MakeFactoryPlaylistText(inPack.mPlaylistName, items));
    WriteFactoryMidiConfig(inPack, inTable,
                           RemoveTrailingSeparators(inResources) + "/" + kFactoryMidiConfigFile);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
