// SmartComponent mouse handling: signals, log lines, the enabled rule, where the click comes,
// the URL, the debug display, and listeners that throw or delete the component.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/components/UrlLauncher.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::AddChild;
using TarnixTest::CountOf;
using TarnixTest::LogCapture;
using TarnixTest::MouseAt;
using TarnixTest::RecordingListener;
using TarnixTest::ScopedLogConfig;
using Journal = std::vector<std::string>;

namespace {

// Keeps the URLs in launch order, so a test can check both which were opened and how often.
class RecordingLauncher : public IUrlLauncher
{
public:
    void Launch(const std::string& url) override { mUrls.push_back(url); }
    std::vector<std::string> mUrls;
};

// A button-sized component in a root, with its signals journalled next to the listener's
// notifications, and a URL launcher that starts no browser.
class SmartComponentMouseTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        // The launcher is set globally and mLauncher belongs to the fixture, so the previous one
        // is kept and put back in TearDown before mLauncher is destroyed.
        mPreviousLauncher = SetUrlLauncher(&mLauncher);
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setSize(800, 600);
        // The root owns the button, and mButton is a plain pointer that dangles once the root's
        // children are cleared.
        mButton = AddChild(*mRoot, "btn", {100, 100, 30, 40});
        mButton->AddListener(&mListener);
        // The signal handlers write into the same journal as mListener, so one list shows the
        // order of signals and listener calls relative to each other.
        TarnixTest::Listen<e_void_string>(*mButton, "MouseDown", [this](const std::string& n) {
            mJournal.push_back("MouseDown(" + n + ")");
        });
        TarnixTest::Listen<e_void_void>(*mButton, "MouseDownVoid",
                                        [this] { mJournal.push_back("MouseDownVoid"); });
        TarnixTest::Listen<e_void_void>(*mButton, "MouseUpVoid",
                                        [this] { mJournal.push_back("MouseUpVoid"); });
        TarnixTest::Listen<e_void_int>(*mButton, "ComponentDraggedY", [this](int y) {
            mJournal.push_back("DraggedY(" + std::to_string(y) + ")");
        });
    }
    void TearDown() override
    {
        // Deleting the button notifies its listeners, and mListener writes that into mJournal, so
        // the root goes while both still exist and before the base class tears down.
        mRoot.reset();
        SetUrlLauncher(mPreviousLauncher);
        UiSingletonsTest::TearDown();
    }

    // Uses the component again for the release, so it does not suit a test in which the press
    // deletes the component.
    void Click(SmartComponent& c, float x = 5, float y = 6)
    {
        c.mouseDown(MouseAt(c, x, y));
        c.mouseUp(MouseAt(c, x, y));
    }

    // Declared before mListener, which is constructed with it and writes into it.
    Journal mJournal;
    RecordingListener mListener{"listener", mJournal};
    RecordingLauncher mLauncher;
    IUrlLauncher* mPreviousLauncher = nullptr;
    std::unique_ptr<SmartComponent> mRoot;
    SmartComponent* mButton = nullptr;
};

}  // namespace

TEST_F(SmartComponentMouseTest, ClickOnReleaseByDefault)
{
    Click(*mButton);
    // On the press the signals come before the listener's "down". On the release "clicked" comes
    // before "up".
    EXPECT_EQ((Journal{"MouseDown(btn)", "MouseDownVoid", "down:btn", "MouseUpVoid", "clicked:btn",
                       "up:btn"}),
              mJournal);
}

TEST_F(SmartComponentMouseTest, ClickOnPressWhenAsked)
{
    mButton->mClickOnMouseDown = true;
    Click(*mButton);
    // The click moves to the press, ahead of "down", and the release no longer reports one.
    EXPECT_EQ((Journal{"MouseDown(btn)", "MouseDownVoid", "clicked:btn", "down:btn", "MouseUpVoid",
                       "up:btn"}),
              mJournal);
}

