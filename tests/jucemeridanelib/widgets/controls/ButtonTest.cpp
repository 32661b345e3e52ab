// Button built from its elements: the signal sequences of the mouse, the slots, the alpha hit
// test, the state look painted into images and the icon layout with the shipped fonts.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"

namespace {

using Meridane::JuceMeridaneLib::Button;
using namespace TarnixTest;

// Builds buttons from their elements and checks what they signal, where they can be hit and what
// they paint. The gesture and slot tests go through BuildButton, which journals four signals in
// mSignals and adds mListener, whose events land in mEvents; they take the listener off again
// while the button still exists. The other tests build their elements directly, often several at
// once, and look them up by title. Where a look depends on the state, the test changes the state
// first and then paints a new image.
class ButtonTest : public WidgetBuilderTest
{
protected:
    // A 40 x 20 button "B" with the extra attributes, journaled.
    Button& BuildButton(const std::string& attributes, const std::string& element = "button")
    {
        // The extra attributes follow the fixed ones in the same tag. XML does not allow an
        // attribute twice, so a caller must not pass title, x, y, w, h or bg-color again.
        BuildOrFail("<" + element +
                    R"( title="B" x="10" y="10" w="40" h="20" bg-color="FF303030" )" + attributes +
                    "/>");
        Button* button = Get<Button>("B");
        EXPECT_NE(button, nullptr);
        // Connected after the build, so signals sent while the button is being made are not
        // journaled. All four share one journal, which therefore also shows their order.
        mSignals.Int(*button, "ToggleStateChanged");
        mSignals.Void(*button, "ToggleOn");
        mSignals.Void(*button, "ToggleOff");
        mSignals.Int(*button, "ToggleStatus");
        button->AddListener(&mListener);
        return *button;
    }

