/*
 * Lets a VST2 host drive a VST3 component and its edit controller as one effect. create builds
 * both from the factory, Init connects them and prepares buses, parameters and MIDI tables, and
 * Terminate takes it all down. For audio, processEvents collects MIDI, then processReplacing cuts
 * the host's block into slices and hands each to the processor with its events and parameter
 * changes. Edits from the host and from the controller meet in mPending, guarded by mPendingMutex,
 * and reach the processor with the next block that gets the lock. State travels as one Vst2Chunk.
 */
#include "wrapperlib/Vst2Layer/Vst2Wrapper.h"

#include "basictools/log/CLog.h"
#include "sdkhelpers/String128Text.h"
#include "wrapperlib/Vst2Layer/INKSHostNotifierReceiver.h"
#include "wrapperlib/Vst2Layer/Vst2Chunk.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Vst2 {

namespace {

constexpr int32_t kMidiChannels = 16;
constexpr const char* kDefaultHostName = "VST2 Host";

// The host context given to the wrapped component and controller: the hosting classes'
// application, named after the VST2 host. Those count no references (they are meant to live on
// the host's stack), so this one counts its own and goes with its last reference.
class Vst2HostApplication : public HostApplication
{
public:
    explicit Vst2HostApplication(std::string name) : mName(std::move(name)) {}

    tresult PLUGIN_API getName(String128 name) override
    {
        Utf8ToString128(mName, name, 128);
        return kResultTrue;
    }
    uint32 PLUGIN_API addRef() override { return ++mReferences; }
    uint32 PLUGIN_API release() override
    {
        // The new count is kept in a local because the member is gone once the object has deleted
        // itself.
        const uint32 left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::string mName;
    // Starts at 1 for the creator. owned() in Init takes over that reference without adding one,
    // so the count balances when the last holder releases.
    std::atomic<uint32> mReferences{1};
};

// Copies `text` into a host buffer of `size` bytes, cut to leave room for the terminator.
void CopyToHost(const std::string& text, char* out, size_t size)
{
    // `size` must be at least 1, or the subtraction wraps around. With a size of 8, a text of 10
    // bytes is cut to 7 and the terminator lands in out[7].
    const size_t count = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), count);
    out[count] = 0;
}

bool IsValidId(const TUID id)
{
    for (size_t i = 0; i < sizeof(TUID); ++i)
        if (id[i] != 0)
            return true;
    return false;
}

// "3.0.4.1069" -> 0x030004 (major, minor, sub-version; the build is left out).
int32_t PackVersion(const char* text)
{
    int major = 0;
    int minor = 0;
    int sub = 0;
    // One parsed number is enough: "2.5" leaves sub at 0 and packs to 0x020500, while a text
    // without a leading number gives 0. Each part keeps just its low 8 bits, so a part of 256
    // would read as 0.
    if (std::sscanf(text, "%d.%d.%d", &major, &minor, &sub) < 1)
        return 0;
    return ((major & 0xFF) << 16) | ((minor & 0xFF) << 8) | (sub & 0xFF);
}

}  // namespace

// --- Creation -----------------------------------------------------------------------------------

AudioEffectX* Vst2Wrapper::create(IPluginFactory* factory, const TUID vst3ComponentID,
                                  int32_t vst2ID, audioMasterCallback audioMaster)
{
    if (factory == nullptr)
        return nullptr;
    // Declared outside the try block so that the handler can delete a partly initialised wrapper;
    // when none exists yet, deleting null does nothing.
    Vst2Wrapper* wrapper = nullptr;
    try
    {
        // createInstance takes the class id as a pointer to its 16 raw bytes, not as printable
        // text, which is why the TUID is simply cast.
        IAudioProcessor* rawProcessor = nullptr;
        if (factory->createInstance(reinterpret_cast<FIDString>(vst3ComponentID),
                                    IAudioProcessor::iid,
                                    reinterpret_cast<void**>(&rawProcessor)) != kResultOk ||
            rawProcessor == nullptr)
            return nullptr;
        // owned() takes over the reference that createInstance handed out, so the early returns
        // below release the processor without further code.
        IPtr<IAudioProcessor> processor = owned(rawProcessor);

        // A plug-in that combines both roles answers for the controller on the same object.
        // Otherwise the component names its controller class and the factory creates a separate
        // instance; without either there is nothing to wrap.
        IPtr<IEditController> controller = FUnknownPtr<IEditController>(processor);
        if (!controller)
        {
            FUnknownPtr<IComponent> component(processor);
            TUID controllerId = {};
            IEditController* rawController = nullptr;
            if (component && component->getControllerClassId(controllerId) == kResultTrue &&
                factory->createInstance(reinterpret_cast<FIDString>(controllerId),
                                        IEditController::iid,
                                        reinterpret_cast<void**>(&rawController)) == kResultOk)
                controller = owned(rawController);
        }
        if (!controller)
            return nullptr;

        wrapper = new Vst2Wrapper(processor, controller, audioMaster, vst3ComponentID, vst2ID);
        // Init can stop halfway. The destructor then runs Terminate, which looks at the recorded
        // flags and undoes only the steps that took place.
        if (!wrapper->Init())
        {
            delete wrapper;
            return nullptr;
        }
        wrapper->ReadFactoryRecords(factory);
        return wrapper;
    }
    catch (...)
    {
        delete wrapper;
        return nullptr;
    }
}