TEST_F(SmartComponentMouseTest, DisabledComponentsSignalAndLogButListenersHearNothing)
{
    ScopedLogConfig config("gui_event info\n");
    // Lets the gui_event lines at level info through, which the counts below rely on.
    for (bool parentDisabled : {false, true})
    {
        mJournal.clear();
        // In the first pass the button itself is disabled under an enabled root. In the second the
        // button is enabled but its root is not, which must silence the listeners just the same.
        mButton->setEnabled(parentDisabled);
        mRoot->setEnabled(!parentDisabled);
        // A new capture for each pass, so the counts start at zero.
        LogCapture log;
        Click(*mButton);
        mButton->mouseDrag(MouseAt(*mButton, 3, 17));
        mButton->mouseMove(MouseAt(*mButton, 3, 17));
        EXPECT_EQ((Journal{"MouseDown(btn)", "MouseDownVoid", "MouseUpVoid", "DraggedY(17)"}),
                  mJournal);
        EXPECT_EQ(1, CountOf(log.Text(), "Down Component btn"));
        EXPECT_EQ(1, CountOf(log.Text(), "Up Component btn"));
        EXPECT_EQ(1, CountOf(log.Text(), "Drag Component btn"));
        EXPECT_EQ(1, CountOf(log.Text(), "Move Component btn"));
    }

    // Enter, exit and double clicks reach the listeners whatever the state.
    mJournal.clear();
    // The last pass left the root disabled, so these events still arrive at a component that
    // counts as disabled.
    mButton->mouseEnter(MouseAt(*mButton, 1, 1));
    mButton->mouseDoubleClick(MouseAt(*mButton, 1, 1, 2));
    mButton->mouseExit(MouseAt(*mButton, 1, 1));
    EXPECT_EQ((Journal{"enter:btn", "double:btn", "exit:btn"}), mJournal);
}

TEST_F(SmartComponentMouseTest, DragAndMoveReachEnabledListeners)
{
    mButton->mouseDrag(MouseAt(*mButton, 3, 21));
    mButton->mouseMove(MouseAt(*mButton, 3, 21));
    // For a drag the listener is called before the signal, the reverse of a press. The signal
    // carries the y position, here 21.
    EXPECT_EQ((Journal{"drag:btn", "DraggedY(21)", "move:btn"}), mJournal);
}

TEST_F(SmartComponentMouseTest, LogLinesDescribeThePosition)
{
    // The position is relative to the button, followed by the button's size and then the parent's
    // name and size.
    const std::string line =
        "Down Component btn (x:5,y:6)(w:30,h:40) Parent root (w:800,h:600) on component btn";
    {
        ScopedLogConfig config("gui_event info\n");
        LogCapture log;
        mButton->mouseDown(MouseAt(*mButton, 5, 6));
        EXPECT_EQ(1, CountOf(log.Text(), line));
        mButton->mouseDoubleClick(MouseAt(*mButton, 5, 6, 2));
        EXPECT_EQ(1, CountOf(log.Text(), "Double Click Component btn (x:5,y:6)"));
    }
    // Without a parent the description ends after the component's own size.
    EXPECT_EQ("Component root (x:1,y:2)(w:800,h:600)", mRoot->GetDebugDescription(1, 2));

    // The debug display writes the press at level notice.
    ScopedLogConfig config("gui_event notice\n");
    LogCapture log;
    mButton->mouseDown(MouseAt(*mButton, 5, 6));
    // With the threshold at notice, an ordinary press writes no such line.
    EXPECT_EQ(0, CountOf(log.Text(), line));
    mButton->mOptions = SmartComponent::kOptionDebugDisplay;
    mButton->mouseDown(MouseAt(*mButton, 5, 6));
    // The capture spans both presses, so a count of one belongs to the press made with the debug
    // display on.
    EXPECT_EQ(1, CountOf(log.Text(), line));
}

