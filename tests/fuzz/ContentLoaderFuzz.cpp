// Feeds arbitrary bytes to the processor contents loader as a contents file, for instrument 0
// (with processors) or an extra slot, chosen by the input's length. Every input must load or
// fail with its logged error; the loader must never crash or read out of bounds, whatever the
// document. The parameter model and the processor list are emptied again after each input.

#include "tests/fuzz/FuzzSupport.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace Meridane;
using namespace Meridane::WrapperLib;

namespace {

// Loads one file every time: Load would read each path once per process, so the fuzzer runs
// the file reading part directly.
class RepeatableLoader : public ContentLoader
{
public:
    using ContentLoader::ContentLoader;
    int LoadNow(const std::string& path)
    {
        mPath = path;
        return LoadFile();
    }
};

std::string& DocumentPath()
{
    static std::string path;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnixFuzz::SilenceStandardOutput();
    const char* folder = std::getenv("TMPDIR");
    DocumentPath() = std::string(folder != nullptr ? folder : "/tmp") + "/ContentLoaderFuzz_" +
                     std::to_string(::getpid()) + ".xml";
    std::atexit([] { std::remove(DocumentPath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(DocumentPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    RepeatableLoader loader(size % 5 == 4 ? 3 : 0);
    loader.LoadNow(DocumentPath());
    CSingleton<InstrumentParamDescArray>::DestroyInstance();
    CSingleton<ProcessorDescriptors>::DestroyInstance();
    return 0;
}
