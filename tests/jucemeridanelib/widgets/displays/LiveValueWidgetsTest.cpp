// The ribbon, the level meter and the parameter text built from their elements over the fake
// model: the ribbon's drag rule, its return to the centre and its cursor's hide timer; the
// meter's fall, peak hold, strip layout and picture errors; the text that follows its parameter;
// the status bar's progress bar.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/ParamTextDisplay.h"
#include "jucemeridanelib/widgets/displays/VuMeter.h"
#include "jucemeridanelib/widgets/keyboards/Ribbon.h"
#include "jucemeridanelib/widgets/windows/StatusBar.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::LevelToMeterPosition;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::ParamTextDisplay;
using Meridane::JuceMeridaneLib::Ribbon;
using Meridane::JuceMeridaneLib::StatusBar;
using Meridane::JuceMeridaneLib::VuMeter;

constexpr ParamId kValue = 9;
const juce::Colour kCursor(0xFFF0C040);
const juce::Colour kBar(0xFF40E060);
const juce::Colour kMarker(0xFFE04040);

class LiveValueWidgetsTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mModel.mParams[kValue] = FakeParameter("Bend", 0.5f, 0.5f);
        ASSERT_TRUE(WritePng(mFolder / "cursor.png", Filled(20, 10, kCursor)));
        ASSERT_TRUE(WritePng(mFolder / "bar.png", Filled(10, 100, kBar)));
        ASSERT_TRUE(WritePng(mFolder / "marker.png", Filled(10, 100, kMarker)));
    }
    float Value() const { return mModel.mParams.at(kValue).mValue; }

    VuMeter& BuildMeter(const std::string& attributes)
    {
        BuildOrFail(R"(<vumeter title="M" param="9" x="0" y="0" w="10" h="100" )" + attributes +
                    "/>");
        auto* meter = Get<VuMeter>("M");
        EXPECT_NE(meter, nullptr);
        return *meter;
    }
};

TEST_F(LiveValueWidgetsTest, TheRibbonMovesFromWhereItIsTouchedAndSpringsBackToTheCentre)
{
    BuildOrFail(R"(<ribbon title="R" param="9" image="cursor.png" x="0" y="0" w="200" h="10"/>)");
    Ribbon& ribbon = *Get<Ribbon>("R");
    mModel.TakeLog();
    // Travel 180: touched at 50, dragged to 140 gives (140 - 50 + 180) / 360.
    ribbon.mouseDown(MouseEventAt(ribbon, {50.0f, 5.0f}, kLeftButton));
    ribbon.mouseDrag(MouseEventAt(ribbon, {140.0f, 5.0f}, kLeftButton, {50.0f, 5.0f}));
    EXPECT_FLOAT_EQ(Value(), 0.75f);
    ribbon.mouseDrag(MouseEventAt(ribbon, {300.0f, 5.0f}, kLeftButton, {50.0f, 5.0f}));
    EXPECT_NEAR(Value(), (180.0f - 50.0f + 180.0f) / 360.0f, 1e-6);
    ribbon.mouseUp(MouseEventAt(ribbon, {300.0f, 5.0f}, {}, {50.0f, 5.0f}));
    EXPECT_FLOAT_EQ(Value(), 0.5f);
    const auto log = mModel.TakeLog();
    // One gesture, never offered to MIDI learn: the ribbon takes no part in it.
    EXPECT_EQ(log.front(), "begin 9");
    EXPECT_EQ(log.back(), "end 9");
    EXPECT_EQ(std::count(log.begin(), log.end(), "begin 9"), 1);

    // A drag with no touch before it takes the centre of the travel.
    ribbon.HideCursor();
    ribbon.mouseDrag(MouseEventAt(ribbon, {135.0f, 5.0f}, kLeftButton));
    EXPECT_FLOAT_EQ(Value(), 0.625f);
    ribbon.mouseUp(MouseEventAt(ribbon, {135.0f, 5.0f}));

    // While MIDI learn is on over a learnable parameter it bends and springs back all the same.
    TearDown();
    SetUp();
    mModel.mParams[kValue].mMidiAssignable = true;
    BuildOrFail(R"(<ribbon title="R" param="9" image="cursor.png" x="0" y="0" w="200" h="10"/>)");
    Ribbon& learning = *Get<Ribbon>("R");
    learning.FindMidiAssignable(0)->SetLearning(true);
    for (const juce::ModifierKeys button : {kLeftButton, kRightButton})
    {
        learning.mouseDown(MouseEventAt(learning, {50.0f, 5.0f}, button));
        learning.mouseDrag(MouseEventAt(learning, {140.0f, 5.0f}, button, {50.0f, 5.0f}));
        EXPECT_FLOAT_EQ(Value(), 0.75f);
        learning.mouseUp(MouseEventAt(learning, {140.0f, 5.0f}, {}, {50.0f, 5.0f}));
        EXPECT_FLOAT_EQ(Value(), 0.5f);
    }
}

