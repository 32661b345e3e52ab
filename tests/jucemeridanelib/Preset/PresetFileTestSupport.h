/*
 * Builds known presets, moves raw bytes in and out of files, and records what the tested code asks
 * of a preset library. Tests compare ReadBytes before and after an action to prove that a file was
 * or was not touched, and FilesUnder to prove that nothing extra was left behind.
 * ScopedTemporaryFileHook steps into the middle of a save. FakePresetLibrary answers lookups from
 * one map, which both AddPresetFromId and the shorter Add fill, and keeps the arguments it
 * received in public fields for the test to check.
 */
#pragma once
// Helpers of the preset file, export and import tests: sample presets, file helpers, a scoped
// temporary-file hook and a fake preset library database.

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Preset/IPresetLibrary.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetArchiveText.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TarnixTest {

using Meridane::JuceMeridaneLib::IPresetLibrary;
using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataId;

// Each field is set to a fixed value, the save time included, so two calls with the same arguments
// give equal presets and a test can compare whole presets or whole archive texts.
inline PresetData SamplePreset(const std::string& name, const std::string& pack,
                               int32_t instrument = Meridane::JuceMeridaneLib::kTarnixInstrument)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.instrument = instrument;
    preset.id.type = "Pad";
    preset.id.characteristics = {"Soft", "Long"};
    preset.id.saveTime = 1700000000;
    preset.values = {{"Cutoff", 0.25f}, {"Resonance", 0.75f}};
    preset.dataParams = {{"Arp", "up down"}};
    return preset;
}

inline std::string ReadBytes(const std::string& path)
{
    // A missing file gives an empty string, not an error, so a test that compares bytes before and
    // after needs the file to exist at the first read.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Creates the missing pack folders first, since an output stream creates a file but not its
    // folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// Every regular file under the folder, as paths relative to it, sorted.
inline std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // The error code overloads keep a missing folder from throwing: the iterator then equals the
    // end iterator and the list is empty.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        // Folders are walked but not listed, so an empty pack folder does not count as a leftover.
        if (it->is_regular_file())
            files.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Installs a temporary-file hook for the scope.
class ScopedTemporaryFileHook
{
public:
    explicit ScopedTemporaryFileHook(Meridane::JuceMeridaneLib::TemporaryFileHook hook)
    {
        Meridane::JuceMeridaneLib::SetTemporaryFileHookForTesting(std::move(hook));
    }
    // Clears the hook and does not bring back an earlier one, so after a nested scope ends the
    // outer scope has no hook either.
    ~ScopedTemporaryFileHook() { Meridane::JuceMeridaneLib::SetTemporaryFileHookForTesting({}); }
    // A copy would clear the shared hook when it is destroyed, while the first object is still in
    // scope.
    ScopedTemporaryFileHook(const ScopedTemporaryFileHook&) = delete;
    ScopedTemporaryFileHook& operator=(const ScopedTemporaryFileHook&) = delete;
};

// The preset library database as the preset files see it: presets by pack and name with their
// file paths, filled by AddPresetFromId or by hand.
class FakePresetLibrary : public IPresetLibrary
{
public:
    std::string GetPresetFilePath(const PresetDataId& id) override
    {
        // The key is pack and name only: two ids that differ just in instrument or bank find the
        // same entry.
        const auto it = mPaths.find({id.pack, id.name});
        return it != mPaths.end() ? it->second : std::string();
    }
    bool GetPresetFilePathByName(const std::string& name) override
    {
        for (const auto& entry : mPaths)
            if (entry.first.second == name)
                return true;
        return false;
    }
    bool PackExists(const std::string& pack) override
    {
        for (const auto& entry : mPaths)
            if (entry.first.first == pack)
                return true;
        // Lets a pack exist without a preset in it, which the path map alone can't express.
        return mExtraPacks.count(pack) != 0;
    }
    void AddPresetFromId(const PresetDataId& id, const std::string& path, int64_t time,
                         bool update) override
    {
        // Adding the same pack and name again replaces the path, while mAdded keeps one entry for
        // each call.
        mPaths[{id.pack, id.name}] = path;
        mAdded.push_back({id, path});
        mLastTime = time;
        mLastUpdate = update;
    }
    void ReloadPlaylists() override { ++mReloads; }

    void Add(const std::string& pack, const std::string& name, const std::string& path = "x")
    {
        mPaths[{pack, name}] = path;
    }

    std::map<std::pair<std::string, std::string>, std::string> mPaths;
    std::set<std::string> mExtraPacks;
    std::vector<std::pair<PresetDataId, std::string>> mAdded;
    // Stays -1 until AddPresetFromId is first called, which tells no call apart from a call with
    // time 0.
    int64_t mLastTime = -1;
    bool mLastUpdate = false;
    int mReloads = 0;
};

}  // namespace TarnixTest
