#pragma once
// The engine library's factory: hands out TarnixProcessor objects.
//
// The plug-in gets one factory per GetProcessorFactory call and deletes it through its
// destructor slot. It reads the three texts directly from the object, without a call, to log
// them: they sit right after the table pointer, version, vendor and product name in that order,
// 256 zero-terminated characters each. Any thread; the factory holds nothing else.

#include "engine/interface/ProcessorInterface.h"

namespace Meridane {
namespace Processor {

class TarnixProcessorFactory final : public IProcessorFactory
{
public:
    static constexpr int kTextSize = 256;

    TarnixProcessorFactory();

    int32_t GetVersion() override { return kInterfaceVersion; }
    // A new TarnixProcessor, owned by the caller; null when it cannot be built.
    IProcessor* CreateProcessor() override;

    char mVersion[kTextSize];
    char mVendor[kTextSize];
    char mProductName[kTextSize];
};

}  // namespace Processor
}  // namespace Meridane
