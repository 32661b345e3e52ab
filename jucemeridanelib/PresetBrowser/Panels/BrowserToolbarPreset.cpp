/*
 * Drives the preset bar: it steps through the browser's results, loads presets, saves them, and
 * runs the type, results and settings menus. A load request is held in mPendingPath and
 * mPendingSlot; timerCallback reads the file into mPendingPreset, polls until the preload is done,
 * and FinishLoad hands it to the manager and sends the signals. Saving goes from Save, directly or
 * through the popup, to PopupSaveOk. The buttons are bound in UpdateAfterChildrenLoading and the
 * browser and popup in InitAfterAllGUILoaded, so methods that can run earlier test mBrowser for
 * null.
 */
#include "jucemeridanelib/PresetBrowser/Panels/BrowserToolbarPreset.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLibraryFiles.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetBrowser.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/declarativeui/builder/ScreenRoom.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/ButtonControlled.h"

#include "basictools/CException.h"
#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The folder of the last export of this process (message thread only).
std::string& LastExportFolder()
{
    // One string shared by the bars of the process, created on first use. WriteExport sets it
    // after a successful export and GetExportFolder reads it.
    static std::string folder;
    return folder;
}

bool IsFolder(const std::string& path)
{
    // The error_code overload makes an unreadable path count as no folder instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

// Turns a requested path into the one to read. A path naming an existing regular file is returned
// unchanged; anything else is taken as relative to `root` and must stay inside it. The joined
// result is not checked for existence, so the caller still has to handle a failed read. An empty
// path gives nothing.
std::optional<std::string> ResolvePresetPath(const std::string& path, const std::string& root)
{
    namespace fs = std::filesystem;
    if (path.empty())
        return std::nullopt;
    std::error_code error;
    if (fs::is_regular_file(path, error))
        return path;
    const fs::path relative(path);
    const fs::path base = fs::path(root).lexically_normal();
    // The comparison is made on normalised text, without touching the disk. With root "/p",
    // "User/a" becomes "/p/User/a" and is accepted, while "User/../../x" becomes "/x", whose
    // relative form "../x" starts with ".." and is refused.
    const fs::path joined = (base / relative).lexically_normal();
    const fs::path inside = joined.lexically_relative(base);
    // Joining an absolute path would discard the root, so it is refused outright. The empty test
    // must come before begin() is dereferenced.
    if (relative.is_absolute() || inside.empty() || *inside.begin() == "..")
    {
        Logger().Log(kLogPreset, CLog::kError,
                     "Refused preset path outside the presets folder: ", path);
        return std::nullopt;
    }
    return joined.string();
}

// Signals and slots are registered by name here so that they exist before connections are made;
// UpdateAfterChildrenLoading itself connects to "GetNext" and "GetPrevious". The manager's
// callbacks can arrive as soon as the listener is added, which is before the buttons and the
// browser are known.
BrowserToolbarPreset::BrowserToolbarPreset(const std::string& name, IPresetManager& manager,
                                           std::string extension, int toolbarSlot)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mManager(manager),
      mExtension(std::move(extension)),
      mToolbarSlot(toolbarSlot),
      mTypeMenu(&manager, 2)
{
    RegisterSignal("LoadPreset", DeclarativeUI::e_void_void, &mLoadPreset);
    RegisterSignal("LoadPresetMulti", DeclarativeUI::e_void_void, &mLoadPresetMulti);
    RegisterSignal("ChangeCurrentPresetName", DeclarativeUI::e_void_string, &mPresetName);
    RegisterSignal("ChangeCurrentPresetMultiName", DeclarativeUI::e_void_string, &mPresetMultiName);
    RegisterSignal("StartLoadPreset", DeclarativeUI::e_void_void, &mStartLoad);
    RegisterSignal("StartLoadPresetMulti", DeclarativeUI::e_void_void, &mStartLoadMulti);
    RegisterSignal("StopLoadPreset", DeclarativeUI::e_void_void, &mStopLoad);
    RegisterSignal("StopLoadPresetMulti", DeclarativeUI::e_void_void, &mStopLoadMulti);
    RegisterSignal("OpenAudioSettings", DeclarativeUI::e_void_void, &mOpenAudioSettings);
    RegisterSignal("OpenAbout", DeclarativeUI::e_void_void, &mOpenAbout);
    RegisterSignal("ChangeCurrentInstrumentName", DeclarativeUI::e_void_string, &mInstrumentName);
    RegisterSignal("SlotX_PresetNameChanged", DeclarativeUI::e_void_string_int, &mSlotPresetName);
    RegisterSignal("SlotX_InstrumentNameChanged", DeclarativeUI::e_void_string_int,
                   &mSlotInstrumentName);
    RegisterSignal("StartLoadingSingleCorvaleOnAnotherInstrument", DeclarativeUI::e_void_void,
                   &mStartLoadOnAnotherInstrument);
    RegisterSlot<void()>("ConvertSingleToMulti", DeclarativeUI::e_void_void,
                         [this] { mManager.ConvertCurrentEditedPresetFromSingleToMulti(); });
    RegisterSlot<void()>("ConvertSingleToMultiUsingSlots", DeclarativeUI::e_void_void,
                         [this] { ConvertSingleToMultiUsingSlots(); });
    RegisterSlot<void(int)>("ResetSlot", DeclarativeUI::e_void_int,
                            [this](int slot) { ResetSlot(slot); });
    RegisterSlot<void(int)>("SetSlotEdited", DeclarativeUI::e_void_int,
                            [this](int slot) { mManager.SetCurrentSlot(slot); });
    RegisterSlot<void(const std::string&, int)>("SetPresetName", DeclarativeUI::e_void_string_int,
                                                [this](const std::string& text, int slot) {
                                                    mManager.SetSlotPresetName(text, slot);
                                                });
    RegisterSlot<void(double)>("GetNext", DeclarativeUI::e_void_double, [this](double value) {
        // The slot receives each value of the parameter, not just presses: a change to 1 steps
        // once and the return to 0 does nothing. Without the test a press and its release would
        // step twice.
        if (value > 0.0)
        {
            Logger().Log(kLogPreset, CLog::kNotice, "Load Next Preset - val:", value);
            LoadNext();
        }
    });
    RegisterSlot<void(double)>("GetPrevious", DeclarativeUI::e_void_double, [this](double value) {
        if (value > 0.0)
        {
            Logger().Log(kLogPreset, CLog::kNotice, "Load Previous Preset - val:", value);
            LoadPrevious();
        }
    });
    RegisterSlot<void(const std::string&, int)>("NewPresetToLoad", DeclarativeUI::e_void_string_int,
                                                [this](const std::string& path, int slot) {
                                                    RequestLoad(path, slot);
                                                });
    RegisterSlot<void(int)>("SetAudioSettingsEnabled", DeclarativeUI::e_void_int,
                            [this](int value) { mAudioSettingsEnabled = value > 0; });
    RegisterSlot<void()>("SaveAs", DeclarativeUI::e_void_void, [this] { Save(true, 0); });
    RegisterSlot<void(int)>("SaveSlot", DeclarativeUI::e_void_int,
                            [this](int slot) { Save(true, slot); });
    // Keeps the type button's text in step with the filters whenever the result list changes.
    RegisterSlot<void()>("ResultListChanged", DeclarativeUI::e_void_void,
                         [this] { UpdateTypeCaption(); });
    mManager.AddListener(this);
}

BrowserToolbarPreset::~BrowserToolbarPreset()
{
    // Stopped first, so that a waiting load or preload poll cannot run while the bar is being
    // taken apart.
    stopTimer();
    // Buttons can be null when the layout lacked them. The cast gives the braced list a single
    // element type, since mPresetButton is a Button* and the others are SmartComponent*.
    for (SmartComponent* button : {mTypeButton, static_cast<SmartComponent*>(mPresetButton),
                                   mSettingsButton, mNextButton, mPreviousButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mManager.RemoveListener(this);
}

BrowserToolbarPreset* BrowserToolbarPreset::Create(XmlNode* node, const std::string& name,
                                                   DeclarativeUI::UIBuilder& builder)
{
    IPresetManager* manager = &RequirePresetManager(builder);
    std::string extension;
    if (const XmlAttribute* attribute = node->first_attribute("extension"))
        extension = AttributeValue(*attribute);
    // The slot index comes from the builder's context. Slot 0 is the main bar: it alone may load
    // on slot 0, sends the instrument and slot names, and moves the browser's selection.
    auto* toolbar =
        new BrowserToolbarPreset(name, *manager, extension, builder.GetContext().mSlotIndex);
    // The builder is kept for the Resize Window menu, which has no entries without it.
    toolbar->SetBuilder(&builder);
    if (const XmlAttribute* height = node->first_attribute("popup-item-height"))
        toolbar->SetPopupItemHeight(
            DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*height),
                                                       builder.GetContext()));
    return toolbar;
}

// mPresetButton is also null when a component of the right name exists but is not a Button, so a
// wrong type is reported like a missing one.
bool BrowserToolbarPreset::IsMandatoryButtonsDefined() const
{
    if (mTypeButton != nullptr && mPresetButton != nullptr && mSettingsButton != nullptr &&
        mNextButton != nullptr && mPreviousButton != nullptr)
        return true;
    Logger().Log(kLogInternal, CLog::kError, "Missing mandatory button in toolbar. ", GetName());
    return false;
}

void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    mTypeButton = FindChildComponent("Toolbar_Preset_Type", true, 0);
    mPresetButton = dynamic_cast<Button*>(FindChildComponent("Toolbar_Preset_Preset", true, 0));
    mSettingsButton = FindChildComponent("Toolbar_Settings_Button", true, 0);
    mNextButton = FindChildComponent("Toolbar_Preset_Next", true, 0);
    mPreviousButton = FindChildComponent("Toolbar_Preset_Previous", true, 0);
    // With one button missing the bar stays unbound: no listener is added, no parameter is
    // connected and no icons are loaded.
    if (!IsMandatoryButtonsDefined())
        return;
    // Parameter-bound Next and Previous step through their parameter (a click sets it, and so
    // does the host's automation), not through their clicks as well.
    mStepsByParameter = dynamic_cast<ButtonControlled*>(mNextButton) != nullptr &&
                        dynamic_cast<ButtonControlled*>(mPreviousButton) != nullptr;
    // Both buttons must be parameter-bound. If one of them is a plain button, both step through
    // their clicks, so one click never counts twice.
    if (mStepsByParameter)
    {
        ConnectParameterButton(mNextButton, "Next", "GetNext");
        ConnectParameterButton(mPreviousButton, "Previous", "GetPrevious");
    }
    for (SmartComponent* button : {mTypeButton, static_cast<SmartComponent*>(mPresetButton),
                                   mSettingsButton, mNextButton, mPreviousButton})
        button->AddListener(this);
    mTypeMenu.SetTargetComponent(mTypeButton);
    // The item height is kept as a share of the bar's present height, so that menus grow and
    // shrink with the window. The test avoids a division by zero when the bar has no size yet.
    mPopupItemScale = getHeight() > 0
                          ? static_cast<float>(mPopupItemHeight) / static_cast<float>(getHeight())
                          : 0.0f;
    // SetCaption takes a Button, while the type button is held as a SmartComponent. So null is
    // passed to store the text, and the "SetText" slot is then called directly.
    SetCaption(nullptr, mTypeCaption, kAllTypes);
    if (mTypeButton != nullptr)
        mTypeButton->CallSlot<void(const std::string&)>("SetText", mTypeCaption);
    FindMenuIcons();
}

