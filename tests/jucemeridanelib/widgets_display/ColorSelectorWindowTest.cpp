// The developer's colour window of a skin's "color_selector" in a real window: the builder keeps
// one window on the desktop (a second element or a rebuild replaces it), it opens on "MyColor",
// and space and backspace typed into it step through the colours, wrapping round.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/windows/ColorSelector.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::ColorSelector;

void Pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

int ColorWindowsOnDesktop()
{
    int count = 0;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<ColorSelector*>(desktop.getComponent(i)) != nullptr)
            ++count;
    return count;
}

class ColorSelectorWindowTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, std::system("command -v xdotool > /dev/null")) << "xdotool is not installed";
        WidgetBuilderTest::SetUp();
        setenv("TARNIX_DESKTOP_DIR", mDesktop.Path().c_str(), 1);
    }
    void TearDown() override
    {
        WidgetBuilderTest::TearDown();
        unsetenv("TARNIX_DESKTOP_DIR");
    }
    ColorSelector* Selector() const
    {
        return dynamic_cast<ColorSelector*>(mBuilder->GetColorSelector());
    }
    // Types a key into the window from outside the process, as a person would.
    void Type(ColorSelector& selector, const char* key)
    {
        const auto window = reinterpret_cast<juce::pointer_sized_uint>(selector.getWindowHandle());
        const juce::String words = "windowfocus --sync " + juce::String(window) + " key " + key;
        juce::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.start("xdotool " + words));
        for (int wait = 0; wait < 100 && xdotool.isRunning(); ++wait)
            Pump(20);
        Pump(200);
    }

    TempFolder mDesktop;
};

TEST_F(ColorSelectorWindowTest, OneWindowOpensOnMyColorAndTheKeysCycleThroughTheColours)
{
    const std::string section =
        "<sharedcomponents><color_selector/><color_selector/>"
        "</sharedcomponents>";
    BuildOrFail(R"(<smartcomponent title="Panel" x="0" y="0" w="40" h="40"/>)", section);
    ColorSelector* selector = Selector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(ColorWindowsOnDesktop(), 1);
    EXPECT_TRUE(selector->isOnDesktop());
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->getName(), "Color Selector : MyColor");
    EXPECT_EQ(selector->GetPicker().getCurrentColour(), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(selector->getWidth(), 400);

    selector->SetColors({{juce::Colours::red, "One"},
                         {juce::Colours::green, "Two"},
                         {juce::Colours::blue, "Three"}});
    Pump(300);
    struct Press
    {
        const char* mKey;
        const char* mTitle;
    };
    const Press presses[] = {{"space", "Color Selector : Two"},
                             {"space", "Color Selector : Three"},
                             {"space", "Color Selector : One"},
                             {"BackSpace", "Color Selector : Three"}};
    for (const Press& press : presses)
    {
        Type(*selector, press.mKey);
        EXPECT_EQ(selector->getName(), press.mTitle) << press.mKey;
    }

    // A skin built next without the element closes the window of the build before.
    BuildOrFail(R"(<smartcomponent title="Other" x="0" y="0" w="40" h="40"/>)");
    EXPECT_EQ(Selector(), nullptr);
    EXPECT_EQ(ColorWindowsOnDesktop(), 0);
}

}  // namespace
