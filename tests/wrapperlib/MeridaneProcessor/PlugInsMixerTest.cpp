// The slot mixer with the fake engine: a host block reaches every running slot's engine, the
// extra slots' audio reaches slot 0, the engine record carries the host's context, the CPU load
// report comes every half second of processed frames and measures the engine's share, and long
// blocks are refused with several slots.

#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"

#include "wrapperlib/VST3/ExchangeRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Meridane::Processor::MidiPacket;
using Meridane::Processor::ParameterPacket;
using Meridane::SdkHelpers::ProcessDataBuilder;
using Meridane::WrapperLib::kCpuParamId;
using Meridane::WrapperLib::PlugInsManager;
using Meridane::WrapperLib::PlugInsMixer;
using Meridane::WrapperLib::ProcessDataManager;
using TarnixTest::ExchangeTest;
using TarnixTest::LogCapture;
using TarnixTest::ScopedLogConfig;
using TarnixTest::TestAssignment;

namespace {

class PlugInsMixerTest : public ExchangeTest
{
protected:
    // A note-on, a parameter change at an offset and a MIDI CC helper change, as the
    // acceptance block of the exchange.
    void FillAcceptanceBlock(ProcessDataBuilder& ioHost)
    {
        ioHost.Events().AddNoteOn(10, 0, 60, 100.0f / 127.0f);
        ioHost.Changes().AddPoint(Id("Cutoff"), 32, 0.25);
        mHost.mLookup.mAssignments[{74, 1}] = TestAssignment{static_cast<int32_t>(Id("Mode"))};
        ioHost.Changes().AddPoint(Helper(74, 1), 100, 0.7);
    }

    static bool SamePacket(const ParameterPacket& inPacket, int32_t inId, int32_t inOffset,
                           float inValue)
    {
        return inPacket.mId == inId && inPacket.mSampleOffset == inOffset &&
               std::abs(inPacket.mValue - inValue) < 1e-6f;
    }
};

bool IsNote(const MidiPacket& inPacket, uint8_t inStatus, uint8_t inNote, uint8_t inVelocity,
            int32_t inOffset)
{
    return inPacket.mBytes[0] == inStatus && inPacket.mBytes[1] == inNote &&
           inPacket.mBytes[2] == inVelocity && inPacket.mBytes[3] == 0 &&
           inPacket.mSampleOffset == inOffset && inPacket.mSize == 3;
}

}  // namespace

TEST_F(PlugInsMixerTest, OneSlotBlockReachesTheEngineWithIdsValuesAndOffsets)
{
    Build(1);
    ProcessDataBuilder host(512, 0, 2);
    FillAcceptanceBlock(host);
    ASSERT_TRUE(Play(host, 512));

    const TarnixTest::FakeProcessorRecord& engine = Engine(0);
    EXPECT_EQ(engine.mProcessCalls, 1);
    EXPECT_EQ(engine.mLastFramesNb, 512);
    ASSERT_EQ(engine.mMidiIn.size(), 1u);
    EXPECT_TRUE(IsNote(engine.mMidiIn[0], 0x90, 60, 100, 10));
    ASSERT_EQ(engine.mParamChangesIn.size(), 2u);
    EXPECT_TRUE(SamePacket(engine.mParamChangesIn[0], TarnixTest::kEngineCutoff, 32, 0.25f));
    // The helper's value 0.7 drives Mode, item 2 of 4, the engine's value 2 of 0..3.
    EXPECT_TRUE(SamePacket(engine.mParamChangesIn[1], TarnixTest::kEngineMode, 100, 2.0f / 3.0f));
    EXPECT_EQ(mHost.mLookup.mLookups, 1);
    EXPECT_TRUE(mHost.mLookup.mLastFallback);

    // The processor's store follows the host (the helper's target too).
    EXPECT_FLOAT_EQ(mHost.mModifier.mVstValues.at(static_cast<int32_t>(Id("Cutoff"))), 0.25f);
    EXPECT_FLOAT_EQ(mHost.mModifier.mVstValues.at(static_cast<int32_t>(Id("Mode"))), 0.7f);
}

