/*
 * Offers one JACK MIDI input port and hands what arrives there to a JUCE MIDI callback. The
 * constructor loads the library, binds its functions, opens a client, registers the port and
 * activates it; a failure at any step leaves mClient null and the object idle. JACK then calls
 * OnProcess for each cycle, which forwards to Process on JACK's own thread. WhyNoServer stands
 * apart: it repeats the first steps with a function table and client of its own to put the failure
 * into words.
 */
#include "standalonevst3/Tarnix3/Devices/JackMidiInput.h"

#include "basictools/platform/SharedLibrary.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdio>
#include <cstdlib>

namespace Meridane {
namespace Standalone {

namespace {

constexpr const char* kJackLibrary = "libjack.so.0";
constexpr const char* kProbeClientName = "Tarnix3 probe";

// Takes the place of JACK's message printers, which would otherwise write to the console.
void Silent(const char*) {}

}  // namespace

// The few JACK calls the port needs, bound by name.
struct JackMidiInput::Api
{
    // jack_client_open takes further arguments after the status only with options that this
    // port does not use.
    jack_client_t* (*mOpen)(const char*, jack_options_t, jack_status_t*, ...) = nullptr;
    int (*mClose)(jack_client_t*) = nullptr;
    jack_port_t* (*mRegisterPort)(jack_client_t*, const char*, const char*, unsigned long,
                                  unsigned long) = nullptr;
    int (*mSetProcess)(jack_client_t*, JackProcessCallback, void*) = nullptr;
    int (*mActivate)(jack_client_t*) = nullptr;
    int (*mDeactivate)(jack_client_t*) = nullptr;
    jack_nframes_t (*mSampleRate)(jack_client_t*) = nullptr;
    const char* (*mPortName)(const jack_port_t*) = nullptr;
    void (*mSetErrorFunction)(void (*)(const char*)) = nullptr;
    void (*mSetInfoFunction)(void (*)(const char*)) = nullptr;
    void* (*mPortBuffer)(jack_port_t*, jack_nframes_t) = nullptr;
    uint32_t (*mEventCount)(void*) = nullptr;
    int (*mEventGet)(jack_midi_event_t*, void*, uint32_t) = nullptr;

    template <typename Function>
    static bool BindOne(SharedLibrary& ioLibrary, const char* inName, Function& outFunction)
    {
        // The cast takes its type from the member passed in, so each member's signature must agree
        // with the JACK function of that name.
        outFunction = reinterpret_cast<Function>(ioLibrary.FindSymbol(inName));
        return outFunction != nullptr;
    }

