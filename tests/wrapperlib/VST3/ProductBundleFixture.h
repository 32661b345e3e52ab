#pragma once
// The product's own bundle, Tarnix3.vst3, in the headless host: each test gets its own empty
// user data folder (TARNIX_DATA_DIR) and a fresh instance of the plug-in (HostedBundleTest).

#include "HostedBundleTest.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace TarnixTest {

inline const std::string kProductBundle = TARNIX_PRODUCT_BUNDLE;

// An empty user data folder for the process while a test runs.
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

private:
    static inline int sCount = 0;
    std::filesystem::path mFolder;
    std::string mPrevious;
};

class ProductBundleTest : public HostedBundleTest
{
protected:
    ProductBundleTest() : HostedBundleTest(kProductBundle) {}

    TemporaryDataFolder mData;
};

}  // namespace TarnixTest
