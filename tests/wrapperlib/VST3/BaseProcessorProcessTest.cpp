// The processor's block road: blocks without samples, silence when the extra slots hold no
// engine, an engine that throws, the outputs' silence flags, slots changed while a block runs,
// and no allocation on the way.

#include "wrapperlib/VST3/ProcessorRig.h"

#include "tests/support/AllocationWatch.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

using Meridane::WrapperLib::BaseProcessor;
using namespace Steinberg;
using namespace Steinberg::Vst;
using TarnixTest::LogCapture;
using TarnixTest::ProcessorTest;

namespace {

class BaseProcessorProcessTest : public ProcessorTest
{
};

}  // namespace

TEST_F(BaseProcessorProcessTest, BlockWithoutSamplesAppliesTheHostChangesWithoutRendering)
{
    BaseProcessor& processor = Start();
    std::fill(mHost.Output(0), mHost.Output(0) + 8, 0.5f);
    mHost.Changes().AddPoint(Id("Cutoff"), 0, 0.875);
    ProcessData& flush = mHost.Build(0);
    flush.numOutputs = 0;
    flush.outputs = nullptr;
    EXPECT_EQ(processor.process(flush), kResultOk);
    mHost.Clear();
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(Id("Cutoff"))), 0.875f);
    const TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
    EXPECT_EQ(engine.mLastFramesNb, 0);
    ASSERT_FALSE(engine.mParamChangesIn.empty());
    EXPECT_EQ(engine.mParamChangesIn.back().mId, TarnixTest::kEngineCutoff);
    EXPECT_FLOAT_EQ(engine.mParamChangesIn.back().mValue, 0.875f);
    EXPECT_EQ(mHost.Output(0)[0], 0.5f);

    // A negative count is not a block at all.
    const int32_t calls = engine.mProcessCalls;
    ProcessData& negative = mHost.Build(0);
    negative.numSamples = -5;
    EXPECT_EQ(processor.process(negative), kResultOk);
    EXPECT_EQ(engine.mProcessCalls, calls);
    EXPECT_EQ(mHost.Output(0)[0], 0.5f);
}

TEST_F(BaseProcessorProcessTest, ExtraSlotsWithoutEngineSilenceTheBlock)
{
    BaseProcessor& processor = Start(true);
    ASSERT_EQ(processor.GetPlugInsManager()->GetNbSlots(), 3u);
    const int32_t calls = mControl.LastProcessor()->mProcessCalls;
    EXPECT_FALSE(Heard());
    EXPECT_GT(mControl.LastProcessor()->mProcessCalls, calls) << "slot 0 runs all the same";

    ASSERT_TRUE(processor.LoadInstrumentOnSlot(TarnixTest::kTestInstrument, 2));
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorProcessTest, EngineThatThrowsGivesOneFailedBlock)
{
    BaseProcessor& processor = Start();
    bool fail = true;
    mControl.mOnProcess = [&fail] {
        if (fail)
            throw std::runtime_error("broken engine");
    };
    LogCapture log;
    EXPECT_EQ(Play(), kResultFalse);
    EXPECT_TRUE(log.Contains("| internal        | error  | assert fail  => false")) << log.Text();
    EXPECT_TRUE(log.Contains("Unknown error in BaseProcessr process"));
    fail = false;
    EXPECT_TRUE(Heard());
    mControl.mOnProcess = nullptr;
    EXPECT_TRUE(processor.IsInitialized());
}

TEST_F(BaseProcessorProcessTest, SilenceFlagsFollowOneSampleInTen)
{
    BaseProcessor& processor = Start();
    processor.activateBus(kAudio, kOutput, 0, true);
    struct Case
    {
        std::vector<std::pair<int32_t, float>> samples;  // position, value; the rest is 0
        int32_t frames;
        bool silent;
    };
    std::vector<std::pair<int32_t, float>> quiet;
    for (int32_t i = 0; i < 64; i += 10)
        quiet.emplace_back(i, 0.0001f);
    const Case cases[] = {
        {quiet, 64, true},
        {{{20, 0.001f}}, 64, false},
        {{{20, -0.001f}}, 64, false},
        {{{15, 0.9f}}, 64, true},  // between the samples looked at
        {{}, 0, true},
    };
    for (const Case& c : cases)
    {
        ProcessData& data = mHost.Build(c.frames);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            std::fill(mHost.Output(channel), mHost.Output(channel) + 64, 0.0f);
            if (channel == 0)
                for (const auto& [position, value] : c.samples)
                    mHost.Output(0)[position] = value;
        }
        data.outputs[0].silenceFlags = 0xF0;
        processor.UpdateSilenceFlags(data);
        EXPECT_EQ(data.outputs[0].silenceFlags, c.silent ? 3u : 2u) << c.samples.size();
    }
    // An inactive bus is never flagged.
    processor.activateBus(kAudio, kOutput, 0, false);
    ProcessData& data = mHost.Build(64);
    processor.UpdateSilenceFlags(data);
    EXPECT_EQ(data.outputs[0].silenceFlags, 0u);
}

