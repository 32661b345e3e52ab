/*
 * Runs one VST3 plug-in for the wrapper and carries changes between its processor, its controller
 * and the AAX parameters. Edits from other threads wait in mPendingInput until Process drains them
 * into the block's input changes; points the processor writes travel the other way through
 * mPendingOutput, which OnTimer empties into the controller. Restart requests are carried out at
 * once, or flagged in an atomic for the next tick when they come from inside a render call.
 * SetupProcessing has to precede the first Process, and each block's buffers, events and MIDI
 * changes have to be in place before its Process call.
 */
#include "VST3Loader.h"

#include "Ambrel_Parameters.h"
#include "WrapperConstants.h"
#include "WrapperLog.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Ambrel {

namespace {

using Meridane::CLog;

// Only the exact text "manual" counts; an unset variable or another value keeps the loader's own
// timer thread.
bool ManualTimer()
{
    const char* mode = std::getenv("TARNIX_AMBREL_TIMER");
    return mode != nullptr && std::strcmp(mode, "manual") == 0;
}

}  // namespace

// The order matters: the parameter count sizes the queues, the queues must exist before the
// controller gets its handler, and the buses and MIDI map need the created component and
// controller. The timer starts last, so that a tick never meets a member still being built.
CVST3Loader::CVST3Loader(IPluginFactory* inFactory, const TUID inClassId,
                         Ambrel_Parameters* inParameters)
    : mParameters(inParameters), mData(kEventCapacity)
{
    std::string error;
    if (!mInstance.Create(inFactory, inClassId, static_cast<IHostApplication*>(this), error))
    {
        WrapperLog().Log(kLogFakeHost, CLog::kError, AMBREL_TRACE("CVST3Loader::CVST3Loader"),
                         "plug-in instance not created: ", error);
        // The loader stays usable as an object after a failed creation: the zero-capacity queues
        // give GetInputParameterChanges, AddInputChange and OnTimer something to dereference. The
        // timer thread is not started on this path.
        mInstance.Terminate();
        mInputChanges = std::make_unique<Meridane::SdkHelpers::ParameterChanges>(0);
        mOutputChanges = std::make_unique<Meridane::SdkHelpers::ParameterChanges>(0);
        mPendingInput = std::make_unique<PendingParameterChanges>(0);
        mPendingOutput = std::make_unique<OutputChangeQueue>(0);
        return;
    }
    IEditController* controller = mInstance.GetController();
    if (controller != nullptr)
    {
        const int32 count = controller->getParameterCount();
        // A negative count would turn into a huge unsigned capacity, so it becomes 0.
        mParameterCount = count > 0 ? static_cast<uint32_t>(count) : 0;
    }
    // Room for a change of every parameter (and the MIDI changes) in one block; ready before
    // the controller can edit.
    const int32_t queues = static_cast<int32_t>(mParameterCount) + kMidiChannels * 4;
    // With 200 parameters this is 200 + 16 * 4 = 264 queues.
    mInputChanges = std::make_unique<Meridane::SdkHelpers::ParameterChanges>(queues);
    mOutputChanges = std::make_unique<Meridane::SdkHelpers::ParameterChanges>(queues);
    mPendingInput = std::make_unique<PendingParameterChanges>(mParameterCount);
    mPendingOutput = std::make_unique<OutputChangeQueue>(mParameterCount + kOutputChangeSlack);
    if (controller != nullptr)
    {
        // Both interfaces are optional. Where one is refused its pointer stays null, and the code
        // that builds program changes or the MIDI map returns early. A granted one holds a
        // reference, which the destructor releases.
        controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&mUnitInfo));
        controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mMidiMapping));
        controller->setComponentHandler(static_cast<IComponentHandler*>(this));
        mInstance.Connect();
        std::vector<char> state;
        // A controller that is separate from the component starts with its own defaults; handing
        // it the component's state brings the two into agreement. The stream reads the vector's
        // memory in place, so the vector has to outlive it.
        if (mInstance.GetComponentState(state))
        {
            MemoryStream stream(state.data(), static_cast<TSize>(state.size()));
            controller->setComponentState(&stream);
        }
    }
    BuildProgramChanges();
    SetupBuses();
    BuildMidiMapping();
    // Nothing renders yet, so this thread may take the render thread's part; GetMidiMapping then
    // answers from the built map even before the first block.
    AdoptMidiMapping();
    StartTimer();
}

