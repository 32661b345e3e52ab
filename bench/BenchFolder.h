#pragma once
// A fresh temporary folder for a benchmark, removed with its content when the object ends.
// Path() is empty when no folder could be made.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Meridane {
namespace Bench {

class BenchFolder
{
public:
    BenchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnix-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~BenchFolder()
    {
        std::error_code error;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, error);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace Bench
}  // namespace Meridane
