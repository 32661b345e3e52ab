/*
 * Plays the plug-in side of VST3 for a host under test: calls are answered from a script, and
 * their traces are kept for the test to read. The factory makes controllers and components, and
 * these share one FakeVst3Control, so the objects themselves hold little more than a journal name
 * and a reference count. Controller and connection behaviour sit in two base parts; the component
 * inherits both but offers the controller role only when the script makes it a single object.
 * Calls read the script afresh, so it has to be in place before the host makes the call it is
 * meant to shape.
 */
#include "fakes/FakeVst3Plugin.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace TarnixTest {

namespace {

// The class ids must stay distinct, since createInstance picks the object to build by comparing
// these bytes alone. The first is also what the component hands out in getControllerClassId, which
// leads a host back to the factory for the controller.
const TUID kControllerClass = INLINE_UID(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const TUID kComponentClass = INLINE_UID(0x55555555, 0x66666666, 0x77777777, 0x88888888);
const TUID kSecondClass = INLINE_UID(0x99999999, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC);

FakeVst3Control& Control()
{
    return GetFakeVst3Control();
}

// Reads in blocks of up to 256 bytes until a read fails or delivers nothing, so a state of 600
// bytes may arrive as 256, 256 and 88 before an empty read ends the loop. A null stream gives an
// empty vector.
std::vector<char> ReadAll(IBStream* stream)
{
    std::vector<char> bytes;
    char buffer[256];
    int32 read = 0;
    while (stream != nullptr && stream->read(buffer, sizeof(buffer), &read) == kResultOk &&
           read > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    return bytes;
}

// A null stream is refused even when there is nothing to write. An empty state succeeds without
// touching the stream, so the host then sees kResultOk and an empty stream.
tresult WriteAll(IBStream* stream, const std::vector<char>& bytes)
{
    int32 written = 0;
    if (stream == nullptr)
        return kInvalidArgument;
    if (bytes.empty())
        return kResultOk;
    return stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()),
                         &written);
}

// The edit controller's behaviour, shared by the separate controller and by a component that
// is its own controller. `mName` prefixes the journal lines.
class ControllerPart : public IEditController, public IMidiMapping
{
public:
    // The name is "controller" or "component". The derived classes inherit a second mName from
    // ConnectionPart, so a bare mName would be ambiguous there and they spell their journal lines
    // out.
    explicit ControllerPart(const char* name) : mName(name) {}
    virtual ~ControllerPart() = default;

