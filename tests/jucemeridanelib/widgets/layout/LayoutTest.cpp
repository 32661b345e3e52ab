// Layouts built from their action elements: the distribution of lengths among fixed, flexible
// and keep-ratio items, the container following its content, the two slots, the tabbed-group
// link, the description errors; and the animated layout's slides on a test clock.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/layout/AnimatedLayout.h"
#include "jucemeridanelib/widgets/layout/Layout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::AnimatedLayout;
using Meridane::JuceMeridaneLib::Layout;
using Meridane::JuceMeridaneLib::MotionEnvironment;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

// Fixture for layouts built from a skin description. Each test describes its components and one or
// more action elements, lets the base class build them, then changes components and reads the
// resulting bounds directly after the call, so the layout has to react within the call itself or
// within a timerCallback made by hand.
class LayoutTest : public WidgetBuilderTest
{
protected:
    // Action is the class expected for the built element and defaults to Layout. The element must
    // carry the title L, because the listener is looked up under that name and then cast; an
    // element of another class gives a null cast and a failed expectation.
    template <typename Action = Layout>
    Action& BuildLayout(const std::string& components, const std::string& actions)
    {
        EXPECT_TRUE(Build(Skin(components, "", actions))) << LogText();
        auto* action = dynamic_cast<Action*>(mBuilder->GetComponentListener("L"));
        EXPECT_NE(action, nullptr);
        return *action;
    }

    // The bounds are relative to the parent, so an item at the start of Panel reads 0 wherever
    // Panel itself stands.
    juce::Rectangle<int> Bounds(const std::string& name) const
    {
        return Component(name)->getBounds();
    }

    // A test clock in nanoseconds, and every component counted as shown.
    MotionEnvironment TestMotion()
    {
        MotionEnvironment motion;
        // The clock captures the fixture, not a copy of the time, so a layout given this
        // environment once sees each later AdvanceMs.
        motion.mNow = [this] { return mNow; };
        motion.mIsShown = [](const juce::Component&) { return true; };
        return motion;
    }
    // The cast comes before the multiplication so that the product is made in 64 bits: 3000 ms is
    // 3000000000 ns, more than a 32-bit int holds.
    void AdvanceMs(int ms) { mNow += static_cast<std::int64_t>(ms) * 1000000; }

    // Current time of the test clock in nanoseconds. It moves through AdvanceMs alone, so a slide
    // can be examined at an exact moment.
    std::int64_t mNow = 1000000000;
};

// Items A, B, C (and D) side by side in a panel.
std::string Row(const char* sizes)
{
    // Panel starts at 300 by 50, and the items are nested in it so that their bounds are measured
    // from its corner. A test that needs another container size sets it after the build.
    return std::string("<smartcomponent title=\"Panel\" x=\"0\" y=\"0\" w=\"300\" h=\"50\">") +
           sizes + "</smartcomponent>";
}

