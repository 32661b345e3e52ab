#pragma once
// A bounded queue of text lines from any number of threads to one reader, that never blocks and
// never allocates on the writing side: the log view's way from the logging threads (the audio
// thread among them) to the message thread.
//
//   LogLineQueue queue(4096);                 // slots, a power of two; memory is taken here
//   queue.Push(line);                         // any thread; false when there is no room
//   queue.Drain([](std::string_view line) { ... }, 1000);   // the one reader thread
//
// The queue is a ring of fixed slots, each with a sequence number (D. Vyukov's bounded queue).
// A line takes as many consecutive slots as its length needs (kSlotText bytes each, at most
// kMaxSlotsPerLine, beyond which the line is cut), claimed with one compare-and-swap, so the
// lines of one thread come out in the order it pushed them and never interleave with others'.
// A writer that finds no room drops its line and counts it (TakeDropped); it never waits for
// the reader. The slots of a line are published last to first, so the reader sees a line whole
// or not at all.
//
// Threads: Push from any thread; Drain and TakeDropped from one thread at a time.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Meridane {
namespace JuceMeridaneLib {

class LogLineQueue
{
public:
    static constexpr std::size_t kSlotText = 232;
    static constexpr std::size_t kMaxSlotsPerLine = 64;

    // `slots` is rounded up to a power of two (at least kMaxSlotsPerLine).
    explicit LogLineQueue(std::size_t slots);
    LogLineQueue(const LogLineQueue&) = delete;
    LogLineQueue& operator=(const LogLineQueue&) = delete;

    // Copies the line in (cut to kMaxSlotsPerLine slots); false, counted as dropped, when the
    // queue has no room for it. Any thread; never blocks, never allocates.
    bool Push(std::string_view line);

    // Hands up to `maxLines` complete lines to `sink` (callable with a std::string_view, valid
    // during the call) in queue order and frees their slots; the number handed. The reader only.
    template <typename Sink>
    std::size_t Drain(Sink&& sink, std::size_t maxLines);

    // The lines dropped since the last call. The reader only.
    std::uint64_t TakeDropped() { return mDropped.exchange(0, std::memory_order_relaxed); }
    std::size_t Capacity() const { return mMask + 1; }

private:
    struct alignas(64) Slot
    {
        std::atomic<std::uint64_t> mSequence{0};
        std::uint16_t mLength = 0;
        // More slots of the same line follow.
        bool mContinues = false;
        std::array<char, kSlotText> mText{};
    };

    std::unique_ptr<Slot[]> mSlots;
    std::size_t mMask;
    alignas(64) std::atomic<std::uint64_t> mEnqueue{0};
    alignas(64) std::uint64_t mDequeue = 0;
    std::atomic<std::uint64_t> mDropped{0};
    // The reader's line being put together from its slots.
    std::string mAssembly;
};

template <typename Sink>
std::size_t LogLineQueue::Drain(Sink&& sink, std::size_t maxLines)
{
    std::size_t lines = 0;
    while (lines < maxLines)
    {
        const Slot& first = mSlots[mDequeue & mMask];
        if (first.mSequence.load(std::memory_order_acquire) != mDequeue + 1)
            break;
        mAssembly.clear();
        bool continues = true;
        while (continues)
        {
            Slot& slot = mSlots[mDequeue & mMask];
            mAssembly.append(slot.mText.data(), slot.mLength);
            continues = slot.mContinues;
            slot.mSequence.store(mDequeue + mMask + 1, std::memory_order_release);
            ++mDequeue;
        }
        sink(std::string_view(mAssembly));
        ++lines;
    }
    return lines;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
