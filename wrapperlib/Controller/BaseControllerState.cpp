// BaseController: the VST3 state of the controller, the application of a received preset and
// the state handshake with the processor.
#include "wrapperlib/Controller/BaseController.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Presets/PresetParamWrapper.h"

#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::PresetData;
using Steinberg::IBStream;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The host name of the AAX wrapper, whose first state repeats one the plug-in already has.
constexpr const char* kAaxWrapperHostName = "Meridane AAX Wrapper";
// The reserved string entry of a state that carries the modified mark.
constexpr const char* kModifiedEntry = "__STATE__RESERVED__MODIFIED";
// Controller synchronisation status (mSyncStatus).
constexpr int32_t kSyncAnnounced = 1;
constexpr int32_t kSyncApplied = 2;
// Synchronisation steps sent to the processor.
constexpr int32_t kStepControllerLoading = 1;
// How often the wait for the processor's answer is checked.
constexpr int kStateSyncCheckMs = 100;

// How long a state call made on another thread waits for the message thread to carry it out.
constexpr std::chrono::milliseconds kMessageThreadWait{5000};

void LogFailure(const char* inWhere, const std::exception* inException)
{
    Logger().Log(kLogState, CLog::kError, "assert fail  => ", "false", "\n", "at file : ", inWhere,
                 "\n", inException != nullptr ? inException->what() : "");
}

// Runs inCall; an exception is logged as a failed assertion and answered kResultFalse.
template <typename Call>
tresult Guarded(const char* inWhere, Call&& inCall)
{
    try
    {
        return inCall();
    }
    catch (const std::exception& exception)
    {
        LogFailure(inWhere, &exception);
    }
    catch (...)
    {
        LogFailure(inWhere, nullptr);
    }
    return kResultFalse;
}

// Counts a state as applied once its application ends: a host value set before then (and
// applied after) is dropped (BaseController::ApplyHostAutomation).
class CountedRestore
{
public:
    explicit CountedRestore(std::atomic<uint64_t>& ioCount) : mCount(ioCount) {}
    ~CountedRestore() { ++mCount; }
    CountedRestore(const CountedRestore&) = delete;
    CountedRestore& operator=(const CountedRestore&) = delete;

private:
    std::atomic<uint64_t>& mCount;
};

// The host's edits held while a scope lives (when asked to).
class HeldEdits
{
public:
    HeldEdits(HostCallOutbox& ioOutbox, bool inHold) : mOutbox(ioOutbox), mHold(inHold)
    {
        if (mHold)
            mOutbox.HoldEdits();
    }
    ~HeldEdits()
    {
        if (mHold)
            mOutbox.ReleaseEdits();
    }
    HeldEdits(const HeldEdits&) = delete;
    HeldEdits& operator=(const HeldEdits&) = delete;

private:
    HostCallOutbox& mOutbox;
    bool mHold;
};

}  // namespace

PresetManager& BaseController::GetStatePresetManager()
{
    if (auto* presets = dynamic_cast<PresetManager*>(mPresetManager.get()))
        return *presets;
    if (mStatePresetManager == nullptr)
        mStatePresetManager = std::make_unique<PresetManager>(this, nullptr);
    return *mStatePresetManager;
}

bool BaseController::UsesStateSynchronisation()
{
    int32_t id = -1;
    return GetKnownInternalParamId(kKeyStateSynchronisation, id, 0) && getPeer() != nullptr;
}

bool BaseController::ReadStateStream(IBStream* inState, const char* inWhere, PresetData& outPreset)
{
    if (inState == nullptr)
    {
        Logger().Log(kLogState, CLog::kNotice, MERIDANE_LOG_LOCATION, " [ ", inWhere, " ] ",
                     "Empty state");
        return false;
    }
    Steinberg::int64 start = 0;
    inState->tell(&start);
    char probe = 0;
    Steinberg::int32 read = 0;
    if (inState->read(&probe, 1, &read) != kResultOk || read < 1)
    {
        Logger().Log(kLogState, CLog::kNotice, MERIDANE_LOG_LOCATION, " [ ", inWhere, " ] ",
                     "Size null");
        return false;
    }
    inState->seek(start, IBStream::kIBSeekSet, nullptr);
    PresetManager::ReadPresetDataFromStream(outPreset, inState);
    const std::string fault =
        PresetManager::CheckState(outPreset, JuceMeridaneLib::GetCurrentInstrumentIndex());
    if (!fault.empty())
        throw std::runtime_error("State refused: " + fault);
    return true;
}

