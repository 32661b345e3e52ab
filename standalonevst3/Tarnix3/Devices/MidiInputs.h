#pragma once
// The MIDI inputs Tarnix3 can enable, by name: the system's inputs (JUCE's, the ALSA sequencer)
// and, when a JACK server runs, one JACK MIDI input port of the program's own (JUCE's JACK
// device carries no MIDI). An enabled input delivers its messages to the MIDI callback given to
// SystemMidiInputs (the streamer); a disabled one delivers nothing.
//
// The device manager goes through this interface; tests give it a scripted list.
//
// Message thread.

#include <juce_core/juce_core.h>

#include <memory>

namespace juce {
class AudioDeviceManager;
class MidiInputCallback;
}  // namespace juce

namespace Meridane {
namespace Standalone {

class JackMidiInput;

class IMidiInputs
{
public:
    virtual ~IMidiInputs() = default;
    // The names of the inputs present, in list order.
    virtual juce::StringArray GetNames() = 0;
    // False when no input of that name is present (nothing changes then).
    virtual bool SetEnabled(const juce::String& inName, bool inEnabled) = 0;
    virtual bool IsEnabled(const juce::String& inName) = 0;
};

class SystemMidiInputs : public IMidiInputs
{
public:
    // The JACK port's name in the list.
    static constexpr const char* kJackInputName = "Tarnix3 JACK MIDI In";

    SystemMidiInputs(juce::AudioDeviceManager& ioManager, juce::MidiInputCallback& inCallback);
    ~SystemMidiInputs() override;

    juce::StringArray GetNames() override;
    bool SetEnabled(const juce::String& inName, bool inEnabled) override;
    bool IsEnabled(const juce::String& inName) override;

private:
    juce::String IdentifierOf(const juce::String& inName) const;

    juce::AudioDeviceManager& mManager;
    juce::MidiInputCallback& mCallback;
    std::unique_ptr<JackMidiInput> mJack;
    juce::StringArray mCallbacksAdded;  // identifiers
};

}  // namespace Standalone
}  // namespace Meridane
