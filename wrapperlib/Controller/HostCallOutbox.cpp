/*
 * Passes edit calls, restart requests and program list changes on to the host's component handler.
 * Requests are recorded under mMutex and followed by Deliver, which empties the queue on the UI
 * thread and elsewhere leaves it for a later Deliver there. An edit call made while the host is
 * calling in on another thread skips the queue and goes straight to Make. Queue positions are
 * running indices, with mFirstIndex for the front, so the entries of mLastFramed stay valid while
 * calls are popped.
 */
#include "wrapperlib/Controller/HostCallOutbox.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/Log/LocatedLog.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The steady clock does not jump when the system time is set, so stored times stay comparable.
// EditHeardSince needs its start time from the same clock.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The outbox whose host call the calling thread is in (HostCallScope), and the one it delivers
// now (a host that calls back from inside a delivery finds it here).
thread_local const HostCallOutbox* tInHostCall = nullptr;
thread_local const HostCallOutbox* tDelivering = nullptr;

// Puts back the former value instead of null, so that a delivery nested inside that of another
// outbox leaves the outer one's mark intact.
class DeliveringScope
{
public:
    explicit DeliveringScope(const HostCallOutbox* inOutbox) : mPrevious(tDelivering)
    {
        tDelivering = inOutbox;
    }
    ~DeliveringScope() { tDelivering = mPrevious; }
    DeliveringScope(const DeliveringScope&) = delete;
    DeliveringScope& operator=(const DeliveringScope&) = delete;

private:
    const HostCallOutbox* mPrevious;
};

}  // namespace

// The mark is thread-local, so a scope has to end on the thread it began on. Nested scopes each
// restore what they found.
HostCallOutbox::HostCallScope::HostCallScope(HostCallOutbox& inOutbox) : mPrevious(tInHostCall)
{
    tInHostCall = &inOutbox;
}

HostCallOutbox::HostCallScope::~HostCallScope()
{
    tInHostCall = mPrevious;
}

// Deliver does nothing on any other thread, so queued calls wait until the thread recorded here
// runs it.
void HostCallOutbox::SetUiThread()
{
    mUiThread.store(std::this_thread::get_id());
}

bool HostCallOutbox::IsHostThread() const
{
    return tInHostCall == this || std::this_thread::get_id() == mUiThread.load();
}

void HostCallOutbox::SetHandler(Steinberg::Vst::IComponentHandler* inHandler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHandler = inHandler;
    if (inHandler == nullptr)
    {
        // The dropped calls still use up their indices, so an index is not given out twice.
        mFirstIndex += mCalls.size();
        mCalls.clear();
        mLastFramed.clear();
        mWaitingEdits.clear();
        mRestartFlags = 0;
        mProgramListChange = -1;
    }
}

// Gestures are counted per parameter, so they may nest. The lock ends before Submit, which takes
// the same non-recursive mutex.
Steinberg::tresult HostCallOutbox::BeginEdit(Steinberg::Vst::ParamID inId)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mOpenGestures[inId];
    }
    return Submit({Kind::kBegin, inId, 0.0});
}

Steinberg::tresult HostCallOutbox::PerformEdit(Steinberg::Vst::ParamID inId,
                                               Steinberg::Vst::ParamValue inValue)
{
    // A held edit is dropped, not postponed, yet the caller is told it succeeded.
    if (EditsHeld())
        return Steinberg::kResultOk;
    bool inGesture = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto open = mOpenGestures.find(inId);
        inGesture = open != mOpenGestures.end() && open->second > 0;
    }
    // Inside an open gesture the value goes out alone; outside one it becomes a framed edit, for
    // which Make adds the begin and end calls.
    return Submit({inGesture ? Kind::kPerform : Kind::kFramedEdit, inId, inValue});
}

