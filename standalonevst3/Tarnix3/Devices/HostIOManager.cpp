/*
 * Drives the JUCE device manager and the streamer together. Construction registers the streamer
 * and reads the preferences, and StartDefault then opens a device. Each later setter posts a
 * disconnect, applies its change, records what the open device runs with and, as a rule, calls
 * Resume. mConnectPosted decides whether Resume reconnects the plug-in or connects it for the
 * first time, and mOpenFailure keeps the last explanation of a device that did not open. Commands
 * are posted, not executed in place, so while no device is playing they wait for
 * ProcessPendingCommands.
 */
#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"

#include "standalonevst3/Tarnix3/Devices/JackMidiInput.h"
#include "standalonevst3/Tarnix3/Host/Located.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace Standalone {

namespace {

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

constexpr int kOutputChannelsNeeded = 2;
// Compared with the name JUCE gives its JACK device type, so it has to match that spelling
// exactly.
constexpr const char* kJackTypeName = "JACK";

}  // namespace

// The order matters. The streamer is built first because the MIDI inputs receive it as their
// callback, and the inputs must exist before LoadPreferences walks through their names. The
// preferences are read before any device is opened, since createAudioDeviceTypes orders the types
// by them.
HostIOManager::HostIOManager(juce::PropertiesFile* inPrefs, Vst3Plugin* inPlugin,
                             IMidiInputNotifier* inNotifier, AudioReports& inReports,
                             DeviceTypeFactory inDeviceTypes, MidiInputsFactory inMidiInputs)
    : mStreamer(inReports),
      mPlugin(inPlugin),
      mNotifier(inNotifier),
      mPrefs(inPrefs),
      mDeviceTypes(std::move(inDeviceTypes))
{
    Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED);
    mMidiInputs = inMidiInputs ? inMidiInputs(*this, mStreamer)
                               : std::make_unique<SystemMidiInputs>(*this, mStreamer);
    mStreamer.SetPlugin(inPlugin);
    addAudioCallback(&mStreamer);
    LoadPreferences();
}

HostIOManager::~HostIOManager()
{
    Log()->Log(kLogExit, CLog::kDebug, "In : ", TARNIX3_LOCATED);
    // The inputs go first because they were given this manager and the streamer to work with; both
    // must still be whole while the inputs shut down.
    mMidiInputs.reset();
    removeAudioCallback(&mStreamer);
    closeAudioDevice();
    // No device runs it any more: the plug-in is stopped here, on this thread.
    mStreamer.PostCommand(HostStreamer::kDisconnect);
    mStreamer.ProcessCommands();
    Log()->Log(kLogExit, CLog::kDebug, "Out : ", TARNIX3_LOCATED);
}

// JUCE calls this when it first needs its list of types. A preferred type that is empty or not in
// the list leaves the order as it came. Otherwise the types in front of it move back by one: ALSA,
// JACK with JACK preferred becomes JACK, ALSA.
void HostIOManager::createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (mDeviceTypes)
        mDeviceTypes(types);
    else
        juce::AudioDeviceManager::createAudioDeviceTypes(types);
    // The preferred type first: the device manager starts with the first type that has
    // devices, so the preferred device opens once, without a default device of that type
    // opened and closed before it (which a JACK client sees as ports that come and go).
    for (int i = 1; i < types.size(); ++i)
        if (types[i]->getTypeName() == mPreferences.mType)
            types.move(i, 0);
}

// Three cases: without a preferences file every input is switched off and nothing is written; with
// a saved choice the saved names are enabled; with a file but no choice the JACK input alone is
// enabled.
void HostIOManager::LoadPreferences()
{
    Log()->Log(kLogInit, CLog::kDebug, "In : ", TARNIX3_LOCATED);
    if (mPrefs != nullptr)
        mPreferences = ReadDevicePreferences(*mPrefs);
    // The program's own JACK port exists only to receive MIDI: until a choice of inputs is
    // written, it is enabled, and that becomes the first choice written.
    const bool chosen = mPrefs == nullptr || HasMidiInputChoice(*mPrefs);
    juce::StringArray enabled;
    for (const juce::String& name : mMidiInputs->GetNames())
    {
        const bool on = chosen ? mPrefs != nullptr && IsMidiInputSaved(*mPrefs, name)
                               : name == SystemMidiInputs::kJackInputName;
        // Called for the inputs that stay off too, so that their state follows the preferences. An
        // enabled input is announced from here, which is still inside the constructor: the
        // notifier must be ready before the manager is created.
        SetMidiInputEnabled(name, on, true);
        if (on)
            enabled.add(name);
    }
    // mPrefs cannot be null here, because chosen is true without it. If the JACK input is not
    // among the names, nothing is written and the next start finds no choice again.
    if (!chosen && !enabled.isEmpty())
    {
        Log()->Log(kLogInit, CLog::kInfo, "HOST no MIDI input chosen yet: ", enabled[0],
                   " enabled");
        WriteMidiInputs(*mPrefs, enabled);
    }
    Log()->Log(kLogInit, CLog::kDebug, "Out : ", TARNIX3_LOCATED);
}

