#pragma once
// The run loop of a host built on JUCE's event loop (pluginval, JUCE's own plug-in host), for the
// tests of what a plug-in leaves in a host's run loop when its editor closes and it is deleted.
//
// - HostEventLoop: the loop of the host's UI thread. A round waits on every descriptor
//   registered, takes the callbacks of all those found ready (and of the timers due), then calls
//   them one after the other: a callback taken in a round is called in that round even when an
//   earlier callback of the round unregistered its descriptor. Callbacks come in the order of
//   their descriptors' numbers, the timers' last: a host's own descriptor, made before it loads
//   a plug-in, comes first. A timer unregistered before its turn is not called (JUCE's hosting
//   makes each timer an object of its own, deleted when it is unregistered).
// - HandlerTable: the run loops' table of the plug-ins' handlers, one for all of them, which
//   lives as long as one run loop does (as JUCE's hosting keeps it). The callback of a descriptor
//   registered through a run loop reads the table to find its handlers, also when it was taken
//   in a round that then let the table go: that read is a use of freed memory, which
//   AddressSanitizer reports; other builds count it instead (CallsAfterTheTableWent).
// - RoundRunLoop: Steinberg::Linux::IRunLoop over the table. RoundHostContext is the host context
//   (IHostApplication and a run loop), counted and deleted at its last release; RoundEditorFrame
//   the frame of an editor's window (IPlugFrame and a run loop), which the host owns and which
//   counts the references the plug-in holds.
//
//   HostEventLoop loop;
//   auto* context = new RoundHostContext(loop);    // the host's reference
//   ... create the instance with context->Unknown(), open and close its editor ...
//   loop.Round(std::chrono::milliseconds(10));
//   context->release();
//
// One thread: the test's, the host's UI thread.

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace TarnixTest {

class HostEventLoop
{
public:
    using Callback = std::function<void()>;

    void Add(int fd, Callback callback);
    void Remove(int fd);
    // A timer due every `interval`, first after one interval; the key removes it.
    void AddTimer(const void* key, std::chrono::milliseconds interval, Callback callback);
    void RemoveTimer(const void* key);

    // One round: waits at most `wait` for a descriptor (no longer than until the next timer is
    // due), then calls what it found.
    void Round(std::chrono::milliseconds wait);
    // The descriptors registered now, and whether one is ready (a look that reads nothing).
    std::vector<int> Descriptors() const;
    static bool IsReady(int fd);
    std::size_t TimerCount() const { return mTimers.size(); }

private:
    using Shared = std::shared_ptr<Callback>;
    struct Timer
    {
        const void* mKey;
        std::chrono::milliseconds mInterval;
        std::chrono::steady_clock::time_point mDue;
        Shared mCallback;
    };

    std::map<int, Shared> mCallbacks;
    std::vector<Timer> mTimers;
};

class HandlerTable
{
public:
    explicit HandlerTable(HostEventLoop& loop);
    ~HandlerTable();
    HandlerTable(const HandlerTable&) = delete;
    HandlerTable& operator=(const HandlerTable&) = delete;

    // The table of every run loop of the loop while one lives.
    static std::shared_ptr<HandlerTable> Get(HostEventLoop& loop);
    // The callbacks that ran after their table had gone (counted where they are not read).
    static int CallsAfterTheTableWent() { return sCallsAfterItWent.load(); }

    Steinberg::tresult Register(Steinberg::Linux::IEventHandler* handler, int fd);
    Steinberg::tresult Unregister(Steinberg::Linux::IEventHandler* handler);
    Steinberg::tresult RegisterTimer(Steinberg::Linux::ITimerHandler* handler,
                                     Steinberg::Linux::TimerInterval ms);
    Steinberg::tresult UnregisterTimer(Steinberg::Linux::ITimerHandler* handler);
    // The plug-ins' handlers and timers registered now.
    std::size_t HandlerCount() const;
    std::size_t TimerCount() const { return mTimers.size(); }

private:
    void Serve(int fd);
    void Tick(Steinberg::Linux::ITimerHandler* handler);
    bool Gone() const;

    HostEventLoop& mLoop;
    std::map<int, std::vector<Steinberg::Linux::IEventHandler*>> mHandlers;
    std::list<Steinberg::Linux::ITimerHandler*> mTimers;
    static std::atomic<int> sCallsAfterItWent;
};

class RoundRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    explicit RoundRunLoop(HostEventLoop& loop) : mTable(HandlerTable::Get(loop)) {}
    virtual ~RoundRunLoop() = default;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        return mTable->Register(handler, fd);
    }
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
    {
        return mTable->Unregister(handler);
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override
    {
        return mTable->RegisterTimer(handler, ms);
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        return mTable->UnregisterTimer(handler);
    }

    const HandlerTable& Table() const { return *mTable; }

private:
    std::shared_ptr<HandlerTable> mTable;
};

class RoundHostContext : public Steinberg::Vst::IHostApplication, public RoundRunLoop
{
public:
    // With one reference, the caller's.
    explicit RoundHostContext(HostEventLoop& loop) : RoundRunLoop(loop) {}

    Steinberg::FUnknown* Unknown() { return static_cast<Steinberg::Vst::IHostApplication*>(this); }
    Steinberg::uint32 References() const { return mReferences.load(); }

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mReferences; }
    Steinberg::uint32 PLUGIN_API release() override;

private:
    std::atomic<Steinberg::uint32> mReferences{1};
    Steinberg::Vst::HostApplication mFactory;  // the messages and attribute lists
};

class RoundEditorFrame : public Steinberg::IPlugFrame, public RoundRunLoop
{
public:
    explicit RoundEditorFrame(HostEventLoop& loop) : RoundRunLoop(loop) {}

    // The references the plug-in holds.
    Steinberg::uint32 References() const { return mReferences.load(); }

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect*) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mReferences; }
    Steinberg::uint32 PLUGIN_API release() override { return --mReferences; }

private:
    std::atomic<Steinberg::uint32> mReferences{0};
};

}  // namespace TarnixTest
