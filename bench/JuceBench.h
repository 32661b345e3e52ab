#pragma once
// The set-up every JUCE benchmark shares.
//
// InitialiseJuceOnce: JUCE's GUI initialiser for the whole process, never destroyed. A static
// initialiser would be destroyed at exit after the list of JUCE's DeletedAtShutdown objects it
// walks (that list is a function-local static made later, so it goes first), and the benchmark
// would end in a heap fault. The process's end frees everything.
//
// IgnoreXErrors: Xlib's default error handler ends the process on the errors a display without a
// window manager gives; the window benchmarks ignore them, as the display tests do. Xlib is
// loaded by JUCE at run time, so it is looked up the same way.
//
// Main thread only, before any other JUCE call.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace Meridane {
namespace Bench {

inline void InitialiseJuceOnce()
{
    static juce::ScopedJuceInitialiser_GUI* const juce = new juce::ScopedJuceInitialiser_GUI();
    (void)juce;
}

inline void IgnoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

}  // namespace Bench
}  // namespace Meridane
