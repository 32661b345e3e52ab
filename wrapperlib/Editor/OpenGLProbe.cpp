/*
 * Reads the OpenGL driver's version and renderer texts through a throwaway GLX context on a thread
 * of its own. Start launches Run, which calls the probe function and publishes the result under
 * the object's mutex; GetFindings polls for it without waiting for the probe. A probe made by
 * Shared also copies its result into statics under a second mutex, so the findings outlive the
 * object. Failure at any GLX step leaves the findings at their empty defaults.
 */
#include "wrapperlib/Editor/OpenGLProbe.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pthread.h>

#include <utility>

namespace Meridane {
namespace WrapperLib {

namespace {

std::string DriverText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? std::string(text) : std::string();
}

// A context on `display`'s default screen, current on a window that is never mapped, read and
// taken down.
void ProbeOn(Display* display, OpenGLProbe::Findings& findings)
{
    const int screen = XDefaultScreen(display);
    const int attributes[] = {GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr)
        return;
    XVisualInfo* visual = count > 0 ? glXGetVisualFromFBConfig(display, configs[0]) : nullptr;
    if (visual != nullptr)
    {
        const Window root = XRootWindow(display, screen);
        XSetWindowAttributes windowAttributes{};
        // The chosen visual may differ from the root window's. X then refuses a window that
        // inherits the root's colormap or border pixmap, so both are given explicitly.
        windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        windowAttributes.border_pixel = 0;
        const Window window =
            XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                          CWColormap | CWBorderPixel, &windowAttributes);
        GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        if (context != nullptr && glXMakeCurrent(display, window, context))
        {
            findings.mContextMade = true;
            findings.mVersion = DriverText(GL_VERSION);
            findings.mRenderer = DriverText(GL_RENDERER);
            // Released before glXDestroyContext: a context still current on a thread is only
            // marked for deletion, and its window goes next.
            glXMakeCurrent(display, None, nullptr);
        }
        if (context != nullptr)
            glXDestroyContext(display, context);
        XDestroyWindow(display, window);
        XFreeColormap(display, windowAttributes.colormap);
        XFree(visual);
    }
    XFree(configs);
}

}  // namespace

OpenGLProbe::Findings ProbeDisplayDriver()
{
    OpenGLProbe::Findings findings;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return findings;
    ProbeOn(display, findings);
    XCloseDisplay(display);
    return findings;
}

namespace {

// The shared probe and the process's findings.
std::mutex sSharedMutex;
// Weak, so this static never keeps a probe alive: once the holders are gone, lock() gives null and
// Shared makes a new one.
std::weak_ptr<OpenGLProbe> sShared;
bool sProcessProbed = false;
OpenGLProbe::Findings sProcessFindings;

}  // namespace

std::shared_ptr<OpenGLProbe> OpenGLProbe::Shared()
{
    const std::lock_guard<std::mutex> lock(sSharedMutex);
    std::shared_ptr<OpenGLProbe> probe = sShared.lock();
    if (probe == nullptr)
    {
        probe = std::make_shared<OpenGLProbe>([] {
            Findings findings = ProbeDisplayDriver();
            // Locked only after the slow probing, so callers of Shared and GetProcessFindings do
            // not wait for the driver. This runs before Run sets mDone, so the process's findings
            // are already stored when GetFindings first reports them.
            const std::lock_guard<std::mutex> kept(sSharedMutex);
            sProcessFindings = findings;
            sProcessProbed = true;
            return findings;
        });
        sShared = probe;
    }
    return probe;
}

bool OpenGLProbe::GetProcessFindings(Findings& out)
{
    const std::lock_guard<std::mutex> lock(sSharedMutex);
    if (!sProcessProbed)
        return false;
    out = sProcessFindings;
    return true;
}

OpenGLProbe::OpenGLProbe(ProbeFunction probe) : mProbe(std::move(probe)) {}

OpenGLProbe::~OpenGLProbe()
{
    // Not joinable when Start was never called; otherwise the wait keeps Run from using destroyed
    // members.
    if (mThread.joinable())
        mThread.join();
}

void OpenGLProbe::Start()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mStarted)
        return;
    mStarted = true;
    mThread = std::thread([this] { Run(); });
}

bool OpenGLProbe::GetFindings(Findings& out) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (!mDone)
        return false;
    out = mFindings;
    return true;
}

void OpenGLProbe::Run()
{
    pthread_setname_np(pthread_self(), "OpenGL probe");
    Findings findings;
    try
    {
        // Called without mMutex, so GetFindings can answer false at once while the driver loads.
        findings = mProbe();
    }
    catch (...)
    {
        // An exception leaving the thread's function would terminate the process; it becomes empty
        // findings instead, and mDone is still set, so pollers do not wait forever.
        findings = Findings();
    }
    const std::lock_guard<std::mutex> lock(mMutex);
    mFindings = std::move(findings);
    mDone = true;
}

}  // namespace WrapperLib
}  // namespace Meridane
