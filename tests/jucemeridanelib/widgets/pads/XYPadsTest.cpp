/*
 * Checks controls that turn a position into an x and a y value: a joystick, a vocal filter pad, a
 * pin inside that pad and a plain pad with draggable dots. The first three are built from markup
 * and write to model parameters, with y growing upwards, and their drags must leave one begin and
 * end pair per parameter. The plain pad is created directly and has no model, so its geometry is
 * checked on its own. Tests that loop over cases rebuild the fixture where leftover values would
 * disturb the next row.
 */
#include "jucemeridanelib/widgets/pads/Joystick.h"
#include "jucemeridanelib/widgets/pads/MeridaneXYController.h"
#include "jucemeridanelib/widgets/pads/VocalFilterComponentXY.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;

// Two parameters (ids 1 and 2, x and y) and strips of 8 x 8 frames stacked vertically, each
// frame filled with its own colour: joy_49.png (7 x 7) and pad.png (16 frames, counted by
// "image-nb").
class XYPadsTest : public WidgetBuilderTest
{
protected:
    // The base set-up comes first because the model and the folder used below belong to it. The
    // flag for MIDI learn is read here, so a test that wants a learnable parameter must set it
    // before calling this. The defaults differ from the starting value 0.5, which makes a reset
    // visible.
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mModel.AddContinuous(1, "X", 0.5f).mMidiAssignable = mLearnable;
        mModel.AddContinuous(2, "Y", 0.5f);
        mModel.mParams[1].mDefault = 0.8f;
        mModel.mParams[2].mDefault = 0.4f;
        WriteStrip("joy_49.png", 49);
        WriteStrip("pad.png", 16);
        WriteStrip("ten.png", 10);
        // The strips are written to the folder "1x", and this name is what __SIZE__ in the
        // markup's image paths has to resolve to.
        Meridane::CSingleton<Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance()
            ->SetImageSizeName("1x");
    }
    // Frames count from 1 and are spread over the hue circle without reaching its end, so no two
    // frames of a strip share a colour. Of 16 frames, number 1 has hue 0 and number 9 has hue 0.5.
    static juce::Colour Frame(int frame, int count)
    {
        return juce::Colour::fromHSV(static_cast<float>(frame - 1) / static_cast<float>(count),
                                     0.8f, 0.9f, 1.0f);
    }
    // Frame n occupies the 8 rows from (n - 1) * 8. A failed write ends this helper with a
    // recorded failure, but the caller carries on.
    void WriteStrip(const std::string& name, int count)
    {
        juce::Image strip(juce::Image::ARGB, 8, 8 * count, true);
        for (int frame = 1; frame <= count; ++frame)
            strip.clear({0, (frame - 1) * 8, 8, 8}, Frame(frame, count));
        ASSERT_TRUE(WritePng(mFolder / ("1x/" + name), strip));
    }
    // The attributes are spliced into the opening tag, so an empty string gives a joystick without
    // a picture. Parameter 1 is x and parameter 2 is y, in the order they are listed.
    Joystick& BuildJoystick(const std::string& attributes)
    {
        BuildOrFail(R"(<joystick title="J" x="0" y="0" w="100" h="100" )" + attributes +
                    R"(><multiple_params param="1"/><multiple_params param="2"/></joystick>)");
        Joystick* joystick = Get<Joystick>("J");
        EXPECT_NE(joystick, nullptr);
        return *joystick;
    }
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
    bool mLearnable = false;
};

