// The process data exchange around the engine calls: engine outputs reach the controller as
// byte-exact parameter messages on the timer's tick, controller values reach the engine on the
// next block (a full float queue coalesces, the latest value wins), the other rings refuse what
// does not fit and the timer keeps its per-tick limits.

#include "wrapperlib/Processor/ProcessDataManager.h"

#include "wrapperlib/VST3/ExchangeRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

using Meridane::Processor::ParamData;
using Meridane::Processor::ParameterPacket;
using Meridane::SdkHelpers::ProcessDataBuilder;
using Meridane::WrapperLib::AudioReport;
using Meridane::WrapperLib::kCpuParamId;
using Meridane::WrapperLib::kInternalParamIdFlag;
using Meridane::WrapperLib::ProcessDataManager;
using Meridane::WrapperLib::ProcessDataQueues;
using TarnixTest::ExchangeTest;
using TarnixTest::FloatBytes;
using TarnixTest::LogCapture;
using TarnixTest::MessageBlock;
using TarnixTest::ScopedLogConfig;

namespace {

// Adds shortcuts for both directions: TearDownWith queues what an engine would report after a
// block, and PushFloat queues what the controller would send before one. Neither delivers anything
// itself. Engine output waits for timerCallback, controller input for the next Play.
class ProcessDataManagerTest : public ExchangeTest
{
protected:
    // Plays the audio thread's part for slot 0 with a hand-made engine record.
    void TearDownWith(const std::vector<ParameterPacket>& inValues,
                      const std::vector<ParamData>& inData, uint32_t inSlot = 0)
    {
        // The record holds only counts and pointers, so the local copies must live until the call
        // returns. Each ParamData still points to the caller's bytes, which must stay alive as
        // well.
        Meridane::Processor::ProcessData record;
        std::vector<ParameterPacket> values = inValues;
        std::vector<ParamData> data = inData;
        record.mParamChangesOut = {static_cast<int32_t>(values.size()), values.data()};
        record.mMsgOutputs = {static_cast<int32_t>(data.size()), data.data()};
        mData->TearDownMeridaneProcessData(record, inSlot);
    }

    // A float travels as its four raw bytes through the same entry as data blocks. The result
    // tells whether the manager accepted it.
    bool PushFloat(uint32_t inId, float inValue)
    {
        return mData->PushParamDataFromProcessorNotify(inId, &inValue, sizeof(inValue),
                                                       mPlugIns.get());
    }
};

}  // namespace

