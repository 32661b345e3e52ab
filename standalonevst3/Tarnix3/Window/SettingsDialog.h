#pragma once
// SettingsDialog: the modal "Audio MIDI Settings" dialog around the settings panel
// (DeviceSelector): a MeridaneDialog sized to the panel and its margins, centred on the main
// window, in the UI's dialog window (the look and feel's "window-bg", closed by its close
// button or the Escape key). The panel's "OK" button closes it (MeridaneDialog::CloseWithResult),
// as does Close. Its window is drawn at the scale it is given (the editor's, so that the dialog
// over a 2x editor reads as the editor does).
//
// This is the one place that knows which dialog class shows the panel.
//
// Message thread.

#include "jucemeridanelib/dialogs/MeridaneDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Meridane {
namespace Standalone {

class SettingsDialog
{
public:
    static constexpr const char* kTitle = "Audio MIDI Settings";

    // The panel stays owned by the caller; the dialog is sized to it and drawn at inScale.
    SettingsDialog(juce::Component& ioPanel, juce::Component* inCentreAround, float inScale = 1.0f);
    ~SettingsDialog();
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

    // Runs the dialog modally; returns its result when it closes.
    int ShowModal();
    // Hides the dialog and ends its modal run with inResult.
    void Close(int inResult);
    JuceMeridaneLib::MeridaneDialog& GetDialog() { return mDialog; }
    // The window the dialog runs in, while it does (else null).
    juce::DialogWindow* GetWindow() const;

private:
    juce::Component& mPanel;
    JuceMeridaneLib::MeridaneDialog mDialog;
};

}  // namespace Standalone
}  // namespace Meridane
