// The UI's menu runner in a real window: RunMenu shows a JUCE pop-up menu attached to its
// target and returns only once an item was clicked; the click comes from outside the process
// (xdotool), as a person's would. ChooseFile shows JUCE's file chooser and returns at once; the
// chooser answers with the file confirmed, and goes unanswered, with the "New Folder" prompt
// opened over it, when the widget that asked is hidden (its editor closes).

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "support/FindButton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::FindButton;

namespace {

// Runs inside the menu's modal loop: once the menu window has been up long enough to take
// clicks, clicks the centre of its item `index` with xdotool. A click the busy machine lost is
// made again a second later, as a person would; after three, or when no menu shows for a while,
// it dismisses every menu, so that a lost click fails the test instead of hanging it.
class ClickMenuItem : private juce::Timer
{
public:
    explicit ClickMenuItem(int index) : mIndex(index) { startTimer(50); }
    ~ClickMenuItem() override
    {
        stopTimer();
        mXdotool.waitForProcessToFinish(5000);
    }

    std::string mClickedAt;
    juce::Rectangle<int> mMenuBounds;

private:
    static constexpr int kTicksBetweenClicks = 20;
    static constexpr int kMaxClicks = 3;

    static juce::Component* FindMenuWindow()
    {
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (juce::Component* c = desktop.getComponent(i))
                if (c->getName() == "menu" && c->isShowing())
                    return c;
        return nullptr;
    }

    void GiveUp()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        stopTimer();
    }

    void timerCallback() override
    {
        mTicks += 1;
        juce::Component* menu = FindMenuWindow();
        if (mClicks > 0 && menu == nullptr)
        {
            stopTimer();  // the click was taken
            return;
        }
        if (mTicks > 200)
            return GiveUp();
        if (menu == nullptr || mIndex >= menu->getNumChildComponents())
            return;
        // A menu ignores clicks in its first moments, and a click needs time to arrive.
        if (++mShownTicks < 10 || (mClicks > 0 && mTicks - mLastClickTick < kTicksBetweenClicks))
            return;
        if (mClicks == kMaxClicks)
            return GiveUp();
        if (mXdotool.isRunning())
            return;
        mMenuBounds = menu->getScreenBounds();
        const juce::Point<int> centre =
            menu->getChildComponent(mIndex)->getScreenBounds().getCentre();
        mClickedAt = std::to_string(centre.x) + " " + std::to_string(centre.y);
        mXdotool.start("xdotool mousemove " + juce::String(mClickedAt) + " click 1");
        mClicks += 1;
        mLastClickTick = mTicks;
    }

    int mIndex;
    int mTicks = 0;
    int mShownTicks = 0;
    int mClicks = 0;
    int mLastClickTick = 0;
    juce::ChildProcess mXdotool;
};

}  // namespace

TEST(PopupMenuWindow, AClickOnAnItemReturnsItsId)
{
    ASSERT_EQ(0, std::system("command -v xdotool > /dev/null")) << "xdotool is not installed";
    TarnixTest::DestroyUiSingletons();
    auto target = std::make_unique<SmartComponent>("Selector");
    target->setBounds(120, 100, 200, 24);
    target->addToDesktop(0);
    target->setVisible(true);
    ASSERT_NE(nullptr, target->getPeer());
    // A menu closes at once when the application is not in front: give the window the focus,
    // as a click would.
    target->setWantsKeyboardFocus(true);
    target->grabKeyboardFocus();
    for (int wait = 0; wait < 50 && !juce::Process::isForegroundProcess(); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_TRUE(juce::Process::isForegroundProcess());

    MenuDescription menu;
    menu.mEntries = {MenuEntry::Item(11, "Alpha", true, true), MenuEntry::Item(12, "Beta"),
                     MenuEntry::Separator(),
                     MenuEntry::SubMenu("More", {MenuEntry::Item(13, "Gamma")})};
    int chosen = -1;
    {
        ClickMenuItem click(1);
        chosen = RunMenu(menu, target.get());
        EXPECT_FALSE(click.mClickedAt.empty()) << "the menu window never showed";
        // Attached to its target: the menu opens at the target's left edge, below or above it.
        EXPECT_NEAR(120, click.mMenuBounds.getX(), 40);
    }
    EXPECT_EQ(12, chosen);
    target.reset();
    TarnixTest::DestroyUiSingletons();
}

namespace {

// Serves the message thread until `done`, five seconds at most.
void ServeUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

// The newest modal component, as the type asked for; null when it is another.
template <typename Window>
Window* TopModal()
{
    return dynamic_cast<Window*>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
}

// The windows on the desktop of JUCE's file chooser and its prompts.
int ChooserWindows()
{
    int windows = 0;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i)) != nullptr ||
            dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)) != nullptr)
            ++windows;
    return windows;
}

}  // namespace

TEST(FileChooserWindow, AnswersLaterAndGoesUnansweredWithItsPromptWhenItsWidgetIsHidden)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's chooser (zenity, kdialog) shows instead of JUCE's";
    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("tarnix-chooser-" + juce::String(juce::Random().nextInt64()));
    ASSERT_TRUE(folder.createDirectory());
    juce::Component editor;
    editor.setBounds(100, 100, 300, 200);
    editor.addToDesktop(0);
    editor.setVisible(true);
    juce::Component widget;
    widget.setBounds(10, 10, 100, 24);
    editor.addAndMakeVisible(widget);
    FileChooserRequest request;
    request.mTitle = "Export";
    request.mInitialFile = folder.getChildFile("preset.zip").getFullPathName().toStdString();
    request.mForSaving = true;
    std::vector<std::optional<std::string>> answers;
    {
        FileChooserHolder holder(widget);
        ChooseFile(request, holder,
                   [&](std::optional<std::string> path) { answers.push_back(path); });
        auto* chooser = TopModal<juce::FileChooserDialogBox>();
        ASSERT_NE(chooser, nullptr) << "ChooseFile returned without the chooser showing";
        EXPECT_TRUE(answers.empty());
        // Confirmed: the file offered.
        FindButton(*chooser, "Save")->triggerClick();
        ServeUntil([&] { return !answers.empty(); });
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(request.mInitialFile, answers.front().value_or(""));

        // Again, its "New Folder" prompt open over it, and the widget's editor hidden.
        ChooseFile(request, holder,
                   [&](std::optional<std::string> path) { answers.push_back(path); });
        chooser = TopModal<juce::FileChooserDialogBox>();
        ASSERT_NE(chooser, nullptr);
        FindButton(*chooser, "New Folder")->triggerClick();
        ServeUntil([] { return TopModal<juce::AlertWindow>() != nullptr; });
        ASSERT_NE(TopModal<juce::AlertWindow>(), nullptr) << "no prompt";
        EXPECT_EQ(2, ChooserWindows());
        editor.setVisible(false);
        EXPECT_EQ(0, ChooserWindows());
        EXPECT_EQ(0, juce::ModalComponentManager::getInstance()->getNumModalComponents());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    }
    EXPECT_EQ(1u, answers.size()) << "a closed chooser answered";
    editor.removeChildComponent(&widget);
    folder.deleteRecursively();
}
