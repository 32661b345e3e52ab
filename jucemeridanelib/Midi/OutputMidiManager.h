#pragma once
// OutputMidiManager: mirrors parameter changes onto a connected hardware controller. It sets
// the controller's knob and fader values, switches and colours its LEDs and writes its
// two-line display, through the System Exclusive messages of ExpMidiMessage32 (protocol 1) and
// ExpMidiMessage49 (protocol 2).
//
// Which controllers exist, which MIDI ports they use and which parameter drives which control
// comes from the controller description file (ControllerDescriptionFile.h). The manager keeps
// every description in file order, the default entry first, and one of them current; only the
// current description's output device is open, and only its actions run.
//
// Owner and calling order (the edit controller, all on the message thread):
//   constructor            builds the manager with the machine's MIDI outputs
//                          (JuceMidiOutputDevices in the product; null = no outputs);
//   initialize             LoadMIDIControllers(MidiConfigFiles::ControllersFilePath(resources),
//                          its IControllerOutputParams) when the file can be opened, then
//                          RegisterParamListeners(same), then FindConnectedController; a
//                          non-empty answer selects that item of the controller-selection
//                          parameter, whose change calls SetCurrentController;
//   the selection parameter's change: SetCurrentController(item text), then
//                          GetCurrentControllerMidiName for the stand-alone host;
//   the stand-alone host's input device name: SelectController(name);
//   every change of a registered parameter: OnParamChanged (through its IControllerParamListener);
//   terminate              UnregisterParamListeners(same).
//
// Threads: message thread only; no locking. Each message is sent with a blocking call, so the
// message thread waits for every System Exclusive transfer.
// Ownership: the manager owns its descriptions and the open port. The port is closed when
// another description is made current (or the same one again) and in the destructor.
//
// Failures: having no controller connected is normal: nothing is sent and nothing is logged. A
// description file that cannot be read, or holds an error, is refused whole: logged (category
// "midi", level error) with its reason, kept in GetLastLoadError, the manager unchanged, and
// LoadMIDIControllers returns false; it never throws. Protocol and action errors are logged per
// change (category "midi", level error) and nothing is sent.

#include "jucemeridanelib/Midi/IControllerOutputParams.h"
#include "jucemeridanelib/Midi/IMidiOutputPort.h"
#include "jucemeridanelib/Midi/MidiControllerDesc.h"
#include "jucemeridanelib/Midi/SysExMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class OutputMidiManager : public IControllerParamListener
{
public:
    // No descriptions, empty current name, no port. `devices` null: no MIDI output is ever
    // found or opened.
    explicit OutputMidiManager(std::shared_ptr<IMidiOutputDevices> devices = nullptr);
    ~OutputMidiManager() override;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // Reads the controller description file. On success the descriptions replace the held
    // ones and the default entry becomes current (its port: none). Parameter names resolve
    // through `params`. False, with everything unchanged, when the file cannot be opened, has
    // no "rootnode", is malformed, too large or holds a description error; the reason is
    // logged and kept in GetLastLoadError. " Error on opening XML file : " + path is the reason
    // for a missing file or root.
    bool LoadMIDIControllers(const std::string& path, const IControllerOutputParams* params);
    // The reason of the last failed load; empty after a successful one.
    const std::string& GetLastLoadError() const { return mLastLoadError; }

    // Adds (removes) this manager as listener of every parameter that a parameter action of any
    // description names, once per id, in ascending id order. Null does nothing.
    void RegisterParamListeners(IControllerOutputParams* params);
    void UnregisterParamListeners(IControllerOutputParams* params);

    // The name of the first description, in list order, whose output device name equals
    // (case-sensitively) the name of an output device present now; empty when none. Changes
    // nothing.
    std::string FindConnectedController() const;

    std::string GetCurrentControllerName() const { return mCurrentControllerName; }
    // The input device name of the current description (empty for the default entry and when
    // no description is current).
    std::string GetCurrentControllerMidiName() const;

    // Makes current the first description whose input device name equals `inputName`. False
    // when there is none or it is already current (nothing changes then).
    bool SelectController(const std::string& inputName);
    // Makes current the first description of that name, or the built-in empty description when
    // none has it; also when it is already current: the port is closed and reopened and the
    // init actions are sent again.
    void SetCurrentController(const std::string& name);

    // The listener operation (message thread). Ignores changes from the host (sender 0) and
    // values only shown while takeover waits (sender 6), and everything while no port is open.
    // Otherwise runs the first parameter action of the current description that follows
    // `paramId`; a change applied from a learned MIDI controller (sender 5) runs it only when
    // the action has transmitfromcc set.
    void OnParamChanged(uint32_t paramId, const ControllerParamValue& value, int sender) override;

    // Read access for the owner's diagnostics and the tests.
    const std::vector<MidiControllerDesc>& GetControllers() const { return mControllers; }
    bool HasOpenPort() const { return mMidiOutput != nullptr; }

private:
    // An action routine: the action, the change's value, the builder of its message.
    using MessageBuilder = SysExMessage (*)(int item, int value);

    void MakeControllerCurrent(const MidiControllerDesc& desc);
    void RunInitActions();
    // Picks the routine by action and protocol version and runs it; logs what it cannot run.
    void RunAction(const MidiControllerAction& action, const ControllerParamValue& value);
    void SetValue(const MidiControllerAction& action, const ControllerParamValue& value,
                  MessageBuilder build);
    void SetLed(const MidiControllerAction& action, const ControllerParamValue& value,
                MessageBuilder build);
    void SetLedColor(const MidiControllerAction& action, const ControllerParamValue& value,
                     MessageBuilder build);
    void DisplayString(const MidiControllerAction& action, const ControllerParamValue& value,
                       MessageBuilder build);
    void SendMessage(const SysExMessage& message);

    std::shared_ptr<IMidiOutputDevices> mDevices;
    std::string mCurrentControllerName;
    std::vector<MidiControllerDesc> mControllers;
    // Stands in wherever a name is not found: no names, no actions.
    const MidiControllerDesc mNoController;
    // The current description: an entry of mControllers or mNoController. mControllers only
    // changes in LoadMIDIControllers, which makes a description current again.
    const MidiControllerDesc* mCurrent = &mNoController;
    std::unique_ptr<IMidiOutputPort> mMidiOutput;
    std::string mLastLoadError;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
