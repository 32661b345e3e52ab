#pragma once
// JucedBaseView: the plug-in's editor view, what BaseController::createView gives the host.
// It is at once the VST3 view (IPlugView, through the SDK's EditorView) and the JUCE component
// placed into the host's window; the GUI's root component (JucedViewComp) sits inside it, below
// the debug toolbar that a developer variant of the description may ask for.
//
// With the host:
// - platform: "X11EmbedWindowID" only; attached puts the view component on the desktop as a
//   child of the host's X window, removed takes it off again (the host may destroy its window
//   next);
// - sizes: the editor is the root's size plus the toolbar's height. The host sees physical
//   pixels: that size times the content scale the host gave (IPlugViewContentScaleSupport),
//   which also is the display scale the resolutions are divided by (ScaledDisplays). The view
//   never resizes itself from onSize; a size change of the interface goes to the host through
//   IPlugFrame::resizeView (JucedViewComp::ResizeChildren). canResize is false.
// - events: JUCE's message thread is the host's UI thread. While attached, the view serves
//   JUCE's event loop from the frame's run loop (a JuceRunLoopBridge editor attachment, with its
//   sweep timer for the events Xlib has already read; a frame that lends none: the run loop the
//   host context lent the controller) and lends that run loop
//   to the controller's message thread (BaseController::GetMessageThread, the module's
//   PluginMessageThread: AttachHostRunLoop), so that the widgets and the controller's code run
//   on one thread, the host's UI thread. removed and the destructor take both off the run loop
//   (JUCE's first) before the host's frame goes: once the last view is removed nothing of the
//   plug-in's is registered with any of the host's run loops (no descriptor, no timer), and the
//   view holds no reference to the frame or its run loop. A second view attached while another
//   one holds the message thread serves JUCE's events only.
// - keys: a host that forwards keys calls onKeyDown / onKeyUp, which go to JUCE's focused
//   component; under a window manager a click on a text field also moves the X keyboard focus
//   into the view's window (ClickFocus, KeyboardFocus.h), so the keys typed next reach it.
// - a GUI description that failed to build shows a translucent red overlay.
//
// The GUI (root component, builders) belongs to the controller and outlives the view; the host
// owns the view through its references. The controller knows the view while it exists
// (BaseController::GetPlugView).
//
// The editor's thread. One thread owns the editor: JUCE's message thread, which is the host's
// UI thread (the host's run loop turns JUCE's events there). It creates, uses and destroys every
// widget, every UI builder, the look and feel and every JUCE timer of the editor; no other
// thread calls them, not even the plug-in's own message thread. Other threads hand changes over
// and never wait for the editor: a parameter change updates the model and is marked
// (EditorHandoff), and the editor's thread picks the marks up once per frame; anything else
// meant for a widget is posted to the editor's thread and dropped there when the widget is gone.
//
// Host's UI thread (JUCE's message thread) only: createView makes the view there, attached and
// removed are called there, and the destructor runs there. Before attached and after removed
// the controller's message thread is the plug-in's own thread; nothing it runs reaches the
// widgets but through the hand-off, so opening and closing never race it.

#include "wrapperlib/Controller/IControllerView.h"
#include "wrapperlib/Editor/KeyboardFocus.h"

#include "jucemeridanelib/Standalone/StandaloneHostLink.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/display/Displays.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}
}  // namespace JuceMeridaneLib

namespace WrapperLib {

class BaseController;
class JuceRunLoopBridge;
class JucedViewComp;
class PluginMessageThread;

class JucedBaseView : public Steinberg::Vst::EditorView,
                      public Steinberg::IPlugViewContentScaleSupport,
                      public JuceMeridaneLib::DeclarativeUI::SmartComponent,
                      public JuceMeridaneLib::StandaloneHostNotifier,
                      public JuceMeridaneLib::DeclarativeUI::ISmartComponentListener,
                      public IControllerView
{
public:
    static constexpr const char* kName = "JUCE_BASE_VIEW";
    static constexpr const char* kPlatformType = "X11EmbedWindowID";
    // The debug toolbar's Rebuild button rebuilds the GUI this long after the click.
    static constexpr int kRebuildDelayMs = 100;
    // The overlay of a GUI that failed to build, with the builder's error in kFailedTextColour.
    static constexpr juce::uint32 kFailedOverlayColour = 0x5CFF0000u;
    static constexpr juce::uint32 kFailedTextColour = 0xFFFFFFFFu;
    // The size of an editor whose description failed before it gave one.
    static constexpr int kFailedEditorWidth = 800;
    static constexpr int kFailedEditorHeight = 500;

    // rect: the root's size. builder and root are the controller's (not owned); guiLoaded is
    // false when the main GUI failed to build.
    JucedBaseView(BaseController& inController, const Steinberg::ViewRect& inRect,
                  JuceMeridaneLib::DeclarativeUI::UIBuilder* builder, JucedViewComp* root,
                  bool guiLoaded);
    ~JucedBaseView() override;

    // ---- IPlugView --------------------------------------------------------------------------
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    // A key's release as the host forwards it: the key state changes in the view's window.
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* ioRect) override;