TEST_F(ProcessDataManagerTest, EngineOutputsReachTheControllerAsExactMessagesOnTheTick)
{
    // The script fixes what the engine reports in every block until it is changed: parameter
    // changes as id, sample offset and value, data as id and bytes, MIDI as bytes, offset and
    // size.
    mControl.mScript.mOutputParamChanges = {{TarnixTest::kEngineCutoff, 3, 0.75f}};
    mControl.mScript.mOutputData = {{TarnixTest::kEngineCurve, {1, 2, 3, 4, 5, 6, 7, 8}}};
    mControl.mScript.mOutputMidi = {{{0x90, 64, 127, 0}, 0, 3}};
    Build(1);
    ProcessDataBuilder host(256, 0, 2);
    ASSERT_TRUE(Play(host, 256));
    // The block only queues its output. Sending belongs to the timer, so the controller must not
    // hear anything before the tick.
    EXPECT_TRUE(mPeer.mReceived.empty());

    mData->timerCallback();
    ASSERT_EQ(mPeer.mReceived.size(), 3u);
    for (const auto& received : mPeer.mReceived)
    {
        EXPECT_EQ(received.mMessageId, "meridanewrapperlibmsg");
        EXPECT_TRUE(received.mDecoded);
    }
    // Data blocks first, then the values in the order they were queued.
    EXPECT_EQ(mPeer.mReceived[0].mBlock, MessageBlock(Id("Curve"), {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(mPeer.mReceived[1].mBlock, MessageBlock(Id("Cutoff"), FloatBytes(0.75f)));
    // The note's velocity 127 reaches the keyboard parameter as 127 / 127 = 1.0.
    EXPECT_EQ(mPeer.mReceived[2].mBlock, MessageBlock(KeyboardNote(64), FloatBytes(1.0f)));
    EXPECT_EQ(Id("Curve") & kInternalParamIdFlag, kInternalParamIdFlag);

    // The store holds the engine's value; an unchanged value is not sent again.
    EXPECT_FLOAT_EQ(mHost.mModifier.mVstValues.at(static_cast<int32_t>(Id("Cutoff"))), 0.75f);
    mPeer.mReceived.clear();
    mControl.mScript.mOutputData.clear();
    mControl.mScript.mOutputMidi.clear();
    // Cutoff stays in the script, so the engine reports 0.75 a second time. It equals the value in
    // the store and is dropped.
    ASSERT_TRUE(Play(host, 256));
    mData->timerCallback();
    EXPECT_TRUE(mPeer.mReceived.empty());
}

TEST_F(ProcessDataManagerTest, EngineOutputOfUnknownParametersIsReportedOnTheTick)
{
    Build(1);
    LogCapture log;
    // The value with id 77 is handled after the data block with id 78, so the single log line
    // names 77 and counts both.
    TearDownWith({{77, 0, 0.5f}}, {ParamData{78, 0, nullptr}});  // data first, then values
    EXPECT_TRUE(log.Text().empty());  // nothing is logged on the audio thread
    mData->timerCallback();
    // One line per kind of problem, with the last detail and the count.
    EXPECT_TRUE(log.Contains(
        "Audio Engine parameter not found on processor (ProcessorParamId =77) (2 times)"))
        << log.Text();
    EXPECT_TRUE(mPeer.mReceived.empty());
}

TEST_F(ProcessDataManagerTest, ControllerValuesReachTheEngineOnTheNextBlock)
{
    Build(1);
    // The controller's 0.9 is not passed on as it is. It selects the last of the four items, and
    // the engine receives that item's value.
    EXPECT_TRUE(PushFloat(Id("Mode"), 0.9f));  // item 3 of 4: the engine's value 1
    const uint8_t curve[TarnixTest::kCurveSize] = {9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_TRUE(
        mData->PushParamDataFromProcessorNotify(Id("Curve"), curve, sizeof(curve), mPlugIns.get()));
    ProcessDataBuilder host(64, 0, 2);
    ASSERT_TRUE(Play(host, 64));
    const auto& engine = Engine(0);
    ASSERT_EQ(engine.mParamChangesIn.size(), 1u);
    EXPECT_EQ(engine.mParamChangesIn[0].mId, TarnixTest::kEngineMode);
    // A controller message carries no position within a block, so its value takes effect at the
    // first sample.
    EXPECT_EQ(engine.mParamChangesIn[0].mSampleOffset, 0);
    EXPECT_FLOAT_EQ(engine.mParamChangesIn[0].mValue, 1.0f);
    ASSERT_EQ(engine.mMsgIn.size(), 1u);
    EXPECT_EQ(engine.mMsgIn[0].first, TarnixTest::kEngineCurve);
    EXPECT_EQ(engine.mMsgIn[0].second, std::vector<uint8_t>(curve, curve + sizeof(curve)));

    // Nothing is delivered twice.
    ASSERT_TRUE(Play(host, 64));
    // The test engine keeps adding to the same lists, so an unchanged size after a second block
    // means that the first block emptied the queues.
    EXPECT_EQ(engine.mParamChangesIn.size(), 1u);
    EXPECT_EQ(engine.mMsgIn.size(), 1u);
}

TEST_F(ProcessDataManagerTest, ControllerValuesAreRefusedWhenTheyDoNotFitTheParameter)
{
    Build(1);
    ScopedLogConfig config("internal info\n");
    const uint8_t bytes[20] = {};
    struct Case
    {
        uint32_t id;
        uint32_t size;
        bool accepted;
        const char* log;
    };
    // Cutoff is a float, so any size but 4 is refused, 0 included. A data parameter has an upper
    // limit only: 9 bytes are too many for Curve, 4 are accepted. Local returns true although the
    // value goes nowhere. Id 200000 is beyond the id range, while 4000 lies inside it but has no
    // descriptor. The logged names count from 1, so note 10 appears as KeyboardNote11 and channel
    // 0 as [1].
    const Case cases[] = {
        {Id("Cutoff"), 8, false, "message and data size are not coherent for param Cutoff"},
        {Id("Cutoff"), 2, false, "message and data size are not coherent for param Cutoff"},
        {Id("Cutoff"), 0, false, "message and data size are not coherent for param Cutoff"},
        {KeyboardNote(10), 2, false,
         "message and data size are not coherent for param KeyboardNote11"},
        {Id("Curve"), 9, false, "message and data size are not coherent for param Curve"},
        {Id("Curve"), 4, true, ""},
        {Id("Local"), 4, true, "this message is not handled yet for param Local"},
        {Helper(3, 0), 4, false,
         "this message should not be transmitted to the processor for param MIDI CC helper 3 [1]"},
        {200000, 4, false, "out of range param id 200000"},
        {4000, 4, false, "message could not be delivered because descriptor does not exist"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(mData->PushParamDataFromProcessorNotify(c.id, bytes, c.size, mPlugIns.get()),
                  c.accepted)
            << c.log;
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    }
}

// Works in three steps: fill the queue exactly, push far more without a block, then let one block
// take everything. The rule is that the engine ends on the newest value of each parameter and no
// push is refused.
TEST_F(ProcessDataManagerTest, AFullFloatQueueCoalescesAndTheLatestValueWins)
{
    Build(1);
    constexpr auto kQueue = static_cast<int32_t>(ProcessDataQueues::kParamInputQueueSize);
    // Neighbouring values differ by 0.001 and repeat after 1000, so a lost or swapped entry shows
    // up in the comparison. nth(1007) is 0.007, for example.
    auto nth = [](int32_t inIndex) { return static_cast<float>(inIndex % 1000) / 1000.0f; };
    {
        // A queue's worth of Cutoff values, then more values of Cutoff and Mode than any queue
        // holds, without a block in between: none is refused.
        LogCapture log;
        for (int32_t i = 0; i < kQueue; ++i)
            ASSERT_TRUE(PushFloat(Id("Cutoff"), nth(i))) << i;
        // Two pushes per round make six queue lengths in all. The shift by 7 keeps these Cutoff
        // values apart from the ones queued at the same index.
        for (int32_t i = 0; i < 3 * kQueue; ++i)
        {
            ASSERT_TRUE(PushFloat(Id("Cutoff"), nth(i + 7))) << i;
            ASSERT_TRUE(PushFloat(Id("Mode"), i % 2 == 0 ? 1.0f : 0.0f)) << i;
        }
        EXPECT_FALSE(log.Contains("Push failed")) << log.Text();
    }
    ProcessDataBuilder host(64, 0, 2);
    ASSERT_TRUE(Play(host, 64));
    // One block takes them all: the queue in order, then the latest value of each parameter.
    const std::vector<ParameterPacket>& taken = Engine(0).mParamChangesIn;
    // The two extra entries are the overflow of Cutoff and of Mode, one value each however many
    // were pushed.
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kQueue) + 2);
    for (int32_t i = 0; i < kQueue; ++i)
        ASSERT_EQ(taken[static_cast<std::size_t>(i)].mValue, nth(i)) << i;
    // The coalesced values must come after the queued ones. If they came first, the older Cutoff
    // values from the queue would overwrite the latest one.
    EXPECT_EQ(taken[kQueue].mId, TarnixTest::kEngineCutoff);
    EXPECT_FLOAT_EQ(taken[kQueue].mValue, nth(3 * kQueue - 1 + 7));
    EXPECT_EQ(taken[kQueue + 1].mId, TarnixTest::kEngineMode);
    // The last round has i = 3 * kQueue - 1, which is odd for an even queue size, so the last Mode
    // value pushed is 0.0.
    EXPECT_FLOAT_EQ(taken[kQueue + 1].mValue, 0.0f);

    // Afterwards the queue takes the values again, in their order.
    Engine(0).mParamChangesIn.clear();
    ASSERT_TRUE(PushFloat(Id("Cutoff"), 0.5f));
    ASSERT_TRUE(PushFloat(Id("Cutoff"), 0.25f));
    ASSERT_TRUE(Play(host, 64));
    // Two values of the same parameter arrive separately, so coalescing ended once the block had
    // drained the overflow. If it had stayed on, only 0.25 would be left.
    ASSERT_EQ(Engine(0).mParamChangesIn.size(), 2u);
    EXPECT_FLOAT_EQ(Engine(0).mParamChangesIn[1].mValue, 0.25f);
}

TEST_F(ProcessDataManagerTest, DataValuesRecycleTheirStorageOverManyBlocks)
{
    Build(1);
    ProcessDataBuilder host(64, 0, 2);
    // Recording is off during the load, otherwise the engine's list would gather 200 * 300 = 60000
    // blocks and the final check could not expect a single one.
    mControl.mScript.mRecordBlocks = false;
    // Far more bytes than the pool holds go through it, a few hundred values per block.
    uint8_t curve[TarnixTest::kCurveSize] = {};
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < 300; ++i)
        {
            // The cast wraps at 256, so the 300 values of a block end at 299 - 256 = 43. They only
            // have to be accepted, their content is not checked.
            curve[0] = static_cast<uint8_t>(i);
            ASSERT_TRUE(mData->PushParamDataFromProcessorNotify(Id("Curve"), curve, sizeof(curve),
                                                                mPlugIns.get()))
                << block << " " << i;
        }
        // The block hands the values to the engine and makes their storage available again.
        // Without it the pushes of the following rounds would use up the pool.
        ASSERT_TRUE(Play(host, 64));
    }
    mControl.mScript.mRecordBlocks = true;
    curve[0] = 42;
    ASSERT_TRUE(
        mData->PushParamDataFromProcessorNotify(Id("Curve"), curve, sizeof(curve), mPlugIns.get()));
    ASSERT_TRUE(Play(host, 64));
    ASSERT_EQ(Engine(0).mMsgIn.size(), 1u);
    // The marker 42 shows that reused storage carries the new bytes and not those of an earlier
    // value.
    EXPECT_EQ(Engine(0).mMsgIn[0].second[0], 42);
}

// Filling the ring to its capacity gives ids 1000 to 1255, so one tick can empty exactly what was
// there at its start. A value pushed while the tick is sending must wait, or a busy audio thread
// could keep the message thread in the loop.
TEST_F(ProcessDataManagerTest, TimerSendsAtMost256PerTickAndKeepsTheRestForTheNext)
{
    Build(1);
    // The audio thread fills the ring, and pushes once more while the tick is sending.
    for (int32_t i = 0; i < static_cast<int32_t>(ProcessDataQueues::kOutputQueueSize); ++i)
        ASSERT_TRUE(mData->AddParameterPacketOnOutputQueue({1000 + i, 0, 0.25f}, 0));
    // The ring is full and id 5000 is refused. Cutoff and the keyboard notes behave differently in
    // the coalescing test further down, where the latest value is kept.
    EXPECT_FALSE(mData->AddParameterPacketOnOutputQueue({5000, 0, 0.25f}, 0));
    bool pushed = false;
    // This runs inside timerCallback for each message sent. The push is tried again on every
    // message until the ring has room, and after that no more.
    mPeer.mOnNotify = [&] {
        if (!pushed)
            pushed = mData->AddParameterPacketOnOutputQueue({9999, 0, 0.5f}, 0);
    };
    mData->timerCallback();
    ASSERT_TRUE(pushed);
    // The late value is already in the ring when the tick ends, yet the count stays at 256: the
    // limit ends the drain, not an empty ring.
    ASSERT_EQ(mPeer.mReceived.size(), 256u);
    EXPECT_EQ(mPeer.mReceived.front().mParamId, 1000u);
    EXPECT_EQ(mPeer.mReceived.back().mParamId, 1255u);

    // The callback must go before the next tick, so that it doesn't add to what that tick sends.
    mPeer.mOnNotify = nullptr;
    mPeer.mReceived.clear();
    mData->timerCallback();
    ASSERT_EQ(mPeer.mReceived.size(), 1u);
    EXPECT_EQ(mPeer.mReceived[0].mParamId, 9999u);
    EXPECT_FLOAT_EQ(mPeer.mReceived[0].Float(), 0.5f);
}

// The same rule as for the float values, on the road of the data blocks: a block that arrives
// during the drain is kept for the next tick, and reaching the limit is logged.
TEST_F(ProcessDataManagerTest, DataDrainStopsAt256AndKeepsTheRestForTheNextTick)
{
    Build(1);
    std::vector<uint8_t> bytes(TarnixTest::kCurveSize, 1);
    std::vector<ParamData> blocks(ProcessDataQueues::kOutputQueueSize,
                                  ParamData{TarnixTest::kEngineCurve, bytes.size(), bytes.data()});
    TearDownWith({}, blocks);
    // Filled with 2 where the first 256 blocks hold 1, so the second tick can be told to deliver
    // the late block and not a repeated one.
    std::vector<uint8_t> late(TarnixTest::kCurveSize, 2);
    bool pushed = false;
    mPeer.mOnNotify = [&] {
        if (!pushed)
        {
            // TearDownWith returns nothing, so the flag records the attempt and not its success.
            // The proof that the block was taken is its arrival on the second tick.
            pushed = true;
            TearDownWith({}, {ParamData{TarnixTest::kEngineCurve, late.size(), late.data()}});
        }
    };
    {
        LogCapture log;
        mData->timerCallback();
        EXPECT_EQ(mPeer.mReceived.size(), 256u);
        EXPECT_TRUE(log.Contains("too many messages pushed on mMessageOutputQueue by audioengine"));
    }
    mPeer.mOnNotify = nullptr;
    mPeer.mReceived.clear();
    mData->timerCallback();
    ASSERT_EQ(mPeer.mReceived.size(), 1u);
    EXPECT_EQ(mPeer.mReceived[0].mValue, late);
}

// The engine reports 300 blocks in one teardown. The first limit is the number taken from a single
// report, so 44 are dropped here for good and not kept for the next tick.
TEST_F(ProcessDataManagerTest, TooManyEngineDataBlocksAreCutAt256)
{
    Build(1);
    std::vector<uint8_t> bytes(TarnixTest::kTextSize, 'x');
    std::vector<ParamData> blocks(300,
                                  ParamData{TarnixTest::kEngineText, bytes.size(), bytes.data()});
    LogCapture log;
    TearDownWith({}, blocks);
    mData->timerCallback();
    EXPECT_EQ(mPeer.For(Id("Text")).size(), 256u);
    // The log gives the number the engine reported, 300, and not the 44 that were dropped.
    EXPECT_TRUE(log.Contains("overflow too many output messages (300 reported)"));
}

// Each round writes 386 values: Cutoff, Level and three sets of 128 notes. Forty rounds make
// 15440, far beyond the 256 places of a ring, so most of them have to be merged. What must survive
// is the last value of each parameter and the order within a parameter.
TEST_F(ProcessDataManagerTest, AFullOutputRingCoalescesAndTheControllerEndsOnEveryLatestValue)
{
    Build(3);
    LogCapture log;
    // The timer does not come by (a state being applied, a busy message thread) while the
    // engines report far more values than a ring holds: Cutoff and Level in every block, and
    // every key of the keyboard display, from slot 0 and from slot 1 (whose notes light slot
    // 0's keyboard too).
    constexpr int kBlocks = 40;
    // Rises from 0.01 to 0.40, so any older value delivered after a newer one breaks the sorted
    // order checked at the end.
    auto cutoffOf = [](int inBlock) { return 0.01f * static_cast<float>(inBlock + 1); };
    // Cycles through 0, 0.5 and 1, so a key's value changes in every block and no report repeats
    // the one before. In the last block, 39, note 0 ends at 0 and note 1 at 0.5.
    auto noteOf = [](int inBlock, int32_t inNote) {
        return static_cast<float>((inBlock + inNote) % 3) / 2.0f;
    };
    for (int block = 0; block < kBlocks; ++block)
    {
        TearDownWith({{TarnixTest::kEngineCutoff, 0, cutoffOf(block)}}, {});
        ASSERT_TRUE(mData->AddParameterPacketOnOutputQueue({static_cast<int32_t>(Id("Level", 1)), 0,
                                                            cutoffOf(block)},
                                                           1));
        for (int32_t note = 0; note < 128; ++note)
        {
            ASSERT_TRUE(mData->AddParameterPacketOnOutputQueue(
                {static_cast<int32_t>(KeyboardNote(note)), 0, noteOf(block, note)}, 0));
            ASSERT_TRUE(mData->AddParameterPacketOnOutputQueue(
                {static_cast<int32_t>(KeyboardNote(note, 1)), 0, noteOf(block, note)}, 1));
            // Slot 1 reports slot 0's keys as well, so the same id waits in two rings at once.
            // Both rings get the same value within a block, which makes the expected end value
            // independent of the order in which they are drained.
            ASSERT_TRUE(mData->AddParameterPacketOnOutputQueue(
                {static_cast<int32_t>(KeyboardNote(note)), 0, noteOf(block, note)}, 1));
        }
    }
    // A tick sends only a limited number of values, so several are needed until the rings and the
    // merged values are empty.
    for (int tick = 0; tick < 20; ++tick)
        mData->timerCallback();

    // The controller ends on every parameter's latest value, and never receives a value of a
    // parameter after a later one.
    std::map<uint32_t, float> last;
    std::vector<float> cutoffs;
    for (const auto& received : mPeer.mReceived)
    {
        // Later messages overwrite earlier ones, so the map ends with what the controller would
        // show.
        last[received.mParamId] = received.Float();
        if (received.mParamId == Id("Cutoff"))
            cutoffs.push_back(received.Float());
    }
    EXPECT_FLOAT_EQ(last.at(Id("Cutoff")), cutoffOf(kBlocks - 1));
    EXPECT_FLOAT_EQ(last.at(Id("Level", 1)), cutoffOf(kBlocks - 1));
    for (int32_t note = 0; note < 128; ++note)
    {
        ASSERT_FLOAT_EQ(last.at(KeyboardNote(note)), noteOf(kBlocks - 1, note)) << note;
        ASSERT_FLOAT_EQ(last.at(KeyboardNote(note, 1)), noteOf(kBlocks - 1, note)) << note;
    }
    // is_sorted accepts equal neighbours, so a repeated value would pass. Only a step back to an
    // older value fails.
    EXPECT_TRUE(std::is_sorted(cutoffs.begin(), cutoffs.end()));
    EXPECT_FALSE(log.Contains("No more space")) << log.Text();

    // Afterwards the ring carries the values again, in their order.
    mPeer.mReceived.clear();
    TearDownWith({{TarnixTest::kEngineCutoff, 0, 0.9f}}, {});
    TearDownWith({{TarnixTest::kEngineCutoff, 0, 0.8f}}, {});
    mData->timerCallback();
    // Both values arrive, 0.9 and then 0.8, so the merging has ended with the drained rings. Still
    // merged, there would be one message.
    ASSERT_EQ(mPeer.For(Id("Cutoff")).size(), 2u);
    EXPECT_FLOAT_EQ(mPeer.For(Id("Cutoff"))[1].Float(), 0.8f);
}

TEST_F(ProcessDataManagerTest, ClearingASlotDropsOnlyWhatWasQueuedBefore)
{
    Build(1);
    // One entry for each road into the slot: a float value, a data block, a keyboard note and a
    // value from the message thread. ClearSlotQueues has to empty all four.
    ASSERT_TRUE(PushFloat(Id("Cutoff"), 0.1f));
    const uint8_t curve[TarnixTest::kCurveSize] = {1};
    ASSERT_TRUE(
        mData->PushParamDataFromProcessorNotify(Id("Curve"), curve, sizeof(curve), mPlugIns.get()));
    ASSERT_TRUE(PushFloat(KeyboardNote(60), 1.0f));
    ASSERT_TRUE(mData->AddParameterPacketFromMessageThread({7, 0, 1.0f}, 0));
    mData->ClearSlotQueues(0);
    // Pushed after the clear, so it must survive. Of the two Cutoff values only this 0.2 may reach
    // the engine.
    ASSERT_TRUE(PushFloat(Id("Cutoff"), 0.2f));

    // The tick covers the output side, where id 7 was waiting. The block after it covers the three
    // inputs.
    mData->timerCallback();
    EXPECT_TRUE(mPeer.mReceived.empty());
    ProcessDataBuilder host(64, 0, 2);
    ASSERT_TRUE(Play(host, 64));
    const auto& engine = Engine(0);
    ASSERT_EQ(engine.mParamChangesIn.size(), 1u);
    EXPECT_FLOAT_EQ(engine.mParamChangesIn[0].mValue, 0.2f);
    EXPECT_TRUE(engine.mMsgIn.empty());
    EXPECT_TRUE(engine.mMidiIn.empty());
}

TEST_F(ProcessDataManagerTest, MessageThreadValuesHaveTheirOwnRing)
{
    Build(1);
    for (int32_t i = 0; i < static_cast<int32_t>(ProcessDataQueues::kOutputQueueSize); ++i)
        ASSERT_TRUE(mData->AddParameterPacketOnOutputQueue({1000 + i, 0, 0.25f}, 0));
    // The engine-loading report still finds room while the audio thread's ring is full.
    ASSERT_TRUE(mData->AddParameterPacketFromMessageThread({42, 0, 0.0f}, 0));
    mData->timerCallback();
    // The 256 values of the audio thread's ring and the one from the message thread go out in the
    // same tick, so the second ring does not share the first one's limit. Its value comes last.
    ASSERT_EQ(mPeer.mReceived.size(), 257u);
    EXPECT_EQ(mPeer.mReceived.back().mParamId, 42u);
}

TEST_F(ProcessDataManagerTest, TimerKeepsTheStateSynchronisationGoing)
{
    Build(1);
    const uint32_t syncId = Id("StateSynchronisation");
    // Queued before the state is loaded. It must be held back during the load and not dropped, as
    // the last tick shows.
    ASSERT_TRUE(mData->AddParameterPacketOnOutputQueue({1000, 0, 0.25f}, 0));
    mHost.mSyncStep = Meridane::WrapperLib::kStateSyncProcessorLoaded;
    mHost.mLoadingState = true;
    mData->timerCallback();
    mData->timerCallback();
    // 0.4 on every tick, and the engine's values wait while the state is applied.
    ASSERT_EQ(mPeer.mReceived.size(), 2u);
    EXPECT_EQ(mPeer.mReceived[0].mBlock, MessageBlock(syncId, FloatBytes(0.4f)));
    mHost.mSyncStep = Meridane::WrapperLib::kStateSyncDone;
    mHost.mLoadingState = false;
    mData->timerCallback();
    // Only the waiting value is added. With the step at done, the tick sends no further
    // synchronisation message.
    ASSERT_EQ(mPeer.mReceived.size(), 3u);
    EXPECT_EQ(mPeer.mReceived[2].mParamId, 1000u);
    // Engine listeners are polled once a controller is connected.
    EXPECT_EQ(mHost.mEngineValueRequests,
              (std::vector<std::pair<uint32_t, int32_t>>{{0, static_cast<int32_t>(Id("Text"))}}));
}

TEST_F(ProcessDataManagerTest, UnboundManagerRefusesBlocksAndValues)
{
    // A manager of its own instead of the fixture's mData, so no descriptors or plug-ins have ever
    // been set.
    ProcessDataManager manager;
    ProcessDataBuilder host(64, 0, 2);
    Meridane::Processor::ProcessData record;
    EXPECT_FALSE(manager.SetUpMeridaneProcessData(host.Build(64), record, 0, nullptr));
    // A slot out of range is not what stops an unbound manager: the missing descriptors are.
    EXPECT_FALSE(manager.SetUpMeridaneProcessData(host.Build(64), record, 7, nullptr));
    // Each of the two calls raises both counters, so a missing setup does not hide the missing
    // descriptors. Slot 7 leaves kBadSlot at 0 because the slot is not judged at that stage.
    EXPECT_EQ(manager.GetAudioReports().GetCount(AudioReport::kNotSetUp), 2u);
    EXPECT_EQ(manager.GetAudioReports().GetCount(AudioReport::kNoParamDescriptors), 2u);
    EXPECT_EQ(manager.GetAudioReports().GetCount(AudioReport::kBadSlot), 0u);
    float value = 0.5f;
    {
        LogCapture log;
        // The push is refused and logged at once, whereas the block calls above only count their
        // reports and leave the logging to the tick.
        EXPECT_FALSE(manager.PushParamDataFromProcessorNotify(0, &value, 4, nullptr));
        EXPECT_TRUE(log.Contains("you need to call setup first to use the base processor ptr"));
    }
    // Both lines of the block road, the second one at debug level.
    ScopedLogConfig config("parameters debug\n");
    LogCapture log;
    manager.timerCallback();
    const std::string text = log.Text();
    const std::size_t setup = text.find("you need to call setup first (2 times)");
    const std::size_t descriptors =
        text.find("No Parameter Descriptors, can't setup process data! (2 times)");
    // npos is the largest size_t, so the order check alone would pass with the second line
    // missing. Both lines must be found first.
    EXPECT_NE(setup, std::string::npos) << text;
    EXPECT_NE(descriptors, std::string::npos) << text;
    EXPECT_LT(setup, descriptors);
    EXPECT_EQ(manager.GetParamDescProxy(), nullptr);
}

// The record is reused for all cases, so each call must overwrite what the last one left. Three
// inputs or four outputs are cut to two and reported on the tick.
TEST_F(ProcessDataManagerTest, HostChannelsAreTakenAtMostAsAStereoPair)
{
    Build(1);
    Meridane::Processor::ProcessData record;
    float* outputs[2] = {};
    float* inputs[4] = {};
    struct Case
    {
        int32_t inputChannels, outputChannels;
        int32_t inputsNb, outputsNb;
        const char* log;
    };
    for (const Case& c : {Case{0, 2, 0, 2, ""}, Case{1, 1, 1, 1, ""},
                          Case{3, 2, 2, 2, "nb of channels not supported: 3"},
                          Case{2, 4, 2, 2, "nb of channels not supported: 4"},
                          Case{2, 0, -1, 0, "no output bus ..."}})
    {
        ProcessDataBuilder host(64, c.inputChannels, c.outputChannels);
        record.mOutputs = outputs;
        // Set again in every round, because a case without inputs leaves mInputs null.
        record.mInputs = inputs;
        // Any non-null value will do, it is never read through. It shows that unused outputs are
        // set to null: with one output channel, entry 0 is the host's buffer and entry 1 must be
        // null.
        outputs[0] = outputs[1] = reinterpret_cast<float*>(&record);  // stale pointers
        mData->SetUpMeridaneProcessData(host.Build(64), record, 0, mPlugIns.get());
        EXPECT_EQ(record.mOutputsNb, c.outputsNb) << c.outputChannels;
        for (int32_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ(outputs[ch], ch < c.outputsNb ? host.Output(ch) : nullptr);
        // Without an output bus the inputs are not looked at (-1).
        if (c.inputsNb >= 0)
        {
            EXPECT_EQ(record.mInputsNb, c.inputsNb) << c.inputChannels;
        }
        if (c.inputsNb > 0)
        {
            EXPECT_EQ(inputs[0], host.Input(0));
        }
        else if (c.inputsNb == 0)
        {
            EXPECT_EQ(record.mInputs, nullptr);
        }
        LogCapture log;
        ScopedLogConfig config("process info\n");
        // The setup itself only notes the problem. The line appears on the tick, which is why the
        // capture may start after the call.
        mData->timerCallback();
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    }
}
