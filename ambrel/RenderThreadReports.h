#pragma once
// RenderThreadReports: the wrapper's log lines of the render thread, written later. The render
// thread must not log (a line formats text and allocates): there it only counts what it met
// (Note), keeping the last detail value; a non-real-time thread then writes one line per kind
// met since its previous Flush, in the kind's category and level:
//     <text><detail>                          when met once
//     <text><detail> (<count> times)          when met more often
// (the detail is left out for the kinds that have none; a controller's point shows the three
// values of its detail, ControllerPointDetail).
//
// Threads: Note on the render thread (two relaxed atomic operations); Flush on one
// non-real-time thread at a time (the loader's timer, the GUI's timer, the instance's end).

#include "basictools/log/RealTimeReportCounts.h"

#include <cstdint>

namespace Ambrel {

enum class RenderReport : uint32_t
{
    // The MIDI packets of a render call (category "midi").
    kMidiNoteOff,             // detail: the note number
    kMidiNoteOn,              // detail: the note number
    kMidiPolyPressure,        //
    kMidiNoMapping,           // a controller while the plug-in offers no MIDI mapping
    kMidiControllerUnmapped,  // detail: the controller number
    kMidiControllerPoint,     // detail: ControllerPointDetail
    kMidiPitchBend,           //
    kMidiAfterTouch,          //
    kMidiProgramChange,       //
    // The VST2 host callback during processReplacing (category "fakehost").
    kVst2SampleRate,  //
    kVst2Opcode,      // detail: the opcode
    // A VST2 render call (category "process").
    kVst2ProcessReplacing,  //
    kCount
};

// The detail of kMidiControllerPoint, written as
//     "... kController AddPoint index <queue> - value <value> timestamp <offset>":
// the index of the parameter's queue in the block's input changes, the controller's value byte
// (0 to 127; the line shows the normalised value the point got) and the point's sample offset.
int64_t ControllerPointDetail(int32_t inQueueIndex, uint8_t inValue, int32_t inSampleOffset);

class RenderThreadReports
{
public:
    RenderThreadReports() = default;
    RenderThreadReports(const RenderThreadReports&) = delete;
    RenderThreadReports& operator=(const RenderThreadReports&) = delete;

    // Render thread: counts one occurrence and keeps its detail.
    void Note(RenderReport inReport, int64_t inDetail = 0) noexcept
    {
        mCounts.Note(inReport, inDetail);
    }
    // Occurrences noted since the last Flush.
    uint32_t GetCount(RenderReport inReport) const { return mCounts.GetCount(inReport); }
    // Writes the line of every kind met since the last Flush.
    void Flush();

private:
    Meridane::RealTimeReportCounts<RenderReport> mCounts;
};

}  // namespace Ambrel
