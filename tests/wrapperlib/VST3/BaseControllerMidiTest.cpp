// MIDI controllers through the MIDI CC helpers: learning a controller, the processor's copy of
// the assignments following the published records, range, relative steps and takeover modes,
// bank select, helpers moved from the host's own thread (and a state given after them), and
// internal parameters refused only while learning.
#include "ControllerTestSupport.h"

#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include <public.sdk/source/common/memorystream.h>

#include <cmath>
#include <thread>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::MidiAssignmentChange;
using Meridane::JuceMeridaneLib::MidiAssignmentConfig;
using Meridane::JuceMeridaneLib::MidiConfigManager;

namespace {

// The processor's MIDI-learn store, fed with every assignment value the controller sends.
class ProcessorCopy : public MidiConfigManager
{
public:
    void Follow(FakeProcessorPeer& ioPeer)
    {
        // The position is kept between calls, so a record is applied once and in the order sent,
        // however often Follow runs. mRead indexes the list of one peer: use a copy with the same
        // peer throughout, and do not shrink its list between calls.
        for (; mRead < ioPeer.mReceived.size(); ++mRead)
        {
            const FakeProcessorPeer::Received& received = ioPeer.mReceived[mRead];
            if (received.mId == 0x80000004u)
                ApplyAssignmentData(received.mBytes.data(), received.mBytes.size());
        }
    }
    std::size_t mRead = 0;
};

class BaseControllerMidiTest : public ControllerTest
{
protected:
    BaseControllerMidiTest()
    {
        mBrowserResults = 10;
        mController = MakeReadyController();
        mFirst = mController->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    }
    ~BaseControllerMidiTest() override
    {
        if (mController)
            Terminate(mController);
    }

    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }
    int32_t IntId(const std::string& inName) { return static_cast<int32_t>(Id(inName)); }
    float Value(const std::string& inName)
    {
        return mController->GetParamFloatValue(IntId(inName));
    }

