// The product skin in a real window, driven from outside the process (xdotool) as a person
// would: a press on the mixer's first on/off button swept across the others switches them all;
// a click on the product's name opens the about panel over the darkened editor, and a click on
// the panel or beside it closes it; the mouse over a large knob lights it, the filter knobs carry
// their scales and the coarse-tune readouts follow the host; in MIDI learn a press and a drag
// on the cutoff knob change nothing and reach no listener.

#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"

#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/HoverableSlider.h"
#include "jucemeridanelib/widgets/controls/ParamLabel.h"
#include "jucemeridanelib/widgets/displays/GraduationComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Button;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

void Dispatch(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

class ProductSkinGestureWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, std::system("command -v xdotool > /dev/null")) << "xdotool is not installed";
        DestroyUiSingletons();
        UseProductResources("1x");
        mNames = LoadProductParameters(mModel);
        mRoot = std::make_unique<SmartComponent>("Root");
        mBuilder = std::make_unique<ProductSkinBuilder>(mRoot.get(), mModel, mNames);
        ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false));
        mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mRoot->setVisible(true);
        Dispatch(300);
    }
    void TearDown() override
    {
        mBuilder.reset();
        if (mRoot != nullptr)
            mRoot->removeFromDesktop();
        mRoot.reset();
        DestroyUiSingletons();
    }

    juce::String At(const std::string& title) const
    {
        SmartComponent* component = mBuilder->GetComponent(title);
        EXPECT_NE(component, nullptr) << title;
        const juce::Point<int> centre =
            component == nullptr ? juce::Point<int>() : component->getScreenBounds().getCentre();
        return juce::String(centre.x) + " " + juce::String(centre.y);
    }

    // Runs xdotool with the message loop turning, as the window's events arrive.
    void Xdotool(const juce::String& words)
    {
        juce::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.start("xdotool " + words));
        for (int wait = 0; wait < 250 && xdotool.isRunning(); ++wait)
            Dispatch(20);
        xdotool.waitForProcessToFinish(5000);
        Dispatch(200);
    }

    // Turns the message loop until `done` holds, for at most 3 s: on a loaded machine the
    // window's events may arrive after xdotool has ended.
    template <typename Done>
    bool DispatchUntil(Done done)
    {
        for (int wait = 0; wait < 150 && !done(); ++wait)
            Dispatch(20);
        return done();
    }

    // Clicks at "x y" until `done` holds, at most three times. On a loaded machine a click of
    // xdotool's now and then never reaches the window; a skin that does not answer the click
    // still fails all three.
    template <typename Done>
    bool ClickUntil(const juce::String& at, Done done)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Xdotool("mousemove " + at + " sleep 0.1 click 1 sleep 0.2");
            if (DispatchUntil(done))
                return true;
        }
        return false;
    }

    FakeParameterModel mModel;
    std::map<std::string, ParamId> mNames;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<ProductSkinBuilder> mBuilder;
};

TEST_F(ProductSkinGestureWindowTest, ASweepAcrossTheMixerSourcesSwitchesThemAll)
{
    const char* names[] = {"MixOsc1On", "MixOsc2On", "MixOsc3On", "MixNoiseOn"};
    const ParamId first = mNames.at("ON_OSC1");
    const bool before = mModel.mParams.at(first).mValue > 0.5f;
    juce::String words = "mousemove " + At(names[0]) + " sleep 0.1 mousedown 1 sleep 0.1";
    for (const char* name : names)
        words += " mousemove " + At(name) + " sleep 0.1";
    words += " mouseup 1 sleep 0.1";
    Xdotool(words);
    for (const char* param : {"ON_OSC1", "ON_OSC2", "ON_OSC3", "ON_NOISE"})
        EXPECT_EQ(mModel.mParams.at(mNames.at(param)).mValue > 0.5f, !before) << param;
}

TEST_F(ProductSkinGestureWindowTest, TheProductNameOpensTheAboutPanelAndAClickClosesIt)
{
    SmartComponent* panel = mBuilder->GetComponent("AboutPanel");
    ASSERT_NE(panel, nullptr);
    // A click on the panel's margin, on one of its texts, or on the darkened editor beside it
    // closes it.
    const juce::Point<int> margin = panel->getScreenBounds().getBottomRight() - juce::Point(8, 8);
    const std::pair<const char*, juce::String> closers[] = {
        {"margin", juce::String(margin.x) + " " + juce::String(margin.y)},
        {"text", At("AboutPanel_Version")},
        {"darkened editor", At("PanicButton")}};
    for (const auto& [where, at] : closers)
    {
        SCOPED_TRACE(where);
        ASSERT_TRUE(ClickUntil(At("ProductName"), [panel] { return panel->isShowing(); }));
        EXPECT_TRUE(DispatchUntil([panel] { return panel->hasKeyboardFocus(true); }));
        EXPECT_TRUE(ClickUntil(at, [panel] { return !panel->isVisible(); }));
    }
}