TEST_F(XYPadsTest, JoystickFramesFollowTheValuesOnStraightAndTurnedAxes)
{
    struct Case
    {
        const char* mAttributes;
        float mX;
        float mY;
        int mFrame;
    };
    // Frames are numbered along rows from the top left. The values 0.3 and 0.6 on 4 x 4 frames
    // give column round(0.3 * 3) = 1 and row round(0.4 * 3) = 1, so frame 1 * 4 + 1 + 1 = 6.
    // Turned, 0.2 and 0.4 lie at about 0.22 across and 0.64 down, which gives column 1, row 2 and
    // frame 10. Ten frames fill a 3 x 3 square, so the last corner is frame 9 and the tenth is not
    // reached.
    const Case cases[] = {
        {R"(image="__SIZE__/joy_49.png")", 0.0f, 1.0f, 1},
        {R"(image="__SIZE__/joy_49.png")", 1.0f, 0.0f, 49},
        {R"(image="__SIZE__/pad.png" image-nb="16")", 1.0f, 0.0f, 16},
        {R"(image="__SIZE__/pad.png" image-nb="16")", 0.0f, 1.0f, 1},
        {R"(image="__SIZE__/pad.png" image-nb="16")", 0.3f, 0.6f, 6},
        // Turned axes: the centre stays in the middle frame; the picture's columns and rows
        // follow the diagonals.
        {R"(image="__SIZE__/pad.png" image-nb="16" rotate="1")", 0.5f, 0.5f, 11},
        {R"(image="__SIZE__/pad.png" image-nb="16" rotate="1")", 0.9f, 0.7f, 8},
        {R"(image="__SIZE__/pad.png" image-nb="16" rotate="1")", 0.2f, 0.4f, 10},
        {R"(image="__SIZE__/pad.png" image-nb="16" rotate="1")", 0.8f, 0.1f, 2},
        {R"(image="__SIZE__/ten.png" image-nb="10")", 1.0f, 0.0f, 9},
        {"", 0.7f, 0.2f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " " + std::to_string(c.mX) + "," +
                     std::to_string(c.mY));
        // Starting over puts both parameters back to 0.5 and removes the joystick of the previous
        // row.
        TearDown();
        SetUp();
        Joystick& joystick = BuildJoystick(c.mAttributes);
        mModel.SetFromHost(1, c.mX);
        mModel.SetFromHost(2, c.mY);
        EXPECT_EQ(joystick.GetCurrentFrame(), c.mFrame);
        EXPECT_EQ(joystick.getWidth(), 100);
        // Painting is compared for straight axes with a picture; the turned rows and the one
        // without an image are judged by their frame number alone.
        if (std::string(c.mAttributes).find("rotate") == std::string::npos &&
            std::string(c.mAttributes).find("image") != std::string::npos)
        {
            const juce::Image image = PaintComponent(joystick, 1.0f);
            const int count =
                std::string(c.mAttributes).find("joy_49") != std::string::npos
                    ? 49
                    : (std::string(c.mAttributes).find("ten") != std::string::npos ? 10 : 16);
            // Neighbouring frames of the 49 differ by at least about 11 levels in some channel, so
            // a tolerance of 8 still tells them apart.
            EXPECT_TRUE(ColourNear(image.getPixelAt(50, 50), Frame(c.mFrame, count), 8));
        }
    }
    // A refresh that keeps the frame does not repaint.
    TearDown();
    SetUp();
    Joystick& joystick = BuildJoystick(R"(image="__SIZE__/pad.png" image-nb="16")");
    // The count is taken after building, so it covers just the two host changes. On 4 columns 0.5
    // and 0.51 both round to column 2 (1.5 and 1.53), while 0.9 gives 2.7 and moves to column 3.
    const int repaints = joystick.GetRepaintCount();
    mModel.SetFromHost(1, 0.51f);
    EXPECT_EQ(joystick.GetRepaintCount(), repaints);
    mModel.SetFromHost(1, 0.9f);
    EXPECT_EQ(joystick.GetRepaintCount(), repaints + 1);
}