    // The host moves the helper of controller inCC on channel inChannel.
    Steinberg::tresult Move(int32_t inCC, int32_t inChannel, double inValue)
    {
        // Helpers lie in blocks of 130 per channel, with channels counted from 0: controller 9 of
        // channel 2 is mFirst + 2 x 130 + 9 = mFirst + 269. The answer is handed back because
        // tests check refusals as well as successes.
        return mController->setParamNormalized(static_cast<ParamID>(mFirst + inChannel * 130 +
                                                                    inCC),
                                               inValue);
    }
    void StartLearning(const std::string& inName)
    {
        // Learning is switched on before the parameter is named, as a selection made while it is
        // off asks for no assignment. It stays on after a controller was learned, so further free
        // controllers are learned too until a test sets "MIDI Assign" back to 0.
        mController->SetParamFromX(2, Id("MIDI Assign"), Float(1.0f));
        mController->SetLastSelectedParameterId(IntId(inName), false, nullptr);
    }
    // Gives the slot of (inCC, inChannel) of the current configuration its range, relative flag
    // and takeover mode.
    void Shape(int inCC, int inChannel, float inMin, float inMax, bool inRelative, int inTakeover)
    {
        // The edit is made on a copy, and StoreConfig puts the whole configuration back under its
        // current name; that is how the change gets to the processor. The slot's parameter is left
        // as it was, so assign the controller first.
        auto config = std::make_unique<MidiAssignmentConfig>(mController->GetCurrentConfig());
        auto& slot =
            config->mAssignments[MidiAssignmentConfig::GetControllerIndex(inCC, inChannel)];
        // Range ends are held in steps of 1/127: 32/127 is kept exactly, whereas 0.25 (31.75
        // steps) falls between two steps. Expected values must therefore be built from whole
        // steps.
        slot.mMin = Meridane::JuceMeridaneLib::ToStoredRangeValue(inMin);
        slot.mMax = Meridane::JuceMeridaneLib::ToStoredRangeValue(inMax);
        slot.mRelative = inRelative ? 1 : 0;
        slot.mTakeover = inTakeover;
        mController->StoreConfig(mController->GetCurrentConfigName(), *config);
    }
    // The assignment records (16 bytes) sent to the processor since inFrom.
    std::vector<MidiAssignmentChange> Records(std::size_t inFrom = 0)
    {
        std::vector<MidiAssignmentChange> records;
        // inFrom counts received messages of any kind, not records: take mPeer.mReceived.size()
        // before an action to see just what that action sent. Messages with another id, or bytes
        // that FromBytes refuses, are left out, so a malformed record shows up as a missing one.
        for (std::size_t i = inFrom; i < mPeer.mReceived.size(); ++i)
        {
            MidiAssignmentChange change;
            if (mPeer.mReceived[i].mId == 0x80000004u &&
                MidiAssignmentChange::FromBytes(mPeer.mReceived[i].mBytes.data(),
                                                mPeer.mReceived[i].mBytes.size(), change))
                records.push_back(change);
        }
        return records;
    }
    void ExpectProcessorFollows()
    {
        // The copy catches up first; then all 16 x 130 = 2080 slots are compared, so a record that
        // also touched a wrong slot is noticed.
        mProcessor.Follow(mPeer);
        for (int channel = 0; channel < 16; ++channel)
            for (int cc = 0; cc < 130; ++cc)
            {
                int mine = -1, theirs = -1;
                float min[2], max[2];
                bool relative[2];
                int takeover[2];
                mController->GetControllerAssignment(cc, channel, mine, min[0], max[0], relative[0],
                                                     takeover[0], false);
                mProcessor.GetControllerAssignment(cc, channel, theirs, min[1], max[1], relative[1],
                                                   takeover[1], false);
                // Ranges are compared exactly because both sides must hold the same stored steps.
                // The assertion leaves the function at the first difference, which keeps one lost
                // record from printing a failure per slot.
                ASSERT_TRUE(mine == theirs && min[0] == min[1] && max[0] == max[1] &&
                            relative[0] == relative[1] && takeover[0] == takeover[1])
                    << "controller " << cc << " channel " << channel;
            }
    }

    Steinberg::IPtr<BaseController> mController;
    int32_t mFirst = -1;
    ProcessorCopy mProcessor;
};

TEST_F(BaseControllerMidiTest, ALearnedControllerDrivesItsParameterAndTheProcessorFollows)
{
    RecordingListener listener;
    mController->AddParamListener(Id("Drive"), &listener);
    StartLearning("Drive");
    mHandler.mCalls.clear();

    // Controller 20 of channel 1 is helper first + 1 x 130 + 20.
    ASSERT_EQ(Move(20, 1, 0.6), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetAssignedParamId(20, 1), IntId("Drive"));
    EXPECT_EQ(Value("Drive"), 0.6f);
    ASSERT_FALSE(listener.mChanges.empty());
    // Sender 5 marks a value set by a MIDI controller; a mere controller position comes with
    // sender 6, see the takeover test.
    EXPECT_EQ(listener.mChanges.back().mSender, 5);
    // The host hears of the new assignment and of the value the controller set.
    const std::string drive = std::to_string(IntId("Drive"));
    // The order is part of the check: the host is told of the changed assignment before the value,
    // and the value comes inside a begin/end pair as one complete gesture.
    EXPECT_EQ(mHandler.mCalls,
              (std::vector<std::string>{
                  "restart " + std::to_string(Steinberg::Vst::kMidiCCAssignmentChanged),
                  "begin " + drive, "perform " + drive + " 0.6", "end " + drive}));
    const std::vector<MidiAssignmentChange> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mParamId, IntId("Drive"));
    EXPECT_EQ(records[0].mController, 20);
    EXPECT_EQ(records[0].mChannel, 1);
    ExpectProcessorFollows();

    // The same controller again only moves the parameter.
    ASSERT_EQ(Move(20, 1, 0.3), Steinberg::kResultOk);
    EXPECT_EQ(Value("Drive"), 0.3f);
    EXPECT_EQ(Records().size(), 1u);

    // Another controller: Drive gives up 20 and takes 21.
    const std::size_t before = mPeer.mReceived.size();
    // Learning replaces the controller the parameter had, so this move sends two records in a
    // fixed order: first the release of 20, with controller -1, then the assignment of 21.
    ASSERT_EQ(Move(21, 1, 0.9), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetAssignedParamId(20, 1), -1);
    EXPECT_EQ(mController->GetAssignedParamId(21, 1), IntId("Drive"));
    ASSERT_EQ(Records(before).size(), 2u);
    EXPECT_EQ(Records(before)[0].mController, -1);
    ExpectProcessorFollows();

    // Learn off: a free controller changes nothing.
    mController->SetParamFromX(2, Id("MIDI Assign"), Float(0.0f));
    ASSERT_EQ(Move(22, 1, 0.1), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetAssignedParamId(22, 1), -1);
    EXPECT_EQ(Value("Drive"), 0.9f);
    // The listener is a local, while the controller lives until the fixture's destructor, so it
    // has to be taken off before the test ends.
    mController->RemoveParamListener(Id("Drive"), &listener);
}

