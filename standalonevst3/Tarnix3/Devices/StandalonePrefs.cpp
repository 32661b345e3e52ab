/*
 * Translates between the texts of the preference file and typed device choices. Reading is
 * tolerant: a number that cannot be used becomes -1 or an empty channel set, not an error. The
 * writers each touch their own group of keys, so saving the MIDI inputs leaves the audio device's
 * keys alone. MIDI inputs are spread over numbered keys, which MidiDeviceKey builds and
 * IsMidiDeviceKey recognises; these two must stay in step.
 */
#include "standalonevst3/Tarnix3/Devices/StandalonePrefs.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <cstdio>

namespace Meridane {
namespace Standalone {

namespace {

// The leading decimal integer of a text; -1 when there is none or it is 0.
int PreferredNumber(const juce::String& inText)
{
    // Reading stops at the first character that is no digit: "44100.5" gives 44100, while "-5" has
    // no leading digits and gives -1.
    const juce::String digits = inText.trimStart().initialSectionContainingOnly("0123456789");
    const int value = digits.getIntValue();
    return digits.isEmpty() || value <= 0 ? -1 : value;
}

}  // namespace

DevicePreferences ReadDevicePreferences(const juce::PropertiesFile& inFile)
{
    DevicePreferences preferences;
    preferences.mType = inFile.getValue(PrefKeys::kDeviceType);
    preferences.mOutputName = inFile.getValue(PrefKeys::kDeviceName);
    preferences.mSampleRate = PreferredNumber(inFile.getValue(PrefKeys::kSampleRate));
    preferences.mBufferSize = PreferredNumber(inFile.getValue(PrefKeys::kBufferSize));
    const juce::String channels = inFile.getValue(PrefKeys::kOutputChannels)
                                      .trim()
                                      .initialSectionContainingOnly("0123456789");
    // The decimal number is a bit mask: "5" selects channels 0 and 2. Without leading digits the
    // set stays empty.
    if (channels.isNotEmpty())
        preferences.mOutputChannels.parseString(channels, 10);
    return preferences;
}

juce::String MidiDeviceKey(int inNumber)
{
    return juce::String(PrefKeys::kMidiDevicePrefix) + "_" + juce::String(inNumber);
}

bool IsMidiDeviceKey(const juce::String& inKey)
{
    // The test for "_" is needed because upToFirstOccurrenceOf returns the whole text when the
    // separator is missing, so a bare "MidiDevice" would pass.
    return inKey.contains("_") && inKey.upToFirstOccurrenceOf("_", false, false) ==
                                      juce::String(PrefKeys::kMidiDevicePrefix);
}

bool HasMidiInputChoice(juce::PropertiesFile& inFile)
{
    const juce::StringArray keys = inFile.getAllProperties().getAllKeys();
    return std::any_of(keys.begin(), keys.end(), IsMidiDeviceKey);
}

bool IsMidiInputSaved(juce::PropertiesFile& inFile, const juce::String& inName)
{
    // Emptied MIDI keys stay in the file, so an empty name would match one of them.
    if (inName.isEmpty())
        return false;
    const juce::StringPairArray& values = inFile.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
        if (IsMidiDeviceKey(values.getAllKeys()[i]) && values.getAllValues()[i] == inName)
            return true;
    return false;
}

void WriteMidiInputs(juce::PropertiesFile& ioFile, const juce::StringArray& inEnabledInputs)
{
    for (int i = 0; i < inEnabledInputs.size(); ++i)
        ioFile.setValue(MidiDeviceKey(i + 1), inEnabledInputs[i]);
    // The keys are copied, because the loop changes the set they come from.
    const juce::StringArray keys = ioFile.getAllProperties().getAllKeys();
    for (const juce::String& key : keys)
    {
        if (!IsMidiDeviceKey(key))
            continue;
        const juce::String number = key.fromFirstOccurrenceOf("_", false, false);
        const int value = number.getIntValue();
        // With two enabled inputs, "MidiDevice_3" is emptied, while "MidiDevice_x" reads as 0 and
        // is left alone. Keys are emptied, not removed, so HasMidiInputChoice still finds them
        // after the last input is unticked.
        if (value != 0 && number.containsOnly("0123456789") && value > inEnabledInputs.size())
            ioFile.setValue(key, juce::String());
    }
    ioFile.saveIfNeeded();
}

void WriteDeviceKeys(juce::PropertiesFile& ioFile, const juce::String& inType,
                     juce::AudioIODevice* inOpenDevice)
{
    ioFile.setValue(PrefKeys::kDeviceType, inType);
    // With no device open, the stored name, rate and buffer size keep their last values.
    if (inOpenDevice == nullptr)
        return;
    ioFile.setValue(PrefKeys::kDeviceName, inOpenDevice->getName());
    ioFile.setValue(PrefKeys::kSampleRate, FormatSampleRate(inOpenDevice->getCurrentSampleRate()));
    ioFile.setValue(PrefKeys::kBufferSize,
                    juce::String(inOpenDevice->getCurrentBufferSizeSamples()));
    ioFile.saveIfNeeded();
}

void WriteOutputChannels(juce::PropertiesFile& ioFile, const juce::BigInteger& inChannels)
{
    const juce::String number = inChannels.toString(10);
    // An empty set is stored as "0", which reads back as no channel bits.
    ioFile.setValue(PrefKeys::kOutputChannels, number.isEmpty() ? juce::String("0") : number);
    ioFile.saveIfNeeded();
}

void RemoveOutputChannels(juce::PropertiesFile& ioFile)
{
    ioFile.removeValue(PrefKeys::kOutputChannels);
    ioFile.saveIfNeeded();
}

juce::String FormatSampleRate(double inSampleRate)
{
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%g", inSampleRate);
    return text;
}

}  // namespace Standalone
}  // namespace Meridane
