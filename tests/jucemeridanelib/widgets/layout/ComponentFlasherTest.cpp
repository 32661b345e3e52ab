// The component flasher built among a description's actions, driven by direct ticks: the
// default flash and its fade, a fade-in, the three colour kinds, a colour changed by someone
// else during a flash, a second trigger, the shortest fade-out and the description errors.

#include "jucemeridanelib/widgets/layout/ComponentFlasher.h"

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::ComponentFlasher;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

const juce::Colour kBase(0xFF000000);
const juce::Colour kWhite(0xFFFFFFFF);

class ComponentFlasherTest : public WidgetBuilderTest
{
protected:
    ComponentFlasher& BuildFlasher(const std::string& attributes, const std::string& targets)
    {
        EXPECT_TRUE(Build(Skin(R"(<smartcomponent title="A" x="0" y="0" w="10" h="10"
                                   bg-color="FF000000" fg-color="FF000000" text-color="FF000000"/>
                                  <smartcomponent title="B" x="20" y="0" w="10" h="10"
                                   bg-color="FF000000" text-color="FF000000"/>)",
                               "",
                               R"(<component-flasher title="F" )" + attributes + ">" + targets +
                                   "</component-flasher>")))
            << LogText();
        auto* flasher = dynamic_cast<ComponentFlasher*>(mBuilder->GetComponentListener("F"));
        EXPECT_NE(flasher, nullptr);
        return *flasher;
    }
    static juce::Colour Mix(float share) { return kBase.interpolatedWith(kWhite, share); }
};

TEST_F(ComponentFlasherTest, TheDefaultFlashJumpsAndFadesBackOverTwentyTicks)
{
    ComponentFlasher& flasher =
        BuildFlasher("", R"(<smartcomponent title="A" flash-type="bg-color"/>)");
    SmartComponent& a = *Component("A");
    ASSERT_TRUE(flasher.CallSlot<void()>("FlashComponents"));
    EXPECT_EQ(a.GetBackgroundColour(), kWhite);
    EXPECT_EQ(flasher.getTimerInterval(), 50);
    for (int tick = 1; tick <= 20; ++tick)
    {
        flasher.timerCallback();
        EXPECT_EQ(a.GetBackgroundColour(), Mix(static_cast<float>(20 - tick) / 20.0f)) << tick;
    }
    EXPECT_FALSE(flasher.IsActive(&a));
    EXPECT_TRUE(flasher.isTimerRunning());
    flasher.timerCallback();
    EXPECT_FALSE(flasher.isTimerRunning());
    EXPECT_EQ(a.GetBackgroundColour(), kBase);
}

// A flashed component given a new flash colour flashes towards it made opaque, up to its
// alpha; a component the flasher does not flash is not taken in.
TEST_F(ComponentFlasherTest, ANewFlashColourSetsColourAndStrength)
{
    ComponentFlasher& flasher =
        BuildFlasher("", R"(<smartcomponent title="A" flash-type="bg-color"/>)");
    SmartComponent& a = *Component("A");
    const juce::Colour red(0xFFFF0000u);
    flasher.SetFlashColour(&a, red.withAlpha(static_cast<juce::uint8>(128)));
    flasher.SetFlashColour(Component("B"), red);
    EXPECT_EQ(flasher.GetNbComponents(), 1);
    ASSERT_TRUE(flasher.CallSlot<void()>("FlashComponents"));
    EXPECT_EQ(a.GetBackgroundColour(), kBase.interpolatedWith(red, 128.0f / 255.0f));
    flasher.timerCallback();
    EXPECT_EQ(a.GetBackgroundColour(),
              kBase.interpolatedWith(red, 19.0f * 128.0f / 255.0f / 20.0f));
}

