/*
 * Queues parameter changes from any thread and replays them to the watching widgets on the
 * editor's thread. OnParamChanged adds to mPending and triggers the Pump, whose callback enters
 * OnWake; that flushes at once or starts the frame timer, and Flush hands the batch to Deliver.
 * mMutex guards the queue, its index mCoalesced, the registry and the wake flag, while mLastFlush
 * belongs to the editor's thread alone.
 */
#include "wrapperlib/Controller/EditorHandoff.h"

#include "wrapperlib/Params/ParamSenders.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace Meridane {
namespace WrapperLib {

namespace {

bool HasMessageManager()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

}  // namespace

class EditorHandoff::Pump : private juce::AsyncUpdater, private juce::Timer
{
public:
    explicit Pump(EditorHandoff& inOwner) : mOwner(inOwner) {}
    ~Pump() override
    {
        // Both callbacks use mOwner, so they are stopped before the Pump's base classes are
        // destroyed.
        cancelPendingUpdate();
        stopTimer();
    }

    // Any thread (JUCE's async update is thread-safe).
    void Trigger() { triggerAsyncUpdate(); }
    // Editor's thread.
    void FlushIn(int inMs) { startTimer(std::max(inMs, 1)); }

private:
    void handleAsyncUpdate() override { mOwner.OnWake(); }
    void timerCallback() override
    {
        // A JUCE timer repeats until stopped; this one is meant to fire once per FlushIn.
        stopTimer();
        mOwner.Flush();
    }

    EditorHandoff& mOwner;
};

EditorHandoff::EditorHandoff() = default;

EditorHandoff::~EditorHandoff()
{
    // Declared outside the locked block so that the Pump is destroyed after mMutex is released.
    std::unique_ptr<Pump> pump;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        pump = std::move(mPump);
    }
}

void EditorHandoff::OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender)
{
    if (inValue == nullptr)
        return;
    if (!HasMessageManager())
    {
        // Runs on the caller's thread and bypasses the queue; Deliver drops ids that nobody
        // watches.
        Deliver({Pending{inId, *inValue, inSender}});
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mWatchers.find(inId) == mWatchers.end())
            return;
        const bool coalesces = inSender != kSenderMidiTakeover && inValue->IsFloat();
        if (coalesces)
        {
            const auto found = mCoalesced.find(inId);
            if (found != mCoalesced.end())
            {
                // The mark keeps its place and takes the newest value: A=0.2, B=0.5, A=0.7 leaves
                // A=0.7 at index 0 and B=0.5 at index 1.
                Pending& pending = mPending[found->second];
                pending.mValue = *inValue;
                pending.mSender = inSender;
                return;
            }
            // The size before push_back is the index the new mark will get.
            mCoalesced[inId] = mPending.size();
        }
        mPending.push_back(Pending{inId, *inValue, inSender});
        // One trigger serves the whole batch. Without a Pump the flag stays false, so the first
        // new mark after one exists wakes the editor.
        if (mWakePending || mPump == nullptr)
            return;
        mWakePending = true;
        mPump->Trigger();
    }
}

void EditorHandoff::Watch(ParamID inId, IParamListener* inListener)
{
    if (inListener == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mWatchers[inId].push_back(inListener);
    if (mPump == nullptr && HasMessageManager())
        mPump = std::make_unique<Pump>(*this);
}

void EditorHandoff::Unwatch(ParamID inId, IParamListener* inListener)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mWatchers.find(inId);
    if (found == mWatchers.end())
        return;
    auto& list = found->second;
    const auto entry = std::find(list.begin(), list.end(), inListener);
    // Removes one registration only; a listener that watches twice must unwatch twice.
    if (entry != list.end())
        list.erase(entry);
    // Empty lists are erased because OnParamChanged takes a found id to mean that somebody watches
    // it.
    if (list.empty())
        mWatchers.erase(found);
}

bool EditorHandoff::IsWatched(ParamID inId, IParamListener* inListener) const
{
    // std::mutex is not recursive, so callers must not hold mMutex.
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mWatchers.find(inId);
    return found != mWatchers.end() &&
           std::find(found->second.begin(), found->second.end(), inListener) != found->second.end();
}

std::size_t EditorHandoff::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPending.size();
}

void EditorHandoff::OnWake()
{
    const auto sinceLast = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - mLastFlush);
    if (sinceLast.count() >= kFrameMs)
    {
        Flush();
        return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    // With 5 ms elapsed the timer runs for 11 ms. mWakePending stays true meanwhile, so further
    // marks trigger nothing.
    if (mPump != nullptr)
        mPump->FlushIn(kFrameMs - static_cast<int>(sinceLast.count()));
}

void EditorHandoff::Flush()
{
    std::vector<Pending> marks;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        marks.swap(mPending);
        // The indices refer to the batch just swapped out and must go with it.
        mCoalesced.clear();
        // Cleared before delivery, so a change made by a widget during Deliver queues a new wake.
        mWakePending = false;
    }
    mLastFlush = std::chrono::steady_clock::now();
    if (marks.empty())
        return;
    mFlushes.fetch_add(1);
    Deliver(marks);
}

void EditorHandoff::Deliver(const std::vector<Pending>& inMarks)
{
    for (const Pending& mark : inMarks)
    {
        std::vector<IParamListener*> listeners;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            const auto found = mWatchers.find(mark.mId);
            if (found == mWatchers.end())
                continue;
            // A copy, because a listener may call Watch or Unwatch, which lock mMutex and alter
            // this list.
            listeners = found->second;
        }
        for (IParamListener* listener : listeners)
        {
            // An earlier call may have taken a widget down (a rebuild, a closing panel).
            if (!IsWatched(mark.mId, listener))
                continue;
            // The value pointer refers into the batch and is valid only during the call.
            listener->OnParamChanged(mark.mId, &mark.mValue, mark.mSender);
            mDelivered.fetch_add(1);
        }
    }
}

void EditorHandoff::ReleaseEditorSide()
{
    std::unique_ptr<Pump> pump;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWatchers.clear();
        mPending.clear();
        mCoalesced.clear();
        // The cancelled wake will not reach Flush; a flag left true would keep a later Pump from
        // being triggered.
        mWakePending = false;
        pump = std::move(mPump);
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
