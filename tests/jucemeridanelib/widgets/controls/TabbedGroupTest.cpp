// Tabbed groups built from their action elements over the fake model: one page shown at a time,
// following a parameter and writing it, the single toggle, the base component that fits the
// page, the sliding change, and the description errors.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TabbedGroup.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Button;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::ResizableTabbedGroup;
using Meridane::JuceMeridaneLib::SlidingTabbedGroupControlled;
using Meridane::JuceMeridaneLib::TabbedGroup;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

// Builds groups from a skin text, made of kComponents plus one action element, over the fake
// model, then drives them by clicks, slot calls and host changes. BuildGroup fetches the group as
// the listener "G", and Shown condenses page visibility and button states into one string. The
// checks compare that string with the parameter's value, the group's signals and the model's log
// of gestures. A test that builds a second skin calls TearDown and SetUp first, which also puts
// the three parameters back to 0.
constexpr ParamId kPage = 5;
// The skin texts repeat these ids as plain digits, such as param="6", so a changed id has to be
// changed there as well.
constexpr ParamId kToggle = 6;
constexpr ParamId kThree = 7;

// Four tab buttons T0..T3, pages P0..P3 of different heights and a base B beside them.
const char* const kComponents = R"(
  <button title="T0" x="0" y="0" w="20" h="10" bg-color="FF202020"/> <button title="T1" x="20" y="0" w="20" h="10" bg-color="FF202020"/>
  <button title="T2" x="40" y="0" w="20" h="10" bg-color="FF202020"/> <button title="T3" x="60" y="0" w="20" h="10" bg-color="FF202020"/>
  <smartcomponent title="B" x="200" y="20" w="100" h="100"/>
  <smartcomponent title="P0" x="0" y="20" w="100" h="30"/>
  <smartcomponent title="P1" x="0" y="20" w="100" h="40"/>
  <smartcomponent title="P2" x="0" y="20" w="100" h="50"/>
  <smartcomponent title="P3" x="0" y="20" w="100" h="60"/>)";

// Pairs tab i with page i: a count of 2 gives T0 with P0, then T1 with P1. kComponents has four of
// each, so 4 is the largest count that names existing components.
std::string Controllers(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<controller control=\"T" + std::to_string(i) + "\" component=\"P" +
                std::to_string(i) + "\"/>";
    return text;
}

// Gives each test one parameter with four items, one with two and one with three, so that item
// counts can match or miss the number of tabs.
class TabbedGroupTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        // The items are spread evenly over 0 to 1, so item i of four sits at i/3: 0, 1/3, 2/3 and
        // 1.
        mModel.mParams[kPage] = FakeParameter("Page", 0.0f, 0.0f, {"A", "B", "C", "D"});
        mModel.mParams[kToggle] = FakeParameter("Show", 0.0f, 0.0f, {"Off", "On"});
        mModel.mParams[kThree] = FakeParameter("Three", 0.0f, 0.0f, {"A", "B", "C"});
    }

    // Group is the class the test expects the element to produce. The cast checks it, so asking
    // for a derived class also tests which one was built.
    template <typename Group = TabbedGroup>
    Group& BuildGroup(const std::string& action)
    {
        EXPECT_TRUE(Build(Skin(kComponents, "", action))) << LogText();
        auto* group = dynamic_cast<Group*>(mBuilder->GetComponentListener("G"));
        EXPECT_NE(group, nullptr);
        // Drops whatever the build logged, so that a later TakeLog holds only what the test itself
        // caused.
        mModel.TakeLog();
        return *group;
    }

    // "1" for each visible page, "0" otherwise; then the same for the buttons' toggle states.
    std::string Shown(int count = 4) const
    {
        // With four pages and only page 2 active the result is "0010/0010": pages before the
        // slash, buttons after it.
        std::string pages;
        std::string buttons;
        for (int i = 0; i < count; ++i)
        {
            pages += Component("P" + std::to_string(i))->isVisible() ? "1" : "0";
            buttons += Get<Button>("T" + std::to_string(i))->GetToggleState() ? "1" : "0";
        }
        return pages + "/" + buttons;
    }
};

