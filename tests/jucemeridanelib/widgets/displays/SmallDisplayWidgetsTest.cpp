// The small editor widgets built through the skin builder over test parameters: the parameter
// label's scale, the hoverable knob's two strips and round hit area (painted at scales 1 and
// 2), the spinner's ticks and switch.

#include "jucemeridanelib/widgets/controls/HoverableSlider.h"
#include "jucemeridanelib/widgets/controls/ParamLabel.h"
#include "jucemeridanelib/widgets/controls/Spinner.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;

constexpr int kFrames = 4;
const juce::Colour kPlain = juce::Colour(0xFFD02020);
const juce::Colour kLit = juce::Colour(0xFF20D020);

class SmallDisplayWidgetsTest : public WidgetBuilderTest
{
protected:
    // A strip of `frames` opaque square frames of `size` pixels, one colour.
    void WriteStrip(const std::string& name, int size, juce::Colour colour)
    {
        juce::Image strip(juce::Image::ARGB, size, size * kFrames, true);
        strip.clear(strip.getBounds(), colour);
        ASSERT_TRUE(WritePng(mFolder / name, strip));
    }
    HoverableSlider& BuildKnob(const std::string& extra, int plainSize = 20, int litSize = 40)
    {
        mModel.AddContinuous(1, "Cutoff", 0.5f);
        WriteStrip("hk/plain.png", plainSize, kPlain);
        WriteStrip("hk/lit.png", litSize, kLit);
        BuildOrFail(R"(<hoverable_knob title="H" param="1" image="hk/plain.png" image-nb="4"
                       hover-image="hk/lit.png" x="0" y="0" )" +
                    extra + "/>");
        HoverableSlider* knob = Get<HoverableSlider>("H");
        EXPECT_NE(knob, nullptr);
        return *knob;
    }
};