TEST_F(BaseProcessorProcessTest, SlotsChangeOnlyBetweenBlocks)
{
    BaseProcessor& processor = Start(true);
    std::mutex mutex;
    std::condition_variable changed;
    bool inBlock = false;
    bool release = false;
    bool holdNext = true;
    mControl.mOnProcess = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!holdNext)
            return;
        holdNext = false;
        inBlock = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
    };
    std::thread audio([&] { Play(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return inBlock; }));
    }
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        processor.LoadInstrumentOnSlot(TarnixTest::kTestInstrument, 1);
        loaded = true;
    });
    // The loader waits for the block in progress: the slot is still empty meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(loaded.load());
    EXPECT_EQ(processor.GetParamDescProxy().GetDescriptorIndexForSlot(1), -1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    audio.join();
    loader.join();
    EXPECT_TRUE(loaded.load());
    EXPECT_EQ(processor.GetParamDescProxy().GetDescriptorIndexForSlot(1),
              TarnixTest::kTestInstrument);
    EXPECT_EQ(processor.GetPlugInsManager()->GetProcessorIdForSlot(1), 1);
    mControl.mOnProcess = nullptr;
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorProcessTest, NotesOfABlockThatFindsTheSlotsChangingReachTheEnginesAfterwards)
{
    BaseProcessor& processor = Start(true);
    ASSERT_TRUE(processor.LoadInstrumentOnSlot(TarnixTest::kTestInstrument, 1));
    TarnixTest::FakeProcessorRecord* main = mControl.Processor(0);
    ASSERT_NE(main, nullptr);
    // Emptying slot 1 ends its engine while the slots are guarded: it waits there for the test.
    std::mutex mutex;
    std::condition_variable changed;
    bool ending = false;
    bool release = false;
    mControl.mOnTerminate = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ending = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
    };
    std::thread loader([&] { processor.LoadInstrumentOnSlot(0, 1); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return ending; }));
    }
    // A block meanwhile stays away from the engines: its note-on and note-off wait.
    const std::size_t before = main->mMidiIn.size();
    mHost.Events().AddNoteOn(0, 0, 60, 0.8f);
    mHost.Events().AddNoteOff(10, 0, 60, 0.0f);
    mHost.Changes().AddPoint(Id("Cutoff"), 5, 0.75);
    EXPECT_FALSE(Heard());
    EXPECT_EQ(main->mMidiIn.size(), before);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    loader.join();
    mControl.mOnTerminate = nullptr;

    // The next block hands them over first: the note ends, the value is in place.
    Play();
    ASSERT_EQ(main->mMidiIn.size(), before + 2);
    EXPECT_EQ(main->mMidiIn[before].mBytes[0] & 0xF0, 0x90);
    EXPECT_EQ(main->mMidiIn[before + 1].mBytes[0] & 0xF0, 0x80);
    EXPECT_FLOAT_EQ(main->mValues.at(TarnixTest::kEngineCutoff), 0.75f);
}

TEST_F(BaseProcessorProcessTest, BlocksAllocateNothing)
{
    BaseProcessor& processor = Start(true);
    processor.connect(&mPeer);
    ASSERT_TRUE(processor.LoadInstrumentOnSlot(TarnixTest::kTestInstrument, 1));
    mControl.mScript.mRecordBlocks = false;
    mControl.mScript.mOutputParamChanges = {{TarnixTest::kEngineCutoff, 3, 0.75f}};
    for (int i = 0; i < 16; ++i)
        mHost.Events().AddNoteOn(i * 10, 0, static_cast<int16_t>(60 + i), 0.5f);
    for (int32_t offset : {0, 100, 300})
    {
        mHost.Changes().AddPoint(Id("Cutoff"), offset, 0.4);
        mHost.Changes().AddPoint(Id("Mode"), offset, 0.6);
        mHost.Changes().AddPoint(Id("Level", 1), offset, 0.3);
    }
    ProcessData& data = mHost.Build(512);
    ASSERT_EQ(processor.process(data), kResultOk);  // lets the engines size their lists
    processor.RunTimerTick();

    long allocations = 0;
    for (int round = 0; round < 10; ++round)
    {
        SendFloat(Id("Cutoff"), 0.1f * static_cast<float>(round));  // message thread, not counted
        const long before = TarnixTest::AllocationCount();
        for (int32_t frames : {64, 512, 0, 333})
        {
            ProcessData& block = mHost.Build(frames);
            processor.process(block);
            processor.UpdateSilenceFlags(block);
        }
        allocations += TarnixTest::AllocationCount() - before;
        processor.RunTimerTick();
    }
    EXPECT_EQ(allocations, 0);
}

TEST_F(BaseProcessorProcessTest, APresetLoadIsHeardOnlyOnceEveryValueOfItHasArrived)
{
    Start();
    ASSERT_TRUE(Heard());
    // The controller's messages arrive while a block runs (after the block took its values).
    std::function<void()> during;
    mControl.mOnProcess = [&during] {
        std::function<void()> step;
        std::swap(step, during);
        if (step)
            step();
    };

    // A load begins during a block: that block is not heard.
    during = [this] {
        SendFloat(Id("PresetLoading"), 1.0f);
        SendFloat(Id("Cutoff"), 0.75f);
    };
    EXPECT_FALSE(Heard());
    // It ends during the next one, whose engine call took the values queued before its start
    // but not the last one: not heard either.
    during = [this] {
        SendFloat(Id("Mode"), 1.0f);
        SendFloat(Id("PresetLoading"), 0.0f);
    };
    EXPECT_FALSE(Heard());
    // The first block after the end takes the rest: the whole preset is heard.
    const std::size_t changes = mControl.LastProcessor()->mParamChangesIn.size();
    EXPECT_TRUE(Heard());
    EXPECT_GT(mControl.LastProcessor()->mParamChangesIn.size(), changes);
    mControl.mOnProcess = nullptr;
}
