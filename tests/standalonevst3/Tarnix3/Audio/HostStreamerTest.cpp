// The audio callback as a device calls it, over the scripted plug-in: what every device output
// channel holds in every state (never stale, never past the device's channels), the connection
// commands and the plug-in's activation, MIDI reaching the block, exceptions of any type, and
// no allocation on the device thread.
#include "support/AllocationWatch.h"
#include "support/FakePluginRig.h"

#include "standalonevst3/Tarnix3/Audio/HostStreamer.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3PluginHandler.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Meridane::Standalone;
using namespace TarnixTest;

namespace {

// Differs from the values the tests expect in a block (0.25, 0.5 and 0), so a sample the callback
// did not write stands out.
constexpr float kStale = 9.0f;

class HostStreamerTest : public ::testing::Test
{
protected:
    // Start() creates the plug-in, so a test that changes the script's buses has to do so before
    // calling it. This value is the sample the scripted plug-in puts on its first output bus.
    HostStreamerTest() { mRig.Control().mScript.mOutputValue = 0.25f; }
    ~HostStreamerTest() override { mStreamer.reset(); }

    // Brings the streamer to the connected state in the order it needs: a plug-in with its
    // controller, then the plug-in and the sample rate given to the streamer, and only then the
    // connect command.
    void Start(double inRate = 48000.0)
    {
        Vst3Plugin& plugin = mRig.Create();
        plugin.InitController();
        mStreamer = std::make_unique<HostStreamer>(mRig.Reports());
        mStreamer->SetPlugin(&plugin);
        mStreamer->GetSetup().sampleRate = inRate;
        mStreamer->PostCommand(HostStreamer::kConnect);
        // PostCommand only queues. The device callback carries the command out, after that block's
        // audio, so one block has to run before the streamer counts as connected.
        Block(64);
    }
    // One device block of inFrames frames on inChannels channels, each filled with a stale
    // value first; the channels as the device holds them afterwards.
    std::vector<std::vector<float>> Block(int inFrames, int inChannels = 2)
    {
        std::vector<std::vector<float>> channels(static_cast<size_t>(inChannels),
                                                 std::vector<float>(static_cast<size_t>(inFrames),
                                                                    kStale));
        std::vector<float*> pointers;
        for (auto& channel : channels)
            pointers.push_back(channel.data());
        // The device has no inputs here. The pointers lead into the vectors returned below, so the
        // caller sees exactly what the callback left in each channel.
        mStreamer->audioDeviceIOCallbackWithContext(nullptr, 0, pointers.data(), inChannels,
                                                    inFrames, {});
        return channels;
    }
    void Midi(std::vector<uint8_t> inBytes)
    {
        // The time stamp is the present time in seconds, as JUCE stamps messages from a live
        // input.
        juce::MidiMessage message(inBytes.data(), static_cast<int>(inBytes.size()),
                                  juce::Time::getMillisecondCounterHiRes() * 0.001);
        mStreamer->handleIncomingMidiMessage(nullptr, message);
    }
    // Exact comparison works because 0.25, 0.5 and 0 have exact float representations. An empty
    // channel would count as matching.
    static bool All(const std::vector<float>& inChannel, float inValue)
    {
        return std::all_of(inChannel.begin(), inChannel.end(),
                           [inValue](float inSample) { return inSample == inValue; });
    }

    // Declared before mStreamer and so destroyed after it, since the streamer is built on the
    // rig's reports and is given its plug-in.
    FakePluginRig mRig;
    std::unique_ptr<HostStreamer> mStreamer;
};

}  // namespace

TEST_F(HostStreamerTest, EveryDeviceChannelIsWrittenOrSilentNeverStale)
{
    mStreamer = std::make_unique<HostStreamer>(mRig.Reports());
    auto idle = Block(32, 2);
    EXPECT_TRUE(All(idle[0], 0.0f) && All(idle[1], 0.0f)) << "no plug-in connected";

    mStreamer.reset();
    Start();
    struct Case
    {
        int mFrames;
        int mChannels;
        std::vector<float> mExpected;  // per device channel
    };
    // The plug-in has two outputs. Four device channels therefore get 0.25 on the first two and
    // silence on the others, one device channel gets only the first output, and 4096 frames is the
    // longest block that is still processed.
    const Case cases[] = {
        {128, 2, {0.25f, 0.25f}}, {128, 4, {0.25f, 0.25f, 0.0f, 0.0f}},
        {128, 1, {0.25f}},        {4096, 2, {0.25f, 0.25f}},
        {4097, 2, {0.0f, 0.0f}},  // longer than announced: not processed
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << test.mFrames << " frames, " << test.mChannels << " channels");
        // Start() has already run a block, so the test counts the calls added by this case and not
        // the total.
        const int before = mRig.Control().mProcessCount;
        auto device = Block(test.mFrames, test.mChannels);
        for (size_t channel = 0; channel < device.size(); ++channel)
            EXPECT_TRUE(All(device[channel], test.mExpected[channel])) << channel;
        EXPECT_EQ(mRig.Control().mProcessCount - before, test.mFrames > 4096 ? 0 : 1);
    }
    Block(128, 0);
    // The single report comes from the 4097-frame case. The block without output channels adds
    // none.
    EXPECT_EQ(mRig.Reports().GetCount(AudioReport::kBlockTooLong), 1u);
}

