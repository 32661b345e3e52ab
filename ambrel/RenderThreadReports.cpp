/*
 * Turns what the render thread counted into log text, away from that thread. A constant table,
 * indexed by report kind, supplies the category, level and wording; Flush walks it, takes each
 * kind's count and last detail from mCounts and logs at most one line per kind. A controller point
 * has to carry three numbers in one 64-bit detail, so ControllerPointDetail packs them and Flush
 * unpacks them with matching shifts and masks: a change to one needs the same change in the other.
 */
#include "RenderThreadReports.h"

#include "WrapperLog.h"

#include "basictools/log/LogCategories.h"

#include <array>

namespace Ambrel {

using Meridane::CLog;

namespace {

struct ReportLine
{
    const char* mCategory;
    int mLevel;
    const char* mText;
    // When false, Flush leaves the detail out even if the render thread noted one.
    bool mHasDetail;
};

// Rows must stand in the order of RenderReport, because Flush uses the enumerator's value as the
// index. A surplus row does not compile, but a forgotten one compiles and leaves a last row with
// null texts.
constexpr std::array<ReportLine, static_cast<std::size_t>(RenderReport::kCount)> kLines = {{
    {Meridane::kLogMidi, CLog::kDebug, "CHandleMidi::PushInputMidiEvents kNoteOff - pitch:", true},
    {Meridane::kLogMidi, CLog::kDebug, "CHandleMidi::PushInputMidiEvents kNoteOn - pitch:", true},
    {Meridane::kLogMidi, CLog::kDebug, "CHandleMidi::PushInputMidiEvents kPolyPressure", false},
    {Meridane::kLogMidi, CLog::kError,
     "CHandleMidi::PushInputMidiEvents Input Controller Event - channel empty", false},
    {Meridane::kLogMidi, CLog::kWarning, "CHandleMidi::PushInputMidiEvents Param not define ",
     true},
    {Meridane::kLogMidi, CLog::kDebug,
     "CHandleMidi::PushInputMidiEvents kController AddPoint index ", true},
    {Meridane::kLogMidi, CLog::kDebug, "CHandleMidi::PushInputMidiEvents kPitchBendStatus", false},
    {Meridane::kLogMidi, CLog::kDebug, "CHandleMidi::PushInputMidiEvents kAfterTouchStatus", false},
    {Meridane::kLogMidi, CLog::kDebug, "CHandleMidi::PushInputMidiEvents kProgramChangeStatus",
     false},
    {kLogFakeHost, CLog::kWarning, "VST2 - audioMasterGetSampleRate ", false},
    {kLogFakeHost, CLog::kDebug, "VST2 - staticHostCallback - .. opcode = ", true},
    {Meridane::kLogProcess, CLog::kDebug, "VST2> Process Replacing...", false},
}};

// The value byte's normalised value, as the render path computes it.
constexpr float kByteToUnit = 1.0f / 127.0f;

}  // namespace

// Example: queue 2, value 64 and offset 300 give (2 << 32) + (300 << 8) + 64 = 8590011456. An
// index of -1 survives the round trip, as Flush casts the high half back to a signed 32-bit
// number.
int64_t ControllerPointDetail(int32_t inQueueIndex, uint8_t inValue, int32_t inSampleOffset)
{
    // Queue index in the high half, the offset's low 24 bits, the value byte's 7 bits.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(inQueueIndex)) << 32) |
                                ((static_cast<uint64_t>(inSampleOffset) & 0xFFFFFFu) << 8) |
                                (inValue & 0x7Fu));
}

void RenderThreadReports::Flush()
{
    CLog& log = WrapperLog();
    for (std::size_t i = 0; i < kLines.size(); ++i)
    {
        int64_t detail = 0;
        const uint32_t count = mCounts.Take(static_cast<RenderReport>(i), detail);
        if (count == 0)
            continue;
        const ReportLine& line = kLines[i];
        if (static_cast<RenderReport>(i) == RenderReport::kMidiControllerPoint)
        {
            const auto bits = static_cast<uint64_t>(detail);
            const auto index = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
            const auto offset = static_cast<int32_t>((bits >> 8) & 0xFFFFFFu);
            // A value byte of 64 is shown as about 0.504.
            const double value = static_cast<double>(bits & 0x7Fu) * kByteToUnit;
            if (count > 1)
                log.Log(line.mCategory, line.mLevel, line.mText, index, " - value ", value,
                        " timestamp ", offset, " (", count, " times)");
            else
                log.Log(line.mCategory, line.mLevel, line.mText, index, " - value ", value,
                        " timestamp ", offset);
            continue;
        }
        if (line.mHasDetail && count > 1)
            log.Log(line.mCategory, line.mLevel, line.mText, detail, " (", count, " times)");
        else if (line.mHasDetail)
            log.Log(line.mCategory, line.mLevel, line.mText, detail);
        else if (count > 1)
            log.Log(line.mCategory, line.mLevel, line.mText, " (", count, " times)");
        else
            log.Log(line.mCategory, line.mLevel, line.mText);
    }
}

}  // namespace Ambrel
