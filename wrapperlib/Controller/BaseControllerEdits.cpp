// BaseController: the parameter registry and its one door for changes (SetParamFromX), the
// message-thread dispatch, the value operations shared with the processor, host automation,
// MIDI learn selection and mapping, and the stand-alone link.
#include "wrapperlib/Controller/BaseController.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Controller/IControllerView.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MessageThread/IMessageThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace Meridane {
namespace WrapperLib {

namespace {

// How often a waiting program change is tried again. Together with the patience below, a change
// that finds no preset list gets about 600 tries (60 s / 100 ms) before it is dropped.
constexpr int kPendingProgramCheckMs = 100;
constexpr std::chrono::seconds kPendingProgramPatience(60);

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Any one of these flags makes a parameter a stored one: SetParamFromX tests the mask with != 0,
// not for all three bits, before it marks the preset as modified.
constexpr uint8_t kStoredFlags = ParameterDescriptor::kFlagSavedInState |
                                 ParameterDescriptor::kFlagSavedInPreset |
                                 ParameterDescriptor::kFlagSavedInPrefFile;

// Listener tokens run 8, 10, 12, ... and, after wrapping, stay within 9 .. 2^32 - 1.
constexpr uint64_t kSenderTokenSpan = 4294967287ull;

// Preset-driven host edits since the last pause, shared by every controller of the process.
std::atomic<int> sPresetEditCount{0};

// The steady clock is used because these times are compared to tell which of two values is newer.
// A change of the system clock would otherwise reorder them.
int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A value the host set, with the time it set it, as it travels to the message thread.
ParamValue HostValue(float inValue, int64_t inSetNs)
{
    // Four bytes of value followed by eight of time, packed to 12 bytes without padding.
    // ReadHostValue takes them apart by the same offsets, so the two functions have to change
    // together.
    uint8_t bytes[sizeof(inValue) + sizeof(inSetNs)];
    std::memcpy(bytes, &inValue, sizeof(inValue));
    std::memcpy(bytes + sizeof(inValue), &inSetNs, sizeof(inSetNs));
    ParamValue value;
    value.SetData(bytes, static_cast<int32_t>(sizeof(bytes)));
    return value;
}

bool ReadHostValue(const ParamValue& inValue, float& outValue, int64_t& outSetNs)
{
    const void* data = nullptr;
    int32_t size = 0;
    inValue.GetData(data, size);
    // Only a payload of exactly 12 bytes is accepted. With anything else the outputs stay
    // untouched and HandleParamMessage ignores the message.
    if (data == nullptr || size != static_cast<int32_t>(sizeof(outValue) + sizeof(outSetNs)))
        return false;
    std::memcpy(&outValue, data, sizeof(outValue));
    std::memcpy(&outSetNs, static_cast<const uint8_t*>(data) + sizeof(outValue), sizeof(outSetNs));
    return true;
}

// Halves go away from zero whatever the rounding mode of the thread: 63.5 gives 64, where a plain
// cast would give 63.
int32_t RoundHalfAway(float inValue)
{
    return static_cast<int32_t>(std::lround(inValue));
}

// The item index of a value for n items: min(trunc(n * v), n - 1); 0 without items.
std::size_t ItemIndex(float inValue, std::size_t inCount)
{
    // Written as a negated comparison so that NaN, like zero and negative values, picks item 0
    // instead of reaching the cast below.
    if (inCount == 0 || !(inValue > 0.0f))
        return 0;
    // With 17 items, 0.5 gives 8.5 and so item 8. A value of 1.0 gives 17, one past the end, and
    // the min brings it back to 16.
    const auto index = static_cast<std::size_t>(static_cast<float>(inCount) * inValue);
    return std::min(index, inCount - 1);
}

// Made on the editor's thread, asked there: the widget while it exists, then null.
std::function<JuceMeridaneLib::SmartComponent*()> AnswerWidget(
    JuceMeridaneLib::SmartComponent* inComponent)
{
    // The function that is returned holds JUCE's weak pointer and not the raw one, so a widget
    // deleted between the click and the moment the dialog opens reads as null instead of dangling.
    juce::Component::SafePointer<JuceMeridaneLib::SmartComponent> pointer(inComponent);
    return [pointer] { return pointer.getComponent(); };
}

}  // namespace

bool BaseController::IsOnMessageThread() const
{
    // The plug-in's own message thread answers, with or without a JUCE message manager.
    return mMessageThread->IsMessageThread();
}

// --- The calls to the host -----------------------------------------------------------------------

Steinberg::tresult PLUGIN_API
BaseController::setComponentHandler(Steinberg::Vst::IComponentHandler* inHandler)
{
    // The SDK's base class takes the handler first, then mHostCalls, and only then are the waiting
    // calls delivered: they need the new handler to go to. The result is the base class's and says
    // nothing about the delivery.
    const Steinberg::tresult result = EditControllerEx1::setComponentHandler(inHandler);
    mHostCalls.SetHandler(inHandler);
    DeliverHostCalls();
    return result;
}

// The three edit calls and RestartComponent pass through mHostCalls instead of going straight to
// the handler. That is what lets other methods ask it whether edits are held back (EditsHeld) and
// whether the host has heard an edit since a given time (EditHeardSince).
Steinberg::tresult BaseController::beginEdit(Steinberg::Vst::ParamID inTag)
{
    return mHostCalls.BeginEdit(inTag);
}

Steinberg::tresult BaseController::performEdit(Steinberg::Vst::ParamID inTag,
                                               Steinberg::Vst::ParamValue inValue)
{
    return mHostCalls.PerformEdit(inTag, inValue);
}

Steinberg::tresult BaseController::endEdit(Steinberg::Vst::ParamID inTag)
{
    return mHostCalls.EndEdit(inTag);
}

Steinberg::tresult BaseController::RestartComponent(Steinberg::int32 inFlags)
{
    return mHostCalls.RestartComponent(inFlags);
}

// The host's own calls serve as the occasion to hand over what is waiting: setParamNormalized,
// getParamNormalized, getMidiControllerAssignment and the unit queries call this before they do
// their work.
bool BaseController::DeliverHostCalls()
{
    return mHostCalls.Deliver();
}

// --- IParamManager ------------------------------------------------------------------------------

void BaseController::BeginEdit(int32_t inSender, ParamID inId)
{
    // Off the message thread the start of the gesture takes the same posted route as the values of
    // ChangeParam and the call of EndEdit, so begin, change and end made on another thread travel
    // through one queue.
    if (IsOnMessageThread())
        beginEdit(inId);
    else
        DispatchParamMessage(kParamMessageBeginEdit, inSender, inId, ParamValue());
}

void BaseController::EndEdit(int32_t inSender, ParamID inId)
{
    if (IsOnMessageThread())
        endEdit(inId);
    else
        DispatchParamMessage(kParamMessageEndEdit, inSender, inId, ParamValue());
}

uint32_t BaseController::AddParamListener(ParamID inId, IParamListener* inListener)
{
    // An unknown id registers no listener, yet the caller still receives a token.
    if (BaseParameter* param = GetParamById(inId))
        param->AddListener(inListener);
    // The caller gets the counter's present value and the next one is stored in its place. If
    // another thread was faster, compare_exchange_weak reloads token and the loop tries again, so
    // two threads cannot take the same token from one step of the counter.
    uint32_t token = mSenderCounter.load();
    while (!mSenderCounter.compare_exchange_weak(token, NextSenderToken(token)))
    {
    }
    return token;
}

uint32_t BaseController::AddWidgetListener(ParamID inId, IParamListener* inListener)
{
    // The listener is registered with mEditorHandoff and not with the parameter itself, so it has
    // to be taken out with RemoveWidgetListener; RemoveParamListener does not look there. The
    // tokens come from the same counter as those of AddParamListener, which keeps both kinds of
    // listener apart.
    mEditorHandoff->Watch(inId, inListener);
    uint32_t token = mSenderCounter.load();
    while (!mSenderCounter.compare_exchange_weak(token, NextSenderToken(token)))
    {
    }
    return token;
}

void BaseController::RemoveWidgetListener(ParamID inId, IParamListener* inListener)
{
    mEditorHandoff->Unwatch(inId, inListener);
}

void BaseController::WatchParam(ParamInterface* inParam, IParamListener* inListener)
{
    // A null parameter is ignored. Unlike AddWidgetListener, this hands out no token.
    if (inParam != nullptr)
        mEditorHandoff->Watch(inParam->GetId(), inListener);
}

void BaseController::UnwatchParam(ParamInterface* inParam, IParamListener* inListener)
{
    if (inParam != nullptr)
        mEditorHandoff->Unwatch(inParam->GetId(), inListener);
}

bool BaseController::ChangeParam(int32_t inSender, ParamID inId, const ParamValue& inValue)
{
    // On the message thread the result tells whether the change went through. From any other
    // thread, true only means that it was handed to the dispatch: SetParamFromX may still refuse
    // the value when it gets there.
    if (IsOnMessageThread())
        return SetParamFromX(inSender, inId, inValue);
    DispatchParamMessage(kParamMessageSetFromX, inSender, inId, inValue);
    return true;
}

void BaseController::PostToMessageThread(std::function<void()> inCall)
{
    // On the message thread the call runs before this method returns, and therefore ahead of
    // anything already posted.
    if (IsOnMessageThread())
    {
        inCall();
        return;
    }
    // The local copy is captured by the posted call and keeps the listener alive until then.
    // Asking IsAttached at that moment, not now, is what skips a call whose controller has let go
    // in the meantime. Without a listener the call is dropped.
    std::shared_ptr<BaseControllerMessageListener> listener = mMessageListener;
    if (listener == nullptr)
        return;
    mMessageThread->Post([listener, call = std::move(inCall)] {
        if (listener->IsAttached())
            call();
    });
}

void BaseController::FlushWidgetChanges()
{
    mEditorHandoff->Flush();
}

void BaseController::PostNotifyAllParameters(uint32_t inSlot)
{
    // The slot travels in the field for the parameter id; HandleParamMessage hands it to
    // NotifyAllParameters as a slot again.
    DispatchParamMessage(kParamMessageNotifyAll, kSenderController, inSlot, ParamValue());
}

uint32_t BaseController::NextSenderToken(uint32_t inToken)
{
    // The arithmetic is done in 64 bits: 8 gives (8 - 7) + 9 = 10, and 10 gives 12. At 4294967294
    // the remainder is 0 and the next token is 9. The token passed in must be at least 7, as a
    // smaller one would underflow the subtraction.
    return static_cast<uint32_t>((static_cast<uint64_t>(inToken) - 7u) % kSenderTokenSpan + 9u);
}

void BaseController::RemoveParamListener(ParamID inId, IParamListener* inListener)
{
    BaseParameter* param = FindParam(inId);
    MERIDANE_LOG_ASSERT(param != nullptr, kLogInternal, MERIDANE_WATCH(inId),
                        MakeLogWatch("InternalParamIds::GetParamIndex(inParamId)",
                                     inId & ~kInternalParamIdFlag));
    if (param != nullptr)
        param->RemoveListener(inListener);
}

ParamInterface* BaseController::GetParam(ParamID inId)
{
    // For callers that cannot go on without the parameter: an unknown id throws std::out_of_range.
    // GetInternalParam and FindParam answer null instead.
    BaseParameter* param = FindParam(inId);
    if (param == nullptr)
    {
        Logger().Log(kLogInternal, CLog::kError, "paraminterface is null ", inId);
        throw std::out_of_range("ParamInterface " + std::to_string(inId) + " not found");
    }
    return param;
}

ParamInterface* BaseController::GetInternalParam(int32_t inKey)
{
    int32_t id = -1;
    // The sign is tested before the cast, since a negative key would turn into a large unsigned
    // one.
    if (inKey < 0 || !GetKnownInternalParamId(static_cast<uint32_t>(inKey), id, 0))
        return nullptr;
    return FindParam(static_cast<ParamID>(id));
}

void BaseController::SetParamTitle(ParamID inId, const std::string& inTitle)
{
    VstParam* param = GetVstParamById(inId);
    // An unchanged title returns here, which spares the host a request to read all titles again.
    // Before initialization the title is set without such a request.
    if (param == nullptr || param->GetName() == inTitle)
        return;
    param->SetTitle(inTitle);
    if (IsInitialized())
        RestartComponent(Steinberg::Vst::kParamTitlesChanged);
}

bool BaseController::IsProgramChangeParam(ParamID inId) const
{
    // Internal ids can never be the program change parameter, and with slot 0 empty there is no
    // instrument whose description could name one.
    if (InternalParamIds::IsInternalParam(inId) || !GetParamDescProxy().IsSlotUsed(0))
        return false;
    const int32_t programChange = GetInstrumentParamDesc(0).GetMIDICCHelperVstIndex(0);
    // A negative index means there is no such parameter. It has to be tested before the cast,
    // because -1 would become 4294967295 and could be compared with a real id.
    return programChange >= 0 && inId == static_cast<ParamID>(programChange);
}

// Checks the value against its descriptor, marks the preset, stores the value and tells the
// listeners, then updates whatever depends on it. Only after that does the sender decide where the
// value goes: nowhere, to the host, to the processor or to both. The return value is false for a
// refused value, for a takeover and when sending failed.
bool BaseController::SetParamFromX(int32_t inSender, ParamID inId, const ParamValue& inValue)
{
    // A call from the wrong thread is only logged; the change is still carried out.
    if (!IsOnMessageThread())
        Logger().Log(kLogMessage, CLog::kError,
                     "AIE AIE AIE : BaseController::SetParamFromX should always be called from "
                     "gui thread");

    const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(inId));
    // The type has to match exactly, while the size only has an upper limit: data shorter than the
    // descriptor's is accepted, longer data is refused before anything has changed.
    if (descriptor.mData.GetType() != inValue.GetType() ||
        descriptor.mData.GetDataSize() < inValue.GetDataSize())
        return false;
    BaseParameter* param = GetParamById(inId);
    if (param == nullptr)
        return false;