// Reads the device itself and not the setup asked for, as a device may settle on other values.
// With no device open the record keeps what it had.
void HostIOManager::RecordOpenDevice()
{
    if (juce::AudioIODevice* device = getCurrentAudioDevice())
    {
        mStreamer.GetSetup().bufferSize = device->getCurrentBufferSizeSamples();
        mStreamer.GetSetup().sampleRate = device->getCurrentSampleRate();
    }
}

// Returns an empty name when there is no current type or the type lists nothing, since a JUCE
// StringArray gives an empty string for an index out of range. DescribeOpenFailure words an empty
// name as no device found.
juce::String HostIOManager::DeviceTried() const
{
    if (mPreferences.mOutputName.isNotEmpty())
        return mPreferences.mOutputName;
    juce::AudioIODeviceType* type = getCurrentDeviceTypeObject();
    if (type == nullptr)
        return {};
    const juce::StringArray names = type->getDeviceNames(false);
    const int index = type->getDefaultDeviceIndex(false);
    return names[index >= 0 ? index : 0];
}

juce::String HostIOManager::DescribeOpenFailure(const juce::String& inType,
                                                const juce::String& inDevice,
                                                const juce::String& inError)
{
    // Characters are replaced one for one, so the second string needs as many spaces as the first
    // has characters. This keeps the text on one line for the log and the panel.
    juce::String reason = inError.replaceCharacters("\r\n", "  ").trim();
    juce::AudioIODeviceType* type = nullptr;
    for (juce::AudioIODeviceType* candidate : getAvailableDeviceTypes())
        if (candidate->getTypeName() == inType)
            type = candidate;
    // A type name that is not in the list counts as a type without devices.
    const bool noDevice = type == nullptr || type->getDeviceNames(false).isEmpty();
    // JUCE's JACK type lists no device when it cannot reach a server, and says nothing more.
    if (reason.isEmpty() && noDevice && inType == kJackTypeName)
        reason = JackMidiInput::WhyNoServer();
    juce::String text =
        noDevice || inDevice.isEmpty()
            ? "No audio output device found (" + inType + ")"
            : "The audio device \"" + inDevice + "\" (" + inType + ") could not be opened";
    if (reason.isNotEmpty())
        text << ": " << reason;
    return text;
}

// The stored text can outlast the failure it describes, for instance when the second try of
// StartDefault succeeds. Testing for an open device here spares the other methods from clearing
// it.
juce::String HostIOManager::GetOpenFailure() const
{
    return getCurrentAudioDevice() != nullptr ? juce::String() : mOpenFailure;
}

