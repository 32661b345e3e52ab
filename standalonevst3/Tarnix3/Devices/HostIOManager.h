#pragma once
// HostIOManager: the audio and MIDI devices of Tarnix3. A juce::AudioDeviceManager that opens
// one output-only device (two output channels asked for), plays the hosted plug-in through the
// streamer (HostStreamer, the device's only callback and every enabled MIDI input's callback),
// starts from the device choice saved in "standalone.pref" (StandalonePrefs.h) and carries out
// the changes the settings panel asks for.
//
// Every change is wrapped in the streamer's commands: DISCONNECT before the device is touched,
// RECONNECT afterwards, and a change the device refuses is rolled back to the setup that worked
// before; the caller gets the value in force afterwards:
//   SetDeviceOutput, SetNewDeviceType   the name in force: the new one, the previous one after
//                                       a roll-back, empty when neither opens (no RECONNECT
//                                       then: the plug-in stays parked until a later change)
//   SetNewBufferSize, SetNewSampleRate  the value in force (the previous one when refused; a
//                                       sample rate whose roll-back fails too restarts the
//                                       default devices, applies the setup that worked again
//                                       and keeps the streamer as the audio callback)
// The streamer's setup record follows the device in force after each start or change. A plug-in
// that was never connected (no device opened at the start) is connected by the first change that
// opens a device: the first device chosen plays at once.
//
// When the start, or a change of device type, leaves no device open, GetOpenFailure tells which
// device was tried and the system's reason, for the settings panel to show. A type that lists
// no device at all is named with its reason: for JACK, why no client opens (no server running,
// no library). A start whose preferred type lists no device (JUCE then starts the first type
// that has one) names the preferred type.
//
// MIDI inputs (IMidiInputs: the system's and the JACK port) are enabled by name; an enabled
// input is announced to the plug-in (IMidiInputNotifier) unless the plug-in asked for it.
//
// Tests give the manager their own device types and MIDI inputs.
//
// Message thread: every operation. The audio thread runs only the streamer.

#include "standalonevst3/Tarnix3/Audio/HostStreamer.h"
#include "standalonevst3/Tarnix3/Devices/MidiInputs.h"
#include "standalonevst3/Tarnix3/Devices/StandalonePrefs.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <string>

namespace Meridane {
namespace Standalone {

class AudioReports;
class Vst3Plugin;

// Told when a MIDI input was enabled (the stand-alone contract's notification to the plug-in).
class IMidiInputNotifier
{
public:
    virtual void NotifyMidiInputEnabled(const std::string& inName) = 0;

protected:
    ~IMidiInputNotifier() = default;
};

class HostIOManager : public juce::AudioDeviceManager
{
public:
    using DeviceTypeFactory = std::function<void(juce::OwnedArray<juce::AudioIODeviceType>&)>;
    using MidiInputsFactory = std::function<std::unique_ptr<IMidiInputs>(juce::AudioDeviceManager&,
                                                                         juce::MidiInputCallback&)>;

    // inPrefs: the open "standalone.pref" (read once here). inPlugin may be null (nothing to
    // play). inNotifier may be null. Empty factories: JUCE's device types (ALSA, JACK) and the
    // system's MIDI inputs.
    HostIOManager(juce::PropertiesFile* inPrefs, Vst3Plugin* inPlugin,
                  IMidiInputNotifier* inNotifier, AudioReports& inReports,
                  DeviceTypeFactory inDeviceTypes = {}, MidiInputsFactory inMidiInputs = {});
    ~HostIOManager() override;

    // Opens the preferred device (of the preferred type, which the type list puts first),
    // else the type's default device. False when neither opens.
    bool StartDefault();
    // Posts CONNECT; always true.
    bool ConnectPlugin();
    // Why the start or the last change of device type opened no device: the device tried (its
    // type and name) and the system's reason, one line; empty while a device is open.
    juce::String GetOpenFailure() const;

    juce::String SetDeviceOutput(const juce::String& inName);
    int SetNewBufferSize(int inSize);
    int SetNewSampleRate(int inRate);
    juce::String SetNewDeviceType(const juce::String& inType);

    // Enables or disables the input of that name; an enabled input is announced when inNotify
    // is set. Always true.
    bool SetMidiInputEnabled(const juce::String& inName, bool inEnable, bool inNotify);
    bool IsAnyMidiInputEnabled();
    IMidiInputs& GetMidiInputs() { return *mMidiInputs; }

    // The streamer's queued commands carried out here, while no device runs them.
    void ProcessPendingCommands();
    bool HasAudioDevice();
    bool HasControlPanel();
    bool ShowControlPanel();
    void PlayTestSound();
    void PrintCurrentDeviceSetup();

    HostStreamer& GetStreamer() { return mStreamer; }
    juce::PropertiesFile* GetPrefs() const { return mPrefs; }
    const DevicePreferences& GetPreferences() const { return mPreferences; }

    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    void LoadPreferences();
    // The open device's buffer size and sample rate into the streamer's setup record.
    void RecordOpenDevice();
    // Applies the setup in force changed by inChange; when that fails (an error, or no device
    // open), applies the setup that worked before again. The change's error (empty on success)
    // and, after a failure, the roll-back's in outRollbackError.
    juce::String ApplyChange(const std::function<void(AudioDeviceSetup&)>& inChange,
                             juce::String& outRollbackError);
    // After a change: RECONNECT, or CONNECT for a plug-in that was never connected.
    void Resume();
    // The device the start tries on the current type: the preferred one, else the type's default.
    juce::String DeviceTried() const;
    // "The audio device "<device>" (<type>) could not be opened: <reason>", or, for a type that
    // lists no device, "No audio output device found (<type>): <reason>".
    juce::String DescribeOpenFailure(const juce::String& inType, const juce::String& inDevice,
                                     const juce::String& inError);

    HostStreamer mStreamer;
    Vst3Plugin* mPlugin;
    IMidiInputNotifier* mNotifier;
    juce::PropertiesFile* mPrefs;
    DeviceTypeFactory mDeviceTypes;
    std::unique_ptr<IMidiInputs> mMidiInputs;
    DevicePreferences mPreferences;
    juce::String mOpenFailure;
    bool mConnectPosted = false;
};

}  // namespace Standalone
}  // namespace Meridane