    // Other senders, such as a preset load or the controller itself, do not mark the preset as
    // modified, as long as their numbers lie below kSenderMacroTargets.
    const bool marks = inSender == kSenderHostAutomation || inSender == kSenderMidiController ||
                       inSender >= kSenderMacroTargets;
    // This has to come before the value is stored, because it compares the new value with the old
    // one. After SetValueAndNotify the two would be equal and no change would ever mark the
    // preset. Setting the same value again does not mark it.
    if (marks && (descriptor.mFlags & kStoredFlags) != 0 &&
        (descriptor.mFlags & ParameterDescriptor::kFlagNotSetModified) == 0 && !IsPresetLoading() &&
        *param->GetValue() != inValue)
        mPresetManager->SetPresetModified(inId, descriptor.mSingleId);

    // A takeover value is only shown to the listeners; the parameter keeps its own. That is also
    // why the method returns false further down, before the value could be saved or sent.
    if (inSender == kSenderMidiTakeover)
        param->NotifyListenersWithValue(&inValue, inSender);
    else
        param->SetValueAndNotify(&inValue, inSender);

    if (mSlotInstruments.size() > 1)
        ForwardSlotMidiParam(inSender, inId, &inValue);
    if (descriptor.mMappable)
        mParamMappingMgr->OnMappableChanged(inId, inValue, inSender);
    if (IsProgramChangeParam(inId) && inValue.IsFloat())
        SelectProgram(inValue.GetFloat());
    if (inSender == kSenderMidiTakeover)
        return false;

