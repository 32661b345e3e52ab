// BaseController: construction, life cycle and the process-wide bookkeeping.
#include "wrapperlib/Controller/BaseController.h"

#include "basictools/StringTools.h"
#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/Preset/FactoryPresetInstall.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Controller/IControllerView.h"
#include "wrapperlib/Controller/ParamValueTexts.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Shared/UserDataFolder.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// What MultiThreadLoader::Load answers for a description that could not be parsed.
constexpr int kLoadFailed = 3;

// The file name of the preset library database in the presets root folder.
constexpr const char* kPresetDatabaseFile = "db.db3";

// A stand-in when a factory is empty or gives nothing.
template <typename Interface, typename Factory, typename Fallback>
std::unique_ptr<Interface> Create(const Factory& inFactory, BaseController& ioController,
                                  Fallback inFallback)
{
    std::unique_ptr<Interface> made;
    if (inFactory)
        made = inFactory(ioController);
    return made != nullptr ? std::move(made) : inFallback();
}

// How often the host's run loop lets the controller's waiting calls to the host go.
constexpr Steinberg::Linux::TimerInterval kHostCallTimerMs = 20;

// The host's run loop tick that delivers the controller's waiting calls to the host. Told to
// stop (Stop) before the controller lets go of it; the host may keep it a little longer.
class HostCallTimer : public Steinberg::Linux::ITimerHandler
{
public:
    explicit HostCallTimer(BaseController* inController) : mController(inController) {}
    virtual ~HostCallTimer() = default;
    HostCallTimer(const HostCallTimer&) = delete;
    HostCallTimer& operator=(const HostCallTimer&) = delete;

