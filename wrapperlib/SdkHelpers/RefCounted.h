#pragma once
// RefCounted<Interface>: the reference counting and interface query of a small object that
// implements one SDK interface and is held by several owners (a host's run loop and the
// plug-in), such as the Linux run loop's event and timer handlers. It starts with one
// reference, the creator's (take it with Steinberg::owned), and deletes itself with the last.
// Any thread.

#include "pluginterfaces/base/funknown.h"

#include <atomic>

namespace Meridane {
namespace SdkHelpers {

template <typename Interface>
class RefCounted : public Interface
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
    virtual ~RefCounted() = default;

private:
    std::atomic<Steinberg::uint32> mCount{1};
};

}  // namespace SdkHelpers
}  // namespace Meridane