    SignalJournal mSignals;
    std::vector<std::string> mEvents;
    // Declared after mEvents because it is constructed with it, and members are constructed in the
    // order of their declaration.
    RecordingListener mListener{"L", mEvents};
};

TEST_F(ButtonTest, MouseGesturesGiveTheSignalsAndClicksOfTheirKind)
{
    // A real change of state gives three signals in this order: the change, its on or off form,
    // then the status.
    const std::vector<std::string> on = {"ToggleStateChanged:1", "ToggleOn", "ToggleStatus:1"};
    const std::vector<std::string> off = {"ToggleStateChanged:0", "ToggleOff", "ToggleStatus:0"};
    struct Step
    {
        const char* mGesture;  // "down", "up", "up-outside"
        std::vector<std::string> mSignals;
        // Whether the listener hears a click in this step, which is separate from the signals: a
        // momentary button going off at the release signals but gives no click.
        bool mClicked;
        bool mStateAfter;
    };
    struct Case
    {
        const char* mAttributes;
        std::vector<Step> mSteps;
    };
    // Each case is a sequence on one button, so a step starts from the state the step before it
    // left. In the first case the second release switches off because the first one switched on.
    const std::vector<Case> cases = {
        // A toggle button changes at each release over it.
        {"",
         {{"down", {}, false, false},
          {"up", on, true, true},
          {"down", {}, false, true},
          {"up", off, true, false}}},
        // Released away from it: nothing changes and nobody hears a click.
        {"", {{"down", {}, false, false}, {"up-outside", {}, false, false}}},
        // Momentary: on while pressed, the click heard at the press.
        {R"(monostable="1")", {{"down", on, true, true}, {"up", off, false, false}}},
        // Momentary without trigger at the press never goes on; the release reports its state.
        {R"(monostable="1" istrigonmousedown="0")",
         {{"down", {}, false, false}, {"up", {"ToggleStatus:0"}, true, false}}},
        // A toggle triggered at the press toggles there only.
        {R"(istrigonmousedown="1")",
         {{"down", on, true, true}, {"up", {}, false, true}, {"down", off, true, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        TearDown();
        SetUp();
        // The journal and the event list belong to the fixture object and outlive a TearDown and
        // SetUp, so they are emptied here for the new case.
        mSignals.mEntries.clear();
        mEvents.clear();
        Button& button = BuildButton(c.mAttributes);
        for (const Step& step : c.mSteps)
        {
            SCOPED_TRACE(step.mGesture);
            // Clicks are counted per step, so the events of the step before must go. The signals
            // need no such line, as Take empties their journal.
            mEvents.clear();
            const std::string gesture = step.mGesture;
            // Both kinds of release carry the press point (20, 10). They differ in where they end:
            // x = 20 is over the button, x = 60 is beyond its width of 40.
            if (gesture == "down")
                button.mouseDown(MouseEventAt(button, {20.0f, 10.0f}, kLeftButton));
            else
                button.mouseUp(MouseEventAt(button, {gesture == "up" ? 20.0f : 60.0f, 10.0f}, {},
                                            {20.0f, 10.0f}));
            EXPECT_EQ(mSignals.Take(), step.mSignals);
            // The click entries are picked out by name, so other events the listener may record do
            // not disturb the count.
            EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "clicked:B"),
                      step.mClicked ? 1 : 0);
            EXPECT_EQ(button.GetToggleState(), step.mStateAfter);
        }
        // Taken off before the next round's TearDown, while the reference to the button is still
        // valid.
        button.RemoveListener(&mListener);
    }
}

TEST_F(ButtonTest, SlotsSwitchTheStateAndAnUnchangedStateGivesOnlyItsStatus)
{
    Button& button = BuildButton("");
    button.CallSlot<void()>("SwitchOn");
    EXPECT_EQ(mSignals.Take(),
              (std::vector<std::string>{"ToggleStateChanged:1", "ToggleOn", "ToggleStatus:1"}));
    // Any non-zero value would do to ask for on, and the status reports 1, not the 5 passed in.
    // The button is on already, so the change signals stay away.
    button.CallSlot<void(int)>("ChangeToggleState", 5);
    EXPECT_EQ(mSignals.Take(), (std::vector<std::string>{"ToggleStatus:1"}));
    button.CallSlot<void()>("InverseToggleState");
    EXPECT_FALSE(button.GetToggleState());
    // The button is off by now, so this call adds a lone status. The journal below holds four
    // entries: three from the inversion and one from here.
    button.SetToggleState(false);
    EXPECT_EQ(mSignals.Take(), (std::vector<std::string>{"ToggleStateChanged:0", "ToggleOff",
                                                         "ToggleStatus:0", "ToggleStatus:0"}));
    button.RemoveListener(&mListener);
}

TEST_F(ButtonTest, StateImagesComeFromThePathPrefixAndShapeTheHitArea)
{
    // 20 x 10 pictures whose left half is almost transparent (alpha 40 of 255).
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    // 0x28 is 40, and 40 / 255 is about 0.157. That is too faint for the default threshold, so
    // "Hover" misses at (3, 5), but it is above the 0.1 of "Low", which hits in the same half.
    picture.clear({0, 0, 10, 10}, juce::Colour(0x28FF0000u));
    picture.clear({10, 0, 10, 10}, juce::Colour(0xFFFF0000u));
    for (const char* name : {"ledOn.png", "ledOff.png", "ledHoverOn.png", "ledHoverOff.png"})
        ASSERT_TRUE(WritePng(mFolder / name, picture));

    // The prefix "led" is completed with On, Off, HoverOn and HoverOff to find the four files
    // written above. The first three buttons give no size.
    BuildOrFail(R"(<button title="Hover" x="0" y="0" img-path="led"/>
                   <button title="Plain" x="0" y="20" img-path="led" no-hover-img="1"/>
                   <button title="Loose" x="0" y="40" img-path="led" alpha-hit-test="0"/>
                   <button title="Low" x="0" y="60" w="40" h="20" img-path="led"
                           alpha-hit-test-threshold="0.1"/>)");
    // Reduces each entry to its attribute and bare file name, so the expectations do not depend on
    // the folder the pictures were written to. The order of the entries is kept and compared.
    auto paths = [&](const char* name) {
        std::vector<std::string> found;
        for (const auto& entry : Component(name)->GetImageEntries())
            found.push_back(entry.mName + "=" +
                            juce::File(entry.mPath).getFileName().toStdString());
        return found;
    };
    EXPECT_EQ(paths("Hover"), (std::vector<std::string>{"img-on=ledOn.png", "img-off=ledOff.png",
                                                        "img-hover-on=ledHoverOn.png",
                                                        "img-hover-off=ledHoverOff.png"}));
    // Without hover pictures the hover entries still exist, but point to the ordinary pictures of
    // the same state.
    EXPECT_EQ(paths("Plain"),
              (std::vector<std::string>{"img-on=ledOn.png", "img-off=ledOff.png",
                                        "img-hover-on=ledOn.png", "img-hover-off=ledOff.png"}));
    // The size comes from the on picture.
    EXPECT_EQ(Component("Hover")->getBounds(), juce::Rectangle<int>(0, 0, 20, 10));

    EXPECT_FALSE(Component("Hover")->hitTest(3, 5));
    EXPECT_TRUE(Component("Hover")->hitTest(15, 5));
    EXPECT_TRUE(Component("Loose")->hitTest(3, 5));
    // The point is scaled to the picture: (10, 10) of 40 x 20 is (5, 5) of the picture.
    EXPECT_TRUE(Component("Low")->hitTest(10, 10));
}

TEST_F(ButtonTest, WithoutImagesOnlyAVisibleBackgroundHits)
{
    // With no picture there is no alpha to test, so the background decides. Apart from title and
    // place, the two buttons differ just in bg-color.
    BuildOrFail(R"(<button title="Solid" x="0" y="0" w="20" h="20" bg-color="FF202020"/>
                   <button title="Clear" x="0" y="20" w="20" h="20"/>)");
    EXPECT_TRUE(Component("Solid")->hitTest(5, 5));
    EXPECT_FALSE(Component("Clear")->hitTest(5, 5));
}

TEST_F(ButtonTest, DescriptionErrorsNameTheirCause)
{
    // Each element breaks one rule. Transparent white is refused as a colour because it is the
    // default value, so it could not be told from an attribute left out.
    const ErrorCase cases[] = {
        {R"(<button title="B" bg-active-color="0x00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute bg-active-color on component "
         "buttonas it is the default value(Meridane::JuceMeridaneLib::Button::GetToggleAttribute"},
        {R"(<icon-button title="B" icon-margin="2" icon-margin-after="3"/>)",
         "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set."},
        {R"(<button title="B" img-on="missing.png"/>)",
         "Can't find image for button B(jucemeridanelib/widgets/Button"},
        {R"(<button title="B" monostable="yes"/>)",
         "Invalid argument for attribute monostable in node button: required 0 or 1"},
        {R"(<icon-button title="B" icon-fontsize="big"/>)", "invalid stof argument"},
    };
    ExpectBuildErrors(cases);
}

TEST_F(ButtonTest, TheStatePaintsItsBackgroundTextAndColours)
{
    BuildOrFail(R"(<button title="B" x="0" y="0" w="60" h="20" bg-color="FF303030"
                           bg-active-color="FF4FC3F7" text="Off" text-active="On"
                           text-color="FFC0C0C0" text-color-active="FF101010"/>)");
    Button& button = *Get<Button>("B");
    const juce::Colour panel(0xFF303030u);
    const juce::Colour accent(0xFF4FC3F7u);

    juce::Image image = PaintComponent(button);
    // The pixel (2, 2) lies near the corner, away from the text in the middle, so it shows the
    // background alone.
    EXPECT_TRUE(ColourNear(image.getPixelAt(2, 2), panel));
    EXPECT_EQ(button.GetText(), "Off");

    Click(button, {30.0f, 10.0f});
    // An image holds the look of one moment, so the button is painted again after each change of
    // state.
    image = PaintComponent(button);
    EXPECT_TRUE(ColourNear(image.getPixelAt(2, 2), accent));
    EXPECT_EQ(button.GetText(), "On");
    // The accent's brightness is 0xF7 / 255, about 0.97, and the text's is 0x10 / 255, about 0.06.
    // The limit of 0.3 used below therefore counts text pixels and leaves the background out.
    EXPECT_EQ(button.GetTextColour(), juce::Colour(0xFF101010u));
    // Dark text over the accent: some pixels of the middle are near the text colour.
    EXPECT_GT(CountPixels(image, {10, 4, 40, 12},
                          [](juce::Colour c) { return c.getBrightness() < 0.3f; }),
              5);

    Click(button, {30.0f, 10.0f});
    EXPECT_EQ(button.GetText(), "Off");
    EXPECT_EQ(button.GetTextColour(), juce::Colour(0xFFC0C0C0u));

    // Disabled, the disabled colour covers it; enabled again, the look comes back.
    button.setEnabled(false);
    image = PaintComponent(button);
    EXPECT_FALSE(ColourNear(image.getPixelAt(2, 2), panel, 8));
    button.setEnabled(true);
    image = PaintComponent(button);
    EXPECT_TRUE(ColourNear(image.getPixelAt(2, 2), panel));
}

TEST_F(ButtonTest, IconsAreLaidOutWithTheShippedFonts)
{
    // U+F001 of Font Awesome, 16 pixels high, beside, above and without a text.
    BuildOrFail(R"(<icon-button title="Beside" x="0" y="0" w="100" h="30" icon-text="&#xF001;"
                                icon-fontsize="16" text="Play" text-color="FFFFFFFF"/>
                   <icon-button title="Above" x="0" y="40" w="100" h="60" icon-text="&#xF001;"
                                icon-fontsize="16" text="Play" vertical-icon="1"
                                text-color="FFFFFFFF"/>
                   <icon-button title="Alone" x="0" y="110" w="100" h="30" icon-text="&#xF001;"
                                icon-fontsize="16" text-color="FFFFFFFF"/>
                   <icon-button title="After" x="0" y="150" w="100" h="30" icon-text="&#xF001;"
                                icon-fontsize="16" text="Play" text-before-icon="1"
                                icon-margin="4" text-color="FFFFFFFF"/>)");
    Button& beside = *Get<Button>("Beside");
    EXPECT_EQ(beside.GetIcon().mFontName, "fontawesome-webfont.ttf");
    // The glyph's width comes from the font, so it is measured here and not written down: the box
    // beside a text is the glyph plus 8. The expectations below are built on iw, hence the asserts
    // that it is plausible.
    const int iw = beside.GetIcon().mIconBox.getWidth() - 8;
    ASSERT_GT(iw, 8);
    ASSERT_LT(iw, 30);
    EXPECT_EQ(beside.GetIcon().mIconBox, juce::Rectangle<int>(0, 0, iw + 8, 30));
    // The text starts 8 pixels after the end of the box: iw + 8 + 8.
    EXPECT_EQ(beside.GetTextLeft(), iw + 16);

    const auto& above = Get<Button>("Above")->GetIcon().mIconBox;
    // Above its text the icon is centred and its box is the bare glyph width, without the 8 added
    // beside a text. For a glyph 14 wide, x would be (100 - 14) / 2 = 43.
    EXPECT_EQ(above, juce::Rectangle<int>((100 - iw) / 2, 6, iw, 30));
    EXPECT_EQ(Get<Button>("Alone")->GetIcon().mIconBox,
              juce::Rectangle<int>((100 - iw) / 2, 0, iw, 30));
    // The text first, the icon at the right edge less its margin.
    EXPECT_EQ(Get<Button>("After")->GetIcon().mIconBox,
              juce::Rectangle<int>(100 - iw - 4, 0, iw, 30));

    // The glyph is painted inside its box: white pixels there, none left of the text elsewhere.
    const juce::Image image = PaintComponent(beside);
    // Glyph and text are both white, so one test serves for both. The second area starts at the
    // text, iw + 16, and is 84 - iw wide, which ends it exactly at the button's width of 100.
    auto white = [](juce::Colour c) { return c.getBrightness() > 0.8f; };
    EXPECT_GT(CountPixels(image, beside.GetIcon().mIconBox, white), 10);
    EXPECT_GT(CountPixels(image, {iw + 16, 0, 84 - iw, 30}, white), 10);
    // Resizing keeps the font a fraction of the width.
    beside.setSize(200, 60);
    // A font of 16 at a width of 100 is a fraction of 0.16, and 0.16 * 200 gives 32.
    EXPECT_NEAR(beside.GetIcon().mFont.getHeight(), 32.0f, 0.01f);
}

TEST_F(ButtonTest, TextActiveOfAnIconButtonSwapsTheGlyph)
{
    // There is no text attribute, so text-active can be seen to act on the glyph: the text stays
    // empty in the active state too.
    BuildOrFail(R"(<icon-button title="B" x="0" y="0" w="40" h="30" icon-text="&#xF04B;"
                                text-active="&#xF04C;" icon-fontsize="14"/>)");
    Button& button = *Get<Button>("B");
    Click(button, {20.0f, 15.0f});
    // GetIcon gives the glyph as UTF-8: U+F04C is the bytes EF 81 8C, and U+F04B, which returns
    // with the second click, ends in 8B.
    EXPECT_EQ(button.GetIcon().mIconText, "\xEF\x81\x8C");
    EXPECT_TRUE(button.GetText().empty());
    Click(button, {20.0f, 15.0f});
    EXPECT_EQ(button.GetIcon().mIconText, "\xEF\x81\x8B");
}

}  // namespace
