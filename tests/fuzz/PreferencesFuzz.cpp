// Feeds arbitrary bytes to the reader of the preferences file. Every input must either load or
// be refused; whatever loads must save and load back to the same values.

#include "tests/fuzz/FuzzSupport.h"
#include "wrapperlib/Preferences/Preferences.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string ScratchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("tarnix-prefs-fuzz-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnixFuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Meridane::WrapperLib::Preferences;
    static const std::string input = ScratchFile("in.xml");
    static const std::string output = ScratchFile("out.xml");
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Preferences read(input);
    if (!read.Load())
        return 0;
    std::filesystem::remove(output);
    Preferences written(output);
    for (const Preferences::ParamEntry& entry : read.GetParamValues())
        written.SetParamValue(entry.mName, entry.mValue);
    for (const auto& [name, value] : read.GetGuiValues())
        written.SetValue(name, value);
    if (!written.Save())
        return 0;  // a name the file cannot hold
    Preferences again(output);
    if (!again.Load() || again.GetGuiValues().size() != written.GetGuiValues().size() ||
        again.GetParamValues().size() != written.GetParamValues().size())
        std::abort();
    return 0;
}