// Joining the timer comes first: after it no tick can use the controller or the queues, and the
// last Flush does not overlap with one from OnTimer. The handler is withdrawn and the extra
// interfaces are released while the controller still exists, before Terminate.
CVST3Loader::~CVST3Loader()
{
    StopTimer();
    mRenderReports.Flush();
    if (IEditController* controller = mInstance.GetController())
        controller->setComponentHandler(nullptr);
    if (mUnitInfo != nullptr)
        mUnitInfo->release();
    if (mMidiMapping != nullptr)
        mMidiMapping->release();
    mUnitInfo = nullptr;
    mMidiMapping = nullptr;
    // Processing off, deactivated, disconnected, terminated and released.
    mInstance.Terminate();
    mData.Release();
}

// Gives each MIDI channel the first parameter that is flagged kIsProgramChange and belongs to the
// unit serving that channel. Channels without a program list or without such a parameter keep the
// id -1 and step count 0 set by the reset at the top.
void CVST3Loader::BuildProgramChanges()
{
    for (ProgramChange& entry : mProgramChanges)
        entry = ProgramChange{};
    IEditController* controller = mInstance.GetController();
    if (controller == nullptr || mUnitInfo == nullptr)
        return;
    // Gathered once, so that the controller is not asked for its whole parameter list again for
    // each of the 16 channels.
    std::vector<ParameterInfo> programParameters;
    for (uint32_t i = 0; i < mParameterCount; ++i)
    {
        ParameterInfo info = {};
        if (controller->getParameterInfo(static_cast<int32>(i), info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange) != 0)
            programParameters.push_back(info);
    }
    for (int channel = 0; channel < kMidiChannels; ++channel)
    {
        const ChannelProgramList list = GetProgramListForChannel(channel);
        if (!list.mFound)
            continue;
        for (const ParameterInfo& parameter : programParameters)
            if (parameter.unitId == list.mUnitId)
            {
                mProgramChanges[channel] = {static_cast<int32_t>(parameter.id),
                                            parameter.stepCount};
                break;
            }
    }
}

// Works in two steps: the plug-in names the unit id for the channel, then the units are searched
// for that id, because getUnitInfo takes an index and not an id. A unit without a program list
// still has its id returned, with mFound false.
CVST3Loader::ChannelProgramList CVST3Loader::GetProgramListForChannel(int inChannel) const
{
    ChannelProgramList list;
    if (mUnitInfo == nullptr || inChannel < 0 || inChannel >= kMidiChannels)
        return list;
    UnitID unit = -1;
    if (mUnitInfo->getUnitByBus(kEvent, kInput, 0, inChannel, unit) != kResultOk)
        return list;
    for (int32 u = 0; u < mUnitInfo->getUnitCount(); ++u)
    {
        UnitInfo info = {};
        if (mUnitInfo->getUnitInfo(u, info) != kResultOk || info.id != unit)
            continue;
        list.mUnitId = unit;
        list.mProgramListId = info.programListId;
        list.mFound = info.programListId != kNoProgramListId;
        break;
    }
    return list;
}

