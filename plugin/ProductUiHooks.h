#pragma once
// The product's hooks of the process-wide list of the controllers that use the UI library
// (JuceGuiUserList). The UI library's look and feel (ALookAndFeel) becomes JUCE's default when
// the first editor is built (BaseController's GUI building), never at load: a controller
// without an editor reads no font and makes no JUCE desktop. The last user gives JUCE its own
// default back (when the look and feel was made) and deletes the look-and-feel and
// image-manager singletons (the look and feel takes its colours and fonts with it), so that a
// later first user starts afresh and nothing of the UI library outlives its users.
//
// InstallProductUiHooks is called before any controller of the product registers (the
// product's controller creation calls it); calling it again changes nothing.
//
// Threads: the hooks run on the registering thread, the host's message thread.

namespace Meridane {
namespace Product {

void InstallProductUiHooks();

}  // namespace Product
}  // namespace Meridane