    // Stores into the same field as the component's own setState, so mReceivedComponentState holds
    // whichever of the two calls came last. mRefuseSetState has no effect here.
    tresult PLUGIN_API setComponentState(IBStream* state) override
    {
        Control().mReceivedComponentState = ReadAll(state);
        Control().Write(mName + " setComponentState");
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream* state) override
    {
        Control().Write(mName + " setState");
        // The call is already in the journal when it is refused, and the state received earlier
        // stays as it was.
        if (Control().mScript.mRefuseSetState)
            return kResultFalse;
        Control().mReceivedControllerState = ReadAll(state);
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        Control().Write(mName + " getState");
        if (Control().mScript.mRefuseGetState)
            return kResultFalse;
        const tresult result = WriteAll(state, Control().mScript.mControllerState);
        // With mWriteStateThenRefuse the bytes are in the stream although the answer is
        // kResultFalse, so a host that looks only at the stream would take them for a valid state.
        // mRefuseGetState is tested earlier and wins when both are set.
        return Control().mScript.mWriteStateThenRefuse ? kResultFalse : result;
    }
    int32 PLUGIN_API getParameterCount() override { return Control().mScript.mParameterCount; }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index >= getParameterCount())
            return kInvalidArgument;
        info = {};
        // Ids are spaced by ten so that they differ from the index, apart from index 0: four
        // parameters get 0, 10, 20 and 30. A host that passes an index where an id belongs shows
        // up in the journal.
        info.id = static_cast<ParamID>(index * 10);
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID, ParamValue, String128) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API getParamValueByString(ParamID, TChar*, ParamValue&) override
    {
        return kNotImplemented;
    }
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue value) override
    {
        return value;
    }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue value) override
    {
        return value;
    }
    // An id that was never set reads as 0.0. The lookup uses find so that reading adds no entry to
    // mParamValues.
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override
    {
        const auto found = Control().mParamValues.find(id);
        return found != Control().mParamValues.end() ? found->second : 0.0;
    }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
    {
        // std::to_string prints six decimals, so setting id 10 to one half gives "controller
        // setParamNormalized 10 0.500000"; a test has to compare against that form.
        Control().Write(mName + " setParamNormalized " + std::to_string(id) + " " +
                        std::to_string(value));
        // The value is stored before the handler is called, because a host may ask for the MIDI
        // mapping again from inside restartComponent and must then find the new channel.
        Control().mParamValues[id] = value;
        const FakeVst3Script& script = Control().mScript;
        if (script.mMidiChannelParam >= 0 && id == static_cast<ParamID>(script.mMidiChannelParam) &&
            Control().mHandler != nullptr)
            Control().mHandler->restartComponent(kMidiCCAssignmentChanged);
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override
    {
        Control().Write(
            mName + (handler != nullptr ? " setComponentHandler" : " setComponentHandler null"));
        // The pointer is kept without addRef, so the host has to keep its handler alive until it
        // sets another or null. After null, the restart requests in setParamNormalized and process
        // are skipped.
        Control().mHandler = handler;
        return kResultOk;
    }
    IPlugView* PLUGIN_API createView(FIDString) override
    {
        // The requested view name is ignored. The maker's view is passed on with no extra addRef,
        // so the reference the host later releases is the one the maker supplied.
        const FakeVst3Script& script = Control().mScript;
        return script.mMakeView ? script.mMakeView() : nullptr;
    }

    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                   CtrlNumber controller, ParamID& id) override
    {
        // Only event bus 0 is mapped. Controllers 120 to 127, the MIDI channel mode messages, are
        // refused, while kAfterTouch and kPitchBend just above them are accepted.
        if (busIndex != 0 || channel < 0 || channel > 15 || controller < 0 ||
            (controller >= 120 && controller < kAfterTouch) || controller > kPitchBend)
            return kResultFalse;
        // The channel parameter narrows the mapping to one channel. At 0.2 the sum is 0.2 * 15 +
        // 0.5 = 3.5, cut to 3, so only channel 3 is answered; a parameter never set reads 0.0 and
        // selects channel 0.
        const int channelParam = Control().mScript.mMidiChannelParam;
        if (channelParam >= 0 &&
            channel != static_cast<int16>(
                           getParamNormalized(static_cast<ParamID>(channelParam)) * 15.0 + 0.5))
            return kResultFalse;
        // A step of 200 per channel exceeds the highest controller number, 129, so no two pairs
        // share an id. Channel 2, controller 7 gives 1000 + 400 + 7 = 1407, and the largest id is
        // 4129.
        id = static_cast<ParamID>(1000 + channel * 200 + controller);
        return kResultOk;
    }

protected:
    std::string mName;
};

// The connection point, journaled under the object's name.
class ConnectionPart : public IConnectionPoint
{
public:
    explicit ConnectionPart(const char* name) : mName(name) {}
    virtual ~ConnectionPart() = default;

    // The peer is not kept, so connecting creates no reference between the two objects and their
    // lifetimes stay separate. The journal alone shows whether the host paired connect with
    // disconnect.
    tresult PLUGIN_API connect(IConnectionPoint*) override
    {
        Control().Write(mName + " connect");
        return kResultOk;
    }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override
    {
        Control().Write(mName + " disconnect");
        return kResultOk;
    }
    tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }

private:
    std::string mName;
};

