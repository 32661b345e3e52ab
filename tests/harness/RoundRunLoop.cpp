/*
 * Plays a host's UI thread: it polls descriptors and timers in rounds and passes what is ready to
 * the handlers a plug-in registered. A registration goes from a run loop to the shared
 * HandlerTable, which puts one callback per descriptor into HostEventLoop; in a round that
 * callback comes back through Serve or Tick to the handlers. The callbacks hold a bare pointer to
 * the table, so one already taken can run after the table is deleted, which is why Gone is asked
 * first. The loop has to outlive the table, whose destructor removes its entries from it.
 */
#include "RoundRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <set>

using namespace Steinberg;

namespace TarnixTest {

namespace {

// The tables alive now: a build without AddressSanitizer looks here before it reads one.
std::set<const HandlerTable*>& LiveTables()
{
    static std::set<const HandlerTable*> tables;
    return tables;
}

}  // namespace

// --- HostEventLoop ------------------------------------------------------------------------------

void HostEventLoop::Add(int fd, Callback callback)
{
    // One callback per descriptor: adding the same one again replaces the earlier callback.
    mCallbacks[fd] = std::make_shared<Callback>(std::move(callback));
}

void HostEventLoop::Remove(int fd)
{
    // Drops the map's share alone. A round that has already taken the callback holds a share of
    // its own, so the function stays alive until that round ends.
    mCallbacks.erase(fd);
}

void HostEventLoop::AddTimer(const void* key, std::chrono::milliseconds interval, Callback callback)
{
    mTimers.push_back({key, interval, std::chrono::steady_clock::now() + interval,
                       std::make_shared<Callback>(std::move(callback))});
}

void HostEventLoop::RemoveTimer(const void* key)
{
    // Removes every timer with this key, and does nothing when there is none.
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(),
                                 [key](const Timer& timer) { return timer.mKey == key; }),
                  mTimers.end());
}

std::vector<int> HostEventLoop::Descriptors() const
{
    std::vector<int> fds;
    for (const auto& entry : mCallbacks)
        fds.push_back(entry.first);
    return fds;
}

bool HostEventLoop::IsReady(int fd)
{
    // A zero timeout makes this return at once. A descriptor that reports just an error or a
    // hang-up, without POLLIN, does not count as ready.
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

void HostEventLoop::Round(std::chrono::milliseconds wait)
{
    std::vector<pollfd> fds;
    for (const auto& entry : mCallbacks)
        fds.push_back({entry.first, POLLIN, 0});
    // Each timer can shorten the wait but not lengthen it, and an overdue one brings it to 0.
    // Rounding up avoids waking just before the timer is due: with 3.2 ms left and a wait of 10
    // ms, the poll gets 4. The wait passed in must not be negative, as clamp needs its bounds in
    // order.
    for (const Timer& timer : mTimers)
        wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(
                              timer.mDue - std::chrono::steady_clock::now()),
                          std::chrono::milliseconds(0), wait);
    ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    // What this round calls is taken now, as JUCE's loop takes it.
    std::vector<Shared> toCall;
    for (const pollfd& fd : fds)
        if ((fd.revents & POLLIN) != 0)
            toCall.push_back(mCallbacks[fd.fd]);
    const auto now = std::chrono::steady_clock::now();
    // Keys are kept rather than pointers into mTimers, because a callback may add or remove timers
    // and so move the vector's elements.
    std::vector<const void*> due;
    for (Timer& timer : mTimers)
        if (timer.mDue <= now)
        {
            due.push_back(timer.mKey);
            // Counted from now and not from the old due time, so missed ticks are not made up: a
            // 10 ms timer due at 100 and served at 135 is called once and is next due at 145.
            timer.mDue = now + timer.mInterval;
        }
    for (const Shared& callback : toCall)
        if (callback != nullptr)
            (*callback)();
    // A timer removed by an earlier callback of the round is not called: JUCE's timers are
    // objects that a host deletes when the plug-in unregisters them.
    for (const void* key : due)
    {
        const auto timer =
            std::find_if(mTimers.begin(), mTimers.end(),
                         [key](const Timer& inTimer) { return inTimer.mKey == key; });
        if (timer != mTimers.end())
        {
            // A share of its own, since the callback may remove its own timer and with it the
            // entry that timer points to.
            const Shared callback = timer->mCallback;
            (*callback)();
        }
    }
}

// --- HandlerTable -------------------------------------------------------------------------------

std::atomic<int> HandlerTable::sCallsAfterItWent{0};

HandlerTable::HandlerTable(HostEventLoop& loop) : mLoop(loop)
{
    LiveTables().insert(this);
}

HandlerTable::~HandlerTable()
{
    // Taken off the live list so that Gone can tell. Removing the loop entries stops later rounds
    // from calling here, but not a descriptor callback the current round has already taken.
    LiveTables().erase(this);
    for (const auto& entry : mHandlers)
        mLoop.Remove(entry.first);
    for (Linux::ITimerHandler* handler : mTimers)
        mLoop.RemoveTimer(handler);
}

std::shared_ptr<HandlerTable> HandlerTable::Get(HostEventLoop& loop)
{
    // The weak pointer does not keep the table alive; the run loops do. The loop argument counts
    // only when a table is made, so run loops alive at the same time must share one event loop.
    static std::weak_ptr<HandlerTable> shared;
    std::shared_ptr<HandlerTable> table = shared.lock();
    if (table == nullptr)
    {
        // An allocation of its own, freed with the last run loop (the weak count keeps only the
        // control block).
        table = std::shared_ptr<HandlerTable>(new HandlerTable(loop));
        shared = table;
    }
    return table;
}

