// The alert box the look and feel draws: a tab holding the title at the top left, the rest of the
// box 18 pixels lower. Shown on the screen (the file chooser's "New Folder" prompt, its question
// before a file is overwritten), the alert is painted in the window it was shown in: nothing
// makes its window again while it paints.

#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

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

// A component of an alert's content that counts its paints.
class PaintCounter : public juce::Component
{
public:
    void paint(juce::Graphics&) override { ++mPaints; }
    int mPaints = 0;
};

}  // namespace

// The alert of the file chooser's "New Folder", with the product's look and feel as JUCE's
// default (as in the editor): it is not opaque before it shows (its box has the tab's shape), and
// its first paints on the screen happen in the window it was shown in.
TEST_F(AlertWindowTest, AnAlertOnTheScreenKeepsItsWindowWhileItPaints)
{
    ALookAndFeel& laf = *CSingleton<ALookAndFeel>::GetInstance();
    juce::LookAndFeel::setDefaultLookAndFeel(&laf);
    PaintCounter counter;
    counter.setSize(200, 20);
    {
        auto alert = std::make_unique<juce::AlertWindow>("New Folder",
                                                         "Please enter the name for the folder",
                                                         juce::MessageBoxIconType::NoIcon);
        alert->addTextEditor("Folder Name", {}, {}, false);
        alert->addCustomComponent(&counter);
        alert->addButton("Create Folder", 1);
        alert->addButton("Cancel", 0);
        EXPECT_FALSE(alert->isOpaque());
        juce::ComponentPeer* const peer = alert->getPeer();
        ASSERT_NE(peer, nullptr);
        void* const window = peer->getNativeHandle();
        alert->enterModalState(true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (counter.mPaints < 2 && std::chrono::steady_clock::now() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            if (counter.mPaints == 1)
                alert->repaint();
        }
        EXPECT_GE(counter.mPaints, 2) << "the alert was not painted";
        EXPECT_EQ(peer, alert->getPeer()) << "the alert's window was made again";
        EXPECT_EQ(window, alert->getPeer()->getNativeHandle());
        alert->exitModalState(0);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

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
