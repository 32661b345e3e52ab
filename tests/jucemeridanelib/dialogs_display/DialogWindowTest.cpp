// Dialogs, pop-up panels and tooltip bubbles in real windows, driven from outside the process
// (xdotool) as a person would: a name typed into an OkCancelDialog and confirmed with Return,
// Escape in its entry, its window's close button; a message opened from a timer's callback,
// closed by its button while the timers tick; Escape closing a pop-up panel; a text tooltip
// in a bubble on the desktop next to the hovered component, gone after the mouse left.

#include "jucemeridanelib/dialogs/OkCancelDialog.h"
#include "jucemeridanelib/widgets/tooltips/TextTooltipManager.h"
#include "jucemeridanelib/widgets/windows/ATopLevelComponent.h"

#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace Meridane::JuceMeridaneLib;
using DeclarativeUI::IModalDialog;
using DeclarativeUI::SmartComponent;

namespace {

void Dispatch(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The X window id of a component on the desktop, for xdotool.
std::string WindowId(juce::Component& component)
{
    return std::to_string(
        reinterpret_cast<juce::pointer_sized_uint>(component.getPeer()->getNativeHandle()));
}

// The first component under the window, depth first, that the test accepts.
juce::Component* FindChild(juce::Component& window,
                           const std::function<bool(juce::Component&)>& inAccepts)
{
    for (juce::Component* child : window.getChildren())
    {
        if (inAccepts(*child))
            return child;
        if (juce::Component* found = FindChild(*child, inAccepts))
            return found;
    }
    return nullptr;
}

// xdotool's words for a click at the centre of the component, or of the window without one.
juce::StringArray ClickOn(juce::Component& window, juce::Component* inTarget)
{
    const juce::Point<int> at = inTarget != nullptr ? inTarget->getScreenBounds().getCentre()
                                                    : window.getScreenBounds().getCentre();
    return {"xdotool",
            "mousemove",
            juce::String(at.x),
            juce::String(at.y),
            "sleep",
            "0.1",
            "click",
            "1",
            "sleep",
            "0.1"};
}

// xdotool's words for a click at the centre of the window's entry of that name, which puts the
// keyboard focus there as a person's click would.
juce::StringArray ClickIntoEntry(juce::Component& window, const juce::String& name)
{
    return ClickOn(window, FindChild(window, [&](juce::Component& child) {
                       return dynamic_cast<juce::TextEditor*>(&child) != nullptr &&
                              child.getName() == name;
                   }));
}

// A click into the entry, the text typed, then the key pressed.
std::vector<juce::StringArray> TypeThenPress(juce::Component& window, const juce::String& entry,
                                             const juce::String& text, const juce::String& key)
{
    return {ClickIntoEntry(window, entry),
            {"xdotool", "type", "--delay", "40", text},
            {"xdotool", "key", key}};
}

// Runs inside a modal loop: once a dialog window of that title is showing, runs the xdotool
// commands made for it, one after the other; after a while, ends every modal state so that a
// lost gesture fails the test instead of hanging it.
class WhenDialogShows : private juce::Timer
{
public:
    // The xdotool command lines, one argument per word.
    using Commands = std::function<std::vector<juce::StringArray>(juce::Component& window)>;

    WhenDialogShows(juce::String title, Commands commands)
        : mTitle(std::move(title)), mMakeCommands(std::move(commands))
    {
        startTimer(50);
    }
    ~WhenDialogShows() override
    {
        stopTimer();
        mXdotool.waitForProcessToFinish(5000);
    }

    bool mRan = false;

private:
    void timerCallback() override
    {
        if (++mTicks > 400)
        {
            stopTimer();
            if (juce::Component* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState(-100);
            return;
        }
        if (mRan)
        {
            if (mNext < mCommands.size() && !mXdotool.isRunning())
                mXdotool.start(mCommands[mNext++]);
            return;
        }
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            juce::Component* window = desktop.getComponent(i);
            if (window == nullptr || window->getName() != mTitle || !window->isShowing())
                continue;
            // A window takes input only once it has been up a moment.
            if (++mShownTicks < 6)
                return;
            mCommands = mMakeCommands(*window);
            mRan = true;
            return;
        }
    }

    juce::String mTitle;
    Commands mMakeCommands;
    std::vector<juce::StringArray> mCommands;
    std::size_t mNext = 0;
    int mTicks = 0;
    int mShownTicks = 0;
    juce::ChildProcess mXdotool;
};

class DialogWindowTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        ASSERT_EQ(0, std::system("command -v xdotool > /dev/null")) << "xdotool is not installed";
    }

