// BaseProcessor: the VST3 state (one preset archive) and the state handshake with the
// controller.
#include "wrapperlib/Processor/BaseProcessor.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Presets/PresetParamWrapper.h"
#include "wrapperlib/Processor/ProcessDataManager.h"

#include "pluginterfaces/base/ibstream.h"

#include <chrono>

namespace Meridane {
namespace WrapperLib {

using namespace Steinberg;
using JuceMeridaneLib::PresetData;

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// The host name of the AAX wrapper, whose first state repeats one the processor already has.
constexpr const char* kAaxWrapperHostName = "Meridane AAX Wrapper";

}  // namespace

// --- getState -----------------------------------------------------------------------------------

tresult PLUGIN_API BaseProcessor::getState(IBStream* ioState)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    Log().Log(kLogState, CLog::kInfo, "In : ", MERIDANE_LOG_LOCATION);
    tresult result = kResultFalse;
    try
    {
        result = GetStateUnlocked(ioState);
    }
    catch (...)
    {
        Log().Log(kLogState, CLog::kError, "assert fail  => ", "false", "\n",
                  "at file : ", MERIDANE_LOG_LOCATION, "\n");
        result = kResultFalse;
    }
    Log().Log(kLogState, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
    return result;
}

tresult BaseProcessor::GetStateUnlocked(IBStream* ioState)
{
    if (ioState == nullptr)
        return kResultFalse;
    PresetManager presets(this, nullptr);
    PresetParamWrapper& wrapper = presets.GetWrapper();
    wrapper.SetFilter(PresetParamWrapper::kProcessorStateFilter);
    PresetData preset = wrapper.BuildPresetData(0);
    const uint32_t nbSlots = mPlugInsManager != nullptr ? mPlugInsManager->GetNbSlots() : 0;
    if (nbSlots > 1)
    {
        preset.slotChildren.resize(nbSlots - 1);
        for (uint32_t slot = 1; slot < nbSlots; ++slot)
        {
            const auto index =
                static_cast<uint32_t>(GetParamDescProxy().GetDescriptorIndexForSlot(slot));
            preset.slotChildren[slot - 1].instrument =
                index < static_cast<uint32_t>(kNbInstruments) ? static_cast<int32_t>(index) : 0;
        }
    }
    const bool written =
        PresetManager::WritePresetDataToStream(ioState, preset, [this](const std::string& inName) {
            return PresetManager::DefaultValueOf(*this, inName);
        });
    DumpStateToFile(preset, "debug_getStateProcessor.bin");
    return written ? kResultOk : kResultFalse;
}

// --- setState -----------------------------------------------------------------------------------

tresult PLUGIN_API BaseProcessor::setState(IBStream* inState)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    Log().Log(kLogState, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    tresult result = kResultFalse;
    try
    {
        result = SetStateUnlocked(inState);
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogState, CLog::kError, "assert fail  => ", "false", "\n",
                  "at file : ", MERIDANE_LOG_LOCATION, "\n", exception.what());
        result = kResultFalse;
    }
    catch (...)
    {
        Log().Log(kLogState, CLog::kError, "assert fail  => ", "false", "\n",
                  "at file : ", MERIDANE_LOG_LOCATION, "\n");
        result = kResultFalse;
    }
    if (result == kResultOk)
        Log().Log(kLogState, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
    return result;
}

tresult BaseProcessor::SetStateUnlocked(IBStream* inState)
{
    if (inState == nullptr)
    {
        Log().Log(kLogState, CLog::kNotice, MERIDANE_LOG_LOCATION, "Empty state");
        return kResultOk;
    }
    int64 start = 0;
    inState->tell(&start);
    char probe = 0;
    int32 read = 0;
    if (inState->read(&probe, 1, &read) != kResultOk || read < 1)
    {
        Log().Log(kLogState, CLog::kNotice, MERIDANE_LOG_LOCATION, "Size null");
        return kResultOk;
    }
    inState->seek(start, IBStream::kIBSeekSet, nullptr);
    // The restore began: a MIDI program change that arrives from now on is newer than it.
    const int64_t began = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();

    // Read and checked completely before anything changes: a bad state keeps the sound.
    PresetData preset;
    PresetManager::ReadPresetDataFromStream(preset, inState);
    ++mSetStateCount;
    DumpStateToFile(preset, "debug_setStateProcessor" + std::to_string(mSetStateCount) + ".bin");
    const std::string fault =
        PresetManager::CheckState(preset, JuceMeridaneLib::GetCurrentInstrumentIndex());
    if (!fault.empty())
    {
        Log().Log(kLogState, CLog::kError, MERIDANE_LOG_LOCATION, "State refused: ", fault);
        return kResultFalse;
    }

    if (!UsesStateHandshake())
        return setStateFromPresetData(preset, true);

    if (GetHostApplicationName(getHostContext()) == kAaxWrapperHostName && mSetStateCount == 1)
    {
        Log().Log(kLogState, CLog::kNotice, "[SYNCHRO] Processor state already received : IGNORED");
        return kResultOk;
    }
    Log().Log(kLogState, CLog::kNotice, "[SYNCHRO] Processor state received");
    // Program changes that came before this restore are older than it; one that comes after
    // is carried out once the controller's state is in too.
    mRestoreAwaitsController = true;
    mRestoreBeganNs = began;
    mProgramAfterRestore = {};
    mStateSyncStep.store(kStateSyncApplying);
    setStateFromPresetData(preset, true);
    mStateSyncStep.store(kStateSyncProcessorLoaded);
    // The state plays from the next block on; the controller is told it is loaded until it
    // answers (or the wait runs out). The sound never waits for that answer: a host may play,
    // or render offline, right after restoring a project.
    StartStateSyncWait();
    return kResultOk;
}

tresult BaseProcessor::setStateFromPresetData(const PresetData& inPreset, bool inClearLoadingFlag)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    Log().Log(kLogState, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    if (mIsProcessing.load())
        Log().Log(kLogAudioEngine, CLog::kError,
                  "[Processor] STILL PROCESSING ON SET_STATE - SHOULD NEVER HAPPENED");
    SetStateLoadingFlag(true);

    const uint32_t nbSlots = mPlugInsManager != nullptr ? mPlugInsManager->GetNbSlots() : 0;
    for (uint32_t slot = 1; slot < nbSlots && slot - 1 < inPreset.slotChildren.size(); ++slot)
    {
        const int32_t instrument = inPreset.slotChildren[slot - 1].instrument;
        Log().Log(kLogProcess, CLog::kNotice, "Loading Params and Engine on slot ", slot,
                  " instrument id = ",
                  JuceMeridaneLib::GetInstrumentFullName(static_cast<uint32_t>(instrument)));
        if (LoadInstrumentOnSlot(instrument, static_cast<int32_t>(slot)))
            Log().Log(kLogProcess, CLog::kNotice, "Loading OK on slot ", slot);
        else
            Log().Log(kLogProcess, CLog::kError, "Loading FAILED on slot ", slot);
    }

    // The values go in while blocks are still silent, so no block hears half a state.
    PresetManager presets(this, nullptr);
    PresetParamWrapper& wrapper = presets.GetWrapper();
    wrapper.SetFilter(PresetParamWrapper::kProcessorStateFilter);
    wrapper.SetSender(kParamOriginState);
    // The engine hears the values as one load, as it does a preset's: a block may take the
    // first of them and the next block the rest, and an engine that took a wave as a change of
    // its own would answer it (an oscillator's width set to its wave's default) over the
    // state's value taken a block before.
    SendEngineLoading(1.0f);
    const bool applied = wrapper.CollectParams(inPreset, 0);
    SendEngineLoading(0.0f);
    if (inClearLoadingFlag)
        SetStateLoadingFlag(false);
    Log().Log(kLogState, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
    return applied ? kResultOk : kResultFalse;
}

// --- The state handshake ------------------------------------------------------------------------

bool BaseProcessor::UsesStateHandshake()
{
    // Only a connected controller can answer; without one the state is applied at once.
    int32_t syncId = -1;
    return GetKnownInternalParamId(kKeyStateSynchronisation, syncId, 0) && getPeer() != nullptr;
}

void BaseProcessor::SendEngineLoading(float inValue)
{
    int32_t id = -1;
    if (!IsInitialized() || mPlugInsManager == nullptr || mProcessDataManager == nullptr ||
        !GetKnownInternalParamId(kKeyPresetLoading, id, 0))
        return;
    mProcessDataManager->PushParamDataFromProcessorNotify(static_cast<uint32_t>(id), &inValue,
                                                          sizeof(inValue), mPlugInsManager.get());
}

void BaseProcessor::SetStateLoadingFlag(bool inLoading)
{
    mStateLoadingChanges.fetch_add(1);
    mIsLoadingState.store(inLoading);
}

void BaseProcessor::StartStateSyncWait()
{
    mStateSyncWaitStart = std::chrono::steady_clock::now();
}

void BaseProcessor::CheckStateSyncTimeout()
{
    if (mStateSyncWaitStart == std::chrono::steady_clock::time_point{} ||
        mStateSyncStep.load() != kStateSyncProcessorLoaded)
        return;
    if (std::chrono::steady_clock::now() - mStateSyncWaitStart < mStateSyncTimeout)
        return;
    Log().Log(kLogState, CLog::kWarning,
              "[SYNCHRO] No answer from the controller - the processor stops reporting its state");
    mStateSyncWaitStart = {};
    mStateSyncStep.store(kStateSyncDone);
}

}  // namespace WrapperLib
}  // namespace Meridane
