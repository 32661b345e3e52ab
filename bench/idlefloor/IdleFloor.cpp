// tarnix3_idle_floor: a program that does nothing but wake as the stand-alone program must when
// it sits idle, for BM_IdleFloor to set beside BM_IdleProgram: its main thread sleeps on one
// timer descriptor that fires every 10 ms (the period of the program window's parameter drain,
// with which the processor's 20 ms drain and the editor's sweep share their wake-ups), and a JACK
// client writes silence to two outputs connected to "system" at every period. With "--midi" a
// second JACK client reads a MIDI input port at every period, as the program's JACK MIDI input
// does. Nothing else: no window, no engine, no plug-in.
//
// Threads: the main thread (the timer) and JACK's process thread of each client. It runs until
// it is killed; a missing JACK server ends it with status 1.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::array<jack_port_t*, 2> gOutputs{};
jack_port_t* gMidiInput = nullptr;

int WriteSilence(jack_nframes_t inFrames, void*)
{
    for (jack_port_t* output : gOutputs)
        std::memset(jack_port_get_buffer(output, inFrames), 0, inFrames * sizeof(float));
    return 0;
}

int ReadMidi(jack_nframes_t inFrames, void*)
{
    void* buffer = jack_port_get_buffer(gMidiInput, inFrames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t index = 0; index < count; ++index)
    {
        jack_midi_event_t event{};
        jack_midi_event_get(&event, buffer, index);
    }
    return 0;
}

bool StartAudio()
{
    jack_client_t* client = jack_client_open("idle floor", JackNoStartServer, nullptr);
    if (client == nullptr)
        return false;
    for (size_t index = 0; index < gOutputs.size(); ++index)
        gOutputs[index] = jack_port_register(client, ("out_" + std::to_string(index + 1)).c_str(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, WriteSilence, nullptr);
    if (jack_activate(client) != 0)
        return false;
    for (size_t index = 0; index < gOutputs.size(); ++index)
        jack_connect(client, jack_port_name(gOutputs[index]),
                     ("system:playback_" + std::to_string(index + 1)).c_str());
    return true;
}

bool StartMidi()
{
    jack_client_t* client = jack_client_open("idle floor MIDI", JackNoStartServer, nullptr);
    if (client == nullptr)
        return false;
    gMidiInput = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, ReadMidi, nullptr);
    return jack_activate(client) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool midi = argc > 1 && std::strcmp(argv[1], "--midi") == 0;
    if (!StartAudio() || (midi && !StartMidi()))
        return 1;
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec period{{0, 10'000'000}, {0, 10'000'000}};
    if (timer < 0 || timerfd_settime(timer, 0, &period, nullptr) != 0)
        return 1;
    for (;;)
    {
        pollfd ready{timer, POLLIN, 0};
        if (poll(&ready, 1, -1) < 0)
            return 1;
        uint64_t ticks = 0;
        if (read(timer, &ticks, sizeof ticks) < 0)
            return 1;
    }
}