    // The MIDI toolbar's name dialog.
    std::unique_ptr<OkCancelDialog> NameDialog()
    {
        auto dialog = std::make_unique<OkCancelDialog>(
            "SaveConfig", "Save Current Config... ",
            [this](MeridaneDialog& d) {
                mSaved = d.GetAttributeValue("midiconfig");
                return true;
            },
            "", "");
        dialog->setSize(300, 130);
        dialog->SetRowIndent(20);
        dialog->SetDescription("Save Current Config... ", 50);
        dialog->AddTextEditor("midiconfig", "Name", "", 24, 32,
                              [](MeridaneDialog&) { return true; });
        dialog->SetWindowTitle("Save configuration");
        return dialog;
    }

    std::string mSaved;
};

}  // namespace

TEST_F(DialogWindowTest, ANameTypedAndConfirmedWithReturn)
{
    auto dialog = NameDialog();
    int result = -1;
    {
        WhenDialogShows typing("Save configuration", [](juce::Component& window) {
            return TypeThenPress(window, "midiconfig", "Lead 1", "Return");
        });
        result = dialog->ShowModal();
        EXPECT_TRUE(typing.mRan) << "the dialog window never showed";
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(mSaved, "Lead 1");
    EXPECT_EQ(dialog->GetAttributeValue("midiconfig"), "Lead 1");
    // The window went; the dialog stays its caller's.
    EXPECT_EQ(dialog->getParentComponent(), nullptr);
}

TEST_F(DialogWindowTest, EscapeInTheEntryAndTheWindowsCloseButtonCancel)
{
    auto dialog = NameDialog();
    {
        WhenDialogShows escape("Save configuration", [](juce::Component& window) {
            return TypeThenPress(window, "midiconfig", "Pad", "Escape");
        });
        EXPECT_EQ(dialog->ShowModal(), 0);
        EXPECT_TRUE(escape.mRan);
    }
    EXPECT_EQ(dialog->GetAttributeValue("midiconfig"), "Pad");
    EXPECT_TRUE(mSaved.empty());

    // A plain dialog closed by its window's close button is told apart from its first button.
    MeridaneDialog plain("Question", 300, 100, nullptr);
    plain.SetWindowTitle("Question");
    plain.AddButton("First", [](MeridaneDialog&) { return true; });
    {
        WhenDialogShows close("Question", [](juce::Component& window) {
            auto* frame = dynamic_cast<juce::DocumentWindow*>(&window);
            juce::Button* button = frame != nullptr ? frame->getCloseButton() : nullptr;
            const juce::Point<int> at = button != nullptr ? button->getScreenBounds().getCentre()
                                                          : window.getScreenBounds().getTopRight();
            return std::vector<juce::StringArray>{{"xdotool", "mousemove", juce::String(at.x),
                                                   juce::String(at.y), "sleep", "0.1", "click",
                                                   "1"}};
        });
        EXPECT_EQ(plain.ShowModal(), IModalDialog::kDismissed);
        EXPECT_TRUE(close.mRan);
    }
}

TEST_F(DialogWindowTest, AMessageOpenedFromATimersCallbackTakesItsClickWhileTheTimersTick)
{
    // The preset bar tells from its timer that the library's files are damaged.
    MeridaneDialog message("Error", 360, 150, nullptr);
    message.SetWindowTitle("Error");
    message.SetDescription("Some critical files are corrupted.", 100);
    message.AddButton("Ok", [](MeridaneDialog&) { return true; });

    struct Callback : juce::Timer
    {
        std::function<void()> mOnTick;
        void timerCallback() override { mOnTick(); }
    } meter, bar;
    int meterTicks = 0;
    meter.mOnTick = [&] { ++meterTicks; };
    int result = -1;
    int ticksInDialog = 0;
    bool clicked = false;
    bar.mOnTick = [&] {
        bar.stopTimer();
        WhenDialogShows click("Error", [](juce::Component& window) {
            return std::vector<juce::StringArray>{
                ClickOn(window, FindChild(window, [](juce::Component& child) {
                            auto* button = dynamic_cast<juce::TextButton*>(&child);
                            return button != nullptr && button->getButtonText() == "Ok";
                        }))};
        });
        const int ticksBefore = meterTicks;
        result = message.ShowModal();
        ticksInDialog = meterTicks - ticksBefore;
        clicked = click.mRan;
    };

    // Without ticking timers nothing in the dialog would answer: a thread ends it after 10 s.
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int waited = 0; waited < 1000 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done)
            juce::MessageManager::callAsync([] {
                if (juce::Component* modal = juce::Component::getCurrentlyModalComponent())
                    modal->exitModalState(-100);
            });
    });
    meter.startTimer(10);
    bar.startTimer(20);
    for (int turn = 0; turn < 300 && result == -1; ++turn)
        Dispatch(50);
    done = true;
    watchdog.join();

    EXPECT_TRUE(clicked) << "the dialog's window was never seen";
    EXPECT_EQ(result, 0);
    EXPECT_GE(ticksInDialog, 10) << "a 10 ms timer ticked " << ticksInDialog
                                 << " times while the dialog was open";
}