TEST_F(SmartComponentMouseTest, DebugDisplayNamesTheTopLevelComponentOnMove)
{
    mButton->mouseMove(MouseAt(*mButton, 2, 3));
    EXPECT_EQ("root", mRoot->GetComponentName());
    mButton->mOptions = SmartComponent::kOptionDebugDisplay;
    mButton->mouseMove(MouseAt(*mButton, 2, 3));
    // The top-level component's name is replaced by the description of the component under the
    // mouse, without the "on component" ending of the log lines.
    EXPECT_EQ("Component btn (x:2,y:3)(w:30,h:40) Parent root (w:800,h:600)",
              mRoot->GetComponentName());
}

TEST_F(SmartComponentMouseTest, UrlOpensOnPressOfAnEnabledComponent)
{
    mButton->SetUrl("https://example.org/tarnix");
    mButton->mClickOnMouseDown = true;
    // The slot is called by name without a mouse event and runs the same sequence as a real press,
    // with no release after it.
    mButton->CallSlot<void()>("SimulateMouseDown");
    EXPECT_EQ(std::vector<std::string>{"https://example.org/tarnix"}, mLauncher.mUrls);
    EXPECT_EQ((Journal{"MouseDown(btn)", "MouseDownVoid", "clicked:btn", "down:btn"}), mJournal);

    mButton->setEnabled(false);
    mButton->CallSlot<void()>("SimulateMouseDown");
    // The count stays at the one launch from the first press, since a disabled component opens
    // nothing.
    EXPECT_EQ(1u, mLauncher.mUrls.size());

    mButton->setEnabled(true);
    // An empty URL means there is nothing to open, even when the component is enabled again.
    mButton->SetUrl("");
    mButton->CallSlot<void()>("SimulateMouseDown");
    EXPECT_EQ(1u, mLauncher.mUrls.size());
}

TEST_F(SmartComponentMouseTest, ListenerErrorsStopAtTheHandler)
{
    // The listener journals the click before it runs this callback, so "clicked:btn" is still
    // recorded when the callback throws.
    mListener.mOnClick = [](SmartComponent*) { throw std::runtime_error("listener failed"); };
    LogCapture log;
    // The handler of the release catches the exception and logs it with the event, the component
    // name and the message.
    EXPECT_NO_THROW(Click(*mButton));
    EXPECT_TRUE(log.Contains("Up on component btn failed: listener failed"));
    // The exception left the notifications of this release.
    EXPECT_EQ((Journal{"MouseDown(btn)", "MouseDownVoid", "down:btn", "MouseUpVoid",
                       "clicked:btn"}),
              mJournal);
}

TEST_F(SmartComponentMouseTest, AListenerMayDeleteTheComponent)
{
    Journal otherJournal;
    RecordingListener other("other", otherJournal);
    // This listener and its journal are locals, so the button has to be gone before the test
    // returns. The click sees to that.
    mButton->AddListener(&other);
    // Whichever listener comes first in the set deletes the button on the click.
    auto closeDialog = [this](SmartComponent*) { mRoot->ClearChildrenEntries(); };
    mListener.mOnClick = closeDialog;
    other.mOnClick = closeDialog;
    // The button is deleted inside mouseUp, so neither this pointer nor mButton may be used after
    // that call.
    SmartComponent* button = mButton;
    button->mouseDown(MouseAt(*button, 1, 1));
    EXPECT_NO_THROW(button->mouseUp(MouseAt(*button, 1, 1)));
    EXPECT_EQ(0, mRoot->GetNbChildren());

    auto count = [&](const std::string& entry) {
        return std::count(mJournal.begin(), mJournal.end(), entry) +
               std::count(otherJournal.begin(), otherJournal.end(), entry);
    };
    // Counted over both journals: the first listener reached hears the click and deletes the
    // button, so the second never hears the click. Both are told of the deletion, and no "up"
    // follows.
    EXPECT_EQ(1, count("clicked:btn"));
    EXPECT_EQ(2, count("deleted:btn"));
    EXPECT_EQ(0, count("up:btn"));
}