void CVST3Loader::BuildMidiMapping()
{
    if (mMidiMapping == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mMidiBuilders);
    // The first call allocates all three tables, and they are not replaced later, so the render
    // thread can read through the pointer without a lock. The -1 fill makes a table that was never
    // built read as unassigned.
    if (!mMidiMaps)
    {
        mMidiMaps.reset(new MidiMap[3]);
        for (int table = 0; table < 3; ++table)
            for (auto& row : mMidiMaps[table])
                row.fill(-1);
    }
    // This table may hold an older map that came back from the exchange. Each cell is written
    // again, with -1 where the controller refuses, so nothing of the old map remains.
    MidiMap& map = mMidiMaps[mBuildMap];
    for (int channel = 0; channel < kMidiChannels; ++channel)
        for (int number = 0; number < kMidiControllers; ++number)
        {
            ParamID id = 0;
            map[channel][number] =
                mMidiMapping->getMidiControllerAssignment(0, static_cast<int16>(channel),
                                                          static_cast<CtrlNumber>(number),
                                                          id) == kResultOk
                    ? static_cast<int32_t>(id)
                    : -1;
        }
    // The three indices stay a permutation of 0, 1 and 2. At first build is 0, shared 1, render 2:
    // publishing stores 0 | 4 = 4 and gets 1 back as the next table to build. Adoption then stores
    // 2 and gets 4, which masks to 0, the new render table. Publishing twice before an adoption
    // returns the unread table with its fresh bit, hence the mask here.
    mBuildMap = mSharedMap.exchange(mBuildMap | kFreshMap, std::memory_order_acq_rel) & ~kFreshMap;
}

// Without the check, a call with nothing new would swap the current map for an outdated one. A
// builder may publish between the load and the exchange, but that only puts a newer fresh table in
// place of the first.
void CVST3Loader::AdoptMidiMapping()
{
    if ((mSharedMap.load(std::memory_order_acquire) & kFreshMap) == 0)
        return;
    mRenderMap = mSharedMap.exchange(mRenderMap, std::memory_order_acq_rel) & ~kFreshMap;
}

int32_t CVST3Loader::GetMidiMapping(int inChannel, int inController) const
{
    if (!mMidiMaps || inChannel < 0 || inChannel >= kMidiChannels || inController < 0 ||
        inController >= kMidiControllers)
        return -1;
    return mMidiMaps[mRenderMap][inChannel][inController];
}

void CVST3Loader::SetupBuses()
{
    IComponent* component = mInstance.GetComponent();
    if (component == nullptr)
        return;
    mData.Prepare(component, kMaxBlockFrames);
    mActiveInputs = ActivateAudioBuses(kInput);
    mActiveOutputs = ActivateAudioBuses(kOutput);
    ActivateEventBuses(kInput);
    ActivateEventBuses(kOutput);
    mHasEventInput = component->getBusCount(kEvent, kInput) > 0;
    // An existing list is kept when the buses are set up again; it goes only when the component no
    // longer has an event output bus. HasEventOutput reads this pointer.
    if (component->getBusCount(kEvent, kOutput) <= 0)
        mOutputEvents.reset();
    else if (!mOutputEvents)
        mOutputEvents = std::make_unique<Meridane::SdkHelpers::EventList>(kEventCapacity);
}

uint64_t CVST3Loader::ActivateAudioBuses(BusDirection inDirection)
{
    IComponent* component = mInstance.GetComponent();
    uint64_t mask = 0;
    const int32 count = component->getBusCount(kAudio, inDirection);
    for (int32 bus = 0; bus < count; ++bus)
    {
        BusInfo info = {};
        if (component->getBusInfo(kAudio, inDirection, bus, info) != kResultOk)
            continue;
        if (info.busType == kMain)
        {
            // With a main bus 0 and an auxiliary bus 1 the mask is 1: SetBuffers passes over bus
            // 1, and Process flags it silent if it is an input.
            mask |= uint64_t{1} << (bus % 64);
            component->activateBus(kAudio, inDirection, bus, true);
        }
        else if ((info.flags & BusInfo::kDefaultActive) != 0)
            component->activateBus(kAudio, inDirection, bus, false);
    }
    return mask;
}

// Follows the rule of the audio buses but returns no mask, since whether event lists are handed
// over depends on the bus counts read in SetupBuses.
void CVST3Loader::ActivateEventBuses(BusDirection inDirection)
{
    IComponent* component = mInstance.GetComponent();
    const int32 count = component->getBusCount(kEvent, inDirection);
    for (int32 bus = 0; bus < count; ++bus)
    {
        BusInfo info = {};
        if (component->getBusInfo(kEvent, inDirection, bus, info) != kResultOk)
            continue;
        if (info.busType == kMain)
            component->activateBus(kEvent, inDirection, bus, true);
        else if ((info.flags & BusInfo::kDefaultActive) != 0)
            component->activateBus(kEvent, inDirection, bus, false);
    }
}

