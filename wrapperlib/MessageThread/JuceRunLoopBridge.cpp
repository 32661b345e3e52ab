#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/MessageThread/RunLoopHandler.h"

#include "pluginterfaces/base/smartpointer.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace juce {
// Set by this tree's mend of JUCE's window system (cmake/Juce.cmake) once a display is open:
// serves the X events that Xlib read ahead of the display's descriptor.
extern void (*juce_serveEventsReadAhead)();
}  // namespace juce

using namespace Steinberg;

namespace Meridane {
namespace WrapperLib {

namespace {

// One JUCE descriptor as the run loop sees it: its readiness goes back to JUCE until it is
// unregistered (a host may still call it from a list it took before).
class JuceFdHandler final : public RunLoopHandler<Linux::IEventHandler>
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor inFd) override
    {
        if (mArmed)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(inFd);
    }
    void Disarm() { mArmed = false; }

private:
    bool mArmed = true;  // the run loop's thread only
};

// How many times JUCE's descriptors changed (counted by the driver, on the thread of the change),
// so that a sweep asks JUCE for them again only after a change.
std::atomic<uint64_t> gDescriptorChanges{0};

// Runs JUCE's callback of every descriptor that is ready (for a host whose run loop is late
// with them), then serves what Xlib has queued without the display's descriptor becoming
// readable. One look at all the descriptors: a tick with nothing to do costs a single call.
class SweepTimer final : public RunLoopHandler<Linux::ITimerHandler>
{
public:
    void PLUGIN_API onTimer() override
    {
        const uint64_t changes = gDescriptorChanges.load(std::memory_order_acquire);
        if (changes != mChangesSeen || mReady.empty())
        {
            mChangesSeen = changes;
            mReady.clear();
            for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                mReady.push_back({fd, POLLIN, 0});
        }
        bool served = false;
        if (::poll(mReady.data(), static_cast<nfds_t>(mReady.size()), 0) > 0)
            for (const pollfd& entry : mReady)
                if (entry.revents != 0)
                {
                    // JUCE serves what Xlib read ahead after each callback.
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(entry.fd);
                    served = true;
                }
        if (!served && juce::juce_serveEventsReadAhead != nullptr)
            juce::juce_serveEventsReadAhead();
    }

private:
    std::vector<pollfd> mReady;  // JUCE's descriptors as of mChangesSeen
    uint64_t mChangesSeen = 0;
};

// JUCE's descriptors registered with one run loop, following JUCE's changes. Made, used and
// destroyed on the run loop's thread, under the registry's lock.
class Driver final : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit Driver(Linux::IRunLoop* inRunLoop)
        : mRunLoop(inRunLoop), mThread(std::this_thread::get_id())
    {
        Reconcile();
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
        gDescriptorChanges.fetch_add(1, std::memory_order_acq_rel);  // none was counted before
    }
    ~Driver() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        for (const auto& entry : mHandlers)
            if (entry.second != nullptr)
            {
                entry.second->Disarm();
                mRunLoop->unregisterEventHandler(entry.second);
            }
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    Linux::IRunLoop* GetRunLoop() const { return mRunLoop; }
    std::size_t GetRegisteredCount() const
    {
        return static_cast<std::size_t>(
            std::count_if(mHandlers.begin(), mHandlers.end(),
                          [](const auto& entry) { return entry.second != nullptr; }));
    }
    bool IsRunLoopThread() const { return std::this_thread::get_id() == mThread; }

    // Run loop's thread. Descriptors that stay keep their handlers (the run loop may be serving
    // one); one that went away and came back while the change waited is registered anew.
    void Reconcile()
    {
        const std::vector<int> fds = juce::LinuxEventLoopInternal::getRegisteredFds();
        for (auto entry = mHandlers.begin(); entry != mHandlers.end();)
        {
            const bool kept = mVanished.count(entry->first) == 0 &&
                              std::find(fds.begin(), fds.end(), entry->first) != fds.end();
            if (kept)
            {
                ++entry;
                continue;
            }
            if (entry->second != nullptr)
            {
                entry->second->Disarm();
                mRunLoop->unregisterEventHandler(entry->second);
            }
            entry = mHandlers.erase(entry);
        }
        mVanished.clear();
        for (const int fd : fds)
        {
            if (mHandlers.count(fd) != 0)
                continue;
            IPtr<JuceFdHandler> handler = owned(new JuceFdHandler());
            if (mRunLoop->registerEventHandler(handler, fd) != kResultTrue)
            {
                CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kWarning,
                                                     "the host's run loop refused descriptor ", fd);
                handler = nullptr;
            }
            mHandlers[fd] = handler;
        }
    }

    // Another thread: remembers the descriptors that are gone now, for the next Reconcile.
    void NoteVanished()
    {
        const std::vector<int> fds = juce::LinuxEventLoopInternal::getRegisteredFds();
        for (const auto& entry : mHandlers)
            if (std::find(fds.begin(), fds.end(), entry.first) == fds.end())
                mVanished.insert(entry.first);
    }

private:
    void fdCallbacksChanged() override;

    Linux::IRunLoop* mRunLoop;  // referenced by the attachments that hold it
    const std::thread::id mThread;
    // Every descriptor of JUCE's the run loop was offered; null where it refused.
    std::map<int, IPtr<JuceFdHandler>> mHandlers;
    std::set<int> mVanished;
};

