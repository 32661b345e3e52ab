/*
 * Shows the plug-in's interface inside the host's window, being both the VST3 view the host calls
 * and the JUCE component that holds the root component and an optional toolbar above it. The host
 * sets the frame and then attaches, which connects the run loop, creates the native child window
 * and shows the content; removal takes the window away and lets go of the loop. Content is
 * measured in points and converted to pixels with the host's scale factor when one was given, else
 * with the display's. Clicks on the named buttons are passed to the controller.
 */
#include "wrapperlib/Editor/JucedBaseView.h"

#include "sdkhelpers/VirtualKeyCodes.h"
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Editor/JucedViewComp.h"
#include "wrapperlib/Editor/X11WindowManagerAtoms.h"
#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"

#include "jucemeridanelib/declarativeui/builder/ScreenRoom.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/widgets/midilearn/MidiLearnElements.h"
#include "jucemeridanelib/widgets/midilearn/ParamMidiAssignDialog.h"
#include "jucemeridanelib/widgets/windows/DebugToolbar.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Steinberg;

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::DeclarativeUI::GetDefaultDisplays;
using JuceMeridaneLib::DeclarativeUI::ScaledDisplays;
using JuceMeridaneLib::DeclarativeUI::SmartComponent;
using JuceMeridaneLib::DeclarativeUI::UIBuilder;

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// onSmartComponentClicked compares these with the clicked component's name, so a button renamed on
// one side only stops responding.
constexpr const char* kRebuildButton = "Rebuild Button";
constexpr const char* kSaveButton = "Save Button";
constexpr const char* kLoadButton = "Load Button";
constexpr const char* kResetButton = "Reset Button";

// JUCE's key code of a VST3 virtual key; 0 for keys the editor does not take.
int JuceKeyCode(int16 virtualKey)
{
    using namespace SdkHelpers;
    using juce::KeyPress;
    // The offset is carried over, so numpad 7 becomes numberPad0 + 7; this relies on both sets of
    // codes being contiguous. The function keys below work the same way for F1 to F12.
    if (virtualKey >= kVirtualKeyNumpad0 && virtualKey < kVirtualKeyNumpad0 + 10)
        return KeyPress::numberPad0 + (virtualKey - kVirtualKeyNumpad0);
    if (virtualKey >= kVirtualKeyF1 && virtualKey < kVirtualKeyF1 + 12)
        return KeyPress::F1Key + (virtualKey - kVirtualKeyF1);
    switch (virtualKey)
    {
    case kVirtualKeyBack:
        return KeyPress::backspaceKey;
    case kVirtualKeyTab:
        return KeyPress::tabKey;
    case kVirtualKeyReturn:
        return KeyPress::returnKey;
    case kVirtualKeyEscape:
        return KeyPress::escapeKey;
    case kVirtualKeySpace:
        return KeyPress::spaceKey;
    case kVirtualKeyEnd:
        return KeyPress::endKey;
    case kVirtualKeyHome:
        return KeyPress::homeKey;
    case kVirtualKeyLeft:
        return KeyPress::leftKey;
    case kVirtualKeyUp:
        return KeyPress::upKey;
    case kVirtualKeyRight:
        return KeyPress::rightKey;
    case kVirtualKeyDown:
        return KeyPress::downKey;
    case kVirtualKeyPageUp:
        return KeyPress::pageUpKey;
    case kVirtualKeyPageDown:
        return KeyPress::pageDownKey;
    case kVirtualKeyInsert:
        return KeyPress::insertKey;
    case kVirtualKeyDelete:
        return KeyPress::deleteKey;
    case kVirtualKeyMultiply:
        return KeyPress::numberPadMultiply;
    case kVirtualKeyAdd:
        return KeyPress::numberPadAdd;
    case kVirtualKeySeparator:
        return KeyPress::numberPadSeparator;
    case kVirtualKeySubtract:
        return KeyPress::numberPadSubtract;
    case kVirtualKeyDecimal:
        return KeyPress::numberPadDecimalPoint;
    case kVirtualKeyDivide:
        return KeyPress::numberPadDivide;
    case kVirtualKeyEquals:
        return KeyPress::numberPadEquals;
    default:
        return 0;
    }
}

