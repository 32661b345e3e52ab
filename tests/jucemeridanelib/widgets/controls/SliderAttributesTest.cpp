// What a slider reads of its element: the frame count from the picture's name, the style, the
// mapping and its precisions, the ranges it forces, the value editor's settings, and the
// description errors with their texts.

#include "jucemeridanelib/widgets/support/SliderTestSupport.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::kNoColour;
using Meridane::JuceMeridaneLib::kRotaryKnob;
using Meridane::JuceMeridaneLib::kVerticalFader;

// All five elements go into one description and are then looked up by title, so each element can
// carry a single feature: frame count, fader cursor, misspelt style, mapping, discrete offset.
TEST_F(SliderTest, AttributesReadAsTheDescriptionSays)
{
    // A picture named <name>_<frames> tells its frame count; a fader's cursor has none.
    juce::Image strip(juce::Image::ARGB, 8, 8 * 64, true);
    strip.clear(strip.getBounds(), juce::Colours::white);
    // The picture has to be on disk before the build. It is 8 x 512 pixels, so the 64 frames told
    // by its name make each frame 512 / 64 = 8 pixels high.
    ASSERT_TRUE(WritePng(mFolder / "knob_64.png", strip));
    BuildOrFail(R"(<knob title="K" param="1" image="knob_64.png" x="0" y="0"/>
                   <fader title="F" param="1" style="kVerticalFader" image="__SIZE__/cursor.png"
                          x="0" y="0" w="20" h="100"/>
                   <knob title="Odd" param="1" style="kverticalfader" x="0" y="0" w="8" h="8"/>
                   <knob title="P" param="1" x="0" y="0" w="8" h="8" style="kDraggableText"
                         mapping-min="0" mapping-max="100" mapping-precision="2" type-value="0"
                         focused-bg-color="FF102030"/>
                   <knob title="D" param="2" x="0" y="0" w="8" h="8" style="kDraggableText"
                         discrete-value-offset="1"/>)");
    EXPECT_EQ(Get<Slider>("K")->GetImageCount(), 64);
    // The knob takes the size of one frame.
    EXPECT_EQ(Component("K")->getBounds(), juce::Rectangle<int>(0, 0, 8, 8));
    EXPECT_EQ(Get<Slider>("F")->GetImageCount(), 0);
    EXPECT_EQ(Get<Slider>("F")->GetStyle(), kVerticalFader);
    // Style names are matched with their case: kverticalfader differs from kVerticalFader only in
    // its capitals, yet it falls back to the rotary knob. The build still succeeds, and the log
    // alone tells of the replacement.
    EXPECT_EQ(Get<Slider>("Odd")->GetStyle(), kRotaryKnob);
    EXPECT_TRUE(Logged("unknown style :kverticalfader, set it to default value kRotaryKnob"));
    const Meridane::MappingTools::Mapping& mapping = Get<Slider>("P")->GetMapping();
    EXPECT_EQ(mapping.mMax, 100.0f);
    EXPECT_EQ(mapping.mPrecision, 2);
    // No mapping-precision-finetune is given, so the fine precision takes the value of the normal
    // one.
    EXPECT_EQ(mapping.mFinePrecision, 2);
    // The value is written straight into the model, with no host notification, so the text has to
    // be worked out when it is asked for: 0.5 of 0..100 with two decimals is 50.00.
    mModel.mParams[kContinuous].mValue = 0.5f;
    EXPECT_EQ(Get<Slider>("P")->GetParamValue(0), "50.00");
    // A discrete parameter of 5 items at 1.0 with an offset of 1 shows 5.
    mModel.SetFromHost(kFiveItems, 1.0f);
    EXPECT_EQ(Get<Slider>("D")->GetParamValue(0), "5");
    // The offset shifts the number only; the item's own text is unaffected.
    EXPECT_EQ(Get<Slider>("D")->GetText(), "e");
}

TEST_F(SliderTest, DescriptionErrorsNameTheirCause)
{
    // Each row pairs one faulty element with a piece of the message it must cause. Where a row
    // could fail for several reasons the others are ruled out: nocurve comes with both bounds, so
    // only the curve's name is left to fail, and image-nb="x" is rejected although the picture's
    // name already ends in a count.
    const ErrorCase cases[] = {
        {R"(<knob title="S" param="1" image="__SIZE__/cursor.png"/>)",
         "Attribute (image-nb) required not defined(jucemeridanelib/widgets/Slider"},
        {R"(<knob title="S" param="1" mapping-min="0"/>)",
         "Attribute (mapping-max) required not defined"},
        {R"(<knob title="S" param="1" mapping="linear"/>)",
         "Attribute (mapping-min) required not defined"},
        {R"(<knob title="S" param="1" mapping="nocurve" mapping-min="0" mapping-max="1"/>)",
         "Potard Mapping not found nocurve"},
        {R"(<knob title="S" param="1" image="__SIZE__/strip_16.png" image-nb="x"/>)",
         "invalid stoi argument"},
        {R"(<knob title="S" param="1" image="__SIZE__/missing_16.png"/>)",
         "Can't find image strip __SIZE__/missing_16.png for slider S"},
        {R"(<fader title="S" param="1" style="kVerticalFader" image="missing.png"/>)",
         "Can't find image missing.png for slider S"},
        {R"(<double_knob title="S" param="1" image="missing_4.png"/>)",
         "Can't find image strip missing_4.png for double slider S"},
        {R"(<knob title="S" param="1" discrete-value-offset="1"/>)",
         "The slider attribute discrete-value-offset can be used only for discrete parameters."},
        {R"(<knob title="S" param="1" circular="yes"/>)",
         "Invalid argument for attribute circular in node knob: required 0 or 1"},
    };
    // Messages quote the picture as the description writes it, so __SIZE__ is expected unreplaced
    // in the text.
    ExpectBuildErrors(cases);
}

}  // namespace
