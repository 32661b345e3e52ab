// The AudioEffect base as a host meets it: bus declaration and queries, the speaker-arrangement
// exchange (a refusal keeps every bus as it was), the processing set-up, the audio queries'
// defaults, and buses released by terminate and declared again by a second initialize.
#include "sdkhelpers/AudioEffect.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The smallest concrete effect, with three buses that differ in kind, direction or type so that
// the queries can tell them apart. They are added in initialize, which lets a second initialize
// bring them back after terminate.
class TwoBusEffect : public AudioEffect
{
public:
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult result = AudioEffect::initialize(context);
        // Auxiliary and without the default-active flag, unlike the output below, which takes its
        // type and flags from the default arguments.
        addAudioInput(STR16("Side In"), SpeakerArr::kMono, kAux, 0);
        addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
        addEventInput(STR16("Midi In"), 0);
        return result;
    }
    tresult PLUGIN_API process(ProcessData&) override { return kResultOk; }
};

// Each test gets its own initialized effect, so a changed arrangement or set-up does not carry
// over to the next test.
class AudioEffectTest : public ::testing::Test
{
protected:
    AudioEffectTest() : mEffect(new TwoBusEffect())
    {
        EXPECT_EQ(mEffect->initialize(nullptr), kResultOk);
    }
    ~AudioEffectTest() override
    {
        mEffect->terminate();
        // The effect is reference-counted, so the fixture gives up its reference instead of
        // deleting the object.
        mEffect->release();
    }

    SpeakerArrangement Arrangement(BusDirection dir, int32 index)
    {
        // Starting from 0 gives a failed query a defined result besides the failed expectation.
        SpeakerArrangement arrangement = 0;
        EXPECT_EQ(mEffect->getBusArrangement(dir, index, arrangement), kResultTrue);
        return arrangement;
    }

    TwoBusEffect* mEffect;
};

}  // namespace

TEST_F(AudioEffectTest, AnswersAsAnAudioProcessorComponentOnly)
{
    for (const FUID* iid : {&IAudioProcessor::iid, &IComponent::iid, &IPluginBase::iid,
                            &IConnectionPoint::iid, &FUnknown::iid})
    {
        void* object = nullptr;
        // An assertion, because the release below needs a pointer that was really handed out.
        ASSERT_EQ(mEffect->queryInterface(iid->toTUID(), &object), kResultOk);
        EXPECT_NE(object, nullptr);
        // Each successful query adds a reference; left unreleased, it would keep the effect alive
        // past the fixture's own release.
        static_cast<FUnknown*>(object)->release();
    }
    void* object = nullptr;
    EXPECT_EQ(mEffect->queryInterface(IEditController::iid.toTUID(), &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST_F(AudioEffectTest, DeclaredBusesAreWhatTheHostSees)
{
    EXPECT_EQ(mEffect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(mEffect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(mEffect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(mEffect->getBusCount(kEvent, kOutput), 0);

    BusInfo info = {};
    ASSERT_EQ(mEffect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.name)), u"Stereo Out");
    ASSERT_EQ(mEffect->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.busType, kAux);
    EXPECT_EQ(info.channelCount, 1);
    ASSERT_EQ(mEffect->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    // Matches the channel count of 0 given to addEventInput.
    EXPECT_EQ(info.channelCount, 0);

    EXPECT_NE(mEffect->getAudioOutput(0), nullptr);
    // With one output, index 1 is the first past the end; it and the negative index below both
    // have to yield null.
    EXPECT_EQ(mEffect->getAudioOutput(1), nullptr);
    EXPECT_EQ(mEffect->getEventInput(-1), nullptr);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(mEffect->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
}

TEST_F(AudioEffectTest, ArrangementsAreTakenWholeOrNotAtAll)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement empty = SpeakerArr::kEmpty;
    SpeakerArrangement surround = SpeakerArr::k51;

    // Both sides move away from the declared mono and stereo, so a refusal that fell back to the
    // declared arrangements would show below as well.
    EXPECT_EQ(mEffect->setBusArrangements(&stereo, 1, &surround, 1), kResultTrue);
    EXPECT_EQ(Arrangement(kInput, 0), stereo);
    EXPECT_EQ(Arrangement(kOutput, 0), surround);

    struct Case
    {
        const char* what;
        SpeakerArrangement* inputs;
        int32 numIns;
        SpeakerArrangement* outputs;
        int32 numOuts;
    };
    // Each row breaks one rule. The valid values beside it differ from the stereo input and 5.1
    // output now in force, so a half-applied call would be noticed. The last row claims two
    // outputs but points at a single value, so the count has to be refused before a second element
    // is read.
    const Case refused[] = {
        {"an empty output", &mono, 1, &empty, 1},
        {"an empty input", &empty, 1, &stereo, 1},
        {"too few inputs", nullptr, 0, &stereo, 1},
        {"too many outputs", &mono, 1, &stereo, 2},
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ(mEffect->setBusArrangements(c.inputs, c.numIns, c.outputs, c.numOuts),
                  kResultFalse)
            << c.what;
        EXPECT_EQ(Arrangement(kInput, 0), stereo) << c.what;
        EXPECT_EQ(Arrangement(kOutput, 0), surround) << c.what;
    }
}

TEST_F(AudioEffectTest, SetupIsKeptOnlyWhenItCanBeHonoured)
{
    EXPECT_EQ(mEffect->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(mEffect->canProcessSampleSize(kSample64), kResultFalse);

    ProcessSetup setup = {kRealtime, kSample32, 256, 96000.0};
    ASSERT_EQ(mEffect->setupProcessing(setup), kResultOk);
    EXPECT_EQ(mEffect->getProcessSetup().sampleRate, 96000.0);
    EXPECT_EQ(mEffect->getProcessSetup().maxSamplesPerBlock, 256);

    // One field is wrong in each: the sample size here, the rate in the next. Both rates differ
    // from the 96000 already kept, so an overwritten set-up would show in the last comparison.
    ProcessSetup doubles = {kRealtime, kSample64, 512, 48000.0};
    ProcessSetup noRate = {kRealtime, kSample32, 512, 0.0};
    EXPECT_EQ(mEffect->setupProcessing(doubles), kResultFalse);
    EXPECT_EQ(mEffect->setupProcessing(noRate), kResultFalse);
    EXPECT_EQ(mEffect->getProcessSetup().sampleRate, 96000.0) << "a refused set-up keeps the last";

    EXPECT_EQ(mEffect->setProcessing(true), kResultOk);
    EXPECT_EQ(mEffect->setProcessing(false), kResultOk);
    EXPECT_EQ(mEffect->getLatencySamples(), 0u);
    EXPECT_EQ(mEffect->getTailSamples(), kNoTail);
}

TEST_F(AudioEffectTest, TerminateReleasesBusesAndInitializeDeclaresThemAgain)
{
    ASSERT_EQ(mEffect->terminate(), kResultOk);
    EXPECT_EQ(mEffect->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(mEffect->getBusCount(kEvent, kInput), 0);
    // This also balances the terminate that the fixture's destructor calls afterwards.
    ASSERT_EQ(mEffect->initialize(nullptr), kResultOk);
    // A count of 2 here would mean that the buses of the first initialize had survived.
    EXPECT_EQ(mEffect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(mEffect->getBusCount(kAudio, kInput), 1);
}
