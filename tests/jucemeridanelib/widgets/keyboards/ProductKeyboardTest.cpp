// The product skin's keyboard strip over the fake model: the 61 keys from C1 bound to their
// internal note parameters, a note set from outside lit in the painted skin, a click writing
// its velocity, the pitch ribbon bound to the pitch bend and back at the centre when let go,
// and the modulation wheel on its fader.

#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Slider.h"
#include "jucemeridanelib/widgets/keyboards/Ribbon.h"
#include "jucemeridanelib/widgets/keyboards/SoftKeyboard.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Ribbon;
using Meridane::JuceMeridaneLib::SoftKeyboard;

class ProductKeyboardTest : public ProductSkinFixture
{
protected:
    ProductKeyboardTest() : ProductSkinFixture({"gui debug\ndescription debug\n"}) {}

    // The centre of a key in root coordinates, at a height in the key's lower part.
    juce::Point<int> KeyPoint(SoftKeyboard& keyboard, int key, int y)
    {
        const auto& span = keyboard.GetKeySpans()[static_cast<std::size_t>(key)];
        return mRoot->getLocalPoint(&keyboard, juce::Point<int>((span.mStart + span.mEnd) / 2, y));
    }
};

TEST_F(ProductKeyboardTest, PlayedNotesLightTheirKeysAndClicksPlayThem)
{
    auto* keyboard = dynamic_cast<SoftKeyboard*>(mBuilder->GetComponent("Keyboard"));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetNbParams(), 61);
    EXPECT_EQ(keyboard->GetWhiteKeyCount(), 36);
    const ParamId middleC = mNames.at("KeyboardNote61");  // note 60, key 24
    const juce::Point<int> at = KeyPoint(*keyboard, 24, keyboard->getHeight() - 10);
    const juce::Colour idle = PaintComponent(*mRoot).getPixelAt(at.x, at.y);
    mModel.SetFromHost(middleC, 100.0f / 127.0f);
    const juce::Image lit = PaintComponent(*mRoot);
    WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/skin_1x_middle_c.png", lit);
    EXPECT_FALSE(ColourNear(lit.getPixelAt(at.x, at.y), idle, 20))
        << lit.getPixelAt(at.x, at.y).toString();
    mModel.SetFromHost(middleC, 0.0f);
    EXPECT_TRUE(ColourNear(PaintComponent(*mRoot).getPixelAt(at.x, at.y), idle));

    // A click near the bottom of E above middle C plays it loud, and the release ends it.
    mModel.TakeLog();
    const juce::Point<float> e(static_cast<float>((keyboard->GetKeySpans()[28].mStart +
                                                   keyboard->GetKeySpans()[28].mEnd) /
                                                  2),
                               static_cast<float>(keyboard->getHeight() - 2));
    keyboard->mouseDown(MouseEventAt(*keyboard, e, kLeftButton));
    const ParamId eId = mNames.at("KeyboardNote65");
    EXPECT_FLOAT_EQ(mModel.mParams.at(eId).mValue,
                    static_cast<float>(keyboard->VelocityAt(e.y)) / 127.0f);
    EXPECT_GT(keyboard->VelocityAt(e.y), 120);
    keyboard->mouseUp(MouseEventAt(*keyboard, e));
    EXPECT_EQ(mModel.mParams.at(eId).mValue, 0.0f);
}

TEST_F(ProductKeyboardTest, TheRibbonBendsAndReturnsToTheCentreAndTheWheelIsAFader)
{
    auto* ribbon = dynamic_cast<Ribbon*>(mBuilder->GetComponent("PitchRibbon"));
    ASSERT_NE(ribbon, nullptr);
    const ParamId bend = mNames.at("VST3_PitchBend");
    ribbon->mouseDown(MouseEventAt(*ribbon, {40.0f, 10.0f}, kLeftButton));
    ribbon->mouseDrag(MouseEventAt(*ribbon, {80.0f, 10.0f}, kLeftButton, {40.0f, 10.0f}));
    EXPECT_GT(mModel.mParams.at(bend).mValue, 0.5f);
    ribbon->mouseUp(MouseEventAt(*ribbon, {80.0f, 10.0f}, {}, {40.0f, 10.0f}));
    EXPECT_FLOAT_EQ(mModel.mParams.at(bend).mValue, 0.5f);
    EXPECT_NE(dynamic_cast<Meridane::JuceMeridaneLib::Slider*>(mBuilder->GetComponent("ModWheel")),
              nullptr);
}

}  // namespace