TEST_F(XYPadsTest, JoystickRefusesBadAttributes)
{
    // The first name carries no number, so the frame count must come from "image-nb". The last one
    // does carry a number, which gets it past that check and on to the search for the file itself.
    const ErrorCase cases[] = {
        {R"(<joystick title="J" image="__SIZE__/joystick.png"><multiple_params param="1"/>
            <multiple_params param="2"/></joystick>)",
         "Attribute (image-nb) required not defined"},
        {R"(<joystick title="J" mapping-min="0"><multiple_params param="1"/>
            <multiple_params param="2"/></joystick>)",
         "Attribute (mapping-max) required not defined"},
        {R"(<joystick title="J" rotate="2"><multiple_params param="1"/>
            <multiple_params param="2"/></joystick>)",
         "Invalid argument for attribute rotate in node joystick: required 0 or 1"},
        {R"(<joystick title="J" image="__SIZE__/none_9.png"><multiple_params param="1"/>
            <multiple_params param="2"/></joystick>)",
         "Can't find image __SIZE__/none_9.png for joystick J"},
    };
    ExpectBuildErrors(cases);
    // The number is read after the underscore, with or without an extension and with letters
    // following it. A dot in a folder name does not disturb it, and a name without a number gives
    // 0, which is what makes "image-nb" required.
    EXPECT_EQ(Joystick::FrameCountFromPath("a/b.c/joy_49"), 49);
    EXPECT_EQ(Joystick::FrameCountFromPath("skin/knob_64px.png"), 64);
    EXPECT_EQ(Joystick::FrameCountFromPath("skin/joystick.png"), 0);
}

// The joystick moves by the distance dragged and not to the place pressed: 250 px cover the whole
// range, so 25 px add 0.1. Dragging up raises y. A distance of 400 px would be 1.6 of the range
// and stops at the end of it.
TEST_F(XYPadsTest, JoystickDragsRelativelyInOneBracketPerParameter)
{
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        juce::ModifierKeys mMods;
        juce::Point<float> mMove;
        float mX;
        float mY;
    };
    // With Ctrl or the right button 4000 px cover the whole range, so the same 25 px add 0.00625.
    const float fine = 25.0f / 4000.0f;
    const float turned = 25.0f / 250.0f;  // one axis turned by 45 degrees and scaled by sqrt 2
    const Case cases[] = {
        {"plain", "", kLeftButton, {25.0f, -25.0f}, 0.6f, 0.6f},
        {"clamped", "", kLeftButton, {-400.0f, 400.0f}, 0.0f, 0.0f},
        {"ctrl", "", kCtrlLeft, {25.0f, -25.0f}, 0.5f + fine, 0.5f + fine},
        {"right button", "", kRightButton, {25.0f, 25.0f}, 0.5f + fine, 0.5f - fine},
        {"turned right", R"(rotate="1")", kLeftButton, {25.0f, 0.0f}, 0.5f + turned, 0.5f + turned},
        {"turned up", R"(rotate="1")", kLeftButton, {0.0f, -25.0f}, 0.5f + turned, 0.5f - turned},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        Joystick& joystick = BuildJoystick(c.mAttributes);
        mModel.TakeLog();
        const juce::Point<float> from(50.0f, 50.0f);
        // The drag goes through its halfway point first. The result has to match the total
        // distance, so a move that added the earlier one again would end at 0.65 instead of 0.6.
        Drag(joystick, from, {from + c.mMove * 0.5f, from + c.mMove}, c.mMods);
        EXPECT_NEAR(Value(1), c.mX, 1e-3f);
        EXPECT_NEAR(Value(2), c.mY, 1e-3f);
        const std::vector<std::string> log = mModel.TakeLog();
        EXPECT_TRUE(OneBracketPerParameter(log)) << ::testing::PrintToString(log);
    }
}

// SetValues writes x to the first parameter and y to the second, telling the others.
TEST_F(XYPadsTest, JoystickSetValuesWritesBothWithNotification)
{
    Joystick& joystick = BuildJoystick("");
    mModel.TakeLog();
    joystick.SetValues(0.25f, 0.75f);
    // Comparing the whole log also shows that x is written before y and that no begin or end
    // surrounds the writes, unlike in a drag.
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"set 1 0.25 notify", "set 2 0.75 notify"}));
}