TEST_F(TabbedGroupTest, ExactlyOnePageIsShownFollowingAFourItemParameter)
{
    // Set before the build, so the group has to pick its first page from the parameter. 0.5 x 3 =
    // 1.5 lies between two items and gives page 2.
    mModel.mParams[kPage].mValue = 0.5f;
    auto& group = BuildGroup(R"(<tabbed_group title="G"><default param="5"/>)" + Controllers(4) +
                             "</tabbed_group>");
    EXPECT_EQ(Shown(), "0010/0010");
    SignalJournal signals;
    signals.Int(group, "SwitchVisible");
    signals.Int(group, "ChangeFinishedForComponent");

    // A click on tab 3 shows its page and writes 1 inside one gesture.
    Click(*Component("T3"), {5.0f, 5.0f});
    EXPECT_EQ(Shown(), "0001/0001");
    EXPECT_EQ(mModel.mParams[kPage].mValue, 1.0f);
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"begin 5", "set 5 1 notify", "end 5"}));
    // (The click shows the page, and the parameter's change shows it again.)
    const std::vector<std::string> switched = signals.Take();
    // Stops the test here if signals are lacking, because the next lines read the first and last
    // entries.
    ASSERT_GE(switched.size(), 2u);
    EXPECT_EQ(switched[0], "SwitchVisible:3");
    EXPECT_EQ(switched.back(), "ChangeFinishedForComponent:3");

    // The host moves the parameter; "SetActive" always shows the parameter's page.
    mModel.SetFromHost(kPage, 1.0f / 3.0f);
    // 1/3 x 3 = 1, so page 1 is shown.
    EXPECT_EQ(Shown(), "0100/0100");
    // The argument 3 differs from the parameter's page 1, so the unchanged string shows that the
    // argument is not used.
    group.CallSlot<void(int)>("SetActive", 3);
    EXPECT_EQ(Shown(), "0100/0100");
    group.CallSlot<void(int)>("ActivateParameter", 2);
    EXPECT_EQ(Shown(), "0010/0010");
    // The log was last taken after the click, so this also shows that the host's change and
    // "SetActive" wrote nothing back. Page 2 of four is stored as 2/3.
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"begin 5", "set 5 0.666667 notify", "end 5"}));
}

TEST_F(TabbedGroupTest, APlainGroupSwitchesByItsButtonsAndSlots)
{
    // No parameter is named here, so the start page comes from idx and a switch has nothing to
    // write.
    auto& group = BuildGroup(R"(<tabbed_group title="G"><default idx="1"/>)" + Controllers(3) +
                             "</tabbed_group>");
    EXPECT_EQ(Shown(3), "010/010");
    // The page index is part of the slot's name, after the underscore, and the slot takes no
    // argument.
    group.CallSlot<void()>("SetActivePage_2");
    EXPECT_EQ(Shown(3), "001/001");
    Click(*Component("T0"), {5.0f, 5.0f});
    EXPECT_EQ(Shown(3), "100/100");
    // P0 is the active page at this point; hiding it takes its tab button away too.
    group.CallSlot<void()>("HidePage_0");
    EXPECT_FALSE(Component("P0")->isVisible());
    EXPECT_FALSE(Component("T0")->isVisible());
    group.CallSlot<void()>("AllVisible");
    // Only the page half is compared. "AllVisible" sets aside the rule of one page at a time, and
    // it brings back the tab hidden above.
    EXPECT_EQ(Shown(3).substr(0, 3), "111");
    EXPECT_TRUE(Component("T0")->isVisible());
    // Three pages have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(group.SetActivePage(3), Meridane::CException);
}

TEST_F(TabbedGroupTest, ArraysInsideTheGroupAddOnePagePerCopy)
{
    ASSERT_TRUE(Build(Skin(kComponents, R"(<constants><string name="$I" value="x"/></constants>)",
                           R"(<tabbed_group title="G"><default param="5"/>
        <replace src="$I" from="0" to="3"/><controller control="T$I" component="P$I"/>
        </tabbed_group>)")))
        << LogText();
    auto* group = dynamic_cast<TabbedGroup*>(mBuilder->GetComponentListener("G"));
    ASSERT_NE(group, nullptr);
    // Both ends of the range count: 0 to 3 gives four copies, T0 with P0 up to T3 with P3.
    EXPECT_EQ(group->GetPages().size(), 4u);
    EXPECT_EQ(Shown(), "1000/1000");
    Click(*Component("T2"), {5.0f, 5.0f});
    EXPECT_EQ(Shown(), "0010/0010");
    EXPECT_FLOAT_EQ(mModel.mParams[kPage].mValue, 2.0f / 3.0f);
    // The aliases end with the group.
    EXPECT_EQ(mBuilder->GetContext().mStringConstants.at("$I"), "x");
}

// A group takes no part in MIDI learn, even on a learnable parameter: its tabs carry no
// controller label, are never offered to learn, and switch pages while learn is on.
TEST_F(TabbedGroupTest, ATabSwitchesItsPageWhileMidiLearnIsOn)
{
    // Has to be set before the build, so that the group is created on a parameter that is already
    // learnable.
    mModel.mParams[kPage].mMidiAssignable = true;
    auto& group = BuildGroup<Meridane::JuceMeridaneLib::TabbedGroupControlled>(
        R"(<tabbed_group title="G"><default param="5"/>)" + Controllers(4) + "</tabbed_group>");
    EXPECT_EQ(group.FindMidiAssignable(0)->GetLabel(), nullptr);
    EXPECT_EQ(Component("T0")->FindChildComponent("MidiCCLabel", false, -1), nullptr);
    group.FindMidiAssignable(0)->SetLearning(true);
    Click(*Component("T3"), {5.0f, 5.0f});
    EXPECT_EQ(Shown(), "0001/0001");
    EXPECT_EQ(mModel.mParams[kPage].mValue, 1.0f);
    // The same gesture as with learn off: one begin, one write, one end.
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"begin 5", "set 5 1 notify", "end 5"}));
}