// Starts with one program and no parameters; SetUpParameters sets the real count once the
// controller is initialised and can be asked.
Vst2Wrapper::Vst2Wrapper(IAudioProcessor* processor, IEditController* controller,
                         audioMasterCallback audioMaster, const TUID vst3ComponentID,
                         int32_t vst2ID)
    : AudioEffectX(audioMaster, 1, 0),
      mNKSHostNotifier(this, audioMaster),
      mProcessor(processor),
      mController(controller)
{
    std::memcpy(mComponentId, vst3ComponentID, sizeof(TUID));
    setUniqueID(vst2ID);
    mContext = ProcessContext();
}

Vst2Wrapper::~Vst2Wrapper()
{
    Terminate();
}

// The order matters: component and controller must be initialised before they are connected or
// asked for buses, parameters or a view, and the controller gets the component's state before its
// parameters are listed. A false return leaves the clean-up to Terminate.
bool Vst2Wrapper::Init()
{
    mComponent = FUnknownPtr<IComponent>(mProcessor);
    if (!mComponent)
        return false;
    mControllerIsComponent = FUnknownPtr<IEditController>(mProcessor).getInterface() != nullptr;

    char hostName[kVstMaxProductStrLen] = {};
    mHostContext = owned(static_cast<IHostApplication*>(
        new Vst2HostApplication(getHostProductString(hostName) ? hostName : kDefaultHostName)));

    if (mComponent->initialize(mHostContext) != kResultOk)
        return false;
    mComponentInitialized = true;
    // When one object plays both roles, the component's initialize has already covered it.
    // mControllerInitialized then stays false, so Terminate does not terminate the same object
    // twice.
    if (!mControllerIsComponent)
    {
        if (mController->initialize(mHostContext) != kResultOk)
            return false;
        mControllerInitialized = true;
    }
    mController->setComponentHandler(this);

    FUnknownPtr<IConnectionPoint> componentPoint(mComponent);
    FUnknownPtr<IConnectionPoint> controllerPoint(mController);
    if (!mControllerIsComponent && componentPoint && controllerPoint)
    {
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
        // Tells Terminate that both connection points exist, so it can query and use them again
        // without testing them.
        mConnected = true;
    }

    // The controller starts from the component's state.
    MemoryStream state;
    if (mComponent->getState(&state) == kResultOk)
    {
        // Writing left the stream position at the end; without the rewind the controller would
        // find nothing to read.
        state.seek(0, IBStream::kIBSeekSet, nullptr);
        mController->setComponentState(&state);
    }

    if (auto* receiver =
            dynamic_cast<Meridane::WrapperLib::INKSHostNotifierReceiver*>(mController.get()))
        receiver->SetNKSHostNotifier(&mNKSHostNotifier);

    SetUpBuses();
    SetUpParameters();
    SetUpMidiMapping();

    setFlag(effFlagsCanReplacing, true);
    setFlag(effFlagsProgramChunks, true);
    setInitialDelay(static_cast<int32_t>(mProcessor->getLatencySamples()));
    // The view is created once and kept until Terminate; openEditor and closeEditor only attach
    // and detach it. A plug-in without a view gets no editor flag, so the host does not offer one.
    mEditorView = owned(mController->createView(ViewType::kEditor));
    setFlag(effFlagsHasEditor, mEditorView != nullptr);
    return true;
}

void Vst2Wrapper::ReadFactoryRecords(IPluginFactory* factory)
{
    PFactoryInfo factoryInfo;
    // The factory's texts are fixed-size arrays; strnlen keeps the copy inside the array even when
    // no terminator is present.
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
        mVendor.assign(factoryInfo.vendor, strnlen(factoryInfo.vendor, sizeof(factoryInfo.vendor)));

    // Factories without the second interface supply no subcategories or version, so the other
    // branch can take only the effect name.
    FUnknownPtr<IPluginFactory2> factory2(factory);
    const FUID componentId = FUID::fromTUID(mComponentId);
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        if (factory2)
        {
            PClassInfo2 info;
            if (factory2->getClassInfo2(i, &info) != kResultOk ||
                FUID::fromTUID(info.cid) != componentId)
                continue;
            mEffectName.assign(info.name, strnlen(info.name, sizeof(info.name)));
            mSubCategories.assign(info.subCategories,
                                  strnlen(info.subCategories, sizeof(info.subCategories)));
            // A vendor given for the class replaces the factory-wide one set above; an empty one
            // leaves it in place.
            if (info.vendor[0] != 0)
                mVendor.assign(info.vendor, strnlen(info.vendor, sizeof(info.vendor)));
            mVendorVersion = PackVersion(info.version);
        }
        else
        {
            PClassInfo info;
            if (factory->getClassInfo(i, &info) != kResultOk ||
                FUID::fromTUID(info.cid) != componentId)
                continue;
            mEffectName.assign(info.name, strnlen(info.name, sizeof(info.name)));
        }
        // Reached only for the matching class, since failed queries and other ids continue with
        // the next index.
        break;
    }
    setVersion(mVendorVersion);
    // A substring search, because subcategories form one joined list: "Instrument|Synth" marks the
    // plug-in as a synth and "Fx|Delay" does not.
    setFlag(effFlagsIsSynth, mSubCategories.find("Instrument") != std::string::npos);
}