// Loads the seven menu icons as a set. If one path cannot be resolved the method returns before
// assigning a drawing, so the menu never shows a mixture of entries with and without icons for
// that reason.
void BrowserToolbarPreset::FindMenuIcons()
{
    using Image = MeridaneImageManager;
    Image& images = *CSingleton<Image>::GetInstance();
    // The order matters: the drawings below are picked by position in `paths`, from 0 for save to
    // 6 for resize. An icon added in the middle shifts those that follow it.
    const Image::PredefinedImage icons[] = {Image::kSaveIcon,   Image::kSaveAsIcon,
                                            Image::kExportIcon, Image::kImportIcon,
                                            Image::kInfosIcon,  Image::kSettingsIcon,
                                            Image::kZoomIcon};
    std::vector<std::string> paths;
    for (const Image::PredefinedImage icon : icons)
    {
        paths.push_back(images.ResolveImagePath(images.GetPredefinedImagePath(icon), false));
        if (paths.back().empty())
        {
            Logger().Log(kLogGui, CLog::kWarning,
                         "The settings menu shows no icons: ", images.GetPredefinedImagePath(icon),
                         " is missing");
            return;
        }
    }
    mSaveIcon = images.GetDrawable(paths[0]);
    mSaveAsIcon = images.GetDrawable(paths[1]);
    mExportIcon = images.GetDrawable(paths[2]);
    mImportIcon = images.GetDrawable(paths[3]);
    mAboutIcon = images.GetDrawable(paths[4]);
    mAudioSettingsIcon = images.GetDrawable(paths[5]);
    mResizeIcon = images.GetDrawable(paths[6]);
    // A drawing that does not read leaves the menu without icons, as a missing file does.
    if (mSaveIcon == nullptr || mSaveAsIcon == nullptr || mExportIcon == nullptr ||
        mImportIcon == nullptr || mAboutIcon == nullptr || mAudioSettingsIcon == nullptr ||
        mResizeIcon == nullptr)
        mSaveIcon = mSaveAsIcon = mExportIcon = mImportIcon = mAboutIcon = mAudioSettingsIcon =
            mResizeIcon = nullptr;
}

