#pragma once
// WindowManager: openbox on the test's display, from the constructor until the destructor, as a
// musician's desktop has a window manager (it reparents top-level windows into frames, moves the
// keyboard focus on a click, iconifies). Running() tells whether it came up (it announces itself
// through _NET_SUPPORTING_WM_CHECK on the root window). Include after GoogleTest: X11's macros.
// The test's main thread.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <thread>

namespace TarnixTest {

class WindowManager
{
public:
    WindowManager()
    {
        mPid = fork();
        if (mPid == 0)
        {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mRunning && std::chrono::steady_clock::now() < end)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                   XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                items == 1)
                mRunning = true;
            if (data != nullptr)
                XFree(data);
            if (!mRunning)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(display);
        // Its first moments go to managing the screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~WindowManager()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Running() const { return mRunning; }

private:
    pid_t mPid = -1;
    bool mRunning = false;
};

}  // namespace TarnixTest