TEST_F(DialogWindowTest, EscapeClosesAPopUpPanelThatAsksForIt)
{
    auto root = std::make_unique<SmartComponent>("Root");
    root->setBounds(100, 100, 600, 400);
    auto* panel = new ATopLevelComponent("Panel", false, true);
    panel->setSize(200, 100);
    root->addChildComponent(panel);
    root->AddChildComponentEntry(panel);
    panel->UpdateAfterChildrenLoading();
    root->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    root->setVisible(true);
    ASSERT_NE(root->getPeer(), nullptr);
    Dispatch(200);
    panel->OpenComponent("");
    ASSERT_TRUE(panel->isVisible());

    juce::ChildProcess xdotool;
    ASSERT_TRUE(
        xdotool.start("xdotool windowfocus --sync " + WindowId(*root) + " key --delay 40 Escape"));
    for (int wait = 0; wait < 100 && panel->isVisible(); ++wait)
        Dispatch(20);
    xdotool.waitForProcessToFinish(5000);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->GetBackdrop().isVisible());
    root.reset();
}

TEST_F(DialogWindowTest, TextTooltipInABubbleNextToTheHoveredComponent)
{
    auto root = std::make_unique<SmartComponent>("Root");
    root->setBounds(100, 100, 600, 400);
    SmartComponent* header = new SmartComponent("Filter");
    header->setBounds(40, 40, 120, 24);
    header->SetTooltip("Ladder filter: cutoff, resonance, drive");
    root->addAndMakeVisible(header);
    root->AddChildComponentEntry(header);
    TextTooltipManager tooltips(std::make_unique<Tooltip>());
    tooltips.RecordTooltipOf(header);
    root->addToDesktop(0);
    root->setVisible(true);
    ASSERT_NE(root->getPeer(), nullptr);
    Dispatch(100);

    auto* bubble = dynamic_cast<Tooltip*>(tooltips.GetDisplay());
    ASSERT_NE(bubble, nullptr);
    auto mouse = [&root](float x, float y) {
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 100;
        juce::Desktop::setMousePosition(
            root->localPointToGlobal(juce::Point<int>(static_cast<int>(x), static_cast<int>(y))));
        root->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y},
                                          {}, juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, time);
    };
    mouse(300, 300);
    mouse(80, 50);
    ASSERT_TRUE(bubble->isShowing());
    EXPECT_TRUE(bubble->isOnDesktop());
    EXPECT_EQ(bubble->GetText(), "Ladder filter: cutoff, resonance, drive");
    // Next to the header, not over it.
    const juce::Rectangle<int> target = header->getScreenBounds();
    const juce::Point<int> centre = bubble->getScreenBounds().getCentre();
    EXPECT_TRUE(centre.y > target.getBottom() || centre.y < target.getY())
        << bubble->getScreenBounds().toString() << " for " << target.toString();
    EXPECT_LT(centre.getDistanceFrom(target.getCentre()), 80);

    // Leaving: hidden 50 ms later as seen by the 77 ms check, then faded over 150 ms.
    mouse(300, 300);
    Dispatch(40);
    EXPECT_TRUE(bubble->isVisible());
    for (int wait = 0; wait < 50 && bubble->isVisible(); ++wait)
        Dispatch(20);
    EXPECT_FALSE(bubble->isVisible());
    root.reset();
}
