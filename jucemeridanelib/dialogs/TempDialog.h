#pragma once
// The window a MeridaneDialog runs in while ShowModal lasts: a juce::DialogWindow on the desktop
// with the skin's window background, its title bar drawn by the look and feel (title from x = 6,
// no icon), Escape triggering the close button, and always on top unless the process is a
// stand-alone JUCE application (in a plug-in host it must stay above the host's windows).
//
// Closing it by its close button or Escape ends its modal state with IModalDialog::kDismissed
// (a value no button gives), then hides it and its content.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Meridane {
namespace JuceMeridaneLib {

class TempDialog : public juce::DialogWindow
{
public:
    static constexpr int kTitleX = 6;

    TempDialog(const juce::String& title, juce::Colour background);

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
    void paint(juce::Graphics& g) override;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
