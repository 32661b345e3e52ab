// BaseController: the processor's values coming in (notify) and the controller's going out.
#include "wrapperlib/Controller/BaseController.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Exchange/ParamMessage.h"
#include "wrapperlib/Log/LocatedLog.h"

#include <cstring>
#include <exception>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace

Steinberg::tresult PLUGIN_API BaseController::notify(Steinberg::Vst::IMessage* inMessage)
{
    DeliverHostCalls();
    if (inMessage == nullptr)
    {
        Logger().Log(kLogMessage, CLog::kError, "input message ptr is null");
        return Steinberg::kResultFalse;
    }
    try
    {
        uint32_t id = 0;
        const void* data = nullptr;
        uint64_t size = 0;
        const bool parameterMessage = GetBinaryMessage(inMessage, id, data, size);
        int64_t arrival = 0;
        if (parameterMessage && IsProgramChangeParam(id) && GetArrivalTime(inMessage, arrival) &&
            arrival < mHostProgramChangeNs.load())
        {
            // The host's route brought a program change after this one: the last one wins.
            Logger().Log(kLogMidi, CLog::kInfo,
                         "program change of the processor overtaken by the "
                         "host's: not applied");
        }
        else if (LearnedMove move; parameterMessage && IsLearnedController(inMessage, move))
        {
            // The value with its move: float, helper, count of moves.
            if (size == sizeof(float))
            {
                uint8_t bytes[kLearnedValueBytes];
                std::memcpy(bytes, data, sizeof(float));
                std::memcpy(bytes + 4, &move.mHelper, sizeof(move.mHelper));
                std::memcpy(bytes + 8, &move.mMoves, sizeof(move.mMoves));
                ParamValue value;
                value.SetData(bytes, static_cast<int32_t>(sizeof(bytes)));
                DispatchParamMessage(kParamMessageLearnedValue, kSenderMidiController, id, value);
            }
        }
        else if (parameterMessage)
        {
            // A program change waits behind what was posted to the message thread before it
            // (the host's program changes wait there): applied at once, it could come before
            // one the host sent earlier, whose preset would then be loaded last.
            const bool program = IsProgramChangeParam(id);
            if (IsOnMessageThread() && !program)
            {
                ApplyParameterFromProcessor(data, static_cast<uint32_t>(size), id);
            }
            else
            {
                // The processor's own thread (or any other): the value is applied on the
                // message thread, where every flag of the handshake and of the preload lives.
                // The bytes live as long as the message: they travel as a copy.
                ParamValue bytes;
                bytes.SetData(data, static_cast<int32_t>(size));
                DispatchParamMessage(kParamMessageFromProcessor, kSenderController, id, bytes, 0,
                                     program);
            }
        }
        const Steinberg::tresult base = EditControllerEx1::notify(inMessage);
        if (!parameterMessage && base != Steinberg::kResultOk)
        {
            Logger().Log(kLogMessage, CLog::kError, "could not convert message");
            return Steinberg::kResultFalse;
        }
        return Steinberg::kResultOk;
    }
    catch (...)
    {
        Logger().Log(kLogMessage, CLog::kError, "exception when sending message");
    }
    return Steinberg::kResultFalse;
}

bool BaseController::ApplyParameterFromProcessor(const void* inData, uint32_t inSize, ParamID inId)
{
    if (inData == nullptr)
    {
        Logger().Log(kLogInternal, CLog::kError,
                     "feedback data parameter of applyprocessing feedback is null");
        return false;
    }
    if (!IsInitialized())
    {
        Logger().Log(kLogInternal, CLog::kError,
                     "[P->C] do not process as Controller not yet initialized [Id:", inId, "]");
        return true;
    }

    int32_t synchronisation = -1;
    if (GetKnownInternalParamId(kKeyStateSynchronisation, synchronisation, 0) &&
        inId == static_cast<ParamID>(synchronisation) && mSyncStatus == 2 &&
        inSize >= sizeof(float))
    {
        float step = 0.0f;
        std::memcpy(&step, inData, sizeof(step));
        if (step == StateSyncToFloat(4))
        {
            Logger().Log(kLogState, CLog::kNotice, "[SYNCHRO] C<-P : Processor done");
            mSyncStatus = 5;
            mStateLoading = false;
            const float done = StateSyncToFloat(2);
            SendParamToProcessor(&done, sizeof(done), inId);
        }
    }
    if (mStateLoading)
    {
        Logger().Log(kLogInternal, CLog::kNotice,
                     "[P->C] do not process as Controller is loading its state [Id:", inId,
                     "][State Status ", mSyncStatus.load(), "]");
        return true;
    }
    if (mPresetManager != nullptr && mPresetManager->IsPreloadPending())
    {
        uint32_t slot = 0;
        if (!GetParamDescProxy().GetSlotIdFromParamId(inId, slot))
        {
            Logger().Log(kLogInternal, CLog::kError,
                         "[P->C] cannot find slot id associated to parameter [Id:", inId, "]");
            return false;
        }
        if (slot != 0)
        {
            Logger().Log(kLogInternal, CLog::kNotice,
                         "[P->C] do not process other parameter than slot 0 during engine "
                         "loading [Id:",
                         inId, "][SlotId:", slot, "]");
            return true;
        }
    }

    BaseParameter* param = FindParam(inId);
    if (param == nullptr)
    {
        Logger().Log(kLogProcess, CLog::kError, "can' t apply param ", MERIDANE_WATCH(inId),
                     " as parameter is not found ", MERIDANE_LOG_LOCATION);
        return true;
    }
    Logger().Log(kLogParameters, CLog::kDebug,
                 "BaseController::Apply internal parameter (Proc->Cont) ", inId,
                 " name:", param->GetName());
    const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(inId));
    ParamValue value;
    if (descriptor.mData.IsFloat())
    {
        float number = 0.0f;
        if (inSize < sizeof(number))
        {
            Logger().Log(kLogInternal, CLog::kError, "[P->C] a float value needs 4 bytes, ", inSize,
                         " received [Id:", inId, "]: ignored");
            return false;
        }
        std::memcpy(&number, inData, sizeof(number));
        value.SetFloat(number);
    }
    else
    {
        value.SetData(inData, static_cast<int32_t>(inSize));
    }
    DispatchParamMessage(kParamMessageNotify, kSenderController, inId, value);
    if (IsProgramChangeParam(inId) && value.IsFloat())
        DispatchParamMessage(kParamMessageSetFromX, kSenderController, inId, value);
    return true;
}

