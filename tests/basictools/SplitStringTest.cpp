/*
 * Checks SplitString with a table of texts for its two modes. With the flag set, the separator
 * text is matched as a whole and empty pieces are kept; without it, each character separates and
 * empty pieces are dropped.
 */
#include "basictools/StringTools.h"

#include <gtest/gtest.h>

using Meridane::SplitString;
using Pieces = std::vector<std::string>;

TEST(SplitString, Table)
{
    struct Case
    {
        std::string text;
        std::string separators;
        bool whole;
        Pieces expected;
    };
    // With the flag set, one separator at the very start gives no empty piece, but one at the end
    // does: "::::a" yields one empty piece and then a.
    const Case cases[] = {
        {",a,,b,", ",", true, {"a", "", "b", ""}},
        {",a,,b,", ",", false, {"a", "b"}},
        {"", " \t", false, {}},
        {" \t \t", " \t", false, {}},
        {"DebugAllFlag\t 1", " \t", false, {"DebugAllFlag", "1"}},
        {"a::b::", "::", true, {"a", "b", ""}},
        {"::::a", "::", true, {"", "a"}},
        {"abc", "::", true, {"abc"}},
        {"", ",", true, {""}},
    };
    for (const Case& c : cases)
    {
        Pieces out;
        SplitString(c.text, out, c.separators, c.whole);
        EXPECT_EQ(out, c.expected) << "text '" << c.text << "'";
    }
}

TEST(SplitString, AppendsToWhatIsThere)
{
    // Starts non-empty because SplitString adds to the caller's vector and does not clear it.
    Pieces out{"x"};
    SplitString("a b", out, " ", false);
    EXPECT_EQ(out, (Pieces{"x", "a", "b"}));
}