TEST_F(TabbedGroupTest, OneToggleModeWithTwoItems)
{
    // One button serves two pages: "On" shows P0 and "Off" shows P1, the component_off page. The
    // parameter starts at 0, so P1 is visible first.
    auto& group = BuildGroup(R"(<tabbed_group title="G"><default param="6"/>
        <controller control="T0" component="P0" component_off="P1"/></tabbed_group>)");
    SignalJournal signals;
    signals.Void(group, "ChangeFinished");
    EXPECT_FALSE(Component("P0")->isVisible());
    EXPECT_TRUE(Component("P1")->isVisible());
    Click(*Component("T0"), {5.0f, 5.0f});
    EXPECT_TRUE(Component("P0")->isVisible());
    EXPECT_FALSE(Component("P1")->isVisible());
    EXPECT_EQ(mModel.mParams[kToggle].mValue, 1.0f);
    // A change from the host has to release the button as well as swap the pages.
    mModel.SetFromHost(kToggle, 0.0f);
    EXPECT_FALSE(Get<Button>("T0")->GetToggleState());
    EXPECT_TRUE(Component("P1")->isVisible());
    // Asks for at least one signal and leaves the number open.
    EXPECT_FALSE(signals.Take().empty());
}

TEST_F(TabbedGroupTest, TheResizableGroupFitsItsBaseComponent)
{
    auto& group = BuildGroup<ResizableTabbedGroup>(
        R"(<resizable_tabbed_group title="G" base-component="B" base-h="8" base-w="20">
           <default idx="0"/>)" +
        Controllers(4) + "</resizable_tabbed_group>");
    // Page height plus base-h: 30 + 8 = 38. The width stays at 100 although base-w is given, since
    // without resize-flags only the height is fitted.
    EXPECT_EQ(Component("B")->getHeight(), 38);
    EXPECT_EQ(Component("B")->getWidth(), 100);
    group.CallSlot<void(int)>("SetActive", 3);
    // P3 is 60 high, so 60 + 8 = 68.
    EXPECT_EQ(Component("B")->getHeight(), 68);

    TearDown();
    SetUp();
    auto& wide = BuildGroup<ResizableTabbedGroup>(
        R"(<resizable_tabbed_group title="G" base-component="B" base-w="20" resize-flags="1">)" +
        Controllers(4) + "</resizable_tabbed_group>");
    wide.CallSlot<void(int)>("SetActive", 1);
    // With resize-flags="1" the width is fitted instead: 100 + 20 = 120, and the height keeps the
    // 100 from the skin.
    EXPECT_EQ(Component("B")->getWidth(), 120);
    EXPECT_EQ(Component("B")->getHeight(), 100);

    // Without "base-h" the base adds nothing to the page's height; the group listens to its
    // pages, not to the base.
    TearDown();
    SetUp();
    auto& bare = BuildGroup<ResizableTabbedGroup>(
        R"(<resizable_tabbed_group title="G" base-component="B"><default idx="0"/>)" +
        Controllers(4) + "</resizable_tabbed_group>");
    EXPECT_EQ(Component("B")->getHeight(), 30);
    bare.CallSlot<void(int)>("SetActive", 2);
    EXPECT_EQ(Component("B")->getHeight(), 50);
    EXPECT_EQ(Component("B")->getWidth(), 100);
    EXPECT_FALSE(Component("B")->HasListener(&bare));
    EXPECT_TRUE(Component("P2")->HasListener(&bare));
}