// Throws when the connection fails, because clicks on parameter-bound buttons are ignored and the
// button would otherwise do nothing. `label` serves the error text only.
void BrowserToolbarPreset::ConnectParameterButton(SmartComponent* button, const char* label,
                                                  const char* slot)
{
    if (!DeclarativeUI::SignalConnector(button, this).Connect("ParameterValueChanged", slot))
        THROW_CEXCEPTION(std::string("Cannot connect signal ParameterValueChanged from "
                                     "ButtonControlled ") +
                         label + " to slot " + slot + " from BrowserToolbarPreset");
}

// Runs once the whole tree exists, since the browser and the save popup are searched from the root
// and not from the bar. A null root makes the first search give null and throws, so `root` is not
// dereferenced further down.
void BrowserToolbarPreset::InitAfterAllGUILoaded(SmartComponent* root)
{
    SmartComponent* found =
        root != nullptr ? root->FindChildComponent(PresetBrowser::kPanelName, true, 0) : nullptr;
    mBrowser = dynamic_cast<PresetBrowser*>(found);
    if (mBrowser == nullptr)
        throw std::runtime_error(
            "Mandatory component preset browser not found in BrowserToolbarPreset");
    mBrowser->GetController().SetSoundDesignMode(mManager.IsSoundDesignMode());
    mSavePopup =
        dynamic_cast<PresetSavePopup*>(root->FindChildComponent("PresetSavePopup", true, 0));
    if (mSavePopup == nullptr)
        throw std::runtime_error(
            "Mandatory component preset save popup not found in BrowserToolbarPreset");
    // Shows the manager's current preset for the first time. It has to follow the assignment of
    // mBrowser, without which OnPresetListChanged returns at once.
    OnPresetListChanged();
}

void BrowserToolbarPreset::visibilityChanged()
{
    // Starts the timer so that timerCallback can report a library that did not open. A timer
    // already running belongs to a scheduled load or a preload poll and keeps its own delay.
    if (isVisible() && !isTimerRunning())
        startTimer(kVisibleCheckMs);
}

// --- Loading ---------------------------------------------------------------------------------

bool BrowserToolbarPreset::LoadNext()
{
    if (mBrowser == nullptr || !mBrowser->SelectNextPreset())
        return false;
    ScheduleSelectedPresetLoad();
    return true;
}

bool BrowserToolbarPreset::LoadPrevious()
{
    if (mBrowser == nullptr || !mBrowser->SelectPreviousPreset())
        return false;
    ScheduleSelectedPresetLoad();
    return true;
}

// Loads the model's current preset after a short delay. Each call drops the former request and
// restarts the timer, so stepping quickly through five presets loads only the last one if the
// steps come closer together than kScheduleDelayMs. The caption follows each step at once.
void BrowserToolbarPreset::ScheduleSelectedPresetLoad()
{
    if (mBrowser == nullptr)
        return;
    const PresetBrowserModel& model = mBrowser->GetController().GetModel();
    ResetPending();
    // A filled path also tells OnPresetSelected that a load is under way, which keeps the caption
    // on the preset being loaded.
    mPendingPath = model.GetCurrentPresetPath();
    Logger().Log(kLogPreset, CLog::kNotice,
                 "PreviousNextReloadTimer Selected : ", model.GetCurrentPreset().ToString());
    SetCaption(mPresetButton, mPresetCaption, model.GetCurrentPreset().name);
    stopTimer();
    startTimer(kScheduleDelayMs);
}

// Loads without the stepping delay by calling timerCallback directly, which first stops any
// running timer. A refused request returns before ResetPending and so leaves an earlier pending
// load alone.
void BrowserToolbarPreset::RequestLoad(const std::string& path, int slot)
{
    if (slot == 0 && mToolbarSlot != 0)
    {
        Logger().Log(kLogPreset, CLog::kWarning,
                     "Cannot load a preset on slot 0 in other toolbar than the main ones");
        return;
    }
    if (mManager.IsInfoEdit())
    {
        Logger().Log(kLogPreset, CLog::kWarning,
                     "Do not load the preset when we changed its info through the info panel");
        return;
    }
    ResetPending();
    mPendingPath = path;
    mPendingSlot = slot;
    timerCallback();
}

// Returns to "nothing requested". The empty name and pack are what makes timerCallback read a file
// again, and the poll count starts over. The timer and mLoadStarted are left to the callers.
void BrowserToolbarPreset::ResetPending()
{
    mPendingPreset = PresetData();
    mPendingPath.clear();
    mPendingSlot = 0;
    mPreloadPolls = 0;
}

// One step of a load. The first pass reads the file; later passes find mPendingPreset filled and
// only ask about the preload, until it is done or the polls run out. With nothing pending, the
// call serves just to release the step buttons and check the library.
void BrowserToolbarPreset::timerCallback()
{
    stopTimer();
    // Next and Previous may be toggles; they are released here so that the next press is again a
    // change of value.
    for (SmartComponent* button : {mNextButton, mPreviousButton})
        if (auto* toggle = dynamic_cast<Button*>(button))
            if (toggle->GetToggleState())
                toggle->SetToggleState(false);
    // The existence of a controller is tested first, because the getter is then used on it without
    // further check.
    const bool libraryOpen = mManager.HasPresetBrowserController() &&
                             mManager.GetPresetBrowserController().IsDatabaseOpen();
    // Only while the bar can be seen: a browser hidden under the editor says nothing yet.
    bool seen = true;
    // Being visible itself is not enough: one hidden parent hides the bar, so the whole chain up
    // to the top is walked.
    for (const juce::Component* c = this; c != nullptr && seen; c = c->getParentComponent())
        seen = c->isVisible();
    if (seen && !libraryOpen && !mDatabaseErrorShown)
    {
        // Set before the dialog is shown, so that a timer call arriving while it is open does not
        // show a second one.
        mDatabaseErrorShown = true;
        ShowError("Error", kDatabaseError);
    }
    // A slot above 0 with an empty path is a real request, to empty that slot. Only slot 0
    // together with an empty path means there is nothing to do.
    if (mPendingSlot == 0 && mPendingPath.empty())
        return;
    // A preset counts as read once it has both a name and a pack. While polling, this skips the
    // file and avoids sending the start signal again.
    if (mPendingPreset.id.name.empty() || mPendingPreset.id.pack.empty())
    {
        mManager.SetCurrentSlot(0);
        // An empty path on a slot empties that slot ("ResetSlot").
        const std::optional<std::string> file =
            mPendingPath.empty() ? std::optional<std::string>(std::string())
                                 : ResolvePresetPath(mPendingPath, mManager.GetPresetFolder());
        // A refused path or a failed read ends the request; without the reset, the next timer call
        // would try the same file again.
        if (!file || !ReadPresetForLoading(mPendingSlot, *file))
        {
            ResetPending();
            return;
        }
    }
    // Set while FinishLoad is inside the manager's Load. A timer call that arrives during that
    // time must not begin a second load.
    if (mLoadStarted)
        return;
    // Counted before the test: with a limit of 10 the manager is asked at most 9 times, and the
    // tenth pass logs an error and loads anyway. A preload that never succeeds therefore delays
    // the load but does not block it.
    ++mPreloadPolls;
    if (mPreloadPolls < kMaxPreloadPolls &&
        !mManager.CheckPreloadDone(mPendingPreset, mPendingSlot))
    {
        Logger().Log(kLogPreset, CLog::kInfo, "Waiting for preload to succeed");
        startTimer(kPreloadPollMs);
        return;
    }
    if (mPreloadPolls >= kMaxPreloadPolls)
        DUI_LOG_LOCATED(kLogPreset, CLog::kError, "Preload takes too much time to succeed");
    FinishLoad();
}

