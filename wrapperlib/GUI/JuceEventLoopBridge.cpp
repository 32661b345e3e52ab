/*
 * Mirrors JUCE's set of Linux event descriptors into a host run loop, so that JUCE callbacks run
 * from the host's UI thread. Construction registers a timer, takes the descriptors that exist and
 * then listens for changes; the listener leads back to Synchronise, which compares JUCE's list
 * with mHandlers and registers or unregisters the difference. Without a run loop nothing is
 * registered and every step returns early.
 */
#include "wrapperlib/GUI/JuceEventLoopBridge.h"

#include "wrapperlib/SdkHelpers/RefCounted.h"

#include <juce_events/juce_events.h>

#include <algorithm>

#include <memory>
#include <vector>

// JUCE's own header of the listener interface (not part of its umbrella header).
#include <juce_events/native/juce_linux_EventLoopInternal.h>

using namespace Steinberg;

namespace Meridane {
namespace WrapperLib {

class JuceEventLoopBridge::Listener : public juce::LinuxEventLoopInternal::Listener
{
public:
    explicit Listener(JuceEventLoopBridge& owner)
        : mOwner(owner), mAlive(std::make_shared<bool>(true))
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
    }
    // The flag drops before deregistering, so a Synchronise call already queued by
    // fdCallbacksChanged finds it false, or its weak pointer expired, and leaves the destroyed
    // bridge alone.
    ~Listener() override
    {
        *mAlive = false;
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    }
    void fdCallbacksChanged() override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            mOwner.Synchronise();
            return;
        }
        // The run loop is the UI thread's: a change made elsewhere is taken there.
        std::weak_ptr<bool> alive = mAlive;
        JuceEventLoopBridge* owner = &mOwner;
        juce::MessageManager::callAsync([alive, owner] {
            if (const auto flag = alive.lock(); flag && *flag)
                owner->Synchronise();
        });
    }

private:
    JuceEventLoopBridge& mOwner;
    std::shared_ptr<bool> mAlive;
};

class JuceEventLoopBridge::FdHandler : public SdkHelpers::RefCounted<Linux::IEventHandler>
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    }
};

class JuceEventLoopBridge::TimerHandler : public SdkHelpers::RefCounted<Linux::ITimerHandler>
{
public:
    void PLUGIN_API onTimer() override
    {
        // The loop walks a returned list, so a callback that adds or removes descriptors does not
        // disturb the iteration.
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    }
};

JuceEventLoopBridge::JuceEventLoopBridge(Linux::IRunLoop* runLoop) : mRunLoop(runLoop)
{
    if (!mRunLoop)
        return;
    mTimer = owned(new TimerHandler());
    mTimerRegistered = mRunLoop->registerTimer(mTimer, kTimerMs) == kResultTrue;
    Synchronise();
    mListener = new Listener(*this);
}

JuceEventLoopBridge::~JuceEventLoopBridge()
{
    // The listener goes first, so no change notice can register a handler while the rest is being
    // taken down.
    delete mListener;
    if (!mRunLoop)
        return;
    for (auto& entry : mHandlers)
        mRunLoop->unregisterEventHandler(entry.second);
    mHandlers.clear();
    if (mTimerRegistered)
        mRunLoop->unregisterTimer(mTimer);
}

void JuceEventLoopBridge::Synchronise()
{
    if (!mRunLoop)
        return;
    const std::vector<int> fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    for (auto entry = mHandlers.begin(); entry != mHandlers.end();)
    {
        if (std::find(fds.begin(), fds.end(), entry->first) == fds.end())
        {
            // Unregistering comes before the erase because the map entry holds the bridge's own
            // reference to the handler.
            mRunLoop->unregisterEventHandler(entry->second);
            entry = mHandlers.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
    for (int fd : fds)
    {
        if (mHandlers.count(fd) != 0)
            continue;
        IPtr<FdHandler> handler = owned(new FdHandler());
        // An entry is kept only for a handler the run loop accepted; a refused descriptor stays
        // out of mHandlers and is tried again at the next Synchronise.
        if (mRunLoop->registerEventHandler(handler, fd) == kResultTrue)
            mHandlers[fd] = handler;
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