void Vst2Wrapper::SetUpBuses()
{
    // Works in two passes, because channelBuffers32 points into `pointers`, which must have its
    // final size first; growing it later would leave the buses with dangling addresses. A stereo
    // and a mono bus give channels {2, 1}, a total of 3, and start positions 0 and 2. The returned
    // total becomes the flat channel count that the VST2 host sees.
    auto setUpDirection = [this](BusDirection dir, std::vector<int32_t>& channels,
                                 std::vector<AudioBusBuffers>& buffers,
                                 std::vector<float*>& pointers) {
        const int32 busCount = mComponent->getBusCount(kAudio, dir);
        int32_t total = 0;
        for (int32 b = 0; b < busCount; ++b)
        {
            BusInfo info = {};
            mComponent->getBusInfo(kAudio, dir, b, info);
            mComponent->activateBus(kAudio, dir, b, true);
            channels.push_back(info.channelCount);
            total += info.channelCount;
        }
        pointers.assign(static_cast<size_t>(total), nullptr);
        buffers.assign(static_cast<size_t>(busCount), AudioBusBuffers());
        int32_t start = 0;
        for (int32 b = 0; b < busCount; ++b)
        {
            buffers[static_cast<size_t>(b)].numChannels = channels[static_cast<size_t>(b)];
            buffers[static_cast<size_t>(b)].channelBuffers32 = pointers.data() + start;
            start += channels[static_cast<size_t>(b)];
        }
        return total;
    };
    setNumInputs(setUpDirection(kInput, mInputBusChannels, mInputBuffers, mInputPointers));
    setNumOutputs(setUpDirection(kOutput, mOutputBusChannels, mOutputBuffers, mOutputPointers));
    // Event buses are activated as well, in both directions, so that notes can reach the
    // processor; they add nothing to the audio channel counts.
    for (BusDirection dir : {kInput, kOutput})
        for (int32 b = 0; b < mComponent->getBusCount(kEvent, dir); ++b)
            mComponent->activateBus(kEvent, dir, b, true);
}

void Vst2Wrapper::SetUpParameters()
{
    const int32 count = std::max<int32>(mController->getParameterCount(), 0);
    // The VST2 index is the controller's parameter index. An entry whose query fails keeps
    // kNoParamId instead of being left out, so the later indices do not shift.
    mParameterIds.assign(static_cast<size_t>(count), kNoParamId);
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info = {};
        if (mController->getParameterInfo(i, info) != kResultOk)
            continue;
        mParameterIds[static_cast<size_t>(i)] = info.id;
        mParameterIndex[info.id] = i;
        // The first parameter flagged as bypass wins; setBypass and the "bypass" answer of canDo
        // use this index.
        if ((info.flags & ParameterInfo::kIsBypass) != 0 && mBypassIndex < 0)
            mBypassIndex = i;
    }
    setNumParams(count);
    // Reserved here so that neither list has to allocate later. mPending holds at most one entry
    // per parameter, because mPendingSlot leads repeated changes to the entry already there;
    // mTaken receives a copy of that list.
    mPending.reserve(static_cast<size_t>(count));
    mTaken.reserve(static_cast<size_t>(count));
    mPendingSlot.assign(static_cast<size_t>(count), -1);
    mMidi.assign(static_cast<size_t>(kMaxMidiMessages), MidiMessage{0, {0, 0, 0}});
    // At least one queue is requested, even for a plug-in without parameters.
    const int32 queues = std::max<int32>(count, 1);
    mInputChanges =
        std::make_unique<Meridane::SdkHelpers::ParameterChanges>(queues, kMaxPointsPerParameter);
    mOutputChanges =
        std::make_unique<Meridane::SdkHelpers::ParameterChanges>(queues, kMaxPointsPerParameter);
}

void Vst2Wrapper::SetUpMidiMapping()
{
    // Filled even when there is no mapping, because AddMidiToSlice indexes the table without a
    // size check. The layout is one row per channel: controller 7 on channel 1 sits at 1 *
    // kCountCtrlNumber + 7.
    mMidiMap.assign(static_cast<size_t>(kMidiChannels * kCountCtrlNumber), kNoParamId);
    FUnknownPtr<IMidiMapping> mapping(mController);
    if (!mapping || mComponent->getBusCount(kEvent, kInput) == 0)
        return;
    for (int16 channel = 0; channel < kMidiChannels; ++channel)
    {
        for (int32 cc = 0; cc < kCountCtrlNumber; ++cc)
        {
            ParamID id = kNoParamId;
            if (mapping->getMidiControllerAssignment(0, channel, static_cast<CtrlNumber>(cc), id) ==
                kResultTrue)
                mMidiMap[static_cast<size_t>(channel * kCountCtrlNumber + cc)] = id;
        }
    }
}

// Takes things down from the outside in: processing, editor, connection, handler, then the two
// halves, with the host context released last because both were initialised with it. Flags and
// pointers are reset along the way, so a second call finds nothing left to do.
void Vst2Wrapper::Terminate()
{
    // Called from the destructor, where the virtual call resolves to this class's suspend, not to
    // an override further down.
    if (mProcessing || mActive)
        suspend();
    if (mEditorView)
    {
        if (mEditorOpen)
            mEditorView->removed();
        mEditorOpen = false;
        mEditorView = nullptr;
    }
    if (mConnected)
    {
        FUnknownPtr<IConnectionPoint> componentPoint(mComponent);
        FUnknownPtr<IConnectionPoint> controllerPoint(mController);
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
        mConnected = false;
    }
    if (mController)
    {
        // The handler is this wrapper, so the controller has to forget it before the wrapper goes
        // away.
        mController->setComponentHandler(nullptr);
        if (mControllerInitialized)
            mController->terminate();
    }
    if (mComponentInitialized)
        mComponent->terminate();
    mControllerInitialized = false;
    mComponentInitialized = false;
    mController = nullptr;
    mComponent = nullptr;
    mProcessor = nullptr;
    mHostContext = nullptr;
}

// --- Set-up opcodes -----------------------------------------------------------------------------