// Fills mPendingPreset for a load and returns whether there is something to load. Three cases: a
// file that reads gives its preset, a slot without a file gives the current preset with that slot
// emptied, and anything else is an error. ResetSlot relies on the second case by passing an empty
// path.
bool BrowserToolbarPreset::ReadPresetForLoading(int slot, const std::string& path)
{
    mPendingPreset = PresetData();
    PresetData read;
    if (!path.empty() && PresetData::ReadPresetFile(path, read, true))
    {
        mPendingPreset = std::move(read);
        mPendingSlot = slot;
        // Converted before the mode is tested, because the mode of the converted preset decides
        // between the single and the multi start signal.
        if (slot > 0)
            mPendingPreset.ConvertPresetToCorvaleSlot(slot, 1);
        if (mPendingPreset.id.mode == PresetDataId::kModeMulti)
            mStartLoadMulti();
        else
            mStartLoad();
        return true;
    }
    std::error_code error;
    if (slot > 0 && !std::filesystem::is_regular_file(path, error))
    {
        // The slot's file is gone: the slot is emptied.
        mPendingPreset = mManager.GetCurrentPreset();
        // Slots count from 1 and children from 0, so slot 3 clears child 2. The change is made on
        // a copy; the manager's own preset changes only when the copy is loaded. A slot beyond the
        // children changes nothing.
        const auto child = static_cast<size_t>(slot - 1);
        if (child < mPendingPreset.slotChildren.size())
            mPendingPreset.slotChildren[child] = PresetDataId();
        return !mPendingPreset.id.name.empty();
    }
    if (isVisible())
        ShowError("Error",
                  "This preset can't be opened in this version of Tarnix3.\nPlease "
                  "update to the latest version.");
    return false;
}

// Hands the pending preset to the manager, then sends the stop and loaded signals and clears the
// request. These steps also run when the load fails, so listeners are not left waiting for a stop
// signal.
void BrowserToolbarPreset::FinishLoad()
{
    mPreloadPolls = 0;
    mLoadStarted = true;
    if (mPendingSlot == 0)
        mLastPathLoadedOnSlot0 = mPendingPath;
    // Read before Load, so that the stop signal chosen below comes from the preset that was
    // requested and not from whatever the manager holds afterwards.
    const bool multi = mPendingPreset.id.mode == PresetDataId::kModeMulti;
    // A std::exception is logged and swallowed here; letting it out would leave mLoadStarted set,
    // and every later load would stop at the test in timerCallback.
    try
    {
        if (!mManager.Load(mPendingPreset, mPendingSlot))
            Logger().Log(kLogPreset, CLog::kError,
                         "Preset not loaded: ", mPendingPreset.id.ToString());
    }
    catch (const std::exception& error)
    {
        Logger().Log(kLogPreset, CLog::kError, "Preset not loaded: ", mPendingPreset.id.ToString(),
                     " : ", error.what());
    }
    if (multi)
        mStopLoadMulti();
    else
        mStopLoad();
    EmitPresetLoadedSignals();
    // Cleared after the load and its signals, since the pending path is what makes
    // OnPresetSelected ignore selections meanwhile.
    ResetPending();
    mLoadStarted = false;
}

// The mode comes from the manager's current preset, not from the pending one: after a failed load
// the signals describe what is really loaded.
void BrowserToolbarPreset::EmitPresetLoadedSignals()
{
    if (mManager.GetCurrentPreset().id.mode == PresetDataId::kModeMulti)
        mLoadPresetMulti();
    else
        mLoadPreset();
    EmitPresetNameSignals();
}

// Sends the current preset's name with its modified mark, by the single or the multi signal. The
// main bar adds the instrument name of a single preset, or the name and instrument of each child
// of a multi preset.
void BrowserToolbarPreset::EmitPresetNameSignals()
{
    const PresetData& current = mManager.GetCurrentPreset();
    const std::string text = current.id.name + mManager.GetModifiedMark();
    const bool multi = current.id.mode == PresetDataId::kModeMulti;
    if (multi)
        mPresetMultiName(text);
    else
        mPresetName(text);
    if (mToolbarSlot != 0)
        return;
    if (!multi)
    {
        mInstrumentName(GetInstrumentName(current.id.instrument));
        return;
    }
    // The index sent counts from 0, so the first child goes out with 0. Load and save slots count
    // from 1; mind the difference when connecting the two.
    for (size_t i = 0; i < current.slotChildren.size(); ++i)
    {
        const PresetDataId& child = current.slotChildren[i];
        mSlotPresetName(child.name, static_cast<int>(i));
        mSlotInstrumentName(GetInstrumentName(child.instrument), static_cast<int>(i));
    }
}

// Shows either the given name or the manager's current one. The caption is rewritten only when it
// differs, but the signals go out regardless, because other listeners may not have the name yet.
void BrowserToolbarPreset::OnPresetNameChanged(const std::string& name, bool useCurrent)
{
    const std::string text =
        (useCurrent ? mManager.GetCurrentPreset().id.name : name) + mManager.GetModifiedMark();
    if (text != mPresetCaption)
        SetCaption(mPresetButton, mPresetCaption, text);
    EmitPresetNameSignals();
}

void BrowserToolbarPreset::OnPresetSelected(const PresetDataId& /*id*/, bool /*isSlotChild*/)
{
    // A load under way shows the preset it loads until it is done.
    if (!mPendingPath.empty())
        return;
    const std::string text = mManager.GetCurrentPreset().id.name + mManager.GetModifiedMark();
    if (text == mPresetCaption)
        return;
    SetCaption(mPresetButton, mPresetCaption, text);
    EmitPresetNameSignals();
}

// Refused while a preset has been read and waits for its preload, since that load would soon
// replace the converted preset.
void BrowserToolbarPreset::ConvertSingleToMultiUsingSlots()
{
    if (!mPendingPreset.id.name.empty() && !mPendingPreset.id.pack.empty())
    {
        Logger().Log(kLogPreset, CLog::kWarning, "Cannot convert to multi during a preset load");
        return;
    }
    mManager.ConvertSingleOnSlot1ToMulti();
    if (mBrowser != nullptr)
        mBrowser->UpdateResultList(false);
}

// Empties one slot through the normal load path: a slot with an empty path makes
// ReadPresetForLoading clear the matching child. Slot 0 merely drops the pending request, as
// timerCallback then finds nothing to do.
void BrowserToolbarPreset::ResetSlot(int slot)
{
    ResetPending();
    mPendingSlot = slot;
    timerCallback();
}

