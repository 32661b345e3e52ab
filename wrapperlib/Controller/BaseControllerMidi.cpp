// BaseController: incoming MIDI controllers through the MIDI CC helper parameters (bank select,
// MIDI learn, learned assignments with range, relative steps and takeover) and the publishing
// of assignment changes to the processor.
#include "wrapperlib/Controller/BaseController.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/Log/LocatedLog.h"

#include <cmath>
#include <exception>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Controller 0 selects a bank (a filter column of the preset browser); 32, its fine part, is
// not used.
constexpr int32_t kBankSelectController = 0;
constexpr int32_t kBankSelectFineController = 32;

bool UsesTakeover(int inTakeover)
{
    return inTakeover == JuceMeridaneLib::kTakeoverHook ||
           inTakeover == JuceMeridaneLib::kTakeoverScale;
}

}  // namespace

Steinberg::tresult BaseController::ApplyMidiControllerHelper(int32_t inCC, int32_t inChannel,
                                                             float inValue)
{
    Logger().Log(kLogMidi, CLog::kInfo, "] MidiAssignment Parameter: midi cc ", inCC, " chan ",
                 inChannel, " val ", inValue);
    if (IsOnMessageThread())
        return HandleMidiControllerHelper(inCC, inChannel, inValue);
    ParamValue value;
    value.SetFloat(inValue);
    // Counted now: a state applied before the message thread takes the move holds.
    DispatchParamMessage(kParamMessageMidiHelper, kSenderMidiController,
                         static_cast<ParamID>(inChannel * kNbControllersPerChannel + inCC), value,
                         mRestoreCount.load());
    return Steinberg::kResultOk;
}

Steinberg::tresult BaseController::HandleMidiControllerHelper(int32_t inCC, int32_t inChannel,
                                                              float inValue)
{
    try
    {
        if (!JuceMeridaneLib::MidiAssignmentConfig::IsValidSlot(inCC, inChannel) ||
            !(inValue >= 0.0f && inValue <= 1.0f))
        {
            Logger().Log(kLogMidi, CLog::kWarning, "MIDI controller ", inCC, " channel ", inChannel,
                         " value ", inValue, " refused");
            return Steinberg::kResultFalse;
        }
        // A host that mapped its controllers before "MIDI Channel" changed may still send
        // those of another channel.
        const std::size_t selected = SelectedMidiChannelItem();
        if (selected != 0 && static_cast<int32_t>(selected) - 1 != inChannel)
        {
            Logger().Log(kLogMidi, CLog::kInfo, "MIDI controller ", inCC, " channel ", inChannel,
                         " passed over: MIDI channel ", selected, " selected");
            return Steinberg::kResultOk;
        }
        if (inCC == kBankSelectController)
        {
            const long bank = std::lround(inValue * 127.0f);
            Logger().Log(kLogMidi, CLog::kNotice, " Midi message catch to select a bank ", inCC,
                         " chan ", inChannel, " val ", bank);
            if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowser())
            {
                Logger().Log(kLogMidi, CLog::kWarning,
                             "The preset Browser Controller hasn't been created yet");
                return Steinberg::kResultFalse;
            }
            mPresetManager->SetCurrentFilterColumn(static_cast<int32_t>(bank));
            return Steinberg::kResultOk;
        }
        if (inCC == kBankSelectFineController)
            return Steinberg::kResultOk;

        LearnController(inCC, inChannel);

        int target = -1;
        float min = 0.0f;
        float max = 1.0f;
        bool relative = false;
        int takeover = JuceMeridaneLib::kTakeoverNone;
        GetControllerAssignment(inCC, inChannel, target, min, max, relative, takeover, true);
        if (target == -1)
        {
            Logger().Log(kLogMidi, CLog::kInfo, " Param midi ",
                         GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0) +
                             inChannel * kNbControllersPerChannel + inCC,
                         " not assigned");
            return Steinberg::kResultOk;
        }
        const auto targetId = static_cast<ParamID>(target);
        BaseParameter* param = FindParam(targetId);
        if (param == nullptr)
        {
            Logger().Log(kLogMidi, CLog::kWarning, "MIDI controller ", inCC, " channel ", inChannel,
                         " is assigned to ", target, ", which is no parameter");
            return Steinberg::kResultFalse;
        }
        const ParamValue* current = param->GetValue();
        const bool hasFloat = current != nullptr && current->IsFloat();
        if ((relative || UsesTakeover(takeover)) && !hasFloat)
            return Steinberg::kResultFalse;
        const float currentValue = hasFloat ? current->GetFloat() : 0.0f;

        // A relative step the processor has already reported (the host passes the helper to
        // both, the processor's report came first) is applied once.
        LearnedMoves& ledger =
            mLearnedMoves[static_cast<uint32_t>(inChannel * kNbControllersPerChannel + inCC)];
        ++ledger.mHost;
        if (relative && ledger.mHost <= ledger.mProcessor)
        {
            Logger().Log(kLogMidi, CLog::kInfo, "MIDI controller ", inCC, " channel ", inChannel,
                         " move ", ledger.mHost, " already applied from the processor");
            return Steinberg::kResultOk;
        }

        if (!relative && UsesTakeover(takeover))
        {
            // The listeners (a slider's ghost) see where the controller is before takeover
            // decides whether it moves the parameter.
            ParamValue position;
            position.SetFloat(min + (max - min) * inValue);
            DispatchParamMessage(kParamMessageSetFromX, kSenderMidiTakeover, targetId, position);
        }
        float shaped = 0.0f;
        if (!ShapeControllerValue(inCC, inChannel, inValue, min, max, relative, takeover,
                                  currentValue, shaped))
            return Steinberg::kResultOk;
        if (!std::isfinite(shaped))
            return Steinberg::kResultFalse;
        ParamValue value;
        value.SetFloat(shaped);
        DispatchParamMessage(kParamMessageSetFromX, kSenderMidiController, targetId, value);
        return Steinberg::kResultOk;
    }
    catch (const std::exception& exception)
    {
        MERIDANE_LOG_ASSERT(false, kLogInternal, exception.what());
    }
    catch (...)
    {
        MERIDANE_LOG_ASSERT(false, kLogInternal, "");
    }
    return Steinberg::kResultFalse;
}

