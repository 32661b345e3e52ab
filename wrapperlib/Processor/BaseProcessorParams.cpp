// BaseProcessor: parameter access, the well-known internal parameters that drive the
// processor, the controller's messages and the values sent back to the controller.
#include "wrapperlib/Processor/BaseProcessor.h"

#include "wrapperlib/Exchange/ParamMessage.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/InternalParamValues.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/ProcessDataManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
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

// The slot-local id of an internal parameter: its position with bit 31.
uint32_t LocalInternalId(uint32_t inIndex)
{
    return inIndex | kInternalParamIdFlag;
}

float FloatOf(const void* inData)
{
    float value = 0.0f;
    std::memcpy(&value, inData, sizeof(value));
    return value;
}

// A state or a preset brings values, not actions: the engine's buttons ("ignoreonload": all
// notes off, panic, the motion recorder's start) keep their stored value but are not pressed,
// so the notes that play go on through a restore.
bool IsStoredOnly(const ParameterDescriptor& inDescriptor, int32_t inOrigin)
{
    return (inOrigin == kParamOriginState || inOrigin == kParamOriginPreset) &&
           (inDescriptor.mFlags & ParameterDescriptor::kFlagIgnoreOnLoad) != 0;
}

// True when the engine's value of a parameter is its reading of the stored one: the same item
// of a discrete parameter, or the same value within what the engine's own units round off
// (a value too small for the engine is its zero).
bool SameEngineReading(const ParameterDescriptor& inDescriptor, float inStored, float inEngine)
{
    constexpr float kEngineRounding = 1.0e-5f;
    if (!std::isfinite(inStored) || !std::isfinite(inEngine))
        return false;
    if (!inDescriptor.mIsDiscrete || inDescriptor.mDiscreteItems.empty())
        return std::fabs(inStored - inEngine) <= kEngineRounding;
    const auto items = static_cast<float>(inDescriptor.mDiscreteItems.size());
    const auto item = [items](float inValue) {
        const float scaled = std::clamp(inValue, 0.0f, 1.0f) * items;
        return std::min(static_cast<int32_t>(scaled), static_cast<int32_t>(items) - 1);
    };
    return item(inStored) == item(inEngine);
}

}  // namespace

bool BaseProcessor::SplitId(int32_t inId, uint32_t& outIndex, uint32_t& outSlot) const
{
    return GetParamDescProxy().SplitParamId(static_cast<uint32_t>(inId), outIndex, outSlot);
}

// --- VST values -------------------------------------------------------------------------------

float BaseProcessor::GetVstParameterValue(int32_t inId)
{
    uint32_t index = 0;
    uint32_t slot = 0;
    if (inId >= 0 && SplitId(inId, index, slot) && slot < mVstParamValues.size() &&
        index < mVstParamValues[slot].mCount)
        return mVstParamValues[slot].mValues[index].Read();
    Log().Log(kLogParameters, CLog::kError, "GetVstParameterValue: bad param id: ", inId);
    return -1.0f;
}

void BaseProcessor::SetVstValue(int32_t inId, float inValue, int32_t inOrigin)
{
    const bool fromEngine = inOrigin == kParamOriginEngine;
    const ParameterDescriptor& descriptor = GetParameterDescriptor(inId);
    if (descriptor.mName.empty())
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "descriptor is not initialized ",
                             MakeLogWatch("inParamId", inId));
        return;
    }
    uint32_t index = 0;
    uint32_t slot = 0;
    if (inId < 0 || !SplitId(inId, index, slot) || slot >= mVstParamValues.size() ||
        index >= mVstParamValues[slot].mCount)
    {
        Log().Log(kLogParameters, CLog::kError,
                  "BaseProcessor: vst param id does not exist: ", MakeLogWatch("slot_id", slot),
                  MakeLogWatch("slot_param_idx", index));
        return;
    }
    if (!std::isfinite(inValue))
    {
        // Not a value: nothing is stored or sent (the audio thread drops it without a word).
        if (!fromEngine)
            Log().Log(kLogParameters, CLog::kError, "BaseProcessor: value of param ", inId,
                      " is not a number");
        return;
    }
    // A value the engine is not given: the engine's own value does not answer it.
    const bool storedOnly = IsStoredOnly(descriptor, inOrigin) || (!fromEngine && !IsInitialized());
    mVstParamValues[slot].mValues[index].Write(inValue, storedOnly);

    if (fromEngine || !IsInitialized() || storedOnly)
        return;
    if (mPlugInsManager == nullptr || mProcessDataManager == nullptr)
    {
        Log().Log(kLogParameters, CLog::kError,
                  "Processor: could not process vst paramdata (id:", inId,
                  ") PluginManager or ProcessDataMgr not initialized");
        return;
    }
    if (!mProcessDataManager->PushParamDataFromProcessorNotify(static_cast<uint32_t>(inId),
                                                               &inValue, sizeof(inValue),
                                                               mPlugInsManager.get()))
        Log().Log(kLogParameters, CLog::kError,
                  "Processor: could not process vst paramdata (id:", inId, ")");
}