void Vst2Wrapper::setSampleRate(float sampleRate)
{
    // The rate is only remembered here; resume passes it to the processor, and FillProcessContext
    // reports it with each block.
    if (sampleRate > 0.0f)
        mSampleRate = sampleRate;
}

void Vst2Wrapper::setBlockSize(int32_t blockSize)
{
    // A size of zero must never get in: processReplacing would then cut slices of 0 frames and its
    // loop would not advance.
    if (blockSize > 0)
        mBlockSize = blockSize;
}

void Vst2Wrapper::resume()
{
    // A repeated resume is ignored, because setupProcessing may only be called while the component
    // is inactive.
    if (mActive)
        return;
    ProcessSetup setup = {};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample32;
    setup.maxSamplesPerBlock = mBlockSize;
    setup.sampleRate = mSampleRate;
    mProcessor->setupProcessing(setup);
    mComponent->setActive(true);
    // Must be set before startProcess, which does nothing on an inactive component. Starting from
    // here also serves hosts that never send effStartProcess; when they do, the extra call has no
    // effect.
    mActive = true;
    // Messages left from before the pause would otherwise sound in the first new block.
    mMidiCount = 0;
    startProcess();
}

void Vst2Wrapper::suspend()
{
    // Processing has to end before the component is deactivated, the reverse of the order in
    // resume.
    stopProcess();
    if (!mActive)
        return;
    mComponent->setActive(false);
    mActive = false;
}

void Vst2Wrapper::startProcess()
{
    // The two flags let effMainsChanged and effStartProcess arrive in combination while the
    // processor sees a single setProcessing(true).
    if (mActive && !mProcessing)
    {
        mProcessor->setProcessing(true);
        mProcessing = true;
    }
}

void Vst2Wrapper::stopProcess()
{
    if (mProcessing)
    {
        mProcessor->setProcessing(false);
        mProcessing = false;
    }
}

// --- Audio thread -------------------------------------------------------------------------------

intptr_t Vst2Wrapper::processEvents(VstEvents* events)
{
    // Messages beyond kMaxMidiMessages are dropped, since the array was sized in SetUpParameters
    // and must not grow on the audio thread. Several calls before one block add up, because only
    // mMidiCount marks the end.
    for (int32_t i = 0; i < events->numEvents && mMidiCount < kMaxMidiMessages; ++i)
    {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        MidiMessage& message = mMidi[static_cast<size_t>(mMidiCount++)];
        // A negative offset is moved to the first frame, so every stored message falls into some
        // slice.
        message.mOffset = std::max(midi->deltaFrames, 0);
        for (int k = 0; k < 3; ++k)
            message.mBytes[k] = static_cast<unsigned char>(midi->midiData[k]);
    }
    return 1;
}