Steinberg::tresult HostCallOutbox::EndEdit(Steinberg::Vst::ParamID inId)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto open = mOpenGestures.find(inId);
        if (open == mOpenGestures.end())
        {
            Logger().Log(kLogParameters, CLog::kWarning, "end of an edit of ", inId,
                         " that never began: not sent to the host");
            return Steinberg::kResultFalse;
        }
        if (--open->second <= 0)
            mOpenGestures.erase(open);
    }
    return Submit({Kind::kEnd, inId, 0.0});
}

Steinberg::tresult HostCallOutbox::RestartComponent(Steinberg::int32 inFlags)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mHandler == nullptr)
            return Steinberg::kResultFalse;
        // Flags of several requests merge into one host call: 2 and 8 waiting together go out as
        // 10. The result says that the request was accepted, not what the host answered.
        mRestartFlags |= inFlags;
    }
    Deliver();
    return Steinberg::kResultOk;
}

Steinberg::tresult HostCallOutbox::NotifyProgramListChange(Steinberg::int32 inList)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mHandler == nullptr)
            return Steinberg::kResultFalse;
        // One slot holds the request, so a newer list replaces one still waiting.
        mProgramListChange = inList;
    }
    Deliver();
    return Steinberg::kResultOk;
}

// An edit still in the queue counts as heard whatever the start time. Otherwise the last accepted
// edit decides: heard at 500, it gives true for a start of 400 and false for 600.
bool HostCallOutbox::EditHeardSince(Steinberg::Vst::ParamID inId, int64_t inSinceNs) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto waiting = mWaitingEdits.find(inId);
    if (waiting != mWaitingEdits.end() && waiting->second > 0)
        return true;
    const auto heard = mHeardNs.find(inId);
    return heard != mHeardNs.end() && heard->second >= inSinceNs;
}

void HostCallOutbox::Forget(const Call& inCall)
{
    if (!IsEdit(inCall))
        return;
    const auto waiting = mWaitingEdits.find(inCall.mId);
    if (waiting != mWaitingEdits.end() && --waiting->second <= 0)
        mWaitingEdits.erase(waiting);
}

Steinberg::tresult HostCallOutbox::Submit(const Call& inCall)
{
    const bool onUiThread = std::this_thread::get_id() == mUiThread.load();
    if (!onUiThread && tInHostCall == this && tDelivering != this)
    {
        // A call of the host on another of its threads: answered there.
        Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The counted pointer keeps the handler alive during the host call, which is made
            // without the lock. This path returns the host's own result.
            handler = mHandler;
        }
        return handler == nullptr ? Steinberg::kNotInitialized : Make(handler, inCall);
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mHandler == nullptr)
            return Steinberg::kNotInitialized;
        // A framed edit still waiting takes the new value in place, so a burst of edits becomes
        // one host call. With mFirstIndex 5 and the edit at index 6, mCalls[1] is changed. The
        // waiting count stays, since no call was added.
        const auto framed = mLastFramed.find(inCall.mId);
        if (inCall.mKind == Kind::kFramedEdit && framed != mLastFramed.end() &&
            framed->second >= mFirstIndex)
        {
            mCalls[framed->second - mFirstIndex].mValue = inCall.mValue;
        }
        else
        {
            mCalls.push_back(inCall);
            if (IsEdit(inCall))
                ++mWaitingEdits[inCall.mId];
            if (inCall.mKind == Kind::kFramedEdit)
                mLastFramed[inCall.mId] = mFirstIndex + mCalls.size() - 1;
            else if (framed != mLastFramed.end())
                mLastFramed.erase(framed);
        }
    }
    Deliver();
    return Steinberg::kResultOk;
}

