// The block machinery of the processor bases, driven through a recording processor without an
// engine.

#include "engine/interface/ProcessorInterface.h"
#include "engine/processor/DenormalGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane::Processor;

namespace {

// Keeps each log line as level, space, message, so a test can compare the exact text or check that
// the audio path logged nothing.
class RecordingHandler : public IProcessorHandler
{
public:
    void Log(const char* message, int32_t level) override
    {
        mLines.push_back(std::to_string(level) + " " + message);
    }
    void DumpData(const void*, uint64_t) override {}

    std::vector<std::string> mLines;
};

// Records what the machinery hands it; each rendered block writes its block number.
class RecordingProcessor final : public ILegacyProcessor<2, 2, 44>
{
public:
    // The meaning of a and b depends on kind: id and scaled value for param, id and byte count for
    // data, first and last program byte for apply, key and velocity or pressure for the rest.
    // block is the number of blocks already started when the event came in.
    struct Event
    {
        std::string kind;
        int a;
        int b;
        int block;
    };

    bool SetUpProcessing(float*) override { return true; }
    bool GetParameter(int32_t, float*) override { return false; }
    bool SetParameter(int32_t id, float value) override
    {
        // Stored as whole hundredths: 0.25f gives 25 and 0.75f gives 75 exactly, since both are
        // exact binary fractions. Other values are truncated toward zero.
        mEvents.push_back({"param", id, static_cast<int>(value * 100.0f), mBlocks});
        return true;
    }
    bool SetParameterData(int32_t id, const void*, uint32_t* size) override
    {
        mEvents.push_back({"data", id, static_cast<int>(*size), mBlocks});
        return true;
    }
    bool GetParamInfo(int32_t, ParamInfo*) override { return false; }
    bool GetParamInfoByIndex(int32_t, int32_t*, ParamInfo*) override { return false; }
    int32_t GetParameterCount() override { return 3; }
    void ProcessAudio(float** inputs, float** outputs, int32_t, ProcessData& block) override
    {
        // Captured inside the block, because the thread has its own mode back once Process
        // returns.
        mModeInBlock = DenormalGuard::GetMode();
        mInputsNbInBlock = block.mInputsNb;
        mInputsInBlock = inputs;
        // Counted before the fill, so the first block writes 1.0 and can be told from silence.
        ++mBlocks;
        for (int k = 0; k < 44; ++k)
            outputs[0][k] = outputs[1][k] = static_cast<float>(mBlocks);
        // Keys cycle through 60 to 69, so 50 notices name each key five times. Repeats still count
        // one by one toward the limit on output notes.
        for (int i = 0; i < mNoticesPerBlock; ++i)
            NotifyHost19(60 + i % 10, true);
    }
    void ResetEngine() override {}
    // Sevens in all 100 bytes make untouched defaults recognisable after a shorter state is loaded
    // over them.
    void LoadDefaultProgram() override { std::fill(std::begin(mProgram), std::end(mProgram), 7); }
    void GetProgramBuffer(void** data, uint64_t* size) override
    {
        *data = mProgram;
        *size = sizeof(mProgram);
    }
    void ApplyProgram() override
    {
        // The first and last byte are enough to tell a replaced start from a default kept at the
        // end.
        mEvents.push_back({"apply", mProgram[0], mProgram[99], mBlocks});
    }
    void NoteOnOff(int32_t note, int32_t velocity, int32_t) override
    {
        mEvents.push_back({"note", note, velocity, mBlocks});
    }
    void PolyPressure(int32_t note, int32_t pressure) override
    {
        mEvents.push_back({"pressure", note, pressure, mBlocks});
    }
    void UpdateParamValueText(int32_t) override { mValueText[0] = '\0'; }
    // Runs the three base reports in turn, as a control path would. Tests call it after Process to
    // bring out what was only collected on the audio thread.
    void ReportDropped()
    {
        ReportProcessFaults();
        ReportDroppedBlockEntries();
        ReportDroppedOutputNotes();
    }