    // Values from a preset load and those set during initialization are not written to the
    // preferences, only later changes are.
    if ((descriptor.mFlags & ParameterDescriptor::kFlagSavedInPrefFile) != 0 && IsInitialized() &&
        inSender != kSenderPresetLoading)
        mPreferences->SaveParameter(inId);

    // A value from the host stops here: the host has it already, and setParamNormalized sent it to
    // the processor before posting it. Sending it on would hand the host its own value back as an
    // edit. An engine reset, negative senders and changes before initialization end here too.
    if (inSender == kSenderHostAutomation || inSender == kSenderEngineLoadingReset ||
        inSender < 0 || !IsInitialized())
        return true;

    const SlotParamId parts = SplitSlotParamId(inId);
    // A learned controller's value goes to the host (its project and automation, and through
    // it the processor); the processor resolves the controllers of the other slots itself.
    if (inSender == kSenderMidiController)
        return parts.isInternal || parts.slot != 0 ||
               SendValueToHost(inSender, inId, descriptor, inValue);
    // A parameter of slot 0 that is not internal is one the host knows, so it goes both ways:
    // directly to the processor for the sound and to the host as an edit.
    if (!parts.isInternal && parts.slot == 0)
    {
        // What plays does not wait for the host to hand the value back.
        if (inValue.IsFloat())
            SendHostParameterToProcessor(inId, descriptor, inValue.GetFloat(), nullptr);
        return SendValueToHost(inSender, inId, descriptor, inValue);
    }
    // Internal parameters and those of the other slots arrive here. They go to the processor alone
    // and the host is not told.
    return SendValueToProcessor(inId, descriptor, inValue);
}

void BaseController::SendHostParameterToProcessor(ParamID inId,
                                                  const ParameterDescriptor& inDescriptor,
                                                  float inValue, const int64_t* inHostSetNs)
{
    // Nothing is sent while edits are held, since the host's own state is being applied then.
    // inHostSetNs is null for an edit of the controller's own; otherwise it carries the time that
    // goes with the value.
    if ((inDescriptor.mFlags & ParameterDescriptor::kFlagTransmittedToProcessor) == 0 ||
        mHostCalls.EditsHeld() || !IsInitialized())
        return;
    SendParamToProcessor(&inValue, sizeof(inValue), inId, inHostSetNs);
}

bool BaseController::SendValueToHost(int32_t inSender, ParamID inId,
                                     const ParameterDescriptor& inDescriptor,
                                     const ParamValue& inValue)
{
    // Host parameters are plain numbers, so a block of data cannot be sent as an edit.
    if (!inValue.IsFloat())
        return false;
    // The host's own state is being applied: it gave the values (it hears of them at the end).
    if (mHostCalls.EditsHeld())
        return true;
    const float value = inValue.GetFloat();
    Logger().Log(kLogParameters, CLog::kInfo, "send vst ", inId, " (", inDescriptor.mName,
                 ") to host ", value);
    const Steinberg::tresult sent = performEdit(inId, value);
    // The host has let go of the controller (its handler is gone, on its way out): there is
    // nobody to tell, and nothing is lost.
    if (sent == Steinberg::kNotInitialized)
        return true;
    if (sent != Steinberg::kResultOk)
    {
        Logger().Log(kLogMessage, CLog::kWarning, "could not send vst param perform edit : id ",
                     inId, " name ", inDescriptor.mName);
        return false;
    }
    // fetch_add returns the count before this edit, and the conditions to its left keep other
    // edits from being counted at all. If kThrottleEdits were 10, the twelfth edit would see 11
    // and pause, after which the count starts again from 0. The count belongs to the process, so
    // several controllers loading presets share one allowance.
    if (inSender == kSenderPresetLoading && mHostCalls.IsHostThread() &&
        sPresetEditCount.fetch_add(1) > kThrottleEdits)
    {
        // Hosts record every preset-driven edit; a short pause now and then keeps a preset
        // load from flooding them.
        std::this_thread::sleep_for(std::chrono::milliseconds(kThrottlePauseMs));
        sPresetEditCount.store(0);
    }
    return true;
}