// Takes one item per round under the lock and calls the host after releasing it, since the host
// may call back into this outbox. Edit calls go first, then restart flags, then the program list,
// so the host has the new values before it restarts. The handler is read anew each round, so
// removing it during a callback ends the loop.
bool HostCallOutbox::Deliver()
{
    if (std::this_thread::get_id() != mUiThread.load())
        return false;
    // A host calling back from inside a delivery: the outer delivery makes the new calls.
    if (tDelivering == this)
        return true;
    const DeliveringScope delivering(this);
    for (;;)
    {
        Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler;
        Call call{Kind::kBegin, 0, 0.0};
        Steinberg::int32 restart = 0;
        Steinberg::int32 programList = -1;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            handler = mHandler;
            if (handler == nullptr)
                return true;
            if (!mCalls.empty())
            {
                call = mCalls.front();
                mCalls.pop_front();
                Forget(call);
                // Compared before mFirstIndex moves on, while it is still the index of the call
                // just taken.
                const auto framed = mLastFramed.find(call.mId);
                if (framed != mLastFramed.end() && framed->second == mFirstIndex)
                    mLastFramed.erase(framed);
                ++mFirstIndex;
            }
            else if (mRestartFlags != 0)
            {
                restart = std::exchange(mRestartFlags, 0);
            }
            else if (mProgramListChange >= 0)
            {
                programList = std::exchange(mProgramListChange, -1);
            }
            else
            {
                return true;
            }
        }
        if (restart != 0)
        {
            if (handler->restartComponent(restart) != Steinberg::kResultOk)
                Logger().Log(kLogMessage, CLog::kWarning, "the host refused restartComponent ",
                             restart);
        }
        else if (programList >= 0)
        {
            // IUnitHandler is an optional interface; for a host without it the change is dropped.
            Steinberg::FUnknownPtr<Steinberg::Vst::IUnitHandler> units(handler);
            if (units)
                units->notifyProgramListChange(programList, Steinberg::Vst::kAllProgramInvalid);
        }
        else
        {
            Make(handler, call);
        }
    }
}

std::size_t HostCallOutbox::Waiting() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls.size() + (mRestartFlags != 0 ? 1u : 0u) + (mProgramListChange >= 0 ? 1u : 0u);
}

// Counts up before filtering, so that edits arriving meanwhile are not queued behind the state.
// The kept calls stay in order but get new indices: with mFirstIndex 5 and three calls of which
// one is kept, that one becomes 8. The old entries of mLastFramed would no longer fit and are
// cleared.
void HostCallOutbox::HoldEdits()
{
    ++mHeld;
    std::lock_guard<std::mutex> lock(mMutex);
    // The edits waiting from before the state: the state replaces them.
    std::deque<Call> kept;
    for (const Call& call : mCalls)
        if (!IsEdit(call))
            kept.push_back(call);
    mFirstIndex += mCalls.size();
    mCalls = std::move(kept);
    mLastFramed.clear();
    mWaitingEdits.clear();
}

// Holds are counted, so each HoldEdits needs its own release.
void HostCallOutbox::ReleaseEdits()
{
    --mHeld;
}

// Runs without mMutex until the host has answered, then takes it to note the time; callers must
// not hold it.
Steinberg::tresult HostCallOutbox::Make(Steinberg::Vst::IComponentHandler* inHandler,
                                        const Call& inCall)
{
    Steinberg::tresult result = Steinberg::kResultOk;
    const int64_t began = NowNs();
    switch (inCall.mKind)
    {
    case Kind::kBegin:
        return inHandler->beginEdit(inCall.mId);
    case Kind::kEnd:
        return inHandler->endEdit(inCall.mId);
    case Kind::kPerform:
        result = inHandler->performEdit(inCall.mId, inCall.mValue);
        break;
    case Kind::kFramedEdit:
        inHandler->beginEdit(inCall.mId);
        result = inHandler->performEdit(inCall.mId, inCall.mValue);
        inHandler->endEdit(inCall.mId);
        break;
    }
    if (result != Steinberg::kResultOk)
    {
        Logger().Log(kLogMessage, CLog::kWarning, "the host refused the edit of ", inCall.mId,
                     " to ", inCall.mValue);
        return result;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    int64_t& heard = mHeardNs[inCall.mId];
    // Stores when the call began, not when it returned. The maximum keeps a slow call on one
    // thread from setting back a later time noted by another.
    heard = std::max(heard, began);
    return result;
}

}  // namespace WrapperLib
}  // namespace Meridane
