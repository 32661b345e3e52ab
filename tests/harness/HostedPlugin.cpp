/*
 * Hosts one VST3 instance for tests and records what its controller reports back. CreateFromBundle
 * finds the class and hands over to Create, which picks the host application, builds the instance
 * and hooks in mHandler; from then on the controller's calls land in the recorder's vectors under
 * mMutex. Setup stores the sample rate and process mode that later blocks carry, so it comes
 * before Process. Process clears and refills the same event and change lists for each block, so
 * what the plug-in wrote to the output lists lasts until the next one.
 */
#include "HostedPlugin.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace TarnixTest {

// --- RecordingComponentHandler ------------------------------------------------------------------

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mEdits.push_back({'b', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue value)
{
    // Swapping with an empty function takes the action and disarms it in one step under the lock,
    // so it runs once. It is called after the lock is released because mMutex is not recursive: an
    // action that reads Edits() or arms another action would otherwise deadlock.
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEdits.push_back({'p', id, value});
        action.swap(mAtNextPerform);
    }
    if (action)
        action();
    return kResultOk;
}

void RecordingComponentHandler::RunAtNextPerform(std::function<void()> action)
{
    // A second action set before the next performEdit replaces the first; they do not queue.
    std::lock_guard<std::mutex> lock(mMutex);
    mAtNextPerform = std::move(action);
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mEdits.push_back({'e', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRestarts.push_back(flags);
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::notifyProgramListChange(ProgramListID list,
                                                                      int32 /*program*/)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mProgramListChanges.push_back({list, std::this_thread::get_id()});
    return kResultOk;
}

std::vector<RecordingComponentHandler::ProgramListChange>
RecordingComponentHandler::ProgramListChanges() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mProgramListChanges;
}

std::vector<RecordingComponentHandler::Edit> RecordingComponentHandler::Edits() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEdits;
}

std::vector<int32> RecordingComponentHandler::Restarts() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRestarts;
}

