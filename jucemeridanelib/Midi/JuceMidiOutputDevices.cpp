/*
 * Lists the machine's MIDI outputs by name through JUCE and opens one by its position in that
 * list. Each listing stores the devices' identifiers in the same order as the returned names, and
 * opening looks the index up in those identifiers, so a listing must come first. An opened device
 * is wrapped in a port that owns it.
 */
#include "jucemeridanelib/Midi/JuceMidiOutputDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

class JuceMidiOutputPort : public IMidiOutputPort
{
public:
    explicit JuceMidiOutputPort(std::unique_ptr<juce::MidiOutput> output)
        : mOutput(std::move(output))
    {
    }

    void SendMessageNow(const uint8_t* data, std::size_t size) override
    {
        mOutput->sendMessageNow(juce::MidiMessage(data, static_cast<int>(size)));
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

}  // namespace

std::vector<std::string> JuceMidiOutputDevices::GetOutputDeviceNames()
{
    std::vector<std::string> names;
    mIdentifiers.clear();
    for (const juce::MidiDeviceInfo& device : juce::MidiOutput::getAvailableDevices())
    {
        names.push_back(device.name.toStdString());
        mIdentifiers.push_back(device.identifier.toStdString());
    }
    return names;
}

std::unique_ptr<IMidiOutputPort> JuceMidiOutputDevices::OpenOutputDevice(std::size_t index)
{
    // Before the first listing there are no identifiers, so every index is refused here.
    if (index >= mIdentifiers.size())
        return nullptr;
    std::unique_ptr<juce::MidiOutput> output =
        juce::MidiOutput::openDevice(juce::String(mIdentifiers[index]));
    if (output == nullptr)
        return nullptr;
    return std::make_unique<JuceMidiOutputPort>(std::move(output));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