TEST_F(BaseControllerMidiTest, LearningTakesTheControllerFromItsOwner)
{
    StartLearning("Drive");
    ASSERT_EQ(Move(20, 0, 0.5), Steinberg::kResultOk);
    // Gain also holds controller 30 (its first one) besides 31.
    ASSERT_TRUE(mController->AssignMidiController(IntId("Gain"), 30, 0));
    ASSERT_TRUE(mController->SetMIDICCAssigned(IntId("Gain"), 31, 0));

    StartLearning("Attack");
    ASSERT_EQ(Move(20, 0, 0.25), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetAssignedParamId(20, 0), IntId("Attack"));
    int cc = 0, channel = 0;
    EXPECT_EQ(mController->FindControllerForParam(IntId("Drive"), cc, channel), -1);

    // Taking Gain's second controller leaves it its first one.
    ASSERT_EQ(Move(31, 0, 0.25), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetAssignedParamId(31, 0), IntId("Attack"));
    EXPECT_EQ(mController->GetAssignedParamId(30, 0), IntId("Gain"));
    EXPECT_EQ(mController->GetAssignedParamId(20, 0), -1);
}

TEST_F(BaseControllerMidiTest, ASelectionThatNamesNoParameterLearnsNothing)
{
    mController->SetParamFromX(2, Id("MIDI Assign"), Float(1.0f));
    const std::size_t before = mPeer.mReceived.size();
    // 3e9 is past the int32 range: read as an id it must not become 0x80000000 (an internal
    // parameter).
    for (const float selected : {3e9f, -3e9f, -5.0f, 1e6f, std::nanf("")})
    {
        SCOPED_TRACE(selected);
        // The values fail for different reasons: the two of size 3e9 do not fit an int32, -5 fits
        // but names no parameter, 1e6 is an id nobody holds, and NaN answers false to both "too
        // small" and "too large", so a check built from those two comparisons alone would let it
        // through.
        mController->SetParamFromX(2, Id("CurrentParamIdSelectedForMidiCCAssignment"),
                                   Float(selected));
        ASSERT_EQ(Move(25, 0, 0.5), Steinberg::kResultOk);
        EXPECT_EQ(mController->GetAssignedParamId(25, 0), -1);
    }
    EXPECT_TRUE(Records(before).empty());
}