TEST_F(LayoutTest, DistributesLengthsAmongFixedFlexibleAndKeepRatioItems)
{
    // One distribution: the items are built at their own sizes, Panel is then set to the container
    // size, and the resulting bounds are compared in the order A, B, C.
    struct Case
    {
        const char* mName;
        const char* mComponents;
        const char* mItems;
        int mContainerWidth;
        int mContainerHeight;
        // At most three rectangles, since each index also picks a name from the list of three.
        std::vector<juce::Rectangle<int>> mExpected;
    };
    const char* const kThree = R"(<smartcomponent title="A" x="0" y="0" w="100" h="50"/>
        <smartcomponent title="B" x="0" y="0" w="50" h="50"/>
        <smartcomponent title="C" x="0" y="0" w="150" h="50"/>)";
    // With A fixed at 100 in a width of 400, B and C share 300 in their ratio 50 to 150, giving 75
    // and 225. At width 160 they share 60: B's 15 is raised to 40 and C keeps 20. Keep-ratio makes
    // A 200 * 100 / 50 = 400 wide, even past the container's 300. Three equal items in 200 end at
    // the rounded 67, 133 and 200, hence widths 67, 66 and 67.
    const Case cases[] = {
        {"fixed and flexible",
         kThree,
         R"(<smartcomponent title="A" fixed-width="1"/><smartcomponent title="B"/>
            <smartcomponent title="C"/>)",
         400,
         50,
         {{0, 0, 100, 50}, {100, 0, 75, 50}, {175, 0, 225, 50}}},
        {"least length",
         kThree,
         R"(<smartcomponent title="A" fixed-length="1"/><smartcomponent title="B" min-width="40"/>
            <smartcomponent title="C"/>)",
         // B's least length is taken back from C by the carried rounding.
         160,
         50,
         {{0, 0, 100, 50}, {100, 0, 40, 50}, {140, 0, 20, 50}}},
        {"keep ratio",
         R"(<smartcomponent title="A" x="0" y="0" w="100" h="50"/>
            <smartcomponent title="B" x="0" y="0" w="100" h="50"/>
            <smartcomponent title="C" x="0" y="0" w="10" h="50"/>)",
         R"(<smartcomponent title="A" keep-ratio="1"/><smartcomponent title="B" fixed-length="1"/>
            <smartcomponent title="C" fixed-length="1"/>)",
         300,
         200,
         {{0, 0, 400, 200}, {400, 0, 100, 200}, {500, 0, 10, 200}}},
        {"carried rounding",
         R"(<smartcomponent title="A" x="0" y="0" w="100" h="50"/>
            <smartcomponent title="B" x="0" y="0" w="100" h="50"/>
            <smartcomponent title="C" x="0" y="0" w="100" h="50"/>)",
         R"(<smartcomponent title="A"/><smartcomponent title="B"/><smartcomponent title="C"/>)",
         200,
         50,
         {{0, 0, 67, 50}, {67, 0, 66, 50}, {133, 0, 67, 50}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Taking the fixture down and setting it up again gives each case its own build, so the
        // titles Panel and L can be reused. This order also leaves a set-up fixture for the
        // framework's own final TearDown.
        TearDown();
        SetUp();
        BuildLayout(Row(c.mComponents),
                    std::string(R"(<layout title="L" component="Panel" horizontal="1">)") +
                        c.mItems + "</layout>");
        // The resize is what triggers the distribution under test; the build ran with Panel at 300
        // by 50.
        Component("Panel")->setSize(c.mContainerWidth, c.mContainerHeight);
        const char* names[] = {"A", "B", "C"};
        for (std::size_t i = 0; i < c.mExpected.size(); ++i)
            EXPECT_EQ(Bounds(names[i]).toString(), c.mExpected[i].toString()) << names[i];
    }
}

TEST_F(LayoutTest, HiddenItemsTakeNoRoomAndTheContainerFollowsItsContent)
{
    // Without the horizontal attribute the items stack downwards. Panel is described 200 high but
    // ends at 30 + 40 + 50 = 120.
    BuildLayout(R"(<smartcomponent title="Panel" x="0" y="0" w="80" h="200">
                     <smartcomponent title="A" x="0" y="0" w="80" h="30"/>
                     <smartcomponent title="B" x="0" y="0" w="80" h="40"/>
                     <smartcomponent title="C" x="0" y="0" w="80" h="50"/></smartcomponent>)",
                R"(<layout title="L" component="Panel"><smartcomponent title="A"/>
                     <smartcomponent title="B"/><smartcomponent title="C"/></layout>)");
    // Stacked at build time, the container sized to its content.
    EXPECT_EQ(Component("Panel")->getHeight(), 120);
    EXPECT_EQ(Bounds("C").toString(), juce::Rectangle<int>(0, 70, 80, 50).toString());

    // Visibility alone is enough to restack: without B, C moves up to A's bottom edge at 30 and
    // Panel shrinks to 30 + 50 = 80.
    Component("B")->setVisible(false);
    EXPECT_EQ(Component("Panel")->getHeight(), 80);
    EXPECT_EQ(Bounds("C").getY(), 30);

    Component("A")->setSize(80, 60);
    EXPECT_EQ(Component("Panel")->getHeight(), 110);
    EXPECT_EQ(Bounds("C").getY(), 60);

    // A grew to 60 while B was hidden, so B must return at the new offset 60 and not at its former
    // 30. The total becomes 60 + 40 + 50 = 150.
    Component("B")->setVisible(true);
    EXPECT_EQ(Component("Panel")->getHeight(), 150);
    EXPECT_EQ(Bounds("B").getY(), 60);
    EXPECT_EQ(Bounds("C").getY(), 100);
}

