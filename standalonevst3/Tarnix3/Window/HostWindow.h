#pragma once
// HostWindow: Tarnix3's main window. The plug-in's editor view is embedded in it (Vst3Plugin
// attaches the view to the window's X11 window); it offers the program's two commands through
// the keyboard, "Preferences" (Ctrl+',': the "Audio MIDI Settings" dialog) and "About" (the
// plug-in's about box); it keeps its title bar on screen whenever its size changes; its close
// button quits the application, as Ctrl+Q does; and a 10 ms timer forwards the parameter values
// that the audio side changed to the plug-in's controller. Ctrl+',' and Ctrl+Q are grabbed on
// the window (CommandKeyGrab), so that they work with the pointer over the editor too. The
// window's title is also its "_NET_WM_NAME", for window managers and tools that look for it.
//
// The window has no content component: without an editor view it opens empty, or, when the
// plug-in could not be created, with a text that says why (ShowProblem). It holds the
// editor's size: the size the plug-in gives it (CentreWithSize at the start, SetWindowSize when
// the editor asks for another, however late) is the only size it keeps. A size the window system
// reports otherwise (what it still held of an earlier request when the window was made at its
// first, smallest size, or a window manager's own choice) is answered by asking for the editor's
// size and place again, a few times at most for one size of the editor; a move that keeps the
// size is taken as it comes.
//
// Message thread only.

#include "standalonevst3/Tarnix3/Plugin/IPluginWindow.h"
#include "standalonevst3/Tarnix3/Window/CommandKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace juce {
class PropertiesFile;
}

namespace Meridane {
namespace Standalone {

class HostIOManager;
class SettingsDialog;

class HostWindow : public juce::DocumentWindow,
                   public juce::MenuBarModel,
                   public juce::Button::Listener,
                   public juce::ApplicationCommandTarget,
                   public IPluginWindow
{
public:
    enum CommandIds : juce::CommandID
    {
        kCommandPreferences = 1,
        kCommandAbout = 2,
    };
    static constexpr int kTimerIntervalMs = 10;
    // The title bar height assumed until a window knows its frame.
    static constexpr int kDefaultTitleBarHeight = 31;
    // How many times the editor's size is asked for again after the window system reported
    // another, for one size of the editor (the count starts again once the size held).
    static constexpr int kMaxSizeRestores = 8;
    // The window's size while it shows a problem instead of an editor.
    static constexpr int kProblemWidth = 560;
    static constexpr int kProblemHeight = 200;

    HostWindow(const juce::String& inTitle, juce::PropertiesFile* inPrefs);
    ~HostWindow() override;

    // Keeps the manager for the settings dialog (the host opens the dialog when the start found
    // no device, once the editor is in the window).
    void SetHostIOManager(HostIOManager* inManager);
    // Modal; returns when the dialog closes. A second request while it shows is ignored. The
    // dialog is drawn at the editor's scale (SetEditorScale) on this display.
    void ShowSettingsDialog();
    // The editor's scale as the plug-in tells it: its physical width over its width at 1x. A
    // value that is not a positive number is ignored.
    void SetEditorScale(float inScale);
    // The scale the settings dialog is drawn at: the editor's over the display's own.
    float GetSettingsDialogScale();
    bool IsSettingsDialogShowing() const { return mDialog != nullptr; }
    // Shows inText in the window, which takes kProblemWidth x kProblemHeight and keeps it:
    // there is no editor to show (the plug-in could not be created).
    void ShowProblem(const juce::String& inText);
    // The text ShowProblem shows; empty when none.
    juce::String GetProblemText() const;
    SettingsDialog* GetSettingsDialog() const { return mDialog.get(); }
    juce::ApplicationCommandManager& GetCommandManager() { return *mCommands; }

    // IPluginWindow
    unsigned long GetNativeWindowId() override;
    int GetClientTitleBarHeight() override;
    // The height of the title bar above the client area, from the window's frame (0 without
    // one).
    int GetTitleBarHeight();
    float GetDisplayScale() override;
    void CentreWithSize(int inWidth, int inHeight) override;
    void SetWindowSize(int inWidth, int inHeight) override;
    void ShowWithPlugin(Vst3Plugin* inPlugin) override;

    // juce::Component / DocumentWindow
    void paint(juce::Graphics&) override {}
    void resized() override;
    void closeButtonPressed() override;

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int inTopLevelMenuIndex, const juce::String&) override;
    void menuItemSelected(int inMenuItemId, int inTopLevelMenuIndex) override;

    // juce::Button::Listener
    void buttonClicked(juce::Button*) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& outCommands) override;
    void getCommandInfo(juce::CommandID inCommand, juce::ApplicationCommandInfo& outInfo) override;
    bool perform(const InvocationInfo& inInfo) override;

private:
    class DispatchGUIMessageTimer : public juce::Timer
    {
    public:
        void timerCallback() override;
        Vst3Plugin* mPlugin = nullptr;
    };

    void OpenAboutBox();
    // Runs inSet, which gives the window the editor's size, and keeps that size and place.
    void SetOwnBounds(const std::function<void()>& inSet);
    // True when the window is at the editor's size (or none is known yet); otherwise asks for it
    // again (RestoreEditorSize, posted) unless that was done kMaxSizeRestores times already.
    bool KeepEditorSize();
    void RestoreEditorSize();

    Vst3Plugin* mPlugin = nullptr;
    HostIOManager* mManager = nullptr;
    juce::PropertiesFile* mPrefs;
    std::unique_ptr<SettingsDialog> mDialog;
    std::unique_ptr<juce::ApplicationCommandManager> mCommands;
    std::unique_ptr<CommandKeyGrab> mPreferencesKey;
    std::unique_ptr<CommandKeyGrab> mQuitKey;
    DispatchGUIMessageTimer mTimer;
    bool mClamping = false;
    // The editor's size and the window's place with it; empty until the plug-in gives a size.
    juce::Rectangle<int> mEditorBounds;
    bool mSettingBounds = false;
    bool mRestorePosted = false;
    int mSizeRestores = 0;
    float mEditorScale = 1.0f;
};

}  // namespace Standalone
}  // namespace Meridane
