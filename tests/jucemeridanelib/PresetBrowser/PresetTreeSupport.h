#pragma once
// Helpers of the preset library tests and benchmarks: preset files written under a presets
// root in the layout the library update walks (ROOT/<instrument folder>/<bank>/<pack>/<name>),
// a generated library of many presets, and the options that open a library with the system's
// SQLite and a clock the caller sets.

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Database/SqliteLibrary.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TarnixTest {

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataId;

constexpr int kTarnixRow = 3;  // this product
constexpr int kOstralRow = 2;  // another instrument of the maker

// A preset of the product with the given identity fields.
inline PresetDataId MakeId(const std::string& name, const std::string& pack, bool factory,
                           const std::string& type = "Bass",
                           const std::string& soundDesigner = "Ada",
                           std::vector<std::string> characteristics = {},
                           int instrument = kTarnixRow)
{
    PresetDataId id;
    id.name = name;
    id.pack = pack;
    id.factory = factory;
    id.type = type;
    id.soundDesigner = soundDesigner;
    id.characteristics = std::move(characteristics);
    id.instrument = instrument;
    id.instrumentVersion = "3.0.0";
    return id;
}

// The file of a preset under `root`: ROOT/<instrument folder>/<Factory|User>/<pack>/<name>.
inline std::string PresetPath(const std::string& root, const PresetDataId& id)
{
    return root + "/" +
           Meridane::JuceMeridaneLib::GetInstrumentFullName(static_cast<uint32_t>(id.instrument)) +
           (id.factory ? "/Factory/" : "/User/") + id.pack + "/" + id.name;
}

// Writes the preset (a few parameter values) at `path`, folders created.
inline void WritePresetAt(const std::string& path, const PresetDataId& id, float value = 0.5f)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    PresetData preset;
    preset.id = id;
    preset.values["Cutoff"] = value;
    preset.values["Resonance"] = 0.25f;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    PresetData::SaveToStream(file, preset);
}

inline std::string WritePreset(const std::string& root, const PresetDataId& id, float value = 0.5f)
{
    const std::string path = PresetPath(root, id);
    WritePresetAt(path, id, value);
    return path;
}

inline PresetData ReadPresetFile(const std::string& path)
{
    PresetData preset;
    std::ifstream file(path, std::ios::binary);
    PresetData::LoadFromStream(preset, file);
    return preset;
}

// Sets the file's modification time (whole seconds since 1970).
inline void SetFileTime(const std::string& path, std::int64_t seconds)
{
    timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ::utimes(path.c_str(), times);
}

// A library of `count` presets of the product and, one in ten, of another instrument: eight
// packs (factory and user, one pack name of each origin), six types, five sound designers and
// up to three of eight characteristics each; every fifth preset a favourite.
inline std::vector<std::string> GenerateLibrary(const std::string& root, int count)
{
    static const char* const kTypes[] = {"Bass", "Lead", "Pad", "Keys", "FX", "Arp"};
    static const char* const kDesigners[] = {"Ada", "Bo", "Cy", "Di", "Ed"};
    static const char* const kCharacteristics[] = {"Dark",  "Bright", "Soft", "Hard",
                                                   "Short", "Long",   "Acid", "Noise"};
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const bool factory = i % 3 != 0;
        const int pack = i % 8;
        PresetDataId id =
            MakeId("Preset " + std::to_string(i),
                   pack == 7 ? "Shared" : "Pack " + std::to_string(pack), factory, kTypes[i % 6],
                   kDesigners[i % 5], {}, i % 10 == 9 ? kOstralRow : kTarnixRow);
        for (int c = 0; c < i % 4; ++c)
            id.characteristics.push_back(kCharacteristics[(i + c * 3) % 8]);
        id.favorite = i % 5 == 0;
        paths.push_back(WritePreset(root, id, static_cast<float>(i % 100) / 100.0f));
    }
    return paths;
}

// Options for a controller on a library under test: the system's SQLite, this product's row,
// a clock read from `now`, no timers of its own.
inline Meridane::JuceMeridaneLib::PresetBrowserControllerOptions ControllerOptions(
    const std::int64_t* now, bool update = true, bool asynchronous = false)
{
    Meridane::JuceMeridaneLib::PresetBrowserControllerOptions options;
    options.update = update;
    options.asynchronous = asynchronous;
    Meridane::JuceMeridaneLib::SqliteLibrarySearch search;
    search.mSystemLibrary = Meridane::JuceMeridaneLib::kSqliteLibraryFileName;
    options.model.mSqliteSearch = search;
    if (now != nullptr)
        options.model.mClock = [now] { return *now; };
    options.productInstrument = kTarnixRow;
    return options;
}

}  // namespace TarnixTest
