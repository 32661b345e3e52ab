/*
 * Turns the problems counted on the audio thread into log lines. Flush goes through the
 * AudioReport values, takes each one's count and last detail out of mCounts, and words those with
 * a count above zero from a constant table. The enum value is the index into that table, which
 * ties the two together. Formatting thus happens on the thread that calls Flush and not where the
 * problem was met.
 */
#include "wrapperlib/Processor/AudioThreadReports.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace WrapperLib {

namespace {

// How one problem reads in the log: category, level, text, and the text around its detail
// (no detail when mWithDetail is false).
struct ReportText
{
    const char* mCategory;
    int mLevel;
    const char* mText;
    bool mWithDetail;
    const char* mBeforeDetail;
    const char* mAfterDetail;
};

// Rows must stand in the order of AudioReport: kNoOutputBus has value 2 and so reads the third
// row. A new enumerator needs its row at the same position. The two equal channel rows are both
// needed, one for the input count and one for the output count.
constexpr ReportText kReportTexts[] = {
    {kLogMessage, CLog::kError, "you need to call setup first", false, "", ""},
    {kLogProcess, CLog::kError,
     "This function be called from the audio thread, OR the audio thread ID is wrong which means "
     "another functions has been called from the wrong thread",
     false, "", ""},
    {kLogProcess, CLog::kInfo, "no output bus ...", false, "", ""},
    {kLogProcess, CLog::kInfo, "nb of channels not supported: ", true, "", ""},
    {kLogProcess, CLog::kInfo, "nb of channels not supported: ", true, "", ""},
    {kLogProcess, CLog::kError, "error paramid unknown", true, " : ", ""},
    {kLogProcess, CLog::kError, "can't forward parameter ", true, "",
     " as it was not connected to a processor param"},
    {kLogProcess, CLog::kError, "error when reading event", true, " (param ", ")"},
    {kLogProcess, CLog::kError, "too many param messages in input, overflow, param ", true, "",
     " ignored"},
    {kLogParameters, CLog::kError, "Failed to CreateParameterPacket for param : ", true, "", ""},
    {kLogProcess, CLog::kError, "error when reading event", true, " (event ", ")"},
    {kLogProcess, CLog::kError,
     "too many midi messages in input, overflow, some message are ignored", true, " (slot ", ")"},
    {kLogMidi, CLog::kWarning, "host note outside the MIDI range dropped: pitch ", true, "", ""},
    {kLogMidi, CLog::kError, "Unsupported architecture, size_t : ", true, "", ""},
    {kLogParameters, CLog::kError,
     "Audio Engine parameter not found on processor (ProcessorParamId =", true, "", ")"},
    {kLogProcess, CLog::kError, "overflow too many output messages", true, " (", " reported)"},
    {kLogMessage, CLog::kError, "mMessageOutputQueue full, engine data dropped for param ", true,
     "", ""},
    {kLogParameters, CLog::kError, "No more space available in the parameter output queue", true,
     " (slot ", ")"},
    {kLogParameters, CLog::kError, "[Audio Engine output] midi event sending note ", true, "", ""},
    {kLogProcess, CLog::kError, "PlugInsMixer : the requested buffer period is too high : ", true,
     "", ""},
    {kLogParameters, CLog::kDebug, "No Parameter Descriptors, can't setup process data!", false, "",
     ""},
    {kLogParameters, CLog::kDebug, "No Parameter Descriptors, can't process midi events.", false,
     "", ""},
    {kLogParameters, CLog::kDebug, "No instrument on slot ", true, "",
     ", can't process midi events."},
};
// Catches a missing or extra row, but not two rows in the wrong order, which would compile and log
// under each other's text.
static_assert(sizeof(kReportTexts) / sizeof(kReportTexts[0]) ==
                  static_cast<std::size_t>(AudioReport::kCount),
              "one text per report");

}  // namespace

void AudioThreadReports::Flush()
{
    CLog& log = *CSingleton<CLog>::GetInstance();
    for (std::size_t i = 0; i < static_cast<std::size_t>(AudioReport::kCount); ++i)
    {
        int64_t detail = 0;
        // Count and detail are taken into locals once, so the line below prints the number that
        // was taken even if the audio thread notes the same problem again meanwhile. That later
        // occurrence is left for the next Flush.
        const uint32_t count = mCounts.Take(static_cast<AudioReport>(i), detail);
        if (count == 0)
            continue;
        const ReportText& text = kReportTexts[i];
        // kUnknownParam met three times, last with id 42, reads "error paramid unknown : 42 (3
        // times)"; met once, it ends after 42. Only the last detail is kept, so the count may
        // cover occurrences with other ids.
        if (text.mWithDetail && count > 1)
            log.Log(text.mCategory, text.mLevel, text.mText, text.mBeforeDetail, detail,
                    text.mAfterDetail, " (", count, " times)");
        else if (text.mWithDetail)
            log.Log(text.mCategory, text.mLevel, text.mText, text.mBeforeDetail, detail,
                    text.mAfterDetail);
        else if (count > 1)
            log.Log(text.mCategory, text.mLevel, text.mText, " (", count, " times)");
        else
            log.Log(text.mCategory, text.mLevel, text.mText);
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
