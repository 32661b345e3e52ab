/*
 * Keeps one parameter's normalized value in step between the SDK base class, the atomic copy and
 * the float form of BaseParameter, and converts it to and from plain values and text. SetValue and
 * setNormalized write valueNormalized first and the atomic copy second, while the getters read
 * only the copy. toString goes through toPlain and fromString through toNormalized, so text and
 * plain values follow the same discrete or continuous rule.
 */
#include "wrapperlib/Params/VstParam.h"

#include "sdkhelpers/String128Text.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/ParamSenders.h"

#include <locale.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace Meridane {
namespace WrapperLib {

namespace {

// Characters of an SDK String128 before its terminating zero.
constexpr std::size_t kMaxTextUnits = 127;
constexpr int kDecimals = 4;

// A UTF-8 text as the SDK's zero-terminated 128-unit string.
struct Text128
{
    explicit Text128(const std::string& inText) { Steinberg::Vst::Utf8ToString128(inText, units); }
    Steinberg::Vst::String128 units;
};

// A double for a float parameter: beyond the float range it is held at the range's ends
// (the plain conversion would otherwise be undefined).
float ToFloat(double inValue)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // NaN bypasses the clamp, whose ordering has no meaning for it, and stays NaN; on the discrete
    // path toPlain catches it. 1e300 becomes the largest float.
    return static_cast<float>(std::isnan(inValue) ? inValue : std::clamp(inValue, -kMax, kMax));
}

// The first number in the text, the first comma taken as the decimal point, in the C locale
// whatever the host set. False when no number is found or it is not finite.
bool ScanNumber(std::string inText, double& outValue)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::size_t comma = inText.find(',');
    if (comma != std::string::npos)
        inText[comma] = '.';
    // Tries each position until strtod_l consumes something: "Gain -6,5 dB" yields -6.5. strtod_l
    // also reads "inf" and "nan", so "-inf dB" ends the search there and is refused as not finite.
    for (const char* at = inText.c_str(); *at != '\0'; ++at)
    {
        char* end = nullptr;
        const double value = strtod_l(at, &end, cLocale);
        if (end != at)
        {
            outValue = value;
            return std::isfinite(value);
        }
    }
    return false;
}

// A leading integer (blanks and a sign allowed, anything may follow). False when there is none.
bool ScanInteger(const std::string& inText, long long& outValue)
{
    const char* begin = inText.c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an ERANGE left by an earlier call would otherwise
    // refuse a good number.
    errno = 0;
    outValue = std::strtoll(begin, &end, 10);
    return end != begin && errno != ERANGE;
}

}  // namespace

// The Text128 temporaries live until the base constructor call ends, so their arrays stay valid
// throughout it. Four items give a step count of 3; no items give 0, not -1.
VstParam::VstParam(const ParamID& inId, bool inDiscrete, const std::string& inName,
                   const std::string& inUnit, float inDefaultNormalized, Steinberg::int32 inFlags,
                   const std::vector<std::string>& inItemNames, Steinberg::int32 inUnitId,
                   const MappingTools::Mapping& inMapping)
    : Steinberg::Vst::Parameter(
          Text128(inName).units, inId, Text128(inUnit).units, inDefaultNormalized,
          std::max<Steinberg::int32>(static_cast<Steinberg::int32>(inItemNames.size()) - 1, 0),
          inFlags, inUnitId),
      BaseParameter(inId, inName, inDiscrete, inItemNames, inUnit),
      mMapping(inMapping)
{
    mParamValue.SetFloat(inDefaultNormalized);
    // Fills the atomic copy, which starts at 0.0; without this the getters would report 0 until
    // the first change.
    setNormalized(inDefaultNormalized);
    Steinberg::Vst::Utf8ToString128(inName, info.shortTitle);
}

VstParam::~VstParam() = default;

void VstParam::SetTitle(const std::string& inName)
{
    mName = inName;
    Steinberg::Vst::Utf8ToString128(inName, info.title);
    Steinberg::Vst::Utf8ToString128(inName, info.shortTitle);
}

const ParamValue* VstParam::GetValue()
{
    // The lock covers only the refresh. The returned pointer refers to the shared mParamValue,
    // which the next GetValue overwrites; CopyValue fills an object of its own and needs no lock.
    std::lock_guard<std::mutex> lock(mValueMutex);
    mParamValue.SetFloat(static_cast<float>(GetNormalizedAnyThread()));
    return &mParamValue;
}

ParamValue VstParam::CopyValue()
{
    ParamValue value;
    value.SetFloat(static_cast<float>(GetNormalizedAnyThread()));
    return value;
}