TEST_F(XYPadsTest, JoystickDoubleClickResetsAndLearningWritesNothing)
{
    Joystick& joystick = BuildJoystick("");
    mModel.SetFromHost(1, 0.9f);
    joystick.mouseDoubleClick(MouseEventAt(joystick, {50.0f, 50.0f}, kLeftButton));
    // The values after the reset are half of the defaults given in the set-up: 0.8 gives 0.4, and
    // 0.4 gives 0.2.
    EXPECT_FLOAT_EQ(Value(1), 0.4f);
    EXPECT_FLOAT_EQ(Value(2), 0.2f);
    mModel.SetFromHost(1, 0.7f);
    mModel.TakeLog();
    // With Ctrl held the double click leaves the value at 0.7.
    joystick.mouseDoubleClick(MouseEventAt(joystick, {50.0f, 50.0f}, kCtrlLeft));
    EXPECT_FLOAT_EQ(Value(1), 0.7f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));

    TearDown();
    // The flag must be set between the two calls, because SetUp reads it when it adds parameter 1.
    mLearnable = true;
    SetUp();
    Joystick& learning = BuildJoystick("");
    // Learning on x alone is enough to stop the joystick from writing either value.
    learning.FindMidiAssignable(1)->SetLearning(true);
    mModel.TakeLog();
    Drag(learning, {50.0f, 50.0f}, {{90.0f, 10.0f}});
    learning.mouseDoubleClick(MouseEventAt(learning, {50.0f, 50.0f}, kLeftButton));
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    // Begin and end entries are accepted here; what must not appear is a line that starts with
    // "set".
    for (const std::string& line : mModel.TakeLog())
        EXPECT_EQ(line.rfind("set", 0), std::string::npos) << line;
}

// A vocal pad of 110 x 60 with a pin of 10 x 10 inside it on parameters 3 and 4.
class XYPadChildrenTest : public XYPadsTest
{
protected:
    // The pad leaves the pin a travel of 110 - 10 = 100 px across and 60 - 10 = 50 px down. A
    // hundredth of x is therefore one pixel, which keeps the expected positions whole. Parameters
    // 3 and 4 have to be in the model before the markup refers to them.
    void BuildPad()
    {
        mModel.AddContinuous(3, "PinX", 0.5f);
        mModel.AddContinuous(4, "PinY", 0.5f);
        BuildOrFail(R"(<vocalfilter title="V" x="0" y="0" w="110" h="60" fg-color="FF40C0FF">
              <multiple_params param="1"/><multiple_params param="2"/>
              <xyparameterpin title="Pin" x="0" y="0" w="10" h="10" bg-color="FFFFFFFF">
                <multiple_params param="3"/><multiple_params param="4"/>
              </xyparameterpin>
            </vocalfilter>)");
        mPad = Get<VocalFilterComponentXY>("V");
        mPin = Get<XYParameterPin>("Pin");
        ASSERT_TRUE(mPad != nullptr && mPin != nullptr);
        // The editor's root is on the screen.
        mRoot->setVisible(true);
        // Asks the pin to take its place from the model now that the editor is visible, so that
        // the tests start from a known position.
        mPin->UpdateViewFromModel(3);
    }
    VocalFilterComponentXY* mPad = nullptr;
    XYParameterPin* mPin = nullptr;
};

