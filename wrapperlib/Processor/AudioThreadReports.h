#pragma once
// AudioThreadReports: the log of the block road, written later.
//
// The audio thread must not log (a log line formats text and allocates). When a block meets
// one of the problems below it only counts it (Note), keeping the last detail value; the
// 20 ms timer of the process data exchange then writes one line per problem met since its
// previous tick (Flush), in the problem's category and level:
//     <text><detail>                          when met once
//     <text><detail> (<count> times)          when met more often
// (the detail is left out for problems that have none).
//
// Threads: Note on the audio thread (two relaxed atomic operations, nothing else); Flush on
// the message thread. A problem noted while Flush runs is written by that Flush or the next.

#include "basictools/log/RealTimeReportCounts.h"

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

enum class AudioReport : uint32_t
{
    kNotSetUp,                    // a block arrived before a processor was bound
    kBadSlot,                     // a slot index above 3
    kNoOutputBus,                 // a host block without an output bus
    kInputChannelsNotSupported,   // detail: the input channel count
    kOutputChannelsNotSupported,  // detail: the output channel count
    kUnknownParam,                // detail: the parameter id
    kUnconnectedParam,            // detail: the parameter id
    kPointReadError,              // detail: the parameter id
    kParamListOverflow,           // detail: the parameter id
    kPacketCreationFailed,        // detail: the parameter id
    kEventReadError,              // detail: the event index
    kMidiListOverflow,            // detail: the slot
    kNoteOutOfRange,              // detail: the pitch of a host note that is dropped
    kUnsupportedAddressWidth,     // detail: the address width in bytes
    kUnknownEngineParam,          // detail: the engine parameter id
    kOutputMessageOverflow,       // detail: the number of data blocks the engine reported
    kOutputMessageDropped,        // detail: the plug-in parameter id
    kOutputQueueFull,             // detail: the slot
    kOutputNoteOutOfRange,        // detail: the note number
    kBlockTooLong,                // detail: the frame count
    kNoParamDescriptors,          // a block before the processor had its parameter descriptors
    kNoParamDescriptorsForMidi,   // the same, met by an extra slot's MIDI
    kNoInstrumentForMidi,         // detail: the extra slot without instrument given MIDI
    kCount
};

class AudioThreadReports
{
public:
    AudioThreadReports() = default;
    AudioThreadReports(const AudioThreadReports&) = delete;
    AudioThreadReports& operator=(const AudioThreadReports&) = delete;

    // Audio thread: counts one occurrence and keeps its detail.
    void Note(AudioReport inReport, int64_t inDetail = 0) noexcept
    {
        mCounts.Note(inReport, inDetail);
    }

    // Occurrences noted since the last Flush.
    uint32_t GetCount(AudioReport inReport) const { return mCounts.GetCount(inReport); }

    // Message thread: logs every problem noted since the last call and forgets it.
    void Flush();

private:
    RealTimeReportCounts<AudioReport> mCounts;
};

}  // namespace WrapperLib
}  // namespace Meridane
