// The alert box the look and feel draws: a tab holding the title at the top left, the rest of the
// box 18 pixels lower.

#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;

namespace {

class AlertWindowTest : public TarnixTest::UiSingletonsTest
{
protected:
    juce::Image PaintAlert(const juce::String& title)
    {
        ALookAndFeel& laf = *CSingleton<ALookAndFeel>::GetInstance();
        juce::AlertWindow alert(title, "Preset saved", juce::MessageBoxIconType::NoIcon);
        alert.setLookAndFeel(&laf);
        alert.setBounds(0, 0, 300, 120);
        juce::Image image(juce::Image::ARGB, 300, 120, true);
        {
            juce::Graphics g(image);
            alert.paintEntireComponent(g, false);
        }
        alert.setLookAndFeel(nullptr);
        return image;
    }
};

}  // namespace

TEST_F(AlertWindowTest, TitleTabAboveTheLoweredBox)
{
    const juce::Image untitled = PaintAlert("");
    // Even without a title the top edge steps down at once: right of x = 30 nothing above y = 18.
    EXPECT_EQ(juce::Colours::transparentBlack, untitled.getPixelAt(150, 8));
    EXPECT_EQ(juce::Colours::transparentBlack, untitled.getPixelAt(40, 12));
    EXPECT_TRUE(untitled.getPixelAt(150, 60).isOpaque());
    // The white outline along y = 18 covers half of the rows either side.
    EXPECT_GT(untitled.getPixelAt(150, 17).getAlpha(), 0);
    EXPECT_GT(untitled.getPixelAt(150, 17).getBrightness(), 0.4f);

    const juce::Image titled = PaintAlert("A rather long title");
    EXPECT_TRUE(titled.getPixelAt(40, 8).isOpaque());
    EXPECT_EQ(juce::Colours::transparentBlack, titled.getPixelAt(290, 8));
}
