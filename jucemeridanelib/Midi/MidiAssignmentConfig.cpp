/*
 * Converts MIDI assignments between their stored, textual and in-memory forms: takeover keywords,
 * 7-bit range ends, slot indices, configuration names and the 16-byte change record. The slot
 * accessors go through GetControllerIndex, whose assertions run before the array is touched, and
 * SetName relies on MakeConfigName to make the text fit.
 */
#include "jucemeridanelib/Midi/MidiAssignmentConfig.h"

#include "basictools/log/CLog.h"

#include <cmath>
#include <cstring>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "MidiAssignmentChange travels little-endian and is copied bytewise"
#endif

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Indexed by the TakeoverMode value, so the order must follow the enum: entry 2 is "scale" because
// kTakeoverScale is 2.
constexpr const char* kTakeoverKeywords[] = {"none", "hook", "scale", "legacy_relative"};

}  // namespace

const char* TakeoverModeKeyword(int32_t mode)
{
    if (mode < kTakeoverNone || mode > kTakeoverLegacyRelative)
        return nullptr;
    return kTakeoverKeywords[mode];
}

bool ParseTakeoverModeKeyword(const std::string& keyword, int32_t& mode)
{
    for (int32_t i = kTakeoverNone; i <= kTakeoverLegacyRelative; ++i)
    {
        if (keyword == kTakeoverKeywords[i])
        {
            mode = i;
            return true;
        }
    }
    return false;
}

int32_t ToStoredRangeValue(float normalised)
{
    // The negated comparison also sends not-a-number to 0, since every ordered comparison with it
    // is false.
    if (!(normalised > 0.0f))
        normalised = 0.0f;
    else if (normalised > 1.0f)
        normalised = 1.0f;
    // 0.5 gives 63.5, which rounds to 64 and reads back as about 0.504, so a round trip is not
    // exact.
    return static_cast<int32_t>(std::lround(normalised * 127.0f)) & 0xFF;
}

float FromStoredRangeValue(int32_t stored)
{
    return static_cast<float>(stored & 0xFF) / 127.0f;
}

int MidiAssignmentConfig::GetControllerIndex(int cc, int channel)
{
    CLog* log = CSingleton<CLog>::GetInstance();
    log->Assert(cc < kNbControllersPerChannel, "inMidiCC < kNbControllersPerChannel", __LINE__,
                __FILE__, kLogInternal, "out of range CC");
    log->Assert(channel < kNbChannels, "channel < kNbChannels", __LINE__, __FILE__, kLogInternal,
                "out of range channel");
    const int result = cc + channel * kNbControllersPerChannel;
    log->Assert(result >= 0 && result < kNbAssignableControllers,
                "result>=0 && result<kNbAssignableControllers", __LINE__, __FILE__, kLogInternal,
                "out of range controller index");
    return result;
}

void MidiAssignmentConfig::SetAssignment(int cc, int channel, int paramId)
{
    MidiAssignment& slot = mAssignments[GetControllerIndex(cc, channel)];
    slot.mAssigned = true;
    slot.mParamId = paramId;
    slot.mRelative = 0;
    slot.mMin = ToStoredRangeValue(0.0f);
    slot.mMax = ToStoredRangeValue(1.0f);
}

int MidiAssignmentConfig::GetAssignedParamId(int cc, int channel) const
{
    const MidiAssignment& slot = mAssignments[GetControllerIndex(cc, channel)];
    return slot.mAssigned ? slot.mParamId : -1;
}

void MidiAssignmentConfig::SetName(const std::string& name)
{
    const std::string fitted = MakeConfigName(name);
    // Clearing the whole array supplies the terminating zero and removes the tail of a longer
    // earlier name.
    std::memset(mName, 0, sizeof(mName));
    std::memcpy(mName, fitted.data(), fitted.size());
}

std::string MakeConfigName(const std::string& name)
{
    std::string fitted(name.c_str());  // up to the first zero byte
    const std::size_t limit = MidiAssignmentConfig::kNameSize - 1;
    if (fitted.size() <= limit)
        return fitted;
    // fitted[cut] is the first byte dropped. If a two-byte character occupies bytes 126 and 127,
    // byte 127 is a continuation byte, so cut moves back to 126 and the whole character goes.
    std::size_t cut = limit;
    // Step back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a character.
    while (cut > 0 && (static_cast<unsigned char>(fitted[cut]) & 0xC0) == 0x80)
        --cut;
    fitted.resize(cut);
    return fitted;
}

void MidiAssignmentChange::ToBytes(uint8_t (&bytes)[kSize]) const
{
    std::memcpy(bytes, this, kSize);
}

bool MidiAssignmentChange::FromBytes(const void* data, std::size_t size,
                                     MidiAssignmentChange& change)
{
    if (data == nullptr || size != kSize)
        return false;
    std::memcpy(&change, data, kSize);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
