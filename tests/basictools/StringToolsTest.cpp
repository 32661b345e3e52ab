/*
 * Runs ReplaceAll and ToWideString over tables of inputs and exact results. ReplaceAll has to work
 * in a single pass from left to right, and ToWideString has to put U+FFFD in place of malformed
 * UTF-8 instead of failing.
 */
#include "basictools/StringTools.h"

#include <gtest/gtest.h>

using Meridane::ReplaceAll;
using Meridane::ToWideString;

TEST(ReplaceAll, Table)
{
    struct Case
    {
        std::string text, from, to, expected;
    };
    const Case cases[] = {
        {"<playlist a><playlist b>", "<playlist", "<playlist factory=\"1\"",
         "<playlist factory=\"1\" a><playlist factory=\"1\" b>"},
        {"aaa", "a", "aa", "aaaaaa"},  // inserted text is never searched again
        {"aaaa", "aa", "b", "bb"},     // left to right, no overlap
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},  // an empty pattern matches nothing
        {"", "a", "b", ""},
        {"a.b.c", ".", "", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << c.text;
}

TEST(ToWideString, DecodesUtf8AndReplacesInvalidBytes)
{
    struct Case
    {
        std::string text;
        std::wstring expected;
    };
    // In the malformed cases with several bytes, each rejected byte gives its own U+FFFD: C0 AF
    // gives two, ED A0 80 three. The literal "a\xFF" "b" is split because a hex escape takes in
    // every hex digit that follows, so b would become part of it.
    const Case cases[] = {
        {"C:\\Presets\\a.txt", L"C:\\Presets\\a.txt"},
        {"", L""},
        {"caf\xC3\xA9", L"caf\u00E9"},
        {"\xE2\x82\xAC", L"\u20AC"},
        {"\xF0\x9F\x8E\xB9", std::wstring(1, static_cast<wchar_t>(0x1F3B9))},
        {"a\xFF"
         "b",
         L"a\uFFFD"
         L"b"},                                   // not a lead byte
        {"\xC3", L"\uFFFD"},                      // truncated sequence
        {"\xC0\xAF", L"\uFFFD\uFFFD"},            // overlong form of '/'
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToWideString(c.text), c.expected) << c.text;
}
