#include "wrapperlib/Params/VstParam.h"

#include "basictools/StringTools.h"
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

// UTF-8 -> UTF-16, at most kMaxTextUnits units, never ending inside a surrogate pair. Invalid
// bytes become U+FFFD.
std::u16string ToUtf16(const std::string& inText)
{
    std::u16string out;
    for (const wchar_t wide : ToWideString(inText))
    {
        const auto codePoint = static_cast<char32_t>(wide);
        if (codePoint < 0x10000)
        {
            if (out.size() + 1 > kMaxTextUnits)
                break;
            out.push_back(static_cast<char16_t>(codePoint));
        }
        else
        {
            if (out.size() + 2 > kMaxTextUnits)
                break;
            const char32_t offset = codePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    return out;
}

void AppendUtf8(std::string& ioText, char32_t inCodePoint)
{
    if (inCodePoint < 0x80)
    {
        ioText.push_back(static_cast<char>(inCodePoint));
    }
    else if (inCodePoint < 0x800)
    {
        ioText.push_back(static_cast<char>(0xC0 | (inCodePoint >> 6)));
        ioText.push_back(static_cast<char>(0x80 | (inCodePoint & 0x3F)));
    }
    else if (inCodePoint < 0x10000)
    {
        ioText.push_back(static_cast<char>(0xE0 | (inCodePoint >> 12)));
        ioText.push_back(static_cast<char>(0x80 | ((inCodePoint >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (inCodePoint & 0x3F)));
    }
    else
    {
        ioText.push_back(static_cast<char>(0xF0 | (inCodePoint >> 18)));
        ioText.push_back(static_cast<char>(0x80 | ((inCodePoint >> 12) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | ((inCodePoint >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (inCodePoint & 0x3F)));
    }
}

// A zero-terminated UTF-16 text of at most 128 units -> UTF-8. Unpaired surrogates become
// U+FFFD.
std::string ToUtf8(const Steinberg::Vst::TChar* inText)
{
    std::string out;
    std::size_t length = 0;
    while (length < kMaxTextUnits + 1 && inText[length] != 0)
        ++length;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char16_t unit = inText[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && inText[i + 1] >= 0xDC00 &&
            inText[i + 1] < 0xE000)
        {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(inText[i + 1]) - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit < 0xE000)
        {
            AppendUtf8(out, 0xFFFD);
        }
        else
        {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

void CopyText(const std::u16string& inText, Steinberg::Vst::TChar* outText)
{
    std::fill(outText, outText + kMaxTextUnits + 1, Steinberg::Vst::TChar(0));
    std::copy(inText.begin(), inText.end(), outText);
}

// A double for a float parameter: beyond the float range it is held at the range's ends
// (the plain conversion would otherwise be undefined).
float ToFloat(double inValue)
{
    constexpr double kMax = std::numeric_limits<float>::max();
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
    errno = 0;
    outValue = std::strtoll(begin, &end, 10);
    return end != begin && errno != ERANGE;
}

}  // namespace

VstParam::VstParam(const ParamID& inId, bool inDiscrete, const std::string& inName,
                   const std::string& inUnit, float inDefaultNormalized, Steinberg::int32 inFlags,
                   const std::vector<std::string>& inItemNames, Steinberg::int32 inUnitId,
                   const MappingTools::Mapping& inMapping)
    : Steinberg::Vst::Parameter(
          ToUtf16(inName).c_str(), inId, ToUtf16(inUnit).c_str(), inDefaultNormalized,
          std::max<Steinberg::int32>(static_cast<Steinberg::int32>(inItemNames.size()) - 1, 0),
          inFlags, inUnitId),
      BaseParameter(inId, inName, inDiscrete, inItemNames, inUnit),
      mMapping(inMapping)
{
    mParamValue.SetFloat(inDefaultNormalized);
    setNormalized(inDefaultNormalized);
    CopyText(ToUtf16(inName), info.shortTitle);
}

VstParam::~VstParam() = default;

void VstParam::SetTitle(const std::string& inName)
{
    mName = inName;
    const std::u16string title = ToUtf16(inName);
    CopyText(title, info.title);
    CopyText(title, info.shortTitle);
}

const ParamValue* VstParam::GetValue()
{
    mParamValue.SetFloat(static_cast<float>(getNormalized()));
    return &mParamValue;
}

void VstParam::SetValue(const ParamValue* inValue, int inSender)
{
    if (inValue == nullptr)
        return;
    const float value = inValue->GetFloat();
    if (!std::isfinite(value))
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "refused value ", value, " for parameter ",
                             mName);
        return;
    }
    if (inSender == kSenderHostAutomation || inSender == kSenderSavedState)
        valueNormalized = value;
    else
        setNormalized(value);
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
    return index >= static_cast<float>(count) ? count - 1 : static_cast<int>(index);
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue inPlain) const
{
    if (!mDiscrete)
        return mMapping.ValueToNormalized(ToFloat(inPlain));
    const int steps = ItemCount() - 1;
    if (steps <= 0 || !std::isfinite(inPlain))
        return 0.0;
    return ToFloat(std::trunc(inPlain)) / static_cast<float>(steps);
}

void VstParam::toString(Steinberg::Vst::ParamValue inNormalized,
                        Steinberg::Vst::String128 outText) const
{
    if (outText == nullptr)
        return;
    std::fill(outText, outText + kMaxTextUnits + 1, Steinberg::Vst::TChar(0));
    const double plain = toPlain(inNormalized);
    if (mDiscrete)
    {
        const int index = static_cast<int>(plain);
        if (index >= 0 && index < ItemCount())
            CopyText(ToUtf16(mItemNames[static_cast<std::size_t>(index)]), outText);
        return;
    }
    // Fixed notation of a double needs at most 309 digits before the point.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), plain, std::chars_format::fixed, kDecimals);
    if (written.ec == std::errc())
        CopyText(ToUtf16(std::string(buffer, written.ptr)), outText);
}

bool VstParam::fromString(const Steinberg::Vst::TChar* inText,
                          Steinberg::Vst::ParamValue& outNormalized) const
{
    if (inText == nullptr)
        return false;
    const std::string text = ToUtf8(inText);
    if (!mDiscrete)
    {
        double number = 0.0;
        if (!ScanNumber(text, number))
            return false;
        outNormalized = toNormalized(number);
        return true;
    }
    if (text.empty())
        return false;
    const int steps = static_cast<int>(info.stepCount);
    for (int index = 0; index <= steps && index < ItemCount(); ++index)
    {
        if (mItemNames[static_cast<std::size_t>(index)] == text)
        {
            outNormalized = toNormalized(index);
            return true;
        }
    }
    long long index = 0;
    if (!ScanInteger(text, index) || index < 0 || index > steps)
        return false;
    outNormalized = toNormalized(static_cast<double>(index));
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