// Setup has to come before SetActive, because VST3 accepts a new processing setup only while the
// component is inactive. The switch to processing is left to the first Process call.
bool CVST3Loader::SetupProcessing()
{
    if (mInstance.GetProcessor() == nullptr)
        return false;
    ProcessSetup setup = {};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample32;
    setup.maxSamplesPerBlock = kMaxBlockFrames;
    float rate = 0.0f;
    Aax::AAX_IController* controller =
        mParameters != nullptr ? mParameters->GetController() : nullptr;
    // The host's rate is used only if the call succeeds and the value is positive; otherwise the
    // fallback applies and is logged.
    if (controller != nullptr && controller->GetSampleRate(&rate) == Aax::AAX_SUCCESS &&
        rate > 0.0f)
        setup.sampleRate = rate;
    else
    {
        setup.sampleRate = 44100.0;
        WrapperLog().Log(kLogWarningCategory, CLog::kNotice,
                         AMBREL_TRACE("CVST3Loader::setupProcessing"),
                         " Setup hard-coded to 44100");
    }
    if (mInstance.Setup(setup) != kResultOk)
        return false;
    return mInstance.SetActive(true) == kResultOk;
}

// The arrays are dealt out in sequence. With inputs of a stereo main bus and an inactive stereo
// bus, arrays 0 and 1 go to the main bus and the other takes none. If fewer arrays come than there
// are channels, the remaining channels get no pointer from this call, which is why the reset
// precedes the loops.
int32_t CVST3Loader::SetBuffers(float* const* inInputs, int32_t inInputCount,
                                float* const* inOutputs, int32_t inOutputCount)
{
    mData.ResetChannels();
    int32_t next = 0;
    for (int32_t bus = 0; bus < mData.GetBusCount(kInput); ++bus)
        if ((mActiveInputs & (uint64_t{1} << (bus % 64))) != 0)
            for (int32_t c = 0; c < mData.GetChannelCount(kInput, bus) && next < inInputCount; ++c)
                mData.SetInputChannel(bus, c, inInputs[next++]);
    // Counting starts again, so the result covers output channels only.
    next = 0;
    for (int32_t bus = 0; bus < mData.GetBusCount(kOutput); ++bus)
        if ((mActiveOutputs & (uint64_t{1} << (bus % 64))) != 0)
            for (int32_t c = 0; c < mData.GetChannelCount(kOutput, bus) && next < inOutputCount;
                 ++c)
                mData.SetOutputChannel(bus, c, inOutputs[next++]);
    return next;
}

void CVST3Loader::Process(int32_t inFrames)
{
    IAudioProcessor* processor = mInstance.GetProcessor();
    if (processor == nullptr || !mData.IsPrepared())
        return;
    // Processing is switched on with the first block, on the render thread, and the flag keeps
    // later blocks from repeating it.
    if (!mProcessingStarted)
    {
        mInstance.SetProcessing(true);
        mProcessingStarted = true;
    }
    // Pending edits carry no sample position and therefore land at offset 0. MIDI changes that the
    // render thread added before this call are already in mInputChanges with their own offsets.
    mPendingInput->Drain(
        [this](uint32_t inId, double inValue) { mInputChanges->AddPoint(inId, 0, inValue); });
    mOutputChanges->Clear();
    // Keeps to the block length promised in Setup. A call with 1500 frames would process only
    // 1024, so the caller has to split longer blocks.
    ProcessData& data = mData.Build(std::min(inFrames, kMaxBlockFrames), mInputChanges.get());
    data.outputParameterChanges = mOutputChanges.get();
    // The flags hold one bit per channel; setting all 64 marks the bus silent whatever its channel
    // count.
    for (int32 bus = 0; bus < data.numInputs; ++bus)
        if ((mActiveInputs & (uint64_t{1} << (bus % 64))) == 0)
            data.inputs[bus].silenceFlags = ~uint64_t{0};
    if (!mHasEventInput)
        data.inputEvents = nullptr;
    if (mOutputEvents)
        mOutputEvents->Clear();
    data.outputEvents = mOutputEvents.get();
    processor->process(data);
    // The sample offsets are dropped here, because the controller takes plain values. Calling it
    // directly would put controller work on the render thread, so the points are queued for
    // OnTimer.
    for (int32 q = 0; q < mOutputChanges->getParameterCount(); ++q)
    {
        IParamValueQueue* queue = mOutputChanges->getParameterData(q);
        if (queue == nullptr)
            continue;
        for (int32 point = 0; point < queue->getPointCount(); ++point)
        {
            int32 offset = 0;
            ParamValue value = 0.0;
            if (queue->getPoint(point, offset, value) == kResultOk)
                mPendingOutput->Push(queue->getParameterId(), value);
        }
    }
    // Cleared after the block and not before it: the next block's events and MIDI changes are
    // added ahead of its Process call, and clearing at the start would lose them.
    mInputChanges->Clear();
    mData.Events().Clear();
}