void VstParam::SetValue(const ParamValue* inValue, int inSender)
{
    if (inValue == nullptr)
        return;
    const float value = inValue->GetFloat();
    // Tested ahead of both paths, since the direct store below has no filter and would pass a NaN
    // on to the atomic copy.
    if (!std::isfinite(value))
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "refused value ", value, " for parameter ",
                             mName);
        return;
    }
    if (inSender == kSenderHostAutomation || inSender == kSenderSavedState)
    {
        valueNormalized = value;
        mNormalizedAnyThread.store(valueNormalized, std::memory_order_relaxed);
    }
    else
    {
        setNormalized(value);
    }
}

bool VstParam::setNormalized(Steinberg::Vst::ParamValue inValue)
{
    const bool changed = Steinberg::Vst::Parameter::setNormalized(inValue);
    // Taken from valueNormalized, not inValue, so the copy gets the clamped value. It is stored
    // even when nothing changed, because PublishNormalized may have left another value in the
    // copy.
    mNormalizedAnyThread.store(valueNormalized, std::memory_order_relaxed);
    return changed;
}

Steinberg::Vst::ParamValue VstParam::toPlain(Steinberg::Vst::ParamValue inNormalized) const
{
    if (!mDiscrete)
        return mMapping.NormalizedToValue(ToFloat(inNormalized));
    const int count = ItemCount();
    if (count <= 0)
        return 0.0;
    const float index = static_cast<float>(count) * ToFloat(inNormalized);
    if (!(index >= 0.0f))  // negative or not a number
        return 0.0;
    // The cap comes before the cast: at 1.0 the product equals count, one past the last item. With
    // 4 items, 0.5 gives 2, 0.99 gives 3 and 1.0 gives 3.
    return index >= static_cast<float>(count) ? count - 1 : static_cast<int>(index);
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue inPlain) const
{
    if (!mDiscrete)
        return mMapping.ValueToNormalized(ToFloat(inPlain));
    const int steps = ItemCount() - 1;
    if (steps <= 0 || !std::isfinite(inPlain))
        return 0.0;
    // Index i over n - 1 steps comes back through toPlain as i + i / (n - 1), cut to i. With 4
    // items, index 1 gives 0.333, then 1.33, then 1. The range is not limited here; fromString
    // checks its index first.
    return ToFloat(std::trunc(inPlain)) / static_cast<float>(steps);
}

void VstParam::toString(Steinberg::Vst::ParamValue inNormalized,
                        Steinberg::Vst::String128 outText) const
{
    if (outText == nullptr)
        return;
    // Clears all 128 units, so a discrete parameter without items returns an empty text instead of
    // the caller's old memory.
    std::fill(outText, outText + kMaxTextUnits + 1, Steinberg::Vst::TChar(0));
    const double plain = toPlain(inNormalized);
    if (mDiscrete)
    {
        const int index = static_cast<int>(plain);
        if (index >= 0 && index < ItemCount())
            Steinberg::Vst::Utf8ToString128(mItemNames[static_cast<std::size_t>(index)], outText);
        return;
    }
    // Fixed notation of a double needs at most 309 digits before the point.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), plain, std::chars_format::fixed, kDecimals);
    if (written.ec == std::errc())
        Steinberg::Vst::Utf8ToString128(std::string(buffer, written.ptr), outText);
}

bool VstParam::fromString(const Steinberg::Vst::TChar* inText,
                          Steinberg::Vst::ParamValue& outNormalized) const
{
    if (inText == nullptr)
        return false;
    const std::string text = Steinberg::Vst::String128ToUtf8(inText);
    if (!mDiscrete)
    {
        double number = 0.0;
        if (!ScanNumber(text, number))
            return false;
        outNormalized = toNormalized(number);
        return true;
    }
    // Refused before the search, so an empty text cannot match an item whose text is empty.
    if (text.empty())
        return false;
    const int steps = static_cast<int>(info.stepCount);
    // Without items the step count is still 0, so the second condition is what keeps the loop from
    // reading an empty list. Of equal item texts the first wins.
    for (int index = 0; index <= steps && index < ItemCount(); ++index)
    {
        if (mItemNames[static_cast<std::size_t>(index)] == text)
        {
            outNormalized = toNormalized(index);
            return true;
        }
    }
    // Item texts take precedence over indices: with items "4", "8" and "16", typing "8" selects
    // index 1, while "2" matches no item and is read as index 2, the "16".
    long long index = 0;
    if (!ScanInteger(text, index) || index < 0 || index > steps)
        return false;
    outNormalized = toNormalized(static_cast<double>(index));
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