// A click on an internal parameter's widget (a key of the on-screen keyboard) asks for no
// assignment while MIDI learn is off; while it is on, the request is refused and said so.
TEST_F(BaseControllerMidiTest, AnInternalParameterIsRefusedOnlyWhenLearningAsksForIt)
{
    const std::string refused =
        "Framework does not allow to perform MIDI assignement on a "
        "internal parameter CurrentParamIdSelectedForMidiCCAssignment";
    const int32_t internal = IntId("CurrentParamIdSelectedForMidiCCAssignment");
    LogCapture log;
    // Both values of the flag are tried with learning off, and neither may log the refusal. The
    // same call after the switch is turned on must log it, which shows that the switch decides.
    mController->SetLastSelectedParameterId(internal, false, nullptr);
    mController->SetLastSelectedParameterId(internal, true, nullptr);
    EXPECT_EQ(log.Text().find("does not allow"), std::string::npos) << log.Text();
    mController->SetParamFromX(2, Id("MIDI Assign"), Float(1.0f));
    mController->SetLastSelectedParameterId(internal, false, nullptr);
    EXPECT_NE(log.Text().find(refused), std::string::npos) << log.Text();
}

TEST_F(BaseControllerMidiTest, TheProcessorsCopyFollowsRelativeFlagsAndWholeConfigurations)
{
    ASSERT_TRUE(mController->AssignMidiController(IntId("Drive"), 7, 3));
    const std::size_t before = mPeer.mReceived.size();
    mHandler.mCalls.clear();
    mController->AssignController(true, 7, 3);
    const std::vector<MidiAssignmentChange> records = Records(before);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mParamId, IntId("Drive"));
    EXPECT_EQ(records[0].mRelative, 1u);
    EXPECT_TRUE(mHandler.mCalls.empty()) << "no restart for a flag";
    mController->AssignController(true, 50, 0);  // an unassigned controller
    EXPECT_EQ(Records(before).back().mParamId, -1);

    Shape(7, 3, 0.25f, 0.75f, true, Meridane::JuceMeridaneLib::kTakeoverScale);
    ExpectProcessorFollows();
}

TEST_F(BaseControllerMidiTest, RangeRelativeStepsAndTakeoverShapeTheValue)
{
    using namespace Meridane::JuceMeridaneLib;
    struct Step
    {
        float mValue;
        float mExpected;  // -1: the parameter keeps its value
    };
    struct Case
    {
        const char* mName;
        float mMin, mMax;
        bool mRelative;
        int mTakeover;
        float mStart;
        std::vector<Step> mMoves;
    };
    const float centre = 64.0f / 127.0f;
    const float quarter = 32.0f / 127.0f;  // stored range ends are 7-bit steps
    const float threeQuarters = 96.0f / 127.0f;
    // Worked through: in "range", 0.5 gives 32/127 + 0.5 x 64/127 = 64/127. In "relative", 74 is
    // ten steps above the rest position 64 and adds 10/127 to 0.5; 0 then takes 64/127 away,
    // leaving about 0.075. "relative within range" would reach 0.7 + 63/127 = 1.196 and is held at
    // 96/127. "hook" ignores 0.8, catches when the controller passes the start of 0.2 on its way
    // to 0.1, and follows from then on. "legacy relative" moves by +64, +1 and -64 steps of 1/127.
    const Case cases[] = {
        {"range",
         quarter,
         threeQuarters,
         false,
         kTakeoverNone,
         0.0f,
         {{0.0f, quarter},
          {1.0f, threeQuarters},
          {0.5f, quarter + 0.5f * (threeQuarters - quarter)}}},
        {"relative",
         0.0f,
         1.0f,
         true,
         kTakeoverNone,
         0.5f,
         {{centre, 0.5f},
          {74.0f / 127.0f, 0.5f + 10.0f / 127.0f},
          {0.0f, 0.5f + 10.0f / 127.0f - centre}}},
        {"relative within range",
         quarter,
         threeQuarters,
         true,
         kTakeoverNone,
         0.7f,
         {{1.0f, threeQuarters}}},
        {"hook",
         0.0f,
         1.0f,
         false,
         kTakeoverHook,
         0.2f,
         {{0.8f, -1.0f}, {0.1f, 0.1f}, {0.5f, 0.5f}}},
        {"legacy relative",
         0.0f,
         1.0f,
         false,
         kTakeoverLegacyRelative,
         0.0f,
         {{0.5f, centre}, {1.0f / 128.0f, 65.0f / 127.0f}, {127.0f / 128.0f, 1.0f / 127.0f}}},
    };
    const ParamID drive = Id("Drive");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The assignment is made in the first pass and is still there in the later ones; the
        // second half accepts the answer false in that case, provided Drive really holds the
        // controller.
        ASSERT_TRUE(mController->AssignMidiController(IntId("Drive"), 40, 2) ||
                    mController->GetAssignedParamId(40, 2) == IntId("Drive"));
        Shape(40, 2, c.mMin, c.mMax, c.mRelative, c.mTakeover);
        // Set after Shape and for every case, because the parameter still has the last value of
        // the case before: 96/127 when "hook" starts, where 0.2 is needed.
        mController->SetParamFromX(2, drive, Float(c.mStart));
        float expected = c.mStart;
        for (const Step& move : c.mMoves)
        {
            ASSERT_EQ(Move(40, 2, move.mValue), Steinberg::kResultOk);
            if (move.mExpected >= 0.0f)
                expected = move.mExpected;
            EXPECT_NEAR(Value("Drive"), expected, 1e-6f) << move.mValue;
        }
    }
}

