/*
 * Carries one hosted plug-in from creation to termination. The constructor creates the instance
 * and its handler, InitController connects the two halves and restores the last states, and
 * SetPluginWindow embeds the editor view. SendMidiCC sends a mapped controller value two ways: to
 * the handler, whose collected changes GetInputParameterChanges hands out, and into mGuiValues,
 * which DrainGuiValues empties into the edit controller. The destructor saves the states while the
 * instance still exists, then detaches the view and terminates the plug-in.
 */
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"

#include "standalonevst3/Tarnix3/Audio/AudioReports.h"
#include "standalonevst3/Tarnix3/Host/Located.h"
#include "standalonevst3/Tarnix3/Plugin/IPluginWindow.h"
#include "standalonevst3/Tarnix3/Plugin/StateFiles.h"
#include "standalonevst3/Tarnix3/Plugin/ViewSizeRule.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3PluginHandler.h"

#include "basictools/log/CLog.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include <fstream>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Meridane {
namespace Standalone {

namespace {

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

bool CanOpen(const std::string& inPath)
{
    // The regular-file test comes first because on Linux a folder can also be opened for reading.
    return IsStateFile(inPath) && std::ifstream(inPath, std::ios::binary).is_open();
}

// inController picks the interface, since one object may implement both and each has its own
// getState. On failure outBytes stays untouched.
bool StateOf(FUnknown* inObject, bool inController, std::vector<char>& outBytes)
{
    MemoryStream stream;
    tresult result = kResultFalse;
    if (inController)
    {
        if (FUnknownPtr<IEditController> controller{inObject})
            result = controller->getState(&stream);
    }
    else if (FUnknownPtr<IComponent> component{inObject})
    {
        result = component->getState(&stream);
    }
    if (result != kResultOk)
        return false;
    // The stream starts empty, so its position after getState is the number of bytes written: 300
    // bytes written in sequence give 300.
    int64 end = 0;
    stream.tell(&end);
    outBytes.assign(stream.getData(), stream.getData() + end);
    return true;
}

// Only logs: the callers carry on after a refused call. inExpression is text for the log and is
// not evaluated.
void CheckResult(tresult inResult, const char* inExpression)
{
    if (inResult != kResultOk)
        Log()->Log(kLogInit, CLog::kError, "assert fail  => ", inExpression);
}

}  // namespace

Vst3Plugin::Vst3Plugin(std::unique_ptr<Vst3PluginLoader> inLoader, std::string inStateFolder,
                       AudioReports& inReports)
    : mLoader(std::move(inLoader)), mStateFolder(std::move(inStateFolder)), mReports(inReports)
{
    FUNKNOWN_CTOR
    mLoader->Create();
    IEditController* controller = GetController();
    // Needs the created controller for its parameter count; without one, 1 is passed. The
    // reference held here is released in the destructor.
    mHandler = new Vst3PluginHandler(controller != nullptr ? controller->getParameterCount() : 1);
    GetInstance().ActivateMainBuses();
    if (controller != nullptr)
        mMidiMapping = FUnknownPtr<IMidiMapping>(controller);
}

Vst3Plugin::~Vst3Plugin()
{
    Log()->Log(kLogExit, CLog::kDebug, "In : ", TARNIX3_LOCATED);
    // Must come before Terminate, as the states are asked from the live component and controller.
    // An incomplete plug-in saves nothing, so the files of an earlier run stay.
    if (IsValid())
        SaveStates();
    DetachView();
    mView = nullptr;
    Log()->Log(kLogExit, CLog::kDebug, "TERMINATE PLUGIN");
    // The view and this interface belong to the plug-in, so both references are dropped before it
    // is terminated.
    mMidiMapping = nullptr;
    mLoader->Terminate();
    mHandler->release();
    Log()->Log(kLogExit, CLog::kDebug, "Out : ", TARNIX3_LOCATED);
}

bool Vst3Plugin::IsValid() const
{
    return mLoader->GetInstance().GetComponent() != nullptr &&
           mLoader->GetInstance().GetController() != nullptr;
}

IEditController* Vst3Plugin::GetController() const
{
    return mLoader->GetController();
}

std::string Vst3Plugin::GetComponentStatePath() const
{
    return mStateFolder + "/" + kComponentStateFile;
}

std::string Vst3Plugin::GetControllerStatePath() const
{
    return mStateFolder + "/" + kControllerStateFile;
}

// Returns true only when the handler was accepted and the connection made. A refused handler skips
// Connect, yet the states are still restored; problems with them are logged and do not change the
// result.
bool Vst3Plugin::InitController()
{
    if (!IsValid())
        return false;
    bool ok = false;
    if (GetController()->setComponentHandler(mHandler) == kResultOk)
        ok = GetInstance().Connect();
    RestoreStates();
    // The handler gets its controller only now, after the restore has finished calling into the
    // plug-in.
    mHandler->SetController(GetController());
    return ok;
}

void Vst3Plugin::RestoreStates()
{
    const std::string controllerPath = GetControllerStatePath();
    const std::string componentPath = GetComponentStatePath();
    const bool controllerFound = CanOpen(controllerPath);
    if (!controllerFound)
        Log()->Log(kLogExit, CLog::kError, "Failed to find ", controllerPath);
    const bool componentFound = CanOpen(componentPath);
    if (!componentFound)
        Log()->Log(kLogExit, CLog::kError, "Failed to find ", componentPath);

    IComponent* component = GetInstance().GetComponent();
    IEditController* controller = GetController();
    std::vector<char> bytes;
    // The two files count only as a pair: if one is missing, the other is not used either. The
    // component then keeps its current state, and the controller receives a copy of it so that
    // both start from the same values.
    if (!controllerFound || !componentFound)
    {
        Log()->Log(kLogExit, CLog::kNotice, "No states files recorded");
        if (StateOf(component, false, bytes))
        {
            MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
            controller->setComponentState(&stream);
        }
        return;
    }
    if (ReadStateFile(componentPath, bytes))
    {
        // The stream works directly on the memory of bytes without owning it, so it must be gone
        // before bytes is filled again for the controller's file.
        MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
        CheckResult(component->setState(&stream),
                    "mProcessor->setState(&stream_p) == Steinberg::kResultOk");
        // The component has read the stream forward; without the rewind the controller would start
        // where the component stopped. The controller needs the component's state first and its
        // own state afterwards.
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        CheckResult(controller->setComponentState(&stream),
                    "Steinberg::kResultOk== mController->setComponentState(&stream_p)");
    }
    if (ReadStateFile(controllerPath, bytes))
    {
        MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
        CheckResult(controller->setState(&stream),
                    "Steinberg::kResultOk== mController->setState(&stream_c)");
    }
}

void Vst3Plugin::SaveStates()
{
    const std::string controllerPath = GetControllerStatePath();
    const std::string componentPath = GetComponentStatePath();
    Log()->Log(kLogExit, CLog::kNotice, "ControllerStateFile = ", controllerPath);
    Log()->Log(kLogExit, CLog::kNotice, "ProcessorStateFile = ", componentPath);
    std::vector<char> component;
    std::vector<char> controller;
    std::string error;
    // This runs inside the destructor, where an escaping exception would end the program. Both
    // states are collected before anything is written, so a refusal by either half leaves the
    // files alone. An empty error string at the end means success.
    try
    {
        if (!StateOf(GetInstance().GetComponent(), false, component))
            error = "the component refused getState";
        else if (!StateOf(GetController(), true, controller))
            error = "the controller refused getState";
        else
            WriteStatePair(componentPath, component, controllerPath, controller, error);
    }
    catch (const std::exception& exception)
    {
        error = exception.what();
    }
    catch (...)
    {
        error = "unknown exception";
    }
    if (error.empty())
        Log()->Log(kLogExit, CLog::kNotice, "save succeeded");
    else
        Log()->Log(kLogExit, CLog::kError, "save failed: ", error);
}

void Vst3Plugin::SetPluginWindow(IPluginWindow* inWindow)
{
    mWindow = inWindow;
    Log()->Log(kLogInit, CLog::kDebug, "In : ", TARNIX3_LOCATED);
    if (mWindow == nullptr)
        return;
    // createView hands over a reference, which owned adopts without adding another.
    if (IEditController* controller = GetController())
        mView = owned(controller->createView(kViewName));
    if (mView && mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        Log()->Log(kLogInit, CLog::kError, "HOST the editor view cannot embed in an X11 window");
        mView = nullptr;
    }
    if (mView)
    {
        // The window gets its size before the view is embedded. The frame is set before attached,
        // so the view can already ask for a resize or for the run loop during that call.
        SizeWindowToView(false);
        mView->setFrame(this);
        Log()->Log(kLogInit, CLog::kDebug, "In : ", TARNIX3_LOCATED, " Attach View");
        const auto windowId = static_cast<uintptr_t>(mWindow->GetNativeWindowId());
        // A view that refuses stays in mView with mViewAttached false; DetachView then clears its
        // frame but does not call removed.
        mViewAttached = mView->attached(reinterpret_cast<void*>(windowId),
                                        kPlatformTypeX11EmbedWindowID) == kResultOk;
        if (!mViewAttached)
            Log()->Log(kLogInit, CLog::kError, "HOST the editor view refused its window");
        // Attaching may have changed the view's size. If the view resized through resizeView
        // meanwhile, mWindowHeight already holds the new height and the window is not centred
        // again.
        SizeWindowToView(true);
    }
    Log()->Log(kLogInit, CLog::kDebug, "In : ", TARNIX3_LOCATED, " set view visible");
    // Reached without a view too, so the window appears even when there is no editor to show.
    mWindow->ShowWithPlugin(this);
}

void Vst3Plugin::SizeWindowToView(bool inOnlyWhenHeightChanged)
{
    ViewRect rect;
    if (mView->getSize(&rect) != kResultOk)
        return;
    const WindowSize size =
        ViewToWindowSize(rect.left, rect.top, rect.right, rect.bottom,
                         mWindow->GetClientTitleBarHeight(), mWindow->GetDisplayScale());
    if (inOnlyWhenHeightChanged && size.mHeight == mWindowHeight)
        return;
    mWindowHeight = size.mHeight;
    mWindow->CentreWithSize(size.mWidth, size.mHeight);
}

void Vst3Plugin::DetachView()
{
    mWindow = nullptr;  // going: later size requests of the view are refused
    if (!mView)
        return;
    if (mViewAttached)
    {
        // Cleared before the call, so removed is called once for each successful attach.
        mViewAttached = false;
        CheckResult(mView->removed(), "Steinberg::kResultOk == mView->removed()");
    }
    mView->setFrame(nullptr);
}

tresult PLUGIN_API Vst3Plugin::resizeView(IPlugView* view, ViewRect* newSize)
{
    // Moving the window or calling onSize can make the view ask again; the nested request is
    // answered with success and changes nothing, which stops the recursion.
    if (mResizing)
        return kResultOk;
    if (view == nullptr || newSize == nullptr || mWindow == nullptr)
        return kInvalidArgument;
    const WindowSize size =
        ViewToWindowSize(newSize->left, newSize->top, newSize->right, newSize->bottom,
                         mWindow->GetClientTitleBarHeight(), mWindow->GetDisplayScale());
    mResizing = true;
    mWindow->SetWindowSize(size.mWidth, size.mHeight);
    mWindowHeight = size.mHeight;
    // The view gets its own unscaled rectangle. With a 900 x 600 request, scale 1.5 and no title
    // bar, the window becomes 600 x 400 while onSize still receives 900 x 600.
    view->onSize(newSize);
    mResizing = false;
    return kResultOk;
}

void Vst3Plugin::SendMidiCC(uint8_t inChannel, uint8_t inController, float inValue)
{
    if (!mMidiMapping)
    {
        mReports.Note(AudioReport::kNoMidiMapping);
        return;
    }
    ParamID id = 0;
    // The assignment is looked up on event bus 0. An unmapped controller is normal and is not
    // reported.
    if (mMidiMapping->getMidiControllerAssignment(0, inChannel, inController, id) != kResultOk)
        return;  // not mapped
    mReports.NoteMidiControllerSent(inController, inChannel, inValue, id);
    // A value outside 0 to 1 is reported but still passed on unchanged.
    if (inValue < 0.0f || inValue > 1.0f)
        mReports.Note(AudioReport::kOutOfRangeValue, id);
    mHandler->AddAudioThreadEdit(id, static_cast<double>(inValue));
    // A full table loses only the value meant for the editor; the handler already has the edit.
    if (!mGuiValues.Push(id, static_cast<double>(inValue)))
        mReports.Note(AudioReport::kGuiValueDropped, id);
}

IParameterChanges* Vst3Plugin::GetInputParameterChanges()
{
    // Starts as true and is lowered by Exchange when it could not swap. That is noted, and the
    // returned changes are passed on either way.
    bool exchanged = true;
    IParameterChanges* changes = mHandler->Exchange(&exchanged);
    if (!exchanged)
        mReports.Note(AudioReport::kBusyExchange);
    return changes;
}

int Vst3Plugin::DrainGuiValues(int inMaxCount)
{
    // Asked every 10 ms: a plug-in without a controller is told once, at the start.
    IEditController* controller = GetInstance().GetController();
    if (controller == nullptr)
        return 0;
    // Drain calls the lambda before it returns, so the captured pointer is used only during this
    // call.
    return mGuiValues.Drain(inMaxCount, [controller](ParamID inId, double inValue) {
        controller->setParamNormalized(inId, inValue);
    });
}

tresult Vst3Plugin::OpenAboutBox()
{
    FUnknownPtr<IEditController2> controller(GetController());
    if (!controller)
        return kNoInterface;
    // The argument is onlyCheck: false opens the box, true would only ask whether there is one.
    return controller->openAboutBox(false);
}

// The run loop is a separate object that answers for itself, so the reference handed out counts on
// it and not on this plug-in. Without a run loop the request ends as an unknown interface, with
// *obj set to null.
tresult PLUGIN_API Vst3Plugin::queryInterface(const TUID queried, void** obj)
{
    QUERY_INTERFACE(queried, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(queried, obj, IPlugFrame::iid, IPlugFrame)
    // The program's run loop, for a view on Linux.
    if (mRunLoop != nullptr && FUnknownPrivate::iidEqual(queried, Linux::IRunLoop::iid))
        return mRunLoop->queryInterface(queried, obj);
    *obj = nullptr;
    return kNoInterface;
}

IMPLEMENT_REFCOUNT(Vst3Plugin)

}  // namespace Standalone
}  // namespace Meridane
