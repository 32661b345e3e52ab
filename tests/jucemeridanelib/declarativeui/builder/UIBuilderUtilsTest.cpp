// The build context's shared rules: expressions over the named numbers, text substitution,
// array aliases and the attribute lookup through predefined styles.

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::XmlFragment;

// Evaluate works in doubles, so "7/2" gives 3.5 and not 3. Spaces are dropped before parsing,
// which is why "10 20" reads as the single number 1020 instead of failing.
TEST(UIBuilderExpressions, NumbersConstantsAndPositionMacros)
{
    UIBuilderContext context;
    context.mConstants = {{"PW", 100}, {"PH", 40}, {"PXB", 10}, {"MARGIN", 4}, {"WIDTH", 320}};
    struct Case
    {
        const char* text;
        double value;
    };
    // Rows worth tracing: "PXB + PW - MARGIN" is 10+100-4 = 106, "-(PH-PW)" is -(40-100) = 60, and
    // "-PW/2" is -50.
    const Case cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"-PW/2", -50},
        {"PXB + PW - MARGIN", 106},
        {"WIDTH-2*MARGIN", 312},
        {"10 20", 1020},
        {".5*PH", 20},
        {"-(PH-PW)", 60},
        {"7/2", 3.5},
    };
    // The row's text is streamed so that a failure names the expression that broke.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, UIBuilderUtils::Evaluate(c.text, context)) << c.text;
}

TEST(UIBuilderExpressions, ErrorsNameTheExpression)
{
    UIBuilderContext context;
    // One name is a prefix of the other on purpose: in "AB*2" the match on A consumes one letter
    // and leaves "B*2" unread.
    context.mConstants = {{"A", 2}, {"AB", 5}};
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The second row shows that the message quotes the expression with its spaces already removed:
    // "2 * C" comes back as "2*C".
    const Case cases[] = {
        // "A" comes first in byte order and wins; the B left over is no operator.
        {"AB*2", "Unknown character in expression AB*2"},
        {"2 * C", "Unknown character in expression 2*C"},
        {"(1+2", "Mismatching parenthesis in expression"},
        {"1+", "Unexpected end of expression 1+"},
    };
    for (const Case& c : cases)
    {
        const std::string message =
            MessageThrownBy([&] { UIBuilderUtils::Evaluate(c.text, context); });
        // Requiring position 0 makes this a prefix check, so a message may carry more text after
        // the expected part.
        EXPECT_EQ(0u, message.find(c.message)) << c.text << " -> " << message;
    }
}

// A local context starts with all of the builder's numbers and may then override some. GAP comes
// from the copy, giving 200-3 = 197, while the builder still has PW at -1 and gives -1-3 = -4.
TEST(UIBuilderExpressions, ACopiedContextKeepsItsOwnMacros)
{
    UIBuilderContext builder;
    builder.mConstants = {{"PW", -1}, {"GAP", 3}};
    UIBuilderContext local = builder;
    local.mConstants["PW"] = 200;
    EXPECT_DOUBLE_EQ(197, UIBuilderUtils::Evaluate("PW-GAP", local));
    EXPECT_DOUBLE_EQ(-4, UIBuilderUtils::Evaluate("PW-GAP", builder));
}

// Names are applied one after another in sorted order, each in a single pass over the text as the
// earlier names left it. "<N>" becomes "<big-P>" and then "<big-red>".
TEST(StringConstants, LaterNamesRewriteInsertedValues)
{
    // N's value holds P, and P sorts after N: the inserted text is rewritten by P.
    EXPECT_EQ("<big-red>", ReplaceStringConstants("<N>", {{"N", "big-P"}, {"P", "red"}}));
    // B's value holds A, which sorts before B and has already been applied: it stays.
    EXPECT_EQ("x-A", ReplaceStringConstants("B", {{"A", "1"}, {"B", "x-A"}}));
    // Every occurrence, left to right, resuming after the inserted value.
    EXPECT_EQ("knob_dark_knob_dark", ReplaceStringConstants("knob_S_knob_S", {{"S", "dark"}}));
    // A value may contain its own name. The search goes on behind the inserted "SS", so it neither
    // grows further nor loops forever.
    EXPECT_EQ("SS", ReplaceStringConstants("S", {{"S", "SS"}}));
    // The optional third argument transforms a value before it is inserted, here turning "v" into
    // "[v]".
    EXPECT_EQ("[v]", ReplaceStringConstants("K", {{"K", "v"}},
                                            [](const std::string& v) { return "[" + v + "]"; }));
}