TEST_F(SmallDisplayWidgetsTest, ParamLabelShowsItsOwnScale)
{
    struct Case
    {
        const char* mAttributes;
        float mValue;
        const char* mText;
    };
    const Case cases[] = {
        {R"(min-val="0" max-val="127" unit="st")", 0.5f, "63 st"},
        {R"(min-val="0" max-val="127" unit="st")", 1.0f, "127 st"},
        {R"(min-val="-12" max-val="12" unit="st")", 0.0f, "-12 st"},
        {R"(min-val="-12" max-val="12" unit="st")", 0.5f, "0 st"},
        {R"(min-val="10" max-val="-10")", 0.0f, "10 "},
        {R"(min-val="10" max-val="-10")", 1.0f, "-10 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        TearDown();
        SetUp();
        mModel.AddContinuous(1, "Coarse", c.mValue);
        BuildOrFail(std::string(R"(<param-label title="L" param="1" x="0" y="0" w="40" h="14" )") +
                    c.mAttributes + "/>");
        EXPECT_EQ(Get<ParamLabel>("L")->GetText(), c.mText);
    }
    // The text follows the host.
    mModel.SetFromHost(1, 0.25f);
    EXPECT_EQ(Get<ParamLabel>("L")->GetText(), "5 ");

    mModel.AddContinuous(2, "Other");
    const ErrorCase errors[] = {
        {R"(<param-label title="L" param="2" max-val="3"/>)",
         "Attribute (min-val) required not defined"},
        {R"(<param-label title="L" param="2" min-val="3"/>)",
         "Attribute (max-val) required not defined"},
    };
    ExpectBuildErrors(errors);
}

TEST_F(SmallDisplayWidgetsTest, HoverableKnobSwapsStripsAndTakesClicksInsideItsCircle)
{
    HoverableSlider& knob = BuildKnob(R"(hit-radius="0.81")");
    ASSERT_EQ(knob.getWidth(), 40);
    ASSERT_EQ(knob.getHeight(), 40);
    EXPECT_FLOAT_EQ(knob.GetHitRadius(), 0.81f);

    // Away: the plain strip, half size, centred; over it: the lit strip, the whole component.
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const int s = static_cast<int>(scale);
        knob.mouseExit(MouseEventAt(knob, {60.0f, 60.0f}));
        juce::Image away = PaintComponent(knob, scale);
        EXPECT_TRUE(ColourNear(away.getPixelAt(20 * s, 20 * s), kPlain));
        EXPECT_EQ(away.getPixelAt(5 * s, 5 * s).getAlpha(), 0);
        EXPECT_EQ(BoundsOf(away, kPlain), juce::Rectangle<int>(10 * s, 10 * s, 20 * s, 20 * s));
        knob.mouseEnter(MouseEventAt(knob, {20.0f, 20.0f}));
        EXPECT_EQ(knob.GetCurrentImageName(), "hover-image");
        juce::Image over = PaintComponent(knob, scale);
        EXPECT_EQ(BoundsOf(over, kLit), juce::Rectangle<int>(0, 0, 40 * s, 40 * s));
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/hoverable_knob_" +
                     std::to_string(s) + "x.png",
                 over);
    }

    // hit-radius 0.81: a disc of 90 % of the half-width (18 px); corners never hit.
    struct Hit
    {
        int mX;
        int mY;
        bool mHits;
    };
    const Hit hits[] = {{20, 20, true}, {37, 20, true}, {20, 3, true},  {39, 20, false},
                        {20, 1, false}, {1, 1, false},  {38, 38, false}};
    for (const Hit& h : hits)
        EXPECT_EQ(knob.hitTest(h.mX, h.mY), h.mHits) << h.mX << "," << h.mY;
    knob.SetHitRadius(0.0f);
    knob.SetHitRadius(-2.0f);
    EXPECT_FLOAT_EQ(knob.GetHitRadius(), 0.81f);

    // Entering and leaving reach the knob's listeners (the parameter help among them), and the
    // picture changes at once.
    struct Journal : DeclarativeUI::ISmartComponentListener
    {
        Journal() : ISmartComponentListener("Journal") {}
        void onSmartComponentClicked(DeclarativeUI::SmartComponent*,
                                     const juce::MouseEvent&) override
        {
        }
        void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*,
                                        const juce::MouseEvent&) override
        {
            mEntries.push_back("enter");
        }
        void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*,
                                       const juce::MouseEvent&) override
        {
            mEntries.push_back("exit");
        }
        std::vector<std::string> mEntries;
    } journal;
    knob.AddListener(&journal);
    knob.mouseEnter(MouseEventAt(knob, {20.0f, 20.0f}));
    knob.mouseExit(MouseEventAt(knob, {60.0f, 60.0f}));
    EXPECT_EQ(journal.mEntries, (std::vector<std::string>{"enter", "exit"}));
    knob.RemoveListener(&journal);

    // A drag is the knob's: one bracket around the writes.
    mModel.TakeLog();
    Drag(knob, {20.0f, 20.0f}, {{20.0f, 0.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    EXPECT_GT(mModel.mParams[1].mValue, 0.5f);
}

TEST_F(SmallDisplayWidgetsTest, HoverableKnobSizeDefaultsAndErrors)
{
    // The wider plain strip gives the size; no hit radius keeps the whole circle.
    HoverableSlider& knob = BuildKnob("", 30, 24);
    EXPECT_EQ(knob.getWidth(), 30);
    EXPECT_FLOAT_EQ(knob.GetHitRadius(), 1.0f);
    EXPECT_TRUE(knob.hitTest(15, 1));
    EXPECT_FALSE(knob.hitTest(1, 1));

    // A hover strip that does not load is no error.
    TearDown();
    SetUp();
    mModel.AddContinuous(1, "Cutoff");
    // (The image cache keeps pictures by path: a new name for a new size.)
    WriteStrip("hk/alone.png", 20, kPlain);
    BuildOrFail(R"(<hoverable_knob title="H" param="1" image="hk/alone.png" image-nb="4"
                   hover-image="hk/none.png" x="0" y="0"/>)");
    EXPECT_EQ(Get<HoverableSlider>("H")->getWidth(), 20);

    const ErrorCase errors[] = {
        {R"(<hoverable_knob title="H" param="1" image="hk/plain.png" image-nb="4"/>)",
         "Attribute (hover-image) required not defined"},
        {R"(<hoverable_knob title="H" param="1" image="hk/none.png" image-nb="4"
             hover-image="hk/plain.png"/>)",
         "Can't find image strip hk/none.png for slider H"},
    };
    ExpectBuildErrors(errors);
}

TEST_F(SmallDisplayWidgetsTest, SpinnerTurnsPerTickOnlyWhileSpinningAndVisible)
{
    BuildOrFail(R"(<spinner title="Sp" period="1" text="X" x="0" y="0" w="20" h="20"/>
                   <spinner title="Off" period="0.5" spinning="0" text="X" x="30" y="0" w="20"
                            h="20"/>)");
    Spinner& spinner = *Get<Spinner>("Sp");
    Spinner& off = *Get<Spinner>("Off");
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    EXPECT_NEAR(spinner.GetStep(), twoPi / 50.0, 1e-6);
    EXPECT_NEAR(off.GetStep(), twoPi / 25.0, 1e-6);
    EXPECT_TRUE(spinner.isTimerRunning());
    EXPECT_EQ(spinner.getTimerInterval(), 20);
    EXPECT_FALSE(off.isTimerRunning());

    // 50 ticks of a one-second spinner: one whole turn, the angle kept within [0, 2 pi).
    for (int tick = 0; tick < 12; ++tick)
        spinner.timerCallback();
    EXPECT_NEAR(spinner.GetTextRotation(), 12.0 * twoPi / 50.0, 1e-4);
    for (int tick = 12; tick < 50; ++tick)
        spinner.timerCallback();
    const double angle = spinner.GetTextRotation();
    EXPECT_TRUE(angle < 1e-3 || angle > twoPi - 1e-3) << angle;

    // Stopping puts the glyph upright; a hidden spinner keeps its timer off.
    spinner.CallSlot<void(int)>("SetSpinning", 0);
    EXPECT_FALSE(spinner.isTimerRunning());
    EXPECT_EQ(spinner.GetTextRotation(), 0.0f);
    spinner.setVisible(false);
    spinner.CallSlot<void(int)>("SetSpinning", 1);
    EXPECT_FALSE(spinner.isTimerRunning());
    spinner.setVisible(true);
    EXPECT_TRUE(spinner.isTimerRunning());
    spinner.setVisible(false);
    EXPECT_FALSE(spinner.isTimerRunning());
    off.CallSlot<void(int)>("SetSpinning", 7);
    EXPECT_TRUE(off.IsSpinning());
    EXPECT_TRUE(off.isTimerRunning());

    const ErrorCase errors[] = {
        {R"(<spinner title="S"/>)", "Attribute (period) required not defined"},
        {R"(<spinner title="S" period="0"/>)", "period must be above 0"},
    };
    ExpectBuildErrors(errors);
}

}  // namespace
}  // namespace TarnixTest