TEST_F(LiveValueWidgetsTest, TheRibbonCursorShowsWhileTheValueMovesAndHidesASecondLater)
{
    BuildOrFail(R"(<ribbon title="R" param="9" image="cursor.png" x="0" y="0" w="200" h="10"/>)");
    Ribbon& ribbon = *Get<Ribbon>("R");
    EXPECT_FALSE(ribbon.IsCursorShown());
    EXPECT_EQ(CountNear(PaintComponent(ribbon), {0, 0, 200, 10}, kCursor), 0);
    // Times are taken just before the change they are measured from.
    const auto start = juce::Time::getMillisecondCounter();
    mModel.SetFromHost(kValue, 1.0f);
    EXPECT_TRUE(ribbon.IsCursorShown());
    EXPECT_TRUE(ribbon.IsHideTimerRunning());
    // At 1 the cursor is at the end of the travel (centre 90 + 90).
    const juce::Image image = PaintComponent(ribbon);
    EXPECT_EQ(BoundsOf(image, kCursor), juce::Rectangle<int>(180, 0, 20, 10));

    while (ribbon.IsCursorShown() && juce::Time::getMillisecondCounter() - start < 3000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_FALSE(ribbon.IsCursorShown());
    EXPECT_GE(elapsed, 900u);
    EXPECT_FALSE(ribbon.IsHideTimerRunning());

    // A value that keeps moving for longer than a second keeps the cursor; it goes a second
    // after the last change.
    juce::uint32 last = 0;
    for (int i = 0; i < 15; ++i)
    {
        last = juce::Time::getMillisecondCounter();
        mModel.SetFromHost(kValue, static_cast<float>(i) / 15.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        ASSERT_TRUE(ribbon.IsCursorShown()) << "hidden after " << i + 1 << " changes";
    }
    while (ribbon.IsCursorShown() && juce::Time::getMillisecondCounter() - last < 3000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(ribbon.IsCursorShown());
    EXPECT_GE(juce::Time::getMillisecondCounter() - last, 900u);
}

TEST_F(LiveValueWidgetsTest, AMeterFallsToZeroInTimeToZeroAfterARise)
{
    VuMeter& meter = BuildMeter(R"(fg-image="bar.png")");
    EXPECT_NEAR(LevelToMeterPosition(1.0f), 1.0f, 1e-6);
    EXPECT_NEAR(LevelToMeterPosition(0.1f), 0.5f, 1e-6);
    EXPECT_EQ(LevelToMeterPosition(0.0003f), 0.0f);
    mModel.SetFromHost(kValue, 1.0f);
    mModel.SetFromHost(kValue, 0.0f);
    int ticks = 0;
    while (meter.GetLevel() > 0.0f && ticks < 20)
    {
        meter.Tick();
        ++ticks;
    }
    EXPECT_LE(ticks, 10);
    EXPECT_GE(ticks, 8);
    // Not showing: no ticking.
    EXPECT_FALSE(meter.IsTicking());
}

TEST_F(LiveValueWidgetsTest, APeakHoldsThenFallsToTheLevel)
{
    VuMeter& meter = BuildMeter(R"(fg-image="bar.png" show-peak="1" peak-image="marker.png")");
    mModel.SetFromHost(kValue, 1.0f);
    mModel.SetFromHost(kValue, 0.1f);  // the level falls towards 0.5
    EXPECT_FLOAT_EQ(meter.GetPeak(), 1.0f);
    // The peak holds for 10 updates (the rise and the fall of the parameter are two of them),
    // then falls to the level over 10 more.
    int held = 0;
    while (meter.GetPeak() == 1.0f && held < 30)
    {
        meter.Tick();
        ++held;
    }
    EXPECT_EQ(held, 8);
    for (int i = 0; i < 10; ++i)
        meter.Tick();
    EXPECT_NEAR(meter.GetPeak(), meter.GetLevel(), 0.02f);
    EXPECT_LT(meter.GetPeak(), 0.6f);

    // The marker is drawn above the bar while the peak is above the level.
    mModel.SetFromHost(kValue, 1.0f);
    mModel.SetFromHost(kValue, 0.01f);
    meter.Tick();
    const juce::Image image = PaintComponent(meter);
    EXPECT_GT(CountNear(image, {0, 0, 10, 10}, kMarker), 0);
}

TEST_F(LiveValueWidgetsTest, PeakSegmentsShareTheMeterLengthWithTheirOverlap)
{
    // A foreground strip of 5 frames; its peak strip (the frame files of "bars5.png") has 4
    // segments of 30 pixels overlapping by 10: laid out from the last one down, over a length
    // of 3 x 20.
    juce::Image strip(juce::Image::ARGB, 10, 500, true);
    ASSERT_TRUE(WritePng(mFolder / "bars.png", strip));
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(
            WritePng(mFolder / ("bars5" + std::to_string(i) + ".png"), Filled(10, 30, kMarker)));
    VuMeter& meter =
        BuildMeter(R"(fg-image="bars.png" image-nb="5" show-peak="1" peak-image-overlap="10")");
    const auto& frames = meter.GetPeakFrames();
    ASSERT_EQ(frames.size(), 4u);
    const float starts[] = {60.0f, 40.0f, 20.0f, 0.0f};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(frames[i].mStart, starts[i] / 60.0f) << i;
        EXPECT_FLOAT_EQ(frames[i].mSize, 30.0f / 60.0f) << i;
    }

    // A peak strip of one usable segment has no length: the single marker is used instead.
    TearDown();
    SetUp();
    ASSERT_TRUE(WritePng(mFolder / "two.png", juce::Image(juce::Image::ARGB, 10, 200, true)));
    ASSERT_TRUE(WritePng(mFolder / "two21.png", Filled(10, 100, kMarker)));
    VuMeter& two = BuildMeter(R"(fg-image="two.png" image-nb="2" show-peak="1")");
    EXPECT_TRUE(two.GetPeakFrames().empty());
    mModel.SetFromHost(kValue, 1.0f);
    mModel.SetFromHost(kValue, 0.001f);
    for (int i = 0; i < 3; ++i)  // the bar falls below the peak's frame
        two.Tick();
    const juce::Image image = PaintComponent(two);
    EXPECT_GT(CountNear(image, {0, 0, 10, 100}, kMarker), 0);
}

TEST_F(LiveValueWidgetsTest, MeterAndRibbonDescriptionErrors)
{
    ExpectBuildErrors({
        {R"(<vumeter title="M" param="9" show-peak="0" go-back-to-zero="1"/>)",
         "vumeter: go-back-to-zero and show-peak are exclusive."},
        {R"(<vumeter title="M" param="9" fg-image="none.png"/>)",
         "Can't find image none.png for vumeter M"},
        {R"(<vumeter title="M" param="9" fg-image="none.png" image-nb="4"/>)",
         "Can't find image strip none.png for vumeter M"},
        {R"(<ribbon title="R" param="9"/>)", "Attribute (image) required not defined"},
        {R"(<ribbon title="R" param="9" image="none.png"/>)",
         "Can't find image none.png for ribbon R"},
    });
}

TEST_F(LiveValueWidgetsTest, AParameterTextShowsTheDisplayTextFromTheStart)
{
    mModel.mParams[kValue].mUnit = "st";
    BuildOrFail(R"(<paramtext title="T" param="9" x="0" y="0" w="80" h="16"/>)");
    ParamTextDisplay& text = *Get<ParamTextDisplay>("T");
    EXPECT_EQ(text.GetText(), "0.500000 st");
    mModel.SetFromHost(kValue, 0.25f);
    EXPECT_EQ(text.GetText(), "0.250000 st");
}

}  // namespace

// Records the text a progress bar shows.
struct TextLookAndFeel : juce::LookAndFeel_V4
{
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int, int, double,
                         const juce::String& text) override
    {
        mText = text.toStdString();
    }
    std::string mText;
};

