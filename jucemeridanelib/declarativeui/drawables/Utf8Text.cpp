#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr juce::juce_wchar kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// Decodes the sequence at `at` into `value` and advances past it; false, with `at` advanced by
// one byte, when the bytes there are no valid sequence.
bool DecodeOne(const std::string& text, std::size_t& at, juce::juce_wchar& value)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80u)
    {
        ++at;
        value = lead;
        return true;
    }
    std::size_t length = 0;
    juce::juce_wchar minimum = 0;
    if ((lead & 0xE0u) == 0xC0u)
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    else if ((lead & 0xF0u) == 0xE0u)
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    else if ((lead & 0xF8u) == 0xF0u)
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        valid = IsContinuation(next);
        value = (value << 6) | (next & 0x3Fu);
    }
    valid = valid && value >= minimum && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    at += valid ? length : 1;
    return valid;
}

}  // namespace

juce::String Utf8ToJuceString(const std::string& text)
{
    bool valid = true;
    juce::juce_wchar c = 0;
    for (std::size_t at = 0; at < text.size() && valid;)
        valid = DecodeOne(text, at, c) && c != 0;
    if (valid)
        return juce::String(juce::CharPointer_UTF8(text.data()),
                            juce::CharPointer_UTF8(text.data() + text.size()));

    // A zero byte would end JUCE's copy early: it is replaced as well.
    juce::String result;
    result.preallocateBytes(text.size() + 16);
    for (std::size_t at = 0; at < text.size();)
    {
        const bool decoded = DecodeOne(text, at, c);
        result += juce::String::charToString(decoded && c != 0 ? c : kReplacement);
    }
    return result;
}

std::string AsciiUpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
