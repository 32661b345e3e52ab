// The value editor of a text slider: a typed value is clamped to the parameter's range (a
// discrete index to its items), a text that is no finite number is ignored, each value is one
// gesture, and a decimal-comma locale reads the same texts.

#include "jucemeridanelib/widgets/support/SliderTestSupport.h"

#include "basictools/CommaLocale.h"

namespace {

using namespace TarnixTest;

TEST_F(SliderTest, TypedValuesAreClampedAndNonNumbersIgnored)
{
    BuildOrFail(R"(<knob title="Percent" param="3" style="kDraggableText" type-value="1" x="0"
                         y="0" w="60" h="20" mapping-min="0" mapping-max="100"
                         mapping-precision="1"/>
                   <knob title="Items" param="2" style="kDraggableText" type-value="1" x="0"
                         y="30" w="60" h="20" discrete-value-offset="1"/>)");
    struct Case
    {
        const char* mSlider;
        const char* mText;
        bool mTaken;
        float mValue;  // afterwards
    };
    const Case cases[] = {
        {"Percent", "50", true, 0.5f},   {"Percent", " 12.5 ", true, 0.125f},
        {"Percent", "150", true, 1.0f},   // beyond the range: its top
        {"Percent", "-20", true, 0.0f},   // below: its bottom
        {"Percent", "nan", false, 0.0f},  // no number: the value stays
        {"Percent", "inf", false, 0.0f}, {"Percent", "-inf", false, 0.0f},
        {"Percent", "1-2", false, 0.0f}, {"Percent", "", false, 0.0f},
        {"Items", "3", true, 0.5f},  // item 3 of 1..5 is index 2
        {"Items", "9", true, 1.0f},  // past the last item: the last
        {"Items", "0", true, 0.0f},  // before the first: the first
        {"Items", "2.7", true, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mSlider) + " \"" + c.mText + "\"");
        Slider& slider = *Get<Slider>(c.mSlider);
        const auto id = slider.GetParameterController(0)->mParamId;
        mModel.TakeLog();
        EXPECT_EQ(slider.ApplyTypedValue(c.mText), c.mTaken);
        EXPECT_NEAR(Value(id), c.mValue, 1e-6f);
        EXPECT_EQ(Gestures(), c.mTaken ? (std::vector<std::string>{"begin " + std::to_string(id),
                                                                   "end " + std::to_string(id)})
                                       : std::vector<std::string>{});
    }
    EXPECT_TRUE(Logged("typed value \"nan\" of Percent is no number: ignored"));
}

TEST_F(SliderTest, ADoubleClickOpensTheEditorWithTheValueText)
{
    mModel.mParams[kPercent].mValue = 0.375f;
    Slider& slider = BuildSlider(R"(<knob title="S" param="3" style="kDraggableText"
        type-value="1" x="0" y="0" w="60" h="20" mapping-min="0" mapping-max="100"
        mapping-precision="1"/>)");
    ASSERT_NE(slider.GetValueEditor(), nullptr);
    EXPECT_FALSE(slider.GetValueEditor()->isVisible());
    slider.mouseDoubleClick(MouseEventAt(slider, {10.0f, 10.0f}, kLeftButton, {10.0f, 10.0f}, 2));
    EXPECT_TRUE(slider.GetValueEditor()->isVisible());
    EXPECT_EQ(slider.GetValueEditor()->getText(), "37.5");
    slider.GetValueEditor()->setText("62.5", false);
    slider.textEditorReturnKeyPressed(*slider.GetValueEditor());
    EXPECT_FALSE(slider.GetValueEditor()->isVisible());
    EXPECT_FLOAT_EQ(Value(kPercent), 0.625f);
    // Escape closes it without writing.
    slider.ShowValueEditor(true);
    slider.GetValueEditor()->setText("10", false);
    slider.textEditorEscapeKeyPressed(*slider.GetValueEditor());
    EXPECT_FLOAT_EQ(Value(kPercent), 0.625f);
}

TEST_F(SliderTest, ADecimalCommaLocaleShowsAndReadsTheSameTexts)
{
    mModel.mParams[kPercent].mValue = 0.375f;
    Slider& slider = BuildSlider(R"(<knob title="S" param="3" style="kDraggableText"
        type-value="1" x="0" y="0" w="60" h="20" mapping-min="0" mapping-max="100"
        mapping-precision="1"/>)");
    ScopedCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale can be made here";
    EXPECT_EQ(slider.GetParamValue(0), "37.5");
    EXPECT_TRUE(slider.ApplyTypedValue("41.5"));
    EXPECT_FLOAT_EQ(Value(kPercent), 0.415f);
}

}  // namespace