bool BaseController::SendValueToProcessor(ParamID inId, const ParameterDescriptor& inDescriptor,
                                          const ParamValue& inValue)
{
    // A parameter the processor does not use counts as sent, so the caller sees no failure.
    if ((inDescriptor.mFlags & ParameterDescriptor::kFlagTransmittedToProcessor) == 0)
        return true;
    // While a state loads, values of slots other than 0 are held back and reported as sent. If the
    // synchronisation parameter exists, it is the only one that passes; if it does not, all the
    // parameters of slot 0 do.
    if (mStateLoading)
    {
        int32_t synchronisation = -1;
        const bool hasSynchronisation =
            GetKnownInternalParamId(kKeyStateSynchronisation, synchronisation, 0);
        if (SplitSlotParamId(inId).slot != 0 ||
            (hasSynchronisation && inId != static_cast<ParamID>(synchronisation)))
            return true;
    }
    const void* data = nullptr;
    int32_t size = 0;
    // Four bytes of data are read as a float for the log line only; what is sent further down are
    // the unchanged bytes. memcpy is used because the data need not be aligned for a float.
    if (inValue.IsFloat() || inValue.GetDataSize() == 4)
    {
        inValue.GetData(data, size);
        float shown = 0.0f;
        std::memcpy(&shown, data, sizeof(shown));
        Logger().Log(kLogParameters, CLog::kInfo, "send internal ", inId,
                     " to processor - val = ", std::to_string(shown));
    }
    else
    {
        inValue.GetData(data, size);
        Logger().Log(kLogParameters, CLog::kInfo, "send internal ", inId,
                     " to processor - val = Data");
    }
    // A negative size would become a huge unsigned one in the cast, so it is raised to 0 first.
    return SendParamToProcessor(data, static_cast<uint32_t>(std::max(size, 0)), inId);
}

void BaseController::SelectProgram(float inValue)
{
    // Turns the normalized value back into a program number from 0 to 127: 1.0 gives 127, and 0.5
    // gives 63.5, which rounds to 64.
    const int32_t index = RoundHalfAway(inValue * 127.0f);
    Logger().Log(kLogMidi, CLog::kNotice, " Program Change message catch to select a preset ",
                 index);
    // A change that was handled at once also ends the wait for an earlier one. Otherwise the older
    // program would be selected over this one as soon as the list appeared.
    if (SelectProgramFromList(index))
    {
        StopPendingProgram();
        return;
    }
    Logger().Log(kLogMidi, CLog::kWarning, "program change ", index,
                 ": the preset list is not built yet, the change waits for it");
    // A newer change replaces the waiting one and its patience starts afresh. A timer that is
    // already running is kept, as its callback reads these members on each tick and so picks up
    // the new number.
    mPendingProgram = index;
    mPendingProgramSince = std::chrono::steady_clock::now();
    if (mPendingProgramTimer != 0 || mMessageThread == nullptr)
        return;
    // The callback works on this, so the timer has to be stopped with StopPendingProgram before
    // the controller goes away.
    mPendingProgramTimer = mMessageThread->StartTimer(kPendingProgramCheckMs, [this] {
        if (mPendingProgram < 0 || SelectProgramFromList(mPendingProgram))
        {
            StopPendingProgram();
        }
        else if (std::chrono::steady_clock::now() - mPendingProgramSince > kPendingProgramPatience)
        {
            Logger().Log(kLogMidi, CLog::kError, "program change ", mPendingProgram.load(),
                         ": no preset list came, the change is dropped");
            StopPendingProgram();
        }
    });
}

// False means one thing only: there is no list yet and trying again makes sense. A number past the
// list and a failed selection both return true, since repeating them would not help and the
// pending timer would go on for its whole patience.
bool BaseController::SelectProgramFromList(int32_t inIndex)
{
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowser())
        return false;
    using ProgramSelection = IControllerPresetManager::ProgramSelection;
    try
    {
        const ProgramSelection selection = mPresetManager->SelectBrowserProgram(inIndex);
        if (selection == ProgramSelection::kNoList)
            return false;
        if (selection == ProgramSelection::kPastList)
            Logger().Log(kLogMidi, CLog::kWarning, "program change ", inIndex,
                         " is past the playlist: ignored");
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogMidi, CLog::kError, "program change ", inIndex,
                     " failed: ", exception.what());
    }
    return true;
}

void BaseController::DropPendingProgram(const char* inWhy)
{
    // Read once, so that the number tested is also the number logged. With nothing waiting, the
    // method neither logs nor touches the timer.
    const int32_t pending = mPendingProgram.load();
    if (pending < 0)
        return;
    Logger().Log(kLogMidi, CLog::kNotice, "program change ", pending, ": ", inWhy,
                 ", the change is dropped");
    StopPendingProgram();
}

void BaseController::StopPendingProgram()
{
    // -1 stands for no program waiting, and a timer id of 0 for no timer running. Both have to be
    // reset: SelectProgram starts a new timer only when it finds 0. The timer's own callback calls
    // this as well.
    mPendingProgram = -1;
    if (mPendingProgramTimer != 0 && mMessageThread != nullptr)
        mMessageThread->StopTimer(mPendingProgramTimer);
    mPendingProgramTimer = 0;
}

bool BaseController::IsPresetLoading()
{
    // Without a preset manager nothing counts as loading.
    return mPresetManager != nullptr && mPresetManager->IsPresetLoading();
}

// --- Dispatch -------------------------------------------------------------------------------

void BaseController::DispatchParamMessage(int32_t inKind, int32_t inSender, ParamID inId,
                                          const ParamValue& inValue, uint64_t inRestoreCount,
                                          bool inBehindPosted)
{
    // The copy keeps the listener alive until a posted message has run, even if the member is
    // reset before that.
    std::shared_ptr<BaseControllerMessageListener> listener = mMessageListener;
    if (listener == nullptr)
    {
        Logger().Log(kLogMessage, CLog::kInfo, "no message listener yet: change of ", inId,
                     " dropped");
        return;
    }
    // On the message thread the change is delivered before this call returns. inBehindPosted gives
    // that up on purpose, for a message that must not overtake those already in the queue.
    if (IsOnMessageThread() && !inBehindPosted)
    {
        listener->Deliver(PostParamMessage(inKind, inSender, inId, inValue, inRestoreCount));
        return;
    }
    auto message =
        std::make_shared<const PostParamMessage>(inKind, inSender, inId, inValue, inRestoreCount);
    if (!mMessageThread->Post([listener, message] { listener->Deliver(*message); }))
        Logger().Log(kLogMessage, CLog::kError, "the message thread is gone: change of ", inId,
                     " dropped");
}