TEST_F(XYPadChildrenTest, PinConvertsDragsWithinItsLimitsInOneBracket)
{
    BuildPad();
    // Positions are the pin's top left corner: 0.5 * 100 = 50 and (1 - 0.5) * 50 = 25. Pixels
    // beyond the travel are held to its ends before they become values.
    EXPECT_EQ(mPin->getPosition(), juce::Point<int>(50, 25));
    EXPECT_EQ(mPin->ValuesToPixels(1.0f, 1.0f), juce::Point<int>(100, 0));
    EXPECT_EQ(mPin->PixelsToValues(100, 50), juce::Point<float>(1.0f, 0.0f));
    EXPECT_EQ(mPin->PixelsToValues(-20, 90), juce::Point<float>(0.0f, 0.0f));

    mModel.TakeLog();
    // The last point lies 20 px right and 10 px below the press, so the pin goes from (50, 25) to
    // (70, 35). That is 70 / 100 = 0.7 across and 1 - 35 / 50 = 0.3 up.
    Drag(*mPin, {5.0f, 5.0f}, {{15.0f, 10.0f}, {25.0f, 15.0f}});
    EXPECT_NEAR(Value(3), 0.7f, 1e-5f);
    EXPECT_NEAR(Value(4), 0.3f, 1e-5f);
    EXPECT_EQ(mPin->getPosition(), juce::Point<int>(70, 35));
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));

    // Limits are in pixels of the parent. With the right limit at 80 a far drag ends at 80 / 100 =
    // 0.8, while the refused left limit reads back as -1 and lets the pin reach 0.
    mPin->SetMaxX(80);
    mPin->SetMinX(200);  // beyond the parent: no limit
    EXPECT_EQ(mPin->GetMaxX(), 80);
    EXPECT_EQ(mPin->GetMinX(), -1);
    Drag(*mPin, {5.0f, 5.0f}, {{505.0f, -500.0f}});
    EXPECT_NEAR(Value(3), 0.8f, 1e-5f);
    EXPECT_NEAR(Value(4), 1.0f, 1e-5f);
    Drag(*mPin, {5.0f, 5.0f}, {{-505.0f, 500.0f}});
    EXPECT_NEAR(Value(3), 0.0f, 1e-5f);
    EXPECT_NEAR(Value(4), 0.0f, 1e-5f);

    mPin->SetValues(0.25f, 1.0f);
    EXPECT_EQ(mPin->getPosition(), juce::Point<int>(25, 0));
    // The parent grows: the pin keeps its values.
    mPad->setSize(210, 60);
    // The travel is now measured against the new width, so the pixel position changes while the
    // value stays at 0.25. With a pin 10 px wide it is 200 * 0.25 = 50.
    EXPECT_EQ(mPin->getX(), static_cast<int>(static_cast<float>(210 - mPin->getWidth()) * 0.25f));
}

