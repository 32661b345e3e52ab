/*
 * Acts as the root component of an editor view: it decides whether the interface is painted
 * through OpenGL, owns that context, and passes size changes on to the view and the host. A
 * context is made only after the environment switch, the process-wide refusal flag and the driver
 * probe agree; the rendering thread then judges the real driver, and a watchdog covers the case
 * that it never answers. Timers and posted calls lead back to the message thread, where a life
 * token, a request number and a generation number discard calls that have become stale. Releasing
 * is the common first step of every new attempt.
 */
#include "wrapperlib/Editor/JucedViewComp.h"

#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Editor/JucedBaseView.h"
#include "wrapperlib/Editor/OpenGLDecision.h"
#include "wrapperlib/Editor/OpenGLProbe.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "basictools/log/CLog.h"

#include <climits>

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::DeclarativeUI::IDisplays;
using JuceMeridaneLib::DeclarativeUI::SmartComponent;

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Set once a context's driver was judged unusable: the process's later editors paint without
// OpenGL at once rather than make a context to be refused again.
std::atomic<bool> sOpenGLRefused{false};

// Gives every component below `component` the context record of its parent.
void ShareContextRecord(juce::Component& component)
{
    for (juce::Component* child : component.getChildren())
    {
        // The parent's record must be updated before its children are visited, since each takes it
        // from its parent. Plain JUCE components have no record but are still walked through.
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->UpdateOpenGLContextFromParent();
        ShareContextRecord(*child);
    }
}

}  // namespace

// The calls through which the rendering pass gives OpenGL-rendered children their viewport,
// in the root's context (current on the rendering thread while it renders).
class JucedViewComp::GLCalls : public JuceMeridaneLib::DeclarativeUI::IOpenGLCalls
{
public:
    void ClearColour(float red, float green, float blue, float alpha) override
    {
        juce::gl::glClearColor(red, green, blue, alpha);
    }
    void SetViewport(int x, int y, int width, int height) override
    {
        juce::gl::glViewport(x, y, width, height);
    }
};

// Only ever shrinks the target: with a minimum below both, a height of 700 becomes 600 when the
// maximum is 600, and stays 700 when it is 900. The repaint follows a changed limit even if the
// height stayed the same.
void NKSSizeUpdaterTimer::timerCallback()
{
    int height = mTarget.GetMaxHeight();
    if (height < kMinimumHeight)
        height = kMinimumHeight;
    if (height < mTarget.getHeight())
        mTarget.SetHeight(height);
    if (height != mLastMaxHeight)
    {
        mLastMaxHeight = height;
        mTarget.repaint();
    }
}

// Runs CheckOpenGLVerdict once, a while after a context was made.
class JucedViewComp::GLWatchdog : public juce::Timer
{
public:
    explicit GLWatchdog(JucedViewComp& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.CheckOpenGLVerdict(); }

private:
    JucedViewComp& mOwner;
};

// Asks for the context again once the driver probe is done.
class JucedViewComp::GLProbeWait : public juce::Timer
{
public:
    explicit GLProbeWait(JucedViewComp& owner) : mOwner(owner) {}
    void timerCallback() override
    {
        OpenGLProbe::Findings findings;
        // The timer is not stopped here: UpdateOpenGLContextFromParent begins with
        // ReleaseOpenGLContext, which stops it.
        if (OpenGLProbe::GetProcessFindings(findings))
            mOwner.UpdateOpenGLContextFromParent();
    }

private:
    JucedViewComp& mOwner;
};

JucedViewComp::JucedViewComp(const std::string& name, BaseController* controller)
    : SmartComponent(name),
      mController(controller),
      mGLCalls(std::make_unique<GLCalls>()),
      mGLWatchdog(std::make_unique<GLWatchdog>(*this)),
      mGLProbeWait(std::make_unique<GLProbeWait>(*this))
{
    // The root keeps the keyboard focus a click on a control that takes none hands up to it;
    // otherwise JUCE passes it on to the first text box of the skin, which shows its caret.
    setWantsKeyboardFocus(true);
    RegisterSignalsAndSlots();
}

