// What the wrapper's VST3 host context does for the scripted plug-in (tests/fakes) that the
// other wrapper tests leave out: the MIDI controller map rebuilt when the plug-in announces a
// new assignment, the buses of both directions (main, auxiliary, event), restart requests,
// output changes point by point, the two state halves whatever the plug-in answers, the
// transport in the process context, the host-context answers, the real 50 ms timer, and an
// assertion of the host's log that must not throw into the host.
#include "AaxTestHost.h"
#include "ScriptedPluginFixture.h"
#include "fakes/FakeVst3Plugin.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

using namespace Aax;
using namespace TarnixTest;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Drives the wrapper through an AAX-style host instance and checks what reached the scripted VST3
// plug-in behind it. The two ends meet in mControl: a test writes the script there, creates an
// instance, renders, then reads back the journal of calls and the records of the process calls. A
// script entry read during setup has to be in place before the instance is built, and one changed
// later takes effect once the plug-in announces the change. Work handed over from a render call
// needs a timer tick before its result can be checked.
constexpr AAX_CTypeID kChunkId = FourCharCode('T', 'R', 'X', '3');

class HostContextWrapperTest : public ScriptedPluginFixture
{
protected:
    // The last point the last process call received for that id; -1 when none.
    double Processed(uint32 inId) const
    {
        // Reads the newest record, so at least one render call must have reached the plug-in;
        // back() on an empty list is undefined.
        for (const auto& [id, value] : mControl->mProcessedChanges.back())
            if (id == inId)
                return value;
        // Normalized values lie between 0 and 1, so -1 cannot be mistaken for a point that was
        // received.
        return -1.0;
    }
    static float Peak(const std::vector<float>& inChannel)
    {
        // Starting from zero makes an empty channel count as silent, and the absolute value lets a
        // negative swing count as much as a positive one.
        float peak = 0.0f;
        for (float sample : inChannel)
            peak = std::max(peak, std::abs(sample));
        return peak;
    }
    // The timer's hand-over, fired by the host's GUI as a host does.
    static void FireTimer(AaxTestInstance& ioInstance)
    {
        // The container keeps its NULL type and null native pointer, so the GUI gets a view
        // without a real window. It is attached before the wakeup and detached afterwards, which
        // leaves the instance ready for another call.
        static FakeViewContainer none;
        ioInstance.Gui().SetViewContainer(&none);
        ioInstance.Gui().TimerWakeup();
        ioInstance.Gui().SetViewContainer(nullptr);
    }
};

}  // namespace

TEST_F(HostContextWrapperTest, AChangedMidiChannelMovesTheControllersToTheNewChannel)
{
    mControl->mScript.mMidiChannelParam = 0;  // parameter 0 selects the channel; 0 is channel 0
    AaxTestInstance instance;
    // Controller 20 is id 1020 on channel 0 and 1000 + 5 * 200 + 20 = 2020 on channel 5.
    const auto play = [&instance] {
        // Sends the same controller on both channels every time, so one block shows the route that
        // works and the one that does not. Status 0xB0 is a control change on channel 0, 0xB5 on
        // channel 5, and data 127 becomes 1.0.
        instance.mMidiInput.mPackets = {MidiPacket(0, 0xB0, 20, 127), MidiPacket(1, 0xB5, 20, 127)};
        instance.Render(64);
    };
    play();
    EXPECT_NEAR(Processed(1020), 1.0, 1e-6);
    EXPECT_EQ(Processed(2020), -1.0);

    // The product's way: the channel parameter changes, the plug-in announces new assignments.
    instance.Parameters().UpdateParameterNormalizedValue("0", 5.0 / 15.0,
                                                         AAX_eUpdateSource_Parameter);
    // No timer tick lies between the parameter change and this block, so the new map must already
    // be in use. The value 5/15 picks channel 5, as 16 channels span 15 steps.
    play();
    EXPECT_EQ(Processed(1020), -1.0) << "the old channel no longer reaches its parameter";
    EXPECT_NEAR(Processed(2020), 1.0, 1e-6);
}

