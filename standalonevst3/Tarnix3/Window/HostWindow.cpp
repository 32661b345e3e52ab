/*
 * Builds a native X11 window around the plug-in's editor and holds it at the size last set for the
 * editor or the problem text. Both size setters go through SetOwnBounds, which records the
 * resulting bounds; resized() compares later sizes with that record, posts a restore when they
 * differ and otherwise clamps the title bar onto a display. The flags mSettingBounds and mClamping
 * keep the window's own changes from being taken for outside ones. The preferences grab, the
 * command manager and the menu model end in the same two actions, and from ShowWithPlugin on a
 * timer polls the plug-in.
 */
#include "standalonevst3/Tarnix3/Window/HostWindow.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"
#include "standalonevst3/Tarnix3/Host/Located.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"
#include "standalonevst3/Tarnix3/Settings/DeviceSelector.h"
#include "standalonevst3/Tarnix3/Window/SettingsDialog.h"
#include "standalonevst3/Tarnix3/Window/TitleBarClamp.h"
#include "standalonevst3/Tarnix3/Window/WindowName.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace Standalone {

namespace {

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

}  // namespace

HostWindow::HostWindow(const juce::String& inTitle, juce::PropertiesFile* inPrefs)
    : juce::DocumentWindow(inTitle, juce::Colours::white,
                           juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton,
                           false),
      mPrefs(inPrefs)
{
    // Put on the desktop once its kind of frame is settled: each change of it on the desktop
    // would make a new X window and destroy the one before.
    setUsingNativeTitleBar(true);
    setResizable(false, false);
    setTitleBarButtonsRequired(juce::DocumentWindow::closeButton |
                                   juce::DocumentWindow::minimiseButton,
                               false);
    // The native window exists from here on; the two key grabs and the window name below need its
    // handle.
    addToDesktop();
    mCommands = std::make_unique<juce::ApplicationCommandManager>();
    if (auto* application = juce::JUCEApplication::getInstance())
        mCommands->registerAllCommandsForTarget(application);
    mCommands->registerAllCommandsForTarget(this);
    addKeyListener(mCommands->getKeyMappings());
    setWantsKeyboardFocus(true);
    // Ctrl+',' reaches the command even while the pointer is over the plug-in's editor.
    mPreferencesKey = std::make_unique<CommandKeyGrab>(getWindowHandle(), ',', [this] {
        mCommands->invokeDirectly(kCommandPreferences, true);
    });
    // Ctrl+Q quits as the close button does, wherever the pointer is.
    mQuitKey =
        std::make_unique<CommandKeyGrab>(getWindowHandle(), 'q', [this] { closeButtonPressed(); });
    SetNetWmName(getWindowHandle(), inTitle);
}

HostWindow::~HostWindow()
{
    // The view goes first, while the native window it is embedded in still exists.
    if (mPlugin != nullptr)
        mPlugin->DetachView();
    mTimer.stopTimer();
    // The timer holds its own copy of the plug-in pointer, so it is cleared as well as stopped.
    mTimer.mPlugin = nullptr;
    Log()->Log(kLogExit, CLog::kDebug, "In : ", TARNIX3_LOCATED);
    mDialog.reset();
    // The preferences grab's callback uses mCommands, and the key mappings belong to it, so the
    // grabs and the key listener go before the manager does.
    mPreferencesKey.reset();
    mQuitKey.reset();
    removeKeyListener(mCommands->getKeyMappings());
    mCommands->clearCommands();
    mCommands.reset();
    Log()->Log(kLogExit, CLog::kDebug, "Out : ", TARNIX3_LOCATED);
}

void HostWindow::SetHostIOManager(HostIOManager* inManager)
{
    mManager = inManager;
}

void HostWindow::ShowSettingsDialog()
{
    // A live mDialog marks the dialog as open: ShowModal blocks below while events still run, so
    // this method can be entered again meanwhile.
    if (mDialog != nullptr || mManager == nullptr)
        return;
    auto panel = std::make_unique<DeviceSelector>(mManager, mPrefs);
    mDialog = std::make_unique<SettingsDialog>(*panel, this, GetSettingsDialogScale());
    mDialog->ShowModal();
    // The dialog refers to the panel without owning it, so it is destroyed first.
    mDialog.reset();
    panel.reset();
}

