/*
 * Turns parameter changes into SysEx messages for one hardware controller at a time. Loading fills
 * the controller list and makes its first entry current; making a controller current opens the
 * output device it names, if present, and runs its init actions. A later parameter change looks up
 * the current controller's action for that parameter, and a table picks the sending routine and
 * message builder by action and protocol version. mCurrent points into mControllers or at
 * mNoController, so the list must not be altered under it. mMidiOutput is null while no device is
 * open, and actions are then dropped.
 */
#include "jucemeridanelib/Midi/OutputMidiManager.h"

#include "jucemeridanelib/Midi/ControllerDescriptionFile.h"
#include "jucemeridanelib/Midi/ControllerSysExCodes.h"
#include "jucemeridanelib/Midi/ExpMidiMessage32.h"
#include "jucemeridanelib/Midi/ExpMidiMessage49.h"
#include "jucemeridanelib/Midi/MidiLog.h"
#include "jucemeridanelib/Midi/OutputMidiActions.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <ostream>
#include <set>
#include <string_view>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kLoadFunction =
    "Meridane::JuceMeridaneLib::OutputMidiManager::LoadMIDIControllers";

// The value every init action runs with.
constexpr float kInitValue = 1.0f;
// An LED lights, and a list action sends, this value when the action names no on-value.
constexpr int kFullOnValue = 127;
constexpr int kMaxDataValue = 127;
constexpr char kNewLine = '\n';
constexpr char kBlank = ' ';