TEST_F(PlugInsMixerTest, ThreeSlotsEachEngineGetsItsOwnChangesOnceAndEveryNote)
{
    Build(3);
    ProcessDataBuilder host(512, 0, 2);
    FillAcceptanceBlock(host);
    host.Changes().AddPoint(Id("Level", 1), 7, 0.3);
    host.Changes().AddPoint(Id("Cutoff", 2), 9, 0.6);
    // A MIDI CC helper assigned to slot 1's Level, with a takeover that must be decided once.
    mHost.mLookup.mAssignments[{1, 0}] =
        TestAssignment{static_cast<int32_t>(Id("Level", 1)), 0.0f, 1.0f, false,
                       Meridane::WrapperLib::kTakeoverHook};
    host.Changes().AddPoint(Helper(1, 0), 40, 0.45);
    ASSERT_TRUE(Play(host, 512));

    const auto& main = Engine(0);
    ASSERT_EQ(main.mParamChangesIn.size(), 2u);
    EXPECT_TRUE(SamePacket(main.mParamChangesIn[0], TarnixTest::kEngineCutoff, 32, 0.25f));
    EXPECT_TRUE(SamePacket(main.mParamChangesIn[1], TarnixTest::kEngineMode, 100, 2.0f / 3.0f));
    const auto& slot1 = Engine(1);
    ASSERT_EQ(slot1.mParamChangesIn.size(), 2u);
    EXPECT_TRUE(SamePacket(slot1.mParamChangesIn[0], TarnixTest::kEngineLevel, 7, 0.3f));
    EXPECT_TRUE(SamePacket(slot1.mParamChangesIn[1], TarnixTest::kEngineLevel, 40, 0.45f));
    EXPECT_EQ(mHost.mLookup.mTakeovers, 1);
    const auto& slot2 = Engine(2);
    ASSERT_EQ(slot2.mParamChangesIn.size(), 1u);
    EXPECT_TRUE(SamePacket(slot2.mParamChangesIn[0], TarnixTest::kEngineCutoff, 9, 0.6f));

    // Slot 0 gets the note as the host sent it; the extra slots get it at offset 0.
    ASSERT_EQ(main.mMidiIn.size(), 1u);
    EXPECT_TRUE(IsNote(main.mMidiIn[0], 0x90, 60, 100, 10));
    for (uint32_t slot : {1u, 2u})
    {
        ASSERT_EQ(Engine(slot).mMidiIn.size(), 1u) << slot;
        EXPECT_TRUE(IsNote(Engine(slot).mMidiIn[0], 0x90, 60, 100, 0)) << slot;
    }
}

TEST_F(PlugInsMixerTest, ExtraSlotsPlayIntoSlotZerosInputs)
{
    mControl.mScript.mFixedOutput = 0.5f;  // no input: each engine writes 0.5
    Build(3, {2});                         // slot 1 empty, slot 2 running
    ProcessDataBuilder host(64, 0, 2);
    ASSERT_TRUE(Play(host, 64));
    const auto& main = Engine(0);
    EXPECT_EQ(main.mLastInputsNb, 4);
    EXPECT_EQ(main.mLastFirstInputSamples, (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f}));
    // Slot 0 echoes its first two inputs (slot 1's silence) into the host's outputs.
    EXPECT_EQ(host.Output(0)[0], 0.0f);
    EXPECT_EQ(Engine(2).mLastOutputsNb, 2);
}

TEST_F(PlugInsMixerTest, RecordCarriesTheHostContext)
{
    Build(1);
    ProcessDataBuilder host(64, 0, 2);
    struct Case
    {
        bool context;
        uint32_t state;
        int32_t mode;
        float rate, tempo;
        uint8_t playing;
        int32_t offline;
    };
    using Context = Steinberg::Vst::ProcessContext;
    for (const Case& c :
         {Case{false, 0, Steinberg::Vst::kRealtime, 44100.0f, 120.0f, 0, 0},
          Case{true, Context::kTempoValid | Context::kPlaying, Steinberg::Vst::kOffline, 48000.0f,
               90.0f, 1, 1},
          Case{true, Context::kPlaying, Steinberg::Vst::kRealtime, 48000.0f, 120.0f, 1, 0}})
    {
        host.SetUseContext(c.context);
        host.SetProcessMode(c.mode);
        host.Context().sampleRate = 48000.0;
        host.Context().tempo = 90.0;
        host.Context().state = c.state;
        ASSERT_TRUE(Play(host, 64));
        const auto& engine = Engine(0);
        EXPECT_EQ(engine.mLastRecordRate, c.rate);
        EXPECT_EQ(engine.mLastTempo, c.tempo);
        EXPECT_EQ(engine.mLastPlaying, c.playing);
        EXPECT_EQ(engine.mLastOffline, c.offline);
    }
}

TEST_F(PlugInsMixerTest, BlockLengthLimitHoldsOnlyWithSeveralSlots)
{
    Build(3);
    ProcessDataBuilder host(8192, 0, 2);
    EXPECT_TRUE(Play(host, 4096));
    EXPECT_EQ(Engine(0).mProcessCalls, 1);
    EXPECT_FALSE(Play(host, 4097));
    EXPECT_EQ(Engine(0).mProcessCalls, 1);
    LogCapture log;
    mData->timerCallback();
    EXPECT_TRUE(log.Contains("PlugInsMixer : the requested buffer period is too high : 4097"))
        << log.Text();
}

