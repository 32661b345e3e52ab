/*
 * Keeps an append-only list of engine library records and finds them by position, by exact
 * instance name or by part of the library text. The name lookups scan from the front, so the
 * earliest entry wins. Lookups return references, and a miss returns one shared empty record, so
 * callers tell a miss by its id of -1 rather than by a null pointer.
 */
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"

#include "basictools/log/CLog.h"

#include <sstream>

namespace Meridane {
namespace WrapperLib {

bool ProcessorDescriptors::AddDescriptor(const std::string& inProcessorType,
                                         const std::string& inInstanceName, bool inIsMain)
{
    if (inProcessorType.empty() || inInstanceName.empty())
    {
        CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kError,
                                             "empty id or type of descriptor");
        return false;
    }
    ProcessorDescriptor descriptor;
    descriptor.mProcessorType = inProcessorType;
    descriptor.mProcessorInstanceName = inInstanceName;
    // Taken before the append, so the count equals the new entry's position: the first gets 0, the
    // third gets 2.
    descriptor.mProcessorId = static_cast<int32_t>(mDescriptors.size());
    descriptor.mIsMain = inIsMain;
    mDescriptors.push_back(std::move(descriptor));
    return true;
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptor(int32_t inId) const
{
    // The id -1 of the empty descriptor ends here too, so passing on the result of a failed lookup
    // yields the empty descriptor again.
    if (inId < 0 || static_cast<std::size_t>(inId) >= mDescriptors.size())
    {
        CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kError, "parameter not found");
        return mEmptyDescriptor;
    }
    return mDescriptors[static_cast<std::size_t>(inId)];
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptorByName(
    const std::string& inName) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mProcessorInstanceName == inName)
            return descriptor;
    CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kError,
                                         "ProcessorDescriptors: processor not found: ", inName);
    return mEmptyDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptorByFullName(
    const std::string& inText) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mProcessorType.find(inText) != std::string::npos)
            return descriptor;
    CSingleton<CLog>::GetInstance()->Log(
        kLogDescription, CLog::kError,
        "The processor fullname has not been found in any libpath xml tags for ", inText);
    return mEmptyDescriptor;
}

bool ProcessorDescriptors::HasDescriptor(const std::string& inName) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
        if (descriptor.mProcessorInstanceName == inName)
            return true;
    return false;
}

std::string ProcessorDescriptors::Dump() const
{
    std::ostringstream text;
    for (std::size_t i = 0; i < mDescriptors.size(); ++i)
    {
        const ProcessorDescriptor& descriptor = mDescriptors[i];
        // Prints both the position and the stored id, which agree as long as the list is only
        // appended to.
        text << "ProcessorDescriptor idx" << i << " Type:" << descriptor.mProcessorType
             << " Name:" << descriptor.mProcessorInstanceName << " Id:" << descriptor.mProcessorId
             << "\n";
    }
    return text.str();
}

}  // namespace WrapperLib
}  // namespace Meridane
