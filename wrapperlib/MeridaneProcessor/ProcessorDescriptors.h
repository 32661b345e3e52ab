#pragma once
// ProcessorDescriptors: the process-wide list of engine libraries that the processor contents
// XML declares, one ProcessorDescriptor per `processor` element. A processor id is a position
// in this list.
//
// Filling: the contents loader calls AddDescriptor once per `processor` element, in document
// order, while it holds the file loader's process-wide lock (it checks HasDescriptor first and
// refuses a duplicate instance name itself). Nothing else writes the list; descriptors are only
// appended, never removed or reordered, so a descriptor's id always equals its position and a
// reference obtained from a lookup stays valid for the life of the list.
//
// Reading: every plug-in instance (PlugInsManager, the processor's slot code) reads the list
// after the load has returned, without a lock. Failed lookups log an error and return the
// empty descriptor (texts empty, id -1, not main), never throw.
//
// Reached through CSingleton<ProcessorDescriptors>::GetInstance(); the instance lives until the
// plug-in library is unloaded (tests start afresh with DestroyInstance()).

#include "basictools/CSingleton.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Meridane {
namespace WrapperLib {

// One engine library.
struct ProcessorDescriptor
{
    // The library file text (see engine/interface/EngineLibraryName.h): searched as a relative
    // file name in the resources folders; also matched by substring in GetDescriptorByFullName.
    std::string mProcessorType;
    // The processor's instance name, unique in the list.
    std::string mProcessorInstanceName;
    // Position in the list; -1 in the empty descriptor.
    int32_t mProcessorId = -1;
    // The processor is created in slot 0 when the libraries are loaded.
    bool mIsMain = false;
};

class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    ~ProcessorDescriptors() override = default;

    // Appends a descriptor whose id is the current count and returns true. Either text empty:
    // logs "empty id or type of descriptor" (category "description", error), appends nothing
    // and returns false. Does not check for a duplicate instance name (see HasDescriptor).
    bool AddDescriptor(const std::string& inProcessorType, const std::string& inInstanceName,
                       bool inIsMain);

    // The descriptor at that position; outside 0 .. count-1: logs "parameter not found"
    // (category "description", error) and returns the empty descriptor.
    const ProcessorDescriptor& GetDescriptor(int32_t inId) const;

    // The first descriptor whose instance name equals the text exactly; none: logs
    // "ProcessorDescriptors: processor not found: " + name and returns the empty descriptor.
    const ProcessorDescriptor& GetDescriptorByName(const std::string& inName) const;

    // The first descriptor whose library file text contains the text; none: logs "The processor
    // fullname has not been found in any libpath xml tags for " + text and returns the empty
    // descriptor.
    const ProcessorDescriptor& GetDescriptorByFullName(const std::string& inText) const;

    // An exact instance-name match exists. No log.
    bool HasDescriptor(const std::string& inName) const;

    uint32_t GetSize() const { return static_cast<uint32_t>(mDescriptors.size()); }

    // One line per descriptor, in list order:
    //   "ProcessorDescriptor idx" i " Type:" type " Name:" name " Id:" id "\n"
    // The caller logs it.
    std::string Dump() const;

    // The descriptor every failed lookup returns.
    const ProcessorDescriptor& GetEmptyDescriptor() const { return mEmptyDescriptor; }

private:
    friend class CSingleton<ProcessorDescriptors>;
    ProcessorDescriptors() = default;

    // A deque keeps references to earlier descriptors valid while later ones are appended.
    std::deque<ProcessorDescriptor> mDescriptors;
    const ProcessorDescriptor mEmptyDescriptor{};
};

}  // namespace WrapperLib
}  // namespace Meridane