TEST_F(HostContextWrapperTest, MainBusesAreActiveAuxiliaryBusesOffAndEachGetsItsChannels)
{
    const struct
    {
        const char* mWhat;
        int mEventInputs;
        int mEventOutputs;
    } cases[] = {{"event buses both ways", 1, 1}, {"no event bus", 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Clears the previous case's script and records before this one is written; without that,
        // the exact comparisons below would also see the earlier calls.
        mControl->Reset();
        FakeVst3Script& script = mControl->mScript;
        script.mOutputBuses = 2;
        script.mAuxOutputBuses = 1;
        script.mAuxInputBuses = 1;
        script.mEventInputBuses = c.mEventInputs;
        script.mEventOutputBuses = c.mEventOutputs;
        // Built after the script is complete, because the bus activations compared next are made
        // during construction. It lives inside the loop, so it is gone before the next case resets
        // the control.
        AaxTestInstance instance;
        // "activateBus <type> <direction> <index> <state>": audio 0, event 1; input 0, output 1.
        std::vector<std::string> expected = {"component activateBus 0 0 0 1",
                                             "component activateBus 0 0 1 0",
                                             "component activateBus 0 1 0 1",
                                             "component activateBus 0 1 1 1",
                                             "component activateBus 0 1 2 0"};
        // Event activations follow all the audio ones, input before output. The vectors are
        // compared whole, so the order of the calls counts as well as their content.
        if (c.mEventInputs > 0)
            expected.push_back("component activateBus 1 0 0 1");
        if (c.mEventOutputs > 0)
            expected.push_back("component activateBus 1 1 0 1");
        EXPECT_EQ(mControl->Lines("component activateBus"), expected);

        instance.mMidiInput.mPackets = {MidiPacket(0, 0x90, 60, 100)};
        instance.Render(64);
        // The 64 frames must arrive as a single process call; the check stops the test here
        // because the lines below index the first record.
        ASSERT_EQ(mControl->mProcessed.size(), 1u);
        const FakeProcessRecord& block = mControl->mProcessed[0];
        // The switched-off auxiliary input is still counted in the process data, which keeps the
        // bus indices the same as those the plug-in declared.
        ASSERT_EQ(block.mInputSilence.size(), 2u);
        EXPECT_EQ(block.mInputSilence[0], 0u);
        EXPECT_EQ(block.mInputSilence[1], ~uint64{0}) << "the inactive input is flagged silent";
        // Compares addresses, not samples: the plug-in must work directly on the host's buffers,
        // without a copy in between.
        EXPECT_EQ(block.mInputChannels[0],
                  (std::vector<float*>{instance.mInputs[0].data(), instance.mInputs[1].data()}));
        ASSERT_EQ(block.mOutputChannels.size(), 3u);
        EXPECT_EQ(block.mOutputChannels[0],
                  (std::vector<float*>{instance.mOutputs[0].data(), instance.mOutputs[1].data()}));
        EXPECT_EQ(block.mOutputChannels[1],
                  (std::vector<float*>{instance.mOutputs[2].data(), instance.mOutputs[3].data()}))
            << "the second main bus takes the next two channels";
        for (float* channel : block.mOutputChannels[2])
            EXPECT_EQ(std::find_if(instance.mOutputs.begin(), instance.mOutputs.end(),
                                   [channel](auto& out) { return out.data() == channel; }),
                      instance.mOutputs.end())
                << "the switched-off auxiliary bus writes none of the host's channels";
        // Render first fills the outputs with 12345, so 0.5 proves that the second bus was
        // written. Channel 4, the first one after the two stereo main buses, must have been
        // cleared to 0 and not just left alone.
        EXPECT_EQ(Peak(instance.mOutputs[2]), 0.5f);
        EXPECT_EQ(Peak(instance.mOutputs[4]), 0.0f);
        EXPECT_EQ(block.mHasInputEvents, c.mEventInputs > 0);
        EXPECT_EQ(block.mHasOutputEvents, c.mEventOutputs > 0);
        EXPECT_EQ(mControl->mProcessedEvents[0].size(), c.mEventInputs > 0 ? 1u : 0u);
    }
}

TEST_F(HostContextWrapperTest, ARestartForNewBusesSetsThemUpAgain)
{
    AaxTestInstance instance;
    instance.Render(64);
    EXPECT_EQ(Peak(instance.mOutputs[2]), 0.0f);
    ASSERT_NE(mControl->mHandler, nullptr);
    // The script changes first, so that the wrapper finds two buses when the restart makes it ask
    // again.
    mControl->mScript.mOutputBuses = 2;
    // This request comes from outside a process call and is carried out without a timer tick: the
    // very next render already has the second bus.
    EXPECT_EQ(mControl->mHandler->restartComponent(kIoChanged), kResultOk);
    instance.Render(64);
    ASSERT_EQ(mControl->mProcessed.back().mOutputChannels.size(), 2u);
    EXPECT_EQ(Peak(instance.mOutputs[2]), 0.5f) << "the new bus plays into the host's channels";
}

TEST_F(HostContextWrapperTest, ARestartAskedFromInsideProcessWaitsForTheNextTimerTick)
{
    mControl->mScript.mMidiChannelParam = 0;
    AaxTestInstance instance;
    // Both requests come from the render call: the buses and the map cannot change under it.
    mControl->mScript.mOutputBuses = 2;
    // Writes the plug-in's value directly instead of going through the host's parameter update, so
    // the restart flag raised in the render call is what announces channel 5.
    mControl->mParamValues[0] = 5.0 / 15.0;
    mControl->mScript.mRestartFlagsInProcess = kIoChanged | kMidiCCAssignmentChanged;
    instance.Render(64);
    // The script already says two buses, but the block that raised the request must still run with
    // the one it began with.
    ASSERT_EQ(mControl->mProcessed.back().mOutputChannels.size(), 1u);
    // The tick does the postponed work for both flags, and the next block shows it: two output
    // buses, and controller 20 of channel 5 arriving as id 2020.
    FireTimer(instance);
    instance.mMidiInput.mPackets = {MidiPacket(0, 0xB5, 20, 127)};
    instance.Render(64);
    EXPECT_EQ(mControl->mProcessed.back().mOutputChannels.size(), 2u);
    EXPECT_EQ(Peak(instance.mOutputs[2]), 0.5f);
    EXPECT_NEAR(Processed(2020), 1.0, 1e-6) << "channel 5's controller 20";
}

TEST_F(HostContextWrapperTest, AnswersWhatThePluginAsksOfItsHost)
{
    AaxTestInstance instance;
    ASSERT_NE(mControl->mHostContext, nullptr);
    FUnknownPtr<IHostApplication> host(mControl->mHostContext);
    ASSERT_TRUE(host);
    String128 name = {};
    EXPECT_EQ(host->getName(name), kResultOk);
    char ascii[128] = {};
    UString(name, 128).toAscii(ascii, sizeof(ascii));
    EXPECT_STREQ(ascii, "Meridane AAX Wrapper");

    const struct
    {
        // Class and interface must match: asking for a message through the attribute list
        // interface, or the reverse, is refused.
        const TUID& mClass;
        const TUID& mInterface;
        tresult mResult;
    } instances[] = {{IMessage::iid, IMessage::iid, kResultOk},
                     {IAttributeList::iid, IAttributeList::iid, kResultOk},
                     {IMessage::iid, IAttributeList::iid, kResultFalse},
                     {IAttributeList::iid, IMessage::iid, kResultFalse}};
    for (const auto& c : instances)
    {
        // createInstance takes its ids as non-const arrays, so the constants are copied into local
        // ones first.
        TUID cid;
        TUID iid;
        std::memcpy(cid, c.mClass, sizeof(TUID));
        std::memcpy(iid, c.mInterface, sizeof(TUID));
        // Starts as a non-null dummy, so a refused call passes the check below only if it sets the
        // pointer to null itself.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(host->createInstance(cid, iid, &object), c.mResult);
        EXPECT_EQ(object != nullptr, c.mResult == kResultOk);
        // A created object comes with a reference that belongs to the caller, so it is given back
        // here.
        if (object != nullptr)
            static_cast<FUnknown*>(object)->release();
    }

    const struct
    {
        // One context object answers for the host application, the component handler and the unit
        // handler; interfaces that belong to other objects are refused with a null pointer.
        const TUID& mId;
        bool mAnswered;
    } faces[] = {{FUnknown::iid, true},          {IHostApplication::iid, true},
                 {IComponentHandler::iid, true}, {IUnitHandler::iid, true},
                 {IConnectionPoint::iid, false}, {IMessage::iid, false}};
    for (const auto& c : faces)
    {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(mControl->mHostContext->queryInterface(c.mId, &object),
                  c.mAnswered ? kResultOk : kNoInterface);
        EXPECT_EQ(object != nullptr, c.mAnswered);
    }

    const struct
    {
        // One handled flag is enough for success: a reload alone is refused, yet reload together
        // with an I/O change is accepted.
        int32 mFlags;
        tresult mResult;
    } restarts[] = {{kReloadComponent, kResultFalse},
                    {kIoChanged, kResultOk},
                    {kReloadComponent | kIoChanged, kResultOk},
                    {kParamValuesChanged, kResultOk},
                    {kLatencyChanged, kResultOk},
                    {kParamTitlesChanged, kResultOk},
                    {kMidiCCAssignmentChanged, kResultOk},
                    {kNoteExpressionChanged, kResultFalse}};
    for (const auto& c : restarts)
        EXPECT_EQ(mControl->mHandler->restartComponent(c.mFlags), c.mResult) << c.mFlags;
}

TEST_F(HostContextWrapperTest, EveryPointOfAnOutputChangeReachesTheController)
{
    // Id 30 comes before id 10 on purpose of the check: the expected list keeps the plug-in's
    // order and is not sorted by id.
    mControl->mScript.mOutputPoints = {{30, {0.1, 0.2, 0.3}}, {10, {0.7}}};
    AaxTestInstance instance;
    instance.Render(64);
    // Drops what setup and the render call wrote, so the list below holds just the calls made by
    // the timer's hand-over.
    mControl->mJournal.clear();
    FireTimer(instance);
    // All three points of parameter 30 must arrive in order; passing on just the last value, 0.3,
    // would fail here.
    EXPECT_EQ(mControl->Lines("controller setParamNormalized"),
              (std::vector<std::string>{"controller setParamNormalized 30 0.100000",
                                        "controller setParamNormalized 30 0.200000",
                                        "controller setParamNormalized 30 0.300000",
                                        "controller setParamNormalized 10 0.700000"}));
}

TEST_F(HostContextWrapperTest, BothStateHalvesAreSentAndKeptWhateverThePluginAnswers)
{
    mControl->mScript.mWriteStateThenRefuse = true;
    AaxTestInstance instance;
    const std::vector<unsigned char> chunk = instance.GetChunk(kChunkId);
    // The size is 68 bytes: four 4-byte fields and 52 more. The check is fatal because the tags
    // are then read at offsets 4 and 12, which a shorter chunk would not have.
    ASSERT_EQ(chunk.size(), 4u + 4u + 4u + 4u + 52u) << "what a failing getState wrote is kept";
    EXPECT_EQ(std::string(chunk.begin() + 4, chunk.begin() + 8), "comp");
    EXPECT_EQ(std::string(chunk.begin() + 12, chunk.begin() + 16), "ctrl");

    mControl->mScript.mRefuseSetState = true;
    mControl->mJournal.clear();
    EXPECT_EQ(instance.SetChunk(kChunkId, chunk), AAX_SUCCESS);
    // The whole journal is compared, so the order is fixed: the component's state, the same state
    // shown to the controller, then the controller's own. SetChunk reports success although the
    // plug-in refuses.
    EXPECT_EQ(mControl->mJournal,
              (std::vector<std::string>{"component setState", "controller setComponentState",
                                        "controller setState"}))
        << "a refused component state still reaches the controller";
}

TEST_F(HostContextWrapperTest, TheTransportFillsTheProcessContext)
{
    const struct
    {
        bool mPlaying;
        int64_t mTicks;
        uint32 mState;
        // Musical time counts quarter notes at 960000 ticks each, so 480000 ticks give 0.5.
        // Playing adds 0x2 to the state; the 0x2600 part is there when stopped too.
        double mMusic;
    } cases[] = {{false, 960000, 0x2600, 1.0}, {true, 480000, 0x2602, 0.5}, {true, 0, 0x2602, 0.0}};
    // A rate other than the default 48000 shows that the value comes from this host. The same
    // instance serves all cases, so later ones also prove that the context is refreshed per block.
    AaxTestInstance instance(44100.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTicks);
        FakeTransport& transport = instance.mTransportNode.mTransport;
        transport.mPlaying = c.mPlaying;
        transport.mTicks = c.mTicks;
        // Tempo and meter differ from the fake transport's defaults of 120 and 4/4, so a context
        // filled with fixed values would not pass.
        transport.mTempo = 133.0;
        transport.mNumerator = 7;
        transport.mDenominator = 8;
        transport.mSamples = 12345;
        instance.Render(64);
        const FakeProcessRecord& block = mControl->mProcessed.back();
        ASSERT_TRUE(block.mHasContext);
        EXPECT_EQ(block.mContext.state, c.mState);
        EXPECT_DOUBLE_EQ(block.mContext.projectTimeMusic, c.mMusic);
        EXPECT_DOUBLE_EQ(block.mContext.tempo, 133.0);
        EXPECT_EQ(block.mContext.timeSigNumerator, 7);
        EXPECT_EQ(block.mContext.timeSigDenominator, 8);
        EXPECT_EQ(block.mContext.projectTimeSamples, 12345);
        EXPECT_DOUBLE_EQ(block.mContext.sampleRate, 44100.0);
    }
}