TEST_F(BaseControllerMidiTest, TakeoverShowsTheControllerBeforeItCatchesTheParameter)
{
    using namespace Meridane::JuceMeridaneLib;
    RecordingListener listener;
    const ParamID drive = Id("Drive");
    mController->AddParamListener(drive, &listener);
    ASSERT_TRUE(mController->AssignMidiController(IntId("Drive"), 41, 0));
    Shape(41, 0, 0.0f, 1.0f, false, kTakeoverScale);
    mController->SetParamFromX(2, drive, Float(0.2f));
    listener.mChanges.clear();

    ASSERT_EQ(Move(41, 0, 0.8), Steinberg::kResultOk);  // not caught: position only
    ASSERT_EQ(listener.mChanges.size(), 1u);
    // Sender 6 carries the controller's position, 0.8, and not the parameter's value, which stays
    // at 0.2; a listener that mixed the two up would show a wrong value.
    EXPECT_EQ(listener.mChanges[0].mSender, 6);
    EXPECT_EQ(listener.mChanges[0].mValue.GetFloat(), 0.8f);
    EXPECT_EQ(Value("Drive"), 0.2f);

    ASSERT_EQ(Move(41, 0, 0.7), Steinberg::kResultOk);  // scaled toward the controller's way
    ASSERT_EQ(listener.mChanges.size(), 3u);
    EXPECT_EQ(listener.mChanges[2].mSender, 5);
    // The controller went down from 0.8 to 0.7, so the parameter goes down as well, but not all
    // the way to 0. The exact scaling is left open here.
    EXPECT_LT(Value("Drive"), 0.2f);
    EXPECT_GT(Value("Drive"), 0.0f);
    mController->RemoveParamListener(drive, &listener);

    // Relative steps and takeover need a float parameter.
    ASSERT_TRUE(mController->AssignMidiController(IntId("Curve"), 42, 0));
    Shape(42, 0, 0.0f, 1.0f, true, kTakeoverNone);
    EXPECT_EQ(Move(42, 0, 0.7), Steinberg::kResultFalse);
}