// The receiving end of DispatchParamMessage. What the arguments mean depends on the kind: inId is
// a slot for the notify-all message and a packed channel and controller for the MIDI helper.
// inRestoreCount matters only to host automation and the MIDI helper.
void BaseController::HandleParamMessage(int32_t inKind, int32_t inSender, ParamID inId,
                                        const ParamValue& inValue, uint64_t inRestoreCount)
{
    switch (inKind)
    {
    case kParamMessageSetFromX:
        SetParamFromX(inSender, inId, inValue);
        return;
    case kParamMessageHostAutomation:
    {
        float value = 0.0f;
        int64_t setNs = 0;
        if (ReadHostValue(inValue, value, setNs))
            ApplyHostAutomation(inId, value, setNs, inRestoreCount);
        return;
    }
    case kParamMessageLearnedValue:
        ApplyLearnedValueFromProcessor(inId, inValue);
        return;
    case kParamMessageNotify:
        // Stores the value and tells the listeners without the other steps of SetParamFromX: this
        // path itself does not mark the preset, save a preference or send anything to the host or
        // the processor.
        if (BaseParameter* param = GetParamById(inId))
            param->SetValueAndNotify(&inValue, inSender);
        return;
    case kParamMessagePresetLoaded:
        Logger().Log(kLogMessage, CLog::kInfo, "preset loaded message ", inId);
        HandlePresetLoadedMessage(inValue.IsFloat() ? inValue.GetFloat() : 0.0f);
        return;
    case kParamMessageFromProcessor:
    {
        const void* data = nullptr;
        int32_t size = 0;
        inValue.GetData(data, size);
        ApplyParameterFromProcessor(data, static_cast<uint32_t>(std::max(size, 0)), inId);
        return;
    }
    case kParamMessageBeginEdit:
        beginEdit(inId);
        return;
    case kParamMessageEndEdit:
        endEdit(inId);
        return;
    case kParamMessageNotifyAll:
        NotifyAllParameters(inId);
        return;
    case kParamMessageMidiHelper:
        // mRestoreCount differs from the count in the message when a state was applied after the
        // message was made. The controller move is then older than the state and must not
        // overwrite it.
        if (inRestoreCount != mRestoreCount.load())
        {
            Logger().Log(kLogMidi, CLog::kNotice, "MIDI controller ",
                         inId % kNbControllersPerChannel, " channel ",
                         inId / kNbControllersPerChannel,
                         " moved before the state applied since: dropped");
            return;
        }
        // The id holds channel * kNbControllersPerChannel + controller. With 130 controllers per
        // channel, for example, 262 would be controller 2 of channel 2, counted from 0.
        if (inValue.IsFloat())
            HandleMidiControllerHelper(static_cast<int32_t>(inId % kNbControllersPerChannel),
                                       static_cast<int32_t>(inId / kNbControllersPerChannel),
                                       inValue.GetFloat());
        return;
    default:
        Logger().Log(kLogMessage, CLog::kError, "unknown parameter message kind ", inKind);
        return;
    }
}

void BaseController::ApplyHostAutomation(ParamID inId, float inValue, int64_t inSetNs,
                                         uint64_t inRestoreCount)
{
    const bool restored = inRestoreCount != mRestoreCount.load();
    // A program change is a command, ordered by when it arrived (the last one received wins).
    if (!restored && (IsProgramChangeParam(inId) || !mHostCalls.EditHeardSince(inId, inSetNs)))
    {
        ParamValue value;
        value.SetFloat(inValue);
        SetParamFromX(kSenderHostAutomation, inId, value);
        return;
    }
    Logger().Log(kLogParameters, CLog::kNotice, "host value of ", inId, " (", inValue,
                 ") set before ",
                 restored ? "the state applied since" : "it heard the controller's edit of it",
                 ": dropped");
    if (VstParam* param = GetVstParamById(inId))
    {
        // setParamNormalized published the host's value before posting it, so the getters would go
        // on showing the dropped value if the kept one were not published again.
        param->PublishNormalized(param->getNormalized());
        // The processor's state took the host's value when it was set: it gets the kept one.
        const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        // The time passed is the present one, later than inSetNs, which went out with the dropped
        // value. The kept value thus carries the newer time of the two.
        SendHostParameterToProcessor(inId, GetParameterDescriptor(static_cast<int32_t>(inId)),
                                     static_cast<float>(param->getNormalized()), &now);
    }
}

// --- IParametersModifier ----------------------------------------------------------------------

float BaseController::GetVstParameterValue(int32_t inId)
{
    // -1 answers for an unknown parameter, a missing value and a value that is not a float. It
    // lies outside the normalized range, so it cannot be taken for a real one.
    BaseParameter* param = FindParam(static_cast<ParamID>(inId));
    if (param == nullptr)
        return -1.0f;
    const ParamValue* value = param->GetValue();
    return value != nullptr && value->IsFloat() ? value->GetFloat() : -1.0f;
}

void BaseController::SetVstValue(int32_t inId, float inValue, int32_t inSender)
{
    const auto id = static_cast<ParamID>(inId);
    // An empty name is how an id without a descriptor is recognised.
    if (GetParameterDescriptor(inId).mName.empty())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "descriptor is not initialized",
                             MERIDANE_WATCH(inId));
        return;
    }
    if (FindParam(id) == nullptr)
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "local value not initialized",
                             MERIDANE_WATCH(inId));
        return;
    }
    ParamValue value;
    value.SetFloat(inValue);
    // The change goes through the dispatch and may therefore be asked for on any thread.
    // SetParamFromX can still refuse it, and the caller is not told.
    DispatchParamMessage(kParamMessageSetFromX, inSender, id, value);
}

void BaseController::GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData)
{
    // An unknown parameter and one without a value give the same answer, size 0 and a null
    // pointer, so both outputs are set in each case.
    BaseParameter* param = FindParam(static_cast<ParamID>(inId));
    const ParamValue* value = param != nullptr ? param->GetValue() : nullptr;
    if (value == nullptr)
    {
        outSize = 0;
        outData = nullptr;
        return;
    }
    value->GetData(outData, outSize);
}

bool BaseController::SetInternalValue(int32_t inId, int32_t inSize, const void* inData,
                                      int32_t inSender)
{
    const ParameterDescriptor& descriptor = GetParameterDescriptor(inId);
    if (descriptor.mName.empty())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "descriptor is not initialized",
                             MERIDANE_WATCH(inId));
        return false;
    }
    // Null data is accepted only together with size 0. The upper limit is the descriptor's size,
    // the same one SetParamFromX applies again later.
    if (inSize < 0 || (inSize > 0 && inData == nullptr) ||
        descriptor.mData.GetDataSize() < static_cast<uint64_t>(inSize))
    {
        Logger().Log(kLogState, CLog::kError, " desc size shorter than param size received ",
                     MakeLogWatch("inByteSize", inSize),
                     MakeLogWatch("desc.mData.GetDataSize()", descriptor.mData.GetDataSize()),
                     MakeLogWatch("inParamId", inId));
        return false;
    }
    ParamValue value;
    if (descriptor.mData.IsFloat())
    {
        float number = 0.0f;
        // The check above only limits the size upwards: 2 bytes would pass it, and the memcpy
        // below would then read past the end of the caller's data.
        if (inSize < static_cast<int32_t>(sizeof(number)))
        {
            Logger().Log(kLogState, CLog::kError, "a float value needs 4 bytes: ", inSize,
                         " given for ", descriptor.mName, ", ignored");
            return false;
        }
        std::memcpy(&number, inData, sizeof(number));
        value.SetFloat(number);
    }
    else
    {
        value.SetData(inData, inSize);
    }
    DispatchParamMessage(kParamMessageSetFromX, inSender, static_cast<ParamID>(inId), value);
    return true;
}

