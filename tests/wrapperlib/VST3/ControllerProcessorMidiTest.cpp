// The edit controller and the audio processor connected as a host connects them: host
// automation reaches the processor's engine, and a MIDI controller learned on the controller
// moves the same parameter by the same amount on both sides when the host delivers the MIDI CC
// helper to each (range, relative steps).

#include "wrapperlib/VST3/ProcessorRig.h"

#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/VST3/JuceTestMessageThread.h"

#include <juce_events/juce_events.h>

using Meridane::WrapperLib::BaseController;
using Meridane::WrapperLib::ParamID;
using Meridane::WrapperLib::ParamValue;
using TarnixTest::ProcessorTest;

namespace {

class ControllerProcessorMidiTest : public ProcessorTest
{
protected:
    ControllerProcessorMidiTest()
    {
        Start();
        // The controller's collaborators are the stand-ins; this thread is its message thread.
        mController =
            Steinberg::owned(new BaseController(Meridane::WrapperLib::ControllerServices(),
                                                TarnixTest::kTestProduct));
        mController->SetMessageThread(std::make_shared<TarnixTest::JuceTestMessageThread>());
        EXPECT_EQ(mController->initialize(&mHostContext), Steinberg::kResultOk);
        mController->connect(mProcessor);
        mProcessor->connect(mController);
        mFirst = mController->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    }
    ~ControllerProcessorMidiTest() override
    {
        mProcessor->disconnect(mController);
        mController->disconnect(mProcessor);
        mController->terminate();
        mController = nullptr;
    }

    // The host moves a parameter: the controller hears it through setParamNormalized, the
    // processor in its next block.
    void HostMoves(ParamID inId, double inValue)
    {
        EXPECT_EQ(mController->setParamNormalized(inId, inValue), Steinberg::kResultOk);
        mHost.Changes().AddPoint(inId, 0, inValue);
        Play();
    }
    ParamID Helper(int inCC, int inChannel) const
    {
        return static_cast<ParamID>(mFirst + inChannel * 130 + inCC);
    }
    float OnController(ParamID inId)
    {
        return mController->GetParamFloatValue(static_cast<int32_t>(inId));
    }
    float OnProcessor(ParamID inId)
    {
        return mProcessor->GetParamFloatValue(static_cast<int32_t>(inId));
    }
    float OnEngine()
    {
        const TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
        for (auto change = engine.mParamChangesIn.rbegin(); change != engine.mParamChangesIn.rend();
             ++change)
            if (change->mId == TarnixTest::kEngineCutoff)
                return change->mValue;
        return -1.0f;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Steinberg::IPtr<BaseController> mController;
    int32_t mFirst = -1;
};

TEST_F(ControllerProcessorMidiTest, AutomationAndLearnedControllersMoveBothSidesAlike)
{
    const ParamID cutoff = Id("Cutoff");
    HostMoves(cutoff, 0.8);
    EXPECT_FLOAT_EQ(OnController(cutoff), 0.8f);
    EXPECT_FLOAT_EQ(OnProcessor(cutoff), 0.8f);
    EXPECT_FLOAT_EQ(OnEngine(), 0.8f);

    // Learning controller 20 of channel 3 on the controller reaches the processor's table.
    ParamValue on;
    on.SetFloat(1.0f);
    mController->SetParamFromX(2, BaseController::kParamIdMidiAssign, on);
    mController->SetLastSelectedParameterId(static_cast<int32_t>(cutoff), false, nullptr);
    HostMoves(Helper(20, 3), 0.3);
    int cc = -1, channel = -1;
    EXPECT_EQ(mProcessor->FindControllerForParam(static_cast<int>(cutoff), cc, channel),
              static_cast<int>(cutoff));
    EXPECT_EQ(cc, 20);
    EXPECT_EQ(channel, 3);
    EXPECT_FLOAT_EQ(OnController(cutoff), 0.3f);
    EXPECT_FLOAT_EQ(OnProcessor(cutoff), 0.3f);
    EXPECT_FLOAT_EQ(OnEngine(), 0.3f);

    // The controller turns relative: both step up from where they are.
    ParamValue off;
    off.SetFloat(0.0f);
    mController->SetParamFromX(2, BaseController::kParamIdMidiAssign, off);
    mController->AssignController(true, 20, 3);
    HostMoves(Helper(20, 3), 74.0 / 127.0);
    EXPECT_NEAR(OnController(cutoff), 0.3f + 10.0f / 127.0f, 1e-6f);
    EXPECT_NEAR(OnProcessor(cutoff), OnController(cutoff), 1e-6f);
    EXPECT_NEAR(OnEngine(), OnController(cutoff), 1e-6f);

    // Automation of a learned parameter: both follow the host.
    HostMoves(cutoff, 0.1);
    EXPECT_FLOAT_EQ(OnController(cutoff), 0.1f);
    EXPECT_FLOAT_EQ(OnProcessor(cutoff), 0.1f);
}

}  // namespace