void HostWindow::ShowProblem(const juce::String& inText)
{
    auto label = std::make_unique<juce::Label>("problem", inText);
    label->setJustificationType(juce::Justification::centred);
    label->setFont(juce::Font(16.0f));
    label->setBorderSize(juce::BorderSize<int>(24));
    label->setColour(juce::Label::textColourId, juce::Colours::black);
    // paint() draws nothing, so the label's own background has to fill the window.
    label->setColour(juce::Label::backgroundColourId, juce::Colours::white);
    // The window takes ownership, hence release(). False keeps it from resizing to the label; the
    // size is set next and then held like an editor's.
    setContentOwned(label.release(), false);
    CentreWithSize(kProblemWidth, kProblemHeight);
}

juce::String HostWindow::GetProblemText() const
{
    const auto* label = dynamic_cast<const juce::Label*>(getContentComponent());
    return label != nullptr ? label->getText() : juce::String();
}

void HostWindow::SetEditorScale(float inScale)
{
    if (std::isfinite(inScale) && inScale > 0.0f)
        mEditorScale = inScale;
}

float HostWindow::GetSettingsDialogScale()
{
    const float display = GetDisplayScale();
    // The desktop already enlarges by the display's scale, so that part is divided out: an editor
    // at 2.0 gives 1.0 on a display at 2.0, and 2.0 on a display at 1.0.
    return display > 0.0f ? mEditorScale / display : mEditorScale;
}

void HostWindow::buttonClicked(juce::Button*)
{
    if (mDialog != nullptr)
        mDialog->Close(0);
}

void HostWindow::OpenAboutBox()
{
    if (mPlugin != nullptr)
        mPlugin->OpenAboutBox();
}

unsigned long HostWindow::GetNativeWindowId()
{
    // On X11 the void* handle carries the window's numeric id, not an address to follow.
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(getWindowHandle()));
}

int HostWindow::GetTitleBarHeight()
{
    if (auto* peer = getPeer())
    {
        // A peer whose frame size is not known yet counts as having no title bar; the default of
        // 31 is for a window without a peer.
        const auto frame = peer->getFrameSizeIfPresent();
        return frame ? frame->getTop() : 0;
    }
    return kDefaultTitleBarHeight;
}

int HostWindow::GetClientTitleBarHeight()
{
    // JUCE's own title bar takes up part of the component, a native one lies outside it.
    return isUsingNativeTitleBar() ? 0 : getTitleBarHeight();
}

float HostWindow::GetDisplayScale()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? static_cast<float>(display->scale) : 1.0f;
}

void HostWindow::CentreWithSize(int inWidth, int inHeight)
{
    SetOwnBounds([this, inWidth, inHeight] { centreWithSize(inWidth, inHeight); });
}

void HostWindow::SetWindowSize(int inWidth, int inHeight)
{
    SetOwnBounds([this, inWidth, inHeight] { setSize(inWidth, inHeight); });
}

void HostWindow::SetOwnBounds(const std::function<void()>& inSet)
{
    mSizeRestores = 0;
    // resized() runs inside inSet; the flag makes KeepEditorSize accept the new size instead of
    // comparing it with the old record.
    mSettingBounds = true;
    inSet();
    mSettingBounds = false;
    // The size set, where it was put (the title-bar clamp included).
    mEditorBounds = getBounds();
}

bool HostWindow::KeepEditorSize()
{
    if (mSettingBounds || mEditorBounds.isEmpty())
        return true;
    if (getWidth() == mEditorBounds.getWidth() && getHeight() == mEditorBounds.getHeight())
    {
        // The current place becomes the one a later restore returns to.
        mEditorBounds.setPosition(getPosition());
        mSizeRestores = 0;
        return true;
    }
    // With 800 x 600 recorded, a report of 1 x 1 uses up one restore and posts it. Reports that
    // come before the posted call runs each count but share that call. After the eighth, the
    // reported size is left standing.
    if (mSizeRestores < kMaxSizeRestores)
    {
        ++mSizeRestores;
        Log()->Log(kLogGui, CLog::kInfo, "HOST the window was given ", getWidth(), " x ",
                   getHeight(), ": back to the editor's ", mEditorBounds.getWidth(), " x ",
                   mEditorBounds.getHeight());
        if (!mRestorePosted)
        {
            mRestorePosted = true;
            // Posted, not done here: this runs inside resized(), where setting another size would
            // nest one size change in another. The SafePointer turns the call into nothing if the
            // window is gone by then.
            juce::MessageManager::callAsync(
                [window = juce::Component::SafePointer<HostWindow>(this)] {
                    if (window != nullptr)
                        window->RestoreEditorSize();
                });
        }
    }
    return false;
}