    // ---- IPlugViewContentScaleSupport -------------------------------------------------------
    // Scales the editor (at least 0.25) and applies the current resolution again at that
    // scale.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // ---- IControllerView --------------------------------------------------------------------
    void OpenAboutBox() override;
    // The skin's MIDI Control Setup dialog, for the parameter, beside the widget.
    void ShowParamMidiAssignDialog(ParamID inId,
                                   JuceMeridaneLib::SmartComponent* inComponent) override;
    void HideParamMidiAssignDialog() override;
    // A size the screen's room does not hold (a preference saved on a larger screen, the
    // host's automation of "Size") gives way to the largest that it holds (the first listed
    // when none fits), measured through the builder's display seam as FitToScreen measures, so
    // that the window never exceeds the screen's user area; "Size" follows.
    void SetResolution(const std::string& name) override;
    Steinberg::uint32 ReleaseView() override { return release(); }

    // ---- StandaloneHostNotifier -------------------------------------------------------------
    // Stores the host, then enables the GUI's audio settings entry and tells it the editor's
    // scale.
    void SetStandaloneHost(JuceMeridaneLib::IStandaloneHost* host) override;
    // Tells a stand-alone host the editor's scale (kRequestEditorScale): its physical width
    // over the width of the skin's first resolution. Nothing without a host, a built skin or
    // a change since the last time told.
    void TellHostTheEditorScale();

    // ---- ISmartComponentListener: the debug toolbar's buttons -------------------------------
    void onSmartComponentClicked(JuceMeridaneLib::DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

    // ---- SmartComponent ---------------------------------------------------------------------
    void PaintComponentOverChildren(juce::Graphics& g) override;

    // ---- For the root component and the controller ------------------------------------------
    Steinberg::IPlugFrame* GetFrame() const { return plugFrame; }
    JuceMeridaneLib::DeclarativeUI::UIBuilder* GetBuilder() const { return mBuilder; }
    void SetBuilder(JuceMeridaneLib::DeclarativeUI::UIBuilder* builder);
    JucedViewComp* GetRootComponent() const { return mRootComponent; }
    void SetRootComponent(JucedViewComp* root) { mRootComponent = root; }
    void SetGuiLoaded(bool loaded);
    bool IsGuiLoaded() const { return mGuiLoaded; }
    int GetToolbarHeight() const;
    double GetContentScale() const { return mContentScale; }
    // The display seam the editor lays itself out by.
    std::shared_ptr<const JuceMeridaneLib::DeclarativeUI::IDisplays> GetDisplays() const
    {
        return mDisplays;
    }
    // Places the toolbar and the root inside the view component at the content scale, and
    // gives the view component the editor's size.
    void PlaceContent();
    // The editor's rectangle in the host's (physical) pixels.
    Steinberg::ViewRect GetPhysicalRect() const;
    // Its physical width over the width of the skin's first resolution; 0 before the skin is
    // built.
    float GetEditorScale() const;
    void* GetParentWindow() const { return mParentWindow; }

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(Steinberg::Vst::EditorView)
    REFCOUNT_METHODS(Steinberg::Vst::EditorView)

private:
    // Rebuilds the GUI once, kRebuildDelayMs after the debug toolbar asked for it.
    class RebuildHelper : public juce::Timer
    {
    public:
        void timerCallback() override;
        JucedBaseView* mView = nullptr;
    };

    // The physical pixels per editor unit, and the transform of the view's children.
    double PhysicalScale() const;
    double ChildScale() const;
    void AttachRunLoop();
    void DetachRunLoop();

    Steinberg::int16 mLastModifiers = 0;
    BaseController& mController;
    JucedViewComp* mRootComponent;
    // The scale last told to a stand-alone host (0: none yet).
    float mToldEditorScale = 0.0f;
    JuceMeridaneLib::DeclarativeUI::UIBuilder* mBuilder = nullptr;
    void* mParentWindow = nullptr;
    bool mGuiLoaded;
    bool mToolbarShown = false;
    std::unique_ptr<JuceMeridaneLib::DeclarativeUI::SmartComponent> mDebugToolbar;
    RebuildHelper mRebuildTimer;
    bool mContentScaleSet = false;
    double mContentScale = 1.0;
    std::shared_ptr<const JuceMeridaneLib::DeclarativeUI::IDisplays> mDisplays;
    std::shared_ptr<JuceRunLoopBridge> mJuceLoop;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> mSweepTimer;  // registered with mSweepLoop
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mSweepLoop;
    std::shared_ptr<PluginMessageThread> mMessageThread;
    bool mRunLoopLent = false;
    ClickFocus mClickFocus{*this};
};

}  // namespace WrapperLib
}  // namespace Meridane