bool HandlerTable::Gone() const
{
#if defined(__SANITIZE_ADDRESS__)
    return false;  // read as the host reads it: AddressSanitizer tells
#else
    // Looks up the address without reading any member, so this works when the table has been
    // deleted.
    if (LiveTables().count(this) != 0)
        return false;
    ++sCallsAfterItWent;
    return true;
#endif
}

tresult HandlerTable::Register(Linux::IEventHandler* handler, int fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // The first handler of a descriptor puts the callback into the loop and later ones join the
    // list. Two handlers on descriptor 7 make one loop entry, and Serve(7) calls both in the order
    // they registered.
    std::vector<Linux::IEventHandler*>& handlers = mHandlers[fd];
    if (handlers.empty())
        mLoop.Add(fd, [this, fd] { Serve(fd); });
    handlers.push_back(handler);
    return kResultTrue;
}

tresult HandlerTable::Unregister(Linux::IEventHandler* handler)
{
    // The handler is taken off every descriptor it was registered for, and a descriptor left with
    // no handler leaves the loop too. An unknown handler still gets kResultTrue, unlike in
    // UnregisterTimer.
    for (auto entry = mHandlers.begin(); entry != mHandlers.end();)
    {
        std::vector<Linux::IEventHandler*>& handlers = entry->second;
        handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
        if (!handlers.empty())
        {
            ++entry;
            continue;
        }
        mLoop.Remove(entry->first);
        entry = mHandlers.erase(entry);
    }
    return kResultTrue;
}

tresult HandlerTable::RegisterTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms)
{
    if (handler == nullptr || ms == 0)
        return kInvalidArgument;
    mTimers.push_back(handler);
    // The handler's address is the timer's key in the loop, which is how UnregisterTimer and the
    // destructor find it again.
    mLoop.AddTimer(handler, std::chrono::milliseconds(ms), [this, handler] { Tick(handler); });
    return kResultTrue;
}

tresult HandlerTable::UnregisterTimer(Linux::ITimerHandler* handler)
{
    const auto found = std::find(mTimers.begin(), mTimers.end(), handler);
    if (found == mTimers.end())
        return kInvalidArgument;
    mTimers.erase(found);
    mLoop.RemoveTimer(handler);
    return kResultTrue;
}

std::size_t HandlerTable::HandlerCount() const
{
    // Counts registrations: one handler on two descriptors counts as 2.
    std::size_t count = 0;
    for (const auto& entry : mHandlers)
        count += entry.second.size();
    return count;
}

void HandlerTable::Serve(int fd)
{
    if (Gone())
        return;
    // Nothing is found when an earlier callback of the same round unregistered the descriptor's
    // last handler.
    const auto found = mHandlers.find(fd);
    if (found == mHandlers.end())
        return;
    // A copy: a handler may unregister itself.
    const std::vector<Linux::IEventHandler*> handlers = found->second;
    // Uses just the copy and fd from here on, so a handler may also release the last run loop,
    // which deletes this table. A handler that an earlier one in the list unregisters still gets
    // its call.
    for (Linux::IEventHandler* handler : handlers)
        handler->onFDIsSet(fd);
}

void HandlerTable::Tick(Linux::ITimerHandler* handler)
{
    if (Gone())
        return;
    if (std::find(mTimers.begin(), mTimers.end(), handler) != mTimers.end())
        handler->onTimer();
}

// --- RoundHostContext ---------------------------------------------------------------------------

tresult PLUGIN_API RoundHostContext::getName(Vst::String128 name)
{
    const char* text = "Round host";
    int i = 0;
    for (; text[i] != 0; ++i)
        name[i] = static_cast<Vst::TChar>(text[i]);
    // The loop stops before the terminator, so it is written here, at index 10 for this text.
    name[i] = 0;
    return kResultOk;
}

tresult PLUGIN_API RoundHostContext::createInstance(TUID cid, TUID iid, void** obj)
{
    return mFactory.createInstance(cid, iid, obj);
}

tresult PLUGIN_API RoundHostContext::queryInterface(const TUID iid, void** obj)
{
    // FUnknown is reachable through both bases, so it is always answered with the IHostApplication
    // one, the same pointer Unknown() gives. On success the caller owns a reference and has to
    // release it.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid))
        *obj = static_cast<Vst::IHostApplication*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        *obj = static_cast<Linux::IRunLoop*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32 PLUGIN_API RoundHostContext::release()
{
    // Kept in a local because mReferences is gone after the delete. Deleting the context also
    // drops its share of the handler table, which goes too if this was the last run loop.
    const uint32 left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

// --- RoundEditorFrame ---------------------------------------------------------------------------

tresult PLUGIN_API RoundEditorFrame::queryInterface(const TUID iid, void** obj)
{
    // The reference added below is counted but release does not delete the frame, which belongs to
    // the host. The count starts at 0, so References() shows what the plug-in has not yet given
    // back.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPlugFrame::iid))
        *obj = static_cast<IPlugFrame*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        *obj = static_cast<Linux::IRunLoop*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

}  // namespace TarnixTest