JucedViewComp::~JucedViewComp()
{
    // The order matters. Connections go first so that no signal reaches an object being torn down,
    // then the context is detached while the component and its renderer callbacks are still whole.
    // Dropping the life token makes calls already posted to the message thread do nothing.
    DisconnectIncomingConnections();
    ReleaseOpenGLContext();
    mLifeToken.reset();
    mNKSSizeTimer.reset();
    // The view may already hold another root, which must not be cleared.
    if (mBaseView != nullptr && mBaseView->GetRootComponent() == this)
        mBaseView->SetRootComponent(nullptr);
}

void JucedViewComp::RegisterSignalsAndSlots()
{
    using namespace JuceMeridaneLib::DeclarativeUI;
    RegisterSignal(kSignalSlotBuildGuiFailed, e_void_int, &mSlotBuildGuiFailed);
    RegisterSignal(kSignalSetAudioSettingsEnabled, e_void_int, &mSetAudioSettingsEnabled);
    RegisterSlot<void(int)>("SetOpenGLRendering", e_void_int,
                            [this](int value) { mRenderEnabled.store(value == 0); });
    RegisterSlot<void()>("OpenAudioSettings", e_void_void, [this] { OpenAudioSettings(); });
    RegisterSlot<void()>("OpenAbout", e_void_void, [this] { OpenAbout(); });
}

void JucedViewComp::OpenAudioSettings()
{
    if (mBaseView != nullptr)
        mBaseView->SendRequestToHost(JuceMeridaneLib::kRequestOpenAudioMidiSettings, nullptr);
}

void JucedViewComp::OpenAbout()
{
    if (mBaseView != nullptr)
        mBaseView->OpenAboutBox();
}

void JucedViewComp::EmitSlotBuildGuiFailed(int slotIndexMinusOne)
{
    mSlotBuildGuiFailed(slotIndexMinusOne);
}

void JucedViewComp::SetAudioSettingsEnabled(bool enabled)
{
    mSetAudioSettingsEnabled(enabled ? 1 : 0);
}

void JucedViewComp::SetDisplays(std::shared_ptr<const IDisplays> displays)
{
    mDisplays = std::move(displays);
}

void JucedViewComp::SetBaseView(JucedBaseView* view)
{
    mBaseView = view;
    if (view == nullptr)
    {
        // The timer works on this component's place in a view, so it ends with the view.
        mNKSSizeTimer.reset();
        return;
    }
    view->addChildComponent(this);
    toFront(false);
    setVisible(true);
    mDisplays = view->GetDisplays();
    view->PlaceContent();
    JuceMeridaneLib::DeclarativeUI::UIBuilder* builder = view->GetBuilder();
    if (builder != nullptr && builder->IsNKSHost())
    {
        mNKSSizeTimer = std::make_unique<NKSSizeUpdaterTimer>(*this);
        mNKSSizeTimer->startTimer(NKSSizeUpdaterTimer::kPeriodMs);
    }
}

// ---------------------------------------------------------------------------------------------
// OpenGL