void Vst2Wrapper::TakePendingChanges()
{
    mTaken.clear();
    // The audio thread must not wait for a thread that holds the lock. If the lock is busy, mTaken
    // stays empty and the changes remain queued in mPending.
    std::unique_lock<std::mutex> lock(mPendingMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;  // taken with the next block
    for (const PendingChange& change : mPending)
    {
        mTaken.push_back(change);
        // Marks the parameter as no longer queued. A stale slot would make QueueForProcessor write
        // into an entry that the clear below removes.
        mPendingSlot[static_cast<size_t>(change.mIndex)] = -1;
    }
    mPending.clear();
}

// Translates the stored messages whose offset lies in this slice. Notes and poly pressure become
// events; controllers, channel pressure and pitch bend become parameter points, because VST3
// plug-ins receive those through their MIDI mapping.
void Vst2Wrapper::AddMidiToSlice(int32_t sliceStart, int32_t sliceFrames)
{
    for (int32_t i = 0; i < mMidiCount; ++i)
    {
        const MidiMessage& message = mMidi[static_cast<size_t>(i)];
        if (message.mOffset < sliceStart || message.mOffset >= sliceStart + sliceFrames)
            continue;
        // Offsets are relative to the slice: a message at frame 600 in a slice starting at 512
        // gets offset 88.
        const int32 offset = message.mOffset - sliceStart;
        const int status = message.mBytes[0] & 0xF0;
        const auto channel = static_cast<int16>(message.mBytes[0] & 0x0F);
        const int data1 = message.mBytes[1] & 0x7F;
        const int data2 = message.mBytes[2] & 0x7F;

        Event event = {};
        event.busIndex = 0;
        event.sampleOffset = offset;
        event.flags = Event::kIsLive;
        int32 controller = -1;
        double controllerValue = 0.0;
        switch (status)
        {
        case 0x90:
            // A note-on with velocity 0 means note-off in MIDI, so it falls through to the next
            // case and is sent with a release velocity of 0.
            if (data2 > 0)
            {
                event.type = Event::kNoteOnEvent;
                event.noteOn = {channel, static_cast<int16>(data1),
                                0.0f,    static_cast<float>(data2) / 127.0f,
                                0,       -1};
                mInputEvents.addEvent(event);
                break;
            }
            [[fallthrough]];
        case 0x80:
            event.type = Event::kNoteOffEvent;
            event.noteOff = {channel, static_cast<int16>(data1), static_cast<float>(data2) / 127.0f,
                             -1, 0.0f};
            mInputEvents.addEvent(event);
            break;
        case 0xA0:
            event.type = Event::kPolyPressureEvent;
            event.polyPressure = {channel, static_cast<int16>(data1),
                                  static_cast<float>(data2) / 127.0f, -1};
            mInputEvents.addEvent(event);
            break;
        case 0xB0:
            controller = data1;
            controllerValue = data2 / 127.0;
            break;
        case 0xD0:
            controller = kAfterTouch;
            controllerValue = data1 / 127.0;
            break;
        case 0xE0:
            controller = kPitchBend;
            // Joins two 7-bit halves, low byte first, into 0 to 16383 and scales to 0..1. The
            // wheel's centre, bytes 0 and 64, gives 8192 / 16383, just above 0.5.
            controllerValue = ((data2 << 7) | data1) / 16383.0;
            break;
        default:
            break;
        }
        // Messages already added as events end here, and so do kinds without a case above, such as
        // program changes.
        if (controller < 0)
            continue;
        const ParamID id = mMidiMap[static_cast<size_t>(channel * kCountCtrlNumber + controller)];
        if (id == kNoParamId)
            continue;
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        // The point joins the queue of its parameter, which may already hold a host change at
        // offset 0. Without a free queue the value is dropped.
        if (IParamValueQueue* queue = mInputChanges->addParameterData(id, queueIndex))
            queue->addPoint(offset, controllerValue, pointIndex);
    }
}

void Vst2Wrapper::FillProcessContext()
{
    // Saved before the reset, because ProcessSlice has moved it on past the previous block. If the
    // host gives no time information, the position simply runs on from there.
    const TSamples nextPosition = mContext.projectTimeSamples;
    mContext = ProcessContext();
    mContext.sampleRate = mSampleRate;
    mContext.projectTimeSamples = nextPosition;
    const VstTimeInfo* time = getTimeInfo(kVstPpqPosValid | kVstTempoValid | kVstBarsValid |
                                          kVstTimeSigValid | kVstCyclePosValid);
    if (time == nullptr)
        return;
    // The sample position has no validity flag in VST2, so it is taken without a test. The musical
    // fields further down are copied only when the host marks them valid, each together with the
    // matching VST3 state bit.
    mContext.projectTimeSamples = static_cast<TSamples>(time->samplePos);
    if ((time->flags & kVstTransportPlaying) != 0)
        mContext.state |= ProcessContext::kPlaying;
    if ((time->flags & kVstTransportCycleActive) != 0)
        mContext.state |= ProcessContext::kCycleActive;
    if ((time->flags & kVstTransportRecording) != 0)
        mContext.state |= ProcessContext::kRecording;
    if ((time->flags & kVstTempoValid) != 0)
    {
        mContext.tempo = time->tempo;
        mContext.state |= ProcessContext::kTempoValid;
    }
    if ((time->flags & kVstPpqPosValid) != 0)
    {
        mContext.projectTimeMusic = time->ppqPos;
        mContext.state |= ProcessContext::kProjectTimeMusicValid;
    }
    if ((time->flags & kVstBarsValid) != 0)
    {
        mContext.barPositionMusic = time->barStartPos;
        mContext.state |= ProcessContext::kBarPositionValid;
    }
    if ((time->flags & kVstCyclePosValid) != 0)
    {
        mContext.cycleStartMusic = time->cycleStartPos;
        mContext.cycleEndMusic = time->cycleEndPos;
        mContext.state |= ProcessContext::kCycleValid;
    }
    if ((time->flags & kVstTimeSigValid) != 0)
    {
        mContext.timeSigNumerator = time->timeSigNumerator;
        mContext.timeSigDenominator = time->timeSigDenominator;
        mContext.state |= ProcessContext::kTimeSigValid;
    }
}

void Vst2Wrapper::ProcessSlice(float** inputs, float** outputs, int32_t offset, int32_t frames)
{
    // The bus buffers already point into these arrays, so refreshing the entries is enough to aim
    // each bus at the right frame. A null input list is tolerated, while outputs must hold a valid
    // pointer for each channel.
    for (size_t c = 0; c < mInputPointers.size(); ++c)
        mInputPointers[c] = inputs != nullptr ? inputs[c] + offset : nullptr;
    for (size_t c = 0; c < mOutputPointers.size(); ++c)
        mOutputPointers[c] = outputs[c] + offset;
    // The processor may have set these flags for the previous slice; left standing, they could
    // call a sounding channel silent.
    for (AudioBusBuffers& bus : mOutputBuffers)
        bus.silenceFlags = 0;

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(mInputBuffers.size());
    data.numOutputs = static_cast<int32>(mOutputBuffers.size());
    data.inputs = mInputBuffers.empty() ? nullptr : mInputBuffers.data();
    data.outputs = mOutputBuffers.empty() ? nullptr : mOutputBuffers.data();
    data.inputParameterChanges = mInputChanges.get();
    data.outputParameterChanges = mOutputChanges.get();
    data.inputEvents = &mInputEvents;
    data.outputEvents = &mOutputEvents;
    data.processContext = &mContext;
    if (mProcessor->process(data) != kResultOk)
    {
        // A refused slice may leave the buffers unwritten, so they are cleared rather than playing
        // whatever the host left in them.
        for (float* channel : mOutputPointers)
            std::fill(channel, channel + frames, 0.0f);
    }
    // Lets the next slice of the same host block start at the right position, since
    // FillProcessContext runs once per block.
    mContext.projectTimeSamples += frames;
}

void Vst2Wrapper::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    // Before resume or after suspend the processor must not be called. The outputs are filled with
    // silence and waiting MIDI is dropped, so it cannot sound late.
    if (!mProcessing)
    {
        for (size_t c = 0; c < mOutputPointers.size(); ++c)
            std::fill(outputs[c], outputs[c] + std::max(frames, 0), 0.0f);
        mMidiCount = 0;
        return;
    }
    TakePendingChanges();
    FillProcessContext();
    const int32_t total = std::max(frames, 0);
    int32_t offset = 0;
    // A call without frames still hands its parameter changes over (a flush).
    do
    {
        // A slice never exceeds mBlockSize, the maximum that resume announces. With a block size
        // of 512, a call of 1000 frames runs as 512 and 488; a call of 0 frames runs once with an
        // empty slice.
        const int32_t slice = std::min(total - offset, mBlockSize);
        mInputEvents.Clear();
        mOutputEvents.Clear();
        mInputChanges->Clear();
        mOutputChanges->Clear();
        // Host changes carry no frame position, so they all go to frame 0 of the first slice;
        // repeating them in later slices would override MIDI points from earlier ones.
        if (offset == 0)
        {
            for (const PendingChange& change : mTaken)
            {
                int32 queueIndex = 0;
                int32 pointIndex = 0;
                if (IParamValueQueue* queue = mInputChanges->addParameterData(
                        mParameterIds[static_cast<size_t>(change.mIndex)], queueIndex))
                    queue->addPoint(0, change.mValue, pointIndex);
            }
        }
        // Messages past the block's end play on its last frame.
        if (offset + slice >= total)
            for (int32_t i = 0; i < mMidiCount; ++i)
                if (mMidi[static_cast<size_t>(i)].mOffset >= total)
                    mMidi[static_cast<size_t>(i)].mOffset = std::max(total - 1, 0);
        // An empty slice is widened to one frame, so that messages moved to offset 0 still get
        // through during a flush.
        AddMidiToSlice(offset, std::max(slice, 1));
        ProcessSlice(inputs, outputs, offset, slice);
        offset += slice;
    } while (offset < total);
    mTaken.clear();
    mMidiCount = 0;
}

