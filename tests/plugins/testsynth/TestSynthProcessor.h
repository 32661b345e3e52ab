#pragma once
// A minimal instrument for testing the plug-in's outer face (factory, bundle, VST2 wrapper,
// headless host) without the engine: one sine voice at the pitch of the last note held
// (note 69 = 440 Hz), scaled by the "Level" parameter. It declares the product's buses
// ("Stereo Out", "Midi In"), names the product's controller class, keeps the level as its
// state and flushes parameter changes in blocks of zero frames.
//
// Registered under the product's class records by the test bundle and by in-process tests.

#include "sdkhelpers/AudioEffect.h"

#include "pluginterfaces/vst/ivstevents.h"

namespace TarnixTest {

class TestSynthProcessor : public Steinberg::Vst::AudioEffect
{
public:
    TestSynthProcessor();

    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;

    // Live count of processors of this class in the module (the headless host's leak check).
    static int GetLiveCount();
    ~TestSynthProcessor() override;

private:
    void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    void ApplyEvent(const Steinberg::Vst::Event& event);

    double mLevel;
    double mPhase = 0.0;
    double mPhaseStep = 0.0;
    int mNote = -1;
};

}  // namespace TarnixTest