tresult BaseController::ReceiveState(IBStream* inState, const char* inName,
                                     tresult (BaseController::*inApply)(PresetData&))
{
    Logger().Log(kLogState, CLog::kInfo, MERIDANE_LOG_LOCATION, inName);
    // The host may hear of the state (restartComponent) on the thread it gives it on.
    const HostCallOutbox::HostCallScope hostCall(mHostCalls);
    const tresult answer = Guarded(inName, [&]() -> tresult {
        PresetData preset;
        if (!ReadStateStream(inState, inName, preset))
            return kResultOk;
        // Applied here, before the host's call returns, as the message thread (nothing of it
        // runs meanwhile). The host gave the values: no edit goes back to it; it is told once
        // that the values it shows changed. Our AAX wrapper is the exception: its processor
        // skips the first state, whose values the controller's edits then bring along.
        tresult result = kResultOk;
        bool changed = false;
        const bool hostTakesEdits = GetHostApplicationName(hostContext) == kAaxWrapperHostName;
        RunStateCall(inName, [&] {
            // Held only while the state is applied, as the message thread: what the message
            // thread does before or after it (the preset of a program change the processor sent
            // meanwhile) reaches the processor and the host as any change does.
            const HeldEdits held(mHostCalls, !hostTakesEdits);
            // The host's state is its newest word on the sound: a program change asked before
            // it and still waiting for the preset list would undo it.
            DropPendingProgram("the host set a state since");
            std::vector<Steinberg::Vst::ParamValue> before;
            const Steinberg::int32 count = parameters.getParameterCount();
            before.reserve(static_cast<std::size_t>(std::max(count, 0)));
            for (Steinberg::int32 i = 0; i < count; ++i)
                before.push_back(parameters.getParameterByIndex(i)->getNormalized());
            result = (this->*inApply)(preset);
            for (Steinberg::int32 i = 0; i < count && !changed; ++i)
                changed = parameters.getParameterByIndex(i)->getNormalized() !=
                          before[static_cast<std::size_t>(i)];
        });
        if (changed)
            RestartComponent(Steinberg::Vst::kParamValuesChanged);
        return result;
    });
    DeliverHostCalls();
    return answer;
}

void BaseController::RunStateCall(const char* inWhere, const std::function<void()>& inCall)
{
    if (IsOnMessageThread() || dynamic_cast<PluginMessageThread*>(mMessageThread.get()) != nullptr)
    {
        RunAsMessageThread(inCall);
        return;
    }
    // Another message thread (a test's) takes no guest: the call runs there, waited for.
    auto failure = std::make_shared<std::exception_ptr>();
    RunOnMessageThread(inWhere, kNoPatienceLimit, [&inCall, failure] {
        try
        {
            inCall();
        }
        catch (...)
        {
            *failure = std::current_exception();
        }
    });
    if (*failure)
        std::rethrow_exception(*failure);
}

tresult PLUGIN_API BaseController::setComponentState(IBStream* inState)
{
    return ReceiveState(inState, "Meridane::WrapperLib::BaseController::setComponentState",
                        &BaseController::ApplySetComponentState);
}

tresult BaseController::ApplySetComponentState(PresetData& preset)
{
    DumpStateToFile(preset, "debug_setComponentStateController.bin");
    const CountedRestore counted(mRestoreCount);
    if (!UsesStateSynchronisation())
    {
        LeaveBrowserPlaylistMode();
        return setStateFromPresetData(preset, true);
    }
    // With the handshake the controller's own state (setState) brings the sound; the
    // processor's values are still shown at once, so that a host that restores only the
    // component state does not leave the controller showing another sound.
    ApplyComponentValues(preset);
    return kResultOk;
}

tresult PLUGIN_API BaseController::setState(IBStream* inState)
{
    return ReceiveState(inState, "Meridane::WrapperLib::BaseController::setState",
                        &BaseController::ApplySetState);
}