void RecordingComponentHandler::Clear()
{
    // An action armed with RunAtNextPerform stays armed; just the records are dropped.
    std::lock_guard<std::mutex> lock(mMutex);
    mEdits.clear();
    mRestarts.clear();
    mProgramListChanges.clear();
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID queriedIid, void** obj)
{
    // Both base interfaces carry an FUnknown, so the answer for FUnknown has to name one of them.
    // The macro returns on a match, so the null result below is for ids other than these three.
    QUERY_INTERFACE(queriedIid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(queriedIid, obj, IComponentHandler::iid, IComponentHandler)
    QUERY_INTERFACE(queriedIid, obj, IUnitHandler::iid, IUnitHandler)
    *obj = nullptr;
    return kNoInterface;
}

// --- HostedPlugin -------------------------------------------------------------------------------

HostedPlugin::HostedPlugin() = default;

HostedPlugin::~HostedPlugin()
{
    // mHandler is declared after mInstance and so is destroyed before it; taking the instance down
    // here keeps the controller from pointing at a handler that is gone.
    Destroy();
}

tresult PLUGIN_API RunLoopHostApplication::queryInterface(const TUID queriedIid, void** obj)
{
    if (FUnknownPrivate::iidEqual(queriedIid, Linux::IRunLoop::iid))
        return mRunLoop.queryInterface(queriedIid, obj);
    return HostApplication::queryInterface(queriedIid, obj);
}

bool HostedPlugin::CreateFromBundle(Vst3Bundle& bundle, const std::string& path, std::string& error)
{
    PClassInfo2 info;
    // An earlier instance stays up when the load or the class lookup fails, since Destroy is first
    // called in Create.
    if (!bundle.Load(path, error))
        return false;
    if (!bundle.FindClass("Audio Module Class", info))
    {
        error = path + " has no audio module class";
        return false;
    }
    return Create(bundle.GetFactory(), info.cid, error);
}

bool HostedPlugin::Create(IPluginFactory* factory, const TUID processorClass, std::string& error)
{
    // Lets Create be called again on the same object: the old instance goes before the host
    // application it was given is replaced.
    Destroy();
    if (mOfferRunLoop)
        mHostApplication = std::make_unique<RunLoopHostApplication>(mRunLoop);
    else
        mHostApplication = std::make_unique<HostApplication>();
    mHostContext = static_cast<IHostApplication*>(mHostApplication.get());
    if (!mInstance.Create(factory, processorClass, mHostContext, error))
        return false;
    mInstance.ActivateDefaultBuses();
    mInstance.Connect();
    mInstance.GetController()->setComponentHandler(&mHandler);

    // The controller is brought in line with the component's starting values. A component that
    // gives no state is no failure: the step is skipped and Create still returns true.
    std::vector<char> state;
    if (mInstance.GetComponentState(state))
    {
        // The stream works on the vector's own bytes, so the vector has to outlive it.
        MemoryStream stream(state.data(), static_cast<TSize>(state.size()));
        mInstance.GetController()->setComponentState(&stream);
    }
    return true;
}

void HostedPlugin::Destroy()
{
    // The null check covers a call with no instance, such as the one Create makes on first use.
    if (mInstance.GetController() != nullptr)
        mInstance.GetController()->setComponentHandler(nullptr);
    mInstance.Terminate();
    // Cleared before the application is deleted, because the smart pointer calls release on the
    // object it points to.
    mHostContext = nullptr;
    mHostApplication.reset();
}

tresult HostedPlugin::Setup(double sampleRate, int32 maxBlock, int32 processMode)
{
    ProcessSetup setup = {};
    // Mode and rate are kept before the plug-in answers, so later blocks carry them even if it
    // refuses the set-up.
    mProcessMode = processMode;
    setup.processMode = processMode;
    setup.symbolicSampleSize = kSample32;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = sampleRate;
    mSampleRate = sampleRate;
    return mInstance.Setup(setup);
}

tresult HostedPlugin::SetActive(bool active)
{
    return mInstance.SetActive(active);
}

tresult HostedPlugin::SetProcessing(bool processing)
{
    return mInstance.SetProcessing(processing);
}

tresult HostedPlugin::Process(int32 frames, float** outputs, const std::vector<Event>& events,
                              const std::vector<ParameterChange>& changes)
{
    mEvents.Clear();
    mChanges.Clear();
    mOutputEvents.Clear();
    mOutputChanges.Clear();
    // Taken by value: addEvent wants a non-const reference and the caller's list is const.
    for (Event event : events)
        mEvents.addEvent(event);
    for (const ParameterChange& change : changes)
    {
        // Both calls write to index and its value is not used. A change that gets no queue is left
        // out without an error.
        int32 index = 0;
        if (IParamValueQueue* queue = mChanges.addParameterData(change.mId, index))
            queue->addPoint(change.mOffset, change.mValue, index);
    }

    // The plug-in is told the bus's own channel count, so outputs needs that many pointers, each
    // with room for frames samples: two for a stereo bus.
    BusInfo outputInfo = {};
    GetComponent()->getBusInfo(kAudio, kOutput, 0, outputInfo);
    AudioBusBuffers output;
    output.numChannels = outputInfo.channelCount;
    output.channelBuffers32 = outputs;
    // Every flag set, as a stale value from an earlier block would be: only a plug-in that
    // writes its flags each block reports them right.
    output.silenceFlags = ~uint64(0);
    // With the state flags zero the transport is stopped and no tempo or time signature is marked
    // valid; the sample position is 0 in every block.
    ProcessContext context = {};
    context.sampleRate = mSampleRate;

    ProcessData data;
    data.processMode = mProcessMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 0;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = &mChanges;
    data.outputParameterChanges = &mOutputChanges;
    data.inputEvents = &mEvents;
    data.outputEvents = &mOutputEvents;
    data.processContext = &context;
    const tresult result = GetProcessor()->process(data);
    // Copied out because output is a local, and done whatever the result. A plug-in that marks
    // both channels of a stereo bus silent leaves 3 here; one that does not touch the flags leaves
    // all 64 bits set.
    mLastSilenceFlags = output.silenceFlags;
    return result;
}

bool HostedPlugin::GetComponentState(std::vector<char>& bytes)
{
    return mInstance.GetComponentState(bytes);
}

bool HostedPlugin::GetControllerState(std::vector<char>& bytes)
{
    return mInstance.GetControllerState(bytes);
}

bool HostedPlugin::SetComponentState(const std::vector<char>& bytes)
{
    return mInstance.SetComponentState(bytes);
}

bool HostedPlugin::SetControllerState(const std::vector<char>& bytes)
{
    return mInstance.SetControllerState(bytes);
}

Event HostedPlugin::NoteOn(int32 offset, int16 pitch, float velocity)
{
    Event event = {};
    event.busIndex = 0;
    event.sampleOffset = offset;
    event.type = Event::kNoteOnEvent;
    // In order: channel, pitch, tuning, velocity, length, note id. The id -1 means none, so a
    // note-off is matched by channel and pitch.
    event.noteOn = {0, pitch, 0.0f, velocity, 0, -1};
    return event;
}

Event HostedPlugin::NoteOff(int32 offset, int16 pitch)
{
    Event event = {};
    event.busIndex = 0;
    event.sampleOffset = offset;
    event.type = Event::kNoteOffEvent;
    // The order differs from noteOn: here velocity and note id come before tuning.
    event.noteOff = {0, pitch, 0.0f, -1, 0.0f};
    return event;
}

}  // namespace TarnixTest
