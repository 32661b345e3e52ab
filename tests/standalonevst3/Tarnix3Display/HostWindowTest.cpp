// Tarnix3's main window on a (virtual) display, over the device manager with scripted devices:
// Ctrl+',' opens the "Audio MIDI Settings" dialog once and a second Ctrl+',' while it shows
// opens no other; the panel's "OK" ends it; an unknown menu is logged, never thrown into the
// message loop; a window moved off the top of the screen comes back with its title bar
// reachable.
#include "support/ScriptedHostIO.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"
#include "standalonevst3/Tarnix3/Settings/DeviceSelector.h"
#include "standalonevst3/Tarnix3/Window/HostWindow.h"
#include "standalonevst3/Tarnix3/Window/SettingsDialog.h"

#include <gtest/gtest.h>

using namespace Meridane::Standalone;
using namespace TarnixTest;

namespace {

class HostWindowTest : public ::testing::Test, protected ScriptedHostIO
{
protected:
    HostWindowTest()
    {
        Make().StartDefault();
        mWindow = std::make_unique<HostWindow>("Tarnix3", &mPrefs);
        mWindow->SetHostIOManager(mManager.get());
        mRig.Plugin().SetPluginWindow(mWindow.get());
    }
    ~HostWindowTest() override { mWindow.reset(); }

    static int SettingsDialogsOnDesktop()
    {
        int count = 0;
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent(i)->getName() == SettingsDialog::kTitle &&
                desktop.getComponent(i)->isVisible())
                ++count;
        return count;
    }
    bool PressPreferences()
    {
        return mWindow->GetCommandManager().getKeyMappings()->keyPressed(
            juce::KeyPress(',', juce::ModifierKeys::commandModifier, 0), mWindow.get());
    }

    std::unique_ptr<HostWindow> mWindow;
};

}  // namespace

TEST_F(HostWindowTest, CtrlCommaOpensTheSettingsDialogOnce)
{
    ASSERT_TRUE(mWindow->isVisible()) << "shown once the plug-in is attached, without a view";
    EXPECT_FALSE(mWindow->IsSettingsDialogShowing()) << "a device is open: no dialog at start";
    int dialogsInside = -1;
    int dialogsAfterSecondPress = -1;
    juce::Timer::callAfterDelay(200, [&] {
        dialogsInside = SettingsDialogsOnDesktop();
        PressPreferences();  // while the dialog runs
        dialogsAfterSecondPress = SettingsDialogsOnDesktop();
        auto* panel = dynamic_cast<DeviceSelector*>(
            mWindow->GetSettingsDialog()->GetWindow()->getContentComponent());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getWidth(), DeviceSelector::kWidth);
        panel->buttonClicked(&panel->GetCloseButton());  // "OK"
    });
    EXPECT_TRUE(PressPreferences());  // returns when the dialog closed
    EXPECT_EQ(dialogsInside, 1);
    EXPECT_EQ(dialogsAfterSecondPress, 1);
    EXPECT_FALSE(mWindow->IsSettingsDialogShowing());
    EXPECT_EQ(SettingsDialogsOnDesktop(), 0);
}

TEST_F(HostWindowTest, MenusAndCommands)
{
    EXPECT_TRUE(mWindow->getMenuBarNames().isEmpty());
    EXPECT_EQ(mWindow->getMenuForIndex(1, {}).getNumItems(), 1);
    EXPECT_NO_THROW(mWindow->menuItemSelected(2, 7));
    EXPECT_NO_THROW(mWindow->menuItemSelected(2, 1));  // the about box: the plug-in has none
    juce::ApplicationCommandInfo info(HostWindow::kCommandPreferences);
    mWindow->getCommandInfo(HostWindow::kCommandPreferences, info);
    EXPECT_EQ(info.shortName, "Preferences");
    ASSERT_EQ(info.defaultKeypresses.size(), 1);
    EXPECT_EQ(info.defaultKeypresses[0],
              juce::KeyPress(',', juce::ModifierKeys::commandModifier, 0));
}

TEST_F(HostWindowTest, AWindowOffTheTopComesBackWithItsTitleBar)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    mWindow->setBounds(200, area.getY() - 150, 400, 300);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(mWindow->getX(), 200) << "x is never changed";
    EXPECT_EQ(mWindow->getY(), area.getY() + mWindow->GetTitleBarHeight());
    mWindow->setBounds(250, area.getY() + 100, 400, 300);
    EXPECT_EQ(mWindow->getPosition(), juce::Point<int>(250, area.getY() + 100))
        << "inside the work area: left alone";
}