TEST_F(LayoutTest, FixedWidthRedistributesAndTheSlotsRestack)
{
    Layout& layout =
        BuildLayout(Row(R"(<smartcomponent title="A" x="0" y="0" w="100" h="50"/>
               <smartcomponent title="B" x="0" y="0" w="100" h="50"/>
               <smartcomponent title="C" x="0" y="0" w="100" h="50"/>)"),
                    R"(<layout title="L" component="Panel" horizontal="1" fixed-width="1">
             <smartcomponent title="A"/><smartcomponent title="B"/><smartcomponent title="C"/>
           </layout>)");
    // A grows beyond the total: limited to the total minus 1, the others give way.
    Component("A")->setSize(500, 50);
    // With fixed-width the container does not follow its content: A asks for 500, yet Panel stays
    // at 300 and A is cut to 299.
    EXPECT_EQ(Component("Panel")->getWidth(), 300);
    EXPECT_EQ(Bounds("A").getWidth(), 299);
    // A single pixel is left for B and C together. C starts at 300, as checked below, so the bound
    // of 301 lets it reach one pixel past Panel's edge.
    EXPECT_LE(Bounds("C").getRight(), 301);

    // The slots: the listed index restacks, an index beyond the items does nothing.
    Component("B")->setTopLeftPosition(7, 9);
    // Valid indices here are 0 to 2. B is moved away first, so its unchanged x of 7 shows that
    // index 5 restacked nothing.
    layout.CallSlot<void(int)>("resize-end", 5);
    EXPECT_EQ(Bounds("B").getX(), 7);
    layout.CallSlot<void(int)>("resize-end", 1);
    EXPECT_EQ(Bounds("B").getPosition().toString(), "299, 0");
    Component("C")->setTopLeftPosition(3, 3);
    // This slot takes no index; C, displaced by hand, returns to its place in the row.
    layout.CallSlot<void()>("resizelayout");
    EXPECT_EQ(Bounds("C").getPosition().toString(), "300, 0");
}

