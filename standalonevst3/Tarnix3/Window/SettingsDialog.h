#pragma once
// SettingsDialog: the modal "Audio MIDI Settings" dialog around the settings panel
// (DeviceSelector), centred on the main window and closed by its close button, the Escape key,
// the panel's "OK" button (which ends the modal state of the window around it) or Close.
//
// This is the one place that knows which dialog class shows the panel: a plain
// juce::DialogWindow today; the product's own XML-described dialog can take its place here
// without touching the window or the panel.
//
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Meridane {
namespace Standalone {

class SettingsDialog
{
public:
    static constexpr const char* kTitle = "Audio MIDI Settings";

    // The panel stays owned by the caller; the dialog is sized to it.
    SettingsDialog(juce::Component& ioPanel, juce::Component* inCentreAround);
    ~SettingsDialog();
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

    // Runs the dialog modally; returns its result when it closes.
    int ShowModal();
    // Hides the dialog and ends its modal run with inResult.
    void Close(int inResult);
    juce::DialogWindow* GetWindow() const;

private:
    class Window;

    juce::Component& mPanel;
    std::unique_ptr<Window> mWindow;
};

}  // namespace Standalone
}  // namespace Meridane