void BaseProcessor::SetHostParameterFromController(int32_t inId, float inValue,
                                                   const int64_t* inHostSetNs)
{
    uint32_t index = 0;
    uint32_t slot = 0;
    const bool hostParameter = inId >= 0 && SplitId(inId, index, slot) && slot == 0 &&
                               slot < mVstParamValues.size() &&
                               index < mVstParamValues[slot].mCount;
    if (inHostSetNs == nullptr)
    {
        // Ours: it plays now; the host hands it back later.
        SetVstValue(inId, inValue, kParamOriginController);
        if (hostParameter && std::isfinite(inValue) && IsInitialized())
            mHostEchoes.Expect(index, inValue);
        return;
    }
    if (!hostParameter || !std::isfinite(inValue))
        return;
    // The host's: it reaches the engine through the host's blocks; the state holds it now,
    // unless a block took a host value of the parameter after the host set this one (a write
    // of a block between the two reads below makes the store fail).
    VstValueCell& cell = mVstParamValues[slot].mValues[index];
    const VstValueCell::Word seen = cell.Load();
    if (mHostEchoes.LastHostValueNs(index) > *inHostSetNs)
        return;
    cell.WriteIfUnchanged(seen, inValue, true);
}

bool BaseProcessor::IsNewHostValue(uint32_t inParamId, float inValue)
{
    uint32_t index = 0;
    uint32_t slot = 0;
    if (InternalParamIds::IsInternalParam(inParamId) ||
        !SplitId(static_cast<int32_t>(inParamId), index, slot) || slot != 0)
        return true;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    return mHostEchoes.IsNewHostValue(index, inValue, now);
}

// --- Internal values ----------------------------------------------------------------------------

void BaseProcessor::GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData)
{
    outSize = 0;
    outData = nullptr;
    uint32_t index = 0;
    uint32_t slot = 0;
    if (InternalParamIds::IsInternalParam(static_cast<uint32_t>(inId)) &&
        SplitId(inId, index, slot) && slot < mInternalParamValues.size() &&
        mInternalParamValues[slot]->IsInitialized())
    {
        if (const ParamValue* value = mInternalParamValues[slot]->GetValue(LocalInternalId(index)))
            value->GetData(outData, outSize);
        return;
    }
    MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                         "BaseProcessor: internal param id does not exist: ",
                         MakeLogWatch("inParamId", inId));
}