void BaseController::ApplyLearnedValueFromProcessor(ParamID inId, const ParamValue& inValue)
{
    const void* data = nullptr;
    int32_t size = 0;
    inValue.GetData(data, size);
    if (data == nullptr || size != kLearnedValueBytes)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    float number = 0.0f;
    uint32_t helper = 0;
    uint32_t moves = 0;
    std::memcpy(&number, bytes, sizeof(number));
    std::memcpy(&helper, bytes + 4, sizeof(helper));
    std::memcpy(&moves, bytes + 8, sizeof(moves));
    // The host may pass the helper to the controller too, before or after the processor's
    // report: each move is applied once. A report of moves the controller has not all taken
    // from the host yet carries them (the host's later ones are then passed over); one behind
    // the moves the controller has applied itself is older than its value.
    if (moves != 0)
    {
        LearnedMoves& ledger = mLearnedMoves[helper];
        if (moves <= ledger.mProcessor)
            return;
        ledger.mProcessor = moves;
        if (moves < ledger.mHost)
            return;
    }
    // A state being applied holds; a value the controller already has (the host sent it the
    // controller too) is not applied twice.
    if (!IsInitialized() || mStateLoading)
        return;
    BaseParameter* param = FindParam(inId);
    const ParamValue* current = param != nullptr ? param->GetValue() : nullptr;
    if (current == nullptr || !current->IsFloat() || current->GetFloat() == number)
        return;
    Logger().Log(kLogMidi, CLog::kInfo, "learned controller value of ", inId,
                 " from the processor: ", number, " (move ", moves, ")");
    ParamValue value;
    value.SetFloat(number);
    SetParamFromX(kSenderMidiController, inId, value);
}

bool BaseController::SendParamToProcessor(const void* inData, uint32_t inSize, ParamID inId,
                                          const int64_t* inHostSetNs)
{
    const ParameterDescriptor& descriptor = GetParameterDescriptor(static_cast<int32_t>(inId));
    const uint32_t index = inId & ~kInternalParamIdFlag;
    if (descriptor.mName.empty())
    {
        Logger().Log(kLogDescription, CLog::kError,
                     "BC::paramid descriptor not found - idx = ", index,
                     " name : ", descriptor.mName);
        return false;
    }
    // The MIDI learn parameter also carries whole configuration lists (reload records).
    const bool anySize = inId == kParamIdMidiAssignmentChanged;
    if ((!anySize && descriptor.mData.GetDataSize() < inSize) || inData == nullptr)
    {
        Logger().Log(kLogDescription, CLog::kError,
                     "BC::incoherent datasizeof no data - idx = ", index,
                     " name : ", descriptor.mName);
        return false;
    }
    if ((descriptor.mFlags & ParameterDescriptor::kFlagTransmittedToProcessor) == 0)
    {
        Logger().Log(kLogMessage, CLog::kError,
                     "BC::this message should not be send to the processor - idx = ", index,
                     " name : ", descriptor.mName);
        return false;
    }
    // Each message has its own attributes: nothing is shared with another message that may be
    // filled at the same time.
    Steinberg::Vst::HostMessage message;
    if (!SetBinaryMessage(static_cast<int32_t>(inId), inData, inSize, &message, nullptr) ||
        (inHostSetNs != nullptr && !SetArrivalTime(&message, *inHostSetNs)))
    {
        Logger().Log(kLogMessage, CLog::kError,
                     "BC::could not convert data to steinberg msg - idx = ", index,
                     " name : ", descriptor.mName);
        return false;
    }
    if (sendMessage(&message) != Steinberg::kResultOk)
    {
        // The host has disconnected the processor (on its way out): there is nobody to tell,
        // and nothing is lost.
        if (!peerConnection)
            return false;
        Logger().Log(kLogMessage, CLog::kError, "BC::could not send steinberg msg - idx = ", index,
                     " name : ", descriptor.mName);
        return false;
    }
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
