/*
 * Asks the X server to report changes among the root window's children, then drains those reports
 * into a list and a count on request. Without a display the connection stays null and nothing is
 * collected.
 */
#include "TopLevelWindowWatch.h"

#include <X11/Xlib.h>

namespace TarnixTest {

struct TopLevelWindowWatch::Connection
{
    Display* mDisplay = nullptr;
};

TopLevelWindowWatch::TopLevelWindowWatch()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Makes the selection effective before returning, so windows created right afterwards are
    // reported.
    XSync(display, False);
    mConnection = std::make_unique<Connection>();
    mConnection->mDisplay = display;
}

TopLevelWindowWatch::~TopLevelWindowWatch()
{
    if (mConnection != nullptr)
        XCloseDisplay(mConnection->mDisplay);
}

void TopLevelWindowWatch::Collect()
{
    if (mConnection == nullptr)
        return;
    Display* display = mConnection->mDisplay;
    XSync(display, False);
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify)
            mMade.push_back(event.xcreatewindow.window);
        mDestroyed += event.type == DestroyNotify ? 1 : 0;
    }
}

}  // namespace TarnixTest