bool BaseProcessor::SetInternalValue(int32_t inId, int32_t inSize, const void* inData,
                                     int32_t inOrigin)
{
    const bool fromController = inOrigin == kParamOriginController;
    const ParameterDescriptor& descriptor = GetParameterDescriptor(inId);
    if (descriptor.mName.empty())
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "descriptor is not initialized");
        return false;
    }
    if (!InternalParamIds::IsInternalParam(static_cast<uint32_t>(inId)))
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "Not an internal param : id=", inId);
        return false;
    }
    uint32_t index = 0;
    uint32_t slot = 0;
    if (!SplitId(inId, index, slot) || slot >= mInternalParamValues.size() ||
        !mInternalParamValues[slot]->IsInitialized())
    {
        Log().Log(kLogParameters, CLog::kError, "BaseProcessor: internal param id does not exist: ",
                  MakeLogWatch("slot_id", slot), MakeLogWatch("param_idx", index));
        return false;
    }
    if (inSize < 0 || (inSize > 0 && inData == nullptr))
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "no data for param ", descriptor.mName,
                             MakeLogWatch("inByteSize", inSize));
        return false;
    }

    // The controller's MIDI learn records: a 16-byte change or a whole reload record, which is
    // applied but not stored (the parameter keeps its 16-byte value).
    if (static_cast<uint32_t>(inId) == kMidiAssignmentChangedParamId && fromController)
    {
        const JuceMeridaneLib::MidiAssignmentDataResult applied =
            ApplyAssignmentData(inData, static_cast<std::size_t>(inSize));
        if (static_cast<uint64_t>(inSize) != descriptor.mData.GetDataSize())
            return applied != JuceMeridaneLib::MidiAssignmentDataResult::kRefused;
    }

    if (descriptor.mData.IsFloat() ? inSize != static_cast<int32_t>(sizeof(float))
                                   : descriptor.mData.GetDataSize() < static_cast<uint64_t>(inSize))
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                             " desc size shorter than param size received ",
                             MakeLogWatch("inByteSize", inSize),
                             MakeLogWatch("desc.mData.GetDataSize()",
                                          descriptor.mData.GetDataSize()),
                             MakeLogWatch("inParamId", inId));
        return false;
    }
    if (descriptor.mData.IsFloat() && !std::isfinite(FloatOf(inData)))
    {
        if (inOrigin == kParamOriginEngine)
            return false;
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "value is not a number ",
                             MakeLogWatch("inParamId", inId));
        return false;
    }

    // Special parameters change the processor's flags only when the controller sends them:
    // never from the engine's outputs on the audio thread, nor from states and presets.
    if (fromController && !HandleSpecialInternalValue(inId, inSize, inData))
        return false;

    try
    {
        mInternalParamValues[slot]->SetValue(LocalInternalId(index), inSize, inData);
    }
    catch (const std::out_of_range&)
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                             "BaseProcessor: internal param id does not exist: ",
                             MakeLogWatch("inParamId", inId));
        return false;
    }

    if (inOrigin == kParamOriginEngine || !IsInitialized())
        return false;
    if (IsStoredOnly(descriptor, inOrigin))
        return true;
    if (mPlugInsManager == nullptr || mProcessDataManager == nullptr)
    {
        Log().Log(kLogParameters, CLog::kError,
                  "Processor: could not process internal paramdata (id:", inId,
                  ") PluginManager or ProcessDataMgr not initialized");
        return false;
    }
    return mProcessDataManager->PushParamDataFromProcessorNotify(static_cast<uint32_t>(inId),
                                                                 inData,
                                                                 static_cast<uint32_t>(inSize),
                                                                 mPlugInsManager.get());
}

bool BaseProcessor::HandleSpecialInternalValue(int32_t inId, int32_t inSize, const void* inData)
{
    const bool isFloat = inSize == static_cast<int32_t>(sizeof(float)) && inData != nullptr;
    const float value = isFloat ? FloatOf(inData) : 0.0f;
    int32_t id = -1;
    if (GetKnownInternalParamId(kKeyPresetLoading, id, 0) && id == inId && isFloat)
    {
        SetPresetLoadingFlag(value > 0.0f);
        Log().Log(kLogAudioEngine, CLog::kNotice, "[Processor] set PresetLoading status to ",
                  value > 0.0f ? 1 : 0);
    }
    if (GetKnownInternalParamId(kKeyEngineLoading, id, 0) && id == inId && isFloat)
        HandleEngineLoading(value);
    if (GetKnownInternalParamId(kKeySlotChoice1, id, 0) && (inId == id || inId == id + 1) &&
        isFloat)
        HandleInstrumentChoice(inId, id, value);
    if (GetKnownInternalParamId(kKeyStateSynchronisation, id, 0) && id == inId && isFloat)
        HandleStateSynchronisation(value);
    return true;
}

void BaseProcessor::SetPresetLoadingFlag(bool inLoading)
{
    mPresetLoadingChanges.fetch_add(1);
    mIsPresetLoading.store(inLoading);
}

void BaseProcessor::HandleEngineLoading(float inValue)
{
    // The count of engines to load; anything that is not a sensible count is none.
    constexpr float kMaxEngines = 1000.0f;
    const int32_t count =
        inValue >= 1.0f ? static_cast<int32_t>(std::min(inValue, kMaxEngines)) : 0;
    mNbEnginesToLoad.store(count);
    int32_t presetLoadingId = -1;
    if (count != 0 && GetKnownInternalParamId(kKeyPresetLoading, presetLoadingId, 0))
        SetPresetLoadingFlag(true);
    for (int step = 0; step < kEngineLoadingWaitSteps && mIsProcessing.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(kEngineLoadingWaitMs));
    if (mIsProcessing.load())
        Log().Log(kLogAudioEngine, CLog::kError,
                  "[Processor] STILL PROCESSING - SHOULD NEVER HAPPENED");
    Log().Log(kLogAudioEngine, CLog::kNotice,
              "[Processor] receive nb engine to load from controller or RunWorkingThread ", count);
}

