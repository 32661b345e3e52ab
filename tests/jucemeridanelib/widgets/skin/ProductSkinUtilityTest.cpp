// The product skin's utility panels and gestures over the fake parameter model: the product's
// name opens the about panel through the root's "OpenAbout" slot and a click closes it, the CPU
// meter follows the "CPU" parameter, a sweep across the mixer's on/off buttons sets them all, and
// "Voicing" folds the global section's voice choices in and out while the controls below slide.

#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/displays/CpuMeter.h"
#include "jucemeridanelib/widgets/layout/AnimatedLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

class ProductSkinUtilityTest : public ProductSkinFixture
{
protected:
    ProductSkinUtilityTest() : ProductSkinFixture({"gui debug\n"}) {}
    void SetUp() override
    {
        ProductSkinFixture::SetUp();
        mRoot->setSize(1280, 936);
    }
    SmartComponent* Component(const std::string& name) const
    {
        return mBuilder->GetComponent(name);
    }
};

TEST_F(ProductSkinUtilityTest, TheProductNameOpensTheAboutPanelAndAClickClosesIt)
{
    SmartComponent* panel = Component("AboutPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Component("AboutPanel_Name")->GetText(), "Tarnix");
    EXPECT_EQ(Component("AboutPanel_BuildArch")->GetText(), "64");
    Click(*Component("ProductName"), {10.0f, 10.0f});
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getBounds().getCentre(), mRoot->getLocalBounds().getCentre());
    Click(*panel, {20.0f, 20.0f});
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ProductSkinUtilityTest, TheCpuMeterFollowsTheCpuParameter)
{
    auto* meter = dynamic_cast<Lib::CpuMeter*>(Component("CpuMeter"));
    ASSERT_NE(meter, nullptr);
    const Lib::ParamId cpu = mNames.at("CPU");
    mModel.SetFromHost(cpu, 0.5f);
    EXPECT_EQ(meter->GetBars().size(), 6u);
    mModel.SetFromHost(cpu, 0.04f);
    EXPECT_EQ(meter->GetBars().size(), 1u);
}

TEST_F(ProductSkinUtilityTest, SweepingTheMixerSourcesSetsThemAll)
{
    const char* names[] = {"MixOsc1On", "MixOsc2On", "MixOsc3On", "MixNoiseOn"};
    std::vector<Lib::Button*> buttons;
    for (const char* name : names)
    {
        buttons.push_back(dynamic_cast<Lib::Button*>(Component(name)));
        ASSERT_NE(buttons.back(), nullptr) << name;
    }
    const bool before = buttons[0]->GetToggleState();
    Lib::Button& first = *buttons[0];
    const juce::Point<float> down = first.getLocalBounds().getCentre().toFloat();
    first.mouseDown(MouseEventAt(first, down, kLeftButton));
    const SmartComponent* parent = Component("Mixer");
    const int travel = buttons.back()->getBounds().getCentreX() - first.getBounds().getCentreX();
    ASSERT_NE(parent, nullptr);
    for (int dx = 4; dx <= travel; dx += 4)
        first.mouseDrag(
            MouseEventAt(first, {down.x + static_cast<float>(dx), down.y}, kLeftButton, down));
    first.mouseUp(MouseEventAt(first, {down.x + static_cast<float>(travel), down.y}, {}, down));
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->GetToggleState(), !before) << names[i];
}

TEST_F(ProductSkinUtilityTest, VoicingFoldsInAndOutWhileThePlayingControlsSlide)
{
    auto* layout =
        dynamic_cast<Lib::AnimatedLayout*>(mBuilder->GetComponentListener("GlobalVoicingFolds"));
    ASSERT_NE(layout, nullptr);
    SmartComponent* voicing = Component("GlobalVoicing");
    SmartComponent* playing = Component("GlobalPlaying");
    SmartComponent* fold = Component("GlobalFold");
    ASSERT_TRUE(voicing != nullptr && playing != nullptr && fold != nullptr);
    EXPECT_TRUE(voicing->isVisible());
    EXPECT_EQ(playing->getY(), 40);
    EXPECT_EQ(fold->getHeight(), 144);

    std::int64_t now = 1000000000;
    Lib::MotionEnvironment motion;
    motion.mNow = [&now] { return now; };
    motion.mIsShown = [](const juce::Component&) { return true; };
    layout->SetMotionEnvironment(motion);
    struct Step
    {
        int mAtMs;
        int mY;
        int mFoldHeight;
    };
    // Fold in: the controls slide up over 200 ms; the section shrinks once they are there.
    // Fold out: the section grows at once and the controls slide back down.
    const std::pair<bool, std::vector<Step>> clicks[] = {
        {false, {{0, 40, 144}, {100, 20, 144}, {200, 0, 144}, {201, 0, 104}}},
        {true, {{0, 0, 144}, {50, 10, 144}, {200, 40, 144}, {201, 40, 144}}}};
    for (const auto& [shown, steps] : clicks)
    {
        Click(*Component("GlobalVoicingFold"), {10.0f, 10.0f});
        EXPECT_EQ(voicing->isVisible(), shown);
        EXPECT_TRUE(layout->isTimerRunning());
        int at = 0;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(std::to_string(shown) + " at " + std::to_string(step.mAtMs));
            now += static_cast<std::int64_t>(step.mAtMs - at) * 1000000;
            at = step.mAtMs;
            layout->timerCallback();
            EXPECT_EQ(playing->getY(), step.mY);
            EXPECT_EQ(fold->getHeight(), step.mFoldHeight);
        }
        EXPECT_FALSE(layout->isTimerRunning());
    }
    // Restacking is no error.
    ExpectOnlyTheNoLibraryError(mLog.Text());
}

}  // namespace