// --- Parameters ---------------------------------------------------------------------------------

int32_t Vst2Wrapper::IndexOfParameter(ParamID id) const
{
    // The reverse of mParameterIds. The controller speaks in ids and the VST2 host in indices, and
    // -1 marks an id that was not listed at set-up.
    const auto found = mParameterIndex.find(id);
    return found != mParameterIndex.end() ? found->second : -1;
}

void Vst2Wrapper::QueueForProcessor(int32_t index, double value)
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    // A parameter already waiting is overwritten in place, so only its latest value reaches the
    // processor: 0.2 followed by 0.7 before the next block sends 0.7 alone. The reference lets the
    // new position be stored directly when there is no entry yet.
    int32_t& slot = mPendingSlot[static_cast<size_t>(index)];
    if (slot >= 0)
    {
        mPending[static_cast<size_t>(slot)].mValue = value;
        return;
    }
    slot = static_cast<int32_t>(mPending.size());
    mPending.push_back({index, value});  // within the capacity reserved for every parameter
}

void Vst2Wrapper::DiscardPendingChanges()
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    // Slots and list have to be reset together, because a slot of 0 or more promises an entry at
    // that position in mPending.
    for (const PendingChange& change : mPending)
        mPendingSlot[static_cast<size_t>(change.mIndex)] = -1;
    mPending.clear();
}

// Updates both halves: the controller at once, so that getParameter and the editor show the new
// value, and the processor through the queue. The host is not notified, as the change came from
// its side.
void Vst2Wrapper::setParameter(int32_t index, float value)
{
    if (!IsParameterIndex(index))
        return;
    const double normalized = std::clamp(static_cast<double>(value), 0.0, 1.0);
    mController->setParamNormalized(mParameterIds[static_cast<size_t>(index)], normalized);
    QueueForProcessor(index, normalized);
}

float Vst2Wrapper::getParameter(int32_t index)
{
    if (!IsParameterIndex(index))
        return 0.0f;
    return static_cast<float>(
        mController->getParamNormalized(mParameterIds[static_cast<size_t>(index)]));
}

bool Vst2Wrapper::IsParameterIndex(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(mParameterIds.size());
}

void Vst2Wrapper::getParameterName(int32_t index, char* text)
{
    ParameterInfo info = {};
    // Emptied before the checks, so a bad index or a failed query leaves a valid empty string in
    // the host's buffer. The label and display functions do the same.
    text[0] = 0;
    if (IsParameterIndex(index) && mController->getParameterInfo(index, info) == kResultOk)
        CopyToHost(String128ToUtf8(info.title), text, kVstExtMaxParamStrLen);
}

void Vst2Wrapper::getParameterLabel(int32_t index, char* text)
{
    ParameterInfo info = {};
    text[0] = 0;
    if (IsParameterIndex(index) && mController->getParameterInfo(index, info) == kResultOk)
        CopyToHost(String128ToUtf8(info.units), text, kVstMaxParamStrLen);
}

void Vst2Wrapper::getParameterDisplay(int32_t index, char* text)
{
    text[0] = 0;
    if (!IsParameterIndex(index))
        return;
    const ParamID id = mParameterIds[static_cast<size_t>(index)];
    String128 display = {};
    // The controller formats its current value itself, so the text follows the plug-in's own units
    // and rounding.
    if (mController->getParamStringByValue(id, mController->getParamNormalized(id), display) ==
        kResultOk)
        CopyToHost(String128ToUtf8(display), text, kVstExtMaxParamStrLen);
}

bool Vst2Wrapper::canParameterBeAutomated(int32_t index)
{
    ParameterInfo info = {};
    return IsParameterIndex(index) && mController->getParameterInfo(index, info) == kResultOk &&
           (info.flags & ParameterInfo::kCanAutomate) != 0;
}