    std::vector<Event> mEvents;
    int mBlocks = 0;
    int mNoticesPerBlock = 0;
    unsigned mModeInBlock = 0;
    // -1 means that no block has run yet, which a count of 0 could not show.
    int mInputsNbInBlock = -1;
    float** mInputsInBlock = nullptr;
    uint8_t mProgram[100] = {};
};

// One host call with its buffers. Inputs and outputs share the same channels, so processing is in
// place. data points at the arrays in this object, so a copy would still refer to the original's
// pointers and channels.
struct HostCall
{
    std::vector<float> channels[2];
    float* outputs[2];
    float* inputs[2];
    ProcessData data;

    explicit HostCall(int frames)
    {
        for (int c = 0; c < 2; ++c)
        {
            // A 0-frame call still gets one sample per channel, because data() of an empty vector
            // may be null and a null channel would test something else.
            channels[c].assign(frames > 0 ? frames : 1, 0.0f);
            outputs[c] = inputs[c] = channels[c].data();
        }
        data.mOutputs = outputs;
        data.mOutputsNb = 2;
        data.mInputs = inputs;
        data.mInputsNb = 2;
        data.mFramesNb = frames;
    }
};

class BlockProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mProcessor.Init(&mHandler)); }

    // Declared before the processor, so it is destroyed after it and the pointer given to Init
    // stays valid to the end.
    RecordingHandler mHandler;
    RecordingProcessor mProcessor;
};

}  // namespace

TEST_F(BlockProcessorTest, RefusesCallsWithoutInitOrOutputs)
{
    HostCall call(44);
    // Channel 0 is valid and channel 1 is null, so the expected message must name index 1.
    float* missing[2] = {call.outputs[0], nullptr};
    call.data.mOutputs = missing;
    EXPECT_FALSE(mProcessor.Process(call.data));
    EXPECT_TRUE(mHandler.mLines.empty()) << "nothing is logged on the audio thread";
    mProcessor.ReportDropped();
    ASSERT_EQ(1u, mHandler.mLines.size());
    EXPECT_EQ("2 Output channel 1 empty (2 should have been allocated)", mHandler.mLines[0]);

    ASSERT_TRUE(mProcessor.Terminate());
    HostCall after(44);
    EXPECT_FALSE(mProcessor.Process(after.data));
    mProcessor.ReportDropped();
    // Only the last line is compared, so anything Terminate itself may log does not matter.
    EXPECT_EQ("2 Ctor failed or no output channel", mHandler.mLines.back());
    EXPECT_EQ(0, mProcessor.mBlocks);

    ASSERT_TRUE(mProcessor.Init(&mHandler));
    EXPECT_TRUE(mProcessor.Process(after.data));
    EXPECT_EQ(1, mProcessor.mBlocks);
    // Block 1 is filled with 1.0, so a 0 in frame 0 means that a rendered block comes out later
    // and that nothing older precedes it.
    EXPECT_EQ(0.0f, after.channels[0][0]) << "a re-initialised processor starts silent";
}

