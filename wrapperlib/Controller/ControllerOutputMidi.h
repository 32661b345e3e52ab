#pragma once
// ControllerOutputMidi: the hardware-controller output of the edit controller
// (IControllerOutputMidi, ControllerServices.h) over the MIDI library's OutputMidiManager.
//
// It gives the output manager what it needs of the controller's parameters
// (IControllerOutputParams): a slot-0 VST parameter's index by name, and listener registration,
// with one forwarding IParamListener per parameter that turns each ParamValue into a
// ControllerParamValue with the same id and sender. The controller's Attach registers the
// output with every parameter its descriptions drive, Detach (terminate) removes it again.
//
// The product builds it over the machine's MIDI outputs (JuceMidiOutputDevices); tests give a
// recording device list.
//
// Threads: the message thread only, as the controller calls it and the parameters notify it.
// Ownership: the controller owns this object, which owns the manager and the forwarders; the
// parameter manager outlives the attachment (Detach comes first).

#include "jucemeridanelib/Midi/IControllerOutputParams.h"
#include "jucemeridanelib/Midi/IMidiOutputPort.h"
#include "jucemeridanelib/Midi/OutputMidiManager.h"
#include "wrapperlib/Controller/ControllerServices.h"
#include "wrapperlib/Params/IParamListener.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Meridane {
namespace WrapperLib {

class ParamInterface;

class ControllerOutputMidi final : public IControllerOutputMidi,
                                   private JuceMeridaneLib::IControllerOutputParams
{
public:
    explicit ControllerOutputMidi(std::shared_ptr<JuceMeridaneLib::IMidiOutputDevices> inDevices);
    ~ControllerOutputMidi() override;

    // A failed load is logged by the manager and leaves it as it was.
    void LoadMIDIControllers(const std::string& inPath,
                             const InstrumentParamDesc& inInstrument) override;
    void Attach(IParamManager& ioManager) override;
    void Detach(IParamManager& ioManager) override;
    std::string FindConnectedController() override { return mManager.FindConnectedController(); }
    bool SelectController(const std::string& inMidiName) override
    {
        return mManager.SelectController(inMidiName);
    }
    void SetCurrentController(const std::string& inName) override
    {
        mManager.SetCurrentController(inName);
    }
    std::string GetCurrentControllerName() override { return mManager.GetCurrentControllerName(); }
    std::string GetCurrentControllerMidiName() override
    {
        return mManager.GetCurrentControllerMidiName();
    }

    const JuceMeridaneLib::OutputMidiManager& GetManager() const { return mManager; }

private:
    class Forwarder;

    // --- IControllerOutputParams ------------------------------------------------------------
    bool GetParamIndexByName(const std::string& inName, uint32_t& outIndex) const override;
    void AddParamListener(uint32_t inId,
                          JuceMeridaneLib::IControllerParamListener* inListener) override;
    void RemoveParamListener(uint32_t inId,
                             JuceMeridaneLib::IControllerParamListener* inListener) override;

    // The parameter of an id while attached; null otherwise or when there is none.
    ParamInterface* FindParam(uint32_t inId) const;

    JuceMeridaneLib::OutputMidiManager mManager;
    const InstrumentParamDesc* mInstrument = nullptr;  // during LoadMIDIControllers only
    IParamManager* mParams = nullptr;                  // while attached
    std::map<std::pair<uint32_t, JuceMeridaneLib::IControllerParamListener*>,
             std::unique_ptr<Forwarder>>
        mForwarders;
};

}  // namespace WrapperLib
}  // namespace Meridane