TEST_F(HostStreamerTest, APluginWithMoreOutputsThanMappedWritesTheRestIntoScratch)
{
    // Two mono buses instead of one stereo bus. They have to be set before Start(), which creates
    // the plug-in from the script.
    mRig.Control().mScript.mOutputBuses = 2;
    mRig.Control().mScript.mOutputBusChannels = 1;
    Start();
    // Bus 0 has one channel: device channel 0; bus 1's channel reaches device channel 1.
    auto device = Block(128, 3);
    EXPECT_TRUE(All(device[0], 0.25f));
    // Bus 1 delivers 0.5 where bus 0 delivers 0.25, so swapped or merged buses would show up here.
    // The third device channel has no source and must be silent.
    EXPECT_TRUE(All(device[1], 0.5f));
    EXPECT_TRUE(All(device[2], 0.0f));
}

TEST_F(HostStreamerTest, ExceptionsOfAnyTypeAreCaughtAndTheBlockIsSilent)
{
    Start();
    mRig.Control().mScript.mThrowInProcess = true;
    auto device = Block(128);
    EXPECT_TRUE(All(device[0], 0.0f));
    EXPECT_EQ(mRig.Reports().GetCount(AudioReport::kProcessException), 1u);
    mRig.Control().mScript.mThrowInProcess = false;
    // Asks for a throw that is counted as kUnknownException, not kProcessException, so both ways
    // of catching are exercised, each with its own count.
    mRig.Control().mScript.mThrowOtherInProcess = 42;
    device = Block(128);
    EXPECT_TRUE(All(device[1], 0.0f));
    EXPECT_EQ(mRig.Reports().GetCount(AudioReport::kUnknownException), 1u);
    mRig.Control().mScript.mThrowOtherInProcess = 0;
    // No reconnect is needed after an exception: the failed blocks were silenced but the streamer
    // stayed connected.
    EXPECT_TRUE(All(Block(128)[0], 0.25f)) << "the next block plays again";
}

TEST_F(HostStreamerTest, ConnectionsSetUpAndActivateAtTheDeviceRate)
{
    ScopedLogConfig levels("init debug\nfakehost debug\n");
    // The capture has to exist before Start(), because the connection happens inside it.
    LogCapture log;
    Start(48000.0);
    // The device thread's lines come out on the message thread's next flush.
    EXPECT_FALSE(log.Contains("Process Cmd:CONNECT"));
    mRig.Reports().Flush();
    EXPECT_TRUE(log.Contains("Process Cmd:CONNECT"));
    EXPECT_TRUE(log.Contains("HOST Connecting to \n\tsample rate: 48000\n\tbuffer size: 0"));
    EXPECT_EQ(0u, mRig.Reports().GetCount(AudioReport::kBusInfo)) << "the plug-in's buses";
    EXPECT_TRUE(mStreamer->IsConnected());
    EXPECT_EQ(mStreamer->GetMidiSampleRate(), 48000.0);
    // The plug-in is set up for 4096 frames although Start() ran a block of only 64. This is the
    // limit beyond which a block is refused.
    EXPECT_EQ(mRig.Control().Lines("component setupProcessing"),
              std::vector<std::string>{"component setupProcessing 48000 4096"});

    // A device change: parked, stopped, then set up for the new rate while inactive.
    mRig.Control().mJournal.clear();
    mStreamer->PostCommand(HostStreamer::kDisconnect);
    // The command waits until this block's audio is done, so the block still holds 0.25 and only
    // the next one is silent.
    EXPECT_TRUE(All(Block(64)[0], 0.25f)) << "the block before the command plays";
    EXPECT_FALSE(mStreamer->IsConnected());
    EXPECT_TRUE(All(Block(64)[0], 0.0f));
    // The new rate is written while the plug-in is disconnected, and the reconnect then passes it
    // on.
    mStreamer->GetSetup().sampleRate = 96000.0;
    mStreamer->PostCommand(HostStreamer::kReconnect);
    Block(64);
    // The whole journal is compared, so the order counts and an extra call would fail. VST3 allows
    // setupProcessing only while the component is inactive, so it has to stand between setActive 0
    // and setActive 1.
    EXPECT_EQ(mRig.Control().mJournal,
              (std::vector<std::string>{"component setProcessing 0", "component setActive 0",
                                        "component setupProcessing 96000 4096",
                                        "component setActive 1", "component setProcessing 1"}));
    EXPECT_EQ(mStreamer->GetMidiSampleRate(), 96000.0) << "MIDI is placed at the new rate";

    // Connecting what is connected changes nothing.
    mRig.Control().mJournal.clear();
    mStreamer->PostCommand(HostStreamer::kConnect);
    Block(64);
    // setupProcessing, setActive and setProcessing all begin with this text, so one filter shows
    // that none of them was called.
    EXPECT_TRUE(mRig.Control().Lines("component set").empty());
}