void BrowserToolbarPreset::OnPresetLoaded()
{
    const PresetData& current = mManager.GetCurrentPreset();
    SetCaption(mPresetButton, mPresetCaption, current.id.name + mManager.GetModifiedMark());
    if (mBrowser != nullptr && mToolbarSlot == 0)
    {
        // A single preset in the preset player wraps the instrument's own preset as its first
        // child. The browser is given that child, because its id carries the real instrument
        // rather than the player.
        const bool playerSingle = current.id.instrument == kPresetPlayerInstrument &&
                                  current.id.mode != PresetDataId::kModeMulti &&
                                  !current.slotChildren.empty();
        mBrowser->ShowPreset(playerSingle ? current.slotChildren.front() : current.id);
    }
    // Sent whichever bar this is, whereas only the main bar moves the browser's selection above.
    EmitPresetLoadedSignals();
    setEnabled(true);
}

void BrowserToolbarPreset::OnPresetListChanged()
{
    if (mBrowser == nullptr)
        return;
    repaint();
    OnPresetLoaded();
}

// --- Saving ----------------------------------------------------------------------------------

void BrowserToolbarPreset::Save(bool saveAs, int slot)
{
    const PresetData& current = mManager.GetCurrentPreset();
    // Only the preset player saves one slot of a multi preset on its own.
    mSaveSlot =
        current.id.instrument == 1 ? (current.id.mode == PresetDataId::kModeMulti ? slot : 1) : 0;
    // For instrument 1, a multi preset saves the given slot and a single preset slot 1; other
    // instruments use slot 0, the whole preset. Saving slot 3 of a multi preset thus takes the id
    // of child 2, and a slot beyond the children keeps the outer id.
    PresetDataId id = current.id;
    if (mSaveSlot > 0 && static_cast<size_t>(mSaveSlot) <= current.slotChildren.size())
        id = current.slotChildren[static_cast<size_t>(mSaveSlot - 1)];
    auto* log = &Logger();
    // The popup opens when asked for or when a plain save is impossible: an unnamed new multi, a
    // factory preset outside sound-design mode, or an id without name, pack or type.
    bool popup = saveAs || id.name == kNewMulti;
    if (id.factory && !mManager.IsSoundDesignMode())
    {
        log->Log(kLogPreset, CLog::kNotice, "can t save factory preset, use save as instead");
        popup = true;
    }
    if (id.name.empty() || id.pack.empty() || id.type.empty())
    {
        log->Log(kLogPreset, CLog::kInfo,
                 "can t save preset with no name or bank or type, use save as instead p b t ",
                 id.ToString());
        popup = true;
    }
    // Stamped before the two ways part, so that the popup and the direct save both carry the
    // version of the instrument in use now.
    id.instrumentVersion = mManager.GetInstrumentVersion(id.instrument);
    if (popup)
    {
        if (mSavePopup == nullptr)
            return;
        // The popup is given this bar to report back to. mSaveSlot stays set meanwhile, and
        // PopupSaveOk uses it to put the id in the right place.
        mSavePopup->Open(id, this);
        mSavePopup->OpenComponent("");
        return;
    }
    // Whole seconds since 1970, set just for a direct save.
    id.saveTime = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    PopupSaveOk(id);
}

// Builds the preset to write from a copy of the current one and the accepted id, saves it through
// the manager, then refreshes the browser. Depends on mSaveSlot from the last Save call: 0
// replaces the outer id, a higher slot replaces one child. A failed save shows an error and leaves
// the browser as it is.
void BrowserToolbarPreset::PopupSaveOk(const PresetDataId& id)
{
    PresetData toSave = mManager.GetCurrentPreset();
    if (mSaveSlot == 0)
    {
        toSave.id = id;
    }
    else
    {
        // The list may be shorter than the slot; it is extended with empty ids, so that writing to
        // position slot minus 1 stays in range.
        if (toSave.slotChildren.size() < static_cast<size_t>(mSaveSlot))
            toSave.slotChildren.resize(static_cast<size_t>(mSaveSlot));
        toSave.slotChildren[static_cast<size_t>(mSaveSlot - 1)] = id;
        // A single preset in the player needs both levels. Saving "Pad" of instrument 5 puts that
        // id in child 0 and a copy in the outer id, where the instrument becomes 1 and the mode
        // single. A multi preset keeps its own outer id.
        if (toSave.id.mode != PresetDataId::kModeMulti)
        {
            toSave.id = id;
            toSave.id.instrument = 1;
            toSave.id.mode = PresetDataId::kModeSingle;
        }
    }
    // The children get the versions of the instruments in use now, whatever versions they were
    // loaded with.
    for (PresetDataId& child : toSave.slotChildren)
        child.instrumentVersion = mManager.GetInstrumentVersion(child.instrument);
    for (auto& list : toSave.slotChildLists)
        for (PresetDataId& child : list)
            child.instrumentVersion = mManager.GetInstrumentVersion(child.instrument);
    if (toSave.id.name.empty() || toSave.id.pack.empty())
        return;
    std::string reason;
    // Name and pack become parts of a file path, so both are checked before the manager writes
    // anything.
    if (!IsSafePresetName(toSave.id.name) || !IsSafePresetName(toSave.id.pack))
        reason = "its name or bank cannot be used as a file name.";
    else
        try
        {
            // A false result and an exception end in the same place: a non-empty `reason`, which
            // is logged and shown below.
            if (!mManager.ApplyStateToSlot(toSave, mSaveSlot))
                reason = "its file could not be written in the presets folder.";
        }
        catch (const std::exception& error)
        {
            reason = error.what();
        }
    if (!reason.empty())
    {
        Logger().Log(kLogPreset, CLog::kError, "could not save preset ... ", toSave.id.ToString());
        ShowError("Error", "The preset \"" + toSave.id.name + "\" could not be saved: " + reason);
        return;
    }
    if (mBrowser == nullptr)
        return;
    PresetBrowserController& controller = mBrowser->GetController();
    controller.SetPlaylistMode(false);
    PresetDataId saved = mManager.GetCurrentPreset().id;
    // The browser is asked for the preset under the instrument of the saved slot. For child 0 of
    // instrument 5 in the player, `saved` carries 5 and not 1 when its path is looked up.
    if (mSaveSlot > 0 &&
        static_cast<size_t>(mSaveSlot) <= mManager.GetCurrentPreset().slotChildren.size())
        saved.instrument =
            mManager.GetCurrentPreset().slotChildren[static_cast<size_t>(mSaveSlot - 1)].instrument;
    const std::string path = controller.GetPresetFilePath(saved);
    // The filter lists are reloaded first, as the save may have added a type or pack; then the
    // results are rebuilt, and only then can the saved preset be shown in them.
    controller.ReloadFilterLists();
    mBrowser->UpdateResultList(true);
    mBrowser->ShowCurrentPreset(saved, path);
}

