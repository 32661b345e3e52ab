/*
 * Runs a hosted plug-in block by block inside the audio callback and switches plug-ins between
 * blocks. SetPlugin fills mPending, Connect moves it to mCurrent and Disconnect parks that in
 * mPrevious, from where RECONNECT feeds mPending again. MIDI threads only add to the collector and
 * the tempo; the callback draws the block's messages out, converts them into events in mData and
 * passes these to process. The device setup must hold a sample rate above zero before CONNECT is
 * carried out, or no connection is made.
 */
#include "standalonevst3/Tarnix3/Audio/HostStreamer.h"

#include "standalonevst3/Tarnix3/Audio/AudioReports.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <cstring>
#include <exception>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Meridane {
namespace Standalone {

namespace {

// Room for the MIDI of one block, reserved once.
constexpr int kMidiBlockBytes = 8192;
constexpr double kInitialSampleRate = 44100.0;

// inCount is an end index, not a length: first 1 and count 4 clear channels 1, 2 and 3. Null
// channel pointers are skipped.
void Zero(float* const* inChannels, int inFirst, int inCount, int inFrames)
{
    for (int channel = inFirst; channel < inCount; ++channel)
        if (inChannels[channel] != nullptr)
            std::fill_n(inChannels[channel], inFrames, 0.0f);
}

}  // namespace

// The initial rate only bridges the time until Connect puts the setup's rate in its place. The
// collector needs a reset with some rate before its first use.
HostStreamer::HostStreamer(AudioReports& inReports)
    : mReports(inReports),
      mData(kEventCapacity),
      mProcessSetup{kRealtime, kSample32, kMaxBlock, kInitialSampleRate}
{
    mMidiBlock.ensureSize(kMidiBlockBytes);
    mCollector.reset(kInitialSampleRate);
    mMidiSampleRate = kInitialSampleRate;
}

HostStreamer::~HostStreamer()
{
    mPrevious = mCurrent;
    mCurrent = nullptr;
    mConnected.store(false, std::memory_order_release);
}

const char* HostStreamer::CommandName(int32_t inCommand)
{
    switch (inCommand)
    {
    case kConnect:
        return "CONNECT";
    case kDisconnect:
        return "DISCONNECT";
    case kReconnect:
        return "RECONNECT";
    default:
        return "ERROR";
    }
}

// Leaves mCurrent alone until a CONNECT is carried out. The process data is prepared here, outside
// the callback, and Process works on that same mData, hence the demand that nothing is connected.
// After a null plug-in, CONNECT does nothing.
void HostStreamer::SetPlugin(Vst3Plugin* inPlugin)
{
    mPending = inPlugin;
    if (inPlugin != nullptr && inPlugin->IsValid())
        mData.Prepare(inPlugin->GetInstance().GetComponent(), kMaxBlock);
    else
        mData.Release();
}

bool HostStreamer::PostCommand(int32_t inCommand)
{
    CLog* log = CSingleton<CLog>::GetInstance();
    log->Log("fakehost", CLog::kNotice, "HOST command posted: ", CommandName(inCommand));
    if (mCommands.Push(inCommand))
        return true;
    log->Log(kLogInit, CLog::kError, "assert fail  => mCommandFifo.push(inCmd)",
             "Cmd:", CommandName(inCommand));
    return false;
}

void HostStreamer::ProcessCommands()
{
    int32_t command = 0;
    while (mCommands.Pop(command))
        Carry(command);
}

void HostStreamer::Carry(int32_t inCommand)
{
    switch (inCommand)
    {
    case kConnect:
        mReports.Note(AudioReport::kCommandConnect);
        Connect();
        break;
    case kDisconnect:
        mReports.Note(AudioReport::kCommandDisconnect);
        Disconnect();
        break;
    case kReconnect:
        mReports.Note(AudioReport::kCommandReconnect);
        // With nothing parked yet this makes mPending null and Connect returns at once. It also
        // replaces a plug-in that SetPlugin gave and no CONNECT took.
        mPending = mPrevious;
        Connect();
        break;
    default:
        mReports.Note(AudioReport::kUnknownCommand, inCommand);
        break;
    }
}

void HostStreamer::Disconnect()
{
    // A second DISCONNECT (a change whose roll-back failed, then another change) keeps the
    // parked plug-in, so that the next RECONNECT finds it.
    if (mCurrent == nullptr)
    {
        mConnected.store(false, std::memory_order_release);
        return;
    }
    // A plug-in parked while active would later be set up again for another device while still
    // active; it is stopped here, and RECONNECT starts it again.
    Vst3Hosting::Vst3PluginInstance& instance = mCurrent->GetInstance();
    if (instance.IsProcessing())
        instance.SetProcessing(false);
    if (instance.IsActive())
        instance.SetActive(false);
    mPrevious = mCurrent;
    mCurrent = nullptr;
    mConnected.store(false, std::memory_order_release);
}

// The order counts: events and queued MIDI of the old connection go first, the new plug-in is set
// up before its activation, as VST3 demands, then the old one is stopped, and only then is the new
// one activated. A plug-in that is already current is left as it is.
bool HostStreamer::Connect()
{
    if (mPending == nullptr)
        return false;
    if (mPending == mCurrent)
        return true;
    Vst3Plugin* old = IsConnected() ? mCurrent : nullptr;
    mCurrent = mPending;
    if (!mCurrent->IsValid() || mSetup.sampleRate <= 0.0)
        return false;
    mReports.NoteConnecting(mSetup.outputDeviceName.toRawUTF8(), mSetup.sampleRate,
                            mSetup.bufferSize);

    mData.Events().Clear();
    mCollector.reset(mSetup.sampleRate);
    mMidiSampleRate = mSetup.sampleRate;
    // The plug-in is told to expect up to kMaxBlock frames whatever the device's buffer size,
    // which is why Process refuses longer blocks.
    mProcessSetup = {kRealtime, kSample32, kMaxBlock, mSetup.sampleRate};
    mData.Context() = {};
    mData.Context().sampleRate = mSetup.sampleRate;
    Vst3Hosting::Vst3PluginInstance& instance = mCurrent->GetInstance();
    instance.Setup(mProcessSetup);
    mConnected.store(true, std::memory_order_release);

    bool result = true;
    if (old != nullptr)
    {
        Vst3Hosting::Vst3PluginInstance& oldInstance = old->GetInstance();
        if (oldInstance.SetProcessing(false) == kResultOk)
            oldInstance.SetActive(false);
        else
            result = false;
    }
    if (instance.SetActive(true) != kResultOk)
        return false;
    return instance.SetProcessing(true) == kResultOk || result;
}

// Runs for each block that gets processed, so one refusing bus is counted once per block and
// logged as a single line with the number of times.
void HostStreamer::CheckBusInfo()
{
    IComponent* component = mCurrent->GetInstance().GetComponent();
    if (component == nullptr)
        return;
    BusInfo info = {};
    if (component->getBusCount(kAudio, kInput) > 0 &&
        component->getBusInfo(kAudio, kInput, 0, info) != kResultTrue)
        mReports.Note(AudioReport::kBusInfo, 0);
    const int32 outputs = component->getBusCount(kAudio, kOutput);
    for (int32 bus = 0; bus < outputs; ++bus)
    {
        info = {};
        if (component->getBusInfo(kAudio, kOutput, bus, info) != kResultTrue)
            mReports.Note(AudioReport::kBusInfo, bus);
    }
}

void HostStreamer::handleIncomingMidiMessage(juce::MidiInput* source,
                                             const juce::MidiMessage& message)
{
    // 0xF8 is the MIDI timing clock; its time stamp, in seconds, feeds the tempo. The message
    // still goes on to the collector like the others.
    if (message.getRawDataSize() == 1 && message.getRawData()[0] == 0xF8)
        mTempo.OnClock(message.getTimeStamp());
    mCollector.handleIncomingMidiMessage(source, message);
}

void HostStreamer::ConvertMidiToEvents(int inFrames)
{
    mCollector.removeNextBlockOfMessages(mMidiBlock, inFrames);
    if (mMidiBlock.isEmpty())
        return;
    mConverter.BeginBlock();
    for (const juce::MidiMessageMetadata metadata : mMidiBlock)
        mConverter.Convert(metadata.data, metadata.numBytes, metadata.samplePosition,
                           mData.Events(), *mCurrent);
    // The collector adds to the buffer without emptying it, so messages left here would be
    // converted again in the next block.
    mMidiBlock.clear();
}

void HostStreamer::DiscardMidi(int inFrames)
{
    mCollector.removeNextBlockOfMessages(mMidiBlock, inFrames);
    mMidiBlock.clear();
}

// Returns true only when process ran to its end; on false the callback silences the outputs,
// including what a throwing plug-in had half written.
bool HostStreamer::Process(float* const* outputs, int numOutputs, int numSamples)
{
    if (!mCurrent->IsValid())
    {
        mReports.Note(AudioReport::kPluginNotValid);
        DiscardMidi(numSamples);
        return false;
    }
    if (numSamples > kMaxBlock)
    {
        // Not processed: the block's MIDI and edits wait in their queues for the next block.
        mReports.Note(AudioReport::kBlockTooLong, numSamples);
        return false;
    }
    // The exchange first: the block's own controllers then join its changes.
    IParameterChanges* changes = mCurrent->GetInputParameterChanges();
    ConvertMidiToEvents(numSamples);

    CheckBusInfo();
    mData.ResetChannels();
    int device = 0;
    // Plug-in channels are counted through across the buses: a stereo first bus takes device
    // channels 0 and 1, while two mono buses take one each. On a mono device mapped is 1 and the
    // second channel gets no device pointer.
    const int mapped = std::min(numOutputs, kMappedChannels);
    for (int bus = 0; bus < mData.GetBusCount(kOutput) && device < kMappedChannels; ++bus)
        for (int channel = 0; channel < mData.GetChannelCount(kOutput, bus); ++channel, ++device)
            if (device < mapped)
                mData.SetOutputChannel(bus, channel, outputs[device]);
    // Whatever the plug-in leaves unwritten stays silent.
    Zero(outputs, 0, numOutputs, numSamples);

    ProcessContext& context = mData.Context();
    context.sampleRate = mProcessSetup.sampleRate;
    context.projectTimeSamples = 0;
    context.state = ProcessContext::kTempoValid;
    context.tempo = static_cast<double>(mTempo.GetTempo());
    ProcessData& data = mData.Build(numSamples, changes);
    bool processed = false;
    try
    {
        mCurrent->GetInstance().GetProcessor()->process(data);
        processed = true;
    }
    catch (const std::exception& exception)
    {
        mReports.NoteException(exception.what());
    }
    catch (...)
    {
        mReports.Note(AudioReport::kUnknownException);
    }
    // Done after a throw too, so that the next block does not send the same notes again.
    mData.Events().Clear();
    return processed;
}

void HostStreamer::audioDeviceIOCallbackWithContext(const float* const*, int,
                                                    float* const* outputChannelData,
                                                    int numOutputChannels, int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    bool written = false;
    if (mCurrent != nullptr && IsConnected())
        written = Process(outputChannelData, numOutputChannels, numSamples);
    else
        DiscardMidi(numSamples);  // nothing plays: incoming MIDI is not kept for later
    if (!written)
        Zero(outputChannelData, 0, numOutputChannels, numSamples);
    // Comes after the block, so the plug-in is not swapped while process runs, and one connected
    // here plays from the next callback on.
    ProcessCommands();
}

}  // namespace Standalone
}  // namespace Meridane
