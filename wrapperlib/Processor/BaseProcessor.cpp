/*
 * Carries a VST3 audio processor through its life, from construction to terminate, with a periodic
 * tick in between. The constructor locates the product's description files; initialize loads them,
 * builds the engine manager, mixer and process data manager, applies a first preset and starts the
 * timer. The host entry points that change this state take mHostCallMutex, then hand over to an
 * inner method and turn exceptions into kResultFalse. The tick only tries that mutex and gives up
 * when a host call holds it. Changes to the engines also need the slot guard, LockSlots and
 * UnlockSlots, which keeps them apart from a running audio block.
 */
#include "wrapperlib/Processor/BaseProcessor.h"

#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "wrapperlib/Constants/ParamNames.h"
#include "wrapperlib/Constants/PluginClassIds.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Params/InternalParamValues.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/IInitialPresetSource.h"
#include "wrapperlib/Processor/PlaylistInitialPreset.h"
#include "wrapperlib/Processor/ProcessDataManager.h"
#include "wrapperlib/Shared/CreateInstanceOrLog.h"
#include "wrapperlib/Shared/UserDataFolder.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <filesystem>
#include <system_error>
#include <thread>

namespace Meridane {
namespace WrapperLib {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// The module's product name: its file name without a "lib" prefix and extension.
std::string ModuleProductName()
{
    // The result is also the stem of the description files: a module named libSynth.so looks for
    // Synth.xml and Synth_gui.xml.
    return RemoveExtension(RemoveLibPrefix(GetFileName(GetDyLibFullPath())));
}

// A bus name as the SDK wants it, from an ASCII text.
struct BusName
{
    // 128 is the capacity of String128 in characters. The object holds the text itself, so a
    // temporary BusName lives until the end of the add-bus call that reads it.
    explicit BusName(const char* inText) { UString(mText, 128).fromAscii(inText); }
    String128 mText = {};
};

bool HasTwoSpeakers(SpeakerArrangement inArrangement)
{
    // Counts speakers only, so any layout of two passes, not just kStereo.
    return SpeakerArr::getChannelCount(inArrangement) == 2;
}

}  // namespace

// --- Construction and destruction -------------------------------------------------------------

BaseProcessor::BaseProcessor() : IParametersModifier(kDefaultNbSlots)
{
    Construct(ModuleProductName());
}

BaseProcessor::BaseProcessor(const std::string& inProductName)
    : IParametersModifier(kDefaultNbSlots)
{
    Construct(inProductName);
}

void BaseProcessor::Construct(const std::string& inProductName)
{
    // Must come before the first resize: growth up to kMaxSlots then never reallocates. A slot
    // count above kMaxSlots would break that.
    mVstParamValues.reserve(PlugInsManager::kMaxSlots);
    mInternalParamValues.reserve(PlugInsManager::kMaxSlots);
    // Only stored here and called in StartTimer, so a source set before initialize replaces this
    // one without the plug-in's message thread being acquired.
    mMessageThreadSource = [] {
        return std::shared_ptr<IMessageThread>(PluginMessageThread::Acquire());
    };

    Log().Log(kLogInit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION, this);
    // Paired with LastDtor at the end of the destructor; the calls must stay balanced, one each
    // per instance.
    FirstCtorLastDtor::FirstCtor();
    // Tells the host which class to create as the edit controller of this processor.
    setControllerClass(kVst3ControllerUID);

    mProductName = inProductName;
    FindProductDescription(".xml", "filename", "mParamXML", mParamXML, CLog::kError);
    // Without the skin the plug-in plays on, with no editor: a warning.
    FindProductDescription("_gui.xml", "filename_gui", "mGUIXML", mGUIXML, CLog::kWarning);

    ResizeSlotStorage(1);
    Log().Log(kLogInit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION, this);
}

void BaseProcessor::FindProductDescription(const std::string& inSuffix, const char* inFileWatch,
                                           const char* inMemberWatch, std::string& outPath,
                                           int inMissingLevel)
{
    const std::string fileName = mProductName + inSuffix;
    std::string folder;
    // Folder and file name are joined without a separator, so the folder has to come back with its
    // trailing one. On a miss outPath keeps its old value and construction goes on after the log
    // line.
    if (CSingleton<Resources>::GetInstance()->FindFile(fileName, folder, true))
    {
        outPath = folder + fileName;
        return;
    }
    Log().Log(kLogDescription, inMissingLevel, "assert fail  => ", "fileStatus", "\n",
              "at file : ", __FILE__, " +", __LINE__, "\n",
              "[XML] File not found, unlock and exit.", MakeLogWatch(inFileWatch, fileName),
              MakeLogWatch(inMemberWatch, outPath));
}

BaseProcessor::~BaseProcessor()
{
    // First, because the tick's callback holds this and uses the process data manager released
    // below.
    StopTimer();
    const int users = FirstCtorLastDtor::GetId();
    if (Log().IsEnabled(kLogExit, CLog::kDebug))
        Log().Log(kLogExit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION, this,
                  " FirstCtorLastDtor::Id ", users);
    // The mixer was given a plain pointer to the plug-ins manager, so the manager goes last.
    // Terminate uses the same order; after it these three are already null and the resets do
    // nothing.
    mProcessDataManager.reset();
    mPlugInsMixer.reset();
    mPlugInsManager.reset();
    Log().StopThread();
    FirstCtorLastDtor::LastDtor("Last Destructor BaseProcessor");
}

FUnknown* BaseProcessor::createInstance(void* /*inContext*/)
{
    FUnknown* created = CreateInstanceOrLog<BaseProcessor, IAudioProcessor>(
        kLogParameters, "could not create instance of processor\n");
    // The cast goes through IAudioProcessor because the class reaches FUnknown by more than one
    // base, which makes a direct cast ambiguous. The source is set here since ApplyInitialPreset
    // reads it during initialize; an instance constructed directly has none until it is given one.
    if (created != nullptr)
        static_cast<BaseProcessor*>(static_cast<IAudioProcessor*>(created))
            ->SetInitialPresetSource(std::make_shared<PlaylistInitialPresetSource>());
    return created;
}

void BaseProcessor::SetInitialPresetSource(std::shared_ptr<IInitialPresetSource> inSource)
{
    mInitialPresetSource = std::move(inSource);
}

void BaseProcessor::SetMessageThreadSource(
    std::function<std::shared_ptr<IMessageThread>()> inSource)
{
    mMessageThreadSource = std::move(inSource);
}

void BaseProcessor::SetStateSyncTimeout(std::chrono::milliseconds inTimeout)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    mStateSyncTimeout = inTimeout;
}

