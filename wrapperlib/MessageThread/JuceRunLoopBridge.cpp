#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"

#include "basictools/log/CLog.h"

#include "pluginterfaces/base/smartpointer.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

using namespace Steinberg;

namespace Meridane {
namespace WrapperLib {

namespace {

// One JUCE descriptor as the run loop sees it: its readiness goes back to JUCE.
class JuceFdHandler final : public Linux::IEventHandler
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor inFd) override
    {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(inFd);
    }
    uint32 PLUGIN_API addRef() override { return ++mCount; }
    uint32 PLUGIN_API release() override
    {
        const uint32 left = --mCount;
        if (left == 0)
            delete this;
        return left;
    }
    tresult PLUGIN_API queryInterface(const TUID queriedIid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(queriedIid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(queriedIid, Linux::IEventHandler::iid))
        {
            addRef();
            *obj = static_cast<Linux::IEventHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

private:
    ~JuceFdHandler() = default;
    std::atomic<uint32> mCount{1};
};

class Bridge final : public JuceRunLoopBridge, private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit Bridge(Linux::IRunLoop* inRunLoop) : mRunLoop(inRunLoop)
    {
        Register();
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
    }
    ~Bridge() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        Unregister();
    }

    std::size_t GetRegisteredCount() const override { return mHandlers.size(); }
    Linux::IRunLoop* GetRunLoop() const { return mRunLoop; }

private:
    void fdCallbacksChanged() override
    {
        Unregister();
        Register();
    }
    void Register()
    {
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        {
            IPtr<JuceFdHandler> handler = owned(new JuceFdHandler());
            if (mRunLoop->registerEventHandler(handler, fd) == kResultTrue)
                mHandlers.push_back(handler);
            else
                CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kWarning,
                                                     "the host's run loop refused descriptor ", fd);
        }
    }
    void Unregister()
    {
        for (const IPtr<JuceFdHandler>& handler : mHandlers)
            mRunLoop->unregisterEventHandler(handler);
        mHandlers.clear();
    }

    IPtr<Linux::IRunLoop> mRunLoop;
    std::vector<IPtr<JuceFdHandler>> mHandlers;
};

std::mutex& BridgesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<Linux::IRunLoop*, std::weak_ptr<Bridge>>& Bridges()
{
    static std::map<Linux::IRunLoop*, std::weak_ptr<Bridge>> bridges;
    return bridges;
}

}  // namespace

std::shared_ptr<JuceRunLoopBridge> JuceRunLoopBridge::Attach(Linux::IRunLoop* runLoop)
{
    if (runLoop == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(BridgesMutex());
    std::weak_ptr<Bridge>& entry = Bridges()[runLoop];
    std::shared_ptr<Bridge> bridge = entry.lock();
    if (bridge == nullptr)
    {
        // The message manager (and with it JUCE's message queue descriptor) exists first.
        juce::MessageManager::getInstance();
        bridge = std::make_shared<Bridge>(runLoop);
        entry = bridge;
    }
    return bridge;
}

}  // namespace WrapperLib
}  // namespace Meridane
