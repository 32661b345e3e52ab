/*
 * Links the host with the plug-in's controller and view, and passes notifications on to listeners.
 * Register stores what its casts find, and Unregister uses those stored pointers to undo the
 * links, so the controller and view must still exist when it runs. Register expects an Unregister
 * before it is called for another plug-in, because it overwrites the pointers.
 */
#include "standalonevst3/Tarnix3/Host/StandaloneHost.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace Standalone {

using JuceMeridaneLib::IStandaloneHostListener;
using JuceMeridaneLib::StandaloneHostNotifier;

void StandaloneHost::AddListener(IStandaloneHostListener* inListener)
{
    if (inListener != nullptr)
        mListeners.insert(inListener);
}

void StandaloneHost::RemoveListener(IStandaloneHostListener* inListener)
{
    mListeners.erase(inListener);
}

void StandaloneHost::NotifyListeners(int32_t inKind, void* inValue)
{
    // A listener may leave the set while it is told.
    const std::set<IStandaloneHostListener*> listeners = mListeners;
    // Walking the copy keeps the iterator valid when a listener changes the set. The second look
    // at the live set skips a listener that an earlier one removed, whose object may be gone. One
    // added during the round waits for the next notification.
    for (IStandaloneHostListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnStandaloneHostNotification(inKind, inValue);
}

void StandaloneHost::NotifyListenersWithString(const std::string& inText)
{
    // The argument is a pointer to non-const data, so listeners get a copy and cannot alter the
    // caller's text.
    std::string copy = inText;
    NotifyListeners(JuceMeridaneLib::kNotifyMidiInputInUse, copy.data());
}

StandaloneHost::Registration StandaloneHost::Register(Steinberg::Vst::IEditController* inController,
                                                      Steinberg::IPlugView* inView)
{
    Registration registration;
    // The classes are the same on both sides of the module boundary (one header, one compiler
    // and run-time library), so the casts find them in the plug-in's objects.
    if (inController != nullptr)
    {
        // The controller interface and the notifier are separate bases of one object, so this
        // casts across and gives null when the object lacks the class.
        if (auto* notifier = dynamic_cast<StandaloneHostNotifier*>(inController))
        {
            mControllerNotifier = notifier;
            notifier->SetStandaloneHost(this);
            registration.mControllerNotifier = true;
        }
        if (auto* listener = dynamic_cast<IStandaloneHostListener*>(inController))
        {
            mControllerListener = listener;
            AddListener(listener);
            registration.mControllerListener = true;
        }
    }
    if (auto* notifier =
            inView != nullptr ? dynamic_cast<StandaloneHostNotifier*>(inView) : nullptr)
    {
        mViewNotifier = notifier;
        notifier->SetStandaloneHost(this);
        registration.mViewNotifier = true;
    }
    else
    {
        // A null view ends up here too, not just one of the wrong class.
        CSingleton<CLog>::GetInstance()->Log(
            kLogInit, CLog::kError,
            "The PluginView should inherit StandaloneHostNotifier so that the Host can register on "
            "it");
    }
    return registration;
}

void StandaloneHost::Unregister()
{
    if (mViewNotifier != nullptr)
        mViewNotifier->ClearStandaloneHost();
    if (mControllerNotifier != nullptr)
        mControllerNotifier->ClearStandaloneHost();
    // With no controller listener stored this erases nothing, and the nulls below make a second
    // Unregister do nothing.
    RemoveListener(mControllerListener);
    mViewNotifier = nullptr;
    mControllerNotifier = nullptr;
    mControllerListener = nullptr;
}

}  // namespace Standalone
}  // namespace Meridane
