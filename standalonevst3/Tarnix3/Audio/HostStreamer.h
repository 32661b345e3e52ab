#pragma once
// HostStreamer: the real-time heart of Tarnix3. The audio device calls it for every block and
// the MIDI inputs for every message; it turns the block's MIDI into VST3 events and parameter
// edits, hands the device's output channels to the hosted plug-in's processor, calls process
// and then carries out the connection commands that the message thread posted.
//
// Commands (PostCommand, message thread; carried out by the audio callback, or by
// ProcessCommands on the message thread while no device runs):
//   CONNECT     the plug-in given by SetPlugin becomes the current one: set up for the device's
//               sample rate (the setup record's), activated and processing, MIDI positions
//               computed at that rate from then on
//   DISCONNECT  the current plug-in stops processing and is deactivated, and parked
//   RECONNECT   the parked plug-in is connected again (after a device change)
// A 33rd command waiting is dropped and logged.
//
// Outputs: device channels 0 and 1 receive the plug-in's first output bus; every device
// channel the plug-in does not write is zeroed (no plug-in connected, a block longer than 4096
// frames, a process that threw, channels beyond the mapped ones), and no channel past the
// device's own count is ever touched. Plug-in channels without a device channel write into
// scratch buffers.
//
// Problems met on the device and MIDI threads are noted in the AudioReports (logged later by
// the message thread); exceptions of process, of any type, are caught.
//
// Threads: audioDeviceIOCallbackWithContext on the device thread; handleIncomingMidiMessage on
// the MIDI input threads (JUCE's inputs and the JACK MIDI port, both at once); PostCommand,
// SetPlugin and the setup record on the message thread; ProcessCommands on the device thread,
// or on the message thread while no device runs (never both at once). The plug-in is not owned.

#include "basictools/lockfree/SpscRing.h"
#include "standalonevst3/Tarnix3/Audio/MidiClockTempo.h"
#include "standalonevst3/Tarnix3/Audio/MidiEventConverter.h"
#include "vst3hosting/HostProcessData.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>

namespace Meridane {
namespace Standalone {

class AudioReports;
class Vst3Plugin;

class HostStreamer : public juce::AudioIODeviceCallback, public juce::MidiInputCallback
{
public:
    enum Command : int32_t
    {
        kConnect = 0,
        kDisconnect = 1,
        kReconnect = 2,
    };
    static constexpr int kCommandCapacity = 32;
    static constexpr int kMaxBlock = 4096;
    static constexpr int kEventCapacity = 50;
    // The device channels the plug-in's output reaches.
    static constexpr int kMappedChannels = 2;

    explicit HostStreamer(AudioReports& inReports);
    ~HostStreamer() override;
    HostStreamer(const HostStreamer&) = delete;
    HostStreamer& operator=(const HostStreamer&) = delete;

    // "CONNECT", "DISCONNECT", "RECONNECT", or "ERROR" for another code.
    static const char* CommandName(int32_t inCommand);

    // Message thread, while the streamer is not connected: the plug-in CONNECT attaches, with
    // its process data prepared for it.
    void SetPlugin(Vst3Plugin* inPlugin);
    // Message thread: queues a command; false (logged) when 32 wait already.
    bool PostCommand(int32_t inCommand);
    // Carries out every queued command in order.
    void ProcessCommands();

    // The device setup in force (output device name, sample rate, buffer size), written by the
    // device manager on the message thread while the plug-in is not connected, read when a
    // connection is made.
    juce::AudioDeviceManager::AudioDeviceSetup& GetSetup() { return mSetup; }

    bool IsConnected() const { return mConnected.load(std::memory_order_acquire); }
    // The rate at which incoming MIDI is placed in blocks: the device's, from each connection.
    double GetMidiSampleRate() const { return mMidiSampleRate; }
    float GetTempo() const { return mTempo.GetTempo(); }

    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                          int numInputChannels, float* const* outputChannelData,
                                          int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    void handleIncomingMidiMessage(juce::MidiInput* source,
                                   const juce::MidiMessage& message) override;
    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8*, int, double) override {}

private:
    void Carry(int32_t inCommand);
    bool Connect();
    void Disconnect();
    void ConvertMidiToEvents(int inFrames);
    void DiscardMidi(int inFrames);
    // Audio thread: the component must describe its input bus 0 and every output bus (a
    // refusal is reported, the block goes on).
    void CheckBusInfo();
    bool Process(float* const* outputs, int numOutputs, int numSamples);

    AudioReports& mReports;
    LockFree::SpscRing<int32_t, kCommandCapacity> mCommands;
    juce::AudioDeviceManager::AudioDeviceSetup mSetup;
    Vst3Plugin* mPending = nullptr;
    Vst3Plugin* mCurrent = nullptr;
    Vst3Plugin* mPrevious = nullptr;
    std::atomic<bool> mConnected{false};
    MidiClockTempo mTempo;
    MidiEventConverter mConverter;
    Vst3Hosting::HostProcessData mData;
    Steinberg::Vst::ProcessSetup mProcessSetup;
    juce::MidiBuffer mMidiBlock;
    juce::MidiMessageCollector mCollector;
    double mMidiSampleRate;
};

}  // namespace Standalone
}  // namespace Meridane