// --- initialize / terminate --------------------------------------------------------------------

tresult PLUGIN_API BaseProcessor::initialize(FUnknown* inContext)
{
    // The mutex is recursive, so a host-facing method called again on this thread while initialize
    // runs does not block on itself.
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    try
    {
        return Initialize(inContext);
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogInit, CLog::kError, "exception caught in ", MERIDANE_LOG_LOCATION,
                  " what : ", exception.what());
    }
    catch (...)
    {
        Log().Log(kLogInit, CLog::kError, "unknown exception caught in ", MERIDANE_LOG_LOCATION);
    }
    return kResultFalse;
}

tresult BaseProcessor::Initialize(FUnknown* inContext)
{
    Log().Log(kLogInit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    // A failure of the base class does not stop the steps below; it is kept and only counts in the
    // result at the end.
    const bool baseOk = AudioEffect::initialize(inContext) == kResultOk;

    addAudioOutput(BusName("Stereo Out").mText, SpeakerArr::kStereo, kMain,
                   BusInfo::kDefaultActive);
    addEventInput(BusName("Midi In").mText, 0, kMain, BusInfo::kDefaultActive);

    {
        ContentLoader loader(0);
        // Only kLoadFailed ends here, before any engine object or the timer exists; every other
        // result goes on. The inner block destroys the loader before the next steps.
        if (loader.Load(mParamXML) == MultiThreadLoader::kLoadFailed)
            return kResultFalse;
    }

    Resources& resources = *CSingleton<Resources>::GetInstance();
    // The Resources object is a singleton, so a folder already set is kept and not replaced by
    // this instance's.
    if (!resources.HasResourcesFolder())
    {
        const std::string folder = GetParentFolder(mParamXML);
        Log().Log(kLogDescription, CLog::kNotice, "Processor : Set Resources Folder to : ", folder);
        resources.SetResourcesFolder(folder);
    }
    PrepareUserFolders();
    AddPresetPlayerResourcePaths();

    // Terminate empties both vectors, so a second initialize has to bring slot 0 back before its
    // internal values are set up.
    ResizeSlotStorage(1);
    if (!InitSlotInternalValues(0))
        return kResultFalse;

    mPlugInsManager = std::make_unique<PlugInsManager>();
    mPlugInsMixer = std::make_unique<PlugInsMixer>();
    mProcessDataManager = std::make_unique<ProcessDataManager>();

    // Two separate variables make both calls run even when the first fails. Neither failure
    // returns early: the wiring, the preset and the timer below still follow, and only the result
    // tells the host.
    const bool checked = mPlugInsManager->CheckProcessorDescriptors(this);
    const bool loaded = mPlugInsManager->LoadPlugIns();
    const tresult result = baseOk && checked && loaded ? kResultOk : kResultFalse;

    mProcessDataManager->SetUp(this);
    mPlugInsMixer->SetPlugInsManager(mPlugInsManager.get());
    mPlugInsMixer->SetProcessDataManager(mProcessDataManager.get());

    if (JuceMeridaneLib::GetCurrentInstrumentIndex() != JuceMeridaneLib::kPresetPlayerInstrument)
    {
        // Has to come after LoadPlugIns, since the engine in slot 0 decides whether there is an
        // audio input. An engine reporting zero inputs gets no input bus, and neither does the
        // preset player.
        const PlugInHandler* main =
            mPlugInsManager->GetNbSlots() > 0 ? mPlugInsManager->GetPlugInHandler(0) : nullptr;
        if (main != nullptr && main->GetInfo().mInputsNb != 0)
            addAudioInput(BusName("Stereo In").mText, SpeakerArr::kStereo, kMain,
                          BusInfo::kDefaultActive);
    }

    // The real slot count is known only now. The storage must have grown before the initial preset
    // is applied, as a preset can carry values for the extra slots.
    ResizeSlotStorage(mPlugInsManager->GetNbSlots());
    LoadMidiConfigurations();
    SetInitialized(true);
    ApplyInitialPreset();
    // Last, so that the first tick finds the managers in place and the preset applied.
    StartTimer();

    Log().Log(kLogInit, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
    return result;
}

void BaseProcessor::PrepareUserFolders()
{
    // The per-user folder lives under the user's data folder, never beside the (read-only)
    // resources.
    const std::string tmp = GetUserTmpFolder();
    if (tmp.empty())
        return;
    std::error_code error;
    if (std::filesystem::is_directory(tmp, error))
        return;
    // Creates missing parent folders too. The overloads with an error code report a failure
    // through it, so an unwritable disk costs a log line and not the initialization.
    std::filesystem::create_directories(tmp, error);
    if (error)
        Log().Log(kLogInit, CLog::kError, "Cannot create the folder ", tmp, " : ", error.message());
}

void BaseProcessor::LoadMidiConfigurations()
{
    LoadStartupMidiConfigs(*this, CSingleton<Resources>::GetInstance()->GetResourcesFolder());
}

void BaseProcessor::ApplyInitialPreset()
{
    // Kept outside the try block so that the handler below can name the preset in its message.
    const std::string name =
        mInitialPresetSource != nullptr ? mInitialPresetSource->InitPlaylistFile() : std::string();
    try
    {
        const std::string folder =
            name.empty() ? std::string() : JuceMeridaneLib::GetPresetsRootFolder();
        JuceMeridaneLib::PresetData preset;
        if (!InitPresetPath(name, folder, preset))
            return;
        Log().Log(kLogDescription, CLog::kNotice, "[Processor] Preset Initialization");
        setStateFromPresetData(preset, true);
    }
    catch (const std::exception& exception)
    {
        // A damaged initial preset must not stop the instance: it starts with its defaults.
        Log().Log(kLogInit, CLog::kError, "[Processor] The initial preset ", name,
                  " cannot be read: ", exception.what());
    }
}

tresult PLUGIN_API BaseProcessor::terminate()
{
    StopTimer();
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    try
    {
        return Terminate();
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogExit, CLog::kError, "exception caught in ", MERIDANE_LOG_LOCATION,
                  " what : ", exception.what());
    }
    catch (...)
    {
        Log().Log(kLogExit, CLog::kError, "unknown exception caught in ", MERIDANE_LOG_LOCATION);
    }
    return kResultFalse;
}

tresult BaseProcessor::Terminate()
{
    Log().Log(kLogExit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    // Cleared before anything is taken down, so that nobody who asks takes a half-released
    // instance for a ready one.
    SetInitialized(false);
    // Remembered because LockSlots takes back its own raise when it fails; calling UnlockSlots
    // then would lower the guard once too often.
    const bool guarded = LockSlots();
    mInternalParamValues.clear();
    mVstParamValues.clear();
    mProcessDataManager.reset();
    mPlugInsMixer.reset();
    mPlugInsManager.reset();
    if (guarded)
        UnlockSlots();
    const tresult result = AudioEffect::terminate();
    Log().Log(kLogExit, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
    return result;
}

void BaseProcessor::ResizeSlotStorage(uint32_t inNbSlots)
{
    // The vectors keep their reserved capacity, so the audio thread never sees them move.
    mVstParamValues.resize(inNbSlots);
    // Existing slots keep their objects and their values: going from 1 to 3 adds two. A plain
    // resize would add null pointers instead of new InternalParamValues.
    while (mInternalParamValues.size() > inNbSlots)
        mInternalParamValues.pop_back();
    while (mInternalParamValues.size() < inNbSlots)
        mInternalParamValues.push_back(std::make_unique<InternalParamValues>());
}

// --- The 20 ms tick ----------------------------------------------------------------------------

void BaseProcessor::StartTimer()
{
    // A second call while a timer runs does nothing, and without a source the processor simply has
    // no tick.
    if (mTimerId != IMessageThread::kNoTimer || !mMessageThreadSource)
        return;
    // The shared pointer is held for as long as the timer runs and is let go in StopTimer.
    mMessageThread = mMessageThreadSource();
    if (mMessageThread == nullptr)
        return;
    mTimerId = mMessageThread->StartTimer(ProcessDataManager::kTimerIntervalMs,
                                          [this] { RunTimerTick(); });
}

void BaseProcessor::StopTimer()
{
    // Called without the host-call lock: a tick waiting for the lock ends at once (it only
    // tries it), so stopping never waits on a tick that waits on us.
    if (mMessageThread != nullptr && mTimerId != IMessageThread::kNoTimer)
        mMessageThread->StopTimer(mTimerId);
    // Clearing the id makes a second call harmless, which happens when the destructor follows
    // terminate.
    mTimerId = IMessageThread::kNoTimer;
    mMessageThread.reset();
}

void BaseProcessor::RunTimerTick()
{
    // A tick that meets a host call on another thread is dropped, not delayed; the next one picks
    // up the work.
    std::unique_lock<std::recursive_mutex> lock(mHostCallMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    try
    {
        CheckStateSyncTimeout();
        if (mProcessDataManager != nullptr)
            mProcessDataManager->timerCallback();
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogMessage, CLog::kError,
                  "exception in the processor's timer : ", exception.what());
    }
    catch (...)
    {
        Log().Log(kLogMessage, CLog::kError, "exception in the processor's timer");
    }
}

// --- Slot guard --------------------------------------------------------------------------------

bool BaseProcessor::LockSlots()
{
    // Paired with ProcessAudio: it marks the block first and then reads the guard, this side
    // raises the guard first and then reads the mark (both sequentially consistent), so at
    // least one of them sees the other.
    mSlotGuard.fetch_add(1);
    // A steady clock is used so that a change of the system time can neither cut the wait short
    // nor stretch it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlotGuardWaitMs);
    while (mIsProcessing.load())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            // The raise is undone before returning false, or later blocks would go on finding the
            // guard up. A caller that gets false must leave the slots alone and must not call
            // UnlockSlots.
            mSlotGuard.fetch_sub(1);
            Log().Log(
                kLogAudioEngine, CLog::kError,
                "[Processor] a block is still running: the engine slots are left as they are");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BaseProcessor::UnlockSlots()
{
    mSlotGuard.fetch_sub(1);
}

// --- Simple host-facing operations --------------------------------------------------------------

tresult PLUGIN_API BaseProcessor::setBusArrangements(SpeakerArrangement* inInputs, int32 inNbInputs,
                                                     SpeakerArrangement* inOutputs,
                                                     int32 inNbOutputs)
{
    // Only the first bus of each direction is looked at, and a count of zero passes whatever the
    // pointer is. No inputs with one stereo output is accepted; a mono output is refused. Nothing
    // is stored: the base class is not called.
    if (inNbInputs != 0 && (inInputs == nullptr || !HasTwoSpeakers(inInputs[0])))
        return kResultFalse;
    if (inNbOutputs != 0 && (inOutputs == nullptr || !HasTwoSpeakers(inOutputs[0])))
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API BaseProcessor::setupProcessing(ProcessSetup& ioSetup)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    Log().Log(kLogInit, CLog::kNotice, MERIDANE_LOG_LOCATION);
    try
    {
        return SetupProcessing(ioSetup);
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogInit, CLog::kError, "exception caught in ", MERIDANE_LOG_LOCATION,
                  " what : ", exception.what());
    }
    catch (...)
    {
        Log().Log(kLogInit, CLog::kError, "unknown exception caught in ", MERIDANE_LOG_LOCATION);
    }
    return kResultFalse;
}

tresult BaseProcessor::SetupProcessing(ProcessSetup& ioSetup)
{
    // The lines are located at the host's entry point.
    const auto location = [](int inLine) {
        return LogLocation{__FILE__, inLine,
                           "Meridane::WrapperLib::BaseProcessor::setupProcessing"};
    };
    // A failure here is logged and returned at the end, but the mixer still gets the new sample
    // rate.
    const tresult result = AudioEffect::setupProcessing(ioSetup);
    if (result != kResultOk)
        Log().Log(kLogInit, CLog::kError, location(__LINE__),
                  "AudioEffect::setupProcessing failed ");
    if (mPlugInsMixer != nullptr)
    {
        // Under the guard the rate cannot change in the middle of a block.
        if (LockSlots())
        {
            mPlugInsMixer->SetSampleRate(static_cast<float>(ioSetup.sampleRate));
            UnlockSlots();
        }
    }
    else
    {
        Log().Log(kLogInit, CLog::kError, location(__LINE__), "No plugin mixer at this stage ");
    }
    return result;
}

tresult PLUGIN_API BaseProcessor::setProcessing(TBool /*inState*/)
{
    // The state is ignored on purpose of the return alone: held notes are dealt with in setActive.
    return kResultOk;
}

tresult PLUGIN_API BaseProcessor::setActive(TBool inState)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    try
    {
        // A host deactivates for an audio-device change, a rate change, a bypass: the notes
        // held then have no note-off coming, so none may sound on afterwards.
        if (!inState && LockSlots())
        {
            ReleaseAllVoices();
            UnlockSlots();
        }
        return AudioEffect::setActive(inState);
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogInit, CLog::kError, "exception caught in ", MERIDANE_LOG_LOCATION,
                  " what : ", exception.what());
    }
    return kResultFalse;
}

// Expects the slot guard to be held, because it drives the engines and the mixer directly. It ends
// the voices through each engine's panic parameter, then drops the record of played notes, then
// renders one block to nowhere.
void BaseProcessor::ReleaseAllVoices()
{
    if (mPlugInsManager == nullptr)
        return;
    const InstrumentParamDescProxy& proxy = GetParamDescProxy();
    for (uint32_t slot = 0; slot < mPlugInsManager->GetNbSlots(); ++slot)
    {
        PlugInHandler* handler = mPlugInsManager->GetPlugInHandler(slot);
        uint32_t index = 0;
        // The order of the tests matters: the handler and the used slot are checked before the
        // slot's description is asked for. A slot without a panic parameter is passed over.
        if (handler == nullptr || !proxy.IsSlotUsed(slot) ||
            !proxy.GetInstrumentParamDesc(slot).GetParamIndexByName(kPanic, index))
            continue;
        // The engine's own panic ends every voice at once; it is let go again, as a button.
        const ParameterDescriptor& panic = proxy.GetInstrumentParamDesc(slot).GetDescriptor(index);
        for (const float value : {1.0f, 0.0f})
        {
            Processor::ParameterPacket packet;
            // An engine parameter id of -1 means the descriptor is tied to no engine parameter, so
            // no packet is made for it.
            if (panic.mEngineParamId != -1 && handler->CreateParameterPacket(panic, value, packet))
                handler->SetParameter(packet.mId, packet.mValue);
        }
    }
    if (mProcessDataManager != nullptr)
        mProcessDataManager->ForgetPlayedNotes();
    // The engines hand back their output a little late (their fixed blocks): a short silent
    // block takes out what they rendered before, so the first block after a new activation
    // starts from silence.
    if (mPlugInsMixer != nullptr)
    {
        AudioBusBuffers bus;
        bus.numChannels = 2;
        // The output goes to the processor's own buffers, never to the host. Both channels must
        // hold at least kDeactivationFlushFrames samples.
        bus.channelBuffers32 = mDeactivationChannels;
        // A fresh ProcessData has no inputs, events or parameter changes, so this block can start
        // nothing new.
        ProcessData flush;
        flush.numSamples = kDeactivationFlushFrames;
        flush.numOutputs = 1;
        flush.outputs = &bus;
        mPlugInsMixer->Process(flush);
    }
    Log().Log(kLogAudioEngine, CLog::kNotice, "[Processor] deactivated: every voice released");
}

uint32 PLUGIN_API BaseProcessor::getLatencySamples()
{
    // Zero tells the host that it need not compensate any delay.
    return 0;
}

uint32 PLUGIN_API BaseProcessor::getTailSamples()
{
    return kNoTail;
}

tresult PLUGIN_API BaseProcessor::connect(IConnectionPoint* inOther)
{
    // The tick tries the same mutex, so it cannot run on another thread while the peer is being
    // changed.
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    return AudioEffect::connect(inOther);
}

tresult PLUGIN_API BaseProcessor::disconnect(IConnectionPoint* inOther)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    return AudioEffect::disconnect(inOther);
}