void BaseProcessor::HandleInstrumentChoice(int32_t inId, int32_t inFirstChoiceId, float inValue)
{
    // value x 20, truncated, within the table (a value below 0 or not a number is row 0).
    const float scaled = inValue * static_cast<float>(kNbInstruments);
    const int32_t instrument =
        scaled > 0.0f ? std::min(static_cast<int32_t>(std::min(scaled, 1.0e6f)), kNbInstruments - 1)
                      : 0;
    LoadInstrumentOnSlot(instrument, inId - inFirstChoiceId + 1);

    int32_t engineLoadingId = -1;
    if (!GetKnownInternalParamId(kKeyEngineLoading, engineLoadingId, 0))
        return;
    const int32_t before = mNbEnginesToLoad.load();
    const int32_t count = std::max(before - 1, 0);
    mNbEnginesToLoad.store(count);
    Log().Log(kLogAudioEngine, CLog::kNotice, "[Processor] set param EngineLoading to ", count);
    if (before <= 0 || count != 0 || mProcessDataManager == nullptr)
        return;
    Log().Log(kLogAudioEngine, CLog::kNotice,
              "[Processor] EngineLoading Done - send it to the controller through asynchronous "
              "RunWorkingThread call");
    const Processor::ParameterPacket done{engineLoadingId, 0, 0.0f};
    if (!mProcessDataManager->AddParameterPacketFromMessageThread(done, 0))
    {
        mProcessDataManager->ClearSlotQueues(0);
        mProcessDataManager->AddParameterPacketFromMessageThread(done, 0);
    }
}

void BaseProcessor::HandleStateSynchronisation(float inValue)
{
    if (inValue == StateSyncToFloat(1))
    {
        // The controller applies its state and waits for ours. The processor's current state is
        // loaded (a component state refused, or none given, changes nothing here): it is
        // reported from the next tick on, for the whole wait again (the controller may come
        // long after the processor's own state, and waits for this report while it applies
        // its own), so the controller never waits in vain. The sound does not wait at all.
        Log().Log(kLogState, CLog::kNotice, "[SYNCHRO] P<-C : Controller state loading");
        mStateSyncStep.store(kStateSyncProcessorLoaded);
        StartStateSyncWait();
    }
    if (inValue != StateSyncToFloat(2))
        return;
    if (mStateSyncStep.load() == kStateSyncProcessorLoaded)
    {
        Log().Log(kLogState, CLog::kNotice,
                  "[SYNCHRO] P<-C : Controller state done and processor state done - process");
        mStateSyncStep.store(kStateSyncDone);
        mStateSyncWaitStart = {};
    }
    SendProgramAfterRestore();
}

void BaseProcessor::SendProgramAfterRestore()
{
    const bool awaited = mRestoreAwaitsController;
    mRestoreAwaitsController = false;
    const ProgramAfterRestore program = mProgramAfterRestore;
    mProgramAfterRestore = {};
    if (!awaited || !program.mHeld)
        return;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (now - mRestoreBeganNs > int64_t{kProgramAfterRestorePatienceMs} * 1000000)
        return;
    Log().Log(kLogState, CLog::kNotice,
              "[SYNCHRO] the program change received during the state's hand-over goes to the "
              "controller again, now that its state is in");
    SendToController(&program.mValue, sizeof(program.mValue), program.mParamId,
                     &program.mArrivalNs);
}

// --- Controller messages ------------------------------------------------------------------------

