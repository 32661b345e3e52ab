#pragma once
// JackMidiInput: one JACK MIDI input port of Tarnix3's own ("Tarnix3 MIDI:midi_in"), for
// JACK set-ups, where JUCE's JACK device offers no MIDI. The JACK library is loaded at run time
// (libjack.so.0) and stays loaded until the program ends: without it, or without a running
// server (none is started), the port does not exist and IsOpen is false.
//
// While enabled, every message of 1 to 3 bytes that arrives at the port goes to the callback,
// time-stamped on JUCE's high-resolution clock (Time::getMillisecondCounterHiRes() / 1000) at
// its position in the JACK cycle, as JUCE's own inputs are.
//
// Threads: construction, SetEnabled and destruction on the message thread; the callback runs
// on JACK's process thread of this port's client.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace juce {
class MidiInputCallback;
}

namespace Meridane {
namespace Standalone {

class JackMidiInput
{
public:
    static constexpr const char* kClientName = "Tarnix3 MIDI";
    static constexpr const char* kPortName = "midi_in";

    explicit JackMidiInput(juce::MidiInputCallback& inCallback);
    ~JackMidiInput();
    JackMidiInput(const JackMidiInput&) = delete;
    JackMidiInput& operator=(const JackMidiInput&) = delete;

    bool IsOpen() const { return mClient != nullptr; }
    void SetEnabled(bool inEnabled) { mEnabled.store(inEnabled, std::memory_order_release); }
    bool IsEnabled() const { return mEnabled.load(std::memory_order_acquire); }
    // "<client>:<port>" as JACK named it; empty while not open.
    std::string GetPortName() const;

    // Why no JACK client can be opened here (no library, no server running, a server that
    // refuses clients), in a few words; empty when a server answers. Opens and closes a client
    // of its own when a server runs. Message thread.
    static std::string WhyNoServer();

private:
    struct Api;
    static int OnProcess(uint32_t inFrames, void* inSelf);
    void Process(uint32_t inFrames);

    juce::MidiInputCallback& mCallback;
    std::unique_ptr<Api> mApi;
    void* mClient = nullptr;
    void* mPort = nullptr;
    double mSampleRate = 48000.0;
    std::atomic<bool> mEnabled{false};
};

}  // namespace Standalone
}  // namespace Meridane