TEST_F(XYPadChildrenTest, VocalPadKeepsItsDotOnTheCircleAndFollowsOnlyWhileShown)
{
    BuildPad();
    // A square pad makes the numbers easy: the circle has its centre at (50, 50) and a radius of
    // 50, and a pixel is a hundredth of the range.
    mPad->setSize(100, 100);
    struct Case
    {
        juce::Point<float> mTo;
        float mX;
        float mY;
    };
    const float diagonal = 50.0f + 50.0f / std::sqrt(2.0f);
    // A point inside the circle is taken as it is, so (30, 70) gives 0.3 and 1 - 0.7 = 0.3. A
    // point outside is pulled back along its line to the centre: (200, 200) lands on about 85.36
    // in both directions, giving 0.854 and 0.146, rather than in the corner of the square.
    const Case cases[] = {
        {{30.0f, 70.0f}, 0.3f, 0.3f},
        {{500.0f, 50.0f}, 1.0f, 0.5f},
        {{200.0f, 200.0f}, diagonal / 100.0f, 1.0f - diagonal / 100.0f},
        {{50.0f, -900.0f}, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        mModel.TakeLog();
        Drag(*mPad, {50.0f, 50.0f}, {c.mTo});
        EXPECT_NEAR(Value(1), c.mX, 1e-4f) << c.mTo.toString();
        EXPECT_NEAR(Value(2), c.mY, 1e-4f) << c.mTo.toString();
        EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    }
    // The dot is still where the last row put it, at the top of the circle.
    const juce::Image image = PaintComponent(*mPad, 1.0f);
    const juce::Point<float> dot = mPad->GetDotCentre();
    EXPECT_GT(image.getPixelAt(static_cast<int>(dot.x), static_cast<int>(dot.y)).getAlpha(), 150);

    mPad->setVisible(false);
    mModel.SetFromHost(1, 0.1f);
    // While hidden the pad keeps 0.5 from the last drag, although the model already holds 0.1.
    // Showing it again must fetch the value without another host change.
    EXPECT_NEAR(mPad->GetDot().x, 0.5f, 1e-5f);
    mPad->setVisible(true);
    EXPECT_NEAR(mPad->GetDot().x, 0.1f, 1e-5f);
}

// The pad's own field (its background) covers the whole pad at any size: the editor at 2x lays
// it out twice as large, and the dark field, the pins and the dot all follow.
TEST_F(XYPadChildrenTest, VocalPadFillsItsWholeFieldAfterTheEditorGrows)
{
    mModel.AddContinuous(3, "PinX", 0.5f);
    mModel.AddContinuous(4, "PinY", 0.5f);
    BuildOrFail(R"(<vocalfilter title="V" x="0" y="0" w="110" h="60" fg-color="FF40C0FF"
          bg-color="FF102030">
          <multiple_params param="1"/><multiple_params param="2"/>
        </vocalfilter>)");
    mPad = Get<VocalFilterComponentXY>("V");
    ASSERT_NE(mPad, nullptr);
    mRoot->setVisible(true);
    // Doubling 110 x 60 by hand puts the pad at the size it has in the editor at 2x. The checked
    // pixels lie 2 px inside the corners, where neither the circle nor the dot reaches.
    mPad->setSize(220, 120);
    const juce::Image image = PaintComponent(*mPad, 1.0f);
    const juce::Colour field(0xFF102030u);
    // The corners far from the dot's circle, at the new size.
    for (const juce::Point<int> at : {juce::Point<int>(2, 2), {217, 2}, {2, 117}, {217, 117}})
        EXPECT_EQ(image.getPixelAt(at.x, at.y).getARGB(), field.getARGB()) << at.toString();
}

TEST(XYControllerTest, DotsAreCentredAndStayInsideWhileDraggedWithTheLeftButton)
{
    MeridaneXYController pad;
    pad.setSize(200, 100);
    MeridaneDot corner;
    MeridaneDot dot;
    // The position given is the centre of the dot, so a 10 px dot at (0, 0) starts at (-5, -5) and
    // half of it lies outside the pad.
    pad.AddDot(&corner, 0, 0);
    pad.AddDot(&dot, 100, 50);
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(-5, -5, 10, 10));
    EXPECT_EQ(dot.getBounds(), juce::Rectangle<int>(95, 45, 10, 10));
    EXPECT_TRUE(dot.isVisible());

    // Dragging with the right button must leave the dot in place.
    Drag(dot, {5.0f, 5.0f}, {{-100.0f, 5.0f}, {-800.0f, -800.0f}}, kRightButton);
    EXPECT_EQ(dot.getPosition(), juce::Point<int>(95, 45));
    Drag(dot, {5.0f, 5.0f}, {{5.0f, 25.0f}});
    EXPECT_EQ(dot.getPosition(), juce::Point<int>(95, 65));
    Drag(dot, {5.0f, 5.0f}, {{-800.0f, -800.0f}});
    // The limits apply to the centre of the dot and not to its edges: the centre stops at (0, 0)
    // and at (200, 100), which puts the corner at (-5, -5) and (195, 95).
    EXPECT_EQ(dot.getPosition(), juce::Point<int>(-5, -5));
    Drag(dot, {5.0f, 5.0f}, {{900.0f, 900.0f}});
    EXPECT_EQ(dot.getPosition(), juce::Point<int>(195, 95));
    EXPECT_FALSE(dot.IsDragging());
}