void BrowserToolbarPreset::onSmartComponentClicked(SmartComponent* component,
                                                   const juce::MouseEvent&)
{
    // Needed before the comparisons: a null component would match any button pointer that is null
    // as well.
    if (component == nullptr)
        return;
    if (component == mSettingsButton)
    {
        ShowSettingsMenu();
    }
    else if (component == mTypeButton)
    {
        ShowTypeMenu();
    }
    else if (component == mPresetButton)
    {
        // The menu runs until it is closed, so the button stays lit exactly while its menu is
        // open.
        mPresetButton->SetToggleState(true);
        ShowResultsMenu();
        mPresetButton->SetToggleState(false);
    }
    else if (mStepsByParameter && (component == mNextButton || component == mPreviousButton))
    {
        // These clicks have already changed the parameter, and its slot does the step.
        return;
    }
    else if (component == mNextButton)
    {
        Logger().Log(kLogPreset, CLog::kNotice, "Load Next Preset - val:", 1);
        LoadNext();
    }
    else if (component == mPreviousButton)
    {
        Logger().Log(kLogPreset, CLog::kNotice, "Load Previous Preset - val:", 1);
        LoadPrevious();
    }
}

// --- Settings menu -------------------------------------------------------------------------

std::string BrowserToolbarPreset::GetFilePattern() const
{
    // The extension is held without its dot: "abc" gives "*.abc", and an empty one accepts any
    // file.
    return mExtension.empty() ? "*" : "*." + mExtension;
}

// Lists the packs offered under Export Bank. The origin, the mode argument and the mapping of
// instrument 1 or below to 20 repeat those of the bank export in ShowSettingsMenu. Change them
// together, or a listed pack could export a different set of presets.
std::vector<std::string> BrowserToolbarPreset::GetExportPacks() const
{
    if (mBrowser == nullptr)
        return {};
    PresetBrowserController& controller = mBrowser->GetController();
    const int instrument = mManager.GetCurrentPreset().id.instrument;
    return controller.GetPacks(controller.IsSoundDesignMode() ? kOriginAll : kOriginUser, 2,
                               instrument == 1 || instrument <= 0 ? 20 : instrument);
}

// Builds the settings menu, runs it and carries out the choice before returning the description.
// Banks and resolutions have ids made of a base plus a position, so `packs` and `resolutions` must
// stay unchanged between building the menu and reading the choice.
DeclarativeUI::MenuDescription BrowserToolbarPreset::ShowSettingsMenu()
{
    using DeclarativeUI::MenuEntry;
    const std::vector<std::string> packs = GetExportPacks();
    std::vector<MenuEntry> bank;
    // The pack at position 2 has the id kMenuFirstBank + 2, and subtracting the base from the
    // chosen id leads back to it.
    for (size_t i = 0; i < packs.size(); ++i)
        bank.push_back(MenuEntry::Item(kMenuFirstBank + static_cast<int>(i), packs[i]));
    DeclarativeUI::MenuDescription menu;
    menu.mEntries.push_back(
        MenuEntry::Item(kMenuSave, mManager.IsSoundDesignMode() ? "Save (SD)" : "Save")
            .WithIcon(mSaveIcon));
    menu.mEntries.push_back(MenuEntry::Item(kMenuSaveAs, "Save As...").WithIcon(mSaveAsIcon));
    menu.mEntries.push_back(MenuEntry::Item(kMenuImport, "Import...").WithIcon(mImportIcon));
    menu.mEntries.push_back(MenuEntry::Item(kMenuExport, "Export Preset...").WithIcon(mExportIcon));
    menu.mEntries.push_back(MenuEntry::SubMenu("Export Bank", bank).WithIcon(mExportIcon));
    std::vector<DeclarativeUI::Resolution> resolutions;
    if (mBuilder != nullptr)
        resolutions = mBuilder->GetResolutionNames();
    std::vector<MenuEntry> sizes;
    // A size larger than the screen is not offered (the current one stays ticked).
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        const bool current = resolutions[i].mName == mBuilder->GetCurrentResolution();
        sizes.push_back(
            MenuEntry::Item(kMenuFirstResolution + static_cast<int>(i), resolutions[i].mName,
                            current || DeclarativeUI::ResolutionFitsScreen(*mBuilder,
                                                                           resolutions[i].mName),
                            current));
    }
    menu.mEntries.push_back(MenuEntry::SubMenu("Resize Window", sizes).WithIcon(mResizeIcon));
    if (mAudioSettingsEnabled)
        menu.mEntries.push_back(
            MenuEntry::Item(kMenuAudioSettings, "Audio Settings").WithIcon(mAudioSettingsIcon));
    menu.mEntries.push_back(MenuEntry::Item(kMenuAbout, "About").WithIcon(mAboutIcon));
    menu.mStandardItemHeight = GetPopupItemHeight();
    menu.mMinimumWidth = mSettingsButton != nullptr ? mSettingsButton->getWidth() : 0;
    // The button stays on while its menu is open.
    auto* settings = dynamic_cast<Button*>(mSettingsButton);
    if (settings != nullptr)
        settings->SetToggleState(true);
    const int chosen = DeclarativeUI::RunMenu(menu, mSettingsButton);
    if (settings != nullptr)
        settings->SetToggleState(false);
    // Copied after the menu has closed, so that it is the preset of that moment and does not
    // change while the chosen action runs.
    const PresetData current = mManager.GetCurrentPreset();
    const std::string origin = current.id.factory ? "Factory" : "User";
    const std::string date = juce::Time::getCurrentTime().formatted("%Y%m%d_%Hh%M").toStdString();
    // A negative id is raised to 0 before the cast to unsigned; -1 would otherwise become
    // 4294967295.
    const std::string instrument =
        GetInstrumentName(static_cast<uint32_t>(std::max(0, current.GetSingleInstrumentId())));
    if (chosen == kMenuSave || chosen == kMenuSaveAs)
    {
        Save(chosen == kMenuSaveAs, 0);
    }
    else if (chosen == kMenuImport)
    {
        ChooseFile("Import Presets", "", false,
                   [this](const std::string& path) { ImportPresets(path); });
    }
    else if (chosen == kMenuExport)
    {
        ExportPresets("Export Preset \"" + current.id.name + "\" (" + origin + " pack \"" +
                          current.id.pack + "\")",
                      instrument + "_Preset_" + current.id.name + "_" + date, {current}, "preset");
    }
    else if (chosen == kMenuAudioSettings)
    {
        mOpenAudioSettings();
    }
    else if (chosen == kMenuAbout)
    {
        mOpenAbout();
    }
    else if (chosen >= kMenuFirstResolution &&
             chosen < kMenuFirstResolution + static_cast<int>(resolutions.size()))
    {
        // mBuilder is not null here: without a builder `resolutions` is empty and the range test
        // above cannot succeed.
        mBuilder->SetResolution(
            resolutions[static_cast<size_t>(chosen - kMenuFirstResolution)].mName);
    }
    else if (chosen >= kMenuFirstBank && chosen < kMenuFirstBank + static_cast<int>(packs.size()))
    {
        const std::string& pack = packs[static_cast<size_t>(chosen - kMenuFirstBank)];
        if (mBrowser != nullptr)
        {
            PresetBrowserController& controller = mBrowser->GetController();
            const int row = current.id.instrument == 1 || current.id.instrument <= 0
                                ? 20
                                : current.id.instrument;
            std::vector<PresetData> presets;
            for (const PresetDataId& id : controller.GetQueries().GetPresetsByType(
                     2, pack, controller.IsSoundDesignMode() ? kOriginAll : kOriginUser, "", row))
            {
                PresetData preset;
                // A preset that cannot be read is left out, and the export goes on with the
                // others.
                if (mManager.ReadPresetFromDatabase(id, preset))
                    presets.push_back(std::move(preset));
            }
            ExportPresets("Export Bank \"" + pack + "\" (" + origin + ")",
                          instrument + "_Bank_" + pack + "_" + date, presets, "bank");
        }
    }
    return menu;
}

