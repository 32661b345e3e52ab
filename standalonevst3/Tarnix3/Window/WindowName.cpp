/*
 * Writes a window's title as a UTF-8 property over a second X connection, which works because
 * window ids are valid for all clients of one server.
 */
#include "standalonevst3/Tarnix3/Window/WindowName.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace Meridane {
namespace Standalone {

bool SetNetWmName(void* inNativeWindow, const juce::String& inTitle)
{
    const auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(inNativeWindow));
    if (window == 0)
        return false;
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // False creates the atom when the server does not know it yet.
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const char* text = inTitle.toRawUTF8();
    XChangeProperty(display, window, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text),
                    static_cast<int>(inTitle.getNumBytesAsUTF8()));
    // Waits until the server has handled the request before the connection goes.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

}  // namespace Standalone
}  // namespace Meridane