void BaseController::LearnController(int32_t inCC, int32_t inChannel)
{
    const int32_t selected = MIDICCAssignmentParamChanged();
    if (selected == -1 || !IsMidiLearnOn() || !CanAssignController(inCC, inChannel))
        return;
    if (GetParameterDescriptor(selected).mName.empty())
    {
        Logger().Log(kLogMidi, CLog::kWarning, "MIDI learn: the selected id ", selected,
                     " is no parameter");
        return;
    }
    int previousCC = -1;
    int previousChannel = -1;
    FindControllerForParam(selected, previousCC, previousChannel);
    if (previousCC == inCC && previousChannel == inChannel)
        return;

    // The parameter that holds the controller loses it. A release names a parameter, not a
    // controller, and frees that parameter's first controller: it is used only when that one
    // is this controller. Otherwise the assignment below takes the controller over directly,
    // and the owner keeps the other controllers it has.
    const int32_t owner = GetAssignedParamId(inCC, inChannel);
    if (owner != -1 && owner != selected)
    {
        int ownerCC = -1;
        int ownerChannel = -1;
        FindControllerForParam(owner, ownerCC, ownerChannel);
        if (ownerCC == inCC && ownerChannel == inChannel)
            AssignMidiController(owner, -1, -1);
    }
    if (previousCC != -1)
        AssignMidiController(selected, -1, -1);
    AssignMidiController(selected, inCC, inChannel);
}

void BaseController::SetControllerRelative(bool inRelative, int inCC, int inChannel)
{
    IMidiAssignmentManager::SetControllerRelative(inRelative, inCC, inChannel);
    PublishMidiAssignmentChange(GetAssignedParamId(inCC, inChannel), inCC, inChannel, inRelative);
}

void BaseController::PublishMidiAssignmentChange(int32_t inId, int32_t inCC, int32_t inChannel,
                                                 bool inFlag)
{
    uint8_t bytes[JuceMeridaneLib::MidiAssignmentChange::kSize];
    JuceMeridaneLib::MidiAssignmentChange(inId, inCC, inChannel, inFlag).ToBytes(bytes);
    ParamValue change;
    change.SetData(bytes, static_cast<int32_t>(sizeof(bytes)));
    DispatchParamMessage(kParamMessageSetFromX, kSenderController, kParamIdMidiAssignmentChanged,
                         change);
}

}  // namespace WrapperLib
}  // namespace Meridane
