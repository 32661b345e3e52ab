// A real window on the desktop drawn by the look and feel: its title bar in the named colours and
// the close button the look and feel makes.

#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;

namespace {

class DocumentWindowTest : public TarnixTest::UiSingletonsTest
{
};

}  // namespace

TEST_F(DocumentWindowTest, TitleBarAndCloseButtonOnTheDesktop)
{
    ALookAndFeel& laf = *CSingleton<ALookAndFeel>::GetInstance();
    TarnixTest::XmlFragment xml(R"(<lookandfeel>
        <colour name="window-title-bg" value="FF203040"/>
        <colour name="window-title-text" value="FFF0E0D0"/>
      </lookandfeel>)");
    laf.InitFromXML(xml.Root(), {});

    juce::DocumentWindow window("Arpeggiator", juce::Colours::black,
                                juce::DocumentWindow::closeButton, false);
    window.setLookAndFeel(&laf);
    window.setUsingNativeTitleBar(false);
    window.setTitleBarHeight(24);
    window.setBounds(40, 40, 320, 200);
    window.addToDesktop(juce::ComponentPeer::windowHasDropShadow);
    window.setVisible(true);
    ASSERT_NE(nullptr, window.getPeer());

    juce::Button* close = window.getCloseButton();
    ASSERT_NE(nullptr, close);
    EXPECT_EQ("Close", close->getName().toStdString());
    EXPECT_NE(nullptr, dynamic_cast<juce::ImageButton*>(close));

    const juce::Rectangle<int> title = window.getTitleBarArea();
    ASSERT_EQ(24, title.getHeight());
    const juce::Image snapshot = window.createComponentSnapshot(title, false);
    EXPECT_EQ(juce::Colour(0xFF203040u), snapshot.getPixelAt(30, 4));
    // The separator line: the title bar's last row.
    EXPECT_EQ(juce::Colours::black, snapshot.getPixelAt(30, 23));
    EXPECT_EQ(juce::Colour(0xFF203040u), snapshot.getPixelAt(30, 22));
    // The title, centred, in the active or inactive title colour.
    const juce::Colour titleColour(window.isActiveWindow() ? 0xFFF0E0D0u : 0xFFB3B3B3u);
    bool titleDrawn = false;
    for (int y = 0; y < 24 && !titleDrawn; ++y)
        for (int x = 100; x < 220 && !titleDrawn; ++x)
            titleDrawn = snapshot.getPixelAt(x, y) == titleColour;
    EXPECT_TRUE(titleDrawn);

    window.removeFromDesktop();
    window.setLookAndFeel(nullptr);
}
