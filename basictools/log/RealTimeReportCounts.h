#pragma once
// RealTimeReportCounts: problems met on a real-time thread (an audio or MIDI callback), counted
// there and logged later by another thread. A real-time thread must not log (a log line
// formats text and allocates): it only counts each kind of problem (Note) and keeps its last
// detail value; a message-thread timer takes the counts (Take) and writes one line per kind.
//
//   enum class Report { kTooLong, kUnknownParam, kCount };   // kCount last
//   RealTimeReportCounts<Report> counts;
//   counts.Note(Report::kTooLong, frames);                     // audio thread
//   int64_t detail = 0;
//   if (uint32_t n = counts.Take(Report::kTooLong, detail))    // message thread
//       ...log...
//
// Threads: Note on any thread (two relaxed atomic operations); Take on one thread at a time. A
// problem noted while Take runs is taken by that call or the next.

#include <array>
#include <atomic>
#include <cstdint>

namespace Meridane {

template <typename Report>
class RealTimeReportCounts
{
public:
    static constexpr std::size_t kKinds = static_cast<std::size_t>(Report::kCount);

    RealTimeReportCounts() = default;
    RealTimeReportCounts(const RealTimeReportCounts&) = delete;
    RealTimeReportCounts& operator=(const RealTimeReportCounts&) = delete;

    // Counts one occurrence and keeps its detail.
    void Note(Report inReport, int64_t inDetail = 0) noexcept
    {
        Entry& entry = mEntries[static_cast<std::size_t>(inReport)];
        entry.mDetail.store(inDetail, std::memory_order_relaxed);
        entry.mCount.fetch_add(1, std::memory_order_relaxed);
    }

    // Occurrences noted since the last Take.
    uint32_t GetCount(Report inReport) const
    {
        return mEntries[static_cast<std::size_t>(inReport)].mCount.load(std::memory_order_relaxed);
    }

    // The occurrences noted since the last Take (forgotten now) and the last detail.
    uint32_t Take(Report inReport, int64_t& outDetail)
    {
        Entry& entry = mEntries[static_cast<std::size_t>(inReport)];
        const uint32_t count = entry.mCount.exchange(0, std::memory_order_relaxed);
        outDetail = entry.mDetail.load(std::memory_order_relaxed);
        return count;
    }

private:
    struct Entry
    {
        std::atomic<uint32_t> mCount{0};
        std::atomic<int64_t> mDetail{0};
    };
    std::array<Entry, kKinds> mEntries;
};

}  // namespace Meridane