bool HostIOManager::StartDefault()
{
    Log()->Log(kLogInit, CLog::kDebug, "In : ", TARNIX3_LOCATED);
    Log()->Log(kLogInit, CLog::kDebug, "HOST First try with preferred options...");

    AudioDeviceSetup setup;
    setup.outputDeviceName = mPreferences.mOutputName;
    // Zero for the rate or the buffer size leaves the choice to JUCE, so unset or negative
    // preferences fall back to the device's default.
    setup.sampleRate = mPreferences.mSampleRate > 0 ? mPreferences.mSampleRate : 0.0;
    setup.bufferSize = mPreferences.mBufferSize > 0 ? mPreferences.mBufferSize : 0;
    // JUCE ignores a channel mask while useDefaultOutputChannels is set, so the two are changed
    // together. An empty mask keeps the default channels.
    if (!mPreferences.mOutputChannels.isZero())
    {
        setup.outputChannels = mPreferences.mOutputChannels;
        setup.useDefaultOutputChannels = false;
    }
    // No input channels, no saved XML state, and JUCE may fall back to a default device by itself
    // when the setup fails.
    juce::String error = initialise(0, kOutputChannelsNeeded, nullptr, true, {}, &setup);
    RecordOpenDevice();
    mOpenFailure.clear();
    // A preferred type that lists no device (JACK without a server) is passed over for the first
    // type that has one: the failure named is the preferred type's, the one the user chose.
    const juce::String& preferred = mPreferences.mType;
    // With JACK preferred and ALSA started this is true, even though the start may have succeeded.
    // With no preferred type it is false.
    const bool preferredPassedOver =
        preferred.isNotEmpty() && preferred != getCurrentAudioDeviceType();
    if (preferredPassedOver)
        Log()->Log(kLogInit, CLog::kWarning, "HOST ",
                   DescribeOpenFailure(preferred, mPreferences.mOutputName, {}));
    // Both are tested because JUCE can return no error and still have no device open, for example
    // when there is none to open.
    if (error.isNotEmpty() || getCurrentAudioDevice() == nullptr)
    {
        // Composed before the second try, which may change the current type and device. If that
        // try fails as well, this description of the first one is what GetOpenFailure returns.
        mOpenFailure = DescribeOpenFailure(getCurrentAudioDeviceType(), DeviceTried(), error);
        if (preferredPassedOver)
        {
            Log()->Log(kLogInit, CLog::kWarning, "HOST ", mOpenFailure);
            mOpenFailure = DescribeOpenFailure(preferred, mPreferences.mOutputName, {});
        }
        Log()->Log(kLogInit, CLog::kWarning, "HOST First try failed: ret=", error);
        Log()->Log(kLogInit, CLog::kWarning, "HOST Second try with default device...");
        // Without a setup, the preferred name, rate, buffer size and channels are all dropped.
        error = initialise(0, kOutputChannelsNeeded, nullptr, true, {}, nullptr);
        RecordOpenDevice();
        if (error.isNotEmpty() || getCurrentAudioDevice() == nullptr)
        {
            Log()->Log(kLogInit, CLog::kWarning, "HOST Second try failed: ret=", error);
            Log()->Log(kLogInit, CLog::kWarning,
                       "HOST Unable to connect to default devices. Aborting...");
            return false;
        }
    }
    Log()->Log(kLogInit, CLog::kNotice, "HOST Device [type : ", getCurrentAudioDeviceType(),
               "] successfully initialised");
    PrintCurrentDeviceSetup();
    return true;
}

bool HostIOManager::ConnectPlugin()
{
    Log()->Log(kLogInit, CLog::kNotice, TARNIX3_LOCATED);
    mStreamer.PostCommand(HostStreamer::kConnect);
    // Marks that the command was posted, not that it was carried out. It is not reset, so from
    // here on Resume posts reconnects.
    mConnectPosted = true;
    return true;
}

// Once a connect was posted, the reconnect is posted even with no device open. Before that,
// nothing is posted until a change opens a device.
void HostIOManager::Resume()
{
    if (mConnectPosted)
    {
        mStreamer.PostCommand(HostStreamer::kReconnect);
        return;
    }
    if (getCurrentAudioDevice() == nullptr)
        return;
    Log()->Log(kLogInit, CLog::kNotice, "HOST first device opened: connecting the plug-in");
    ConnectPlugin();
}

juce::String HostIOManager::ApplyChange(const std::function<void(AudioDeviceSetup&)>& inChange,
                                        juce::String& outRollbackError)
{
    // The whole setup that worked: a failed change forgets the device names in force.
    const AudioDeviceSetup before = getAudioDeviceSetup();
    AudioDeviceSetup wanted = before;
    inChange(wanted);
    const juce::String error = setAudioDeviceSetup(wanted, true);
    // An empty error alone is not success: a device must be open too. outRollbackError is left
    // untouched on this path, so callers pass in an empty string.
    if (error.isEmpty() && getCurrentAudioDevice() != nullptr)
        return {};
    outRollbackError = setAudioDeviceSetup(before, true);
    if (outRollbackError.isEmpty() && getCurrentAudioDevice() == nullptr)
        outRollbackError = "no device after the roll-back";
    // A failure has to return some text, because the callers take an empty string as success.
    return error.isEmpty() ? juce::String("no device opened") : error;
}

