#include "standalonevst3/Tarnix3/Audio/AudioReports.h"

#include "basictools/log/CLog.h"

#include <string>

namespace Meridane {
namespace Standalone {

namespace {

struct ReportText
{
    const char* mCategory;
    int mLevel;
    const char* mText;
    bool mWithDetail;
};

// Indexed by AudioReport.
constexpr ReportText kTexts[] = {
    {kLogProcess, CLog::kError, "assert fail  => mPlugin!=0 && mPlugin->IsValid()", false},
    {kLogProcess, CLog::kError, "HOST block longer than 4096 frames, not processed: ", true},
    {kLogProcess, CLog::kError,
     "assert fail  => processor->getBusInfo (Steinberg::Vst::kAudio, dir, busIndex, busInfo) == "
     "Steinberg::kResultTrue, bus ",
     true},
    {kLogProcess, CLog::kError, "HOST exception catch ", false},
    {kLogProcess, CLog::kError, "HOST exception catch (not a std::exception)", false},
    {kLogParameters, CLog::kError,
     "HOST Aie aie, on est en train de bloquer l'envoi des parametres a cause du lock", false},
    {kLogMidi, CLog::kError,
     "could not resolve Steinberg::Vst::IMidiMapping interface on VST3 Controller", false},
    {kLogMidi, CLog::kError, "out of range value, parameter ", true},
    {kLogMidi, CLog::kError, "HOST no room for the editor's value of parameter ", true},
    {kLogMidi, CLog::kError, "assert fail  => false, command ", true},
    {kLogInit, CLog::kDebug, "HOST Connected, sample rate: ", true},
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<size_t>(AudioReport::kCount),
              "one text per report");

}  // namespace

void AudioReports::NoteException(const char* inText) noexcept
{
    size_t i = 0;
    for (; inText != nullptr && inText[i] != '\0' && i + 1 < mExceptionText.size(); ++i)
        mExceptionText[i].store(inText[i], std::memory_order_relaxed);
    mExceptionText[i].store('\0', std::memory_order_relaxed);
    Note(AudioReport::kProcessException);
}

void AudioReports::Flush()
{
    CLog* log = CSingleton<CLog>::GetInstance();
    for (uint32_t i = 0; i < static_cast<uint32_t>(AudioReport::kCount); ++i)
    {
        int64_t detail = 0;
        const uint32_t count = mCounts.Take(static_cast<AudioReport>(i), detail);
        if (count == 0)
            continue;
        const ReportText& text = kTexts[i];
        std::string message = text.mText;
        if (text.mWithDetail)
            message += std::to_string(detail);
        if (i == static_cast<uint32_t>(AudioReport::kProcessException))
            for (const std::atomic<char>& c : mExceptionText)
            {
                const char character = c.load(std::memory_order_relaxed);
                if (character == '\0')
                    break;
                message += character;
            }
        if (count > 1)
            message += " (" + std::to_string(count) + " times)";
        log->Log(text.mCategory, text.mLevel, message);
    }
}

}  // namespace Standalone
}  // namespace Meridane
