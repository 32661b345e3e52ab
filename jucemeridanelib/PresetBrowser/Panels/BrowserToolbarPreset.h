#pragma once
// BrowserToolbarPreset ("browser_toolbar_preset"): the preset bar of the editor. It shows the
// loaded preset's name ("Toolbar_Preset_Preset"), steps to the next or previous result of the
// browser panel ("Toolbar_Preset_Next", "Toolbar_Preset_Previous", or the slots "GetNext" and
// "GetPrevious" of parameter-bound buttons), and loads presets: every request ends in its
// timer, which reads the file, waits for the engine's preload and hands the preset to the
// preset manager.
//
// The load: Next and Previous only schedule it, 150 ms after the last press, so a quick series
// of presses loads only the last preset; "NewPresetToLoad" (path, slot) loads at once. While the
// engine has not finished preloading the preset, the timer re-arms itself every 20 ms (never
// blocking the message thread); after 600 polls (about 12 s) it loads anyway with an error in
// the log. A path that names no file is taken relative to the presets root; a relative path
// that leaves the root is refused.
//
// When the preset library could not be opened, the first tick after the toolbar shows says so
// in an error dialog, once per editor opening.
//
// The type button opens the type menu ("FILTER": the current results, "ALL TYPES", then one
// sub-menu per type): a preset of "ALL TYPES" clears the type filter, one of a type sub-menu
// makes that type the only one filtered; either way the preset is selected and its load
// scheduled. The type button's caption tells the active filter ("ResultListChanged"): the
// selected playlist, "FILTER" for any filter beyond one type or a search text, the one type, or
// "ALL TYPES". The preset button opens the menu of the current results.
//
// The settings menu shows the predefined icons (Save.svg for "Save" and "Save As...", Import.svg,
// Export.svg for both exports, Zoom.svg for "Resize Window", Settings.svg for "Audio Settings",
// Infos.svg for "About"), found when the children are loaded; when any of them is missing the
// menu shows none.
//
// Import: the archive's presets go into one user pack (a new one when any of them is in the
// library already), and a dialog says how many went into which pack and what was refused.
//
// Saving: Save puts the slot's sound into its preset file in place, or opens the save popup
// ("PresetSavePopup") whose confirmation comes back as PopupSaveOk; a save that fails shows the
// error dialog with the reason.
//
// Import and the exports ask for their file through the UI's file chooser (MenuRunner.h), which
// runs no loop of its own: the import or export is done once the user has answered, and a
// chooser still open when the bar goes (the editor closes) goes with it, unanswered.
//
// Signals: "LoadPreset", "LoadPresetMulti", "ChangeCurrentPresetName",
// "ChangeCurrentPresetMultiName", "StartLoadPreset", "StartLoadPresetMulti", "StopLoadPreset",
// "StopLoadPresetMulti", "OpenAudioSettings", "OpenAbout"; on the main bar, after a load or a
// rename, "ChangeCurrentInstrumentName" (a single preset's instrument) or, per slot child i of
// a multi preset, "SlotX_PresetNameChanged" and "SlotX_InstrumentNameChanged" (text, i);
// "StartLoadingSingleCorvaleOnAnotherInstrument" (the preset player's only: this product's
// instrument row is fixed when it is built, Tarnix's, never the preset player's, so the bar
// has no preset-player variant and never emits it; it stays registered for skins that name
// it). Slots: "GetNext",
// "GetPrevious" (double), "NewPresetToLoad" (text, int), "SetAudioSettingsEnabled" (int),
// "SaveAs", "SaveSlot" (int), "ResultListChanged", "ConvertSingleToMulti",
// "ConvertSingleToMultiUsingSlots", "ResetSlot" (int), "SetSlotEdited" (int), "SetPresetName"
// (text, int). When Next and Previous are parameter-bound buttons, their
// "ParameterValueChanged" reaches "GetNext" and "GetPrevious".
//
// Message thread only (clicks, slots and the juce::Timer).

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetSavePopup.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/PresetWidgets/PresetPopupMenu.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include "basictools/xml/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class Button;
class PresetBrowser;

// The file a load request names: `path` itself when it is a file; else `path` under the presets
// root, joined with a separator; nothing (logged) when that leaves the root or `path` is empty.
std::optional<std::string> ResolvePresetPath(const std::string& path, const std::string& root);

