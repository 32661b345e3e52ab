#pragma once
// AudioReports: what the audio device thread and the MIDI threads have to report, written to
// the log later on the message thread.
//
// Those threads must not log (a log line formats text and allocates) nor raise: a failed check
// there only counts (Note, RealTimeReportCounts), keeping its last detail; Flush, called by a
// message-thread timer, then logs one line per kind met since the previous Flush, in the kind's
// category and level:
//     <text><detail>                 when met once
//     <text><detail> (<n> times)     when met more often
// A process exception also keeps the start of its text (NoteException).
//
// Threads: Note and NoteException on the audio or MIDI threads (relaxed atomics, a bounded
// copy); Flush on the message thread.

#include "basictools/log/RealTimeReportCounts.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Meridane {
namespace Standalone {

enum class AudioReport : uint32_t
{
    kPluginNotValid,      // a connected plug-in without processor or controller
    kBlockTooLong,        // detail: the frame count (not processed)
    kBusInfo,             // detail: the bus index whose information the component refused
    kProcessException,    // process threw; the text is kept
    kUnknownException,    // process threw something that is no std::exception
    kBusyExchange,        // the parameter lists were locked: the block got no changes
    kNoMidiMapping,       // the controller offers no IMidiMapping
    kOutOfRangeValue,     // detail: the parameter id of a controller value outside 0..1
    kGuiValueDropped,     // detail: the parameter id the editor's value table had no room for
    kUnknownCommand,      // detail: the command code
    kConnecting,          // a connection made: NoteConnecting keeps device, rate, buffer size
    kCommandConnect,      // a CONNECT carried out
    kCommandDisconnect,   // a DISCONNECT carried out
    kCommandReconnect,    // a RECONNECT carried out
    kMidiControllerSent,  // NoteMidiControllerSent keeps controller, channel, value, id
    kCount
};

class AudioReports
{
public:
    AudioReports() = default;
    AudioReports(const AudioReports&) = delete;
    AudioReports& operator=(const AudioReports&) = delete;

    void Note(AudioReport inReport, int64_t inDetail = 0) noexcept
    {
        mCounts.Note(inReport, inDetail);
    }
    // kProcessException with the exception's text (cut to the buffer).
    void NoteException(const char* inText) noexcept;
    // kConnecting with the output device's name (cut to the buffer), its sample rate and its
    // buffer size.
    void NoteConnecting(const char* inDeviceName, double inSampleRate, int inBufferSize) noexcept;
    // kMidiControllerSent: a MIDI controller sent to the parameter it is mapped to.
    void NoteMidiControllerSent(uint8_t inController, uint8_t inChannel, float inValue,
                                uint32_t inParamId) noexcept;
    // Occurrences noted since the last Flush.
    uint32_t GetCount(AudioReport inReport) const { return mCounts.GetCount(inReport); }

    // Message thread: logs what was noted since the last call and forgets it.
    void Flush();

private:
    RealTimeReportCounts<AudioReport> mCounts;
    std::array<std::atomic<char>, 160> mExceptionText{};
    std::array<std::atomic<char>, 128> mDeviceName{};
    std::atomic<int> mBufferSize{0};
    std::atomic<float> mControllerValue{0.0f};
};

}  // namespace Standalone
}  // namespace Meridane
