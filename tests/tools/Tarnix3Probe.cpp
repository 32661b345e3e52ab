// The test client of Tarnix3's end-to-end test, two modes:
//
//   Tarnix3Probe jack <seconds to wait for Tarnix3> [--cc <controller>:<value>] [--alsa]
//       A JACK client "tarnix3-probe" that waits for Tarnix3's ports (JUCE's output ports
//       "Tarnix3:out_1/2" and the program's MIDI port "Tarnix3 MIDI:midi_in"), connects to
//       them, sends the controller (when given), then note 69 (again until it is heard) for
//       1.5 s, records Tarnix3's
//       output meanwhile and prints "pitch=<Hz> peak=<level> frames=<n> ..." (the pitch is
//       the median over short windows without a late cycle). With --alsa Tarnix3 plays on an ALSA device
//       that an ALSA configuration routes to "tarnix3-probe:in_1" itself: only the MIDI port is
//       waited for and connected.
//   Tarnix3Probe state <bundle> <lastpresetp.pref> <lastpresetc.pref> <parameter id>
//       Restores the two state files into the bundle's plug-in (the headless host) and prints
//       "value=<normalised value>" of the parameter as the controller holds it.
//
// Exit status 0 on success, 1 with a message on standard error otherwise.
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace TarnixTest;

namespace {

constexpr const char* kAudioOutputs[] = {"Tarnix3:out_1", "Tarnix3:out_2"};
constexpr const char* kMidiInput = "Tarnix3 MIDI:midi_in";
constexpr double kNoteSeconds = 1.5;

int Fail(const std::string& message)
{
    std::cerr << "Tarnix3Probe: " << message << std::endl;
    return 1;
}

// What the process callback sends and records, shared with the main thread through atomics.
// The late cycles whose place is remembered.
constexpr int kMaxXruns = 512;

struct Session
{
    jack_port_t* mMidiOut = nullptr;
    jack_port_t* mInput = nullptr;
    std::vector<float> mRecorded;
    std::atomic<size_t> mFrames{0};
    std::atomic<bool> mRecording{false};
    // Messages to send in the next cycle (written by the main thread while mPending is 0).
    unsigned char mMessages[4][3] = {};
    int mMessageCount = 0;
    std::atomic<int> mPending{0};
    // Where the server reported a late cycle (an xrun), in recorded frames.
    std::atomic<size_t> mXruns[kMaxXruns];
    std::atomic<int> mXrunCount{0};
};

int OnXrun(void* inSession)
{
    auto& session = *static_cast<Session*>(inSession);
    if (!session.mRecording.load(std::memory_order_acquire))
        return 0;
    const int index = session.mXrunCount.fetch_add(1);
    if (index < kMaxXruns)
        session.mXruns[index].store(session.mFrames.load(std::memory_order_acquire));
    return 0;
}

int Process(jack_nframes_t inFrames, void* inSession)
{
    auto& session = *static_cast<Session*>(inSession);
    void* midi = jack_port_get_buffer(session.mMidiOut, inFrames);
    jack_midi_clear_buffer(midi);
    if (session.mPending.load(std::memory_order_acquire) != 0)
    {
        for (int i = 0; i < session.mMessageCount; ++i)
            jack_midi_event_write(midi, 0, session.mMessages[i], 3);
        session.mPending.store(0, std::memory_order_release);
    }
    if (session.mRecording.load(std::memory_order_acquire))
    {
        const auto* input =
            static_cast<const float*>(jack_port_get_buffer(session.mInput, inFrames));
        size_t frames = session.mFrames.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < inFrames && frames < session.mRecorded.size(); ++i)
            session.mRecorded[frames++] = input[i];
        session.mFrames.store(frames, std::memory_order_release);
    }
    return 0;
}

