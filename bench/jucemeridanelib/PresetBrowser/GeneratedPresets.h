#pragma once
// The presets root of the preset browser's benchmarks: 10 000 generated presets (nine in ten of
// this product, eight packs of both origins, six types, five authors, up to three
// characteristics each; TarnixTest::GenerateLibrary), written once per run under the system's
// temporary folder and removed at exit. Benchmarks that index it remove the library first.

#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"

#include "bench/BenchFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Meridane {
namespace Bench {

class GeneratedPresets
{
public:
    static constexpr int kPresetCount = 10000;

    static GeneratedPresets& Get()
    {
        static GeneratedPresets presets;
        return presets;
    }
    const std::string& Root() const { return mRoot; }
    std::string Database() const { return mRoot + "/db.db3"; }
    const std::vector<std::string>& Paths() const { return mPaths; }

    void RemoveDatabase() const
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(Database() + suffix);
    }

private:
    GeneratedPresets()
    {
        mRoot = mFolder.Path() + "/Presets";
        mPaths = TarnixTest::GenerateLibrary(mRoot, kPresetCount);
    }
    BenchFolder mFolder;
    std::string mRoot;
    std::vector<std::string> mPaths;
};

}  // namespace Bench
}  // namespace Meridane
