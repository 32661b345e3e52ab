// The two slider variants: a double knob edits its first parameter, or its second when Shift or
// the right button starts the gesture, and resets both on a double click; a slider under a
// button is revealed by a press on the button and covered again by a click without drag.

#include "jucemeridanelib/widgets/support/SliderTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/DoubleSlider.h"
#include "jucemeridanelib/widgets/controls/SliderTogglable.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Button;
using Meridane::JuceMeridaneLib::DoubleSlider;
using Meridane::JuceMeridaneLib::SliderAttributes;
using Meridane::JuceMeridaneLib::SliderTogglable;

TEST_F(SliderTest, ADoubleKnobEditsOneParameterAtATime)
{
    BuildOrFail(R"(<double_knob title="S" image="__SIZE__/strip_16.png" x="0" y="0">
                     <multiple_params param="1"/>
                     <multiple_params param="3"/>
                   </double_knob>)");
    DoubleSlider& knob = *Get<DoubleSlider>("S");
    mModel.TakeLog();
    Drag(knob, {10.0f, 10.0f}, 0.0f, -125.0f);
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.75f);
    EXPECT_FLOAT_EQ(Value(kPercent), 0.41f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 1", "end 1"}));

    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    Drag(knob, {10.0f, 10.0f}, 0.0f, -25.0f, shift);
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.75f);
    EXPECT_NEAR(Value(kPercent), 0.51f, 1e-5f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 3", "end 3"}));
    // After the release the knob shows the first parameter again.
    EXPECT_EQ(knob.GetFrameIndex(), 13);

    // Only Ctrl fine-tunes: the right button alone edits the second parameter coarsely.
    Drag(knob, {10.0f, 10.0f}, 0.0f, -25.0f, kRightButton);
    EXPECT_NEAR(Value(kPercent), 0.61f, 1e-5f);

    knob.mouseDoubleClick(MouseEventAt(knob, {10.0f, 10.0f}, kLeftButton, {10.0f, 10.0f}, 2));
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.25f);
    EXPECT_FLOAT_EQ(Value(kPercent), 0.5f);
}

TEST_F(SliderTest, AButtonCoversTheSliderUntilPressed)
{
    SliderAttributes attributes;
    auto* button = new Button("Cover", true);
    button->mClickOnMouseDown = true;
    // The button goes to the slider's top-left corner with its own size, which is the slider's.
    button->setTopLeftPosition(7, 3);
    SliderTogglable slider("S", attributes, &mModel, kContinuous, button);
    EXPECT_EQ(button->getParentComponent(), &slider);
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(0, 0, 0, 0));
    slider.setBounds(30, 40, 20, 20);
    button->setSize(20, 20);
    EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(30, 40, 20, 20));
    EXPECT_FALSE(slider.IsOn());

    // A press on the button reveals the slider and begins its gesture; a drag moves it.
    button->mouseDown(MouseEventAt(*button, {10.0f, 10.0f}, kLeftButton));
    EXPECT_TRUE(slider.IsOn());
    button->mouseDrag(MouseEventAt(*button, {10.0f, -115.0f}, kLeftButton, {10.0f, 10.0f}));
    button->mouseUp(MouseEventAt(*button, {10.0f, -115.0f}, {}, {10.0f, 10.0f}));
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.75f);
    EXPECT_TRUE(slider.IsOn());
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 1", "end 1"}));

    // A drag on the slider leaves it shown; a click without drag covers it again.
    Drag(slider, {10.0f, 10.0f}, 0.0f, 25.0f);
    EXPECT_TRUE(slider.IsOn());
    Click(slider, {10.0f, 10.0f});
    EXPECT_FALSE(slider.IsOn());
    EXPECT_TRUE(button->isVisible());
}

TEST_F(SliderTest, ATogglableSliderRefusesAButtonThatDoesNotFit)
{
    SliderAttributes attributes;
    EXPECT_THROW(SliderTogglable("S", attributes, &mModel, kContinuous, nullptr),
                 Meridane::CException);
    auto* slow = new Button("Cover", true);
    try
    {
        SliderTogglable slider("S", attributes, &mModel, kContinuous, slow);
        ADD_FAILURE() << "accepted a button that does not trigger on mouse down";
    }
    catch (const Meridane::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("Button should be triggered on mouse down"),
                  std::string::npos);
    }
    // A button of another size than the slider's (a new slider has none yet).
    const struct
    {
        int mW;
        int mH;
        const char* mError;
    } sizes[] = {{20, 0, "Slider and Button should have the same width"},
                 {0, 20, "Slider and Button should have the same height"}};
    for (const auto& size : sizes)
    {
        auto* button = new Button("Cover", true);
        button->mClickOnMouseDown = true;
        button->setSize(size.mW, size.mH);
        try
        {
            SliderTogglable slider("S", attributes, &mModel, kContinuous, button);
            ADD_FAILURE() << "accepted a " << size.mW << " x " << size.mH << " button";
        }
        catch (const Meridane::CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(size.mError), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
