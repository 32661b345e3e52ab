#pragma once
// PrepareX11WindowManagerAtoms: makes sure the editor's X windows send no request that names a
// missing atom.
//
// JUCE reads a few window-manager atoms "only if they exist" (the X way of asking whether a
// window manager runs) and then still names them in requests of its own: the WM_PROTOCOLS
// property of every window it creates, and the WM_STATE property it reads whenever it asks
// whether a window is minimised (Component::isShowing). On a display without a window manager
// those atoms are None, the server answers BadAtom, and a host that keeps Xlib's default error
// handler ends there. This interns the atoms (creating them names nothing new to a window
// manager: one that runs has made them already) and, when JUCE read its atom table before they
// existed, lets JUCE read it again. It installs no error handler: the handler belongs to the
// host.
//
// Call it before a component goes on the desktop (JucedBaseView::attached). Nothing happens
// without an X display, or on other platforms.
//
// Threads: JUCE's message thread (the editor's).

namespace Meridane {
namespace WrapperLib {

void PrepareX11WindowManagerAtoms();

}  // namespace WrapperLib
}  // namespace Meridane