// Must not write to mInputChanges directly, as the render thread fills, reads and clears that
// object without a lock. The change takes effect with the next Process call.
void CVST3Loader::AddInputChange(uint32_t inId, double inValue)
{
    mPendingInput->Push(inId, inValue);
}

// Bypasses the pending queue and so keeps the sample offset, which is allowed only on the thread
// that runs Process. It has to be called before the Process call of the block it is meant for.
int32_t CVST3Loader::AddInputChangeFromRenderThread(uint32_t inId, double inValue,
                                                    int32_t inSampleOffset)
{
    int32 index = 0;
    IParamValueQueue* queue = mInputChanges->addParameterData(inId, index);
    if (queue == nullptr)
        return -1;
    int32 point = 0;
    queue->addPoint(inSampleOffset, inValue, point);
    return index;
}

void CVST3Loader::SetupBusesHoldingRender()
{
    // The mutex comes before the hold, so that a second builder waits its turn without keeping the
    // render call off meanwhile.
    std::lock_guard<std::mutex> lock(mBusBuilders);
    Ambrel_Parameters::RenderHold hold(mParameters);
    SetupBuses();
}

void CVST3Loader::OnTimer()
{
    // Exchange clears the flag before the work starts, so a request that arrives during the
    // rebuild sets it again and is served by the next tick.
    if (mBusesStale.exchange(false))
        SetupBusesHoldingRender();
    if (mMidiMapStale.exchange(false))
        BuildMidiMapping();
    IEditController* controller = mInstance.GetController();
    // Without a controller the changes are still drained, and dropped, so the queue does not fill
    // up.
    mPendingOutput->Drain([controller](uint32_t inId, double inValue) {
        if (controller != nullptr)
            controller->setParamNormalized(inId, inValue);
    });
    mRenderReports.Flush();
}

void CVST3Loader::StartTimer()
{
    if (ManualTimer() || mTimer.joinable())
        return;
    mTimer = std::thread([this] {
        std::unique_lock<std::mutex> lock(mTimerMutex);
        // The wait returns the value of mTimerStop: false after 50 ms runs a tick, true ends the
        // thread. Testing the flag also covers spurious wake-ups and a stop requested before the
        // wait began.
        while (!mTimerWake.wait_for(lock, std::chrono::milliseconds(50),
                                    [this] { return mTimerStop; }))
        {
            // The lock is released during the tick, so StopTimer can set its flag while a bus
            // rebuild runs; its join still waits for that tick to finish.
            lock.unlock();
            OnTimer();
            lock.lock();
        }
    });
}

void CVST3Loader::StopTimer()
{
    // Nothing to join when the timer is manual or the instance was not created.
    if (!mTimer.joinable())
        return;
    {
        // Set under the mutex, the flag cannot change between the thread's test and its sleep,
        // where the notification would be missed and the stop delayed until the timeout.
        std::lock_guard<std::mutex> lock(mTimerMutex);
        mTimerStop = true;
    }
    mTimerWake.notify_all();
    mTimer.join();
}