// The attachments in the order they were made, and the driver over the first one's run loop.
struct Registry
{
    // Recursive: creating the message manager under the lock may tell the driver of a new
    // descriptor.
    std::recursive_mutex mMutex;
    std::vector<std::pair<JuceRunLoopBridge*, std::weak_ptr<JuceRunLoopBridge>>> mAttachments;
    std::unique_ptr<Driver> mDriver;
    // A change made on another thread waits for the run loop's thread in JUCE's queue.
    bool mReconcilePosted = false;

    // Registers JUCE's descriptors with the driving run loop (moving them there from another),
    // or with none while no editor is attached. Under mMutex.
    void Rearrange()
    {
        Linux::IRunLoop* wanted = nullptr;
        const bool editorOpen =
            std::any_of(mAttachments.begin(), mAttachments.end(),
                        [](const auto& entry) { return entry.first->IsEditor(); });
        // The frame's of the oldest editor with one, else the oldest other holder's.
        for (const bool editors : {true, false})
            for (const auto& entry : mAttachments)
                if (editorOpen && wanted == nullptr && entry.first->IsEditor() == editors)
                    wanted = entry.first->GetRunLoop();
        if (mDriver != nullptr && mDriver->GetRunLoop() == wanted)
            return;
        mDriver.reset();
        if (wanted != nullptr)
            mDriver = std::make_unique<Driver>(wanted);
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// JUCE tells of a change on the thread that made it; a driver replaced meanwhile has registered
// everything itself.
void Driver::fdCallbacksChanged()
{
    gDescriptorChanges.fetch_add(1, std::memory_order_acq_rel);
    Registry& registry = TheRegistry();
    {
        std::lock_guard<std::recursive_mutex> lock(registry.mMutex);
        if (registry.mDriver.get() != this)
            return;
        if (IsRunLoopThread())
        {
            Reconcile();
            return;
        }
        NoteVanished();
        if (registry.mReconcilePosted)
            return;
        registry.mReconcilePosted = true;
    }
    const bool posted = juce::MessageManager::callAsync([] {
        Registry& owner = TheRegistry();
        std::lock_guard<std::recursive_mutex> lock(owner.mMutex);
        owner.mReconcilePosted = false;
        if (owner.mDriver != nullptr && owner.mDriver->IsRunLoopThread())
            owner.mDriver->Reconcile();
    });
    if (!posted)
    {
        std::lock_guard<std::recursive_mutex> lock(registry.mMutex);
        registry.mReconcilePosted = false;
    }
}

}  // namespace

JuceRunLoopBridge::JuceRunLoopBridge(Linux::IRunLoop* runLoop, bool editor)
    : mRunLoop(runLoop), mEditor(editor)
{
    if (mRunLoop != nullptr)
        mRunLoop->addRef();
}

JuceRunLoopBridge::~JuceRunLoopBridge()
{
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::recursive_mutex> lock(registry.mMutex);
        registry.mAttachments.erase(
            std::remove_if(registry.mAttachments.begin(), registry.mAttachments.end(),
                           [this](const auto& entry) { return entry.first == this; }),
            registry.mAttachments.end());
        registry.Rearrange();
    }
    if (mRunLoop != nullptr)
        mRunLoop->release();
}

std::shared_ptr<JuceRunLoopBridge> JuceRunLoopBridge::Attach(Linux::IRunLoop* runLoop)
{
    return runLoop != nullptr ? Make(runLoop, false) : nullptr;
}

std::shared_ptr<JuceRunLoopBridge> JuceRunLoopBridge::AttachEditor(Linux::IRunLoop* runLoop)
{
    return Make(runLoop, true);
}

std::shared_ptr<JuceRunLoopBridge> JuceRunLoopBridge::Make(Linux::IRunLoop* runLoop, bool editor)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mMutex);
    for (const auto& entry : registry.mAttachments)
        if (runLoop != nullptr && entry.first->GetRunLoop() == runLoop &&
            entry.first->IsEditor() == editor)
            if (std::shared_ptr<JuceRunLoopBridge> shared = entry.second.lock())
                return shared;
    // JUCE's message queue (and with it its first descriptor) exists before it is registered.
    juce::MessageManager::getInstance();
    std::shared_ptr<JuceRunLoopBridge> attachment(new JuceRunLoopBridge(runLoop, editor));
    registry.mAttachments.emplace_back(attachment.get(), attachment);
    registry.Rearrange();
    return attachment;
}

IPtr<Linux::ITimerHandler> JuceRunLoopBridge::MakeSweepTimer()
{
    return owned(static_cast<Linux::ITimerHandler*>(new SweepTimer()));
}

Linux::IRunLoop* JuceRunLoopBridge::GetDrivingRunLoop()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mMutex);
    return registry.mDriver != nullptr ? registry.mDriver->GetRunLoop() : nullptr;
}

std::size_t JuceRunLoopBridge::GetRegisteredCount()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mMutex);
    return registry.mDriver != nullptr ? registry.mDriver->GetRegisteredCount() : 0;
}

}  // namespace WrapperLib
}  // namespace Meridane
