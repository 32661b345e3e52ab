// Feeds arbitrary bytes to the zip reader. Every input must either read or throw a
// std::exception; whatever reads must write and read back to the same entries.

#include "tests/fuzz/FuzzSupport.h"
#include "ziptool/ZipFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnixFuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    Meridane::zip::ZipFile zip;
    try
    {
        zip.ReadFromStream(input);
    }
    catch (const std::exception&)
    {
        if (!zip.mDirectory.empty() || !zip.mContents.empty())
            std::abort();  // a failed read must leave the archive unchanged
        return 0;
    }

    std::ostringstream output;
    zip.WriteToStream(output);
    std::istringstream again(output.str());
    const Meridane::zip::ZipFile copy(again);
    if (copy.mContents != zip.mContents || copy.mDirectory.size() != zip.mDirectory.size())
        std::abort();
    return 0;
}