// Asks for a file and passes the answer to `then`. A callback in mChooseFile takes the place of
// the dialog and answers before this method returns. A cancelled dialog gives an empty path, which
// ImportPresets and WriteExport both treat as nothing to do.
void BrowserToolbarPreset::ChooseFile(const std::string& title, const std::string& file, bool save,
                                      std::function<void(const std::string&)> then)
{
    if (mChooseFile)
    {
        then(mChooseFile(title, file, GetFilePattern(), save));
        return;
    }
    DeclarativeUI::FileChooserRequest request;
    request.mTitle = title;
    request.mInitialFile = file;
    request.mPatterns = GetFilePattern();
    request.mForSaving = save;
    DeclarativeUI::ChooseFile(request, mChooser, [then](std::optional<std::string> path) {
        then(path.value_or(std::string()));
    });
}

// Imports an archive, refreshes the browser and tells the user the outcome. The refresh does not
// depend on success, since some presets may have been imported although others failed.
void BrowserToolbarPreset::ImportPresets(const std::string& path)
{
    if (path.empty())
        return;
    const PresetImportResult result = mManager.Import(path);
    // Every problem goes to the log, because the notice quotes just the first one.
    for (const std::string& problem : result.problems)
        Logger().Log(kLogPreset, CLog::kWarning, problem);
    if (mBrowser != nullptr)
    {
        mBrowser->GetController().ReloadFilterLists(false);
        mBrowser->GetController().ReloadPlaylists();
        mBrowser->UpdateResultList(true);
        // Rebuilding the results does not change which preset is meant to be current, so the
        // model's own preset and path are shown again in the new list.
        const PresetBrowserModel& model = mBrowser->GetController().GetModel();
        mBrowser->ShowCurrentPreset(model.GetCurrentPreset(), model.GetCurrentPresetPath());
    }
    ShowNotice("Import Presets", DescribeImport(result));
}

// Chooses the folder an export starts in: the last one used, then the user's documents, then the
// home folder. The first two are tested on each call, as a remembered folder may have been removed
// or unmounted since.
std::string BrowserToolbarPreset::GetExportFolder()
{
    if (IsFolder(LastExportFolder()))
        return LastExportFolder();
    const std::string documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                      .getFullPathName()
                                      .toStdString();
    if (IsFolder(documents))
        return documents;
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getFullPathName()
        .toStdString();
}

// Adds the extension unless the path already ends with it in any letter case. With "abc", "Bank"
// becomes "Bank.abc" and "Bank.ABC" stays. It can be applied twice without harm, which matters
// because both the proposed and the chosen name pass through it.
std::string BrowserToolbarPreset::WithArchiveExtension(const std::string& path) const
{
    if (mExtension.empty() || path.empty())
        return path;
    const std::string ending = "." + mExtension;
    const bool ends =
        path.size() > ending.size() && juce::String(path.substr(path.size() - ending.size()))
                                           .equalsIgnoreCase(juce::String(ending));
    return ends ? path : path + ending;
}

void BrowserToolbarPreset::ExportPresets(const std::string& title, const std::string& name,
                                         const std::vector<PresetData>& presets,
                                         const std::string& what)
{
    const std::string file = WithArchiveExtension(GetExportFolder() + "/" + name);
    // The presets and the text are captured by copy, so they remain valid if the answer comes
    // after this method has returned.
    ChooseFile(title, file, true, [this, presets, what](const std::string& chosen) {
        WriteExport(chosen, presets, what);
    });
}

void BrowserToolbarPreset::WriteExport(const std::string& chosen,
                                       const std::vector<PresetData>& presets,
                                       const std::string& what)
{
    if (chosen.empty())
        return;
    // The user may have typed a name without the extension, so it is completed again on the chosen
    // path.
    const std::string path = WithArchiveExtension(chosen);
    std::string reason;
    if (!mManager.Export(path, presets, &reason))
    {
        ShowError("Error", "The " + what + " could not be exported to " + path + ": " +
                               (reason.empty() ? "unknown error" : reason) + ".");
        return;
    }
    // Remembered after a successful export only; a folder that could not be written is not
    // proposed next time.
    LastExportFolder() = std::filesystem::path(path).parent_path().string();
}

// --- Type and results menus ------------------------------------------------------------------

int BrowserToolbarPreset::GetPopupItemHeight() const
{
    // A height of 30 set for a bar 60 high gives the scale 0.5, so a bar 90 high gets items of 45.
    // Fractions are cut off.
    return static_cast<int>(static_cast<float>(getHeight()) * mPopupItemScale);
}

// Runs the type menu, adjusts the filters to the section the choice came from, then loads the
// chosen preset after the usual delay. The filters must be updated first, because
// SelectAndSchedule looks for the preset's row in the rebuilt results.
void BrowserToolbarPreset::ShowTypeMenu()
{
    if (mBrowser == nullptr || mTypeButton == nullptr)
        return;
    // Shown under the type button, as wide as it, its items as tall as the bar's proportion
    // of "popup-item-height" gives.
    mTypeMenu.SetTargetComponent(mTypeButton);
    mTypeMenu.SetMenuWidth(mTypeButton->getWidth());
    mTypeMenu.SetMenuItemHeight(GetPopupItemHeight());
    auto* toggle = dynamic_cast<Button*>(mTypeButton);
    if (toggle != nullptr)
        toggle->SetToggleState(true);
    const int chosen = mTypeMenu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, true);
    if (toggle != nullptr)
        toggle->SetToggleState(false);
    if (chosen <= 0)
        return;
    const PresetDataId id = mTypeMenu.GetCurrentPresetId();
    // Splits the ids into sections. With a start of 10 and a count of 5, ids 11 to 15 belong to
    // the all-types section and 16 upwards to a type; ids up to 10 load the preset without
    // touching filters or caption.
    const int allTypesFirst = mTypeMenu.GetAllTypesStart() + 1;
    const int allTypesLast = mTypeMenu.GetAllTypesStart() + mTypeMenu.GetAllTypesCount();
    if (chosen >= allTypesFirst && chosen <= allTypesLast)
    {
        mBrowser->UpdateResultList(true);
        SetCaption(nullptr, mTypeCaption, kAllTypes);
        mTypeButton->CallSlot<void(const std::string&)>("SetText", mTypeCaption);
    }
    else if (chosen > allTypesLast)
    {
        // A selected playlist takes precedence over the types in UpdateTypeCaption, so it is
        // cleared before the type is selected.
        mBrowser->ClearPlaylistSelection();
        if (SmartFilledComponent* types = mBrowser->GetTypesList())
            types->SetSelection({id.type});
        mBrowser->UpdateResultList(true);
        // Set after the refresh, so that this text stands over any caption given during it.
        SetCaption(nullptr, mTypeCaption, id.type);
        mTypeButton->CallSlot<void(const std::string&)>("SetText", mTypeCaption);
    }
    SelectAndSchedule(id);
}

