#pragma once
// Writes the factory content into a resources folder (the build's, which the bundles copy):
//
//   presets/<instrument>/Factory/<pack>/<name>   one preset file per factory preset (a preset
//                                                archive written and verified through
//                                                PresetData::WritePresetFile); "presets" is laid
//                                                out as a presets root, <instrument> being the
//                                                product's full name ("Tarnix V3")
//   plugin.playlist.xml                          the factory playlist file: one playlist, the
//                                                presets in source order, "Init" first; its items
//                                                are paths relative to a presets root, so they
//                                                name the same presets wherever the factory tree
//                                                is installed under one
//   plugin.prefmidi.xml                          the factory MIDI configurations: the default
//                                                configuration, current, with parameters by id
//
// The factory bank (presets/<instrument>/Factory) is generated content only: it is emptied
// before the pack is written, so a preset removed from the source does not linger. Factory
// files carry no favourite sidecars: a favourite mark belongs to the user and lives under the
// user's presets root.
//
// The playlist file carries no "factory" attribute: the playlist code marks every playlist it
// seeds from this file as a factory playlist when it copies it for the user.
//
// Every failure throws CException (a preset that does not verify, a file that cannot be
// written, an unknown parameter in the MIDI configuration). Calling thread only.

#include "jucemeridanelib/Preset/FactoryPresetInstall.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "tools/factory-content/FactoryPackSource.h"
#include "tools/factory-content/FactoryParamTable.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// Names inside the output resources folder.
// The shipped tree that the plug-in installs into the user's presets root (FactoryPresetInstall).
inline const std::string kFactoryPresetsFolder = kShippedFactoryPresetsFolder;
inline const std::string kFactoryPlaylistFile = "plugin.playlist.xml";
inline const std::string kFactoryMidiConfigFile = "plugin.prefmidi.xml";
// The playlist code reads at most this many items per playlist.
constexpr std::size_t kMaxPlaylistItems = 128;

// The factory presets root inside a resources folder: inResources + "/presets".
std::string FactoryPresetsRoot(const std::string& inResources);
// The file of a factory preset under a presets root.
std::string FactoryPresetFilePath(const std::string& inPresetsRoot, const PresetDataId& inId);
// The playlist item path of a factory preset: its file path relative to the presets root,
// starting with "/": "/Tarnix V3/Factory/<pack>/<name>".
std::string FactoryPlaylistItemPath(const PresetDataId& inId);

// The playlist file's text: the declaration and one playlist of the given items.
std::string MakeFactoryPlaylistText(const std::string& inPlaylistName,
                                    const std::vector<std::string>& inItemPaths);

// Writes the default MIDI configuration of the pack to inPath.
void WriteFactoryMidiConfig(const FactoryPackSource& inPack, const FactoryParamTable& inTable,
                            const std::string& inPath);

// Builds and writes everything above into inResources.
void WriteFactoryContent(const FactoryPackSource& inPack, const FactoryParamTable& inTable,
                         const std::string& inResources);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