void HostWindow::RestoreEditorSize()
{
    // Cleared before the early return, so that the next wrong size can post again.
    mRestorePosted = false;
    const bool atEditorSize =
        getWidth() == mEditorBounds.getWidth() && getHeight() == mEditorBounds.getHeight();
    if (mEditorBounds.isEmpty() || atEditorSize)
        return;
    // Under this flag the resulting resized() still clamps the title bar but leaves the count
    // alone, so repeated refusals add up to the limit.
    mSettingBounds = true;
    setBounds(mEditorBounds);
    mSettingBounds = false;
}

void HostWindow::ShowWithPlugin(Vst3Plugin* inPlugin)
{
    setVisible(true);
    mPlugin = inPlugin;
    mTimer.mPlugin = inPlugin;
    mTimer.startTimer(kTimerIntervalMs);
}

void HostWindow::resized()
{
    juce::DocumentWindow::resized();
    // A size that is not kept is not clamped either; the restore's own resized() does that for the
    // right one.
    if (mClamping || !isOnDesktop() || !KeepEditorSize())
        return;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    std::vector<juce::Rectangle<int>> workAreas;
    for (const auto& display : displays.displays)
        workAreas.push_back(display.userArea);
    const juce::Rectangle<int> bounds = getScreenBounds();
    const auto* here = displays.getDisplayForPoint(bounds.getPosition());
    const int top = here != nullptr ? here->userArea.getY() : 0;
    const juce::Point<int> position = ClampTitleBar(bounds, GetTitleBarHeight(), workAreas, top);
    if (position != bounds.getPosition())
    {
        mClamping = true;
        setTopLeftPosition(position);
        mClamping = false;
        // The record follows the clamp, or the next restore would put the window back where it was
        // clamped from.
        if (!mEditorBounds.isEmpty())
            mEditorBounds.setPosition(position);
    }
}

void HostWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

juce::StringArray HostWindow::getMenuBarNames()
{
    return {};
}

juce::PopupMenu HostWindow::getMenuForIndex(int inTopLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    // A disabled window gives an empty menu. So does index 0, without the log entry that other
    // unknown indexes get.
    if (!isEnabled())
        return menu;
    if (inTopLevelMenuIndex == 1)
        menu.addItem(kCommandAbout, "About", true, false);
    else if (inTopLevelMenuIndex != 0)
        Log()->Log(kLogGui, CLog::kError, "assert fail  => false, menu ", inTopLevelMenuIndex);
    return menu;
}

void HostWindow::menuItemSelected(int inMenuItemId, int inTopLevelMenuIndex)
{
    switch (inTopLevelMenuIndex)
    {
    case 0:
        if (inMenuItemId == kCommandPreferences)
            ShowSettingsDialog();
        break;
    case 1:
    case -1:
        if (inMenuItemId == kCommandAbout)
            OpenAboutBox();
        break;
    default:
        // Never thrown into the message loop: an unknown menu is logged and ignored.
        Log()->Log(kLogGui, CLog::kError, "assert fail  => false, identifiant de menu inconnu ",
                   inTopLevelMenuIndex);
        break;
    }
}

void HostWindow::getAllCommands(juce::Array<juce::CommandID>& outCommands)
{
    outCommands.add(kCommandPreferences);
    outCommands.add(kCommandAbout);
}

void HostWindow::getCommandInfo(juce::CommandID inCommand, juce::ApplicationCommandInfo& outInfo)
{
    if (inCommand == kCommandPreferences)
    {
        outInfo.setInfo("Preferences", "Show Audio MIDI Settings Dialog", "Settings", 0);
        // On Linux commandModifier is Ctrl, so this is the same key the constructor grabs; About
        // gets no key.
        outInfo.addDefaultKeypress(',', juce::ModifierKeys::commandModifier);
    }
    else if (inCommand == kCommandAbout)
    {
        outInfo.setInfo("About", "About", "About", 0);
    }
}

bool HostWindow::perform(const InvocationInfo& inInfo)
{
    if (inInfo.commandID == kCommandPreferences)
        ShowSettingsDialog();
    else if (inInfo.commandID == kCommandAbout)
        OpenAboutBox();
    return true;
}

void HostWindow::DispatchGUIMessageTimer::timerCallback()
{
    if (mPlugin != nullptr)
        mPlugin->DrainGuiValues();
}

}  // namespace Standalone
}  // namespace Meridane
