// UTF-16 <-> UTF-8 for the interfaces' texts: exact for valid text, lenient (U+FFFD) for broken
// text, and never past the buffers.
#include "sdkhelpers/String128Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(String128Text, ConvertsBothWaysAndReplacesWhatIsBroken)
{
    struct Case
    {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"Tarnix3", "Tarnix3"},
        {u"\u00e9t\u00e9 \u20ac", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
        {u"\U0001F3B9", "\xf0\x9f\x8e\xb9"},
        {u"", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(String128ToUtf8(reinterpret_cast<const TChar*>(c.utf16.c_str())), c.utf8);
        String128 back = {};
        Utf8ToString128(c.utf8, back);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back)), c.utf16);
    }

    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    const char16_t loneLow[] = {0xDC00, 0};
    EXPECT_EQ(String128ToUtf8(reinterpret_cast<const TChar*>(loneHigh)),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(String128ToUtf8(reinterpret_cast<const TChar*>(loneLow)), "\xef\xbf\xbd");
    EXPECT_EQ(String128ToUtf8(nullptr), "");

    String128 out = {};
    Utf8ToString128(
        "a\xff"
        "b\xc3",
        out);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), u"a\uFFFDb\uFFFD");

    // An overlong form, an encoded surrogate and a value beyond Unicode are not characters.
    Utf8ToString128(
        "x\xc0\xaf"
        "y\xed\xa0\x80"
        "z\xf4\x90\x80\x80",
        out);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), u"x\uFFFDy\uFFFDz\uFFFD");
}

TEST(String128Text, StaysInsideTheBuffers)
{
    const char16_t unterminated[] = {u'a', u'b', u'c', u'd'};
    EXPECT_EQ(String128ToUtf8(reinterpret_cast<const TChar*>(unterminated), 3), "abc");

    TChar small[4];
    for (TChar& unit : small)
        unit = 0x7777;
    Utf8ToString128("abcdef", small, 4);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(small)), u"abc");

    // A character needing two units is not split at the end.
    Utf8ToString128("ab\xf0\x9f\x8e\xb9", small, 4);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(small)), u"ab");
    EXPECT_EQ(small[3], 0);
}