TEST_F(BaseControllerMidiTest, BankSelectChoosesAFilterColumnAndController32DoesNothing)
{
    mPresets->mHasBrowser = true;
    ASSERT_EQ(Move(0, 4, 0.5), Steinberg::kResultOk);
    ASSERT_EQ(Move(32, 4, 0.5), Steinberg::kResultOk);
    EXPECT_EQ(mPresets->mBrowseCalls, std::vector<std::string>{"column 64"});  // 63.5 rounds up
    // Neither is ever learned.
    StartLearning("Drive");
    // Learning is on and Drive is selected, so another free controller would be learned here; 0
    // and 32 are not.
    Move(0, 0, 0.0);
    Move(32, 0, 0.0);
    int cc = 0, channel = 0;
    EXPECT_EQ(mController->FindControllerForParam(IntId("Drive"), cc, channel), -1);

    mPresets->mHasBrowser = false;
    EXPECT_EQ(Move(0, 0, 0.5), Steinberg::kResultFalse);
    // An unassigned controller answers ok and moves nothing; values outside 0..1 are refused.
    mController->SetParamFromX(2, Id("MIDI Assign"), Float(0.0f));
    // Learning had to be switched off first: otherwise controller 60 would be assigned to Drive by
    // this move.
    EXPECT_EQ(Move(60, 0, 0.5), Steinberg::kResultOk);
    EXPECT_EQ(Move(60, 0, std::nan("")), Steinberg::kResultFalse);
    EXPECT_EQ(Move(60, 0, 1.5), Steinberg::kResultFalse);
}

TEST_F(BaseControllerMidiTest, HelpersMovedOnTheHostsThreadLearnOnTheMessageThread)
{
    StartLearning("Drive");
    RecordingListener listener;
    mController->AddParamListener(Id("Drive"), &listener);
    // The answer is given before anything is learned: the host gets kResultOk, and the work waits
    // for the message thread. Joining before the check makes sure the move is over, so the -1
    // below is no matter of timing.
    std::thread host([this] { EXPECT_EQ(Move(12, 0, 0.4), Steinberg::kResultOk); });
    host.join();
    EXPECT_EQ(mController->GetAssignedParamId(12, 0), -1) << "nothing happens on the host's thread";
    RunMessageLoopUntilIdle();
    EXPECT_EQ(mController->GetAssignedParamId(12, 0), IntId("Drive"));
    EXPECT_EQ(Value("Drive"), 0.4f);
    ASSERT_FALSE(listener.mChanges.empty());
    EXPECT_EQ(listener.mChanges.back().mThread, std::this_thread::get_id());
    mController->RemoveParamListener(Id("Drive"), &listener);
}

// The host moves a learned controller and then gives a state, which applies at once; the
// controller's move, left waiting for the message thread, comes after the state and does not
// outlive it. Moved after the state, the controller drives its parameter again.
TEST_F(BaseControllerMidiTest, AControllerMovedBeforeAStateDoesNotOutliveIt)
{
    ASSERT_TRUE(mController->AssignMidiController(IntId("Drive"), 9, 2));
    ASSERT_EQ(mController->setParamNormalized(Id("Drive"), 0.35), Steinberg::kResultOk);
    Steinberg::MemoryStream saved;
    ASSERT_EQ(mController->getState(&saved), Steinberg::kResultOk);
    // Joining inside the lambda settles the order: the move has been made when it returns, and its
    // effect waits until the message loop runs.
    auto moveOnTheHostsThread = [this] {
        std::thread host([this] { EXPECT_EQ(Move(9, 2, 0.9), Steinberg::kResultOk); });
        host.join();
    };

    moveOnTheHostsThread();
    // getState leaves the stream at its end, and setState reads from where the stream stands, so
    // it has to be rewound.
    saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(mController->setState(&saved), Steinberg::kResultOk);
    RunMessageLoopUntilIdle();
    EXPECT_EQ(Value("Drive"), 0.35f);

    // This is the counter-check: the assignment itself survives the state, so the missing move
    // above was dropped and not merely without a target.
    moveOnTheHostsThread();
    RunMessageLoopUntilIdle();
    EXPECT_NEAR(Value("Drive"), 0.9f, 1e-6);
}

