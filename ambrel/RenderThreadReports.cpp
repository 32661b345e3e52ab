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
    bool mHasDetail;
};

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
    {kLogFakeHost, CLog::kWarning, "VST2 - audioMasterGetSampleRate ", false},
    {kLogFakeHost, CLog::kDebug, "VST2 - staticHostCallback - .. opcode = ", true},
}};

}  // namespace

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