bool Vst2Wrapper::string2parameter(int32_t index, const char* text)
{
    if (!IsParameterIndex(index))
        return false;
    // A null text is only a question, answered yes for a valid index without changing anything.
    if (text == nullptr)
        return true;
    String128 wide = {};
    Utf8ToString128(text, wide, 128);
    ParamValue value = 0.0;
    if (mController->getParamValueByString(mParameterIds[static_cast<size_t>(index)], wide,
                                           value) != kResultOk)
        return false;
    // Going through setParameter clamps the parsed value and updates the controller as well as the
    // processor.
    setParameter(index, static_cast<float>(value));
    return true;
}

void Vst2Wrapper::setProgramName(const char* name)
{
    // Only stored for getProgramName; there is a single program, and its name is not part of the
    // chunk.
    mProgramName.assign(name, strnlen(name, kVstMaxProgNameLen - 1));
}

void Vst2Wrapper::getProgramName(char* name)
{
    CopyToHost(mProgramName, name, kVstMaxProgNameLen);
}

// --- State --------------------------------------------------------------------------------------

int32_t Vst2Wrapper::getChunk(void** data, bool /*isPreset*/)
{
    *data = nullptr;
    MemoryStream componentState;
    MemoryStream controllerState;
    // The component's state is essential, and without it the chunk fails. The controller's is
    // optional: if it is refused, its part stays empty and setChunk later skips it.
    if (mComponent->getState(&componentState) != kResultOk)
        return 0;
    Vst2Chunk chunk;
    chunk.mComponentState.assign(componentState.getData(),
                                 componentState.getData() + componentState.getSize());
    if (mController->getState(&controllerState) == kResultOk)
        chunk.mControllerState.assign(controllerState.getData(),
                                      controllerState.getData() + controllerState.getSize());
    // Kept in a member because the host reads the block after this call has returned. The next
    // getChunk replaces it, which ends the life of the earlier pointer.
    mChunk = chunk.Write();
    *data = mChunk.data();
    return static_cast<int32_t>(mChunk.size());
}

int32_t Vst2Wrapper::setChunk(void* data, int32_t size, bool /*isPreset*/)
{
    // The block is parsed completely before anything is applied, so a malformed one leaves the
    // plug-in's state as it was. The streams below read from the chunk's own memory, so it has to
    // outlive them.
    Vst2Chunk chunk;
    if (!chunk.Read(data, static_cast<size_t>(size)))
        return 0;
    MemoryStream componentState(chunk.mComponentState.data(),
                                static_cast<TSize>(chunk.mComponentState.size()));
    if (mComponent->setState(&componentState) != kResultOk)
        return 0;
    // Changes still on their way predate the restored state: the processor must not get them.
    DiscardPendingChanges();
    // The component has read to the end, so the stream is rewound for the controller, which first
    // follows the component's state and then takes its own on top.
    componentState.seek(0, IBStream::kIBSeekSet, nullptr);
    mController->setComponentState(&componentState);
    if (!chunk.mControllerState.empty())
    {
        MemoryStream controllerState(chunk.mControllerState.data(),
                                     static_cast<TSize>(chunk.mControllerState.size()));
        mController->setState(&controllerState);
    }
    // The values changed without host automation, so the host is asked to read them again.
    updateDisplay();
    return 1;
}

// --- Identity and capabilities ------------------------------------------------------------------

bool Vst2Wrapper::getEffectName(char* name)
{
    CopyToHost(mEffectName, name, kVstMaxEffectNameLen);
    return !mEffectName.empty();
}

bool Vst2Wrapper::getVendorString(char* text)
{
    CopyToHost(mVendor, text, kVstMaxVendorStrLen);
    return !mVendor.empty();
}

bool Vst2Wrapper::getProductString(char* text)
{
    // The effect name doubles as the product name; only the length limit differs from
    // getEffectName.
    CopyToHost(mEffectName, text, kVstMaxProductStrLen);
    return !mEffectName.empty();
}

int32_t Vst2Wrapper::getVendorVersion()
{
    return mVendorVersion;
}

int32_t Vst2Wrapper::getPlugCategory()
{
    return hasFlag(effFlagsIsSynth) ? kPlugCategSynth : kPlugCategEffect;
}

intptr_t Vst2Wrapper::canDo(const char* text)
{
    // Event support is read from the component's buses, so an instrument with an event input says
    // yes to "receiveVstMidiEvent" and an effect without one says no. The comparisons ignore case.
    const bool eventInputs = mComponent->getBusCount(kEvent, kInput) > 0;
    const bool eventOutputs = mComponent->getBusCount(kEvent, kOutput) > 0;
    if (strcasecmp(text, "sendVstEvents") == 0)
        return kCanDoNo;
    if (strcasecmp(text, "sendVstMidiEvent") == 0)
        return eventOutputs ? kCanDoYes : kCanDoNo;
    if (strcasecmp(text, "receiveVstEvents") == 0)
        return kCanDoNo;
    if (strcasecmp(text, "receiveVstMidiEvent") == 0)
        return eventInputs ? kCanDoYes : kCanDoNo;
    if (strcasecmp(text, "receiveVstTimeInfo") == 0)
        return kCanDoYes;
    if (strcasecmp(text, "offline") == 0 || strcasecmp(text, "midiProgramNames") == 0)
        return kCanDoNo;
    if (strcasecmp(text, "bypass") == 0)
        return mBypassIndex >= 0 ? kCanDoYes : kCanDoNo;
    // A text not recognised above is left to the NKS notifier, whose answer goes to the host
    // unchanged.
    return Meridane::NKSHostNotifier::IsNKSCanDo(text);
}

