/*
 * Splits and replaces text by walking a start index over the input, and decodes UTF-8 bytes into
 * wide characters. The functions share no state: SplitString appends to the caller's vector, the
 * others build a new string. ToWideString checks each multi-byte sequence completely before
 * AppendCodePoint writes it in the width wchar_t has.
 */
#include "basictools/StringTools.h"

namespace Meridane {

void SplitString(const std::string& text, std::vector<std::string>& out,
                 const std::string& separators, bool wholeSeparator)
{
    if (!wholeSeparator)
    {
        std::string::size_type start = text.find_first_not_of(separators);
        while (start != std::string::npos)
        {
            const std::string::size_type end = text.find_first_of(separators, start);
            out.push_back(text.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = text.find_first_not_of(separators, end);
        }
        return;
    }

    // An empty separator would be found at start again and again without moving it, and the loop
    // below would never end.
    if (separators.empty())
    {
        out.push_back(text);
        return;
    }
    std::string::size_type start = 0;
    // With separator "/" the text "/a//b" starts at 1 and gives "a", "" and "b".
    if (text.compare(0, separators.size(), separators) == 0)
        start = separators.size();
    for (;;)
    {
        const std::string::size_type end = text.find(separators, start);
        if (end == std::string::npos)
        {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, end - start));
        start = end + separators.size();
    }
}

}  // namespace Meridane

namespace Meridane {

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    std::string result;
    result.reserve(text.size());
    std::string::size_type start = 0;
    for (;;)
    {
        const std::string::size_type hit = text.find(from, start);
        if (hit == std::string::npos)
            break;
        result.append(text, start, hit - start);
        result += to;
        // Continues behind the match in the source, so "aaa" with "aa" replaced by "b" gives "ba".
        start = hit + from.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

namespace {

void AppendCodePoint(std::wstring& out, char32_t cp)
{
    if constexpr (sizeof(wchar_t) >= 4)
    {
        out.push_back(static_cast<wchar_t>(cp));
    }
    else if (cp >= 0x10000)
    {
        // U+1F600 leaves 0xF600: the top ten bits 0x3D give 0xD83D and the low ten bits 0x200 give
        // 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    }
    else
    {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

}  // namespace

std::wstring ToWideString(const std::string& text)
{
    constexpr char32_t kReplacement = 0xFFFD;
    std::wstring out;
    // Enough for any input: no sequence gives more wide units than it has bytes.
    out.reserve(text.size());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t lowest = 0;
        if (lead < 0x80)
        {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            cp = lead & 0x1F;
            lowest = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            cp = lead & 0x0F;
            lowest = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            cp = lead & 0x07;
            lowest = 0x10000;
        }

        // The length is still 0 for a stray continuation byte or a lead from 0xF8 up. The size
        // test keeps the loop from reading past a sequence cut off by the end.
        bool valid = length != 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not characters.
        if (valid && (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;

        if (valid)
        {
            AppendCodePoint(out, cp);
            i += length;
        }
        else
        {
            AppendCodePoint(out, kReplacement);
            // Skips the lead alone, so decoding resumes at the very next byte: 0xC0 0xAF decodes
            // to 0x2F, below 0x80, and yields two replacements.
            ++i;
        }
    }
    return out;
}

}  // namespace Meridane