// Tests each host flag by itself, so combinations add up: shift with alternate gives both JUCE
// flags. On Linux JUCE uses one bit for command and control, so either host flag leads to the same
// result there.
juce::ModifierKeys JuceModifiers(int16 modifiers)
{
    using namespace SdkHelpers;
    int flags = 0;
    if ((modifiers & kModifierShift) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((modifiers & kModifierAlternate) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((modifiers & kModifierCommand) != 0)
        flags |= juce::ModifierKeys::commandModifier;
    if ((modifiers & kModifierControl) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    return juce::ModifierKeys(flags);
}

// Rounds to the nearest pixel, halves away from zero: 800.5 becomes 801, where a plain cast would
// cut it to 800.
int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// The editor's peer, with JUCE's modifier keys brought up to the host's ones of a key event
// (a change announced to the peer once); null without a peer.
juce::ComponentPeer* PeerForKey(juce::Component& inEditor, int16& ioLastModifiers,
                                int16 inModifiers)
{
    juce::ComponentPeer* peer = inEditor.getPeer();
    // Without a peer the remembered modifiers stay as they were, so the change is still announced
    // on the first key event that finds one.
    if (peer != nullptr && inModifiers != ioLastModifiers)
    {
        ioLastModifiers = inModifiers;
        juce::ModifierKeys::currentModifiers = JuceModifiers(inModifiers);
        peer->handleModifierKeysChange();
    }
    return peer;
}

}  // namespace

// Builds the view without a native window; that comes in attached(). The builder and the root may
// both be null, and the methods that use them check for it.
JucedBaseView::JucedBaseView(BaseController& inController, const ViewRect& inRect,
                             UIBuilder* builder, JucedViewComp* root, bool guiLoaded)
    : EditorView(&inController, const_cast<ViewRect*>(&inRect)),
      SmartComponent(kName),
      ISmartComponentListener(kName),
      mController(inController),
      mRootComponent(root),
      mGuiLoaded(guiLoaded),
      mDisplays(GetDefaultDisplays())
{
    Logger().Log(kLogGui, CLog::kNotice, "CTOR JucedBaseView");
    // Opaque: every pixel is painted, also beside a toolbar narrower than the editor.
    SetBackgroundColour(juce::Colours::black);
    if (builder != nullptr && builder->GetContext().mDebugToolbar != 0)
    {
        mDebugToolbar = std::make_unique<JuceMeridaneLib::DebugToolbar>(*this);
        mDebugToolbar->setTopLeftPosition(0, 0);
        addAndMakeVisible(mDebugToolbar.get());
        mToolbarShown = true;
    }
    // Goes through the setter because the builder must also receive mDisplays, which the
    // initialiser list has already filled with the default displays.
    SetBuilder(builder);
    // The toolbar has to be made and marked as shown before this, because its height is added
    // here: a rectangle of 800 x 600 with a toolbar of 30 gives 800 x 630.
    setBounds(0, 0, inRect.getWidth(), inRect.getHeight() + GetToolbarHeight());
    // With true the listener also gets the mouse events of all nested children, so clicks on
    // widgets reach it too.
    addMouseListener(&mClickFocus, true);
}

JucedBaseView::~JucedBaseView()
{
    // The root may have been taken over by another view meanwhile; its OpenGL context is released
    // only while it still names this view as its own.
    if (mRootComponent != nullptr && mRootComponent->GetBaseView() == this)
        mRootComponent->ReleaseOpenGLContext();
    Logger().Log(kLogGui, CLog::kNotice, "DTOR JucedBaseView");
    removeMouseListener(&mClickFocus);
    mRebuildTimer.stopTimer();
    // The helper keeps a plain pointer to the view, so it is cleared together with the stopped
    // timer.
    mRebuildTimer.mView = nullptr;
    DetachRunLoop();
    if (isOnDesktop())
        removeFromDesktop();
    // The toolbar was built with a reference to this view, so it is destroyed while the view is
    // still whole.
    mDebugToolbar.reset();
    mController.ViewDestroyed(this);
    // The root is only detached here, not deleted, and only if it has not been given another
    // parent.
    if (mRootComponent != nullptr && mRootComponent->getParentComponent() == this)
        removeChildComponent(mRootComponent);
}

void JucedBaseView::SetBuilder(UIBuilder* builder)
{
    // A builder that arrives later gets the current displays, so a scale factor the host set
    // earlier also applies to it. Null is accepted and simply disconnects the view from its
    // builder.
    mBuilder = builder;
    if (mBuilder != nullptr)
        mBuilder->SetDisplays(mDisplays);
}

void JucedBaseView::SetGuiLoaded(bool loaded)
{
    mGuiLoaded = loaded;
    repaint();
}

int JucedBaseView::GetToolbarHeight() const
{
    // The height is in points, before any scaling; callers multiply it along with the root's
    // height.
    return mToolbarShown && mDebugToolbar != nullptr ? mDebugToolbar->getHeight() : 0;
}

// ---------------------------------------------------------------------------------------------
// Scale and placement

double JucedBaseView::PhysicalScale() const
{
    // Gives pixels per point. A factor from the host takes precedence over the scale of the
    // display under the view's centre.
    if (mContentScaleSet)
        return mContentScale;
    return GetDefaultDisplays()->GetDisplayAt(getScreenBounds().getCentre()).mScale;
}

// Gives the part of the host's factor that JUCE does not already apply through the display's own
// scale. A host factor of 1.5 gives 1.5 on a display of scale 1, but 0.75 on one of scale 2.
// Without a host factor the display's scale is enough and the children stay at 1.
double JucedBaseView::ChildScale() const
{
    if (!mContentScaleSet)
        return 1.0;
    const double system = GetDefaultDisplays()->GetDisplayAt(getScreenBounds().getCentre()).mScale;
    return mContentScale / (system > 0.0 ? system : 1.0);
}

// Stacks the toolbar and the root, scales both and fits the view around them. A root of 800 x 600
// under a toolbar of 30 at a child scale of 1.5 gives a view of 1200 x 945.
void JucedBaseView::PlaceContent()
{
    const double scale = ChildScale();
    const juce::AffineTransform transform =
        scale == 1.0 ? juce::AffineTransform()
                     : juce::AffineTransform::scale(static_cast<float>(scale));
    const int toolbar = GetToolbarHeight();
    if (mDebugToolbar != nullptr)
    {
        mDebugToolbar->setTopLeftPosition(0, 0);
        mDebugToolbar->setTransform(transform);
    }
    // The toolbar's width counts only while there is no root; with one, the root alone decides the
    // width, even when the toolbar is wider.
    int width = mDebugToolbar != nullptr ? mDebugToolbar->getWidth() : 0;
    int height = toolbar;
    if (mRootComponent != nullptr)
    {
        // The position is given unscaled, since the transform scales it too: at 1.5 an offset of
        // 30 lands at 45, right below the scaled toolbar.
        mRootComponent->setTopLeftPosition(0, toolbar);
        mRootComponent->setTransform(transform);
        width = mRootComponent->getWidth();
        height += mRootComponent->getHeight();
    }
    setSize(Round(width * scale), Round(height * scale));
}

// Gives the size reported to the host, in pixels. It uses the full physical scale, unlike
// PlaceContent, whose size JUCE still multiplies by the display's scale. A root of 800 x 600 with
// a toolbar of 30 at scale 2 gives 1600 x 1260.
ViewRect JucedBaseView::GetPhysicalRect() const
{
    const double scale = PhysicalScale();
    const int width = mRootComponent != nullptr ? mRootComponent->getWidth() : 0;
    const int height =
        (mRootComponent != nullptr ? mRootComponent->getHeight() : 0) + GetToolbarHeight();
    return ViewRect(0, 0, Round(width * scale), Round(height * scale));
}

// ---------------------------------------------------------------------------------------------
// IPlugView

tresult PLUGIN_API JucedBaseView::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformType) == 0 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API JucedBaseView::attached(void* parent, FIDString type)
{
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultOk)
        return kResultFalse;
    Logger().Log(kLogGui, CLog::kNotice, "In : ", "JucedBaseView::attached");
    // A host may attach again without calling removed(); the window inside the former parent has
    // to go first.
    if (isOnDesktop())
        removeFromDesktop();
    mParentWindow = parent;
    // Done before the window is created, so that a loop is already serving JUCE when its first
    // events arrive.
    AttachRunLoop();
    setOpaque(true);
    // Kept hidden while the window is created and the base class is attached, then shown in one
    // step.
    setVisible(false);
    PrepareX11WindowManagerAtoms();
    // No style flags: the window is a bare child of the host's window, without a title bar or
    // border.
    addToDesktop(0, parent);
    const tresult result = EditorView::attached(parent, type);
    setVisible(true);
    if (mRootComponent != nullptr)
    {
        mRootComponent->UpdateOpenGLContextAfterNextFrame();
        mRootComponent->setVisible(true);
    }
    Logger().Log(kLogGui, CLog::kNotice, "Out : ", "JucedBaseView::attached");
    return result;
}

