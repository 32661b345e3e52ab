#pragma once
// An edit controller that wants the VST2 wrapper's NKS notifier. The wrapper hands its notifier
// over once, while it initialises, to a controller that implements this interface (found by
// dynamic_cast, the controller being created from the same library); other controllers get
// nothing. Under a VST3 host nobody calls it.
//
// The notifier stays owned by the wrapper and outlives the controller's use of it: the wrapper
// terminates and releases its controller before the notifier goes. Message thread.

namespace Meridane {

class NKSHostNotifier;

namespace WrapperLib {

class INKSHostNotifierReceiver
{
public:
    virtual void SetNKSHostNotifier(NKSHostNotifier* notifier) = 0;

protected:
    ~INKSHostNotifierReceiver() = default;
};

}  // namespace WrapperLib
}  // namespace Meridane
