#pragma once
// JucedViewComp: the root component of the plug-in's editor, named "JUCED_VIEW_COMP". The main
// UI builder fills it from the GUI description (BaseController::BuildMainGui); the editor view
// (JucedBaseView) shows it below its debug toolbar. It
// - owns the OpenGL context the editor paints through, when OpenGL is usable (OpenGLDecision.h):
//   the context is made once the first frame of an attached view is painted (the editor shows
//   without waiting for the driver) and goes when the view is removed; a driver found unusable
//   is not asked again in the same process;
// - carries its size to the host: a resize of the interface resizes the view component and
//   asks the host's frame for the new size (IPlugFrame::resizeView, physical pixels);
// - keeps the current resolution's name: a change loads that resolution's bounds file of the
//   main GUI before the images switch, and applies the resolution to the slot GUIs after;
// - follows the screen height on NKS hosts (NKSSizeUpdaterTimer, while a view shows it);
// - offers the description the signals "SlotBuildGuiFailed" (slot index - 1) and
//   "SetAudioSettingsEnabled" (1 enables the audio settings entry), and the slots
//   "SetOpenGLRendering" (0 renders, anything else pauses the rendering callback),
//   "OpenAudioSettings" and "OpenAbout";
// - loads the presets its preset loaders pick (the slot "LoadLoaderPreset", RootPresetLoading.h).
//
// The editor's thread. One thread owns the editor: JUCE's message thread, which is the host's
// UI thread (the host's run loop turns JUCE's events there). It creates, uses and destroys every
// widget, every UI builder, the look and feel and every JUCE timer of the editor; no other
// thread calls them, not even the plug-in's own message thread. Other threads hand changes over
// and never wait for the editor: a parameter change updates the model and is marked
// (EditorHandoff), and the editor's thread picks the marks up once per frame; anything else
// meant for a widget is posted to the editor's thread and dropped there when the widget is gone.
//
// Threads: the editor's thread, except the OpenGL renderer callbacks, which JUCE calls on the
// context's rendering thread: they read the rendering switch (atomic) and the component tree
// (the rendering pass, SmartComponent::RenderOpenGL). An unusable context found there is
// detached on the message thread.
//
// Ownership: the controller owns it; the view it is shown in is not owned.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/display/Displays.h"
#include "wrapperlib/Editor/RootPresetLoading.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <string>

namespace Meridane {
namespace WrapperLib {

class BaseController;
class JucedBaseView;
class OpenGLProbe;

// Every 100 ms, shrinks the target to the room the screen leaves below the editor (at least
// 500 pixels) and repaints it when that room changed.
class NKSSizeUpdaterTimer : public juce::Timer
{
public:
    static constexpr int kPeriodMs = 100;
    static constexpr int kMinimumHeight = 500;