juce::String HostIOManager::SetDeviceOutput(const juce::String& inName)
{
    Log()->Log(kLogInit, CLog::kNotice, TARNIX3_LOCATED, "setDeviceOutput = ", inName);
    mStreamer.PostCommand(HostStreamer::kDisconnect);
    const juce::String previous = getAudioDeviceSetup().outputDeviceName;
    juce::String rollbackError;
    const juce::String error =
        ApplyChange([&inName](AudioDeviceSetup& setup) { setup.outputDeviceName = inName; },
                    rollbackError);
    juce::String result = inName;
    if (error.isEmpty())
    {
        Log()->Log(kLogInit, CLog::kDebug, "HOST device output setted successfully");
        PrintCurrentDeviceSetup();
    }
    else
    {
        Log()->Log(kLogInit, CLog::kWarning, "HOST Failed setting device output ", error);
        // Neither device opened, so this path leaves before RecordOpenDevice and Resume: the
        // streamer's record keeps its old values and the disconnect stays in force.
        if (rollbackError.isNotEmpty())
        {
            mOpenFailure = DescribeOpenFailure(getCurrentAudioDeviceType(), inName, error);
            return {};
        }
        result = previous;
    }
    RecordOpenDevice();
    Resume();
    return result;
}

int HostIOManager::SetNewBufferSize(int inSize)
{
    Log()->Log(kLogInit, CLog::kNotice, TARNIX3_LOCATED, "New size = ", inSize);
    mStreamer.PostCommand(HostStreamer::kDisconnect);
    const int previous = getAudioDeviceSetup().bufferSize;
    juce::String rollbackError;
    const juce::String error =
        ApplyChange([inSize](AudioDeviceSetup& setup) { setup.bufferSize = inSize; },
                    rollbackError);
    int result = inSize;
    if (error.isEmpty())
    {
        Log()->Log(kLogInit, CLog::kDebug, "HOST New buffer size setted successfully");
    }
    else
    {
        Log()->Log(kLogInit, CLog::kWarning, "HOST Failed setting new buffer size ", error);
        if (rollbackError.isNotEmpty())
            Log()->Log(kLogInit, CLog::kError,
                       "assert fail  => juce::String::empty == "
                       "mAudioDeviceManager.setAudioDeviceSetup(s,true)\n",
                       rollbackError);
        // Written directly because RecordOpenDevice changes nothing when the roll-back left no
        // device open; with a device open, its own value replaces this one.
        mStreamer.GetSetup().bufferSize = previous;
        result = previous;
    }
    RecordOpenDevice();
    Resume();
    return result;
}

int HostIOManager::SetNewSampleRate(int inRate)
{
    Log()->Log(kLogInit, CLog::kNotice, TARNIX3_LOCATED, "New samplerate = ", inRate);
    mStreamer.PostCommand(HostStreamer::kDisconnect);
    // Kept whole, not just the rate, because the recovery below applies it a second time.
    const AudioDeviceSetup before = getAudioDeviceSetup();
    const int previous = static_cast<int>(before.sampleRate);
    juce::String rollbackError;
    const juce::String error = ApplyChange(
        [inRate](AudioDeviceSetup& setup) { setup.sampleRate = static_cast<double>(inRate); },
        rollbackError);
    int result = inRate;
    if (error.isEmpty())
    {
        Log()->Log(kLogInit, CLog::kDebug, "HOST New sample rate setted successfully");
    }
    else
    {
        Log()->Log(kLogInit, CLog::kWarning, "HOST Failed setting new sample rate ", error);
        mStreamer.GetSetup().sampleRate = previous;
        // ApplyChange could not restore the old setup, so a device is started afresh from the
        // preferences and the old setup is applied on top of it. JUCE holds a callback once, so
        // adding the streamer again changes nothing if it is still registered.
        if (rollbackError.isNotEmpty())
        {
            Log()->Log(kLogInit, CLog::kWarning, "HOST plus de callback audio ...");
            StartDefault();
            setAudioDeviceSetup(before, true);
            addAudioCallback(&mStreamer);
        }
        result = previous;
    }
    RecordOpenDevice();
    Resume();
    return result;
}

