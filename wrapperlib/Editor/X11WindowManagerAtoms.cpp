#include "wrapperlib/Editor/X11WindowManagerAtoms.h"

#if defined(__linux__)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include <juce_gui_basics/juce_gui_basics.h>

namespace Meridane {
namespace WrapperLib {

#if defined(__linux__)

void PrepareX11WindowManagerAtoms()
{
    using juce::XWindowSystemUtilities::Atoms;
    juce::XWindowSystem* system = juce::XWindowSystem::getInstance();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    const Atoms& atoms = system->getAtoms();
    if (atoms.protocols != None && atoms.state != None)
        return;
    for (const char* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE"})
        Atoms::getCreating(display, name);
    // JUCE keeps no other copy of its table; its windows read the atoms from it when they
    // need them.
    const_cast<Atoms&>(atoms) = Atoms(display);
}

#else

void PrepareX11WindowManagerAtoms() {}

#endif

}  // namespace WrapperLib
}  // namespace Meridane