TEST(StringConstants, ArrayAliasesRewriteTheConstantsInOrder)
{
    StringConstants constants = {{"$ITEM", "none"}, {"$LABEL", "none"}, {"$IDX", "0"}};
    // "$IDX" is rewritten first; "$LABEL" then sees its new value.
    UIBuilderUtils::ReplaceConstants({{"$IDX", "3"}, {"$LABEL", "Osc $IDX"}}, constants);
    EXPECT_EQ("3", constants["$IDX"]);
    EXPECT_EQ("Osc 3", constants["$LABEL"]);
    // A constant that no alias names keeps its value.
    EXPECT_EQ("none", constants["$ITEM"]);

    // An alias can only override a constant that already exists; an undeclared name throws instead
    // of being added.
    EXPECT_EQ("Constants $OTHER has not be defined in constants", MessageThrownBy([&] {
                  UIBuilderUtils::ReplaceConstants({{"$OTHER", "x"}}, constants);
              }));
}

TEST(AttributeLookup, OwnAttributeThenStyleAndStylesDoNotChain)
{
    XmlFragment xml(R"(<root>
        <style name="base" w="50" h="20" color="red"/>
        <style name="knob" predefined-style="base" w="30"/>
        <knob predefined-style="knob" w="12"/>
        <fader predefined-style="knob"/>
      </root>)");
    // The map is keyed by style name and points at the nodes inside xml, so xml has to outlive it.
    const std::map<std::string, XmlNode*> styles = {
        {"base", xml.Root()->first_node("style")},
        {"knob", xml.Root()->first_node("style")->next_sibling("style")},
    };
    XmlNode* knob = xml.Child("knob");
    XmlNode* fader = xml.Child("fader");
    XmlNode* knobStyle =
        UIBuilderUtils::GetPredefinedStyle(knob->first_attribute("predefined-style"), styles);
    ASSERT_EQ(styles.at("knob"), knobStyle);

    // The knob's own w="12" hides the 30 of its style.
    EXPECT_EQ("12", AttributeValue(*UIBuilderUtils::GetAttribute("w", knob, knobStyle)));
    // The fader has no w of its own, so the style's 30 is used, not the 50 that "base" holds.
    EXPECT_EQ("30", AttributeValue(*UIBuilderUtils::GetAttribute("w", fader, knobStyle)));
    // The "knob" style's own style is not followed.
    EXPECT_EQ(nullptr, UIBuilderUtils::GetAttribute("h", fader, knobStyle));
    // Attribute names are case-sensitive: "W" finds neither the node's w nor the style's.
    EXPECT_EQ(nullptr, UIBuilderUtils::GetAttribute("W", knob, knobStyle));
    EXPECT_EQ(nullptr, UIBuilderUtils::GetAttribute("h", fader, nullptr));

    // A null attribute means no style, so the result of first_attribute can be passed on
    // unchecked.
    EXPECT_EQ(nullptr, UIBuilderUtils::GetPredefinedStyle(nullptr, styles));
    // Style names are case-sensitive too: "Knob" does not match the registered "knob" and throws.
    XmlFragment unknown(R"(<label predefined-style="Knob"/>)");
    EXPECT_EQ("Style Knob not existing", MessageThrownBy([&] {
                  UIBuilderUtils::GetPredefinedStyle(unknown.Root()->first_attribute(
                                                         "predefined-style"),
                                                     styles);
              }));
    // A null style is accepted above, but a null node throws, even when a style is given.
    EXPECT_EQ("Node null when accessing to attribute x",
              MessageThrownBy([&] { UIBuilderUtils::GetAttribute("x", nullptr, knobStyle); }));
}