TEST_F(BaseControllerMidiTest, AutomatingALearnedParameterReleasesItsHelper)
{
    RecordingListener helper;
    const auto helperId = static_cast<ParamID>(mFirst + 2 * 130 + 9);
    mController->AddParamListener(helperId, &helper);
    ASSERT_TRUE(mController->AssignMidiController(IntId("Drive"), 9, 2));
    ASSERT_EQ(mController->setParamNormalized(Id("Drive"), 0.35), Steinberg::kResultOk);
    EXPECT_EQ(Value("Drive"), 0.35f);
    EXPECT_EQ(mController->getParamNormalized(Id("Drive")), 0.35f);
    ASSERT_EQ(helper.mChanges.size(), 1u);  // the controller's position is forgotten
    EXPECT_EQ(helper.mChanges[0].mSender, 2);
    // A parameter without controller leaves the helpers alone.
    ASSERT_EQ(mController->setParamNormalized(Id("Attack"), 0.5), Steinberg::kResultOk);
    EXPECT_EQ(helper.mChanges.size(), 1u);
    mController->RemoveParamListener(helperId, &helper);
}

// The product's own description with the factory MIDI configuration of the build.
class ProductMidiTest : public ControllerTest
{
protected:
    ProductMidiTest()
    {
        // Both files go into the test's resource directory before a controller is made, which the
        // test itself does later. copy_file throws when the target exists, so the directory must
        // not already hold files of these names.
        for (const std::string& file :
             {std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml",
              std::string(TARNIX_BUILD_RESOURCES_DIR) + "/plugin.prefmidi.xml"})
            std::filesystem::copy_file(file, mResources + "/" +
                                                 std::filesystem::path(file).filename().string());
    }
    ~ProductMidiTest() override
    {
        if (mController)
            Terminate(mController);
    }

    Steinberg::IPtr<BaseController> mController;
};

TEST_F(ProductMidiTest, TheFactoryConfigurationMovesTheCutoffAndLearningOverridesItOnBothSides)
{
    mController = MakeReadyController("Tarnix3");
    ProcessorCopy processor;
    // The processor reads the same configuration files as the controller instead of waiting for
    // records; from then on it needs just the changes.
    ASSERT_TRUE(processor.LoadStartupConfigs(mResources + "/"));
    const int32_t first = mController->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    const auto cutoff = static_cast<int32_t>(IdOf(*mController, "CUT_OFF"));
    const auto emphasis = static_cast<int32_t>(IdOf(*mController, "EMPHASIS"));
    // This works on both sides since the controller is a MidiConfigManager too. Channel index 0 is
    // asked for, which the comments below call channel 1, and -1 means that the controller moves
    // nothing.
    auto target = [](MidiConfigManager& inManager, int inCC) {
        int id = -1;
        float min = 0.0f, max = 0.0f;
        bool relative = false;
        int takeover = 0;
        inManager.GetControllerAssignment(inCC, 0, id, min, max, relative, takeover, true);
        return id;
    };

    // CC 74 of channel 1 moves the cutoff, on the controller as on the processor.
    ASSERT_EQ(mController->setParamNormalized(static_cast<ParamID>(first + 74), 0.25),
              Steinberg::kResultOk);
    EXPECT_EQ(mController->GetParamFloatValue(cutoff), 0.25f);
    EXPECT_EQ(target(processor, 74), cutoff);

    // The user learns CC 74 for the emphasis: both sides follow, and CC 71 (the emphasis's
    // controller until now) no longer drives it.
    mController->SetParamFromX(2, IdOf(*mController, "MIDI Assign"), Float(1.0f));
    mController->SetLastSelectedParameterId(emphasis, false, nullptr);
    ASSERT_EQ(mController->setParamNormalized(static_cast<ParamID>(first + 74), 0.75),
              Steinberg::kResultOk);
    processor.Follow(mPeer);
    EXPECT_EQ(mController->GetParamFloatValue(emphasis), 0.75f);
    EXPECT_EQ(mController->GetParamFloatValue(cutoff), 0.25f);
    EXPECT_EQ(target(*mController, 74), emphasis);
    EXPECT_EQ(target(processor, 74), emphasis);
    // Learning 74 releases 71, since a learned controller replaces the one the parameter had, also
    // when that came from the factory configuration.
    EXPECT_EQ(target(*mController, 71), -1);
    EXPECT_EQ(target(processor, 71), -1);
}

}  // namespace
