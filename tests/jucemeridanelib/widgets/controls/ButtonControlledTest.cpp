// The parameter-bound buttons built from their elements over the fake model: a switch writes
// its state values inside one gesture and follows the parameter (discrete items, invert, the
// fade-out reset), a circular button steps through the items and wraps, MIDI learn comes first.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/ButtonControlled.h"
#include "jucemeridanelib/widgets/controls/CircularButton.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::ButtonControlled;
using Meridane::JuceMeridaneLib::CircularButton;
using Meridane::JuceMeridaneLib::ParamId;

// Builds parameter-bound buttons over a fake model and checks both directions of the binding: what
// a press or slot writes, and what a change from the host shows. SetUp puts three parameters into
// the model, and the ids below must agree with the param attributes written out in the elements.
// BuildOne then makes one widget titled "B" and empties the model's log, so that the entries read
// later come from the actions of the test. Table tests call TearDown and SetUp by hand to give
// each case a fresh model.
constexpr ParamId kSwitch = 5;
constexpr ParamId kFour = 6;
constexpr ParamId kLevel = 7;

class ButtonControlledTest : public WidgetBuilderTest
{
protected:
    // The base set-up runs first, then the parameters go in ahead of any build. The item list
    // decides how a parameter is read: the four items of kFour lie at 0, 1/3, 2/3 and 1, while
    // kLevel has no items and is continuous.
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mModel.mParams[kSwitch] = FakeParameter("Switch", 0.0f, 0.0f, {"Off", "On"});
        mModel.mParams[kFour] = FakeParameter("Four", 0.0f, 0.0f, {"a", "b", "c", "d"});
        mModel.mParams[kLevel] = FakeParameter("Level", 0.0f, 0.0f);
    }

    // The element must carry title="B", as the widget is looked up by that name. Emptying the log
    // comes last, after the build, so that exact comparisons of the log leave out anything the
    // build wrote.
    template <typename Widget>
    Widget& BuildOne(const std::string& element)
    {
        BuildOrFail(element);
        Widget* widget = Get<Widget>("B");
        EXPECT_NE(widget, nullptr) << LogText();
        mModel.TakeLog();
        return *widget;
    }

    float Value(ParamId id) const { return mModel.mParams.at(id).mValue; }
};

TEST_F(ButtonControlledTest, ASwitchWritesItsStateValuesInsideOneGesture)
{
    auto& button = BuildOne<ButtonControlled>(
        R"(<buttoncontrolled title="B" param="5" x="0" y="0" w="40" h="20" bg-color="FF202020"/>)");
    Click(button, {20.0f, 10.0f});
    EXPECT_TRUE(button.GetToggleState());
    // The whole log is compared, so order counts: the learn entry precedes the gesture, and the
    // value is set between begin and end.
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"learn 5 0", "begin 5", "set 5 1 notify", "end 5"}));
    Click(button, {20.0f, 10.0f});
    EXPECT_FALSE(button.GetToggleState());
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"learn 5 0", "begin 5", "set 5 0 notify", "end 5"}));
    // A slot switches it and writes too; the value already held is not written again.
    button.CallSlot<void()>("SwitchOn");
    button.CallSlot<void()>("SwitchOn");
    // There is no learn entry here, since a slot call does not come from the mouse. The second
    // SwitchOn adds nothing, not even an empty gesture.
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"begin 5", "set 5 1 notify", "end 5"}));
}

TEST_F(ButtonControlledTest, TheButtonFollowsItsParameter)
{
    struct Case
    {
        const char* mAttributes;
        ParamId mParam;
        float mValue;
        bool mOn;
    };
    // On does not require the value 1: the continuous parameter is on at 0.2 already, and invert
    // swaps the result. With items the state is a match and not a threshold, so 1.0, which is item
    // 3, is off although it lies above the on item.
    const Case cases[] = {
        {R"(param="7")", kLevel, 0.0f, false},
        {R"(param="7")", kLevel, 0.2f, true},
        {R"(param="7" invert="1")", kLevel, 1.0f, false},
        {R"(param="7" invert="1")", kLevel, 0.0f, true},
        // State-on 0.5 over 4 items: on only at the item of 0.5 (index 2).
        {R"(param="6" state-on-value="0.5")", kFour, 2.0f / 3.0f, true},
        {R"(param="6" state-on-value="0.5")", kFour, 1.0f / 3.0f, false},
        {R"(param="6" state-on-value="0.5")", kFour, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " at " + std::to_string(c.mValue));
        // The framework calls SetUp and TearDown once around the whole test, so each case tears
        // down what is there before it sets up again, which keeps the calls paired.
        TearDown();
        SetUp();
        auto& button =
            BuildOne<ButtonControlled>(std::string(R"(<buttoncontrolled title="B" )") +
                                       c.mAttributes + R"( x="0" y="0" w="40" h="20"/>)");
        mModel.SetFromHost(c.mParam, c.mValue);
        EXPECT_EQ(button.GetToggleState(), c.mOn);
        // Following the parameter writes nothing back.
        EXPECT_TRUE(mModel.TakeLog().empty());
    }
}