// --- IMidiAssignmentManager --------------------------------------------------------------------

bool BaseProcessor::IsAftertouchController(int /*inController*/)
{
    // This answer and the constant ones that follow ignore their arguments, so a true here says
    // nothing about the controller number that was asked for.
    return true;
}

bool BaseProcessor::IsPitchBendController(int /*inController*/)
{
    return true;
}

bool BaseProcessor::CheckMidiConfigDimensions(int /*inNbChannels*/, int /*inNbControllers*/)
{
    return true;
}

bool BaseProcessor::IsMidiLearnOn()
{
    return true;
}

int BaseProcessor::GetMidiLearnParamId()
{
    return 0;
}

int BaseProcessor::GetMidiAssignmentChangedParamId()
{
    return static_cast<int>(kMidiAssignmentChangedParamId);
}

std::string BaseProcessor::GetParamName(int /*inParamId*/)
{
    // The name is empty for every id, so a caller cannot use it to tell parameters apart.
    return {};
}

// --- IProcessDataHost --------------------------------------------------------------------------

bool BaseProcessor::IsControllerConnected()
{
    // The peer is set by connect and cleared by disconnect, so the answer can change during the
    // life of the instance.
    return getPeer() != nullptr;
}

int32_t BaseProcessor::GetStateSyncStep()
{
    // Read atomically and without the host-call mutex, so asking never waits for a host call in
    // progress.
    return mStateSyncStep.load();
}

bool BaseProcessor::IsLoadingState()
{
    return mIsLoadingState.load();
}

uint32_t BaseProcessor::GetNbEngineSlots()
{
    // Zero before initialize has created the manager and again after terminate, so a loop over the
    // slots then does nothing.
    return mPlugInsManager != nullptr ? mPlugInsManager->GetNbSlots() : 0;
}

}  // namespace WrapperLib
}  // namespace Meridane
