// Writes the factory content into a resources folder at build time:
//
//   FactoryContentWriter <source folder> <contents description> <resources folder>
//
// <source folder> is resources/factory-src (pack.json, midi.json, presets/*.json), the contents
// description resources/Tarnix3.xml. The presets, the factory playlist and the default MIDI
// configuration land in <resources folder> (FactoryContentWriter.h gives the layout). Exit
// status 1, with the reason on standard error, when the source or a file fails.

#include "tools/factory-content/FactoryContentWriter.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace Meridane::JuceMeridaneLib;
    if (argc != 4)
    {
        std::cerr << "usage: FactoryContentWriter <source folder> <contents description> "
                     "<resources folder>\n";
        return 2;
    }
    try
    {
        const FactoryPackSource pack = ReadFactoryPackSource(argv[1]);
        const FactoryParamTable table = FactoryParamTable::Load(argv[2]);
        WriteFactoryContent(pack, table, argv[3]);
        std::cout << "factory content: " << pack.mPresets.size() << " presets in " << argv[3]
                  << "\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "FactoryContentWriter: " << error.what() << "\n";
        return 1;
    }
}