intptr_t Vst2Wrapper::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    // Either tag is accepted. A request that matches neither value below, or whose conditions
    // fail, is not refused here but goes on to the NKS notifier.
    if (index == kVendorTagUpper || index == kVendorTagLower)
    {
        if (value == kVendorValueFUID && ptr != nullptr && IsValidId(mComponentId))
        {
            // The host's buffer must have room for the 16 bytes of the class id.
            std::memcpy(ptr, mComponentId, sizeof(TUID));
            return 1;
        }
        if (value == kVendorValueWheel && mEditorView)
        {
            mEditorView->onWheel(opt);
            return 1;
        }
    }
    std::string hostInfo;
    const intptr_t answer = mNKSHostNotifier.HandleVendorSpecific(index, value, ptr, &hostInfo);
    // The notifier fills the text only for some requests, and an empty one writes no log line.
    if (!hostInfo.empty())
        Meridane::CSingleton<Meridane::CLog>::GetInstance()->Log(Meridane::kLogInit,
                                                                 Meridane::CLog::kNotice, hostInfo);
    return answer;
}

int32_t Vst2Wrapper::getTailSize()
{
    const uint32 tail = mProcessor->getTailSamples();
    if (tail == kNoTail)
        return 1;  // VST2's "no tail"; 0 would mean "unknown"
    // VST3 reports an endless tail as the largest uint32, which a plain cast would turn into -1;
    // it is limited to INT32_MAX instead.
    return tail > static_cast<uint32>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(tail);
}

int32_t Vst2Wrapper::getNumMidiInputChannels()
{
    BusInfo info = {};
    // Only the first event bus is asked, the same one that AddMidiToSlice addresses as bus 0.
    if (mComponent->getBusCount(kEvent, kInput) == 0 ||
        mComponent->getBusInfo(kEvent, kInput, 0, info) != kResultTrue)
        return 0;
    return info.channelCount;
}

int32_t Vst2Wrapper::getNumMidiOutputChannels()
{
    BusInfo info = {};
    if (mComponent->getBusCount(kEvent, kOutput) == 0 ||
        mComponent->getBusInfo(kEvent, kOutput, 0, info) != kResultTrue)
        return 0;
    return info.channelCount;
}

bool Vst2Wrapper::setBypass(bool on)
{
    if (mBypassIndex < 0)
        return false;
    // Bypass is an ordinary parameter here, so the switch takes the same path as a host change and
    // takes effect with a processed block.
    setParameter(mBypassIndex, on ? 1.0f : 0.0f);
    return true;
}

// --- Editor -------------------------------------------------------------------------------------

bool Vst2Wrapper::getEditorRect(ERect** rect)
{
    *rect = nullptr;
    ViewRect size;
    if (!mEditorView || mEditorView->getSize(&size) != kResultOk)
        return false;
    // The host receives a pointer to this member, so it owns nothing and the next call overwrites
    // the values. The braces follow the ERect order of top, left, bottom, right, with each edge
    // narrowed to 16 bits.
    mEditorRect = {static_cast<int16_t>(size.top), static_cast<int16_t>(size.left),
                   static_cast<int16_t>(size.bottom), static_cast<int16_t>(size.right)};
    *rect = &mEditorRect;
    return true;
}

bool Vst2Wrapper::openEditor(void* parent)
{
    // A view can be attached to one parent at a time, so a second open is refused until
    // closeEditor. The parent handle is taken as an X11 window id, which the view must support.
    if (!mEditorView || mEditorOpen ||
        mEditorView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    mEditorOpen = mEditorView->attached(parent, kPlatformTypeX11EmbedWindowID) == kResultOk;
    return mEditorOpen;
}

void Vst2Wrapper::closeEditor()
{
    // Detaches the view but keeps it, so the editor can be opened again. The flag ensures that
    // removed() answers a successful attached().
    if (mEditorView && mEditorOpen)
        mEditorView->removed();
    mEditorOpen = false;
}

// --- The controller's edits ---------------------------------------------------------------------

tresult PLUGIN_API Vst2Wrapper::beginEdit(ParamID id)
{
    const int32_t index = IndexOfParameter(id);
    if (index < 0)
        return kInvalidArgument;
    // The qualified name is needed: this class's beginEdit(ParamID) hides the base version, so a
    // plain call would convert the index to an id and call itself again.
    AudioEffectX::beginEdit(index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::performEdit(ParamID id, ParamValue value)
{
    const int32_t index = IndexOfParameter(id);
    if (index < 0)
        return kInvalidArgument;
    // The controller already holds the value, as the edit came from its side, so only the host and
    // the processor are told. Going through setParameter would set the controller a second time.
    setParameterAutomated(index, static_cast<float>(value));
    QueueForProcessor(index, value);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::endEdit(ParamID id)
{
    const int32_t index = IndexOfParameter(id);
    if (index < 0)
        return kInvalidArgument;
    AudioEffectX::endEdit(index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::restartComponent(int32 flags)
{
    if ((flags & kLatencyChanged) != 0)
    {
        // The record is updated before ioChanged, so a host that reads it in response finds the
        // new delay.
        setInitialDelay(static_cast<int32_t>(mProcessor->getLatencySamples()));
        ioChanged();
    }
    // One display update covers both flags, since the host then reads names and values again.
    if ((flags & (kParamValuesChanged | kParamTitlesChanged)) != 0)
        updateDisplay();
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::queryInterface(const TUID queriedIid, void** obj)
{
    // The macro compares the id and, on a match, stores the cast pointer, adds a reference and
    // returns. FUnknown is reached through IComponentHandler, so that the conversion has one
    // definite path.
    QUERY_INTERFACE(queriedIid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(queriedIid, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace Vst2