juce::String HostIOManager::SetNewDeviceType(const juce::String& inType)
{
    Log()->Log(kLogInit, CLog::kNotice, TARNIX3_LOCATED, " setNewDeviceType = ", inType);
    mStreamer.GetSetup() = getAudioDeviceSetup();
    mStreamer.PostCommand(HostStreamer::kDisconnect);
    const juce::String previous = getCurrentAudioDeviceType();
    // JUCE ignores a type name it does not list. Without this check, an unknown name would close a
    // working device for nothing.
    bool known = false;
    for (const juce::AudioIODeviceType* type : getAvailableDeviceTypes())
        known = known || type->getTypeName() == inType;
    // Closed here, so that the switch needs no pause (JUCE waits 1.5 s between two open
    // devices of different types, for Windows' sake).
    if (known && inType != previous)
        closeAudioDevice();
    setCurrentAudioDeviceType(inType, true);
    // The call above returns no result, so the type is read back to learn whether the switch was
    // taken. If not, the previous type is asked for again; when even that is not in force, the
    // method returns an empty string without resuming the plug-in.
    const juce::String now = getCurrentAudioDeviceType();
    if (now != inType)
    {
        setCurrentAudioDeviceType(previous, true);
        if (getCurrentAudioDeviceType() != previous)
            return {};
    }
    Log()->Log(kLogInit, CLog::kNotice, "HOST Changed device type. Connecting...");
    if (getCurrentAudioDevice() == nullptr)
    {
        // The type was taken but none of its devices opened (JACK without a server).
        juce::AudioIODeviceType* type = getCurrentDeviceTypeObject();
        const juce::StringArray names =
            type != nullptr ? type->getDeviceNames(false) : juce::StringArray();
        const int index = type != nullptr ? type->getDefaultDeviceIndex(false) : -1;
        mOpenFailure =
            DescribeOpenFailure(getCurrentAudioDeviceType(), names[index >= 0 ? index : 0], {});
        Log()->Log(kLogInit, CLog::kWarning, "HOST ", mOpenFailure);
    }
    RecordOpenDevice();
    Resume();
    // Tells which type is in force, not whether one of its devices opened; HasAudioDevice and
    // GetOpenFailure answer that.
    return now == inType ? inType : previous;
}

bool HostIOManager::SetMidiInputEnabled(const juce::String& inName, bool inEnable, bool inNotify)
{
    // Switched before the announcement, so a plug-in that reacts to the notification finds the
    // input already enabled.
    mMidiInputs->SetEnabled(inName, inEnable);
    if (!inEnable)
    {
        Log()->Log(kLogInit, CLog::kDebug, "HOST MIDI device DISABLE:  ", inName);
        return true;
    }
    Log()->Log(kLogInit, CLog::kDebug, "HOST MIDI device ENABLE:  ", inName);
    if (inNotify && mNotifier != nullptr)
        mNotifier->NotifyMidiInputEnabled(inName.toStdString());
    return true;
}

bool HostIOManager::IsAnyMidiInputEnabled()
{
    for (const juce::String& name : mMidiInputs->GetNames())
        if (mMidiInputs->IsEnabled(name))
            return true;
    return false;
}

// A playing device has the streamer carry out its commands on the audio thread, so they are left
// to it. With no device, or one that is open but stopped, they would otherwise stay queued, such
// as the disconnect and reconnect around a failed change.
void HostIOManager::ProcessPendingCommands()
{
    juce::AudioIODevice* device = getCurrentAudioDevice();
    if (device == nullptr || !device->isPlaying())
        mStreamer.ProcessCommands();
}

bool HostIOManager::HasAudioDevice()
{
    return getCurrentAudioDevice() != nullptr;
}

bool HostIOManager::HasControlPanel()
{
    juce::AudioIODevice* device = getCurrentAudioDevice();
    return device != nullptr && device->hasControlPanel();
}

// JUCE expects this call for devices that have a panel, so HasControlPanel should be asked first;
// here only the device's presence is tested.
bool HostIOManager::ShowControlPanel()
{
    juce::AudioIODevice* device = getCurrentAudioDevice();
    return device != nullptr && device->showControlPanel();
}

void HostIOManager::PlayTestSound()
{
    // Calls the inherited JUCE method, whose name differs only in the case of its first letter.
    if (getCurrentAudioDevice() != nullptr)
        playTestSound();
}

void HostIOManager::PrintCurrentDeviceSetup()
{
    juce::AudioIODevice* device = getCurrentAudioDevice();
    if (device == nullptr)
        return;
    // The mask is written in base 2 with channel 0 rightmost, so the first two channels print as
    // 11.
    const juce::String channels = device->getActiveOutputChannels().toString(2);
    Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED,
               "Current Audio Device = ", getCurrentAudioDeviceType(), " : ",
               channels.isEmpty() ? juce::String("0") : channels);
    const AudioDeviceSetup setup = getAudioDeviceSetup();
    Log()->Log(kLogInit, CLog::kDebug, "buffer size: ", setup.bufferSize,
               " sample rate : ", setup.sampleRate);
}

}  // namespace Standalone
}  // namespace Meridane