TEST_F(ProductSkinGestureWindowTest, LargeKnobsLightUnderTheMouseAndReadoutsFollowTheHost)
{
    using Meridane::JuceMeridaneLib::GraduationComponent;
    using Meridane::JuceMeridaneLib::HoverableSlider;
    using Meridane::JuceMeridaneLib::ParamLabel;
    auto* cutoff = dynamic_cast<HoverableSlider*>(mBuilder->GetComponent("FilterCutoff"));
    ASSERT_NE(cutoff, nullptr);
    const juce::Image plain = PaintComponent(*cutoff);
    Xdotool("mousemove " + At("FilterCutoff"));
    EXPECT_EQ(cutoff->GetCurrentImageName(), "hover-image");
    const juce::Image lit = PaintComponent(*cutoff);
    // The lit rim: the same frame, brighter pixels around the cap.
    const auto brightness = [](const juce::Image& image) {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum +=
                    image.getPixelAt(x, y).getBrightness() * image.getPixelAt(x, y).getFloatAlpha();
        return sum;
    };
    EXPECT_GT(brightness(lit), brightness(plain) * 1.1);
    WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/product_knob_lit_1x.png", lit);
    Xdotool("mousemove " + At("FilterRule"));
    EXPECT_EQ(cutoff->GetCurrentImageName(), "image");

    auto* scale = dynamic_cast<GraduationComponent*>(mBuilder->GetComponent("FilterCutoffScale"));
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->GetMarks().size(), 3u);
    EXPECT_EQ(scale->GetMarks().back().mValue, 10.0f);
    const juce::Image marks = PaintComponent(*scale);
    EXPECT_GT(CountPixels(marks, marks.getBounds(),
                          [](juce::Colour c) { return c.getAlpha() > 100; }),
              5);

    auto* coarse = dynamic_cast<ParamLabel*>(mBuilder->GetComponent("Osc2CoarseValue"));
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(coarse->GetText(), "0 st");
    const ParamId id = mNames.at("ACCORD_OSC2");
    for (const auto& [value, text] :
         {std::pair{1.0f, "12 st"}, std::pair{0.0f, "-12 st"}, std::pair{0.75f, "6 st"}})
    {
        mModel.SetFromHost(id, value);
        EXPECT_EQ(coarse->GetText(), text);
    }
}

// Counts the presses and clicks a component reports.
class PressCounter : public Meridane::JuceMeridaneLib::DeclarativeUI::ISmartComponentListener
{
public:
    PressCounter() : ISmartComponentListener("PressCounter") {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { ++mCount; }
    void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) override { ++mCount; }
    int mCount = 0;
};

TEST_F(ProductSkinGestureWindowTest, InMidiLearnADragOnTheCutoffKnobChangesNothing)
{
    auto* cutoff = mBuilder->GetComponent("FilterCutoff");
    auto* binding =
        dynamic_cast<Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled*>(cutoff);
    ASSERT_NE(binding, nullptr);
    const ParamId id = mNames.at("CUT_OFF");
    mModel.mParams.at(id).mMidiAssignable = true;
    binding->InitMidiAssignables(nullptr, cutoff);
    PressCounter counter;
    cutoff->AddListener(&counter);
    int signals = 0;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_void>(*cutoff, "MouseDownVoid",
                                                                  [&signals] { ++signals; });
    const float before = mModel.mParams.at(id).mValue;
    const juce::Point<int> centre = cutoff->getScreenBounds().getCentre();
    const juce::String drag =
        "mousemove " + At("FilterCutoff") + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
        juce::String(centre.x) + " " + juce::String(centre.y + (before > 0.5f ? 60 : -60)) +
        " sleep 0.1 mouseup 1 sleep 0.1";

    // Learn mode on: nothing moves, nobody hears the press.
    binding->FindMidiAssignable(id)->SetLearning(true);
    Xdotool(drag);
    EXPECT_EQ(mModel.mParams.at(id).mValue, before);
    EXPECT_EQ(counter.mCount, 0);
    EXPECT_EQ(signals, 0);

    // Learn mode off: the same gesture turns the knob (so the window did receive it).
    binding->FindMidiAssignable(id)->SetLearning(false);
    Xdotool(drag);
    EXPECT_TRUE(DispatchUntil([&] { return mModel.mParams.at(id).mValue != before; }));
    EXPECT_GT(counter.mCount, 0);
    cutoff->RemoveListener(&counter);
}

}  // namespace