TEST_F(ButtonControlledTest, InvertedItWritesTheOtherValue)
{
    // Set before the build, so the button has to take its first state from the parameter. 0.5 is
    // the on value, and inverted it reads as off.
    mModel.mParams[kLevel].mValue = 0.5f;
    auto& button = BuildOne<ButtonControlled>(R"(<buttoncontrolled title="B" param="7"
        state-on-value="0.5" invert="1" x="0" y="0" w="40" h="20" bg-color="FF202020"/>)");
    EXPECT_FALSE(button.GetToggleState());
    Click(button, {20.0f, 10.0f});
    EXPECT_TRUE(button.GetToggleState());
    // Inverted, going on writes 0 and going off writes the state-on value, 0.5, which is where the
    // parameter started.
    EXPECT_EQ(Value(kLevel), 0.0f);
    Click(button, {20.0f, 10.0f});
    EXPECT_EQ(Value(kLevel), 0.5f);
}

TEST_F(ButtonControlledTest, TheParameterGoingOffFadesTheButtonOut)
{
    auto& button = BuildOne<ButtonControlled>(R"(<buttoncontrolled title="B" param="7"
        automatic-reset-ms="40" x="0" y="0" w="40" h="20"/>)");
    mModel.SetFromHost(kLevel, 1.0f);
    EXPECT_TRUE(button.GetToggleState());
    mModel.SetFromHost(kLevel, 0.0f);
    // The parameter is already at 0, but the button stays on until the fade has run its course.
    EXPECT_TRUE(button.GetToggleState());
    ASSERT_TRUE(button.GetResetTimer().isTimerRunning());
    // The callbacks are called by hand, so the steps do not depend on real time. The first lowers
    // the alpha, the second still leaves the button on, and the third switches it off and restores
    // full alpha.
    button.GetResetTimer().timerCallback();
    EXPECT_NEAR(button.getAlpha(), 0.75f, 0.01f);
    button.GetResetTimer().timerCallback();
    EXPECT_TRUE(button.GetToggleState());
    button.GetResetTimer().timerCallback();
    EXPECT_FALSE(button.GetToggleState());
    EXPECT_FLOAT_EQ(button.getAlpha(), 1.0f);
    // The fade is the look only: nothing written.
    EXPECT_TRUE(mModel.TakeLog().empty());
    button.GetResetTimer().stopTimer();
}

TEST_F(ButtonControlledTest, ACircularButtonStepsAndWraps)
{
    struct Case
    {
        const char* mStep;
        float mStart;
        float mExpected;
    };
    // An item's value is its index divided by 3, the last index. Stepping back from item 0 gives
    // -1, and since -1 % 4 is -1 in C++, a bare remainder would not reach item 3.
    const Case cases[] = {
        {"", 1.0f, 0.0f},                    // the last item wraps to the first
        {"", 0.0f, 1.0f / 3.0f},             // one item on
        {R"(step="-1")", 0.0f, 1.0f},        // one back from the first is the last
        {R"(step="6")", 1.0f / 3.0f, 1.0f},  // 1 + 6 = 7, item 3 of 4
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mStep);
        TearDown();
        SetUp();
        mModel.mParams[kFour].mValue = c.mStart;
        auto& button = BuildOne<CircularButton>(
            std::string(R"(<circularbutton title="B" param="6" )") + c.mStep +
            R"( x="0" y="0" w="40" h="20" bg-color="FF202020"/>)");
        // Press and release are sent separately, so that the pressed look can be checked between
        // them.
        button.mouseDown(MouseEventAt(button, {20.0f, 10.0f}, kLeftButton));
        EXPECT_TRUE(button.GetToggleState());  // looks pressed while held
        button.mouseUp(MouseEventAt(button, {20.0f, 10.0f}));
        EXPECT_FALSE(button.GetToggleState());
        EXPECT_NEAR(Value(kFour), c.mExpected, 1e-6f);
        const std::vector<std::string> log = mModel.TakeLog();
        // Press and release together make one gesture. Counting the entries leaves open at which
        // of the two the value is written.
        EXPECT_EQ(std::count(log.begin(), log.end(), "begin 6"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "end 6"), 1);
    }
}

TEST_F(ButtonControlledTest, ACircularButtonOverAContinuousParameterOnlyLogs)
{
    auto& button = BuildOne<CircularButton>(
        R"(<circularbutton title="B" param="7" x="0" y="0" w="40" h="20" bg-color="FF202020"/>)");
    Click(button, {20.0f, 10.0f});
    EXPECT_EQ(Value(kLevel), 0.0f);
    EXPECT_TRUE(Logged("Parameter is not discrete for circular button"));
}

TEST_F(ButtonControlledTest, InAMidiLearnStateAPressChangesNothing)
{
    // Made assignable before the build, because the test then fetches the button's assignable at
    // index 0 and uses it directly.
    mModel.mParams[kSwitch].mMidiAssignable = true;
    auto& button = BuildOne<ButtonControlled>(
        R"(<buttoncontrolled title="B" param="5" x="0" y="0" w="40" h="20" bg-color="FF202020"/>)");
    button.FindMidiAssignable(0)->SetLearning(true);
    button.mouseDown(MouseEventAt(button, {20.0f, 10.0f}, kRightButton));
    button.mouseUp(MouseEventAt(button, {20.0f, 10.0f}));
    EXPECT_FALSE(button.GetToggleState());
    // The comparison is of the full log: the press leaves its learn entry, with 1 where an
    // ordinary click has 0, and no gesture follows.
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"learn 5 1"}));
}

}  // namespace