// A call with other channel counts than the processor's renders nothing and answers false, but
// its parameter data is applied and the three output reports are collected as for any call;
// the refusal is logged later, from a control path, once per kind with its count.
TEST_F(BlockProcessorTest, WrongChannelCountsStillApplyTheirDataAndCollectTheReports)
{
    struct Case
    {
        const char* name;
        int32_t inputs;
        int32_t outputs;
        const char* line;
    };
    const Case cases[] = {
        {"one output", 2, 1, "2 Data output (1) not equal to rebufferize init (2) (2 times)"},
        {"three inputs", 3, 2, "2 Data input (3) bigger than rebufferize init (2) (2 times)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mProcessor.mEvents.clear();
        mHandler.mLines.clear();
        for (int call = 0; call < 2; ++call)
        {
            // A third real channel, so that the count of 3 is the only thing wrong with the call.
            std::vector<float> third(44, 0.0f);
            HostCall host(44);
            float* inputs[3] = {host.inputs[0], host.inputs[1], third.data()};
            host.data.mInputs = inputs;
            host.data.mInputsNb = c.inputs;
            host.data.mOutputsNb = c.outputs;
            uint8_t bytes[4] = {};
            ParamData entry{7, sizeof(bytes), bytes};
            host.data.mMsgInputs = {1, &entry};
            // The output lists come in with a count of 5, so a 0 afterwards can only come from the
            // call itself.
            ParameterPacket stale{99, 0, 0.0f};
            host.data.mParamChangesOut = {5, &stale};
            host.data.mMsgOutputs = {5, &entry};
            // Raised outside a block, the notice waits for the next Process, which reports it even
            // though it refuses the call.
            mProcessor.NotifyHost19(61, true);

            EXPECT_FALSE(mProcessor.Process(host.data));
            EXPECT_EQ(0, mProcessor.mBlocks);
            ASSERT_FALSE(mProcessor.mEvents.empty());
            EXPECT_EQ("data", mProcessor.mEvents.back().kind);
            EXPECT_EQ(7, mProcessor.mEvents.back().a);
            // This processor reports no changes and no data: both lists are replaced.
            EXPECT_EQ(0, host.data.mParamChangesOut.mCount);
            EXPECT_EQ(0, host.data.mMsgOutputs.mCount);
            ASSERT_EQ(1, host.data.mMidiOutputs.mCount);
            EXPECT_EQ(61, host.data.mMidiOutputs.mData[0].mBytes[1]);
        }
        EXPECT_TRUE(mHandler.mLines.empty()) << "nothing is logged on the audio thread";
        // Two refused calls of one kind make one line ending in "(2 times)". The second report
        // must add nothing, so the first has to clear the count.
        mProcessor.ReportDropped();
        mProcessor.ReportDropped();
        EXPECT_EQ(std::vector<std::string>{c.line}, mHandler.mLines);
    }
}

TEST_F(BlockProcessorTest, ZeroFrameCallsApplyTheirChangesAndMidiWithoutRendering)
{
    // 10 frames collect a change for the pending block; a 0-frame call then brings a later
    // change and a note: all are applied at once, in order, and nothing is rendered.
    ParameterPacket early{5, 2, 0.25f};
    HostCall first(10);
    first.data.mParamChangesIn = {1, &early};
    ASSERT_TRUE(mProcessor.Process(first.data));

    ParameterPacket late{5, 0, 0.75f};
    MidiPacket note{{0x90, 64, 90, 0}, 0, 3};
    HostCall empty(0);
    empty.data.mParamChangesIn = {1, &late};
    empty.data.mMidiInputs = {1, &note};
    ASSERT_TRUE(mProcessor.Process(empty.data));
    EXPECT_EQ(0, mProcessor.mBlocks);
    ASSERT_EQ(3u, mProcessor.mEvents.size());
    // The early change has offset 2 and the late one offset 0, but offsets count from the start of
    // their own call. Sorting by the raw offset would swap the two.
    EXPECT_EQ(25, mProcessor.mEvents[0].b);
    EXPECT_EQ(75, mProcessor.mEvents[1].b);
    EXPECT_EQ("note", mProcessor.mEvents[2].kind);

    // The pending block keeps its frames and renders when complete, with nothing applied twice.
    HostCall rest(34);
    // 10 + 34 frames make the 44 of one block; the 0-frame call in between added none.
    ASSERT_TRUE(mProcessor.Process(rest.data));
    EXPECT_EQ(1, mProcessor.mBlocks);
    EXPECT_EQ(3u, mProcessor.mEvents.size());
}

TEST_F(BlockProcessorTest, BlocksRunFlushingDenormalsAndGiveTheThreadItsModeBack)
{
    const unsigned original = DenormalGuard::GetMode();
    // A host mode of its own: rounding toward zero, denormals kept.
    const unsigned hostMode =
        (original | 0x6000u) & ~(DenormalGuard::kFlushToZero | DenormalGuard::kDenormalsAreZero);
    _mm_setcsr(hostMode);
    // 88 frames are two blocks, and mModeInBlock keeps the mode seen by the second.
    HostCall call(88);
    const bool result = mProcessor.Process(call.data);
    const unsigned after = DenormalGuard::GetMode();
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // the thread would keep the changed mode.
    _mm_setcsr(original);
    ASSERT_TRUE(result);
    EXPECT_EQ(2, mProcessor.mBlocks);
    const unsigned both = DenormalGuard::kFlushToZero | DenormalGuard::kDenormalsAreZero;
    EXPECT_EQ(both, mProcessor.mModeInBlock & both);
    // The whole mode value is compared, so the rounding bits must come back as well as the two
    // denormal bits.
    EXPECT_EQ(hostMode, after);
}

TEST_F(BlockProcessorTest, MidiReachesNotesAndPressure)
{
    struct Case
    {
        uint8_t bytes[3];
        const char* kind;
        int a;
        int b;
    };
    const Case cases[] = {
        {{0x90, 60, 100}, "note", 60, 100},
        {{0x92, 61, 0}, "note", 61, 0},          // note-on with velocity 0 is a note-off
        {{0x80, 62, 40}, "note", 62, 0},         // note-off ignores its release velocity
        {{0xA0, 63, 0xFF}, "pressure", 63, -1},  // pressure read as a signed byte
        {{0xB0, 7, 100}, nullptr, 0, 0},         // controllers are ignored
        {{0xF0, 1, 2}, nullptr, 0, 0},           // so is system exclusive
    };
    for (const Case& c : cases)
    {
        mProcessor.mEvents.clear();
        MidiPacket packet{{c.bytes[0], c.bytes[1], c.bytes[2], 0}, 0, 3};
        // Ignored messages return true as well. The low four bits of the status byte are the
        // channel, so 0x92 is still a note-on.
        EXPECT_TRUE(mProcessor.ProcessMidiPacket(&packet));
        if (c.kind == nullptr)
        {
            // The cast makes a failure print the status as a number instead of a character.
            EXPECT_TRUE(mProcessor.mEvents.empty()) << int(c.bytes[0]);
            continue;
        }
        ASSERT_EQ(1u, mProcessor.mEvents.size()) << int(c.bytes[0]);
        EXPECT_EQ(c.kind, mProcessor.mEvents[0].kind);
        EXPECT_EQ(c.a, mProcessor.mEvents[0].a);
        EXPECT_EQ(c.b, mProcessor.mEvents[0].b);
    }
}

TEST_F(BlockProcessorTest, OutputNotesAreReportedOncePerCallAndBounded)
{
    mProcessor.mNoticesPerBlock = 3;
    HostCall call(44);
    ASSERT_TRUE(mProcessor.Process(call.data));
    ASSERT_EQ(3, call.data.mMidiOutputs.mCount);
    // A notice raised with true becomes a three-byte note-on with velocity 64 and the key in the
    // second byte.
    EXPECT_EQ(0x90, call.data.mMidiOutputs.mData[0].mBytes[0]);
    EXPECT_EQ(60, call.data.mMidiOutputs.mData[0].mBytes[1]);
    EXPECT_EQ(64, call.data.mMidiOutputs.mData[0].mBytes[2]);
    EXPECT_EQ(3, call.data.mMidiOutputs.mData[0].mSize);

    mProcessor.mNoticesPerBlock = 0;
    HostCall quiet(44);
    ASSERT_TRUE(mProcessor.Process(quiet.data));
    EXPECT_EQ(0, quiet.data.mMidiOutputs.mCount) << "nothing new, nothing reported";

    // 3 blocks of 50 notices in one call: the first 128 are kept, the rest dropped and
    // reported once, later, from a control path.
    mProcessor.mNoticesPerBlock = 50;
    // 132 frames are 3 blocks, so 150 notices arrive and 150 - 128 = 22 are dropped.
    HostCall busy(132);
    ASSERT_TRUE(mProcessor.Process(busy.data));
    EXPECT_EQ(128, busy.data.mMidiOutputs.mCount);
    EXPECT_TRUE(mHandler.mLines.empty()) << "nothing is logged on the audio thread";
    mProcessor.ReportDropped();
    mProcessor.ReportDropped();
    ASSERT_EQ(1u, mHandler.mLines.size());
    EXPECT_NE(std::string::npos, mHandler.mLines[0].find("22 key notices dropped"));
}

TEST_F(BlockProcessorTest, FullBlockListsAreReportedOnceAtTerminate)
{
    std::vector<ParameterPacket> changes(IHighLevelProcessor<2, 2, 44>::kBlockListCapacity + 2,
                                         ParameterPacket{1, 0, 0.5f});
    // 10 frames do not complete a block, so the changes stay in the pending list and the two
    // beyond its capacity are dropped.
    HostCall call(10);
    call.data.mParamChangesIn = {static_cast<int32_t>(changes.size()), changes.data()};
    ASSERT_TRUE(mProcessor.Process(call.data));
    EXPECT_TRUE(mHandler.mLines.empty());
    ASSERT_TRUE(mProcessor.Terminate());
    ASSERT_EQ(1u, mHandler.mLines.size());
    EXPECT_NE(std::string::npos, mHandler.mLines[0].find("2 parameter changes or MIDI packets"));
}

TEST_F(BlockProcessorTest, BlocksWithoutHostInputsCarryNoInputChannels)
{
    HostCall mono(44);
    mono.data.mInputsNb = 1;
    ASSERT_TRUE(mProcessor.Process(mono.data));
    // The block sees the host's count of 1, not the 2 channels the processor is declared with.
    EXPECT_EQ(1, mProcessor.mInputsNbInBlock);
    EXPECT_NE(nullptr, mProcessor.mInputsInBlock);

    HostCall none(44);
    none.data.mInputs = nullptr;
    none.data.mInputsNb = 0;
    ASSERT_TRUE(mProcessor.Process(none.data));
    // The mono call left a non-null pointer here, so null shows both that another block ran and
    // that it got no inputs.
    EXPECT_EQ(nullptr, mProcessor.mInputsInBlock);

    HostCall again(44);
    ASSERT_TRUE(mProcessor.Process(again.data));
    EXPECT_NE(nullptr, mProcessor.mInputsInBlock) << "the input buffers come back";
}

TEST_F(BlockProcessorTest, StateIsTheProgramBufferWithTheSizeQueryProtocol)
{
    uint8_t buffer[100];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    uint64_t size = 0;
    EXPECT_TRUE(mProcessor.GetState(buffer, &size));
    EXPECT_EQ(100u, size);
    EXPECT_EQ(0xEE, buffer[0]) << "a size query copies nothing";
    size = 50;
    // A buffer that is too small fails without copying but still stores the needed 100 in size.
    // The next call passes that 100 on and so succeeds.
    EXPECT_FALSE(mProcessor.GetState(buffer, &size));
    EXPECT_EQ(100u, size);
    EXPECT_EQ(0xEE, buffer[0]);
    EXPECT_TRUE(mProcessor.GetState(buffer, &size));
    // A 7 without any SetState call shows that the default program was already in place.
    EXPECT_EQ(7, buffer[0]);

    // A short chunk replaces the start and keeps the defaults for the rest.
    const uint8_t chunk[3] = {1, 2, 3};
    mProcessor.mEvents.clear();
    EXPECT_TRUE(mProcessor.SetState(chunk, sizeof(chunk)));
    ASSERT_EQ(1u, mProcessor.mEvents.size());
    EXPECT_EQ("apply", mProcessor.mEvents[0].kind);
    EXPECT_EQ(1, mProcessor.mEvents[0].a);
    EXPECT_EQ(7, mProcessor.mEvents[0].b);
}
