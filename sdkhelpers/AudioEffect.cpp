/*
 * Implements the host-facing half of an audio processor over the four bus lists inherited from
 * Component. The add calls append buses during initialisation, and the index getters read the same
 * lists back through one bounds-checked helper, so a bad index gives null whichever list is asked.
 * A set-up from the host is vetted by canProcessSampleSize before it lands in processSetup, which
 * starts with usable values so that it can be read before the host's first set-up.
 */
#include "sdkhelpers/AudioEffect.h"

namespace Steinberg {
namespace Vst {

namespace {

template <typename BusType>
BusType* BusAt(BusList& list, int32 index)
{
    if (index < 0 || index >= static_cast<int32>(list.size()))
        return nullptr;
    // FCast is the SDK's checked cast: it gives null when the bus is of another class, so null
    // covers both a bad index and a wrong type.
    return FCast<BusType>(list.at(static_cast<size_t>(index)).get());
}

}  // namespace

AudioEffect::AudioEffect()
{
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                                     BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    // The false makes the IPtr adopt the reference that new created; adding another would leave
    // the count at 2 and the bus would outlive its list. The returned pointer is not counted.
    audioInputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                                      BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    audioOutputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                     int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventInputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType busType,
                                      int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventOutputs.push_back(IPtr<Bus>(bus, false));
    return bus;
}

AudioBus* AudioEffect::getAudioInput(int32 index)
{
    return BusAt<AudioBus>(audioInputs, index);
}

AudioBus* AudioEffect::getAudioOutput(int32 index)
{
    return BusAt<AudioBus>(audioOutputs, index);
}

EventBus* AudioEffect::getEventInput(int32 index)
{
    return BusAt<EventBus>(eventInputs, index);
}

EventBus* AudioEffect::getEventOutput(int32 index)
{
    return BusAt<EventBus>(eventOutputs, index);
}

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
    // With one input and one output declared, a proposal of two inputs and one output is refused
    // here, so the loops below never index past a list.
    if (numIns != static_cast<int32>(audioInputs.size()) ||
        numOuts != static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    // A null array is accepted when its count is 0, as for an instrument without audio inputs.
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;
    // Everything is checked before anything is changed, so a refusal keeps the old layout.
    for (int32 i = 0; i < numIns; ++i)
        if (SpeakerArr::getChannelCount(inputs[i]) < 1)
            return kResultFalse;
    for (int32 i = 0; i < numOuts; ++i)
        if (SpeakerArr::getChannelCount(outputs[i]) < 1)
            return kResultFalse;
    for (int32 i = 0; i < numIns; ++i)
        getAudioInput(i)->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        getAudioOutput(i)->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index,
                                                  SpeakerArrangement& arrangement)
{
    AudioBus* bus = dir == kInput ? getAudioInput(index) : getAudioOutput(index);
    if (bus == nullptr)
        return kInvalidArgument;
    arrangement = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API AudioEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // The call is virtual, so a derived class that accepts 64-bit samples there has them accepted
    // here too.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    // Written as a negation so that a NaN rate is refused too; a maximum block of 0 passes, a
    // negative one does not.
    if (!(setup.sampleRate > 0.0) || setup.maxSamplesPerBlock < 0)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing(TBool /*state*/)
{
    return kResultOk;
}

uint32 PLUGIN_API AudioEffect::getTailSamples()
{
    return kNoTail;
}

}  // namespace Vst
}  // namespace Steinberg
