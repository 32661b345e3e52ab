// Tarnix3's main window on a (virtual) display, over the device manager with scripted devices:
// Ctrl+',' opens the "Audio MIDI Settings" dialog once and a second Ctrl+',' while it shows
// opens no other; the panel's "OK" ends it; a person's keys and clicks (xdotool) open it, pick
// a buffer size and close it, and the choice stays with the device and in "standalone.pref"; an unknown menu is logged, never thrown into the
// message loop; a window moved off the top of the screen comes back with its title bar
// reachable. And the host core's start with a plug-in that cannot be created: the program runs
// on, its window says why (build/screenshots/tarnix3-plugin-not-created.png), and the last
// states stay as they were.
#include "support/ScriptedHostIO.h"
#include "support/TopLevelWindowWatch.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"
#include "standalonevst3/Tarnix3/Devices/StandalonePrefs.h"
#include "standalonevst3/Tarnix3/Host/Vst3Host.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"
#include "standalonevst3/Tarnix3/Settings/DeviceSelector.h"
#include "standalonevst3/Tarnix3/Window/HostWindow.h"
#include "standalonevst3/Tarnix3/Window/SettingsDialog.h"

#include "basictools/log/CLog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
    // The panel inside the showing dialog, or null.
    DeviceSelector* Panel() const
    {
        SettingsDialog* dialog = mWindow->GetSettingsDialog();
        if (dialog == nullptr)
            return nullptr;
        for (juce::Component* child : dialog->GetDialog().getChildren())
            if (auto* panel = dynamic_cast<DeviceSelector*>(child))
                return panel;
        return nullptr;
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
        DeviceSelector* panel = Panel();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(mWindow->GetSettingsDialog()->GetWindow(), nullptr);
        const juce::Component& dialog = mWindow->GetSettingsDialog()->GetDialog();
        EXPECT_TRUE(dialog.getLocalBounds().contains(panel->getBoundsInParent()))
            << "the whole panel shows: " << panel->getBoundsInParent().toString() << " in "
            << dialog.getLocalBounds().toString();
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

// The main window is one X window for its whole life: none is made and destroyed on the way (a
// window tool looking for the program's window by its name could find one that goes a moment
// later).
TEST_F(HostWindowTest, TheMainWindowIsMadeAsOneXWindow)
{
    TopLevelWindowWatch watch;
    ASSERT_TRUE(watch.IsOpen());
    const auto collect = [&] {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        watch.Collect();
    };
    {
        HostWindow window("Tarnix3", &mPrefs);
        collect();
        EXPECT_EQ(1u, watch.Made().size());
        EXPECT_EQ(0, watch.Destroyed());
        ASSERT_FALSE(watch.Made().empty());
        EXPECT_EQ(watch.Made().front(), window.GetNativeWindowId());
    }
    collect();
    EXPECT_EQ(1, watch.Destroyed());
}

namespace {

// xdotool's words for a move of the pointer to the centre of a component on screen and a click.
std::vector<std::string> ClickOn(juce::Component& inComponent)
{
    const juce::Point<int> at = inComponent.getScreenBounds().getCentre();
    return {"mousemove",
            std::to_string(at.x),
            std::to_string(at.y),
            "sleep",
            "0.2",
            "click",
            "1",
            "sleep",
            "0.3"};
}

// Runs xdotool with those words; true when it ended well.
bool Xdotool(const std::vector<std::string>& inWords)
{
    juce::StringArray command{"xdotool"};
    for (const std::string& word : inWords)
        command.add(word);
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    // The program's windows take the events while it runs: the message loop keeps going.
    for (int i = 0; i < 500 && process.isRunning(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return !process.isRunning() && process.getExitCode() == 0;
}

// Once the condition holds (polled every 50 ms), runs the action, once.
class WhenReady : private juce::Timer
{
public:
    WhenReady(std::function<bool()> inReady, std::function<void()> inAction)
        : mReady(std::move(inReady)), mAction(std::move(inAction))
    {
        startTimer(50);
    }
    ~WhenReady() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (!mReady())
            return;
        stopTimer();
        mAction();
    }

    std::function<bool()> mReady;
    std::function<void()> mAction;
};

}  // namespace

TEST_F(HostWindowTest, APersonOpensTheDialogPicksABufferSizeAndTheChoiceIsKept)
{
    ASSERT_NE(Device(), nullptr);
    const int before = Device()->getCurrentBufferSizeSamples();
    ASSERT_EQ(before, 512) << "the scripted device's default, the last of its sizes";
    const std::string window = std::to_string(mWindow->GetNativeWindowId());
    bool opened = false;
    bool gestures = false;
    bool closedByOk = false;
    int chosen = 0;
    // Inside the dialog's modal loop: the pointer opens the buffer sizes' list, the keys move
    // to the size above the current one and take it, then the pointer presses "OK".
    int shownTicks = 0;
    const WhenReady whenShown(
        [&] {
            // A window takes input only once it has been up a moment.
            return Panel() != nullptr && SettingsDialogsOnDesktop() == 1 && ++shownTicks > 6;
        },
        [&] {
            DeviceSelector* panel = Panel();
            opened = true;
            gestures = Xdotool(ClickOn(panel->GetBufferSizes())) &&
                       Xdotool({"key", "Up", "sleep", "0.2", "key", "Return", "sleep", "0.3"});
            chosen = panel->GetBufferSizes().getText().getIntValue();
            gestures = Xdotool(ClickOn(panel->GetCloseButton())) && gestures;
        });
    // Ctrl+',' as typed on the keyboard into the focused main window; the dialog runs modally
    // inside this message loop.
    ASSERT_TRUE(
        Xdotool({"windowfocus", "--sync", window, "key", "--clearmodifiers", "ctrl+comma"}));
    for (int i = 0; i < 100 && (!opened || mWindow->IsSettingsDialogShowing()); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // The modal loop ended with the click on "OK", not by the test's own hand.
    closedByOk = opened && !mWindow->IsSettingsDialogShowing();
    if (mWindow->IsSettingsDialogShowing())
        mWindow->buttonClicked(nullptr);  // a lost gesture fails the test, never hangs it
    EXPECT_TRUE(opened) << "Ctrl+',' opens the dialog";
    EXPECT_TRUE(gestures);
    EXPECT_TRUE(closedByOk) << "\"OK\" closes it";
    EXPECT_EQ(SettingsDialogsOnDesktop(), 0);
    ASSERT_NE(Device(), nullptr) << "the device stays open";
    EXPECT_NE(chosen, before) << "the keys picked another size";
    EXPECT_GT(chosen, 0);
    EXPECT_EQ(Device()->getCurrentBufferSizeSamples(), chosen);
    EXPECT_EQ(mPrefs.getIntValue(PrefKeys::kBufferSize), chosen) << "kept in the preferences";
}

TEST(MainWindowWithoutPlugin, APluginThatCannotBeCreatedLeavesTheProgramRunningAndSaysWhy)
{
    // The scripted module, held open to script it: its component names no controller class.
    void* module = dlopen(TARNIX_FAKE_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto* control = reinterpret_cast<FakeVst3Control* (*)()>(dlsym(module, "FakeVst3GetControl"))();
    control->Reset();
    control->mScript.mNoController = true;
    TempFolder folder;
    ScopedEnv data("TARNIX_DATA_DIR", folder / "data");
    // The last states of an earlier run, which this run must leave as they are.
    const std::filesystem::path states = folder / "data/Meridane/Tarnix3/tmp";
    std::filesystem::create_directories(states);
    std::ofstream(states / "lastpresetp.pref", std::ios::binary) << "earlier component";
    std::ofstream(states / "lastpresetc.pref", std::ios::binary) << "earlier controller";
    const auto read = [](const std::filesystem::path& inPath) {
        std::stringstream text;
        text << std::ifstream(inPath, std::ios::binary).rdbuf();
        return text.str();
    };

    // The program's log in a file, as it is outside the tests: the window says where.
    const std::string logFile = folder / "standalone.log";
    struct FileLog
    {
        explicit FileLog(const std::string& inPath)
            : mChoice(std::in_place, Meridane::kLogOutputEnv, inPath)
        {
            Meridane::CLog::SetModuleOutput(Meridane::CLog::GetModuleOutput());
        }
        ~FileLog()
        {
            mChoice.reset();
            Meridane::CLog::SetModuleOutput(Meridane::CLog::GetModuleOutput());
        }
        std::optional<ScopedEnv> mChoice;
    } fileLog(logFile);

    auto* host = new Vst3Host;
    // A first start (no "standalone.pref"): the settings dialog would block here if it opened.
    ASSERT_EQ(host->Run(TARNIX_FAKE_VST3_MODULE), 0) << "the program runs on";
    EXPECT_TRUE(host->IsFirstStart());
    ASSERT_NE(host->GetWindow(), nullptr);
    HostWindow& window = *host->GetWindow();
    struct Lines : Meridane::CLog::Output
    {
        void OnLogLine(const std::string& inLine) override { mText += inLine; }
        std::string mText;
    } running;
    {
        // The window's timers run on without filling the log.
        Meridane::CLog::ScopedOutput registration(running);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    }
    EXPECT_EQ(running.mText.find("| error  |"), std::string::npos) << running.mText;
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.IsSettingsDialogShowing());
    EXPECT_EQ(host->GetPluginProblem(), "no controller for the component");
    const juce::String text = window.GetProblemText();
    EXPECT_TRUE(
        text.contains("Tarnix3 could not start its instrument (no controller for the "
                      "component), so it plays nothing.\n\nThe log says more: " +
                      juce::String(logFile)))
        << text;
    EXPECT_EQ(window.getWidth(), HostWindow::kProblemWidth);
    EXPECT_EQ(window.getHeight(), HostWindow::kProblemHeight);
    ASSERT_NE(window.getContentComponent(), nullptr);
    const juce::Image shot =
        window.getContentComponent()->createComponentSnapshot(window.getLocalBounds());
    const juce::File shots(juce::String(TARNIX_BINARY_DIR) + "/screenshots");
    shots.createDirectory();
    const juce::File picture = shots.getChildFile("tarnix3-plugin-not-created.png");
    picture.deleteFile();
    {
        juce::FileOutputStream stream(picture);
        juce::PNGImageFormat().writeImageToStream(shot, stream);
    }
    ASSERT_NE(host->GetPlugin(), nullptr);
    EXPECT_FALSE(host->GetPlugin()->IsValid());
    EXPECT_FALSE(control->Contains("component setActive 1")) << "nothing is started";

    host->Quit();
    EXPECT_EQ(host->release(), 0u);
    EXPECT_EQ(read(states / "lastpresetp.pref"), "earlier component");
    EXPECT_EQ(read(states / "lastpresetc.pref"), "earlier controller");
    EXPECT_EQ(control->mLiveObjects, 0);
    dlclose(module);
}
