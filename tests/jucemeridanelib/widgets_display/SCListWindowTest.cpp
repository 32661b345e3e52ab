// The selection list in a real window under a virtual display: it takes the keyboard focus when
// clicked, and arrow keys pressed on the X server (real key events, so JUCE's own key state
// holds them while they are down) move its active item.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/SCList.h"

namespace {
// JUCE's key codes, named before Xlib defines its own KeyPress.
const int kJuceDown = juce::KeyPress::downKey;
const int kJuceUp = juce::KeyPress::upKey;
const int kJucePageDown = juce::KeyPress::pageDownKey;
bool JuceKeyDown(int code)
{
    return juce::KeyPress::isKeyCurrentlyDown(code);
}
}  // namespace

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::SCList;

void Pump(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// A key event sent by the X server to the window, as a keyboard would.
void SendKey(::Display* display, ::Window window, KeySym symbol, bool press)
{
    XKeyEvent event{};
    event.type = press ? KeyPress : KeyRelease;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, symbol);
    XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

class SCListWindowTest : public WidgetBuilderTest
{
};

TEST_F(SCListWindowTest, ArrowKeysFromTheServerMoveTheFocusedList)
{
    std::string items;
    for (int n = 1; n <= 5; ++n)
        items += R"(<smartcomponent title="L_Item_)" + std::to_string(n) + R"(" x="0" y=")" +
                 std::to_string((n - 1) * 20) + R"(" w="100" h="20" bg-color="FF202020"/>)";
    BuildOrFail(R"(<sclist title="L" active-color="FF3080F0" x="0" y="0" w="100" h="100">)" +
                items + "</sclist>");
    SCList& list = *Get<SCList>("L");
    mRoot->setSize(200, 120);
    mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    mRoot->setVisible(true);
    Pump();
    juce::ComponentPeer* peer = mRoot->getPeer();
    ASSERT_NE(peer, nullptr);
    list.grabKeyboardFocus();
    Pump();
    ASSERT_TRUE(list.hasKeyboardFocus(false));

    Click(*list.GetComponentAt(1), {5.0f, 5.0f});
    ASSERT_EQ(list.GetActiveIndex(), 1);

    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    struct Step
    {
        KeySym mKey;
        int mJuceKey;
        int mActive;
    };
    for (const Step step : {Step{XK_Down, kJuceDown, 2}, Step{XK_Down, kJuceDown, 3},
                            Step{XK_Up, kJuceUp, 2}, Step{XK_Next, kJucePageDown, 3}})
    {
        SCOPED_TRACE(step.mActive);
        SendKey(display, window, step.mKey, true);
        Pump(100);
        EXPECT_TRUE(JuceKeyDown(step.mJuceKey));
        EXPECT_EQ(list.GetActiveIndex(), step.mActive);
        SendKey(display, window, step.mKey, false);
        Pump(50);
    }
    XCloseDisplay(display);
    mRoot->removeFromDesktop();
}

}  // namespace
