#pragma once
// The product's hooks of the process-wide list of the controllers that use the UI library
// (JuceGuiUserList): the first user makes the UI library's look and feel (ALookAndFeel) JUCE's
// default; the last one gives JUCE its own default back and deletes the look-and-feel and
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