TEST_F(ComponentFlasherTest, FadeInKindsStrengthAndOutsideChanges)
{
    // 10 ticks a second, 200 ms in (2 ticks), 300 ms out (3 ticks); B's own colour at half
    // strength.
    ComponentFlasher& flasher =
        BuildFlasher(R"(refresh-rate="10" fade-in="200" fade-out="300" flash-color="FFFFFFFF")",
                     R"(<smartcomponent title="A" flash-type="fg-color"/>
                        <smartcomponent title="B" flash-type="text-color" flash-color="80FF0000"/>)");
    SmartComponent& a = *Component("A");
    SmartComponent& b = *Component("B");
    const juce::Colour red(0xFFFF0000);
    flasher.FlashComponents();
    EXPECT_EQ(flasher.getTimerInterval(), 100);
    EXPECT_EQ(a.GetForegroundColour(), kBase);
    const float half = 128.0f / 255.0f;
    // Up over two ticks, then down from the top over three.
    const float shares[] = {0.5f, 1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (int tick = 0; tick < 5; ++tick)
    {
        SCOPED_TRACE(tick);
        flasher.timerCallback();
        EXPECT_EQ(a.GetForegroundColour(), Mix(shares[tick]));
        EXPECT_EQ(b.GetTextColour(), kBase.interpolatedWith(red, shares[tick] * half));
    }

    // Someone else sets A's colour during a flash: A keeps it and is dropped; B goes on.
    flasher.FlashComponents();
    flasher.timerCallback();
    const juce::Colour other(0xFF336699);
    a.SetForegroundColour(other);
    flasher.timerCallback();
    EXPECT_FALSE(flasher.IsActive(&a));
    EXPECT_TRUE(flasher.IsActive(&b));
    for (int tick = 0; tick < 6; ++tick)
        flasher.timerCallback();
    EXPECT_EQ(a.GetForegroundColour(), other);
    EXPECT_EQ(b.GetTextColour(), kBase);

    // A second trigger in mid-flash starts from the saved colours: they never drift.
    b.SetTextColour(kBase);
    flasher.FlashComponents();
    flasher.timerCallback();
    flasher.timerCallback();
    flasher.FlashComponents();
    for (int tick = 0; tick < 6; ++tick)
        flasher.timerCallback();
    EXPECT_EQ(b.GetTextColour(), kBase);
}

TEST_F(ComponentFlasherTest, TheShortestFadeOutAndDescriptionErrors)
{
    ComponentFlasher& flasher =
        BuildFlasher(R"(fade-out="0")", R"(<smartcomponent title="A" flash-type="bg-color"/>)");
    EXPECT_EQ(flasher.mFadeOutTicks, 1u);
    flasher.FlashComponents();
    EXPECT_EQ(Component("A")->GetBackgroundColour(), kWhite);
    flasher.timerCallback();
    EXPECT_EQ(Component("A")->GetBackgroundColour(), kBase);

    const std::pair<const char*, const char*> errors[] = {
        {R"(<component-flasher title="F"><smartcomponent flash-type="bg-color"/>
            </component-flasher>)",
         "Attribute (title) required not defined"},
        {R"(<component-flasher title="F"><smartcomponent title="Z" flash-type="bg-color"/>
            </component-flasher>)",
         "[ComponentFlasher] Unknown component Z"},
        {R"(<component-flasher title="F"><smartcomponent title="A"/></component-flasher>)",
         "Attribute (flash-type) required not defined"},
        {R"(<component-flasher title="F"><smartcomponent title="A" flash-type="glow"/>
            </component-flasher>)",
         "Unknown flash-type in component-flasher F: glow"},
        {R"(<component-flasher title="F" refresh-rate="0"/>)",
         "component-flasher F: refresh-rate must be above 0"},
    };
    for (const auto& [action, error] : errors)
    {
        SCOPED_TRACE(action);
        TearDown();
        SetUp();
        EXPECT_FALSE(
            Build(Skin(R"(<smartcomponent title="A" x="0" y="0" w="5" h="5"/>)", "", action)));
        EXPECT_NE(BuildError().find(error), std::string::npos) << BuildError();
    }
}

}  // namespace
}  // namespace TarnixTest
