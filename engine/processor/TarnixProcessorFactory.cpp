/*
 * Fills the factory's three text buffers and builds processors on request, logging a failed
 * construction and answering it with null.
 */
#include "engine/processor/TarnixProcessorFactory.h"

#include "basictools/log/CLog.h"
#include "engine/processor/TarnixProcessor.h"

#include <cstdio>
#include <exception>
#include <new>

namespace Meridane {
namespace Processor {

static_assert(sizeof(void*) == 8, "the factory texts follow an 8-byte table pointer");

TarnixProcessorFactory::TarnixProcessorFactory()
{
    std::snprintf(mVersion, kTextSize, "%s", "?.?.?");
    std::snprintf(mVendor, kTextSize, "%s", "Meridane");
    std::snprintf(mProductName, kTextSize, "%s", "Tarnix");
}

IProcessor* TarnixProcessorFactory::CreateProcessor()
{
    // Failures derived from std::exception, std::bad_alloc included, end here: the caller gets
    // null to test for instead of an exception passing through the interface.
    try
    {
        return new TarnixProcessor();
    }
    catch (const std::exception& e)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogDsp, CLog::kError,
                                             "Creating a processor failed: ", e.what());
        return nullptr;
    }
}

}  // namespace Processor
}  // namespace Meridane