void JucedViewComp::UpdateOpenGLContextFromParent()
{
    // Each attempt starts from no context. The checks below run from cheapest to dearest, and each
    // one that fails returns with the interface painted without OpenGL.
    ReleaseOpenGLContext();
    if (!IsOpenGLAllowed())
    {
        Logger().Log(kLogGui, CLog::kNotice, "OpenGL turned off (", kOpenGLEnvironmentVariable,
                     "=0): the interface is painted without it");
        return;
    }
    if (sOpenGLRefused.load())
    {
        Logger().Log(kLogGui, CLog::kNotice,
                     "OpenGL was found unusable earlier: the interface is painted without it");
        return;
    }
    OpenGLProbe::Findings findings;
    if (!OpenGLProbe::GetProcessFindings(findings))
    {
        // Findings are not ready yet: painting goes on without OpenGL while mGLProbeWait polls,
        // and it calls this method again once they are.
        if (mGLProbe == nullptr)
            mGLProbe = OpenGLProbe::Shared();
        mGLProbe->Start();
        mGLProbeWait->startTimer(kOpenGLProbePollMs);
        return;
    }
    if (!findings.mContextMade)
    {
        Logger().Log(kLogGui, CLog::kWarning,
                     "No OpenGL context: the interface is painted without OpenGL");
        sOpenGLRefused.store(true);
        return;
    }
    // A usable driver is judged again, and logged, once the root's own context exists.
    const char* version = findings.mVersion.empty() ? nullptr : findings.mVersion.c_str();
    const char* renderer = findings.mRenderer.empty() ? nullptr : findings.mRenderer.c_str();
    if (!DecideOpenGL(version, renderer).mUsable)
    {
        // Called for its log lines and for setting sOpenGLRefused; the answer is already known.
        JudgeDriver(version, renderer);
        return;
    }
    mGLContext = std::make_unique<juce::OpenGLContext>();
    mGLContext->setContinuousRepainting(false);
    mGLContext->setImageCacheSize(kImageCacheBytes);
    mGLContext->setRenderer(this);
    // Raised before attaching, because the rendering thread may report at once and stores this
    // number as judged. Going from 4 to 5 after the attach could leave 4 stored, and the watchdog
    // would then release a working context.
    ++mGLGeneration;
    mGLContext->attachTo(*this);
    mGLLink.mComponent = this;
    mGLLink.mCalls = mGLCalls.get();
    mOpenGLContext = &mGLLink;
    ShareContextRecord(*this);
    // A context the driver refuses never calls back: without a verdict in time, paint without.
    mGLWatchdog->startTimer(kOpenGLVerdictTimeoutMs);
}

void JucedViewComp::UpdateOpenGLContextAfterNextFrame()
{
    ++mGLRequest;
    mGLAfterFrame = true;
    repaint();
}

void JucedViewComp::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paintOverChildren(g);
    if (!mGLAfterFrame)
        return;
    mGLAfterFrame = false;
    // Replacing the context is posted rather than done in the middle of a paint. The request
    // number drops outdated calls: if this one carries 3 and a release raises the counter to 4, it
    // does nothing.
    const std::weak_ptr<int> alive = mLifeToken;
    const int request = mGLRequest;
    juce::MessageManager::callAsync([this, alive, request] {
        if (alive.lock() != nullptr && mGLRequest == request)
            UpdateOpenGLContextFromParent();
    });
}

void JucedViewComp::CheckOpenGLVerdict()
{
    mGLWatchdog->stopTimer();
    // Equal numbers mean the driver of the current context has answered, whatever the answer. A
    // timeout does not set sOpenGLRefused, so a later editor may try again.
    if (mGLContext == nullptr || mGLJudged.load() == mGLGeneration.load())
        return;
    Logger().Log(kLogGui, CLog::kWarning,
                 "No OpenGL context: the interface is painted without OpenGL");
    ReleaseOpenGLContext();
}

void JucedViewComp::ReleaseOpenGLContext()
{
    ++mGLRequest;
    mGLAfterFrame = false;
    mGLWatchdog->stopTimer();
    mGLProbeWait->stopTimer();
    if (mGLContext != nullptr)
    {
        // Detaching ends the rendering thread's use of this component, so the renderer and the
        // link record may be cleared only afterwards. The repaint redraws the interface without
        // the context.
        mGLContext->detach();
        mGLContext.reset();
        repaint();
    }
    mGLLink = {};
    if (mOpenGLContext == &mGLLink)
    {
        mOpenGLContext = nullptr;
        ShareContextRecord(*this);
    }
}