// The pad's conversions: pixels to the centred unit square and back, and values to the square
// inside the 10-pixel margin and back, for an even and an odd square side.
TEST(XYControllerTest, ConversionsRoundTrip)
{
    struct Case
    {
        int mWidth;
        int mHeight;
        float mValue;
        float mX;  // ValueToX(value)
        float mY;  // ValueToY(value)
    };
    // 200 x 100: side 180, vertical offset -50; 121 x 81: side 101 drawn at 100, offset -20.
    const Case cases[] = {
        {200, 100, 0.0f, 10.0f, -40.0f}, {200, 100, 0.5f, 100.0f, 50.0f},
        {200, 100, 0.6f, 118.0f, 68.0f}, {200, 100, 1.0f, 190.0f, 140.0f},
        {121, 81, 0.0f, 10.0f, -10.0f},  {121, 81, 0.5f, 60.0f, 40.0f},
        {121, 81, 1.0f, 110.0f, 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mWidth) + " x " + std::to_string(c.mHeight) + " at " +
                     std::to_string(c.mValue));
        MeridaneXYController pad;
        pad.setSize(c.mWidth, c.mHeight);
        // The square takes the longer side of the pad less a margin of 10 px at both ends. It is
        // drawn with an even side, so 101 becomes 100.
        const float side = static_cast<float>(std::max(c.mWidth, c.mHeight) - 20);
        const float drawn = static_cast<float>(static_cast<int>(side) & ~1);
        EXPECT_FLOAT_EQ(pad.ValueToX(c.mValue), c.mX);
        EXPECT_FLOAT_EQ(pad.ValueToY(c.mValue), c.mY);
        // With an odd side the way back does not return the value itself, since drawing uses the
        // even side and reading uses the full one. For 121 x 81, 0.5 is drawn at x = 60 and read
        // as 50 / 101, about 0.495.
        EXPECT_NEAR(pad.XToValue(pad.ValueToX(c.mValue)), c.mValue * drawn / side, 1e-6f);
        // The square is centred on the shorter side as well, so it sticks out above and below. For
        // 200 x 100 the offset is 260 / 2 - 180 = -50, and pixels are held to y = 10 to 90 before
        // reading. Values outside 50 / 180 to 130 / 180 therefore come back as the nearest of
        // those two.
        const float offset = static_cast<float>((c.mWidth + c.mHeight - 40) / 2) - side;
        const float y = pad.YToValue(pad.ValueToY(c.mValue));
        EXPECT_NEAR(y, std::clamp(c.mValue * drawn / side, -offset / side, (offset + side) / side),
                    1e-6f);
    }

    MeridaneXYController pad;
    pad.setSize(200, 100);
    EXPECT_FLOAT_EQ(pad.XToValue(-30.0f), 0.0f);
    EXPECT_FLOAT_EQ(pad.XToValue(500.0f), 1.0f);
    EXPECT_FLOAT_EQ(pad.YToValue(-500.0f), 50.0f / 180.0f);
    EXPECT_FLOAT_EQ(pad.YToValue(500.0f), 130.0f / 180.0f);
    struct Pixel
    {
        juce::Point<int> mScreen;
        juce::Point<float> mUnit;
    };
    // Here y points up, unlike in the value conversions above: y = 75 of 100 gives 1 - 2 * 0.75 =
    // -0.5.
    const Pixel pixels[] = {{{0, 0}, {-1.0f, 1.0f}},
                            {{200, 100}, {1.0f, -1.0f}},
                            {{100, 50}, {0.0f, 0.0f}},
                            {{50, 75}, {-0.5f, -0.5f}},
                            {{150, 25}, {0.5f, 0.5f}}};
    for (const Pixel& p : pixels)
    {
        SCOPED_TRACE(p.mScreen.toString());
        const juce::Point<float> unit =
            pad.ScreenToUnit(static_cast<float>(p.mScreen.x), static_cast<float>(p.mScreen.y));
        EXPECT_NEAR(unit.x, p.mUnit.x, 1e-6f);
        EXPECT_NEAR(unit.y, p.mUnit.y, 1e-6f);
        EXPECT_EQ(pad.UnitToScreen(unit.x, unit.y), p.mScreen);
    }
    // Outside the pad both ways clamp to its edges.
    EXPECT_EQ(pad.ScreenToUnit(-40.0f, 300.0f), juce::Point<float>(-1.0f, -1.0f));
    EXPECT_EQ(pad.UnitToScreen(3.0f, -3.0f), juce::Point<int>(200, 100));
}

}  // namespace
}  // namespace TarnixTest
