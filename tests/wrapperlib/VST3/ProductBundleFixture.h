#pragma once
// What the tests of the product's bundle (Tarnix3.vst3 through the headless host) share: the
// bundle's path, an empty user data folder for the process while a test runs, the fixture that
// loads the bundle with one plug-in instance, and the parameter values of a component state.

#include "HostedBundleTest.h"
#include "HostedPlugin.h"

#include "jucemeridanelib/Preset/PresetData.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace TarnixTest {

inline const std::string kProductBundle = TARNIX_PRODUCT_BUNDLE;

// An empty user data folder for the process while a test runs (TARNIX_DATA_DIR).
class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
        : mFolder(std::filesystem::temp_directory_path() /
                  ("tarnix-product-" + std::to_string(::getpid()) + "-" + std::to_string(sCount++)))
    {
        std::filesystem::create_directories(mFolder);
        if (const char* previous = ::getenv("TARNIX_DATA_DIR"))
            mPrevious = previous;
        ::setenv("TARNIX_DATA_DIR", mFolder.c_str(), 1);
    }
    ~TemporaryDataFolder()
    {
        if (mPrevious.empty())
            ::unsetenv("TARNIX_DATA_DIR");
        else
            ::setenv("TARNIX_DATA_DIR", mPrevious.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

    const std::filesystem::path& Path() const { return mFolder; }
    // The product's folder in it, where the plug-in writes: <data>/Meridane/Tarnix3.
    std::filesystem::path ProductFolder() const { return mFolder / "Meridane/Tarnix3"; }

private:
    static inline int sCount = 0;
    std::filesystem::path mFolder;
    std::string mPrevious;
};

// The product's bundle loaded with one instance, in an empty user data folder.
class ProductBundleTest : public HostedBundleTest
{
protected:
    ProductBundleTest() : HostedBundleTest(kProductBundle) {}

    TemporaryDataFolder mData;  // set before SetUp loads the bundle
};

// The parameter values a component state holds (one preset archive).
inline std::map<std::string, float> StateValues(HostedPlugin& plugin)
{
    std::vector<char> state;
    if (!plugin.GetComponentState(state))
        return {};
    std::istringstream stream(std::string(state.begin(), state.end()));
    Meridane::JuceMeridaneLib::PresetData preset;
    Meridane::JuceMeridaneLib::PresetData::LoadFromStream(preset, stream);
    return preset.values;
}

}  // namespace TarnixTest