TEST_F(HostStreamerTest, ThirtyTwoCommandsWaitAndTheNextIsDropped)
{
    Start();
    // No block runs inside the loop, so nothing is taken from the queue. Even steps disconnect and
    // odd ones reconnect; with 32 commands the last has i = 31, a reconnect.
    for (int i = 0; i < HostStreamer::kCommandCapacity; ++i)
        EXPECT_TRUE(mStreamer->PostCommand(i % 2 == 0 ? HostStreamer::kDisconnect
                                                      : HostStreamer::kReconnect));
    EXPECT_FALSE(mStreamer->PostCommand(HostStreamer::kDisconnect));
    // The queue is still full because no block has run since, so 7 is refused too. The count of 0
    // unknown commands below confirms it.
    mStreamer->PostCommand(7);  // queued after the carried-out ones
    Block(64);
    Block(64);
    EXPECT_TRUE(mStreamer->IsConnected()) << "ended on the 32nd command, RECONNECT";
    EXPECT_EQ(mRig.Reports().GetCount(AudioReport::kUnknownCommand), 0u) << "7 was dropped too";
    // With room in the queue again, even an unknown number is accepted. It is recognised as
    // unknown only when the device callback takes it out.
    EXPECT_TRUE(mStreamer->PostCommand(7));
    Block(64);
    EXPECT_EQ(mRig.Reports().GetCount(AudioReport::kUnknownCommand), 1u);
}

TEST_F(HostStreamerTest, MidiReachesTheNextBlockAndWaitsOverAnUnprocessedOne)
{
    Start();
    Midi({0x90, 69, 100});
    Midi({0xC0, 3});
    Midi({0xC0, 4});
    Midi({0xB0, 74, 127});
    Block(128);
    ASSERT_FALSE(mRig.Control().mProcessedEvents.empty());
    const auto& events = mRig.Control().mProcessedEvents.back();
    // The note and the two program changes are events. The controller is not among them: it
    // arrives as a parameter change, CC 74 under id 1074 with 127 scaled to 1.0.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, Event::kNoteOnEvent);
    EXPECT_EQ(events[1].data.bytes[1], 3);
    EXPECT_EQ(events[2].data.bytes[1], 4);
    const auto& changes = mRig.Control().mProcessedChanges.back();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, 1074u);
    EXPECT_EQ(changes[0].second, 1.0);

    Midi({0x80, 69, 0});
    // This block is one frame too long to be processed, so the note-off sent before it must stay
    // queued. The 128-frame block that follows delivers it, exactly once.
    Block(4097);
    Block(128);
    ASSERT_EQ(mRig.Control().mProcessedEvents.back().size(), 1u) << "delivered by the next block";
    EXPECT_EQ(mRig.Control().mProcessedEvents.back()[0].type, Event::kNoteOffEvent);
}

