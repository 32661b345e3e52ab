/*
 * Renders one sine voice into a stereo bus and keeps its level as the component state. For each
 * block, process takes the parameter changes first, so one level holds for the whole block, then
 * walks samples and events together. ApplyEvent turns notes into mNote and mPhaseStep, which the
 * sample loop reads; mNote at -1 means silence. The step is computed from processSetup.sampleRate
 * when a note starts, so the processing set-up has to be in place before notes arrive.
 */
#include "TestSynthProcessor.h"

#include "TestSynthIds.h"

#include "wrapperlib/Constants/PluginClassIds.h"
#include "wrapperlib/VST3/PluginEntry.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <atomic>
#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace TarnixTest {

namespace {
std::atomic<int> gLiveProcessors{0};
constexpr double kTwoPi = 6.283185307179586476925286766559;
}  // namespace

TestSynthProcessor::TestSynthProcessor() : mLevel(kDefaultLevel)
{
    setControllerClass(Meridane::WrapperLib::kVst3ControllerUID);
    ++gLiveProcessors;
}

TestSynthProcessor::~TestSynthProcessor()
{
    --gLiveProcessors;
}

int TestSynthProcessor::GetLiveCount()
{
    return gLiveProcessors;
}

FUnknown* TestSynthProcessor::createInstance(void*)
{
    return Meridane::WrapperLib::CreateInstanceOrLog<TestSynthProcessor, IAudioProcessor>(
        "parameters", "could not create instance of processor\n");
}

tresult PLUGIN_API TestSynthProcessor::initialize(FUnknown* context)
{
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
    addEventInput(STR16("Midi In"), 0);
    return kResultOk;
}

tresult PLUGIN_API TestSynthProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                          SpeakerArrangement* outputs,
                                                          int32 numOuts)
{
    // The counts are tested before outputs[0] is read, so a call with no outputs never touches the
    // array.
    if (numIns != 0 || numOuts != 1 || outputs[0] != SpeakerArr::kStereo)
        return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API TestSynthProcessor::setActive(TBool state)
{
    if (!state)
    {
        // A note still held here would otherwise sound again at the next activation.
        mNote = -1;
        mPhase = 0.0;
    }
    return AudioEffect::setActive(state);
}

void TestSynthProcessor::ApplyParameterChanges(IParameterChanges* changes)
{
    if (changes == nullptr)
        return;
    for (int32 i = 0; i < changes->getParameterCount(); ++i)
    {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr || queue->getParameterId() != kLevelParamId ||
            queue->getPointCount() < 1)
            continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        // Only the last point counts and its offset is dropped: points of 0.2 at sample 0 and 0.8
        // at sample 100 give 0.8 from the first sample on.
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            mLevel = value;
    }
}

void TestSynthProcessor::ApplyEvent(const Event& event)
{
    if (event.type == Event::kNoteOnEvent)
    {
        // A new note replaces the held one without resetting mPhase, so the wave carries on
        // without a jump.
        mNote = event.noteOn.pitch;
        // Twelve notes double the frequency: note 81 gives 440 * 2^1 = 880 Hz, a step of about
        // 0.125 radians at 44100 Hz.
        const double frequency = 440.0 * std::pow(2.0, (mNote - 69) / 12.0);
        mPhaseStep = kTwoPi * frequency / processSetup.sampleRate;
    }
    else if (event.type == Event::kNoteOffEvent && event.noteOff.pitch == mNote)
    {
        // Only the sounding note can be released: after 60 then 64, a note-off for 60 changes
        // nothing.
        mNote = -1;
    }
}

tresult PLUGIN_API TestSynthProcessor::process(ProcessData& data)
{
    ApplyParameterChanges(data.inputParameterChanges);
    if (data.numSamples <= 0)
        return kResultOk;  // a flush of parameter changes
    if (data.numOutputs < 1 || data.outputs[0].numChannels < 2)
        return kResultFalse;
    float* left = data.outputs[0].channelBuffers32[0];
    float* right = data.outputs[0].channelBuffers32[1];
    IEventList* events = data.inputEvents;
    const int32 eventCount = events != nullptr ? events->getEventCount() : 0;
    int32 nextEvent = 0;
    Event event = {};
    bool sounded = false;
    for (int32 i = 0; i < data.numSamples; ++i)
    {
        // An event that lies ahead ends this loop and is fetched again at the next sample, so the
        // list has to be in offset order.
        while (nextEvent < eventCount && events->getEvent(nextEvent, event) == kResultOk &&
               event.sampleOffset <= i)
        {
            ApplyEvent(event);
            ++nextEvent;
        }
        float sample = 0.0f;
        if (mNote >= 0)
        {
            sample = static_cast<float>(mLevel * std::sin(mPhase));
            mPhase = std::fmod(mPhase + mPhaseStep, kTwoPi);
            sounded = true;
        }
        left[i] = sample;
        right[i] = sample;
    }
    // Events at or past the block's end still take effect for the next block; a note-off dropped
    // here would leave its note sounding.
    while (nextEvent < eventCount && events->getEvent(nextEvent++, event) == kResultOk)
        ApplyEvent(event);
    // One bit per channel, so 3 marks both as silent.
    data.outputs[0].silenceFlags = sounded ? 0 : 3;
    return kResultOk;
}

tresult PLUGIN_API TestSynthProcessor::getState(IBStream* state)
{
    return WriteLevelState(state, mLevel) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API TestSynthProcessor::setState(IBStream* state)
{
    return ReadLevelState(state, mLevel) ? kResultOk : kResultFalse;
}

}  // namespace TarnixTest
