/*
 * Lists MIDI inputs by name and switches them, joining the devices JUCE reports with an optional
 * JACK port that bypasses the device manager. SetEnabled and IsEnabled look the name up afresh
 * among the devices present, so no list is cached that could go stale. Messages from either kind
 * go to the same callback, which must outlive this object.
 */
#include "standalonevst3/Tarnix3/Devices/MidiInputs.h"

#include "standalonevst3/Tarnix3/Devices/JackMidiInput.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace Meridane {
namespace Standalone {

SystemMidiInputs::SystemMidiInputs(juce::AudioDeviceManager& ioManager,
                                   juce::MidiInputCallback& inCallback)
    : mManager(ioManager), mCallback(inCallback)
{
    auto jack = std::make_unique<JackMidiInput>(inCallback);
    if (jack->IsOpen())
        mJack = std::move(jack);
}

SystemMidiInputs::~SystemMidiInputs()
{
    // The manager holds the plain callback pointer, so the registrations made in SetEnabled are
    // withdrawn here, before the pointer can dangle.
    for (const juce::String& identifier : mCallbacksAdded)
        mManager.removeMidiInputDeviceCallback(identifier, &mCallback);
    mJack.reset();
}

juce::String SystemMidiInputs::IdentifierOf(const juce::String& inName) const
{
    // When two devices share a name, the first one in JUCE's list is taken.
    for (const juce::MidiDeviceInfo& device : juce::MidiInput::getAvailableDevices())
        if (device.name == inName)
            return device.identifier;
    return {};
}

juce::StringArray SystemMidiInputs::GetNames()
{
    juce::StringArray names;
    for (const juce::MidiDeviceInfo& device : juce::MidiInput::getAvailableDevices())
        names.add(device.name);
    if (mJack != nullptr)
        names.add(kJackInputName);
    return names;
}

bool SystemMidiInputs::SetEnabled(const juce::String& inName, bool inEnabled)
{
    if (mJack != nullptr && inName == kJackInputName)
    {
        mJack->SetEnabled(inEnabled);
        return true;
    }
    const juce::String identifier = IdentifierOf(inName);
    if (identifier.isEmpty())
        return false;
    mManager.setMidiInputDeviceEnabled(identifier, inEnabled);
    // One registration per identifier, since a callback added twice would get each message twice.
    // Disabling leaves it in place, as a disabled device delivers nothing.
    if (inEnabled && !mCallbacksAdded.contains(identifier))
    {
        mManager.addMidiInputDeviceCallback(identifier, &mCallback);
        mCallbacksAdded.add(identifier);
    }
    return true;
}

bool SystemMidiInputs::IsEnabled(const juce::String& inName)
{
    if (mJack != nullptr && inName == kJackInputName)
        return mJack->IsEnabled();
    const juce::String identifier = IdentifierOf(inName);
    return identifier.isNotEmpty() && mManager.isMidiInputDeviceEnabled(identifier);
}

}  // namespace Standalone
}  // namespace Meridane
