#pragma once
// RunLoopHandler: the reference counting of the handlers the plug-in registers with a host's
// Linux run loop (Steinberg::Linux::IEventHandler, ITimerHandler). A handler is held by the run
// loop and by its registrant; it starts with one reference (the registrant's, taken over with
// Steinberg::owned) and deletes itself when the last one goes. It answers queryInterface for
// FUnknown and its interface.
//
// Threads: the counting is atomic; the handler's calls come from the run loop's thread.

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>

namespace Meridane {
namespace WrapperLib {

template <typename Interface>
class RunLoopHandler : public Interface
{
public:
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mCount; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        const Steinberg::uint32 left = --mCount;
        if (left == 0)
            delete this;
        return left;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queriedIid,
                                                 void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(queriedIid, Steinberg::FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(queriedIid, Interface::iid))
        {
            addRef();
            *obj = static_cast<Interface*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

protected:
    virtual ~RunLoopHandler() = default;

private:
    std::atomic<Steinberg::uint32> mCount{1};
};

}  // namespace WrapperLib
}  // namespace Meridane