TEST_F(HostStreamerTest, ABlockMeetingABusyEditLockGetsNoChanges)
{
    Start();
    mRig.Plugin().GetHandler().performEdit(20, 0.5);
    {
        auto hold = mRig.Plugin().GetHandler().HoldEditLock();
        // The block runs on a second thread because the lock is held by this one. The callback
        // must not wait for it: if it did, join() would never return, since the lock is released
        // only after the join.
        std::thread device([this] { Block(128); });
        device.join();
    }
    EXPECT_TRUE(mRig.Control().mProcessedChanges.back().empty());
    // The lock is free again and the edit made before it was taken arrives now, so a skipped block
    // delays an edit but does not lose it.
    Block(128);
    EXPECT_EQ(mRig.Control().mProcessedChanges.back(),
              (std::vector<std::pair<uint32, double>>{{20, 0.5}}));
    mRig.Reports().Flush();
}

TEST_F(HostStreamerTest, TheDeviceThreadAllocatesNothing)
{
    // Recording stores each block's events and changes in growing containers, which would be
    // counted as allocations of the callback.
    mRig.Control().mScript.mRecordProcess = false;
    Start();
    // The buffers are made once and the callback is called directly, because Block() allocates its
    // vectors on every call.
    std::vector<float> left(128);
    std::vector<float> right(128);
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 50; ++block)
    {
        Midi({0x90, static_cast<uint8_t>(block), 100});
        Midi({0xB0, 74, static_cast<uint8_t>(block)});
        Midi({0xE0, 0, 64});
        Midi({0xC0, 1});
        mRig.Plugin().GetHandler().performEdit(10, block / 50.0);
        // Read after the MIDI and the edit are queued, because Midi() allocates too. Only the
        // callback lies between the two readings, and it runs on this thread, whose allocations
        // are counted.
        const long before = ThreadAllocationCount();
        mStreamer->audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, 128, {});
        EXPECT_EQ(ThreadAllocationCount(), before) << "block " << block;
    }
    // Shows that the blocks were really processed. A streamer that stayed idle would also allocate
    // nothing.
    EXPECT_EQ(left[0], 0.25f);
}

TEST_F(HostStreamerTest, TheDeviceTheMidiInputsAndTheMessageThreadTogether)
{
    // What runs at once in the program: the device's blocks, two MIDI inputs (clock included),
    // and the message thread's edits, editor drains and device changes. Checked for data races
    // under ThreadSanitizer; here: every block stays written or silent, and the plug-in ends
    // connected after the last RECONNECT.
    mRig.Control().mScript.mRecordProcess = false;
    Start();
    std::atomic<bool> running{true};
    std::atomic<int> stale{0};
    std::thread device([&] {
        std::vector<float> left(128);
        std::vector<float> right(128);
        float* outputs[2] = {left.data(), right.data()};
        while (running.load())
        {
            left[0] = kStale;
            mStreamer->audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, 128, {});
            // Both values are valid, since the disconnects in the loop below silence some blocks.
            // Anything else, above all 9, means the sample was not written properly.
            if (left[0] != 0.25f && left[0] != 0.0f)
                ++stale;
        }
    });
    auto midi = [&](uint8_t inChannel) {
        for (int i = 0; running.load(); ++i)
        {
            Midi({0xF8});
            // The channel fills the low four bits of the status byte, and i % 128 keeps the data
            // byte within 7 bits however long the thread runs.
            Midi({static_cast<uint8_t>(0x90 | inChannel), static_cast<uint8_t>(i % 128), 90});
            Midi({static_cast<uint8_t>(0xB0 | inChannel), 74, static_cast<uint8_t>(i % 128)});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    std::thread keys(midi, 0);
    std::thread pads(midi, 1);
    for (int i = 0; i < 200; ++i)
    {
        // Cycles through the parameters 0, 10, 20 and 30 with values rising from 0 to just below
        // 1.
        mRig.Plugin().GetHandler().performEdit(static_cast<ParamID>(i % 4 * 10), i / 200.0);
        mRig.Plugin().DrainGuiValues();
        // True at 0, 50, 100 and 150, so eight commands are posted in the whole run. Each
        // disconnect is followed by its reconnect, so the last command leaves the streamer
        // connected.
        if (i % 50 == 0)
        {
            mStreamer->PostCommand(HostStreamer::kDisconnect);
            mStreamer->PostCommand(HostStreamer::kReconnect);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    running = false;
    device.join();
    keys.join();
    pads.join();
    // Carries out commands that may still be queued. It runs only after the device thread has been
    // joined, so two threads are never inside the callback at once.
    Block(128);
    EXPECT_EQ(stale.load(), 0);
    EXPECT_TRUE(mStreamer->IsConnected());
    EXPECT_GT(mStreamer->GetTempo(), 0.0f);
}