// --- host callbacks -----------------------------------------------------------------------------

tresult PLUGIN_API CVST3Loader::getName(String128 name)
{
    UString(name, 128).fromAscii(kWrapperHostName);
    return kResultOk;
}

// Offers two classes, and the class id and interface id must both name the same one. A new object
// starts with one reference, which passes to the plug-in to release; in the refused case the
// plug-in finds a null pointer.
tresult PLUGIN_API CVST3Loader::createInstance(TUID cid, TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (FUnknownPrivate::iidEqual(cid, IMessage::iid) &&
        FUnknownPrivate::iidEqual(iid, IMessage::iid))
    {
        *obj = static_cast<IMessage*>(new HostMessage);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(cid, IAttributeList::iid) &&
        FUnknownPrivate::iidEqual(iid, IAttributeList::iid))
    {
        *obj = static_cast<IAttributeList*>(new HostAttributeList);
        return kResultOk;
    }
    return kResultFalse;
}

tresult PLUGIN_API CVST3Loader::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // FUnknown is a base of all three interfaces, so a direct cast would be ambiguous; going
    // through IHostApplication also gives the same identity pointer each time. No addRef follows,
    // since the object keeps no count.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IHostApplication::iid))
        *obj = static_cast<IHostApplication*>(this);
    else if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid))
        *obj = static_cast<IComponentHandler*>(this);
    else if (FUnknownPrivate::iidEqual(iid, IUnitHandler::iid))
        *obj = static_cast<IUnitHandler*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

// Opens the gesture that endEdit closes on the AAX side. AAX parameter ids are the VST3 id in
// decimal text, so id 42 becomes "42".
tresult PLUGIN_API CVST3Loader::beginEdit(ParamID id)
{
    if (mParameters != nullptr)
        mParameters->TouchParameter(std::to_string(id).c_str());
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::performEdit(ParamID id, ParamValue valueNormalized)
{
    if (mParameters != nullptr)
        mParameters->SetParameterNormalizedValue(std::to_string(id).c_str(), valueNormalized);
    // The processor does not learn of an edit from its own controller, so the host has to deliver
    // it with the next block. This happens even when there is no AAX side.
    AddInputChange(id, valueNormalized);
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::endEdit(ParamID id)
{
    if (mParameters != nullptr)
        mParameters->ReleaseParameter(std::to_string(id).c_str());
    return kResultOk;
}

// The flags can be combined, so each is tested on its own; the result is kResultOk once at least
// one of them was recognised.
tresult PLUGIN_API CVST3Loader::restartComponent(int32 flags)
{
    tresult result = kResultFalse;
    if ((flags & kIoChanged) != 0)
    {
        // Rebuilding takes a mutex and holds off the very render call this may be running in, so
        // there the request is only flagged. The answer is kResultOk although the work is still to
        // come.
        if (mParameters != nullptr && mParameters->IsRenderingOnThisThread())
            mBusesStale.store(true);
        else
            SetupBusesHoldingRender();
        result = kResultOk;
    }
    if ((flags & kParamValuesChanged) != 0 || (flags & kParamTitlesChanged) != 0)
        result = kResultOk;
    if ((flags & kLatencyChanged) != 0 && mInstance.GetProcessor() != nullptr)
        result = kResultOk;
    if ((flags & kMidiCCAssignmentChanged) != 0)
    {
        // A rebuild locks and asks the controller for 16 * 130 = 2080 assignments, too much for
        // the render thread, so it too is left to the tick.
        if (mParameters != nullptr && mParameters->IsRenderingOnThisThread())
            mMidiMapStale.store(true);
        else
            BuildMidiMapping();
        result = kResultOk;
    }
    return result;
}

// Accepted without any effect on the wrapper's state, as is a program list change below.
tresult PLUGIN_API CVST3Loader::notifyUnitSelection(UnitID /*unitId*/)
{
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::notifyProgramListChange(ProgramListID /*listId*/,
                                                        int32 /*programIndex*/)
{
    return kResultOk;
}

}  // namespace Ambrel