TEST_F(TabbedGroupTest, ASlidingChangeEndsAfterTwelveTicks)
{
    auto& group = BuildGroup<SlidingTabbedGroupControlled>(
        R"(<sliding_tabbed_group title="G"><default param="5"/>)" + Controllers(4) +
        "</sliding_tabbed_group>");
    SignalJournal signals;
    signals.Int(group, "SwitchVisible");
    EXPECT_EQ(Shown().substr(0, 4), "1000");
    // The change starts a timer instead of swapping the pages at once. The test calls
    // timerCallback itself, so it does not wait for real time.
    mModel.SetFromHost(kPage, 1.0f);
    ASSERT_TRUE(group.isTimerRunning());
    // From page 0 to page 3 of 4 the short way is backwards.
    EXPECT_TRUE(group.GoesBackwards());
    // Runs one tick fewer than kSteps. Until the last tick both the old and the new page have to
    // stay visible.
    for (int tick = 1; tick < SlidingTabbedGroupControlled::kSteps; ++tick)
    {
        group.timerCallback();
        ASSERT_TRUE(group.isTimerRunning()) << tick;
        EXPECT_TRUE(Component("P0")->isVisible() && Component("P3")->isVisible());
    }
    // The switch is signalled when the slide ends, not when it starts.
    EXPECT_TRUE(signals.Take().empty());
    group.timerCallback();
    EXPECT_FALSE(group.isTimerRunning());
    EXPECT_EQ(Shown().substr(0, 4), "0001");
    // The skin places P3 at y = 20; the slide leaves it at the origin.
    EXPECT_EQ(Component("P3")->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"SwitchVisible:3"}));

    // Without a parameter a sliding group is a plain one.
    TearDown();
    SetUp();
    // The element is the same, but without a default param it yields a group that is not of the
    // controlled class.
    auto& plain = BuildGroup(R"(<sliding_tabbed_group title="G">)" + Controllers(2) +
                             "</sliding_tabbed_group>");
    EXPECT_EQ(dynamic_cast<SlidingTabbedGroupControlled*>(&plain), nullptr);
}

TEST_F(TabbedGroupTest, DescriptionErrors)
{
    struct Case
    {
        std::string mAction;
        unsigned int mOptions;
        const char* mError;
    };
    // The first two cases need the strict option. A single controller counts as two elements, on
    // and off, so a parameter with three items does not fit it either. A controller with
    // component_off puts the group in one-toggle mode, which rules out a second controller. A
    // default element with neither idx nor param leaves the index at -1.
    const Case cases[] = {
        {R"(<tabbed_group title="G"><default param="7"/>)" + Controllers(4) + "</tabbed_group>",
         SmartComponent::kOptionStrictParamNames,
         "There is no as many parameter id as buttons in the radio button comp: 4 param: 3"},
        {R"(<tabbed_group title="G"><default param="7"/>)" + Controllers(1) + "</tabbed_group>",
         SmartComponent::kOptionStrictParamNames,
         "Parameter used for tabbed group with 2 elements should have 2 items instead of 3"},
        {R"(<tabbed_group title="G"><controller control="P0"/></tabbed_group>)", 0,
         "Controller (P0) on group G should be a toggle button"},
        {R"(<tabbed_group title="G"><controller component="P0"/></tabbed_group>)", 0,
         "Attribute (control) required not defined"},
        {R"(<tabbed_group title="G"><controller control="T0" component_off="P1"/>
            <controller control="T1"/></tabbed_group>)",
         0,
         "Cannot add another connection when using a tabbed group controlled by one toggle for "
         "component G"},
        {R"(<tabbed_group title="G">)" + Controllers(2) + R"(<default/></tabbed_group>)", 0,
         "Idx -1 not valid for tabbed button group G"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAction);
        TearDown();
        SetUp();
        // The options have to be in place before Build, because the item count is checked while
        // building.
        mBuilder->SetOptions(c.mOptions);
        EXPECT_FALSE(Build(Skin(kComponents, "", c.mAction)));
        // mError is only a part of the message, so text around it may change freely.
        EXPECT_NE(BuildError().find(c.mError), std::string::npos) << BuildError();
    }
    // Without the strict option the item count is not checked.
    TearDown();
    SetUp();
    EXPECT_TRUE(Build(Skin(kComponents, "",
                           R"(<tabbed_group title="G"><default param="7"/>)" + Controllers(4) +
                               "</tabbed_group>")))
        << LogText();
}

}  // namespace