    void PLUGIN_API onTimer() override
    {
        if (mController != nullptr)
            mController->DeliverHostCalls();
    }
    // The host's UI thread, like onTimer.
    void Stop() { mController = nullptr; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid,
                                                 void** outObj) override
    {
        QUERY_INTERFACE(inIid, outObj, Steinberg::FUnknown::iid, Steinberg::Linux::ITimerHandler)
        QUERY_INTERFACE(inIid, outObj, Steinberg::Linux::ITimerHandler::iid,
                        Steinberg::Linux::ITimerHandler)
        *outObj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefs; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        const Steinberg::uint32 left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    BaseController* mController;
    std::atomic<Steinberg::uint32> mRefs{1};
};

bool CanOpen(const std::string& inPath)
{
    if (inPath.empty())
        return false;
    std::ifstream file(inPath);
    return file.good();
}

std::string FolderOf(const std::string& inPath)
{
    const std::string path = ReplaceAll(inPath, "\\", "/");
    const std::size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

}  // namespace

Steinberg::FUnknown* BaseController::createInstance(void* /*inContext*/)
{
    try
    {
        return static_cast<Steinberg::Vst::IEditController*>(new BaseController());
    }
    catch (...)
    {
        Logger().Log(kLogInternal, CLog::kError, "could not create instance of controller\n");
    }
    return nullptr;
}

BaseController::BaseController(ControllerServices inServices, const std::string& inBaseName)
    : IParametersModifier(kNbSlots),
      mServices(std::move(inServices)),
      mBaseName(inBaseName),
      mEditorHandoff(std::make_unique<EditorHandoff>()),
      mMessageThread(PluginMessageThread::Acquire())
{
    mParamMappingMgr = Create<IControllerMacroMapping>(mServices.mCreateMacroMapping, *this,
                                                       MakeInactiveMacroMapping);
    mPreferences = Create<IControllerPreferences>(mServices.mCreatePreferences, *this,
                                                  MakeInactivePreferences);
    mOutputMidiManager =
        Create<IControllerOutputMidi>(mServices.mCreateOutputMidi, *this, MakeInactiveOutputMidi);

    Logger().Log(kLogInit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION, static_cast<void*>(this));
    FirstCtorLastDtor::FirstCtor();
    DeriveDescriptionPaths();
}

BaseController::~BaseController()
{
    const int users = FirstCtorLastDtor::GetId();
    Logger().Log(kLogExit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION, static_cast<void*>(this),
                 " FirstCtorLastDtor::Id ", users);
    MERIDANE_LOG_ASSERT(mPlugView == nullptr, kLogInternal, "");
    mEditorSideAlive->store(false);
    // Without terminate the host's run loop may still hold the timer of the calls to the host.
    if (mHostCallTimer != nullptr)
    {
        mHostCallLoop->unregisterTimer(mHostCallTimer);
        static_cast<HostCallTimer*>(mHostCallTimer.get())->Stop();
    }
    // Without terminate a change may still be running on the message thread: what the message
    // thread reaches (the listener, the preset managers and their notifications) goes there,
    // between two changes.
    StopStateSyncWait();
    StopPendingProgram();
    StopProgramNamesCheck();
    RunOnMessageThread("~BaseController", kNoPatienceLimit, [this] {
        if (mMessageListener != nullptr)
            mMessageListener->Detach();
    });
    // The GUI goes on the calling thread (JUCE's message thread), once no change reaches it
    // from the message thread, and before what its widgets read.
    DestroyGui();
    RunOnMessageThread("~BaseController", kNoPatienceLimit, [this] {
        mValueTexts.reset();
        mPresetManager.reset();
        mStatePresetManager.reset();
    });

    // Everything that may still log goes before the log user is released: the last user of
    // the process destroys the log. The flush thread is the log's own business (the last user
    // stops it), so the other instances keep their output.
    mMessageListener.reset();
    for (auto& list : mSlotInternalParameters)
        list.clear();
    for (auto& list : mSlotVstParameters)
        list.clear();
    parameters.removeAll();
    mEditorHandoff.reset();
    mParamMappingMgr.reset();
    mPreferences.reset();
    mOutputMidiManager.reset();
    FirstCtorLastDtor::LastDtor("Last Destructor BaseController");
}

void BaseController::DeriveDescriptionPaths()
{
    if (mBaseName.empty())
        mBaseName = RemoveExtension(RemoveLibPrefix(GetFileName(GetDyLibFullPath())));

    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string filename = mBaseName + ".xml";
    std::string folder;
    const bool fileStatus = resources.FindFile(filename, folder, true);
    if (fileStatus)
        mParamXML = folder + filename;
    MERIDANE_LOG_ASSERT(fileStatus, kLogDescription, "[XML] File not found, unlock and exit.",
                        MERIDANE_WATCH(filename), MERIDANE_WATCH(mParamXML));

    const std::string filename_gui = mBaseName + "_gui.xml";
    folder.clear();
    const bool guiFileStatus = resources.FindFile(filename_gui, folder, true);
    if (guiFileStatus)
        mGUIXML = folder + filename_gui;
    // Without the skin the plug-in plays on, with no editor; the install is broken all the same.
    MERIDANE_LOG_ASSERT(guiFileStatus, kLogDescription, "[XML] File not found, unlock and exit.",
                        MERIDANE_WATCH(filename_gui), MERIDANE_WATCH(mGUIXML));
}

void BaseController::SetMessageThread(std::shared_ptr<IMessageThread> inThread)
{
    if (inThread != nullptr)
        mMessageThread = std::move(inThread);
}

Steinberg::tresult PLUGIN_API BaseController::initialize(Steinberg::FUnknown* inContext)
{
    Logger().Log(kLogInit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    Logger().Log(kLogDescription, CLog::kNotice, "VST3 64 bits");
    // The host initializes on its UI thread: the thread the controller calls the host on.
    mHostCalls.SetUiThread();
    // The UI library's users are counted on the host's thread, where its hooks belong; the rest
    // of the start runs on the message thread, where everything it starts will run.
    RegisterJuceGui(this);
    Steinberg::tresult result = Steinberg::kResultFalse;
    RunOnMessageThread("Meridane::WrapperLib::BaseController::initialize", kNoPatienceLimit, [&] {
        try
        {
            // A listener left by an earlier initialize goes; its undelivered messages with it.
            if (mMessageListener != nullptr)
                mMessageListener->Detach();
            mMessageListener = std::make_shared<BaseControllerMessageListener>(this);

            result = EditControllerEx1::initialize(inContext);
            if (result == Steinberg::kResultOk)
                result = InitializeSteps();
        }
        catch (const std::exception& exception)
        {
            MERIDANE_LOG_ASSERT(false, kLogInternal, exception.what());
            result = Steinberg::kResultFalse;
        }
        catch (...)
        {
            MERIDANE_LOG_ASSERT(false, kLogInternal, "");
            result = Steinberg::kResultFalse;
        }
    });
    // JUCE's own loop (its posted messages, windows) turns on the host's thread when the host
    // context lends a run loop; the controller's code and timers stay on the message thread.
    if (result == Steinberg::kResultOk)
    {
        Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop> runLoop(inContext);
        mJuceLoop = JuceRunLoopBridge::Attach(runLoop);
        if (runLoop)
        {
            Steinberg::IPtr<Steinberg::Linux::ITimerHandler> timer(new HostCallTimer(this), false);
            if (runLoop->registerTimer(timer, kHostCallTimerMs) == Steinberg::kResultOk)
            {
                mHostCallLoop = runLoop;
                mHostCallTimer = timer;
            }
            else
            {
                Logger().Log(kLogInit, CLog::kWarning,
                             "the host's run loop refused a timer: calls to the host made off its "
                             "thread wait for its next call");
            }
        }
    }
    return result;
}

Steinberg::tresult BaseController::InitializeSteps()
{
    if (mParamXML.empty())
    {
        Logger().Log(kLogInit, CLog::kError, "no instrument description for ", mBaseName);
        return Steinberg::kResultFalse;
    }
    ContentLoader loader(0);
    if (loader.Load(mParamXML) == kLoadFailed)
        return Steinberg::kResultFalse;

    CreateAndAddAllParameters(0, 0);
    AddUnitsAndProgramList();

    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string resourcesFolder = FolderOf(mParamXML);
    Logger().Log(kLogDescription, CLog::kNotice, "Set Resources Folder to : ", resourcesFolder);
    resources.SetResourcesFolder(resourcesFolder);
    mResourcesFolder = resources.GetResourcesFolder();
    // The per-user folder lives under the user's data folder, never beside the (read-only)
    // resources; the processor reads the same files.
    const std::string userTmp = GetUserTmpFolder();
    std::error_code error;
    if (!userTmp.empty())
        std::filesystem::create_directories(userTmp, error);
    if (error)
        Logger().Log(kLogInit, CLog::kWarning, "could not create ", userTmp, ": ", error.message());
    AddPresetPlayerResourcePaths();

    mPresetManager = Create<IControllerPresetManager>(mServices.mCreatePresetManager, *this,
                                                      MakeInactivePresetManager);
    InitPresetDatabase();

    LoadStartupMidiConfigs(*this, mResourcesFolder);

    mParamMappingMgr->Initialize(mPresetManager.get());
    mParamMappingMgr->LoadSlot(0, JuceMeridaneLib::GetInstrumentIndexFromFullName(
                                      mSlotInstruments[0]));

    // The start-up preset comes in as a state does: its saved-in-state values, then the preset
    // made current on slot 0.
    JuceMeridaneLib::PresetData startup;
    if (mPresetManager->ReadStartupPreset(startup))
    {
        Logger().Log(kLogDescription, CLog::kNotice, "[Controller] Preset Initialization");
        setStateFromPresetData(startup, true);
        mPresetManager->SetBrowserRefreshNeeded(true);
        mPresetManager->SetBrowserPlaylistMode(true);
    }

    if (mServices.mCreateValueTexts)
        mValueTexts = mServices.mCreateValueTexts(*this);

    if (FindParam(kParamIdMidiAssignmentChanged) == nullptr)
    {
        Logger().Log(kLogInternal, CLog::kError,
                     "The parameter kParamIdMidiAssignmentChanged could not be retrieved. "
                     "param file = ",
                     mParamXML);
        return Steinberg::kResultFalse;
    }

    uint8_t bytes[JuceMeridaneLib::MidiAssignmentChange::kSize];
    JuceMeridaneLib::MidiAssignmentChange(-1, -1, -1, false).ToBytes(bytes);
    ParamValue noChange;
    noChange.SetData(bytes, static_cast<int32_t>(sizeof(bytes)));
    DispatchParamMessage(kParamMessageSetFromX, kSenderController, kParamIdMidiAssignmentChanged,
                         noChange);

    mPreferences->LoadAndApply();
    for (ParamID id : GetListenedParamIds())
        if (BaseParameter* param = FindParam(id))
            param->AddListener(this);
    LoadHardwareControllers();
    mPresetManager->ResetEngineLoading();
    SetInitialized(true);
    StartProgramNamesCheck();
    return Steinberg::kResultOk;
}

std::vector<ParamID> BaseController::GetListenedParamIds() const
{
    static constexpr uint32_t kBlockSizes[] = {128, 128, 2, 3};
    std::vector<ParamID> ids;
    for (uint32_t key = 0; key < kNbKnownInternalParams; ++key)
    {
        int32_t id = -1;
        if (!GetKnownInternalParamId(key, id, 0))
            continue;
        const uint32_t count = key < 4 ? kBlockSizes[key] : 1;
        for (uint32_t i = 0; i < count; ++i)
            ids.push_back(static_cast<ParamID>(id) + i);
    }
    ids.push_back(kParamIdMidiAssign);
    // A new MIDI channel moves every controller assignment: the host asks for them again.
    ids.push_back(kParamIdMidiChannel);
    return ids;
}

void BaseController::LoadHardwareControllers()
{
    const std::string path =
        JuceMeridaneLib::MidiConfigFiles::ControllersFilePath(mResourcesFolder);
    if (!CanOpen(path))
        return;
    LoadMIDIConfigsWithParamNames(path, [this](const std::string& inName) {
        return static_cast<unsigned int>(GetSlot0ParamIdByName(inName));
    });
    mOutputMidiManager->LoadMIDIControllers(path, GetInstrumentParamDesc(0));
    mOutputMidiManager->Attach(*this);
    const std::string connected = mOutputMidiManager->FindConnectedController();
    if (!connected.empty())
        SelectMidiControllerItem(connected, kSenderController);
}

bool BaseController::InitPresetDatabase()
{
    XmlDocument document;
    std::string buffer;
    XmlNode* root = nullptr;
    try
    {
        root = mGUIXML.empty() ? nullptr : LoadXmlRootNode(mGUIXML, document, buffer);
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogInit, CLog::kError,
                     "GUI XML file not readable for database initialization ", mGUIXML, " : ",
                     exception.what());
        return false;
    }
    if (root == nullptr)
    {
        Logger().Log(kLogInit, CLog::kError, "GUI XML file not found for database initialization ",
                     mGUIXML);
        return false;
    }

    const std::string presetsRoot = mPresetManager->GetPresetsRootFolder();
    // The library indexes the factory pack like any pack: it is installed under the root first,
    // whichever of processor and controller starts first.
    if (!presetsRoot.empty())
        JuceMeridaneLib::InstallFactoryPresets(JuceMeridaneLib::GetShippedFactoryPresetsFolder(
                                                   mResourcesFolder),
                                               presetsRoot);
    const std::string database = presetsRoot + "/" + kPresetDatabaseFile;
    std::vector<std::string> instruments;
    std::string multiInstrument;
    const XmlNode* element = root->first_node("database");
    const XmlAttribute* names =
        element != nullptr ? element->first_attribute("instruments") : nullptr;
    if (names != nullptr)
        SplitString(AttributeValue(*names), instruments, ",", true);
    else
        instruments.push_back(
            JuceMeridaneLib::GetInstrumentName(JuceMeridaneLib::GetCurrentInstrumentIndex()));
    if (element != nullptr)
        if (const XmlAttribute* multi = element->first_attribute("multi-instrument"))
            multiInstrument = AttributeValue(*multi);
    mPresetManager->CreatePresetBrowserController(database, instruments, multiInstrument);
    return true;
}

Steinberg::tresult PLUGIN_API BaseController::connect(Steinberg::Vst::IConnectionPoint* inOther)
{
    DeliverHostCalls();
    Logger().Log(kLogInit, CLog::kDebug, MERIDANE_LOG_LOCATION, "BaseController connect()\n");
    return EditControllerEx1::connect(inOther);
}

Steinberg::tresult PLUGIN_API BaseController::disconnect(Steinberg::Vst::IConnectionPoint* inOther)
{
    DeliverHostCalls();
    Logger().Log(kLogExit, CLog::kDebug, "BaseController::disconnect()\n");
    return EditControllerEx1::disconnect(inOther);
}

Steinberg::tresult PLUGIN_API BaseController::terminate()
{
    Logger().Log(kLogExit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    bool failed = false;
    Steinberg::tresult result = Steinberg::kResultFalse;
    // The editor is JUCE's and goes here, on the host's UI thread (JUCE's message thread): a
    // view the host did not release (its destruction takes it and the controller's message
    // thread off the host's run loop and clears mPlugView), then the GUI, before the rest runs
    // on the controller's message thread and the UI library's last user takes its shared
    // objects down.
    // The calls to the host that wait are made now; none is made after.
    DeliverHostCalls();
    if (mHostCallTimer != nullptr)
    {
        mHostCallLoop->unregisterTimer(mHostCallTimer);
        static_cast<HostCallTimer*>(mHostCallTimer.get())->Stop();
        mHostCallTimer = nullptr;
        mHostCallLoop = nullptr;
    }
    for (int guard = 0; mPlugView != nullptr && guard < kMaxViewReleases; ++guard)
        if (mPlugView->ReleaseView() == 0)
            break;
    DestroyGui();
    RunOnMessageThread("Meridane::WrapperLib::BaseController::terminate", kNoPatienceLimit, [&] {
        try
        {
            TerminateSteps();
        }
        catch (...)
        {
            Logger().Log(kLogInternal, CLog::kError, "could not terminate");
            failed = true;
        }
        try
        {
            result = EditControllerEx1::terminate();
        }
        catch (...)
        {
            Logger().Log(kLogInternal, CLog::kError, "could not terminate");
            failed = true;
        }
        SetInitialized(false);
    });
    mJuceLoop.reset();
    mHostCalls.SetHandler(nullptr);
    UnregisterJuceGui(this);
    return failed ? Steinberg::kResultFalse : result;
}

void BaseController::TerminateSteps()
{
    for (ParamID id : GetListenedParamIds())
        if (BaseParameter* param = FindParam(id))
            param->RemoveListener(this);
    mOutputMidiManager->Detach(*this);
    mParamMappingMgr->Terminate();

    if (!mResourcesFolder.empty())
    {
        const std::string path = GetUserMidiConfigFile();
        if (!path.empty())
            SaveMIDIConfigs(path, "");
    }
    mPreferences->SaveAllParameters();
    StopStateSyncWait();
    StopPendingProgram();
    StopProgramNamesCheck();
    mValueTexts.reset();
    mPresetManager.reset();
    mStatePresetManager.reset();
    for (auto& list : mSlotInternalParameters)
        list.clear();
    mSlotVstParameters[1].clear();
    mSlotVstParameters[2].clear();
    // Changes still on their way find no controller any more: they are dropped.
    if (mMessageListener != nullptr)
        mMessageListener->Detach();
    mMessageListener.reset();
    Logger().Log(kLogExit, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
}

Steinberg::tresult PLUGIN_API BaseController::openHelp(Steinberg::TBool /*inOnlyCheck*/)
{
    DeliverHostCalls();
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API BaseController::openAboutBox(Steinberg::TBool inOnlyCheck)
{
    DeliverHostCalls();
    if (mPlugView != nullptr && !inOnlyCheck)
        mPlugView->OpenAboutBox();
    return Steinberg::kResultOk;
}

void BaseController::ShowParamMidiAssignDialog(ParamID inId,
                                               JuceMeridaneLib::SmartComponent* inComponent)
{
    if (mPlugView != nullptr)
        mPlugView->ShowParamMidiAssignDialog(inId, inComponent);
}

void BaseController::HideParamMidiAssignDialog()
{
    RunOnEditorThread([this] {
        if (mPlugView != nullptr)
            mPlugView->HideParamMidiAssignDialog();
    });
}

void BaseController::OnGuiValueChanged(ParamID inId, JuceMeridaneLib::SmartComponent* inComponent)
{
    if (mPlugView != nullptr)
        mPlugView->OnGuiValueChanged(inId, inComponent);
}

void BaseController::OnGuiBeginEdit(ParamID inId, JuceMeridaneLib::SmartComponent* inComponent)
{
    if (mPlugView != nullptr)
        mPlugView->OnGuiBeginEdit(inId, inComponent);
}

void BaseController::OnGuiEndEdit(ParamID inId, JuceMeridaneLib::SmartComponent* inComponent)
{
    if (mPlugView != nullptr)
        mPlugView->OnGuiEndEdit(inId, inComponent);
}

bool BaseController::GetPreference(const std::string& inName, float& outValue)
{
    return mPreferences->GetPreference(inName, outValue);
}

}  // namespace WrapperLib
}  // namespace Meridane
