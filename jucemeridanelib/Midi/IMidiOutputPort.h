#pragma once
// The seam between the controller output manager and the machine's MIDI outputs.
//
// IMidiOutputDevices lists the output devices present now and opens one by its index in that
// list; IMidiOutputPort is one open device. The product uses JuceMidiOutputDevices (JUCE's
// MidiOutput, ALSA on Linux); the tests use a recording double. Having no device at all is
// normal: the list is empty and nothing is ever opened.
//
// Threads: the output manager calls both from the message thread only. SendMessageNow blocks
// until the device has taken the whole message.
// Ownership: the caller owns the port that OpenOutputDevice returns; destroying it closes the
// device.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IMidiOutputPort
{
public:
    virtual ~IMidiOutputPort() = default;

    // Sends one complete MIDI message (a System Exclusive message from F0 to F7) at once.
    virtual void SendMessageNow(const uint8_t* data, std::size_t size) = 0;
};

class IMidiOutputDevices
{
public:
    virtual ~IMidiOutputDevices() = default;

    // The names of the output devices present now, in the system's order.
    virtual std::vector<std::string> GetOutputDeviceNames() = 0;
    // Opens the device at `index` of the list GetOutputDeviceNames returned last; null when it
    // cannot be opened (gone since, busy, index out of range).
    virtual std::unique_ptr<IMidiOutputPort> OpenOutputDevice(std::size_t index) = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
