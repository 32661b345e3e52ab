#pragma once
// MessageThreadBrowserTimers: the preset browser's timers (IBrowserTimers) over the plug-in's
// message thread (IMessageThread, the controller's PluginMessageThread in the product), so that
// the browser's ticks run on the thread that runs the rest of the controller, whether the host
// lends a run loop or not. A tick goes to the callback set with SetCallback.
//
// Threads: created, started, stopped, asked and destroyed on that message thread, where the
// ticks run too. The destructor stops both timers; no tick starts after it has returned.

#include "jucemeridanelib/PresetBrowser/Controller/BrowserTimers.h"
#include "wrapperlib/MessageThread/IMessageThread.h"

#include <map>
#include <memory>

namespace Meridane {
namespace WrapperLib {

class MessageThreadBrowserTimers : public JuceMeridaneLib::IBrowserTimers
{
public:
    explicit MessageThreadBrowserTimers(std::shared_ptr<IMessageThread> inThread);
    ~MessageThreadBrowserTimers() override;
    MessageThreadBrowserTimers(const MessageThreadBrowserTimers&) = delete;
    MessageThreadBrowserTimers& operator=(const MessageThreadBrowserTimers&) = delete;

    void SetCallback(Callback callback) override { mCallback = std::move(callback); }
    void StartTimer(int timerId, int intervalMs) override;
    void StopTimer(int timerId) override;
    bool IsTimerRunning(int timerId) const override { return mRunning.count(timerId) != 0; }
    int GetTimerInterval(int timerId) const override;

private:
    struct Running
    {
        IMessageThread::TimerId mId;
        int mIntervalMs;
    };

    std::shared_ptr<IMessageThread> mThread;
    Callback mCallback;
    std::map<int, Running> mRunning;
};

}  // namespace WrapperLib
}  // namespace Meridane