// The separate controller, made by the factory for kControllerClass. The two parts carry the
// behaviour; this class adds initialisation, interface lookup and lifetime.
class FakeController : public ControllerPart, public ConnectionPart
{
public:
    FakeController() : ControllerPart("controller"), ConnectionPart("controller")
    {
        // The SDK macro starts the reference count at one, which belongs to the creator, here
        // createInstance. mLiveObjects rises here and falls in the destructor, so a value of zero
        // after unloading tells a test that the host released everything.
        FUNKNOWN_CTOR
        ++Control().mLiveObjects;
    }
    ~FakeController() override
    {
        --Control().mLiveObjects;
        Control().Write("controller destroyed");
    }

    tresult PLUGIN_API initialize(FUnknown*) override
    {
        // Journaled before the scripted refusal, so a test can see that the host tried and then
        // check what it did after the failure.
        Control().Write("controller initialize");
        return Control().mScript.mRefuseControllerInit ? kResultFalse : kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        Control().Write("controller terminate");
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // The macro returns at once on a match, after adding a reference. Several bases derive
        // from FUnknown, so FUnknown goes through IEditController each time, which keeps the
        // object's identity pointer the same for every query.
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IEditController)
        QUERY_INTERFACE(iid, obj, IPluginBase::iid, IEditController)
        QUERY_INTERFACE(iid, obj, IEditController::iid, IEditController)
        QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
        if (!Control().mScript.mNoMidiMapping)
            QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

private:
    int32 __funknownRefCount;
};
// Defines the addRef and release declared above. The release that brings the count to zero deletes
// the object, and the destructor then writes its line to the journal.
IMPLEMENT_REFCOUNT(FakeController)