// --- Host automation --------------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::setParamNormalized(Steinberg::Vst::ParamID inTag,
                                                                 Steinberg::Vst::ParamValue inValue)
{
    // The host set the value now: an edit of the controller's that the host hears of from here
    // on (those waiting, delivered first) is newer in its eyes.
    const int64_t setNs = SteadyNowNs();
    // Delivered after the time was taken, so a waiting edit of this same parameter counts as heard
    // later than setNs, and the host's value gives way to it further down.
    DeliverHostCalls();
    try
    {
        // While a preload is pending the value is refused before it is published or sent, so it
        // leaves no trace in the controller.
        if (mPresetManager != nullptr && mPresetManager->IsPreloadPending())
        {
            Logger().Log(kLogParameters, CLog::kWarning,
                         "Engine is loading : do not process host event. [State status:",
                         mSyncStatus.load(), "]");
            return Steinberg::kResultFalse;
        }
        Logger().Log(kLogParameters, CLog::kInfo,
                     "Meridane::WrapperLib::BaseController::setParamNormalized",
                     "] receive id : ", inTag, " - value : ", inValue);
        // The negated range test also catches NaN. Exactly -1.0 is answered with success although
        // nothing is done with it; any other value out of range is refused.
        if (!(inValue >= 0.0 && inValue <= 1.0))
            return inValue == -1.0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
        if (IsProgramChangeParam(inTag))
            mHostProgramChangeNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count());

        const int32_t first = GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        const int64_t helperCount = int64_t{kNbMidiChannels} * kNbControllersPerChannel;
        // The helper parameters form one block, channel after channel. With a first id of 1000, 16
        // channels and 130 controllers it would span 1000 to 3079, and id 1262 would be offset
        // 262: controller 2 of channel 2, counted from 0. The sum is made in 64 bits so that it
        // cannot overflow.
        if (first >= 0 && inTag >= static_cast<ParamID>(first) &&
            static_cast<int64_t>(inTag) < first + helperCount)
        {
            const auto offset = static_cast<int32_t>(inTag) - first;
            return ApplyMidiControllerHelper(offset % kNbControllersPerChannel,
                                             offset / kNbControllersPerChannel,
                                             static_cast<float>(inValue));
        }

        int cc = -1;
        int channel = -1;
        if (first >= 0 && FindControllerForParam(static_cast<int>(inTag), cc, channel) >= 0)
        {
            Logger().Log(kLogMidi, CLog::kInfo, "] Unassigned param id ", inTag, " cc ", cc,
                         " chan ", channel);
            // When a controller is found for this parameter, its helper parameter is set to -1,
            // which no host value can equal as those lie in 0 to 1. The notify kind is used so
            // that the -1 is stored and shown but not sent on. With a first id of 1000 and 130
            // controllers, cc 7 on channel 2 would be id 1267.
            ParamValue reset;
            reset.SetFloat(-1.0f);
            DispatchParamMessage(kParamMessageNotify, kSenderController,
                                 static_cast<ParamID>(first + channel * kNbControllersPerChannel +
                                                      cc),
                                 reset);
        }
        // The SDK's own value belongs to the message thread: this thread publishes the value
        // for the getters at once and posts the change, which the message thread applies.
        VstParam* param = GetVstParamById(inTag);
        if (param == nullptr)
            return Steinberg::kResultFalse;
        // The host heard an edit of the parameter made while it called (it may even have given
        // it back from inside): its own value is older than that edit.
        if (!IsProgramChangeParam(inTag) && mHostCalls.EditHeardSince(inTag, setNs))
        {
            Logger().Log(kLogParameters, CLog::kNotice, "host value of ", inTag, " (", inValue,
                         ") older than the controller's edit it heard: dropped");
            // Reported as a success: the call was in order, its value was merely overtaken by a
            // newer edit.
            return Steinberg::kResultOk;
        }
        // Counted before the value is published: a state applied from here on holds.
        const uint64_t restores = mRestoreCount.load();
        param->PublishNormalized(inValue);
        // The processor's state holds it from now on, as the controller's does.
        SendHostParameterToProcessor(inTag, GetParameterDescriptor(static_cast<int32_t>(inTag)),
                                     static_cast<float>(inValue), &setNs);
        // The value travels with its time and the restore count so that ApplyHostAutomation can
        // judge again on the message thread, where an edit or a state may have come in between.
        DispatchParamMessage(kParamMessageHostAutomation, kSenderHostAutomation, inTag,
                             HostValue(static_cast<float>(inValue), setNs), restores);
        return Steinberg::kResultOk;
    }
    catch (const std::exception& exception)
    {
        // An exception must not cross the plug-in interface into the host, so it ends here and
        // becomes kResultFalse.
        MERIDANE_LOG_ASSERT(false, kLogInternal, exception.what());
    }
    catch (...)
    {
        MERIDANE_LOG_ASSERT(false, kLogInternal, "");
    }
    return Steinberg::kResultFalse;
}

Steinberg::Vst::ParamValue PLUGIN_API
BaseController::getParamNormalized(Steinberg::Vst::ParamID inTag)
{
    DeliverHostCalls();
    // Reads the published value, not the SDK's own, so a host that has just set a parameter reads
    // it back even though the change may still wait for the message thread. An unknown id gives 0.
    VstParam* param = GetVstParamById(inTag);
    // Rounded to a float, like every value the controller hands on (ParamValue).
    return param == nullptr
               ? 0.0
               : static_cast<double>(static_cast<float>(param->GetNormalizedAnyThread()));
}