class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetManager::IListener,
                             public SavePopupListener,
                             private juce::Timer
{
public:
    static constexpr const char* kElement = "browser_toolbar_preset";
    static constexpr int kScheduleDelayMs = 150;
    static constexpr int kPreloadPollMs = 20;
    static constexpr int kMaxPreloadPolls = 600;
    static constexpr int kVisibleCheckMs = 1000;
    static constexpr const char* kDatabaseError =
        "Some critical files are corrupted. Please reinstall your plugin.";

    using ErrorPresenter = std::function<void(const std::string& title, const std::string& text)>;
    // A file chosen by the user ("" when cancelled): title, default file, pattern, save.
    using FileChooser =
        std::function<std::string(const std::string& title, const std::string& defaultFile,
                                  const std::string& pattern, bool save)>;
    // Settings-menu item ids.
    static constexpr int kMenuSave = 1;
    static constexpr int kMenuSaveAs = 2;
    static constexpr int kMenuImport = 3;
    static constexpr int kMenuExport = 4;
    static constexpr int kMenuAudioSettings = 5;
    static constexpr int kMenuAbout = 6;
    static constexpr int kMenuFirstBank = 101;
    static constexpr int kMenuFirstResolution = 201;

    BrowserToolbarPreset(const std::string& name, IPresetManager& manager, std::string extension,
                         int toolbarSlot);
    ~BrowserToolbarPreset() override;
    static BrowserToolbarPreset* Create(XmlNode* node, const std::string& name,
                                        DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    void visibilityChanged() override;

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void OnPresetLoaded() override;
    void OnPresetListChanged() override;
    // The bar shows the name (or the current preset's, `useCurrent`) without a load, and
    // announces it.
    void OnPresetNameChanged(const std::string& name, bool useCurrent) override;
    // An edit marked the preset (or a part of it) modified: the bar shows the modified mark and
    // announces the name with it, once, when the mark changed.
    void OnPresetSelected(const PresetDataId& id, bool isSlotChild) override;
    // The slots "ConvertSingleToMultiUsingSlots" (refused, logged, while a load is under way)
    // and "ResetSlot" (the slot is emptied at once).
    void ConvertSingleToMultiUsingSlots();
    void ResetSlot(int slot);

    // The browser moves on (back) one result and its load is scheduled; false when there is none.
    bool LoadNext();
    bool LoadPrevious();
    void ScheduleSelectedPresetLoad();
    // Loads the file on the slot at once (the slot "NewPresetToLoad"); refused (logged) on slot
    // 0 of a slot's own toolbar, and while the information panel edits the presets' fields
    // (the preset manager's info-edit flag).
    void RequestLoad(const std::string& path, int slot);
    // Saves the slot's sound (0: the whole preset) in place, or through the save popup when
    // asked to (save as) or when it cannot be saved in place: a factory preset outside
    // sound-design mode, "New Multi", or no name, pack or type.
    void Save(bool saveAs, int slot);
    // Writes the preset; on failure the error dialog tells why and the browser is unchanged.
    void PopupSaveOk(const PresetDataId& id) override;
    // One tick of the load timer, as the timer delivers it.
    void Tick() { timerCallback(); }

    // The settings menu (through the UI's menu runner), then the chosen action (an import or an
    // export once its chooser has its answer); the menu shown. "Resize Window" lists the
    // resolutions of the builder given to SetBuilder.
    DeclarativeUI::MenuDescription ShowSettingsMenu();
    // The type menu, then the chosen preset's filters, selection and scheduled load.
    void ShowTypeMenu();
    // The results menu, then the chosen result's selection and scheduled load; the menu shown.
    DeclarativeUI::MenuDescription ShowResultsMenu();
    void UpdateTypeCaption();
    void SetBuilder(DeclarativeUI::UIBuilder* builder) { mBuilder = builder; }
    // "popup-item-height": the menus' item height at the bar's height when its children were
    // loaded, kept in proportion to the bar's height (0: the menus' own height).
    void SetPopupItemHeight(int height) { mPopupItemHeight = height; }
    int GetPopupItemHeight() const;
    PresetPopupMenu& GetTypeMenu() { return mTypeMenu; }
    // The packs "Export Bank" offers: the user's, every pack in sound-design mode.
    std::vector<std::string> GetExportPacks() const;
    // The file pattern of the choosers: "*." + the extension, "*" without one.
    std::string GetFilePattern() const;
    // The folder an export chooser opens in: the folder of the last export while it still
    // exists, else the user's documents folder when it exists, else the home folder.
    static std::string GetExportFolder();
    // The path with the archive's extension ("." + the skin's extension) unless it ends with it
    // already; unchanged without an extension.
    std::string WithArchiveExtension(const std::string& path) const;
    // In place of the UI's chooser (tests): asked and answered at once.
    void SetFileChooser(FileChooser chooser) { mChooseFile = std::move(chooser); }
    // Error dialogs and the import's report go here (tests); a modal dialog through the UI's
    // runner by default.
    void SetErrorPresenter(ErrorPresenter presenter) { mShowError = std::move(presenter); }
    // What an import tells the user: how many presets went into which user pack (every
    // imported preset goes into one), and what was not imported and why.
    static std::string DescribeImport(const PresetImportResult& result);
    bool IsMandatoryButtonsDefined() const;
    bool IsLoadScheduled() const { return isTimerRunning(); }
    int GetTimerPeriod() const { return getTimerInterval(); }
    std::int64_t GetPreloadPolls() const { return mPreloadPolls; }
    const std::string& GetPendingPath() const { return mPendingPath; }
    // The path (as asked for) of the last preset loaded on the main slot; empty before.
    const std::string& GetLastPathLoadedOnSlot0() const { return mLastPathLoadedOnSlot0; }
    const std::string& GetPresetCaption() const { return mPresetCaption; }
    const std::string& GetTypeCaption() const { return mTypeCaption; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    bool StepsByParameter() const { return mStepsByParameter; }
    PresetBrowser* GetBrowser() const { return mBrowser; }
    // The settings menu has its icons (all of them were found).
    bool HasMenuIcons() const { return mSaveIcon != nullptr; }
    PresetSavePopup* GetSavePopup() const { return mSavePopup; }

private:
    void timerCallback() override;
    bool ReadPresetForLoading(int slot, const std::string& path);
    void FinishLoad();
    void EmitPresetLoadedSignals();
    void EmitPresetNameSignals();
    void SetCaption(Button* button, std::string& caption, const std::string& text);
    void ShowError(const std::string& title, const std::string& text);
    // The dialog of ShowError for a report that is no error (logged as a notice).
    void ShowNotice(const std::string& title, const std::string& text);
    // The presenter's dialog, or the message dialog without one.
    void Present(const std::string& title, const std::string& text);
    void ResetPending();
    void ConnectParameterButton(SmartComponent* button, const char* label, const char* slot);
    void SelectAndSchedule(const PresetDataId& id);
    void FindMenuIcons();
    // Asks for a file (`file` offered, saving or opening) with the chooser set by
    // SetFileChooser, else the UI's; `then` gets the path ("" when cancelled) once the user has
    // answered, and never when the bar went first.
    void ChooseFile(const std::string& title, const std::string& file, bool save,
                    std::function<void(const std::string&)> then);
    // Imports the archive chosen ("": nothing) and refreshes the browser.
    void ImportPresets(const std::string& path);
    // Asks for the export archive's file (titled `title`, named `name` plus the extension in
    // the export folder) and writes the presets there once it is chosen (WriteExport).
    void ExportPresets(const std::string& title, const std::string& name,
                       const std::vector<PresetData>& presets, const std::string& what);
    // Writes the archive chosen ("": nothing) with the extension; a failure is shown with its
    // reason.
    void WriteExport(const std::string& chosen, const std::vector<PresetData>& presets,
                     const std::string& what);

    IPresetManager& mManager;
    std::string mExtension;
    int mToolbarSlot;
    SmartComponent* mTypeButton = nullptr;
    Button* mPresetButton = nullptr;
    SmartComponent* mSettingsButton = nullptr;
    SmartComponent* mNextButton = nullptr;
    SmartComponent* mPreviousButton = nullptr;
    PresetBrowser* mBrowser = nullptr;
    PresetSavePopup* mSavePopup = nullptr;
    DeclarativeUI::UIBuilder* mBuilder = nullptr;
    PresetPopupMenu mTypeMenu;
    int mSaveSlot = 0;
    int mPopupItemHeight = 0;
    float mPopupItemScale = 0.0f;
    bool mAudioSettingsEnabled = false;
    bool mStepsByParameter = false;
    bool mLoadStarted = false;
    bool mDatabaseErrorShown = false;
    std::int64_t mPreloadPolls = 0;
    PresetData mPendingPreset;
    int mPendingSlot = 0;
    std::string mPendingPath;
    std::string mLastPathLoadedOnSlot0;
    std::string mPresetCaption;
    std::string mTypeCaption;
    ErrorPresenter mShowError;
    FileChooser mChooseFile;
    // The import's or an export's chooser while it shows.
    DeclarativeUI::FileChooserHolder mChooser{*this};
    // The settings menu's icons, owned by the image manager; all null or none.
    const juce::Drawable* mSaveIcon = nullptr;
    const juce::Drawable* mSaveAsIcon = nullptr;
    const juce::Drawable* mExportIcon = nullptr;
    const juce::Drawable* mImportIcon = nullptr;
    const juce::Drawable* mAboutIcon = nullptr;
    const juce::Drawable* mAudioSettingsIcon = nullptr;
    const juce::Drawable* mResizeIcon = nullptr;

    DeclarativeUI::SignalVoidVoid mLoadPreset;
    DeclarativeUI::SignalVoidVoid mLoadPresetMulti;
    DeclarativeUI::SignalVoidString mPresetName;
    DeclarativeUI::SignalVoidString mPresetMultiName;
    DeclarativeUI::SignalVoidVoid mStartLoad;
    DeclarativeUI::SignalVoidVoid mStartLoadMulti;
    DeclarativeUI::SignalVoidVoid mStopLoad;
    DeclarativeUI::SignalVoidVoid mStopLoadMulti;
    DeclarativeUI::SignalVoidVoid mOpenAudioSettings;
    DeclarativeUI::SignalVoidVoid mOpenAbout;
    DeclarativeUI::SignalVoidString mInstrumentName;
    DeclarativeUI::SignalVoidStringInt mSlotPresetName;
    DeclarativeUI::SignalVoidStringInt mSlotInstrumentName;
    DeclarativeUI::SignalVoidVoid mStartLoadOnAnotherInstrument;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