TEST_F(PlugInsMixerTest, OneSlotTakesLongBlocks)
{
    Build(1);
    ProcessDataBuilder host(8192, 0, 2);
    EXPECT_TRUE(Play(host, 8192));
    EXPECT_EQ(Engine(0).mLastFramesNb, 8192);
}

TEST_F(PlugInsMixerTest, UnwiredOrEmptyMixerProcessesNothing)
{
    ProcessDataBuilder host(64, 0, 2);
    PlugInsMixer mixer;
    EXPECT_FALSE(mixer.Process(host.Build(64)));
    // Before the descriptors are checked the manager has no slots: nothing to run.
    PlugInsManager manager;
    ProcessDataManager data;
    mixer.SetPlugInsManager(&manager);
    EXPECT_FALSE(mixer.Process(host.Build(64)));
    mixer.SetProcessDataManager(&data);
    EXPECT_TRUE(mixer.Process(host.Build(64)));
}

TEST_F(PlugInsMixerTest, CpuLoadIsReportedEveryHalfSecondOfFrames)
{
    Build(1);
    ProcessDataBuilder host(512, 0, 2);
    // 44100 Hz: the threshold is 22050 frames, reached by the 44th block of 512.
    for (int block = 1; block <= 43; ++block)
        ASSERT_TRUE(Play(host, 512));
    mData->timerCallback();
    EXPECT_TRUE(mPeer.For(kCpuParamId).empty());
    ASSERT_TRUE(Play(host, 512));
    mData->timerCallback();
    const auto reports = mPeer.For(kCpuParamId);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].mDecoded);
    EXPECT_GE(reports[0].Float(), 0.0f);
    EXPECT_EQ(reports[0].Float(), mMixer->GetCpuLoad());

    // At 48 kHz the threshold becomes 24000 frames.
    LogCapture log;
    ScopedLogConfig config("init notice\n");
    EXPECT_TRUE(mMixer->SetSampleRate(48000.0f));
    EXPECT_TRUE(log.Contains("PlugInsMixer : set sample rate to 48000.000000"));
    mPeer.mReceived.clear();
    for (int block = 1; block <= 46; ++block)
        ASSERT_TRUE(Play(host, 512));
    mData->timerCallback();
    EXPECT_TRUE(mPeer.For(kCpuParamId).empty());
    ASSERT_TRUE(Play(host, 512));
    mData->timerCallback();
    EXPECT_EQ(mPeer.For(kCpuParamId).size(), 1u);
}

// The counter is calibrated from the mixer's construction to its first block that comes late
// enough (no sleep at construction); the load is then the engine's share of the block period.
TEST_F(PlugInsMixerTest, CpuLoadIsTheEnginesShareOfTheBlockOnceTheCounterIsCalibrated)
{
    Build(1);
    ProcessDataBuilder host(512, 0, 2);
    ASSERT_TRUE(Play(host, 512));

    // 1 ms of work per 512 frames at 44.1 kHz (11.6 ms): a share of 0.086, smoothed.
    mControl.mOnProcess = [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < end)
        {
        }
    };
    std::this_thread::sleep_for(
        std::chrono::milliseconds(PlugInsMixer::kCalibrationMilliseconds + 1));
    for (int block = 0; block < 60; ++block)
        ASSERT_TRUE(Play(host, 512));
    // Below: the smoothing of 60 blocks reaches 99.8 % of the share. Above: a machine busy
    // enough to stretch each millisecond several times over still stays far below the
    // thousands a wrong calibration gives.
    EXPECT_GT(mMixer->GetCpuLoad(), 0.08f);
    EXPECT_LT(mMixer->GetCpuLoad(), 1.0f);
}

TEST(PlugInsMixerDiagnostics, DumpProcessDataLogsCountsPointersAndSamples)
{
    ScopedLogConfig config("process info\n");
    LogCapture log;
    float left[9] = {0.5f, 0.0f, 0.0f, 0.0f, 0.25f};
    float* outputs[1] = {left};
    Meridane::Processor::ProcessData record;
    record.mOutputs = outputs;
    record.mOutputsNb = 1;
    record.mFramesNb = 9;
    record.mMidiInputs.mCount = 3;
    Meridane::WrapperLib::DumpProcessData(record);
    for (const char* line : {"midi msg input nb :3", "inputs nb :0", "outputs nb :1",
                             "outputs [0]:", "Data output [0]", " | 0.5 | 0 | 0 | 0", " | 0.25"})
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
}