// The change's value where it becomes a data byte or a list position: held to 0..1, a
// non-number counts as 0 (a negative value would otherwise pick an item before the list and a
// huge one overflow the conversion).
float UnitValue(float value)
{
    // Negated on purpose: a comparison with NaN is false, so this form catches NaN too, where
    // value < 0.0f would let it through to the integer conversions.
    if (!(value >= 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

// k = min(trunc(n * f), n - 1), for a non-empty list.
std::size_t SelectedIndex(std::size_t count, float unit)
{
    // With 4 items, 0.5 gives 2, the third item, and 1.0 gives 4, which is brought back to 3. A
    // count of 0 would make count - 1 wrap round, so callers return on an empty list first.
    const auto index = static_cast<std::size_t>(static_cast<float>(count) * unit);
    return std::min(index, count - 1);
}

// An item list for the log: the ids joined by ",". Formatted only when the line is logged.
struct JoinedIds
{
    // A reference, so the list must outlive the log call; the callers build this as a temporary
    // from the action's own list.
    const std::vector<uint32_t>& mIds;
};

std::ostream& operator<<(std::ostream& out, const JoinedIds& ids)
{
    for (std::size_t index = 0; index < ids.mIds.size(); ++index)
        out << (index == 0 ? "" : ",") << ids.mIds[index];
    return out;
}

// An on-value of 0 is a real value and is kept; only kNoOnValue (-1) gives way to the fallback.
int OnValueOr(const MidiControllerAction& action, int fallback)
{
    return action.mOnValue != MidiControllerAction::kNoOnValue ? action.mOnValue : fallback;
}

int ToInt(uint32_t item)
{
    return static_cast<int>(item);
}

}  // namespace

OutputMidiManager::OutputMidiManager(std::shared_ptr<IMidiOutputDevices> devices)
    : mDevices(std::move(devices))
{
}

OutputMidiManager::~OutputMidiManager() = default;

// Reads into a local list, so a failed read leaves the loaded controllers, the current one and the
// open output as they were; just mLastLoadError changes. A success clears that text.
bool OutputMidiManager::LoadMIDIControllers(const std::string& path,
                                            const IControllerOutputParams* params)
{
    std::vector<MidiControllerDesc> controllers;
    bool read = false;
    try
    {
        read = ReadControllerDescriptions(path, params, controllers);
        mLastLoadError = read ? std::string() : " Error on opening XML file : " + path;
    }
    catch (const std::exception& e)
    {
        mLastLoadError = std::string("Controller description refused (") + path + "): " + e.what();
    }
    catch (...)
    {
        mLastLoadError = std::string("Controller description refused (") + path + ")";
    }
    if (!read)
    {
        MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kLoadFunction, mLastLoadError);
        return false;
    }

    // mCurrent may point into the old list, whose elements go away in the move below, so it is
    // parked on mNoController first. front() relies on a successful read having delivered at least
    // one description.
    mMidiOutput.reset();
    mCurrent = &mNoController;
    mControllers = std::move(controllers);
    MakeControllerCurrent(mControllers.front());
    return true;
}

// Covers the parameters of every loaded controller, not just the current one, so switching
// controllers needs no new registration; OnParamChanged ignores ids the current controller has no
// action for.
void OutputMidiManager::RegisterParamListeners(IControllerOutputParams* params)
{
    if (params == nullptr)
        return;
    // Several controllers or actions may follow the same parameter; the set leaves one
    // registration for each id.
    std::set<uint32_t> ids;
    for (const MidiControllerDesc& desc : mControllers)
        for (const MidiControllerAction& action : desc.mParamActions)
            ids.insert(action.mParamId);
    for (const uint32_t id : ids)
        params->AddParamListener(id, this);
}

// Works out the ids from mControllers again, so call it before loading another description file:
// ids found only in the old list would otherwise stay registered.
void OutputMidiManager::UnregisterParamListeners(IControllerOutputParams* params)
{
    if (params == nullptr)
        return;
    std::set<uint32_t> ids;
    for (const MidiControllerDesc& desc : mControllers)
        for (const MidiControllerAction& action : desc.mParamActions)
            ids.insert(action.mParamId);
    for (const uint32_t id : ids)
        params->RemoveParamListener(id, this);
}

// The order of the descriptions decides, not that of the devices: the first one whose output
// device is present wins. Nothing is opened; the result is a name SetCurrentController accepts, or
// empty when none matches.
std::string OutputMidiManager::FindConnectedController() const
{
    if (mDevices == nullptr)
        return std::string();
    const std::vector<std::string> present = mDevices->GetOutputDeviceNames();
    for (const MidiControllerDesc& desc : mControllers)
    {
        if (!desc.mMidiName.empty() &&
            std::find(present.begin(), present.end(), desc.mMidiName) != present.end())
            return desc.mName;
    }
    return std::string();
}

// Gives the input device name, the one SelectController matches, not the name of the output
// device.
std::string OutputMidiManager::GetCurrentControllerMidiName() const
{
    return mCurrent->mInputName;
}

// False means either that no description has this input name or that the match is already current;
// in both cases the output stays open and no init actions are resent. True does not promise that
// an output was opened.
bool OutputMidiManager::SelectController(const std::string& inputName)
{
    const auto found =
        std::find_if(mControllers.begin(), mControllers.end(),
                     [&](const MidiControllerDesc& desc) { return desc.mInputName == inputName; });
    if (found == mControllers.end() || found->mName == mCurrentControllerName)
        return false;
    MakeControllerCurrent(*found);
    return true;
}

// Unlike SelectController, this reopens the output and resends the init actions even when the
// named controller is already current. An unknown name falls back to mNoController.
void OutputMidiManager::SetCurrentController(const std::string& name)
{
    const auto found =
        std::find_if(mControllers.begin(), mControllers.end(),
                     [&](const MidiControllerDesc& desc) { return desc.mName == name; });
    MakeControllerCurrent(found != mControllers.end() ? *found : mNoController);
}

// Keeps the address of desc, so pass an element of mControllers or mNoController, never a
// temporary. If the device is absent the controller still becomes current, just without an output.
void OutputMidiManager::MakeControllerCurrent(const MidiControllerDesc& desc)
{
    mCurrentControllerName = desc.mName;
    mCurrent = &desc;
    // Dropped before the early returns below, so the former controller's device cannot receive the
    // new controller's messages.
    mMidiOutput.reset();
    if (desc.mMidiName.empty() || mDevices == nullptr)
        return;
    const std::vector<std::string> present = mDevices->GetOutputDeviceNames();
    const auto found = std::find(present.begin(), present.end(), desc.mMidiName);
    if (found == present.end())
        return;
    // The position in the name list serves as the device index, which is why the list is fetched
    // afresh just before opening.
    mMidiOutput = mDevices->OpenOutputDevice(static_cast<std::size_t>(found - present.begin()));
    RunInitActions();
}

void OutputMidiManager::RunInitActions()
{
    const ControllerParamValue full = ControllerParamValue::FromFloat(kInitValue);
    for (const MidiControllerAction& action : mCurrent->mActionsOnInit)
        RunAction(action, full);
}

// The sender decides first: host changes and those marked shown-only are dropped,
// learned-controller changes pass only if the action has mTransmitFromCC, and other senders pass.
void OutputMidiManager::OnParamChanged(uint32_t paramId, const ControllerParamValue& value,
                                       int sender)
{
    if (sender == ParamChangeSender::kHost ||
        sender == ParamChangeSender::kLearnedControllerShownOnly || mMidiOutput == nullptr)
        return;
    const std::vector<MidiControllerAction>& actions = mCurrent->mParamActions;
    // Just the first action listed for the parameter runs.
    const auto found =
        std::find_if(actions.begin(), actions.end(), [paramId](const MidiControllerAction& action) {
            return action.mParamId == paramId;
        });
    if (found == actions.end())
        return;
    if (sender == ParamChangeSender::kLearnedController && !found->mTransmitFromCC)
        return;
    RunAction(*found, value);
}

void OutputMidiManager::RunAction(const MidiControllerAction& action,
                                  const ControllerParamValue& value)
{
    using Routine = void (OutputMidiManager::*)(const MidiControllerAction&,
                                                const ControllerParamValue&, MessageBuilder);
    // A null routine marks an action the protocol version does not offer. DisplayString has a null
    // builder because it builds its message itself.
    struct Route
    {
        Routine mRoutine;
        MessageBuilder mBuilder;
    };
    // Indexed by action * 2 + (version - 1).
    static const Route kRoutes[kNbOutputMidiActions * 2] = {
        {&OutputMidiManager::SetValue, &ExpMidiMessage32::MakeSetValue},
        {&OutputMidiManager::SetValue, &ExpMidiMessage49::MakeSetValue},
        {&OutputMidiManager::SetLed, &ExpMidiMessage32::MakeSetLed},
        {&OutputMidiManager::SetLed, &ExpMidiMessage49::MakeSetLed},
        {nullptr, nullptr},
        {&OutputMidiManager::SetLedColor, &ExpMidiMessage49::MakeSetLedColor},
        {nullptr, nullptr},
        {&OutputMidiManager::DisplayString, nullptr},
    };

    // Init actions and parameter changes both come through here, so this check is what lets
    // SendMessage use the output without testing it.
    if (mMidiOutput == nullptr)
        return;
    // This check and the next keep the table index in range, so both must come before the lookup.
    if (action.mVersion != 1 && action.mVersion != 2)
    {
        MidiLog().Log(kLogMidi, CLog::kError, "OutputMidiManager: Unknown protocol version '",
                      action.mVersion, "'");
        return;
    }
    if (action.mAction >= kNbOutputMidiActions)
    {
        MidiLog().Log(kLogMidi, CLog::kError, "OutputMidiManager: Unknown action");
        return;
    }
    // SetLed (1) in version 2 gives 1 * 2 + 1 = 3, the version 2 LED route; the display action (3)
    // in version 1 gives 6, an empty route that is logged and skipped.
    const Route& route = kRoutes[action.mAction * 2 + static_cast<uint64_t>(action.mVersion - 1)];
    if (route.mRoutine == nullptr)
    {
        MidiLog().Log(kLogMidi, CLog::kError, "OutputMidiManager: No action ",
                      kOutputMidiActionNames[action.mAction], " for protocol version ",
                      action.mVersion);
        return;
    }
    (this->*route.mRoutine)(action, value, route.mBuilder);
}

void OutputMidiManager::SetValue(const MidiControllerAction& action,
                                 const ControllerParamValue& value, MessageBuilder build)
{
    const float f = value.GetFloat();
    const float unit = UnitValue(f);
    if (action.mItemId != 0)
    {
        // Scaling by 128 gives the steps equal width: 0.5 becomes 64, and 1.0 becomes 128, held to
        // 127. An on-value in the action replaces the scaled value altogether.
        const int v = OnValueOr(action, std::min(static_cast<int>(unit * 128.0f), kMaxDataValue));
        MidiLog().Log(kLogMidi, CLog::kDebug, "SetValue: itemid ", action.mItemId, ", value ", v,
                      " (float val: ", f, ")");
        SendMessage(build(ToInt(action.mItemId), v));
        return;
    }
    if (action.mItemIds.empty())
        return;
    MidiLog().Log(kLogMidi, CLog::kDebug, "SetValue: set itemids [", JoinedIds{action.mItemIds},
                  "] values to 0.");
    // Clearing comes first; the other way round, the selected item would be set back to 0.
    for (const uint32_t item : action.mItemIds)
        SendMessage(build(ToInt(item), 0));
    const int v = OnValueOr(action, kFullOnValue);
    const uint32_t selected = action.mItemIds[SelectedIndex(action.mItemIds.size(), unit)];
    MidiLog().Log(kLogMidi, CLog::kDebug, "SetValue: set itemid ", selected, " value to ", v);
    SendMessage(build(ToInt(selected), v));
}

void OutputMidiManager::SetLed(const MidiControllerAction& action,
                               const ControllerParamValue& value, MessageBuilder build)
{
    const float f = value.GetFloat();
    const float unit = UnitValue(f);
    const int on = OnValueOr(action, kFullOnValue);
    if (action.mItemId != 0)
    {
        // Strictly above one half: exactly 0.5 sends 0, and so does NaN.
        const int v = unit > 0.5f ? on : 0;
        MidiLog().Log(kLogMidi, CLog::kDebug, "SetLed: itemid ", action.mItemId, ", LED value ", v,
                      " (float val: ", f, ")");
        SendMessage(build(ToInt(action.mItemId), v));
        return;
    }
    if (action.mItemIds.empty())
        return;
    MidiLog().Log(kLogMidi, CLog::kDebug, "SetLed: set itemids [", JoinedIds{action.mItemIds},
                  "] LEDs to 0.");
    for (const uint32_t item : action.mItemIds)
        SendMessage(build(ToInt(item), 0));
    // For items 10, 11 and 12 at 0.4, index trunc(1.2) = 1 is chosen: all three get 0, then 11
    // gets the on-value.
    const uint32_t selected = action.mItemIds[SelectedIndex(action.mItemIds.size(), unit)];
    MidiLog().Log(kLogMidi, CLog::kDebug, "SetLed: set itemid ", selected, " LED to ", on);
    SendMessage(build(ToInt(selected), on));
}

void OutputMidiManager::SetLedColor(const MidiControllerAction& action,
                                    const ControllerParamValue& value, MessageBuilder build)
{
    const float f = value.GetFloat();
    const int on = OnValueOr(action, kFullOnValue);
    if (action.mItemId != 0)
    {
        const int v = UnitValue(f) > 0.5f ? on : 0;
        MidiLog().Log(kLogMidi, CLog::kDebug, "SetLedColor: itemid ", action.mItemId, ", LED color",
                      v, " (float val: ", f, ")");
        SendMessage(build(ToInt(action.mItemId), v));
        return;
    }
    if (action.mItemIds.empty())
        return;
    MidiLog().Log(kLogMidi, CLog::kDebug, "SetLed: set itemids [", JoinedIds{action.mItemIds},
                  "] LEDs color to ", on);
    // The parameter's value selects nothing here: each item in the list gets the on-value.
    for (const uint32_t item : action.mItemIds)
        SendMessage(build(ToInt(item), on));
}

// Splits the text into two display lines, counted in bytes. The item id is logged but not sent.
void OutputMidiManager::DisplayString(const MidiControllerAction& action,
                                      const ControllerParamValue& value, MessageBuilder)
{
    const std::string_view text = value.GetBytes();
    MidiLog().Log(kLogMidi, CLog::kDebug, "DisplayString: itemid ", action.mItemId, ", value ",
                  text);
    if (value.mIsFloat || text.empty())
        return;

    constexpr std::size_t kLine = ControllerSysEx::kDisplayLineLength;
    std::size_t at = 0;
    const std::size_t line1Begin = at;
    while (at < text.size() && at - line1Begin < kLine && text[at] != kNewLine)
        ++at;
    const std::string_view line1 = text.substr(line1Begin, at - line1Begin);
    if (at < text.size() && text[at] == kNewLine)
        ++at;
    char line2[kLine];
    std::size_t line2Size = 0;
    while (at < text.size() && line2Size < kLine && text[at] != kNewLine)
        line2[line2Size++] = text[at++];
    std::fill(line2 + line2Size, line2 + kLine, kBlank);

    const bool line1Blank = line1.empty() || line1.front() == '\0';
    if (line1Blank && line2[0] == '\0')
        return;
    SendMessage(ExpMidiMessage49::MakeDisplayText(line1, std::string_view(line2, kLine)));
}

// Needs an open output; the routines that call this are reached through RunAction, which has
// checked it.
void OutputMidiManager::SendMessage(const SysExMessage& message)
{
    MidiLog().Log(kLogMidi, CLog::kDebug,
                  MidiHexText{message.GetRawData(), message.GetRawDataSize()});
    mMidiOutput->SendMessageNow(message.GetRawData(), message.GetRawDataSize());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
