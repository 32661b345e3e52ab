#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"

#include "wrapperlib/MessageThread/RunLoopHandler.h"

#include "pluginterfaces/base/smartpointer.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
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

// How many times JUCE's descriptors changed (counted on the thread of the change), so that a
// sweep asks JUCE for them again only after a change.
std::atomic<uint64_t> gDescriptorChanges{0};

// Runs JUCE's callback of every descriptor that is ready, then serves what Xlib has queued
// without the display's descriptor becoming readable. One look at all the descriptors: a tick
// with nothing to do costs a single call.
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

// Counts JUCE's changes of its descriptors while an editor is attached (JUCE tells of a change
// on the thread that made it).
class ChangeCounter final : private juce::LinuxEventLoopInternal::Listener
{
public:
    ChangeCounter()
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
        gDescriptorChanges.fetch_add(1, std::memory_order_acq_rel);  // none was counted before
    }
    ~ChangeCounter() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

private:
    void fdCallbacksChanged() override
    {
        gDescriptorChanges.fetch_add(1, std::memory_order_acq_rel);
    }
};

// The attachments in the order they were made, and the run loop whose sweep timers serve JUCE.
struct Registry
{
    // Recursive: creating the message manager under the lock may tell of a new descriptor.
    std::recursive_mutex mMutex;
    std::vector<std::pair<JuceRunLoopBridge*, std::weak_ptr<JuceRunLoopBridge>>> mAttachments;
    Linux::IRunLoop* mDriving = nullptr;
    std::unique_ptr<ChangeCounter> mCounter;

    // Chooses the driving run loop (none while no editor is attached). Under mMutex.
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
        mDriving = wanted;
        if (!editorOpen)
            mCounter.reset();
        else if (mCounter == nullptr)
            mCounter = std::make_unique<ChangeCounter>();
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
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
    // JUCE's message queue (and with it its first descriptor) exists before a sweep looks.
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
    return registry.mDriving;
}

}  // namespace WrapperLib
}  // namespace Meridane