    bool Bind(SharedLibrary& ioLibrary)
    {
        // These two results are ignored: the message hooks are optional and tested for null before
        // use. The functions below are required, and the first one missing ends the binding with
        // the rest still null.
        BindOne(ioLibrary, "jack_set_error_function", mSetErrorFunction);
        BindOne(ioLibrary, "jack_set_info_function", mSetInfoFunction);
        return BindOne(ioLibrary, "jack_client_open", mOpen) &&
               BindOne(ioLibrary, "jack_client_close", mClose) &&
               BindOne(ioLibrary, "jack_port_register", mRegisterPort) &&
               BindOne(ioLibrary, "jack_set_process_callback", mSetProcess) &&
               BindOne(ioLibrary, "jack_activate", mActivate) &&
               BindOne(ioLibrary, "jack_deactivate", mDeactivate) &&
               BindOne(ioLibrary, "jack_get_sample_rate", mSampleRate) &&
               BindOne(ioLibrary, "jack_port_name", mPortName) &&
               BindOne(ioLibrary, "jack_port_get_buffer", mPortBuffer) &&
               BindOne(ioLibrary, "jack_midi_get_event_count", mEventCount) &&
               BindOne(ioLibrary, "jack_midi_event_get", mEventGet);
    }
};

namespace {

// The JACK client library, loaded once and kept for the program's life (never unloaded, by
// intent): ALSA's JACK plug-in and JUCE's JACK device type load the same library, and each
// unload would turn what the library keeps of its connections, failed ones included, into
// memory nothing can reach.
SharedLibrary& JackLibrary()
{
    static SharedLibrary* const library = new SharedLibrary;
    return *library;
}

}  // namespace

JackMidiInput::JackMidiInput(juce::MidiInputCallback& inCallback) : mCallback(inCallback)
{
    SharedLibrary& library = JackLibrary();
    // The library is shared by all instances and by WhyNoServer, so it may be loaded already.
    if (!library.IsLoaded() && !library.LoadLibrary(kJackLibrary))
        return;
    mApi = std::make_unique<Api>();
    if (!mApi->Bind(library))
        return;
    // Without a server the library explains at length why it cannot connect: not here.
    if (mApi->mSetErrorFunction != nullptr)
        mApi->mSetErrorFunction(&Silent);
    if (mApi->mSetInfoFunction != nullptr)
        mApi->mSetInfoFunction(&Silent);
    jack_status_t status = {};
    // JackNoStartServer keeps the library from launching a server just for this port. As an exact
    // name is not demanded, JACK may alter the client name if it is taken, which is why
    // GetPortName asks JACK for the result.
    jack_client_t* client = mApi->mOpen(kClientName, JackNoStartServer, &status);
    if (client == nullptr)
        return;
    jack_port_t* port =
        mApi->mRegisterPort(client, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (port == nullptr || mApi->mSetProcess(client, &JackMidiInput::OnProcess, this) != 0)
    {
        // Closing the client also removes a port registered on it.
        mApi->mClose(client);
        return;
    }
    // Rate and port are stored before activation, because JACK may call Process as soon as the
    // client is active, and Process reads both.
    mSampleRate = static_cast<double>(mApi->mSampleRate(client));
    mClient = client;
    mPort = port;
    if (mApi->mActivate(client) != 0)
    {
        mApi->mClose(client);
        // Cleared so that the destructor does not close the client a second time and GetPortName
        // returns an empty name.
        mClient = nullptr;
        mPort = nullptr;
    }
}

JackMidiInput::~JackMidiInput()
{
    if (mClient == nullptr)
        return;
    auto* client = static_cast<jack_client_t*>(mClient);
    // Deactivation ends the process calls, so Process no longer uses this object when the client
    // is closed.
    mApi->mDeactivate(client);
    mApi->mClose(client);
    mClient = nullptr;
}

// Returns an empty string when the probe connects, meaning a server is there; the probe is closed
// at once.
std::string JackMidiInput::WhyNoServer()
{
    SharedLibrary& library = JackLibrary();
    if (!library.IsLoaded() && !library.LoadLibrary(kJackLibrary))
        return std::string("the JACK library (") + kJackLibrary + ") is not installed";
    Api api;
    if (!api.Bind(library))
        return std::string("the JACK library (") + kJackLibrary + ") is not usable";
    if (api.mSetErrorFunction != nullptr)
        api.mSetErrorFunction(&Silent);
    if (api.mSetInfoFunction != nullptr)
        api.mSetInfoFunction(&Silent);
    jack_status_t status = {};
    if (jack_client_t* client = api.mOpen(kProbeClientName, JackNoStartServer, &status))
    {
        api.mClose(client);
        return {};
    }
    // The status is a set of bits, so other flags may be set beside this one. With
    // JACK_DEFAULT_SERVER set to studio the text names that server; unset or empty gives the
    // general wording.
    if ((status & JackServerFailed) != 0)
    {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        return server != nullptr && *server != '\0'
                   ? std::string("no JACK server named \"") + server + "\" is running"
                   : std::string("no JACK server is running");
    }
    // Large enough for 0x, eight hexadecimal digits and the closing zero, 11 characters in all.
    char code[16] = {};
    std::snprintf(code, sizeof(code), "0x%x", static_cast<unsigned>(status));
    return std::string("the JACK server refused the connection (status ") + code + ")";
}

std::string JackMidiInput::GetPortName() const
{
    if (mPort == nullptr)
        return {};
    const char* name = mApi->mPortName(static_cast<jack_port_t*>(mPort));
    return name != nullptr ? name : "";
}

int JackMidiInput::OnProcess(uint32_t inFrames, void* inSelf)
{
    static_cast<JackMidiInput*>(inSelf)->Process(inFrames);
    // Zero tells JACK that the cycle went well and the client should go on running.
    return 0;
}

void JackMidiInput::Process(uint32_t inFrames)
{
    void* buffer = mApi->mPortBuffer(static_cast<jack_port_t*>(mPort), inFrames);
    // Messages that arrive while the input is disabled are dropped, not kept for later.
    if (buffer == nullptr || !IsEnabled())
        return;
    // Read once per cycle, so that the events keep the spacing their frame offsets give them.
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const uint32_t count = mApi->mEventCount(buffer);
    for (uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event = {};
        // Longer messages, such as most system exclusive ones, are skipped, as are empty ones and
        // events that cannot be read.
        if (mApi->mEventGet(&event, buffer, i) != 0 || event.size < 1 || event.size > 3)
            continue;
        // event.time counts frames from the start of the cycle: 480 at 48000 Hz puts the message
        // 0.01 s after now.
        const double time = now + static_cast<double>(event.time) / mSampleRate;
        juce::MidiMessage message(event.buffer, static_cast<int>(event.size), time);
        // The source is null because no juce::MidiInput stands behind this port; the callback has
        // to accept that.
        mCallback.handleIncomingMidiMessage(nullptr, message);
    }
}

}  // namespace Standalone
}  // namespace Meridane
