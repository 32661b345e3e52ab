// Expansion of "array" elements: numeric and letter ranges, secondary aliases, items, groups,
// their errors and the bound on the number of copies.

#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"

#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::XmlFragment;

namespace {

// The copies as "alias=value,alias=value" texts (names in order), one per copy.
std::vector<std::string> Expand(const std::string& xml, const UIBuilderContext& context = {})
{
    // The fragment stays alive for the whole loop because the entries refer to its nodes through
    // mNode. Only plain texts leave this function, so nothing returned points into the document
    // after it is gone.
    XmlFragment array(xml);
    std::vector<std::string> copies;
    for (const AliasMapEntry& entry : ReplaceNodeGetListOfAliasMap(array.Root(), context))
    {
        // A copy without aliases leaves this text empty but is still pushed, so an empty string in
        // the result means one copy that replaces nothing. No copies at all gives an empty list.
        std::string text;
        for (const auto& alias : entry.mAliases)
            text += (text.empty() ? "" : ",") + alias.first + "=" + alias.second;
        copies.push_back(text);
    }
    return copies;
}

// Turns a failed expansion into its message so that the tests can compare texts. It runs with the
// default context, so no constant is known here, and an exception other than CException passes
// through and fails the test.
std::string ErrorOf(const std::string& xml)
{
    try
    {
        Expand(xml);
    }
    catch (const CException& e)
    {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(ArrayAliases, RangesLettersSecondariesAndItems)
{
    struct Case
    {
        const char* mXml;
        std::vector<std::string> mCopies;
    };
    UIBuilderContext context;
    // With N at 2, "N-1" gives 1 and "N*2/3" gives 1.33, cut to 1, so that range holds a single
    // copy.
    context.mConstants["N"] = 2;
    const std::vector<Case> cases{
        {"<array><replace src='$I' from='1' to='4'/></array>", {"$I=1", "$I=2", "$I=3", "$I=4"}},
        {"<array><replace src='$I' from='N-1' to='N*2/3'/></array>", {"$I=1"}},  // 1.33 truncated
        {"<array><replace src='$L' from='A' to='D'/></array>", {"$L=A", "$L=B", "$L=C", "$L=D"}},
        {"<array><replace src='$L' from='a' to='c'/></array>", {"$L=a", "$L=b", "$L=c"}},
        {"<array><replace src='$L' from='b' to='C'/></array>", {"$L=b", "$L=c"}},  // kind of "from"
        // Mixed: not a letter range, both are expressions; "d" is no constant.
        {"<array><replace src='$L' from='1' to='N'/></array>", {"$L=1", "$L=2"}},
        {"<array><replace src='$I' from='0' to='3' src2='$K' from2='c' src3='$J' "
         "from3='10'/></array>",
         {"$I=0,$J=10,$K=c", "$I=1,$J=11,$K=d", "$I=2,$J=12,$K=e", "$I=3,$J=13,$K=f"}},
        {"<array><replace src='$I' from='1' to='2'><item src='$A' dest='x'/><item src='$A' "
         "dest='y' src2='$B' dest2='$A$I'/></replace></array>",
         {"$A=x,$I=1", "$A=y,$B=y1,$I=1", "$A=x,$I=2", "$A=y,$B=y2,$I=2"}},
        {"<array><replace src='$I' from='3' to='3'><item src='$NAME' "
         "dest='Osc$I'/></replace></array>",
         {"$I=3,$NAME=Osc3"}},
        {"<array><replace src='$I' from='5' to='4'/></array>", {}},
        {"<array><replace from='1' to='2'/></array>", {"", ""}},  // no main alias
        {"<array/>", {""}},
        {"<array><replace src='$I' from='1' to='1'/><replace src='$J' from='1' to='2'/></array>",
         {"$I=1", "$J=1", "$J=2"}},
        {"<array><components/><group><replace src='$G' from='1' to='2'/></group><group/></array>",
         {"", "$G=1", "$G=2", ""}},
    };
    // One context serves the whole table. The order of the copies counts in the comparison, and
    // the XML is printed to show which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.mCopies, Expand(c.mXml, context)) << c.mXml;
}

TEST(ArrayAliases, EachCopyKnowsItsUnit)
{
    // The outer array has no replace of its own and still yields one entry without a range. The
    // group then adds one entry for each value of its range, which makes three.
    XmlFragment array("<array><group><replace src='$G' from='1' to='2'/></group></array>");
    const std::vector<AliasMapEntry> entries = ReplaceNodeGetListOfAliasMap(array.Root(), {});
    // This must be an ASSERT, since the lines below index up to entries[2].
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(array.Root(), entries[0].mNode);
    EXPECT_EQ(array.Child("group"), entries[1].mNode);
    EXPECT_EQ(array.Child("group"), entries[2].mNode);
}

// Most checks want the message at position 0, which also proves that something was thrown, since
// "no error" would not match. The group check accepts its text at any position.
TEST(ArrayAliases, Errors)
{
    EXPECT_NE(std::string::npos, ErrorOf("<array><group/><replace/></array>")
                                     .find("Group failed in array: as soon as there is a group, we "
                                           "cant have different children"));
    // The range 0 to 3 needs four letters, but from "x" only x, y and z are left, so the fourth
    // copy has none.
    EXPECT_EQ(0u, ErrorOf("<array><replace src='$I' from='0' to='3' src2='$K' from2='x'/></array>")
                      .find("Can't use letters in array node because it would go after Z."));
    // The same four copies starting at "w" use w, x, y and z, which is the last start that still
    // fits.
    EXPECT_EQ("no error",
              ErrorOf("<array><replace src='$I' from='0' to='3' src2='$K' from2='w'/></array>"));
    EXPECT_EQ(0u, ErrorOf("<array><replace from='1' to='1'><item src='a'/></replace></array>")
                      .find("Attribute (dest) required not defined"));
    // No constant named x exists in the default context, so the bound can't be evaluated and the
    // message quotes the expression.
    EXPECT_EQ(0u, ErrorOf("<array><replace from='1' to='x'/></array>")
                      .find("Unknown character in expression x"));
    EXPECT_EQ(0u, ErrorOf("<array><replace from='1' to='1/0'/></array>")
                      .find("Value out of range in expression 1/0"));
}

// The bound applies to the total for one array. In the items case neither factor is over it, but
// 5001 values times two items make 10002 copies.
TEST(ArrayAliases, AnExpansionBeyondTheBoundIsRefused)
{
    // Exactly 10000 copies are still accepted; the limit is inclusive.
    EXPECT_EQ(10000u, Expand("<array><replace from='1' to='10000'/></array>").size());
    EXPECT_EQ(0u, ErrorOf("<array title='big'><replace from='0' to='2000000000'/></array>")
                      .find("Array big expands to more than 10000 copies"));
    // Items multiply the range; several replace elements add up.
    EXPECT_EQ(0u, ErrorOf("<array title='t'><replace from='1' to='5001'><item src='a' "
                          "dest='1'/><item src='a' dest='2'/></replace></array>")
                      .find("Array t expands to more than 10000 copies"));
    // Each range of 6000 would pass alone. Their sum of 12000 is refused, so the count has to
    // carry over from one replace element to the next.
    EXPECT_EQ(
        0u,
        ErrorOf(
            "<array title='t'><replace from='1' to='6000'/><replace from='1' to='6000'/></array>")
            .find("Array t expands to more than 10000 copies"));
    // This range covers every 32-bit integer, 4294967296 values. A count or difference kept in a
    // 32-bit int would overflow and could slip under the bound.
    EXPECT_EQ(0u, ErrorOf("<array title='t'><replace from='-2147483648' to='2147483647'/></array>")
                      .find("Array t expands to more than 10000 copies"));
}