void Send(Session& ioSession, std::vector<std::vector<unsigned char>> inMessages)
{
    while (ioSession.mPending.load(std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ioSession.mMessageCount = static_cast<int>(inMessages.size());
    for (size_t i = 0; i < inMessages.size(); ++i)
        std::memcpy(ioSession.mMessages[i], inMessages[i].data(), 3);
    ioSession.mPending.store(1, std::memory_order_release);
    while (ioSession.mPending.load(std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool PortExists(jack_client_t* inClient, const char* inName)
{
    return jack_port_by_name(inClient, inName) != nullptr;
}

int RunJack(int inWaitSeconds, int inController, int inValue, bool inAlsa)
{
    jack_status_t status = {};
    jack_client_t* client = jack_client_open("tarnix3-probe", JackNoStartServer, &status);
    if (client == nullptr)
        return Fail("no JACK server");
    Session session;
    const double rate = jack_get_sample_rate(client);
    session.mRecorded.assign(static_cast<size_t>(rate * kNoteSeconds), 0.0f);
    session.mMidiOut =
        jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    session.mInput =
        jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, &Process, &session);
    jack_set_xrun_callback(client, &OnXrun, &session);
    if (session.mMidiOut == nullptr || session.mInput == nullptr || jack_activate(client) != 0)
        return Fail("cannot set up the JACK client");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(inWaitSeconds);
    // Made again before every note: a device that opens again registers its ports anew.
    auto connect = [&] {
        const int midi = jack_connect(client, "tarnix3-probe:midi_out", kMidiInput);
        const int audio = inAlsa ? 0 : jack_connect(client, kAudioOutputs[0], "tarnix3-probe:in_1");
        return (midi == 0 || midi == EEXIST) && (audio == 0 || audio == EEXIST);
    };
    // Tarnix3's ports exist, and take connections once their clients run.
    while (!((inAlsa || PortExists(client, kAudioOutputs[0])) && PortExists(client, kMidiInput) &&
             connect()))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            jack_client_close(client);
            return Fail("Tarnix3's ports did not appear");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The connections settle, then the controller, then the note.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (inController >= 0)
    {
        Send(session, {{0xB0, static_cast<unsigned char>(inController),
                        static_cast<unsigned char>(inValue)}});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The note, again until it is heard: a plug-in still settling a restored state may stay
    // silent for a while (and drop the notes it gets meanwhile).
    const auto started = std::chrono::steady_clock::now();
    double audibleAfter = -1.0;
    while (audibleAfter < 0.0 && std::chrono::steady_clock::now() < deadline)
    {
        connect();
        Send(session, {{0x90, 69, 100}});
        session.mFrames.store(0, std::memory_order_release);
        session.mXrunCount.store(0);
        session.mRecording.store(true, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const size_t heard = session.mFrames.load(std::memory_order_acquire);
        if (PeakLevel(session.mRecorded, 0, heard) > 0.01f)
            audibleAfter =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        else
        {
            session.mRecording.store(false, std::memory_order_release);
            Send(session, {{0x80, 69, 0}});
        }
    }
    while (audibleAfter >= 0.0 &&
           session.mFrames.load(std::memory_order_acquire) < session.mRecorded.size())
    {
        if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(5))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Send(session, {{0x80, 69, 0}});
    jack_deactivate(client);
    jack_client_close(client);

    const size_t frames = session.mFrames.load(std::memory_order_acquire);
    const auto skip = static_cast<size_t>(rate * 0.3);
    if (audibleAfter < 0.0)
        return Fail("the note was never heard");
    if (frames <= skip + static_cast<size_t>(rate * 0.2))
        return Fail("too little was recorded");
    // The median of the pitches of overlapping windows of 0.15 s that hold no late cycle (on a
    // busy machine the dummy driver's xruns drop or repeat a cycle, which bends one window).
    const auto window = static_cast<size_t>(rate * 0.15);
    const int xruns = std::min(session.mXrunCount.load(), kMaxXruns);
    std::vector<double> pitches;
    for (size_t begin = skip; begin + window <= frames; begin += window / 2)
    {
        bool clean = true;
        for (int i = 0; i < xruns; ++i)
        {
            const size_t at = session.mXruns[i].load();
            // The report comes after the bent cycle, later still on a loaded machine.
            clean = clean && (at + static_cast<size_t>(rate * 0.01) < begin ||
                              at > begin + window + static_cast<size_t>(rate * 0.1));
        }
        if (clean)
            pitches.push_back(MeasurePitch(session.mRecorded, begin, begin + window, rate));
    }
    // Without one clean window the figure is a guess: "clean=0" says so.
    const bool clean = !pitches.empty();
    if (!clean)
        for (size_t begin = skip; begin + window <= frames; begin += window / 2)
            pitches.push_back(MeasurePitch(session.mRecorded, begin, begin + window, rate));
    std::sort(pitches.begin(), pitches.end());
    const double pitch = pitches.empty() ? 0.0 : pitches[pitches.size() / 2];
    std::cout << "pitch=" << pitch << " peak=" << PeakLevel(session.mRecorded, skip, frames)
              << " frames=" << frames << " windows=" << pitches.size()
              << " range=" << (pitches.empty() ? 0.0 : pitches.front()) << ".."
              << (pitches.empty() ? 0.0 : pitches.back()) << " xruns=" << xruns
              << " audible_after=" << audibleAfter << " clean=" << (clean ? 1 : 0) << std::endl;
    return 0;
}

std::vector<char> ReadBytes(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
}

int RunState(const std::string& inBundle, const std::string& inComponent,
             const std::string& inController, Steinberg::Vst::ParamID inId)
{
    Vst3Bundle bundle;
    std::string error;
    if (!bundle.Load(inBundle, error))
        return Fail(error);
    Steinberg::PClassInfo2 info;
    if (!bundle.FindClass("Audio Module Class", info))
        return Fail("no audio module class");
    double value = -1.0;
    {
        HostedPlugin plugin;
        if (!plugin.Create(bundle.GetFactory(), info.cid, error))
            return Fail(error);
        if (!plugin.SetComponentState(ReadBytes(inComponent)) ||
            !plugin.SetControllerState(ReadBytes(inController)))
            return Fail("the plug-in refuses the states");
        value = plugin.GetController()->getParamNormalized(inId);
        plugin.Destroy();
    }
    bundle.Unload(error);
    std::cout << "value=" << value << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "jack" && argc >= 3)
    {
        int controller = -1;
        int value = 0;
        bool alsa = false;
        for (int i = 3; i < argc; ++i)
        {
            const std::string option = argv[i];
            if (option == "--alsa")
                alsa = true;
            else if (option == "--cc" && i + 1 < argc)
            {
                const std::string pair = argv[++i];
                controller = std::atoi(pair.c_str());
                value = std::atoi(pair.substr(pair.find(':') + 1).c_str());
            }
        }
        return RunJack(std::atoi(argv[2]), controller, value, alsa);
    }
    if (mode == "state" && argc == 6)
        return RunState(argv[2], argv[3], argv[4],
                        static_cast<Steinberg::Vst::ParamID>(std::atoi(argv[5])));
    return Fail(
        "usage: Tarnix3Probe jack <seconds> [--cc <controller>:<value>] [--alsa] | "
        "state <bundle> <component file> <controller file> <parameter id>");
}
