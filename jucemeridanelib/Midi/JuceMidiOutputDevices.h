#pragma once
// JuceMidiOutputDevices: the machine's MIDI outputs through JUCE's MidiOutput (ALSA on Linux),
// for the controller output manager. Built only where the JUCE library is (target
// `meridanemidijuce`); the rest of the MIDI library does not depend on it.
//
// Message thread only (see IMidiOutputPort.h). The device list is read again at every
// GetOutputDeviceNames; OpenOutputDevice opens by the identifier of that list's entry, so a
// device that went away since gives null rather than another device.

#include "jucemeridanelib/Midi/IMidiOutputPort.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class JuceMidiOutputDevices : public IMidiOutputDevices
{
public:
    std::vector<std::string> GetOutputDeviceNames() override;
    std::unique_ptr<IMidiOutputPort> OpenOutputDevice(std::size_t index) override;

private:
    // JUCE's identifiers of the devices GetOutputDeviceNames returned last.
    std::vector<std::string> mIdentifiers;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