// The status bar's progress: no bar until the value is 0, then a bar that follows the value and
// shows the parameter's data text, removed one second after the value reached 1; a later 0
// starts a new bar.
TEST_F(LiveValueWidgetsTest, TheStatusBarShowsProgressFromZeroAndGoesASecondAfterOne)
{
    BuildOrFail(R"(<statusbar title="S" param="9" x="0" y="0" w="201" h="12"/>)");
    StatusBar& status = *Get<StatusBar>("S");
    EXPECT_EQ(status.GetProgressBar(), nullptr);
    mModel.SetFromHost(kValue, 0.7f);
    EXPECT_EQ(status.GetProgressBar(), nullptr);

    mModel.SetFromHost(kValue, 0.0f);
    juce::ProgressBar* bar = status.GetProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getParentComponent(), &status);
    EXPECT_EQ(bar->getBounds(), juce::Rectangle<int>(0, 1, 200, 10));

    // The bar follows the value (it reads it on its own timer), on the same bar.
    bar->setColour(juce::ProgressBar::foregroundColourId, kBar);
    bar->setColour(juce::ProgressBar::backgroundColourId, juce::Colours::black);
    mModel.SetFromHost(kValue, 0.5f);
    EXPECT_EQ(status.GetProgressBar(), bar);
    EXPECT_DOUBLE_EQ(status.GetProgress(), 0.5);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    const juce::Rectangle<int> filled = BoundsOf(PaintComponent(status), kBar);
    EXPECT_NEAR(filled.getRight(), 100, 3) << filled.toString();

    // At 1 the bar stays a second, then goes.
    mModel.SetFromHost(kValue, 1.0f);
    EXPECT_EQ(status.GetProgressBar(), bar);
    EXPECT_TRUE(status.IsHideTimerRunning());
    const auto start = juce::Time::getMillisecondCounter();
    while (status.GetProgressBar() != nullptr && juce::Time::getMillisecondCounter() - start < 3000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // JUCE's timers may fire early by as much as their thread's last wait, which a loaded
    // machine stretches: "a second" is taken as more than 700 ms.
    EXPECT_GE(juce::Time::getMillisecondCounter() - start, 700u);
    EXPECT_EQ(status.GetProgressBar(), nullptr);
    EXPECT_EQ(status.getNumChildComponents(), 0);
    EXPECT_FALSE(status.IsHideTimerRunning());

    // A later 0 starts a new bar, which a 0 again replaces; a data text reaches the bar.
    mModel.SetFromHost(kValue, 0.0f);
    ASSERT_NE(status.GetProgressBar(), nullptr);
    mModel.SetFromHost(kValue, 0.0f);
    EXPECT_EQ(status.getNumChildComponents(), 1);
    TextLookAndFeel look;
    status.setLookAndFeel(&look);
    const std::string text = "Indexing presets";
    mModel.mParams[kValue].mData.assign(text.begin(), text.end());
    mModel.SetFromHost(kValue, 0.3f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    PaintComponent(status);
    EXPECT_EQ(look.mText, text);
    status.setLookAndFeel(nullptr);
}
