// Command-line access to preset export and import for the interoperability test:
//   PresetExchangeTool export <archive>               exports a fixed set of presets
//   PresetExchangeTool import <archive> <data folder> imports into <data folder>'s presets
//                                                     root, without a database; prints
//                                                     "imported <pack>/<name>" per preset and
//                                                     "problem <text>" per refusal
// Exit code 0 when the operation ran, 1 on a usage error or a failed export.

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetExchange.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLibraryFiles.h"

#include <iostream>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;

namespace {

PresetData Preset(const std::string& name, const std::string& pack, float cutoff)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.instrument = static_cast<int32_t>(kTarnixInstrument);
    preset.id.characteristics = {"Bright"};
    preset.values = {{"Cutoff", cutoff}, {"_Slot1_Cutoff", 0.5f}};
    preset.dataParams = {{"Arp", "up and down"}};
    return preset;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "export" && argc == 3)
    {
        const std::vector<PresetData> presets = {
            Preset("Warm Pad", "Pads", 0.25f),        Preset("Évasion ☾", "Pads", 0.5f),
            Preset("Lead: Saw", "Mono Leads", 0.75f), Preset("Warm Pad", "Pads", 1.0f),
            Preset("../escape", "Pads", 0.0f),
        };
        return ExportImpl(argv[2], presets) ? 0 : 1;
    }
    if (mode == "import" && argc == 4)
    {
        PresetLibraryFiles files(ResolvePresetsRootFolder(argv[3], std::string()));
        const PresetImportResult result = files.Import(argv[2]);
        for (const PresetData& preset : result.imported)
            std::cout << "imported " << preset.id.pack << "/" << preset.id.name << "\n";
        for (const std::string& problem : result.problems)
            std::cout << "problem " << problem << "\n";
        return 0;
    }
    std::cerr << "usage: PresetExchangeTool export <archive> | import <archive> <data folder>\n";
    return 1;
}