void JucedViewComp::newOpenGLContextCreated()
{
    using namespace juce::gl;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Stored before judging, so that a refusal also counts as an answer for the watchdog.
    mGLJudged.store(mGLGeneration.load());
    if (JudgeDriver(version, renderer))
    {
        Logger().Log(kLogGui, CLog::kNotice, "The interface is painted through OpenGL (",
                     renderer != nullptr ? renderer : "", ")");
        SmartComponent::OpenGLContextCreated();
        return;
    }
    // Detached on the message thread, unless that context is gone meanwhile.
    const std::weak_ptr<int> alive = mLifeToken;
    const int generation = mGLGeneration.load();
    juce::MessageManager::callAsync([this, alive, generation] {
        if (alive.lock() != nullptr && mGLGeneration.load() == generation)
            ReleaseOpenGLContext();
    });
}

// Runs on the message thread for probe findings and on the rendering thread for a new context,
// which is why the refusal flag is atomic.
bool JucedViewComp::JudgeDriver(const char* version, const char* renderer)
{
    const OpenGLDecision decision = DecideOpenGL(version, renderer);
    if (version == nullptr)
        Logger().Log(kLogGui, CLog::kWarning, "glGetString returned nullptr");
    else
        Logger().Log(kLogGui, CLog::kWarning, "Found OpenGl version : ", decision.mMajor);
    if (decision.mSoftware)
        Logger().Log(kLogGui, CLog::kWarning, "Software OpenGL renderer ", renderer,
                     ": the interface is painted without OpenGL");
    if (!decision.mUsable)
        sOpenGLRefused.store(true);
    return decision.mUsable;
}

void JucedViewComp::renderOpenGL()
{
    if (mRenderEnabled.load(std::memory_order_relaxed))
        RenderOpenGL();
}

void JucedViewComp::openGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
}

// ---------------------------------------------------------------------------------------------
// Sizes and resolutions

void JucedViewComp::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    if (mResizing || mBaseView == nullptr)
        return;
    // A host may answer resizeView by resizing the view at once. The flag lets such a nested call
    // lay out the children but keeps it from asking the host again.
    mResizing = true;
    mBaseView->PlaceContent();
    if (Steinberg::IPlugFrame* frame = mBaseView->GetFrame())
    {
        Steinberg::ViewRect rect = mBaseView->GetPhysicalRect();
        frame->resizeView(mBaseView, &rect);
    }
    mBaseView->TellHostTheEditorScale();
    mResizing = false;
}

void JucedViewComp::SetImageSize(const std::string& resolutionName, const std::string& sizeName)
{
    mResolutionName = resolutionName;
    if (mController != nullptr)
        mController->LoadBounds(resolutionName);
    SmartComponent::SetImageSize(resolutionName, sizeName);
    if (mController != nullptr)
        mController->SetSlotsResolution(resolutionName);
}

int JucedViewComp::GetMaxHeight()
{
    juce::Component* parent = getParentComponent();
    // Without a parent there is no position to measure from, so no limit applies.
    if (parent == nullptr)
        return INT_MAX;
    const std::shared_ptr<const IDisplays> displays =
        mDisplays != nullptr ? mDisplays : JuceMeridaneLib::DeclarativeUI::GetDefaultDisplays();
    const juce::Point<int> parentTop = parent->localPointToGlobal(juce::Point<int>());
    const double toArea = displays->GetDisplayAt(parentTop).mScreenToArea;
    // The parent's top is scaled to area units and truncated before it is subtracted. With an area
    // bottom of 1040, a top of 301 and a factor of 0.5, the result is 1040 - 150 - 13 = 877. It
    // can turn negative for a low parent; the timer raises it to its minimum.
    return displays->GetUserAreaUnion().getBottom() - static_cast<int>(parentTop.y * toArea) - 13;
}

}  // namespace WrapperLib
}  // namespace Meridane