tresult PLUGIN_API JucedBaseView::removed()
{
    if (mRootComponent != nullptr)
    {
        // The OpenGL context is released while the native window still exists; removeFromDesktop
        // below destroys that window.
        mRootComponent->ReleaseOpenGLContext();
        mRootComponent->setVisible(false);
    }
    setVisible(false);
    // The host may destroy its window next: nothing of ours stays inside it.
    if (isOnDesktop())
        removeFromDesktop();
    // The loop is let go only after the window is gone, so it serves JUCE until the end of the
    // teardown.
    DetachRunLoop();
    mParentWindow = nullptr;
    return EditorView::removed();
}

void JucedBaseView::AttachRunLoop()
{
    // Clears an earlier attachment, so a repeated call does not register the timer or lend the
    // loop twice.
    DetachRunLoop();
    // Queries the frame for the interface and stays null when the frame is missing or lacks it.
    // The host therefore has to call setFrame before attached() for its frame's loop to be used.
    FUnknownPtr<Linux::IRunLoop> frameLoop(plugFrame);
    // JUCE's events are served while the view is attached: through the frame's run loop, or,
    // when the frame lends none, through the one the host context lent the controller.
    mJuceLoop = JuceRunLoopBridge::AttachEditor(frameLoop);
    Linux::IRunLoop* runLoop = frameLoop ? frameLoop.get() : JuceRunLoopBridge::GetDrivingRunLoop();
    if (runLoop == nullptr)
    {
        Logger().Log(kLogGui, CLog::kWarning,
                     "The host lends no run loop: the editor may not see its events");
        // Nothing has been registered at this point, so DetachRunLoop later has only mJuceLoop to
        // release.
        return;
    }
    if (!frameLoop)
        Logger().Log(kLogGui, CLog::kNotice,
                     "The host's frame lends no run loop: the editor is served by the host "
                     "context's");
    // One thread for the editor and the controller: the run loop serves JUCE's events (the
    // widgets) and the controller's message thread (its changes, timers and posted calls).
    Steinberg::IPtr<Linux::ITimerHandler> sweep = JuceRunLoopBridge::MakeSweepTimer();
    // The timer and its loop are remembered only when the host accepts them, so DetachRunLoop does
    // not unregister a timer that was refused.
    if (runLoop->registerTimer(sweep, JuceRunLoopBridge::kSweepMs) == kResultTrue)
    {
        mSweepTimer = sweep;
        mSweepLoop = runLoop;
    }
    // The cast gives null when the controller runs another kind of message thread; then nothing is
    // lent and only the warning follows. The shared pointer keeps the thread object alive until
    // the loop is taken back.
    mMessageThread = std::dynamic_pointer_cast<PluginMessageThread>(mController.GetMessageThread());
    mRunLoopLent = mMessageThread != nullptr && mMessageThread->AttachHostRunLoop(runLoop);
    if (!mRunLoopLent)
        Logger().Log(kLogGui, CLog::kWarning,
                     "The controller's message thread stays off the host's run loop: its calls "
                     "reach the editor from another thread");
}