Steinberg::tresult PLUGIN_API BaseController::selectUnit(Steinberg::Vst::UnitID inUnitId)
{
    DeliverHostCalls();
    selectedUnit = inUnitId;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BaseController::getUnitByBus(
    Steinberg::Vst::MediaType /*inType*/, Steinberg::Vst::BusDirection /*inDirection*/,
    Steinberg::int32 /*inBusIndex*/, Steinberg::int32 /*inChannel*/,
    Steinberg::Vst::UnitID& outUnitId)
{
    DeliverHostCalls();
    // Every bus and channel is answered with the root unit.
    outUnitId = Steinberg::Vst::kRootUnitId;
    return Steinberg::kResultOk;
}

// --- MIDI mapping and learn ------------------------------------------------------------------

Steinberg::tresult PLUGIN_API BaseController::getMidiControllerAssignment(
    Steinberg::int32 inBusIndex, Steinberg::int16 inChannel,
    Steinberg::Vst::CtrlNumber inMidiControllerNumber, Steinberg::Vst::ParamID& outId)
{
    DeliverHostCalls();
    try
    {
        Logger().Log(kLogMidi, CLog::kInfo,
                     "BaseController::getMidiControllerAssignment : Move a midi controller");
        const std::size_t selected = SelectedMidiChannelItem();
        // Item 0 means no restriction, and item n stands for channel n - 1: with item 3 selected
        // only inChannel 2 passes.
        if (selected != 0 && static_cast<int32_t>(selected) - 1 != inChannel)
        {
            Logger().Log(kLogMidi, CLog::kWarning,
                         "Meridane::WrapperLib::BaseController::getMidiControllerAssignment", "[",
                         __LINE__, "] MidiChannel not enabled : received = ", inChannel,
                         " midichannel activated : ", selected);
            return Steinberg::kResultFalse;
        }
        // Reserved parameters of the main bus come before the helper block. Their id does not
        // depend on the channel, so one controller leads to the same parameter on all channels
        // that pass the check above.
        if (inBusIndex == 0)
        {
            uint32_t position = 0;
            if (GetParamDescProxy().GetVstReservedParam(0, inMidiControllerNumber, position) ==
                    Steinberg::kResultOk &&
                GetParamDescProxy().IsSlotUsed(0))
            {
                outId = position;
                return Steinberg::kResultOk;
            }
        }
        // The casts let one comparison refuse both ends, as -1 becomes 65535.
        if (static_cast<uint16_t>(inMidiControllerNumber) >= kNbControllersPerChannel ||
            static_cast<uint16_t>(inChannel) >= kNbMidiChannels)
            return Steinberg::kResultFalse;
        const int32_t first = GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        if (first < 0)
            return Steinberg::kResultFalse;
        // The reverse of the split in setParamNormalized; both must keep the same layout, or the
        // host would move the helper of another controller.
        outId = static_cast<Steinberg::Vst::ParamID>(first + inChannel * kNbControllersPerChannel +
                                                     inMidiControllerNumber);
        return Steinberg::kResultOk;
    }
    catch (const std::exception& exception)
    {
        MERIDANE_LOG_ASSERT(false, kLogInternal, exception.what());
    }
    return Steinberg::kResultFalse;
}

std::size_t BaseController::SelectedMidiChannelItem()
{
    const ParamInterface* channelParam = FindParam(kParamIdMidiChannel);
    if (channelParam == nullptr)
        return 0;
    const ParameterDescriptor& descriptor =
        GetParameterDescriptor(static_cast<int32_t>(kParamIdMidiChannel));
    const std::size_t items = descriptor.mDiscreteItems.size();
    const ParamValue* value = const_cast<ParamInterface*>(channelParam)->GetValue();
    // Without items or a usable value the answer is 0, which getMidiControllerAssignment takes as
    // no channel restriction.
    if (items == 0 || value == nullptr || !value->IsFloat())
        return 0;
    return ItemIndex(value->GetFloat(), items);
}

bool BaseController::CheckMidiConfigDimensions(int inNbChannels, int inNbControllers)
{
    return inNbChannels == kNbMidiChannels && inNbControllers == kNbControllersPerChannel;
}

bool BaseController::IsMidiLearnOn()
{
    // Anything above 0 counts as on, not just 1.
    return GetParamFloatValue(static_cast<int32_t>(kParamIdMidiAssign)) > 0.0f;
}

std::string BaseController::GetParamName(int inParamId)
{
    const ParameterDescriptor& descriptor = GetParameterDescriptor(inParamId);
    return descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
}

int32_t BaseController::GetAssignedParamId(int32_t inCC, int32_t inChannel)
{
    // Starts at -1, so that is the answer if the lookup fills in nothing. The other variables
    // exist only because the call wants somewhere to put the range, mode and takeover.
    int paramId = -1;
    float min = 0.0f;
    float max = 1.0f;
    bool relative = false;
    int takeover = 0;
    GetControllerAssignment(inCC, inChannel, paramId, min, max, relative, takeover, false);
    return paramId;
}

int32_t BaseController::MIDICCAssignmentParamChanged()
{
    BaseParameter* param = FindParam(kParamIdSelectedForMidiCCAssignment);
    const ParamValue* value = param != nullptr ? param->GetValue() : nullptr;
    if (value == nullptr)
        return -1;
    const void* data = nullptr;
    int32_t size = 0;
    value->GetData(data, size);
    if (data == nullptr || size < static_cast<int32_t>(sizeof(float)))
    {
        Logger().Log(kLogMidi, CLog::kDebug,
                     "MIDICCAssignmentParamChanged - current id selected has a size which is "
                     "different of 4");
        return -1;
    }
    // The id is kept as a float, which holds whole numbers exactly up to 16777216. The raw bytes
    // are read, so 4-byte data is accepted as well as a float value.
    float id = 0.0f;
    std::memcpy(&id, data, sizeof(id));
    // Beyond the int32 range (or not a number) the conversion would be undefined.
    return id > -2147483648.0f && id < 2147483648.0f ? static_cast<int32_t>(id) : -1;
}

bool BaseController::AssignMidiController(int32_t inId, int32_t inCC, int32_t inChannel)
{
    // A refused assignment ends here, before the processor or the host hears of a change that did
    // not take place. A controller and channel of -1 are what SelectParameterForLearn passes to
    // remove an assignment.
    if (!SetMIDICCAssigned(inId, inCC, inChannel))
        return false;
    uint8_t bytes[JuceMeridaneLib::MidiAssignmentChange::kSize];
    // Built after the assignment was made, so the relative flag is asked for with the new
    // assignment in place.
    JuceMeridaneLib::MidiAssignmentChange(inId, inCC, inChannel,
                                          IsControllerRelative(inCC, inChannel))
        .ToBytes(bytes);
    ParamValue change;
    change.SetData(bytes, static_cast<int32_t>(sizeof(bytes)));
    DispatchParamMessage(kParamMessageSetFromX, kSenderController, kParamIdMidiAssignmentChanged,
                         change);
    // Asks the host to query getMidiControllerAssignment again, which is why it comes last.
    RestartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
    return true;
}

void BaseController::OnConfigurationsChanged()
{
    if (!IsInitialized())
        return;
    // The whole record goes out under the same id that AssignMidiController uses for a single
    // change.
    const std::string record = BuildReloadRecord();
    SendParamToProcessor(record.data(), static_cast<uint32_t>(record.size()),
                         kParamIdMidiAssignmentChanged);
}

void BaseController::SetLastSelectedParameterId(int32_t inId, bool inUnassign,
                                                JuceMeridaneLib::SmartComponent* inComponent)
{
    if (!IsOnMessageThread())
    {
        // A widget asks from the editor's thread: the selection is the message thread's work,
        // and the widget is only known again (for the dialog's place) if it still exists.
        std::shared_ptr<BaseControllerMessageListener> listener = mMessageListener;
        if (listener == nullptr)
            return;
        // The widget's weak pointer is made here, on the calling thread, when the capture is
        // evaluated. The raw this is used only after the listener, kept alive by the capture, has
        // said that it is still attached.
        mMessageThread->Post(
            [this, listener, inId, inUnassign, component = AnswerWidget(inComponent)] {
                if (listener->IsAttached())
                    SelectParameterForLearn(inId, inUnassign, component);
            });
        return;
    }
    SelectParameterForLearn(inId, inUnassign, AnswerWidget(inComponent));
}

// Runs on the message thread. One click can serve two purposes: first the mapping or macro
// assignment, if such a mode is on, and then MIDI learn, since the first part does not return
// after its work.
void BaseController::SelectParameterForLearn(
    int32_t inId, bool inUnassign, std::function<JuceMeridaneLib::SmartComponent*()> inComponent)
{
    auto id = static_cast<ParamID>(inId);
    if (mParamMappingMgr->IsAssignMode() || mParamMappingMgr->IsMacroAssign())
    {
        int32_t assignMode = -1;
        // A click on the switch of the assign mode itself is not a choice of a parameter to map.
        if (GetKnownInternalParamId(kKeyMapAssignModeOn, assignMode, 0) &&
            static_cast<ParamID>(assignMode) == id)
            return;
        const ParameterDescriptor& descriptor = GetParameterDescriptor(inId);
        // During a macro assignment a mappable parameter is not selected as a source; it goes on
        // to the branch below like any other and has to be automatable to be assigned.
        if (descriptor.mMappable && !mParamMappingMgr->IsMacroAssign())
        {
            const int32_t target = mParamMappingMgr->SelectMappable(id, true);
            if (target != -1)
            {
                ParamValue value;
                value.SetFloat(static_cast<float>(target));
                DispatchParamMessage(kParamMessageNotify, kSenderController,
                                     kParamIdSelectedForMidiCCAssignment, value);
            }
        }
        else if (!InternalParamIds::IsInternalParam(id))
        {
            const VstParam* param = dynamic_cast<VstParam*>(FindParam(id));
            if (param != nullptr &&
                (param->getInfo().flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0)
                mParamMappingMgr->AssignTo(id);
        }
    }
    if (GetParameterDescriptor(static_cast<int32_t>(id)).mMappable)
    {
        // A mappable parameter stands for the one it is mapped to, and the learned controller goes
        // to that target. Without a direct target there is nothing to learn.
        ParamID target = 0;
        if (!mParamMappingMgr->GetDirectMapped(id, target))
            return;
        id = target;
    }
    // Looked up again because id may have been replaced by the target just above.
    const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(id));
    if (descriptor.mName.empty())
        return;
    // A click is a request for a MIDI assignment only while MIDI learn is on: otherwise (a key
    // of the on-screen keyboard played, a knob turned) there is nothing to refuse.
    if (!IsMidiLearnOn())
        return;
    if (InternalParamIds::IsInternalParam(id))
    {
        Logger().Log(kLogMidi, CLog::kError,
                     "SetLastSelectedParameterId::Framework does not allow to perform MIDI "
                     "assignement on a internal parameter ",
                     descriptor.mName);
        return;
    }
    if (inUnassign)
    {
        AssignMidiController(static_cast<int32_t>(id), -1, -1);
        return;
    }
    ParamValue value;
    value.SetFloat(static_cast<float>(id));
    DispatchParamMessage(kParamMessageNotify, kSenderController,
                         kParamIdSelectedForMidiCCAssignment, value);
    // The selection has already been delivered at this point, as the dispatch on the message
    // thread is immediate. inComponent is called inside the lambda because the widget may only be
    // asked for on the editor's thread.
    RunOnEditorThread([this, id, inComponent] { ShowParamMidiAssignDialog(id, inComponent()); });
}

// --- The stand-alone link ---------------------------------------------------------------------

void BaseController::SelectMidiControllerItem(const std::string& inName, int32_t inSender)
{
    int32_t id = -1;
    if (!GetKnownInternalParamId(kKeyMidiController, id, 0))
        return;
    const ParameterDescriptor& descriptor = GetParameterDescriptor(id);
    float value = 0.0f;
    // An empty name selects the value 0. A name that is not among the items leaves the parameter
    // as it is.
    if (!inName.empty() && !GetItemValue(descriptor, inName, value))
        return;
    ParamValue item;
    item.SetFloat(value);
    DispatchParamMessage(kParamMessageNotify, inSender, static_cast<ParamID>(id), item);
}

void BaseController::SetStandaloneHost(JuceMeridaneLib::IStandaloneHost* inHost)
{
    // The base class has to know the application before the request below can be sent to it. A
    // controller chosen earlier has its MIDI input enabled this way as soon as the link exists.
    StandaloneHostNotifier::SetStandaloneHost(inHost);
    const std::string midiName = mOutputMidiManager->GetCurrentControllerMidiName();
    if (!midiName.empty())
        SendRequestToHost(JuceMeridaneLib::kRequestEnableMidiInput,
                          const_cast<char*>(midiName.c_str()));
}

void BaseController::OnStandaloneHostNotification(int32_t inKind, void* inArgument)
{
    if (inKind != JuceMeridaneLib::kNotifyMidiInputInUse || inArgument == nullptr)
        return;
    // The argument is a C string for this kind of notification, so the kind has to be checked
    // before the cast.
    const std::string device(static_cast<const char*>(inArgument));
    // If the device belongs to no known controller, the shown item stays as it was.
    if (device.empty() || !mOutputMidiManager->SelectController(device))
        return;
    // Sender 0: the reaction to "MIDI Controller" sends no request back to the application.
    SelectMidiControllerItem(mOutputMidiManager->GetCurrentControllerName(), kSenderHostAutomation);
}

}  // namespace WrapperLib
}  // namespace Meridane
