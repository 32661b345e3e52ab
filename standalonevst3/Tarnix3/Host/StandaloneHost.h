#pragma once
// StandaloneHost: the application's side of the stand-alone contract with the plug-in
// (jucemeridanelib/Standalone/StandaloneHostLink.h, the one header both modules compile). It
// adds the listener set (IStandaloneHostListener pointers, by address, each once, not owned)
// and the notifications to it; requests of the plug-in arrive at OnPluginRequest, which the
// host implements.
//
// Registration (Register) finds, by run-time casts across the module boundary, the contract's
// classes on the plug-in's controller (StandaloneHostNotifier: it receives this host;
// IStandaloneHostListener: it joins the listener set) and on its editor view
// (StandaloneHostNotifier). Unregister undoes all of it before the plug-in is unloaded, so the
// plug-in never keeps a pointer to a host that is gone.
//
// Texts cross as zero-terminated UTF-8, valid only during the call.
//
// Message thread; the listener set has no lock.

#include "jucemeridanelib/Standalone/StandaloneHostLink.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <set>
#include <string>

namespace Meridane {
namespace Standalone {

class StandaloneHost : public JuceMeridaneLib::IStandaloneHost
{
public:
    struct Registration
    {
        bool mControllerNotifier = false;  // the controller received the host
        bool mControllerListener = false;  // the controller listens to notifications
        bool mViewNotifier = false;        // the view received the host
    };

    StandaloneHost() = default;
    ~StandaloneHost() override = default;
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    void AddListener(JuceMeridaneLib::IStandaloneHostListener* inListener);
    void RemoveListener(JuceMeridaneLib::IStandaloneHostListener* inListener);
    size_t GetListenerCount() const { return mListeners.size(); }
    // Every listener, in ascending address order.
    virtual void NotifyListeners(int32_t inKind, void* inValue);
    // Kind kNotifyMidiInputInUse with the text's own copy.
    void NotifyListenersWithString(const std::string& inText);

    // The plug-in's controller and view (either may be null). A view that does not take the
    // host is logged (it should derive from StandaloneHostNotifier).
    Registration Register(Steinberg::Vst::IEditController* inController,
                          Steinberg::IPlugView* inView);
    // Clears the host pointers handed out and forgets the controller as a listener.
    void Unregister();

private:
    std::set<JuceMeridaneLib::IStandaloneHostListener*> mListeners;
    JuceMeridaneLib::StandaloneHostNotifier* mControllerNotifier = nullptr;
    JuceMeridaneLib::IStandaloneHostListener* mControllerListener = nullptr;
    JuceMeridaneLib::StandaloneHostNotifier* mViewNotifier = nullptr;
};

}  // namespace Standalone
}  // namespace Meridane