// Can be called repeatedly: each field is cleared as it is released, so the destructor's call
// after removed() does nothing more.
void JucedBaseView::DetachRunLoop()
{
    // The view lets go of JUCE's loop first (with the last view nothing serves JUCE until the
    // next one), then the controller's calls leave the run loop: nothing of the plug-in's stays
    // registered with it.
    if (mSweepTimer != nullptr)
        mSweepLoop->unregisterTimer(mSweepTimer);
    mSweepTimer = nullptr;
    mSweepLoop = nullptr;
    mJuceLoop.reset();
    // The flag keeps a loop that the thread refused from being detached from it.
    if (mMessageThread != nullptr && mRunLoopLent)
        mMessageThread->DetachHostRunLoop();
    mRunLoopLent = false;
    mMessageThread.reset();
}

tresult PLUGIN_API JucedBaseView::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    juce::ComponentPeer* peer = PeerForKey(*this, mLastModifiers, modifiers);
    if (peer == nullptr)
        return kResultFalse;
    // JUCE hears first that a key's state changed and then of the key press itself. Both calls are
    // made whatever the first returns, and either one can claim the key.
    const bool stateUsed = peer->handleKeyUpOrDown(true);
    // A character takes precedence over the virtual key: 'a' gives code 97, while the left arrow,
    // which comes with key 0, is looked up and gives leftKey.
    const int code = key != 0 ? static_cast<int>(key) : JuceKeyCode(keyCode);
    const bool pressUsed = peer->handleKeyPress(
        juce::KeyPress(code, JuceModifiers(modifiers), static_cast<juce::juce_wchar>(key)));
    // While a modal component is open, keys are reported as used even if nothing took them, so the
    // host does not act on them as shortcuts behind a dialog.
    return pressUsed || stateUsed || juce::Component::getCurrentlyModalComponent() != nullptr
               ? kResultOk
               : kResultFalse;
}

