#pragma once
// What the X display's OpenGL driver is, found once per process away from the editor's thread.
//
// Loading a driver takes tens of milliseconds (Mesa's software rasteriser nearly a hundred),
// and JUCE loads it on the editor's thread when the root's context is made. The probe opens a
// display connection of its own, makes a context on a small window that is never mapped, reads
// GL_VERSION and GL_RENDERER and takes it all down again; the root makes its context only once
// the probe has found a driver worth it (OpenGLDecision.h), and paints without OpenGL until
// then. The driver stays loaded in the process, so a context made afterwards starts quickly.
//
// The editors alive share one probe (Shared); it is joined when the last of them lets it go,
// on the editor's thread. It is never left to the module's unloading: the probe's thread takes
// the loader's lock when it closes its display (the driver is unloaded then), and static
// destructors run under that lock.
//
// Threads: Shared, Start and GetFindings are called on the editor's thread, once JUCE's desktop
// exists (JUCE has made Xlib safe for threads by then); GetProcessFindings from any thread; the
// probe itself runs on a thread of its own, "OpenGL probe", at most once per OpenGLProbe, and
// is joined by the destructor.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Meridane {
namespace WrapperLib {

class OpenGLProbe
{
public:
    struct Findings
    {
        // A context was made current on the display.
        bool mContextMade = false;
        // The driver's texts; empty when no context was made or the driver gave none.
        std::string mVersion;
        std::string mRenderer;
    };
    using ProbeFunction = std::function<Findings()>;

    // The probe of the editors alive, which asks the display named by DISPLAY: the one already
    // held, or a new one. What it finds is kept for the process (GetProcessFindings).
    static std::shared_ptr<OpenGLProbe> Shared();
    // True once a probe made by Shared has ended, with what it found in `out`: the display's
    // driver is not probed twice in a process, even when the editor that asked is gone before
    // the answer.
    static bool GetProcessFindings(Findings& out);

    // A probe that runs `probe` (tests give their own).
    explicit OpenGLProbe(ProbeFunction probe);
    ~OpenGLProbe();
    OpenGLProbe(const OpenGLProbe&) = delete;
    OpenGLProbe& operator=(const OpenGLProbe&) = delete;

    // Starts the probe's thread unless it was started before.
    void Start();
    // True once the probe is done, with what it found in `out`; false while it runs or before
    // Start.
    bool GetFindings(Findings& out) const;

private:
    void Run();

    ProbeFunction mProbe;
    mutable std::mutex mMutex;
    bool mStarted = false;
    bool mDone = false;
    Findings mFindings;
    std::thread mThread;
};

// Opens the display named by DISPLAY, makes a context on a 1 x 1 window that is never mapped,
// and reads the driver's texts. Any thread; nothing is left behind.
OpenGLProbe::Findings ProbeDisplayDriver();

}  // namespace WrapperLib
}  // namespace Meridane