// Offers the current results as a menu, ticks the one whose file is the current preset, and loads
// the choice. Without a browser the menu returned is empty and nothing is shown.
DeclarativeUI::MenuDescription BrowserToolbarPreset::ShowResultsMenu()
{
    using DeclarativeUI::MenuEntry;
    DeclarativeUI::MenuDescription menu;
    if (mBrowser == nullptr)
        return menu;
    PresetBrowserController& controller = mBrowser->GetController();
    const std::vector<PresetResultEntry>& results = controller.GetResults();
    const std::string& current = controller.GetModel().GetCurrentPresetPath();
    // Ids follow the row and not the place in the menu, so leaving out unnamed rows does no harm.
    // With rows "A", "" and "C" the ids are 1 and 3, and choosing 3 selects row 2.
    for (size_t i = 0; i < results.size(); ++i)
        if (!results[i].id.name.empty())
            menu.mEntries.push_back(MenuEntry::Item(static_cast<int>(i) + 1, results[i].id.name,
                                                    true, results[i].filePath == current));
    menu.mStandardItemHeight = GetPopupItemHeight();
    menu.mMinimumWidth = mPresetButton != nullptr ? mPresetButton->getWidth() : 0;
    const int chosen = DeclarativeUI::RunMenu(menu, mPresetButton);
    // The load is scheduled only if the controller accepted the row, since
    // ScheduleSelectedPresetLoad takes its path from the model.
    if (chosen > 0 && controller.SelectResult(chosen - 1))
    {
        mBrowser->SelectRow(chosen - 1);
        ScheduleSelectedPresetLoad();
    }
    return menu;
}

// Makes a preset current and schedules its load. mBrowser must be set, which ShowTypeMenu has
// tested. Rows are compared by file path, so presets with the same name in different packs are not
// confused.
void BrowserToolbarPreset::SelectAndSchedule(const PresetDataId& id)
{
    PresetBrowserController& controller = mBrowser->GetController();
    const std::string path = controller.GetPresetFilePath(id);
    const std::vector<PresetResultEntry>& results = controller.GetResults();
    int row = -1;
    // The first match ends the loop. An empty path matches no row, so a preset without a known
    // file goes to the branch below.
    for (size_t i = 0; i < results.size() && row < 0; ++i)
        if (!path.empty() && results[i].filePath == path)
            row = static_cast<int>(i);
    if (row >= 0)
    {
        controller.SelectResult(row);
        mBrowser->SelectRow(row);
    }
    else
    {
        // A preset filtered out of the results can still be loaded: the model receives its id and
        // path directly, with -1 for no row.
        controller.GetModel().SetCurrentPreset(id, path, -1);
    }
    ScheduleSelectedPresetLoad();
}

// Chooses the type button's text, in order: the selected playlist's name, the filter text when
// several filters combine, the name of a single selected type, and otherwise the all-types text.
// One type "Bass" alone shows "Bass"; with a search text added it shows kFilter.
void BrowserToolbarPreset::UpdateTypeCaption()
{
    if (mBrowser == nullptr || mTypeButton == nullptr)
        return;
    PlaylistComponent* playlists = mBrowser->GetPlaylists();
    std::string caption = kAllTypes;
    if (playlists != nullptr && playlists->GetSelectedPlaylist() >= 0)
    {
        caption = playlists->GetSelectedPlaylistName();
    }
    else
    {
        const SmartFilledComponent* types = mBrowser->GetTypesList();
        const std::vector<std::string> selectedTypes =
            types != nullptr ? types->GetSelectedNames() : std::vector<std::string>();
        bool otherFilters = !mBrowser->GetSearchText().empty() || selectedTypes.size() > 1;
        // The type list may be among the filter lists. It is skipped here, because a single
        // selected type must show its name and not count as another filter.
        for (const SmartFilledComponent* list : mBrowser->GetFilterLists())
            otherFilters = otherFilters || (list != types && !list->GetSelectedNames().empty());
        if (otherFilters)
            caption = kFilter;
        else if (selectedTypes.size() == 1)
            caption = selectedTypes.front();
    }
    SetCaption(nullptr, mTypeCaption, caption);
    mTypeButton->CallSlot<void(const std::string&)>("SetText", mTypeCaption);
    mTypeButton->repaint();
}

// The text is stored even when there is no button, as OnPresetNameChanged and OnPresetSelected
// compare new text with the stored caption to decide whether to update.
void BrowserToolbarPreset::SetCaption(Button* button, std::string& caption, const std::string& text)
{
    caption = text;
    if (button != nullptr)
        button->CallSlot<void(const std::string&)>("SetText", text);
}

// Words the outcome of an import. With 2 presets imported and 3 problems it gives the count and
// pack, then on a new line the first problem followed by "(and 2 more, see the log)". The pack
// name is that of the first imported preset. With no presets and no problems it says that nothing
// was imported.
std::string BrowserToolbarPreset::DescribeImport(const PresetImportResult& result)
{
    const auto presets = [](size_t count) {
        return std::to_string(count) + (count == 1 ? " preset" : " presets");
    };
    std::string text;
    if (!result.imported.empty())
        text = presets(result.imported.size()) + " imported into the user pack \"" +
               result.imported.front().id.pack + "\".";
    if (result.problems.empty())
        return text.empty() ? "No preset imported." : text;
    text += text.empty() ? "No preset imported: " : "\nNot imported: ";
    text += result.problems.front();
    if (result.problems.size() > 1)
        text += " (and " + std::to_string(result.problems.size() - 1) + " more, see the log)";
    return text;
}

// Notices and errors share Present and differ in their log entry: a notice goes to the preset
// category, an error to the GUI category.
void BrowserToolbarPreset::ShowNotice(const std::string& title, const std::string& text)
{
    Logger().Log(kLogPreset, CLog::kNotice, title, ": ", text);
    Present(title, text);
}

void BrowserToolbarPreset::ShowError(const std::string& title, const std::string& text)
{
    Logger().Log(kLogGui, CLog::kError, title, ": ", text);
    Present(title, text);
}

void BrowserToolbarPreset::Present(const std::string& title, const std::string& text)
{
    // A callback in mShowError receives notices as well as errors, in place of the dialog.
    if (mShowError)
        mShowError(title, text);
    else
        ShowMessageDialog(title, text);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
