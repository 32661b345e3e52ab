#pragma once
// Internal to MidiConfigManager's sources: the editing thread's operation scope and the
// readers' hold on the published snapshot.

#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "jucemeridanelib/Midi/MidiLog.h"

#include <exception>

namespace Meridane {
namespace JuceMeridaneLib {

// Counts the editing thread's nested operations; the outermost one publishes a new snapshot
// and sends the change notice once, at its end (also when it ends by an exception).
class MidiConfigManager::EditScope
{
public:
    explicit EditScope(MidiConfigManager& owner) : mOwner(owner) { ++mOwner.mEditDepth; }
    ~EditScope()
    {
        if (--mOwner.mEditDepth != 0)
            return;
        if (mOwner.mPublishPending)
            mOwner.Publish();
        if (!mOwner.mNoticePending)
            return;
        mOwner.mNoticePending = false;
        if (mOwner.mNoticesSuppressed != 0)
            return;
        try
        {
            mOwner.OnConfigurationsChanged();
        }
        catch (const std::exception& e)
        {
            MidiLog().Log(kLogMidi, CLog::kError,
                          "MIDI configuration change notice failed: ", e.what());
        }
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    MidiConfigManager& mOwner;
};

// A reader's hold on the live snapshot. While any reader is inside a scope, retired snapshots
// are neither reused nor freed (CollectRetiredSnapshots), so the one read here stays intact.
class MidiConfigManager::ReadScope
{
public:
    explicit ReadScope(const MidiConfigManager& owner) : mReaders(owner.mReaders)
    {
        // Both sequentially consistent: a publisher that sees no reader after swapping the
        // pointer knows that every later reader loads the new snapshot.
        mReaders.fetch_add(1, std::memory_order_seq_cst);
        mSnapshot = owner.mLive.load(std::memory_order_seq_cst);
    }
    ~ReadScope() { mReaders.fetch_sub(1, std::memory_order_release); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    const Snapshot& Get() const { return *mSnapshot; }

private:
    std::atomic<int32_t>& mReaders;
    const Snapshot* mSnapshot;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
