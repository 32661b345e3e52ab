/*
 * Turns what time-critical threads noted into log lines. The Note methods leave a count with one
 * 64-bit detail, and whatever does not fit there goes into atomic members beside it. Flush later
 * walks the report kinds in enum order, takes each count and builds the message from the matching
 * table row. Three kinds need more than text and number, and Flush adds their extra data
 * separately.
 */
#include "standalonevst3/Tarnix3/Audio/AudioReports.h"

#include "basictools/log/CLog.h"

#include <cstdio>
#include <string>

namespace Meridane {
namespace Standalone {

namespace {

// One row of the log table. mWithDetail appends the detail as a plain decimal number; kinds whose
// detail Flush formats itself leave it false, or the number would show twice.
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
    {kLogInit, CLog::kDebug, "HOST Connecting to ", false},
    {"fakehost", CLog::kNotice, "Process Cmd:CONNECT", false},
    {"fakehost", CLog::kNotice, "Process Cmd:DISCONNECT", false},
    {"fakehost", CLog::kNotice, "Process Cmd:RECONNECT", false},
    {kLogMidi, CLog::kDebug, "send midi cc %u, chan %u : val%f --> id%X\n", false},
};
// Catches a missing or extra row, not two swapped ones: the rows must follow the enum's order,
// since Flush indexes the table with the enum's value.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<size_t>(AudioReport::kCount),
              "one text per report");

}  // namespace

namespace {

// Copies at most N - 1 characters, so the terminator always has a place: with N 160, i stops at
// 159 at the latest. A null pointer stores an empty text. Single atomic characters let Flush read
// while another thread writes without a data race.
template <std::size_t N>
void StoreText(std::array<std::atomic<char>, N>& outText, const char* inText) noexcept
{
    size_t i = 0;
    for (; inText != nullptr && inText[i] != '\0' && i + 1 < outText.size(); ++i)
        outText[i].store(inText[i], std::memory_order_relaxed);
    outText[i].store('\0', std::memory_order_relaxed);
}

template <std::size_t N>
void AppendText(std::string& ioMessage, const std::array<std::atomic<char>, N>& inText)
{
    for (const std::atomic<char>& c : inText)
    {
        const char character = c.load(std::memory_order_relaxed);
        if (character == '\0')
            break;
        ioMessage += character;
    }
}

}  // namespace

void AudioReports::NoteException(const char* inText) noexcept
{
    StoreText(mExceptionText, inText);
    Note(AudioReport::kProcessException);
}

// The rate travels as the report's detail and loses its fraction, 44100.5 becoming 44100; the
// buffer size needs its own member.
void AudioReports::NoteConnecting(const char* inDeviceName, double inSampleRate,
                                  int inBufferSize) noexcept
{
    StoreText(mDeviceName, inDeviceName);
    mBufferSize.store(inBufferSize, std::memory_order_relaxed);
    Note(AudioReport::kConnecting, static_cast<int64_t>(inSampleRate));
}

// Packs three numbers into the detail: parameter id in bits 0 to 31, channel from bit 32,
// controller from bit 40. Controller 7 on channel 2 with value 0.5 and id 0x1F is logged as "7, 2,
// 0.500000, 1F". Flush must unpack with the same shifts.
void AudioReports::NoteMidiControllerSent(uint8_t inController, uint8_t inChannel, float inValue,
                                          uint32_t inParamId) noexcept
{
    mControllerValue.store(inValue, std::memory_order_relaxed);
    Note(AudioReport::kMidiControllerSent, (static_cast<int64_t>(inController) << 40) |
                                               (static_cast<int64_t>(inChannel) << 32) |
                                               static_cast<int64_t>(inParamId));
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
            AppendText(message, mExceptionText);
        if (i == static_cast<uint32_t>(AudioReport::kConnecting))
        {
            AppendText(message, mDeviceName);
            message += "\n\tsample rate: " + std::to_string(detail) + "\n\tbuffer size: " +
                       std::to_string(mBufferSize.load(std::memory_order_relaxed));
        }
        if (i == static_cast<uint32_t>(AudioReport::kMidiControllerSent))
        {
            char id[16];
            std::snprintf(id, sizeof(id), "%X", static_cast<unsigned>(detail & 0xFFFFFFFF));
            message += std::to_string((detail >> 40) & 0xFF) + ", " +
                       std::to_string((detail >> 32) & 0xFF) + ", " +
                       std::to_string(mControllerValue.load(std::memory_order_relaxed)) + ", " + id;
        }
        if (count > 1)
            message += " (" + std::to_string(count) + " times)";
        log->Log(text.mCategory, text.mLevel, message);
    }
}

}  // namespace Standalone
}  // namespace Meridane