TEST_F(HostContextWrapperTest, TheRealTimerHandsOutputChangesOverOnItsOwn)
{
    ::unsetenv("TARNIX_AMBREL_TIMER");
    mControl->mScript.mOutputPoints = {{10, {0.7}}};
    AaxTestInstance instance;
    instance.Render(64);
    const auto start = std::chrono::steady_clock::now();
    bool arrived = false;
    // Polls every 10 ms and stops as soon as the value arrives; the five seconds are just an upper
    // limit for a slow machine.
    while (!arrived && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        arrived = mControl->Contains("controller setParamNormalized 10 0.700000");
    }
    EXPECT_TRUE(arrived) << "no GUI timer fired: the loader's own 50 ms timer did it";
    // Deletes the parameters object before the variable goes back to manual, so its whole life
    // runs under the real timer.
    instance.Destroy();
    ::setenv("TARNIX_AMBREL_TIMER", "manual", 1);
}

TEST_F(HostContextWrapperTest, AHostLogThatRaisesOnAssertionsDoesNotThrowIntoTheHost)
{
    // The scripted parameter ids are ten times their indices: the index check fails, and
    // "fakehost error" makes the log raise on it.
    std::filesystem::create_directories(mFolders.Root() / "data/Meridane");
    // The temporary stream closes at the end of this statement, so the setting is on disk before
    // the instance is created.
    std::ofstream(mFolders.Root() / "data/Meridane/log.conf") << "fakehost error\n";
    // Declared outside the macro, which runs its statement in a scope of its own, so the instance
    // can still be examined afterwards.
    std::unique_ptr<AaxTestInstance> instance;
    ASSERT_NO_THROW(instance = std::make_unique<AaxTestInstance>());
    // The exception has to be caught on the wrapper's side and come back as this result code,
    // which the test host kept from Initialize.
    EXPECT_EQ(instance->mInitializeResult, AAX_ERROR_UNKNOWN_EXCEPTION);
}
