// The one export of the engine library. Everything else in the library is hidden.
//
// The library lives in a host's process: what it logs goes to the plug-in's log through the
// processor handler, and the little it logs before it has one goes to its own file, never to the
// host's standard output.

#include "engine/processor/TarnixProcessorFactory.h"

#include "basictools/log/CLog.h"

#include <new>

namespace {

struct LibraryLogOutput
{
    LibraryLogOutput() { Meridane::CLog::SetModuleOutput(Meridane::CLog::ModuleOutput::kOwnFile); }
};
const LibraryLogOutput kLibraryLogOutput;

}  // namespace

extern "C" __attribute__((visibility("default"))) Meridane::Processor::IProcessorFactory*
GetProcessorFactory()
{
    return new (std::nothrow) Meridane::Processor::TarnixProcessorFactory();
}