    explicit NKSSizeUpdaterTimer(JuceMeridaneLib::DeclarativeUI::SmartComponent& target)
        : mTarget(target)
    {
    }
    void timerCallback() override;

private:
    JuceMeridaneLib::DeclarativeUI::SmartComponent& mTarget;
    int mLastMaxHeight = 2147483647;
};

class JucedViewComp : public JuceMeridaneLib::DeclarativeUI::SmartComponent,
                      public juce::DragAndDropContainer,
                      private juce::OpenGLRenderer
{
public:
    static constexpr const char* kName = "JUCED_VIEW_COMP";
    static constexpr const char* kSignalSlotBuildGuiFailed = "SlotBuildGuiFailed";
    static constexpr const char* kSignalSetAudioSettingsEnabled = "SetAudioSettingsEnabled";
    // The image cache of the OpenGL context, in bytes.
    static constexpr std::size_t kImageCacheBytes = 31457280;
    // A context the driver has not created this long after it was asked for is given up.
    static constexpr int kOpenGLVerdictTimeoutMs = 2000;
    // While the driver probe runs, whether it is done is asked this often.
    static constexpr int kOpenGLProbePollMs = 20;

    // The controller is told of resolution changes (bounds files, slot GUIs); it may be null.
    JucedViewComp(const std::string& name, BaseController* controller);
    ~JucedViewComp() override;

    // The view that shows this component (null: none). Puts this component into the view,
    // places both and, on an NKS host, starts the size timer; null stops it.
    void SetBaseView(JucedBaseView* view);
    JucedBaseView* GetBaseView() const { return mBaseView; }
    void EmitSlotBuildGuiFailed(int slotIndexMinusOne);
    void SetAudioSettingsEnabled(bool enabled);

    // The display seam (null: the process's default) that GetMaxHeight asks.
    void SetDisplays(std::shared_ptr<const JuceMeridaneLib::DeclarativeUI::IDisplays> displays);

    // ---- SmartComponent ---------------------------------------------------------------------
    // Makes the OpenGL context (unless TARNIX_UI_OPENGL is 0) and links the tree to it, once the
    // driver probe of the editors alive (OpenGLProbe.h, started here the first time) has found a
    // usable driver; until the probe is done the tree paints without OpenGL and this is tried
    // again. The driver is judged again once the context exists. The last editor to let the
    // probe go waits for it to end.
    void UpdateOpenGLContextFromParent() override;
    // The same, once the next frame has been painted without OpenGL.
    void UpdateOpenGLContextAfterNextFrame();
    // The base placement, then (once at a time) the view's size and the host's frame.
    void ResizeChildren() override;
    // Stores the resolution name, loads its bounds file, switches the images, then applies it
    // to the slot GUIs.
    void SetImageSize(const std::string& resolutionName, const std::string& sizeName) override;
    // The room the displays leave below the parent's top, minus 13; unbounded without parent.
    int GetMaxHeight() override;

    // Detaches and deletes the OpenGL context (the view was removed); the tree paints in
    // software until the next UpdateOpenGLContextFromParent.
    void ReleaseOpenGLContext();

    const std::string& GetResolutionName() const { return mResolutionName; }
    RootPresetLoading& GetPresetLoading() { return mPresetLoading; }
    bool HasOpenGLContext() const { return mGLContext != nullptr; }
    bool IsRenderingEnabled() const { return mRenderEnabled.load(); }
    bool HasNKSSizeTimer() const { return mNKSSizeTimer != nullptr; }

private:
    class GLCalls;
    class GLWatchdog;
    class GLProbeWait;

    // juce::OpenGLRenderer, on the rendering thread.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // Gives up a context that was never judged (message thread).
    void CheckOpenGLVerdict();
    // Logs the verdict on a driver's texts; an unusable driver is not asked again in the
    // process. True when it is usable. Any thread.
    static bool JudgeDriver(const char* version, const char* renderer);
    // Asks for the context wanted after this frame.
    void paintOverChildren(juce::Graphics& g) override;
    void RegisterSignalsAndSlots();
    void OpenAudioSettings();
    void OpenAbout();

    BaseController* mController;
    std::string mResolutionName;
    std::unique_ptr<juce::OpenGLContext> mGLContext;
    std::unique_ptr<GLCalls> mGLCalls;
    JuceMeridaneLib::DeclarativeUI::OpenGLContextHolder mGLLink;
    // Counts the contexts made, so that a late verdict on an old one detaches nothing.
    std::atomic<int> mGLGeneration{0};
    // The generation of the last context judged on the rendering thread.
    std::atomic<int> mGLJudged{0};
    std::unique_ptr<GLWatchdog> mGLWatchdog;
    std::unique_ptr<GLProbeWait> mGLProbeWait;
    // The driver probe, taken when a context is first wanted.
    std::shared_ptr<OpenGLProbe> mGLProbe;
    std::atomic<bool> mRenderEnabled{true};
    // Lives as long as this component: a verdict posted from the rendering thread checks it.
    std::shared_ptr<int> mLifeToken = std::make_shared<int>(0);
    // A context is wanted after the next painted frame; the request's number (a release or a
    // newer request cancels it).
    bool mGLAfterFrame = false;
    int mGLRequest = 0;
    std::unique_ptr<NKSSizeUpdaterTimer> mNKSSizeTimer;
    JucedBaseView* mBaseView = nullptr;
    bool mResizing = false;
    std::shared_ptr<const JuceMeridaneLib::DeclarativeUI::IDisplays> mDisplays;
    RootPresetLoading mPresetLoading{*this};

    JuceMeridaneLib::DeclarativeUI::SignalVoidInt mSlotBuildGuiFailed;
    JuceMeridaneLib::DeclarativeUI::SignalVoidInt mSetAudioSettingsEnabled;
};

}  // namespace WrapperLib
}  // namespace Meridane
