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
    mEdits.push_back({'b', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue value)
{
    mEdits.push_back({'p', id, value});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id)
{
    mEdits.push_back({'e', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags)
{
    mRestarts.push_back(flags);
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID queriedIid, void** obj)
{
    QUERY_INTERFACE(queriedIid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(queriedIid, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

// --- HostedPlugin -------------------------------------------------------------------------------

HostedPlugin::HostedPlugin() = default;

HostedPlugin::~HostedPlugin()
{
    Destroy();
}

tresult PLUGIN_API RunLoopHostApplication::queryInterface(const TUID queriedIid, void** obj)
{
    if (FUnknownPrivate::iidEqual(queriedIid, Linux::IRunLoop::iid))
        return mRunLoop.queryInterface(queriedIid, obj);
    return HostApplication::queryInterface(queriedIid, obj);
}

bool HostedPlugin::Create(IPluginFactory* factory, const TUID processorClass, std::string& error)
{
    Destroy();
    if (factory == nullptr)
    {
        error = "no factory";
        return false;
    }
    mHostApplication = std::make_unique<RunLoopHostApplication>(mRunLoop);
    mHostContext = static_cast<IHostApplication*>(mHostApplication.get());

    IComponent* component = nullptr;
    if (factory->createInstance(reinterpret_cast<FIDString>(processorClass), IComponent::iid,
                                reinterpret_cast<void**>(&component)) != kResultOk ||
        component == nullptr)
    {
        error = "the factory does not create the processor class as IComponent";
        return false;
    }
    mComponent = owned(component);
    if (mComponent->initialize(mHostContext) != kResultOk)
    {
        error = "the component refuses initialize";
        return false;
    }
    mComponentInitialized = true;
    ActivateDefaultBuses();
    mProcessor = FUnknownPtr<IAudioProcessor>(mComponent);
    if (!mProcessor)
    {
        error = "the component is no IAudioProcessor";
        return false;
    }

    mController = FUnknownPtr<IEditController>(mComponent);
    if (!mController)
    {
        TUID controllerClass = {};
        IEditController* controller = nullptr;
        if (mComponent->getControllerClassId(controllerClass) != kResultTrue ||
            factory->createInstance(reinterpret_cast<FIDString>(controllerClass),
                                    IEditController::iid,
                                    reinterpret_cast<void**>(&controller)) != kResultOk ||
            controller == nullptr)
        {
            error = "no controller for the component";
            return false;
        }
        mController = owned(controller);
        if (mController->initialize(mHostContext) != kResultOk)
        {
            error = "the controller refuses initialize";
            return false;
        }
        mControllerInitialized = true;
        FUnknownPtr<IConnectionPoint> componentPoint(mComponent);
        FUnknownPtr<IConnectionPoint> controllerPoint(mController);
        if (componentPoint && controllerPoint)
        {
            componentPoint->connect(controllerPoint);
            controllerPoint->connect(componentPoint);
            mConnected = true;
        }
    }
    mController->setComponentHandler(&mHandler);

    std::vector<char> state;
    if (GetComponentState(state))
    {
        MemoryStream stream(state.data(), static_cast<TSize>(state.size()));
        mController->setComponentState(&stream);
    }
    return true;
}

void HostedPlugin::ActivateDefaultBuses()
{
    for (MediaType type : {MediaTypes::kAudio, MediaTypes::kEvent})
        for (BusDirection direction : {BusDirections::kInput, BusDirections::kOutput})
            for (int32 index = 0; index < mComponent->getBusCount(type, direction); ++index)
            {
                BusInfo info = {};
                if (mComponent->getBusInfo(type, direction, index, info) == kResultOk &&
                    (info.flags & BusInfo::kDefaultActive) != 0)
                    mComponent->activateBus(type, direction, index, true);
            }
}

void HostedPlugin::Destroy()
{
    if (mProcessing)
        SetProcessing(false);
    if (mActive)
        SetActive(false);
    if (mConnected)
    {
        FUnknownPtr<IConnectionPoint> componentPoint(mComponent);
        FUnknownPtr<IConnectionPoint> controllerPoint(mController);
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
        mConnected = false;
    }
    if (mController)
        mController->setComponentHandler(nullptr);
    if (mControllerInitialized)
        mController->terminate();
    if (mComponentInitialized)
        mComponent->terminate();
    mControllerInitialized = false;
    mComponentInitialized = false;
    mController = nullptr;
    mProcessor = nullptr;
    mComponent = nullptr;
    mHostContext = nullptr;
    mHostApplication.reset();
}

tresult HostedPlugin::Setup(double sampleRate, int32 maxBlock)
{
    ProcessSetup setup = {};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample32;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = sampleRate;
    mSampleRate = sampleRate;
    return mProcessor->setupProcessing(setup);
}

tresult HostedPlugin::SetActive(bool active)
{
    const tresult result = mComponent->setActive(active);
    mActive = active;
    return result;
}

tresult HostedPlugin::SetProcessing(bool processing)
{
    const tresult result = mProcessor->setProcessing(processing);
    mProcessing = processing;
    return result;
}

tresult HostedPlugin::Process(int32 frames, float** outputs, const std::vector<Event>& events,
                              const std::vector<ParameterChange>& changes)
{
    mEvents.Clear();
    mChanges.Clear();
    mOutputEvents.Clear();
    mOutputChanges.Clear();
    for (Event event : events)
        mEvents.addEvent(event);
    for (const ParameterChange& change : changes)
    {
        int32 index = 0;
        if (IParamValueQueue* queue = mChanges.addParameterData(change.mId, index))
            queue->addPoint(change.mOffset, change.mValue, index);
    }

    BusInfo outputInfo = {};
    mComponent->getBusInfo(kAudio, kOutput, 0, outputInfo);
    AudioBusBuffers output;
    output.numChannels = outputInfo.channelCount;
    output.channelBuffers32 = outputs;
    // Every flag set, as a stale value from an earlier block would be: only a plug-in that
    // writes its flags each block reports them right.
    output.silenceFlags = ~uint64(0);
    ProcessContext context = {};
    context.sampleRate = mSampleRate;

    ProcessData data;
    data.processMode = kRealtime;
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
    const tresult result = mProcessor->process(data);
    mLastSilenceFlags = output.silenceFlags;
    return result;
}

bool HostedPlugin::GetComponentState(std::vector<char>& bytes)
{
    MemoryStream stream;
    if (!mComponent || mComponent->getState(&stream) != kResultOk)
        return false;
    bytes.assign(stream.getData(), stream.getData() + stream.getSize());
    return true;
}

bool HostedPlugin::GetControllerState(std::vector<char>& bytes)
{
    MemoryStream stream;
    if (!mController || mController->getState(&stream) != kResultOk)
        return false;
    bytes.assign(stream.getData(), stream.getData() + stream.getSize());
    return true;
}

bool HostedPlugin::SetComponentState(const std::vector<char>& bytes)
{
    std::vector<char> copy = bytes;
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    if (mComponent->setState(&stream) != kResultOk)
        return false;
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return mController->setComponentState(&stream) == kResultOk;
}

bool HostedPlugin::SetControllerState(const std::vector<char>& bytes)
{
    std::vector<char> copy = bytes;
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    return mController->setState(&stream) == kResultOk;
}

Event HostedPlugin::NoteOn(int32 offset, int16 pitch, float velocity)
{
    Event event = {};
    event.busIndex = 0;
    event.sampleOffset = offset;
    event.type = Event::kNoteOnEvent;
    event.noteOn = {0, pitch, 0.0f, velocity, 0, -1};
    return event;
}

Event HostedPlugin::NoteOff(int32 offset, int16 pitch)
{
    Event event = {};
    event.busIndex = 0;
    event.sampleOffset = offset;
    event.type = Event::kNoteOffEvent;
    event.noteOff = {0, pitch, 0.0f, -1, 0.0f};
    return event;
}

}  // namespace TarnixTest