tresult BaseController::ApplySetState(PresetData& preset)
{
    ++mSetStateCount;
    DumpStateToFile(preset, "debug_setStateController" + std::to_string(mSetStateCount) + ".bin");
    int32_t synchronisation = -1;
    const bool synchronised = GetKnownInternalParamId(kKeyStateSynchronisation, synchronisation, 0);
    const std::string host = GetHostApplicationName(hostContext);
    if (synchronised && host == kAaxWrapperHostName && mSetStateCount == 1)
    {
        Logger().Log(kLogState, CLog::kNotice,
                     "[SYNCHRO] Controller state already received : IGNORED");
        return kResultOk;
    }
    const CountedRestore counted(mRestoreCount);
    LeaveBrowserPlaylistMode();
    if (!synchronised)
        return setStateFromPresetData(preset, true);
    if (getPeer() == nullptr)
    {
        // Nobody could confirm: the state is applied and the loading ends at once.
        Logger().Log(kLogState, CLog::kNotice,
                     "[SYNCHRO] Controller state received without processor - applied");
        return setStateFromPresetData(preset, true);
    }
    Logger().Log(kLogState, CLog::kNotice, "[SYNCHRO] Controller state received host= ", host);
    mSyncStatus = kSyncAnnounced;
    const float step = StateSyncToFloat(kStepControllerLoading);
    SendParamToProcessor(&step, sizeof(step), static_cast<ParamID>(synchronisation));
    const tresult result = setStateFromPresetData(preset, false);
    mSyncStatus = kSyncApplied;
    StartStateSyncWait();
    return result;
}

void BaseController::LeaveBrowserPlaylistMode()
{
    if (mPresetManager != nullptr && mPresetManager->HasPresetBrowser())
        mPresetManager->SetBrowserPlaylistMode(false);
}

