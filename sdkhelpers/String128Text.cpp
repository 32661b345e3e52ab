/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Each direction decodes a character
 * to a char32_t, puts U+FFFD in place of what is malformed, and then encodes it. The decoders
 * check surrogates and ranges, so the encoding steps rely on a valid code point and test nothing
 * but its size.
 */
#include "sdkhelpers/String128Text.h"

#include <cstdint>

namespace Steinberg {
namespace Vst {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks one to four bytes by the size of c, six bits to each trailing byte: U+00E9 becomes C3 A9,
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at text[i], advancing i; malformed input gives kReplacement.
char32_t NextUtf8(const std::string& text, size_t& i)
{
    // The lead byte is consumed whatever it is, so the caller's loop moves on even over malformed
    // text. The cast keeps bytes from 0x80 up from turning negative where char is signed.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this length; anything below it is an overlong form, such as C0
    // 80 for 0.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k)
    {
        // The offending byte is not consumed and starts the next character: C3 41 gives U+FFFD,
        // then "A".
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    return c;
}

}  // namespace

std::string String128ToUtf8(const TChar* text, size_t maxUnits)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (size_t i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        const auto unit = static_cast<char16_t>(text[i]);
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            // The limit is tested before the second unit is read, so a high surrogate in the last
            // unit counts as unpaired.
            const bool paired = i + 1 < maxUnits && static_cast<char16_t>(text[i + 1]) >= 0xDC00 &&
                                static_cast<char16_t>(text[i + 1]) <= 0xDFFF;
            if (paired)
            {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                    (static_cast<char16_t>(text[i + 1]) - 0xDC00);
                ++i;
            }
            else
            {
                c = kReplacement;
            }
        }
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
        {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

void Utf8ToString128(const std::string& text, TChar* out, size_t outUnits)
{
    if (out == nullptr || outUnits == 0)
        return;
    size_t written = 0;
    size_t i = 0;
    while (i < text.size())
    {
        const char32_t c = NextUtf8(text, i);
        const size_t units = c >= 0x10000 ? 2 : 1;
        // Keeps one unit free for the terminator: with 4 units and 2 written, a single unit still
        // fits, a surrogate pair does not.
        if (written + units >= outUnits)
            break;
        if (units == 2)
        {
            out[written++] = static_cast<TChar>(0xD800 + ((c - 0x10000) >> 10));
            out[written++] = static_cast<TChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            out[written++] = static_cast<TChar>(c);
        }
    }
    // At least one unit is left here, so the text is terminated even when it was cut.
    while (written < outUnits)
        out[written++] = 0;
}

}  // namespace Vst
}  // namespace Steinberg
