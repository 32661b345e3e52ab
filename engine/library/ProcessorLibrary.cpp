// The one export of the engine library. Everything else in the library is hidden.

#include "engine/processor/TarnixProcessorFactory.h"

#include <new>

extern "C" __attribute__((visibility("default"))) Meridane::Processor::IProcessorFactory*
GetProcessorFactory()
{
    return new (std::nothrow) Meridane::Processor::TarnixProcessorFactory();
}
