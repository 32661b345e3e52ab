#pragma once
// The key table of "standalone.pref", the device choice of Tarnix3 (a juce::PropertiesFile, XML,
// one "VALUE" element per key, every value a text):
//
//   "AudioDeviceOutputType"        the device type's name (empty: none chosen)
//   "AudioDeviceOutputName"        the output device's name (empty: the type's default)
//   "AudioDeviceOutputSampleRate"  its sample rate, six significant digits ("48000"); read as
//                                  the leading integer, -1 (no preference) for none or 0
//   "AudioDeviceOutputBufferSize"  its buffer size ("512"); -1 for none or 0
//   "OutputChannels"               the active output channels as one decimal integer, bit n =
//                                  channel n ("3": channels 0 and 1); empty, missing or 0: the
//                                  device's default channels
//   "MidiDevice_1", "MidiDevice_2", ...  the enabled MIDI inputs by name, numbered from 1 in list
//                                  order on every save; keys of higher numbers left from an
//                                  earlier save keep an empty value
//
// A key is a MIDI key when its text before the first "_" is exactly "MidiDevice"; on reading, a
// MIDI input is enabled when any MIDI key holds its name (whatever the number). A file without
// any MIDI key holds no choice of MIDI inputs yet: the program's own JACK MIDI input is then
// enabled, and written down as the first choice (HostIOManager), so that unticking it later
// is kept.
//
// Message thread.

#include <juce_data_structures/juce_data_structures.h>

namespace juce {
class AudioIODevice;
}

namespace Meridane {
namespace Standalone {

namespace PrefKeys {
constexpr const char* kDeviceType = "AudioDeviceOutputType";
constexpr const char* kDeviceName = "AudioDeviceOutputName";
constexpr const char* kSampleRate = "AudioDeviceOutputSampleRate";
constexpr const char* kBufferSize = "AudioDeviceOutputBufferSize";
constexpr const char* kOutputChannels = "OutputChannels";
constexpr const char* kMidiDevicePrefix = "MidiDevice";
}  // namespace PrefKeys

struct DevicePreferences
{
    juce::String mType;
    juce::String mOutputName;
    juce::BigInteger mOutputChannels;  // empty: the device's defaults
    int mSampleRate = -1;              // -1: no preference
    int mBufferSize = -1;              // -1: no preference
};

DevicePreferences ReadDevicePreferences(const juce::PropertiesFile& inFile);

// "MidiDevice_<n>".
juce::String MidiDeviceKey(int inNumber);
bool IsMidiDeviceKey(const juce::String& inKey);
// Whether the file has a MIDI key at all (a choice of MIDI inputs was written, even of none).
bool HasMidiInputChoice(juce::PropertiesFile& inFile);
// Whether some MIDI key holds that input's name.
bool IsMidiInputSaved(juce::PropertiesFile& inFile, const juce::String& inName);
// The enabled inputs under MidiDevice_1, MidiDevice_2, ... in the given order; MIDI keys whose
// number (a non-zero integer) lies above their count get the empty value. Saves when changed.
void WriteMidiInputs(juce::PropertiesFile& ioFile, const juce::StringArray& inEnabledInputs);

// The settings panel's keys: the type always; name, sample rate and buffer size when a device
// is open (and then the file is saved when changed).
void WriteDeviceKeys(juce::PropertiesFile& ioFile, const juce::String& inType,
                     juce::AudioIODevice* inOpenDevice);
// "OutputChannels" as the decimal number of the bit set (at least one digit); saves.
void WriteOutputChannels(juce::PropertiesFile& ioFile, const juce::BigInteger& inChannels);
// Removes "OutputChannels"; saves.
void RemoveOutputChannels(juce::PropertiesFile& ioFile);

// A sample rate as stored: general notation, six significant digits (48000 gives "48000").
juce::String FormatSampleRate(double inSampleRate);

}  // namespace Standalone
}  // namespace Meridane