tresult BaseController::setStateFromPresetData(PresetData& inPreset, bool inClearLoadingAtEnd)
{
    Logger().Log(kLogState, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    mStateLoading = true;
    PresetManager& presets = GetStatePresetManager();
    if (mPresetManager->HasPresetBrowser())
        mPresetManager->SetBrowserRefreshNeeded(true);
    if (GetHostApplicationName(hostContext) == kAaxWrapperHostName)
    {
        presets.ResetEngineLoading();
        presets.SetPresetLoading(false, 0);
    }
    presets.SetCurrentPreset(inPreset);
    if (JuceMeridaneLib::GetCurrentInstrumentIndex() == JuceMeridaneLib::kPresetPlayerInstrument)
        presets.CheckPreloadDone(inPreset, 0);

    ParamValue loaded;
    loaded.SetFloat(1.0f);
    DispatchParamMessage(kParamMessagePresetLoaded, kSenderPresetLoading, static_cast<ParamID>(-1),
                         loaded);

    // The mark travels in the state: a state saved unmodified restores an unmodified preset.
    const auto mark = inPreset.dataParams.find(kModifiedEntry);
    const bool modified = mark != inPreset.dataParams.end() && mark->second == "1";
    presets.SetModified(modified);
    if (modified)
        presets.SelectPresetForMenus(presets.GetCurrentPreset().id, false);
    presets.ResetEngineLoading();
    if (inClearLoadingAtEnd)
        mStateLoading = false;
    Logger().Log(kLogState, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
    return kResultOk;
}

void BaseController::ApplyComponentValues(const PresetData& inPreset)
{
    PresetParamWrapper& wrapper = GetStatePresetManager().GetWrapper();
    const uint32_t filter = wrapper.GetFilter();
    const int32_t sender = wrapper.GetSender();
    wrapper.SetFilter(PresetParamWrapper::kProcessorStateFilter);
    wrapper.SetSender(kSenderSavedState);
    // Nothing goes back to the processor meanwhile: the values are its own.
    const bool loading = mStateLoading;
    mStateLoading = true;
    wrapper.CollectParams(inPreset, 0);
    mStateLoading = loading;
    wrapper.SetFilter(filter);
    wrapper.SetSender(sender);
    // Those who follow preset loads (the macro mapping, which gives unassigned macros their
    // default targets) see the new values, as after any state.
    GetStatePresetManager().NotifyPresetLoaded();
}

void BaseController::HandlePresetLoadedMessage(float inValue)
{
    PresetManager& presets = GetStatePresetManager();
    PresetParamWrapper& wrapper = presets.GetWrapper();
    wrapper.FilterStateParams();
    presets.SetPresetLoading(true, 0);
    const PresetData current = presets.GetCurrentPreset();
    wrapper.CollectParams(current, 0);
    if (inValue == 1.0f && !current.id.name.empty() && !current.id.pack.empty())
    {
        // The modified mark is the state's (setStateFromPresetData sets it, before or after
        // this message depending on the thread the host gave the state on).
        const bool modified = presets.IsPresetModified();
        presets.LoadPresetOnSlot(current, 0);
        presets.SetSlotsFromPreset(current);
        presets.SetModified(modified);
    }
    else
    {
        // Those who follow preset loads (the macro mapping's bases) see the state's values.
        presets.NotifyPresetLoaded();
    }
    presets.SetPresetLoading(false, 0);
}

tresult PLUGIN_API BaseController::getState(IBStream* outState)
{
    static constexpr const char* kName = "Meridane::WrapperLib::BaseController::getState";
    Logger().Log(kLogState, CLog::kInfo, MERIDANE_LOG_LOCATION, kName);
    DeliverHostCalls();
    return Guarded(kName, [&]() -> tresult {
        if (outState == nullptr)
            return kResultFalse;
        // Built on the message thread, after what a state restore posted there.
        auto built = std::make_shared<PresetData>();
        auto failure = std::make_shared<std::exception_ptr>();
        Steinberg::IPtr<BaseController> self(this);
        if (!RunOnMessageThread(kName, kMessageThreadWait, [=] {
                try
                {
                    *built = self->BuildStatePreset();
                }
                catch (...)
                {
                    *failure = std::current_exception();
                }
            }))
            return kResultFalse;
        if (*failure)
            std::rethrow_exception(*failure);
        const PresetData state = *built;
        const bool written =
            PresetManager::WritePresetDataToStream(outState, state,
                                                   [this](const std::string& inName) {
                                                       return PresetManager::DefaultValueOf(*this,
                                                                                            inName);
                                                   });
        DumpStateToFile(state, "debug_getStateController.bin");
        DeliverHostCalls();
        return written ? kResultOk : kResultFalse;
    });
}

PresetData BaseController::BuildStatePreset()
{
    PresetManager& presets = GetStatePresetManager();
    PresetParamWrapper& wrapper = presets.GetWrapper();
    wrapper.SetFilter(PresetParamWrapper::kStateFilter);
    PresetData state = wrapper.BuildPresetData(0);
    const PresetData& current = presets.GetCurrentPreset();
    state.id = current.id;
    state.slotChildren = current.slotChildren;
    state.slotChildLists = current.slotChildLists;
    state.dataParams[kModifiedEntry] = presets.IsPresetModified() ? "1" : "0";
    return state;
}

// --- The wait for the processor's answer --------------------------------------------------------

void BaseController::StartStateSyncWait()
{
    mStateSyncWaitStart = std::chrono::steady_clock::now();
    if (mStateSyncTimer != 0)
        return;
    mStateSyncTimer = mMessageThread->StartTimer(kStateSyncCheckMs, [this] {
        if (!IsStateLoading() || CheckStateSyncTimeout())
            StopStateSyncWait();
    });
}

void BaseController::StopStateSyncWait()
{
    if (mStateSyncTimer != 0)
        mMessageThread->StopTimer(mStateSyncTimer);
    mStateSyncTimer = 0;
}

bool BaseController::RunOnMessageThread(const char* inWhere, std::chrono::milliseconds inPatience,
                                        const std::function<void()>& inCall)
{
    if (IsOnMessageThread())
    {
        inCall();
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    if (!mMessageThread->Post([done, inCall] {
            inCall();
            done->set_value();
        }))
    {
        Logger().Log(kLogState, CLog::kWarning, inWhere,
                     ": the message thread takes no call - run here");
        inCall();
        return true;
    }
    if (finished.wait_for(inPatience) == std::future_status::ready)
        return true;
    Logger().Log(kLogState, CLog::kWarning, inWhere,
                 ": the message thread is busy - the call runs when it is free");
    return false;
}

bool BaseController::CheckStateSyncTimeout()
{
    if (!mStateLoading || mStateSyncWaitStart == std::chrono::steady_clock::time_point{})
        return false;
    if (std::chrono::steady_clock::now() - mStateSyncWaitStart < mStateSyncTimeout)
        return false;
    Logger().Log(kLogState, CLog::kWarning,
                 "[SYNCHRO] No answer from the processor - the controller ends its state loading");
    mStateSyncWaitStart = {};
    mStateLoading = false;
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