TEST_F(LayoutTest, RestacksWhenItsTabbedGroupHasSwitched)
{
    // The layout names the group G by its title, and both pages are items of the layout along with
    // Foot, so the place of Foot shows which page is taking up room.
    EXPECT_TRUE(Build(Skin(R"(<button title="T0" x="0" y="0" w="20" h="10"/>
        <button title="T1" x="20" y="0" w="20" h="10"/>
        <smartcomponent title="Panel" x="0" y="20" w="100" h="100">
          <smartcomponent title="P0" x="0" y="0" w="100" h="30"/>
          <smartcomponent title="P1" x="0" y="0" w="100" h="40"/>
          <smartcomponent title="Foot" x="0" y="0" w="100" h="5"/></smartcomponent>)",
                           "",
                           R"(<tabbed_group title="G"><controller control="T0" component="P0"/>
               <controller control="T1" component="P1"/></tabbed_group>
             <layout title="L" component="Panel" tabbed-group="G"><smartcomponent title="P0"/>
               <smartcomponent title="P1"/><smartcomponent title="Foot"/></layout>)")))
        << LogText();
    // The cast goes to the slot interface, which is enough to call SetActive by name without the
    // group's own class.
    auto* group = dynamic_cast<Meridane::JuceMeridaneLib::DeclarativeUI::Slots*>(
        mBuilder->GetComponentListener("G"));
    ASSERT_NE(group, nullptr);
    // The index counts from 0, so 1 selects T1 with P1. P0 is hidden and takes no room, P1 starts
    // at 0, Foot follows at 40 and Panel becomes 40 + 5 = 45 high.
    group->CallSlot<void(int)>("SetActive", 1);
    EXPECT_FALSE(Component("P0")->isVisible());
    EXPECT_EQ(Bounds("P1").getY(), 0);
    EXPECT_EQ(Bounds("Foot").getY(), 40);
    EXPECT_EQ(Component("Panel")->getHeight(), 45);
    group->CallSlot<void(int)>("SetActive", 0);
    EXPECT_EQ(Bounds("Foot").getY(), 30);
}

TEST_F(LayoutTest, DescriptionErrorsGiveTheirTexts)
{
    const std::string items = R"(<smartcomponent title="Panel" x="0" y="0" w="100" h="100">
        <smartcomponent title="A" x="0" y="0" w="10" h="10"/></smartcomponent>)";
    // Each pair holds an action element and a text that the build error must contain. The match is
    // literal, down to the two spaces in "Layout item  A". Width attributes are refused on items
    // of a vertical layout and height attributes on those of a horizontal one, while the length
    // forms follow the layout's direction.
    const ErrorCase cases[] = {
        {R"(<layout title="L" component="Nowhere"/>)",
         "The layout component Nowhere has not been found."},
        {R"(<layout title="L" component="Panel" tabbed-group="G"/>)",
         "The layout component G has not been found."},
        {R"(<layout title="L" component="Panel"><item title="A"/></layout>)",
         "[LAYOUT] Unknown node item"},
        {R"(<layout title="L" component="Panel"><smartcomponent/></layout>)",
         "Attribute (title) required not defined"},
        {R"(<layout title="L" component="Panel"><smartcomponent title="Z"/></layout>)",
         "The layout child component Z has not been found."},
        {R"(<layout title="L" component="Panel"><smartcomponent title="A" fixed-width="1"/></layout>)",
         "Can't have items with fixed-width in a vertical layout."},
        {R"(<layout title="L" component="Panel" horizontal="1"><smartcomponent title="A" fixed-height="1"/></layout>)",
         "Can't have items with fixed-height in an horizontal layout."},
        {R"(<layout title="L" component="Panel"><smartcomponent title="A" min-width="3"/></layout>)",
         "Can't have items with min-width in a vertical layout."},
        {R"(<layout title="L" component="Panel" horizontal="1"><smartcomponent title="A" min-height="3"/></layout>)",
         "Can't have items with min-height in an horizontal layout."},
        {R"(<layout title="L" component="Panel"><smartcomponent title="A" keep-ratio="1" min-length="4"/></layout>)",
         "Layout item  A: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {R"(<animated-layout title="L" component="Panel"><smartcomponent title="A" time-ms="0" nb-step="10"/></animated-layout>)",
         "\"time-ms\" and \"nb-step\" must be above 0"},
        {R"(<animated-layout title="L" component="Panel"><smartcomponent title="A" time-ms="100" nb-step="0"/></animated-layout>)",
         "\"time-ms\" and \"nb-step\" must be above 0"},
        {R"(<component-animator title="L" component="Panel"><smartcomponent title="A" time-ms="0" nb-step="4"/></component-animator>)",
         "\"time-ms\" and \"nb-step\" must be above 0"},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.mElement);
        TearDown();
        SetUp();
        // The components are valid in each case, so the failure comes from the action element.
        EXPECT_FALSE(Build(Skin(items, "", c.mElement)));
        EXPECT_NE(BuildError().find(c.mError), std::string::npos) << BuildError();
    }
}

// Rows A, B, C of heights 30, 40, 50 stacked in an animated layout of 500 ms.
const char* const kAnimatedRows = R"(<smartcomponent title="Panel" x="0" y="0" w="80" h="200">
    <smartcomponent title="A" x="0" y="0" w="80" h="30"/>
    <smartcomponent title="B" x="0" y="0" w="80" h="40"/>
    <smartcomponent title="C" x="0" y="0" w="80" h="50"/></smartcomponent>)";