tresult PLUGIN_API BaseProcessor::notify(IMessage* inMessage)
{
    std::lock_guard<std::recursive_mutex> lock(mHostCallMutex);
    if (inMessage == nullptr)
    {
        Log().Log(kLogMessage, CLog::kError, "input message ptr is null");
        return kResultFalse;
    }
    uint32_t paramId = 0;
    try
    {
        const void* data = nullptr;
        uint64_t size = 0;
        tresult result = kResultFalse;
        bool isParamMessage = false;
        if (GetBinaryMessage(inMessage, paramId, data, size))
        {
            isParamMessage = true;
            const auto id = static_cast<int32_t>(paramId);
            const bool fits = size <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
            if (InternalParamIds::IsInternalParam(paramId) && fits &&
                SetInternalValue(id, static_cast<int32_t>(size), data, kParamOriginController))
            {
                result = kResultOk;
            }
            else if (!InternalParamIds::IsInternalParam(paramId) && size == sizeof(float))
            {
                int64_t hostSetNs = 0;
                const bool hostSet = GetArrivalTime(inMessage, hostSetNs);
                SetHostParameterFromController(id, FloatOf(data), hostSet ? &hostSetNs : nullptr);
                result = kResultOk;
            }
            else
            {
                Log().Log(kLogMessage, CLog::kError, "could not process the paramdata (id:", id,
                          ", name:", GetParameterDescriptor(id).mName, ")");
                result = AudioEffect::notify(inMessage);
            }
        }
        else
        {
            result = AudioEffect::notify(inMessage);
        }
        if (result != kResultOk)
            Log().Log(kLogMessage, CLog::kError, "assert fail  => ", "res == Steinberg::kResultOk",
                      "\n", "at file : ", MERIDANE_LOG_LOCATION, "\n", "could not convert message",
                      MakeLogWatch("paramid", paramId),
                      MakeLogWatch("InternalParamIds::GetParamIndex(paramid)",
                                   isParamMessage ? (paramId & ~kInternalParamIdFlag) : 0u));
        return result;
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogMessage, CLog::kError, "exception in notify : ", exception.what());
    }
    catch (...)
    {
        Log().Log(kLogMessage, CLog::kError, "exception in notify");
    }
    return kResultFalse;
}

void BaseProcessor::SendEngineValueToController(uint32_t inSlot, int32_t inParam)
{
    if (mPlugInsManager == nullptr || inSlot >= mPlugInsManager->GetNbSlots())
        return;
    PlugInHandler* handler = mPlugInsManager->GetPlugInHandler(inSlot);
    if (handler == nullptr)
        return;
    const InstrumentParamDescProxy& proxy = GetParamDescProxy();
    const uint32_t param = static_cast<uint32_t>(inParam);
    const bool isVst = !InternalParamIds::IsInternalParam(param);
    uint32_t fullId = 0;
    if (!proxy.MakeParamId(inSlot, param & ~kInternalParamIdFlag, isVst, fullId))
    {
        Log().Log(kLogParameters, CLog::kError, "Can't send engine value to controller: param ",
                  inParam, " doesn't exist in slot ", inSlot);
        return;
    }
    // The engine's values answer what was set on the processor only once it has taken all of
    // it, and are read between blocks.
    if (!EngineValuesSettled(inSlot))
        return;
    const uint32_t blocks = mBlockSerial.load(std::memory_order_acquire);
    const auto id = static_cast<int32_t>(fullId);
    const ParameterDescriptor& descriptor = proxy.GetDescriptorInSlot(inSlot, param);
    if (isVst && descriptor.mData.GetDataSize() == sizeof(float))
    {
        ReportEngineVstValue(inSlot, param, id, descriptor, *handler);
        return;
    }
    if (descriptor.mData.GetDataSize() == sizeof(float))
    {
        float value = 0.0f;
        if (!handler->GetParameter(descriptor.mEngineParamId, value))
            return;
        if (descriptor.mData.IsFloat())
            value = handler->ScaleIProcessorValueToParam(descriptor, value);
        int32_t size = 0;
        const void* stored = nullptr;
        GetInternalValue(id, size, stored);
        if (size == 0 || stored == nullptr ||
            (size == sizeof(float) && LoadFloatBytes(stored) == value))
            return;
        if (BlockRanSince(blocks))
            return;
        SetInternalValue(id, sizeof(value), &value, kParamOriginEngine);
        SendMessageToController(&value, sizeof(value), id);
        return;
    }
    int32_t size = 0;
    const void* stored = nullptr;
    GetInternalValue(id, size, stored);
    if (stored == nullptr || size <= 0)
        return;
    // The engine writes its data into the stored block in place.
    if (!handler->GetParameterData(descriptor.mEngineParamId, const_cast<void*>(stored), size))
        return;
    SendMessageToController(stored, static_cast<uint32_t>(size), id);
}

bool BaseProcessor::BlockRanSince(uint32_t inBlocks)
{
    // A read-modify-write that adds nothing: its release half keeps the engine's values read
    // before it from moving after it, as a fence would (and ThreadSanitizer sees it).
    return mBlockSerial.fetch_add(0, std::memory_order_acq_rel) != inBlocks;
}

bool BaseProcessor::EngineValuesSettled(uint32_t inSlot) const
{
    return (mBlockSerial.load(std::memory_order_acquire) & 1u) == 0 &&
           mProcessDataManager != nullptr && mProcessDataManager->EngineHasTakenValues(inSlot);
}