// The key itself is ignored, because JUCE is only told that some key was released; the modifiers
// still matter.
tresult PLUGIN_API JucedBaseView::onKeyUp(char16, int16, int16 modifiers)
{
    juce::ComponentPeer* peer = PeerForKey(*this, mLastModifiers, modifiers);
    if (peer == nullptr)
        return kResultFalse;
    return peer->handleKeyUpOrDown(false) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API JucedBaseView::getSize(ViewRect* size)
{
    // Without a root there is no content to measure, so the host gets a failure instead of an
    // empty rectangle.
    if (size == nullptr || mRootComponent == nullptr)
        return kResultFalse;
    *size = GetPhysicalRect();
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kResultFalse;
    // The rectangle is only recorded. The content does not stretch to it; its size follows from
    // the resolution and the scale.
    setRect(*newSize);
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::setFrame(IPlugFrame* frame)
{
    // AttachRunLoop reads this pointer. It can be null, as hosts usually clear the frame when they
    // close the view.
    plugFrame = frame;
    if (mRootComponent != nullptr)
        mRootComponent->ResizeChildren();
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::checkSizeConstraint(ViewRect* ioRect)
{
    if (ioRect == nullptr || mRootComponent == nullptr)
        return kResultFalse;
    const ViewRect size = GetPhysicalRect();
    // The corner is kept and the extent overwritten: a host asking for 1000 x 900 around content
    // of 800 x 600 is answered with 800 x 600, so free resizing is turned down.
    ioRect->right = ioRect->left + size.getWidth();
    ioRect->bottom = ioRect->top + size.getHeight();
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::setContentScaleFactor(ScaleFactor factor)
{
    // The lower limit keeps a factor of 0 or below from giving an empty view and a zero divisor: 0
    // becomes 0.25.
    mContentScale = std::max(0.25, static_cast<double>(factor));
    mContentScaleSet = true;
    // This is a new object, not a change to the old one, so the builder and the root each have to
    // be handed it below.
    mDisplays = std::make_shared<ScaledDisplays>(GetDefaultDisplays(), mContentScale);
    if (mBuilder != nullptr)
        mBuilder->SetDisplays(mDisplays);
    // A factor that arrives before the root is already stored: PhysicalScale and SetBuilder pick
    // it up later.
    if (mRootComponent == nullptr)
        return kResultTrue;
    mRootComponent->SetDisplays(mDisplays);
    const juce::Rectangle<int> before = mRootComponent->getBounds();
    if (mBuilder != nullptr && !mBuilder->GetCurrentResolution().empty())
    {
        // The same resolution again, at the new scale.
        const std::string name = mBuilder->GetCurrentResolution();
        // The name was copied first, so it survives the clearing of the builder's current
        // resolution and can be set again.
        mBuilder->GetContext().mCurrentResolution.clear();
        mBuilder->SetResolution(name);
    }
    // An unchanged size in points is a new size in pixels all the same.
    if (mRootComponent->getBounds().getWidth() == before.getWidth() &&
        mRootComponent->getBounds().getHeight() == before.getHeight())
        mRootComponent->ResizeChildren();
    return kResultTrue;
}

// ---------------------------------------------------------------------------------------------
// Controller side

void JucedBaseView::OpenAboutBox()
{
    if (mBuilder != nullptr)
        mBuilder->OpenAboutBox();
}

void JucedBaseView::ShowParamMidiAssignDialog(ParamID inId,
                                              JuceMeridaneLib::SmartComponent* inComponent)
{
    // The dialog is looked up below the builder's root on each call, so no pointer to it outlives
    // a rebuild of the GUI.
    JuceMeridaneLib::ParamMidiAssignDialog* dialog = JuceMeridaneLib::FindMidiAssignDialog(
        mBuilder != nullptr ? mBuilder->GetRootComponent() : nullptr);
    if (dialog == nullptr)
        return;
    try
    {
        dialog->SetParamId(static_cast<int>(inId));
        dialog->UpdateAssignmentText();
        // The dialog has already taken the new parameter by now, so one that is open follows it
        // even when the component is missing or disabled; only placing and opening are skipped.
        if (inComponent == nullptr || !inComponent->isEnabled())
            return;
        dialog->PlaceNextToComponent(inComponent);
        dialog->OpenComponent(std::string());
        dialog->toFront(true);
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogGui, CLog::kError,
                     "The MIDI Control Setup did not open: ", exception.what());
    }
}

void JucedBaseView::HideParamMidiAssignDialog()
{
    JuceMeridaneLib::ParamMidiAssignDialog* dialog = JuceMeridaneLib::FindMidiAssignDialog(
        mBuilder != nullptr ? mBuilder->GetRootComponent() : nullptr);
    // A dialog that is already hidden is left alone, so closing it twice has no effect.
    if (dialog != nullptr && dialog->isVisible())
        dialog->CloseComponent(std::string());
}

void JucedBaseView::SetResolution(const std::string& name)
{
    if (mBuilder == nullptr)
        return;
    using JuceMeridaneLib::DeclarativeUI::ResolutionFitsScreen;
    const auto listed = mBuilder->GetResolutionNames();
    const bool known = std::any_of(listed.begin(), listed.end(),
                                   [&name](const auto& r) { return r.mName == name; });
    // A name missing from the list skips the screen test and goes to the builder as it is. Past
    // this point the name is known, so the list has at least one entry and front() is valid.
    if (!known || ResolutionFitsScreen(*mBuilder, name))
    {
        mBuilder->SetResolution(name);
        return;
    }
    // The largest listed size the screen holds, else the first (the size parameter follows).
    std::string fitting = listed.front().mName;
    // The last entry that fits wins, which is the largest as long as the list runs from small to
    // large: with 100, 150 and 200 listed and room for 150, asking for 200 selects 150.
    for (const auto& resolution : listed)
        if (ResolutionFitsScreen(*mBuilder, resolution.mName))
            fitting = resolution.mName;
    Logger().Log(kLogGui, CLog::kNotice, "The size ", name, " does not fit the screen: ", fitting,
                 " instead");
    mBuilder->SetResolution(fitting);
}

void JucedBaseView::SetStandaloneHost(JuceMeridaneLib::IStandaloneHost* host)
{
    StandaloneHostNotifier::SetStandaloneHost(host);
    if (mRootComponent != nullptr)
        mRootComponent->SetAudioSettingsEnabled(true);
    // Forgets the scale told to the former host, so the new one is told even when the value is the
    // same. The host has to be set before this, as TellHostTheEditorScale sends nothing without
    // one.
    mToldEditorScale = 0.0f;
    TellHostTheEditorScale();
}

// Relates the width in pixels to that of the first listed resolution: a root 1000 wide at a
// physical scale of 1.5, with a first width of 800, gives 1500 / 800 = 1.875. A result of 0 means
// that no scale can be given yet.
float JucedBaseView::GetEditorScale() const
{
    if (mBuilder == nullptr || mRootComponent == nullptr)
        return 0.0f;
    const std::vector<JuceMeridaneLib::DeclarativeUI::Resolution> resolutions =
        mBuilder->GetResolutionNames();
    if (resolutions.empty() || resolutions.front().mW <= 0)
        return 0.0f;
    const ViewRect physical = GetPhysicalRect();
    return static_cast<float>(physical.getWidth()) / static_cast<float>(resolutions.front().mW);
}

void JucedBaseView::TellHostTheEditorScale()
{
    float scale = GetEditorScale();
    if (GetStandaloneHost() == nullptr || !(scale > 0.0f) || scale == mToldEditorScale)
        return;
    // Stored before the request goes out, so a host that reacts by coming back here with the same
    // scale does not cause a second request.
    mToldEditorScale = scale;
    SendRequestToHost(JuceMeridaneLib::kRequestEditorScale, &scale);
}

void JucedBaseView::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mRootComponent == nullptr || component == nullptr)
        return;
    const std::string name = component->GetComponentName();
    // Saving, loading and resetting all act on the resolution shown at the moment of the click.
    const std::string resolution = mRootComponent->GetResolutionName();
    if (name == kRebuildButton)
    {
        // The rebuild replaces the GUI, so it waits for the timer instead of running inside a
        // click that is still being delivered. A second click during the delay restarts the timer,
        // so only one rebuild follows.
        mRebuildTimer.mView = this;
        mRebuildTimer.startTimer(kRebuildDelayMs);
    }
    else if (name == kSaveButton)
    {
        mController.SaveBounds(resolution);
    }
    else if (name == kLoadButton)
    {
        mController.LoadBounds(resolution);
    }
    else if (name == kResetButton)
    {
        mController.ResetBounds(resolution);
    }
}

void JucedBaseView::PaintComponentOverChildren(juce::Graphics& g)
{
    // Runs after the children have painted, so the overlay also covers whatever part of a failed
    // GUI exists.
    if (mGuiLoaded)
        return;
    g.fillAll(juce::Colour(kFailedOverlayColour));
    const std::string error = mBuilder != nullptr ? mBuilder->GetBuildError() : std::string();
    g.setColour(juce::Colour(kFailedTextColour));
    g.setFont(juce::Font(16.0f));
    const int margin = 16;
    // The text is fitted into at most 12 lines within the margin; JUCE squeezes or shortens what
    // is longer.
    g.drawFittedText(juce::String::fromUTF8(
                         ("The interface could not be built.\n" + error).c_str()),
                     getLocalBounds().reduced(margin), juce::Justification::centred, 12);
}

void JucedBaseView::RebuildHelper::timerCallback()
{
    // JUCE timers repeat until stopped, and one click has to give one rebuild.
    stopTimer();
    JucedBaseView* view = mView;
    // Cleared before the work starts, so the helper holds no view between rebuilds.
    mView = nullptr;
    if (view == nullptr)
        return;
    // The browser forgets the widgets of the GUI about to go.
    if (IControllerPresetManager* presets = view->mController.GetPresetManager())
        presets->SetBrowserEditorClosed(0);
    view->mController.BuildMainGui();
    // The root is asked for anew, because the build may have replaced the one the view knew. When
    // there is none, the view keeps what it has.
    if (JucedViewComp* root = view->mController.GetRootComponent())
    {
        view->SetRootComponent(root);
        root->UpdateOpenGLContextFromParent();
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