class FakeComponent : public IComponent,
                      public IAudioProcessor,
                      public ConnectionPart,
                      public ControllerPart
{
public:
    // Both parts get the name "component", so in the single-object case controller calls are
    // journaled as the component's, for example "component setParamNormalized".
    FakeComponent() : ConnectionPart("component"), ControllerPart("component")
    {
        FUNKNOWN_CTOR
        ++Control().mLiveObjects;
    }
    ~FakeComponent() override
    {
        --Control().mLiveObjects;
        Control().Write("component destroyed");
    }

    // IPluginBase (one for both roles).
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        // Stored even when the script refuses initialisation, and without addRef, so the pointer
        // is good only as long as the host keeps its context.
        Control().mHostContext = context;
        Control().Write("component initialize");
        return Control().mScript.mRefuseComponentInit ? kResultFalse : kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        Control().Write("component terminate");
        return kResultOk;
    }

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override
    {
        // Without a class id the host has two ways on: a single object answers a query for
        // IEditController itself, while with mNoController alone that query fails too and there is
        // no controller to find.
        if (Control().mScript.mNoController || Control().mScript.mSingleObject)
            return kResultFalse;
        std::memcpy(classId, kControllerClass, sizeof(TUID));
        return kResultTrue;
    }
    tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection direction) override
    {
        const FakeVst3Script& script = Control().mScript;
        // There is one main audio input whatever the script says, and auxiliary buses are counted
        // after the main ones. Other media types are answered as event buses.
        if (type == kAudio)
            return direction == kOutput ? script.mOutputBuses + script.mAuxOutputBuses
                                        : 1 + script.mAuxInputBuses;
        return direction == kInput ? script.mEventInputBuses : script.mEventOutputBuses;
    }
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection direction, int32 index,
                                  BusInfo& info) override
    {
        if (index < 0 || index >= getBusCount(type, direction))
            return kInvalidArgument;
        info = {};
        info.mediaType = type;
        info.direction = direction;
        const FakeVst3Script& script = Control().mScript;
        // Main buses take the low indices. With two main outputs and one auxiliary output, indices
        // 0 and 1 are main and 2 is auxiliary.
        const int mainBuses = direction == kOutput ? script.mOutputBuses : 1;
        const bool aux = type == kAudio && index >= mainBuses;
        // mOutputBusChannels shapes main audio outputs only; inputs and auxiliary buses keep two
        // channels. For an event bus the count means event channels, hence 16.
        info.channelCount =
            type == kAudio ? (direction == kOutput && !aux ? script.mOutputBusChannels : 2) : 16;
        info.busType = aux ? kAux : kMain;
        info.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API activateBus(MediaType type, BusDirection direction, int32 index,
                                   TBool state) override
    {
        // Media type and direction appear as numbers: "component activateBus 0 1 0 1" is the audio
        // output bus 0 being switched on.
        Control().Write("component activateBus " + std::to_string(type) + " " +
                        std::to_string(direction) + " " + std::to_string(index) + " " +
                        std::to_string(state));
        return kResultOk;
    }
    tresult PLUGIN_API setActive(TBool state) override
    {
        Control().Write("component setActive " + std::to_string(state));
        return kResultOk;
    }
    // Overrides the state call of both IComponent and ControllerPart, so a single object never
    // fills mReceivedControllerState.
    tresult PLUGIN_API setState(IBStream* state) override
    {
        Control().Write("component setState");
        if (Control().mScript.mRefuseSetState)
            return kResultFalse;
        Control().mReceivedComponentState = ReadAll(state);
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        Control().Write("component getState");
        if (Control().mScript.mRefuseGetState)
            return kResultFalse;
        const tresult result = WriteAll(state, Control().mScript.mComponentState);
        return Control().mScript.mWriteStateThenRefuse ? kResultFalse : result;
    }

    // IEditController's state calls share their names with IComponent's: the single object
    // answers both with the component's behaviour above.

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*,
                                          int32) override
    {
        // Each proposed arrangement is refused and none is reported below, so a host has to work
        // with the channel counts from getBusInfo.
        return kResultFalse;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection, int32, SpeakerArrangement&) override
    {
        return kResultFalse;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override
    {
        // Only 32-bit samples are accepted, because process reads and writes channelBuffers32
        // alone.
        return size == kSample32 ? kResultTrue : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
    {
        // The rate is cut to a whole number for the journal, giving lines such as "component
        // setupProcessing 48000 512".
        Control().Write("component setupProcessing " +
                        std::to_string(static_cast<int>(setup.sampleRate)) + " " +
                        std::to_string(setup.maxSamplesPerBlock));
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(TBool state) override
    {
        Control().Write("component setProcessing " + std::to_string(state));
        return kResultOk;
    }
    tresult PLUGIN_API process(ProcessData& data) override
    {
        FakeVst3Control& control = Control();
        // Output bus 0 carries the scripted value and later buses a fixed 0.5, so a test can tell
        // from the samples which bus the host picked up. A call with no buses or no frames writes
        // nothing here.
        for (int32 bus = 0; bus < data.numOutputs; ++bus)
            for (int32 channel = 0; channel < data.outputs[bus].numChannels; ++channel)
                for (int32 frame = 0; frame < data.numSamples; ++frame)
                    data.outputs[bus].channelBuffers32[channel][frame] =
                        bus == 0 ? control.mScript.mOutputValue : 0.5f;
        // The position of a point in its list serves as its sample offset: {7, {0.1, 0.9}} sends
        // 0.1 at offset 0 and 0.9 at offset 1 for parameter 7. If the host gives no queue for an
        // id, its points are dropped.
        if (data.outputParameterChanges != nullptr)
            for (const auto& [id, points] : control.mScript.mOutputPoints)
            {
                int32 index = 0;
                IParamValueQueue* queue = data.outputParameterChanges->addParameterData(id, index);
                for (size_t p = 0; queue != nullptr && p < points.size(); ++p)
                    queue->addPoint(static_cast<int32>(p), points[p], index);
            }
        if (control.mScript.mRestartFlagsInProcess != 0 && control.mHandler != nullptr)
        {
            // The flags are cleared before the handler is called, so the request is made once,
            // even if the host calls process again from inside restartComponent.
            const int flags = control.mScript.mRestartFlagsInProcess;
            control.mScript.mRestartFlagsInProcess = 0;
            control.mHandler->restartComponent(flags);
        }
        // The scripted throws come after the outputs are filled but before the call is counted or
        // recorded. The second throws a plain int, which a host catching only std::exception would
        // not catch.
        if (control.mScript.mThrowInProcess)
            throw std::runtime_error("scripted failure");
        if (control.mScript.mThrowOtherInProcess != 0)
            throw control.mScript.mThrowOtherInProcess;
        ++control.mProcessCount;
        // The count goes up with recording off as well. Returning here avoids the vectors below,
        // which allocate.
        if (!control.mScript.mRecordProcess)
            return kResultOk;
        std::vector<std::pair<uint32, double>> changes;
        if (data.inputParameterChanges != nullptr)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i)
            {
                IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0.0;
                // Only the last point of each queue is kept: points 0.1 at offset 0 and 0.7 at
                // offset 32 are recorded as 0.7. Empty queues leave no entry.
                if (queue != nullptr && queue->getPointCount() > 0 &&
                    queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                    changes.emplace_back(queue->getParameterId(), value);
            }
        std::vector<Event> events;
        if (data.inputEvents != nullptr)
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i)
            {
                Event event = {};
                if (data.inputEvents->getEvent(i, event) == kResultOk)
                    events.push_back(event);
            }
        // The three record lists grow together, one entry each per recorded call, so the same
        // index in all of them means the same process call.
        control.mProcessedChanges.push_back(std::move(changes));
        control.mProcessedEvents.push_back(std::move(events));
        FakeProcessRecord record;
        record.mHasInputEvents = data.inputEvents != nullptr;
        record.mHasOutputEvents = data.outputEvents != nullptr;
        for (int32 bus = 0; bus < data.numInputs; ++bus)
        {
            record.mInputSilence.push_back(data.inputs[bus].silenceFlags);
            // The channel pointers are copied, not the samples, so a test can check which buffers
            // the host passed but should not read audio through them later.
            record.mInputChannels.emplace_back(data.inputs[bus].channelBuffers32,
                                               data.inputs[bus].channelBuffers32 +
                                                   data.inputs[bus].numChannels);
        }
        for (int32 bus = 0; bus < data.numOutputs; ++bus)
            record.mOutputChannels.emplace_back(data.outputs[bus].channelBuffers32,
                                                data.outputs[bus].channelBuffers32 +
                                                    data.outputs[bus].numChannels);
        record.mHasContext = data.processContext != nullptr;
        // Copied by value, since the host may reuse its context for the next block. Without one,
        // mContext stays zeroed and mHasContext tells the difference.
        if (data.processContext != nullptr)
            record.mContext = *data.processContext;
        control.mProcessed.push_back(std::move(record));
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponent)
        QUERY_INTERFACE(iid, obj, IPluginBase::iid, IComponent)
        QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
        QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
        QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
        if (Control().mScript.mSingleObject)
        {
            QUERY_INTERFACE(iid, obj, IEditController::iid, IEditController)
            if (!Control().mScript.mNoMidiMapping)
                QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

private:
    int32 __funknownRefCount;
};
IMPLEMENT_REFCOUNT(FakeComponent)

class FakeFactory : public IPluginFactory
{
public:
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
    {
        *info = PFactoryInfo(Control().mScript.mVendor.c_str(), "", "", PFactoryInfo::kNoFlags);
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override
    {
        // The controller has index 0, so a count of 1 leaves both audio classes out of a host's
        // enumeration.
        return Control().mScript.mNoAudioModuleClass ? 1 : 3;
    }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        // The controller comes first, so a host that takes the first class without checking its
        // category ends up with the wrong one.
        switch (index)
        {
        case 0:
            *info = PClassInfo(kControllerClass, PClassInfo::kManyInstances,
                               "Component Controller Class", "Fake Instrument");
            return kResultOk;
        case 1:
            *info = PClassInfo(kComponentClass, PClassInfo::kManyInstances, "Audio Module Class",
                               "Fake Instrument");
            return kResultOk;
        case 2:
            *info = PClassInfo(kSecondClass, PClassInfo::kManyInstances, "Audio Module Class",
                               "Second Instrument");
            return kResultOk;
        default:
            return kInvalidArgument;
        }
    }
    virtual ~FakeFactory() = default;

    tresult PLUGIN_API createInstance(FIDString cid, FIDString interfaceId, void** obj) override
    {
        *obj = nullptr;
        FUnknown* object = nullptr;
        // Class ids are 16 raw bytes, not text, hence memcmp. Both audio classes build the same
        // FakeComponent and differ only in the id and name they are listed under.
        if (std::memcmp(cid, kComponentClass, sizeof(TUID)) == 0 ||
            std::memcmp(cid, kSecondClass, sizeof(TUID)) == 0)
            object = static_cast<IComponent*>(new FakeComponent);
        else if (std::memcmp(cid, kControllerClass, sizeof(TUID)) == 0)
            object = static_cast<IEditController*>(new FakeController);
        if (object == nullptr)
            return kInvalidArgument;
        TUID queried;
        std::memcpy(queried, interfaceId, sizeof(TUID));
        // A successful query adds the host's reference, and the release then gives up the one from
        // construction, leaving exactly one. If the interface is unknown, that release destroys
        // the object and obj stays null.
        const tresult result = object->queryInterface(queried, obj);
        object->release();
        return result;
    }

    tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override
    {
        QUERY_INTERFACE(queried, obj, FUnknown::iid, IPluginFactory)
        QUERY_INTERFACE(queried, obj, IPluginFactory::iid, IPluginFactory)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mReferences; }
    uint32 PLUGIN_API release() override
    {
        // The remaining count is kept in a local because mReferences no longer exists after delete
        // this.
        const uint32 left = --mReferences;
        if (left == 0)
        {
            Control().Write("factory destroyed");
            delete this;
        }
        return left;
    }

private:
    // Starts at one for the caller of MakeFakeVst3Factory, who therefore releases without a prior
    // addRef.
    std::atomic<uint32> mReferences{1};
};

}  // namespace

// Assigns in place, so a pointer obtained from FakeVst3GetControl stays valid. mLiveObjects
// returns to zero as well, so objects still alive would later take it below zero.
void FakeVst3Control::Reset()
{
    *this = FakeVst3Control();
}

namespace {

// The mutex lives outside FakeVst3Control because a mutex cannot be assigned, and as a member it
// would rule out the assignment in Reset.
std::mutex& JournalLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

void FakeVst3Control::Write(const std::string& line)
{
    std::lock_guard<std::mutex> lock(JournalLock());
    mJournal.push_back(line);
}

// Matches whole lines only: "component setActive" does not find "component setActive 1"; Lines is
// the search by prefix.
bool FakeVst3Control::Contains(const std::string& line) const
{
    std::lock_guard<std::mutex> lock(JournalLock());
    for (const std::string& entry : mJournal)
        if (entry == line)
            return true;
    return false;
}

std::vector<std::string> FakeVst3Control::Lines(const std::string& prefix) const
{
    std::vector<std::string> lines;
    // An entry shorter than the prefix does not match, and an empty prefix returns the whole
    // journal.
    for (const std::string& entry : mJournal)
        if (entry.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(entry);
    return lines;
}

FakeVst3Control& GetFakeVst3Control()
{
    // Built on first use, so it is ready however early in loading the first call comes.
    static FakeVst3Control control;
    return control;
}

IPluginFactory* MakeFakeVst3Factory()
{
    return new FakeFactory;
}

}  // namespace TarnixTest

// C linkage keeps the exported name unmangled, so a test can look it up with dlsym. The control
// belongs to the module, so the pointer must not be used after the module is unloaded.
extern "C" TarnixTest::FakeVst3Control* FakeVst3GetControl()
{
    return &TarnixTest::GetFakeVst3Control();
}