TEST_F(LayoutTest, AnimatedLayoutSlidesLinearlyAndShrinksItsContainerAtTheEnd)
{
    auto& layout =
        BuildLayout<AnimatedLayout>(kAnimatedRows, R"(<animated-layout title="L" component="Panel">
            <smartcomponent title="A"/><smartcomponent title="B"/>
            <smartcomponent title="C" time-ms="500" nb-step="10"/></animated-layout>)");
    // Placed at once while the description was initialised.
    EXPECT_EQ(Bounds("C").getY(), 70);
    EXPECT_EQ(Component("Panel")->getHeight(), 120);
    // The test clock is installed after the build has placed the items and before the first
    // change, so the whole slide runs on it.
    layout.SetMotionEnvironment(TestMotion());

    // Hiding B starts the timer but moves nothing yet: C stays at 70 until timerCallback is
    // called.
    Component("B")->setVisible(false);
    EXPECT_TRUE(layout.isTimerRunning());
    EXPECT_EQ(Bounds("C").getY(), 70);
    struct Step
    {
        // Time since the slide began, not since the previous step; the loop advances the clock by
        // the difference.
        int mAtMs;
        int mY;
        int mPanelHeight;
    };
    // C travels from 70 to 30 in 500 ms, so at 125 ms it has covered 40 * 125 / 500 = 10 and
    // stands at 60. The position follows the clock and not the number of ticks. At exactly 500 ms
    // C has arrived but the slide is not yet over; the tick at 501 ms ends it and shrinks Panel to
    // 80. Shrinking sooner would clip C while it is still below that edge.
    const Step steps[] = {
        {0, 70, 120}, {125, 60, 120}, {250, 50, 120}, {500, 30, 120}, {501, 30, 80}};
    int now = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mAtMs);
        AdvanceMs(step.mAtMs - now);
        now = step.mAtMs;
        layout.timerCallback();
        EXPECT_EQ(Bounds("C").getY(), step.mY);
        EXPECT_EQ(Component("Panel")->getHeight(), step.mPanelHeight);
    }
    EXPECT_FALSE(layout.isTimerRunning());
    EXPECT_FALSE(layout.IsMoving());

    // Growing takes the new size at once; C slides back down.
    Component("B")->setVisible(true);
    // Growth cannot wait for the end as shrinking does, since C needs the room while it slides
    // down.
    EXPECT_EQ(Component("Panel")->getHeight(), 120);
    layout.timerCallback();
    AdvanceMs(250);
    // Half of the 500 ms has passed, so C is midway between 30 and 70.
    layout.timerCallback();
    EXPECT_EQ(Bounds("C").getY(), 50);
    // The first item never slides.
    Component("A")->setSize(80, 20);
    EXPECT_EQ(Bounds("A").getY(), 0);
}

TEST_F(LayoutTest, ComponentAnimatorTogglesAnItemBetweenItsTwoPoints)
{
    // The animator is built and cast through the same helper as the layouts. Its final-pos-x is a
    // share of Panel's width: 0.5 * 200 = 100.
    auto& animator = BuildLayout<Meridane::JuceMeridaneLib::ComponentAnimator>(
        R"(<smartcomponent title="Panel" x="0" y="0" w="200" h="100">
             <smartcomponent title="Head" x="0" y="0" w="10" h="100"/>
             <smartcomponent title="Sheet" x="4" y="0" w="50" h="100"/></smartcomponent>)",
        R"(<component-animator title="L" component="Panel" horizontal="1" fixed-width="1">
             <smartcomponent title="Head"/>
             <smartcomponent title="Sheet" time-ms="200" nb-step="10" final-pos-x="0.5"/>
           </component-animator>)");
    animator.SetMotionEnvironment(TestMotion());
    Component("Sheet")->setTopLeftPosition(4, 0);
    // 4 pixels from its initial point counts as there: it travels to the final point (100, 0).
    animator.CallSlot<void()>("animate");
    // The first tick, with the clock unmoved, puts Sheet on its initial point at 0, dropping the 4
    // pixel offset.
    animator.timerCallback();
    EXPECT_EQ(Bounds("Sheet").getX(), 0);
    AdvanceMs(100);
    animator.timerCallback();
    // Half of the 200 ms covers half of the 100 pixels.
    EXPECT_EQ(Bounds("Sheet").getX(), 50);
    // A second trigger sends it back from where it is.
    animator.CallSlot<void()>("animate");
    AdvanceMs(50);
    animator.timerCallback();
    // The way back keeps the speed of the full journey, 100 pixels in 200 ms, so 50 ms takes Sheet
    // from 50 to 25. Spreading the remaining 50 pixels over the full 200 ms would leave it near
    // 37.
    EXPECT_EQ(Bounds("Sheet").getX(), 25);
    // This goes well past the time left, so one tick must both stop Sheet exactly at 0, without
    // overshoot, and end the timer.
    AdvanceMs(200);
    animator.timerCallback();
    EXPECT_EQ(Bounds("Sheet").getX(), 0);
    EXPECT_FALSE(animator.isTimerRunning());
}

}  // namespace