void BaseProcessor::ReportEngineVstValue(uint32_t inSlot, uint32_t inIndex, int32_t inId,
                                         const ParameterDescriptor& inDescriptor,
                                         PlugInHandler& inHandler)
{
    if (inSlot >= mVstParamValues.size() || inIndex >= mVstParamValues[inSlot].mCount ||
        mVstParamValues[inSlot].mReports == nullptr)
        return;
    VstValueCell& cell = mVstParamValues[inSlot].mValues[inIndex];
    EngineReport& report = mVstParamValues[inSlot].mReports[inIndex];
    const uint32_t blocks = mBlockSerial.load(std::memory_order_acquire);
    const VstValueCell::Word seen = cell.Load();
    float value = 0.0f;
    if (!inHandler.GetParameter(inDescriptor.mEngineParamId, value))
        return;
    value = inHandler.ScaleIProcessorValueToParam(inDescriptor, value);
    // A block that started meanwhile may have set the value, or moved the engine's: next tick.
    if ((blocks & 1u) != 0 || BlockRanSince(blocks))
        return;

    const float stored = VstValueCell::ValueOf(seen);
    const uint32_t serial = VstValueCell::SerialOf(seen);
    const bool answersAWrite = !report.mKnown || report.mSerial != serial;
    const bool engineMoved = answersAWrite || report.mEngineValue != value;
    report = EngineReport{true, serial, value};
    if (!engineMoved)
        return;
    if (answersAWrite)
    {
        // The value was set since the engine was last looked at: the engine's value now is its
        // reading of it (or, for a value it was not given, its own, which does not answer it).
        if (VstValueCell::IsStoredOnly(seen) || SameEngineReading(inDescriptor, stored, value))
            return;
    }
    else if (SameEngineReading(inDescriptor, stored, value))
    {
        return;
    }
    if (!cell.ReplaceIfUnchanged(seen, value))
        return;
    SendMessageToController(&value, sizeof(value), inId);
}

bool BaseProcessor::SendMessageToController(const void* inData, uint32_t inSize, int32_t inParamId)
{
    return SendToController(inData, inSize, inParamId, nullptr);
}

bool BaseProcessor::SendProgramChangeToController(float inValue, int32_t inParamId,
                                                  int64_t inArrivalNs)
{
    // Called by the tick, under mHostCallMutex: a change that came after the host began a
    // restore is kept until the controller's state is in.
    if (mRestoreAwaitsController && inArrivalNs >= mRestoreBeganNs)
        mProgramAfterRestore = ProgramAfterRestore{true, inValue, inParamId, inArrivalNs};
    return SendToController(&inValue, sizeof(inValue), inParamId, &inArrivalNs);
}

bool BaseProcessor::SendLearnedValueToController(float inValue, int32_t inParamId,
                                                 uint32_t inHelper, uint32_t inMoves)
{
    const LearnedMove move{inHelper, inMoves};
    return SendToController(&inValue, sizeof(inValue), inParamId, nullptr, &move);
}

bool BaseProcessor::SendToController(const void* inData, uint32_t inSize, int32_t inParamId,
                                     const int64_t* inArrivalNs, const LearnedMove* inLearned)
{
    const uint32_t id = static_cast<uint32_t>(inParamId);
    const auto describe = [&] {
        return std::to_string(id & ~kInternalParamIdFlag) +
               " internal = " + (InternalParamIds::IsInternalParam(id) ? "1" : "0") +
               " name : " + GetParameterDescriptor(inParamId).mName;
    };
    IPtr<HostMessage> message(new HostMessage, false);
    if (!SetBinaryMessage(inParamId, inData, inSize, message, &mMessageAttributes) ||
        (inArrivalNs != nullptr && !SetArrivalTime(message, *inArrivalNs)) ||
        (inLearned != nullptr && !SetLearnedController(message, *inLearned)))
    {
        Log().Log(kLogMessage, CLog::kError,
                  "BP::could not process message to steinberg message - idx = ", describe());
        return false;
    }
    if (sendMessage(message) != kResultOk)
    {
        // Without a connected controller (a host that disconnected it on its way out, or runs
        // the processor alone) the message has nowhere to go: expected, not an error.
        Log().Log(kLogMessage, getPeer() != nullptr ? CLog::kError : CLog::kInfo,
                  "BP::could not send message to the controller - idx = ", describe());
        return false;
    }
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
