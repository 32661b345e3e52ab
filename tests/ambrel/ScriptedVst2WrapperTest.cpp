// The VST2 wrapper (AmbrelVst2.so) around the scripted VST2 plug-in (tests/fakes), installed as
// Tarnix3.so in a temporary system plug-in folder: the vendor and unique-id checks, host blocks
// of any length, and the plug-in's MIDI output, which reaches the host's MIDI node only from
// inside a render call.
#include "AaxTestHost.h"
#include "AmbrelTestFolders.h"
#include "fakes/FakeVst2Plugin.h"
#include "wrapperlib/LogCapture.h"

#include "ambrel/FakeHostVST2.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace Aax;
using namespace TarnixTest;

namespace {

// Each test gets the plug-in module loaded, its control reset and the file installed before the
// body runs, so an instance made in the body finds the plug-in in place. The script is set through
// mControl before the instance is created, and what the plug-in received is read back from the
// same object.
class ScriptedVst2WrapperTest : public ::testing::Test
{
protected:
    // The module is opened here by its build path, apart from the installed file, to reach the
    // control it exports. mFolders is declared first and so already exists when the body installs
    // into it.
    ScriptedVst2WrapperTest() : mModule(::dlopen(TARNIX_FAKE_VST2_MODULE, RTLD_NOW | RTLD_LOCAL))
    {
        auto control = reinterpret_cast<FakeVst2Control* (*)()>(
            mModule != nullptr ? ::dlsym(mModule, "FakeVst2GetControl") : nullptr);
        // One check covers both failures. A module that did not load must not reach dlsym, where a
        // null handle can mean a search of the whole process, so it gives a null control directly.
        if (control == nullptr)
            throw std::runtime_error("the scripted VST2 plug-in does not load");
        mControl = control();
        // The control's settings and records outlast an instance, so they are reset before use;
        // tests that loop over cases reset it again for the same reason.
        mControl->Reset();
        mFolders.InstallInSystemFolder(TARNIX_FAKE_VST2_MODULE, "Tarnix3.so");
    }
    // Instances are locals of the test body and are gone by now. mControl comes from this module
    // and must not be used once it is closed.
    ~ScriptedVst2WrapperTest() override
    {
        if (mModule != nullptr)
            ::dlclose(mModule);
    }

    // The largest absolute sample, but at least inFloor. With the default floor a result of 0
    // stands for silence, and an empty channel gives 0 too.
    static float Peak(const std::vector<float>& inChannel, float inFloor = 0.0f)
    {
        float peak = inFloor;
        for (float sample : inChannel)
            peak = std::max(peak, std::abs(sample));
        return peak;
    }
    // The smallest absolute sample, capped at 1, which is also the result for an empty channel.
    // With Peak it pins a constant level: if both give 0.25, no sample is louder or quieter, and
    // one skipped frame left at 0 would pull this down to 0.
    static float Lowest(const std::vector<float>& inChannel)
    {
        float lowest = 1.0f;
        for (float sample : inChannel)
            lowest = std::min(lowest, std::abs(sample));
        return lowest;
    }

    // Declared before the other members, so it is destroyed last, after the destructor has closed
    // the module.
    AmbrelTestFolders mFolders;
    void* mModule;
    FakeVst2Control* mControl = nullptr;
};

}  // namespace

TEST_F(ScriptedVst2WrapperTest, OnlyTheMakersProductIsHosted)
{
    // The vendor is compared without regard to case. An id other than zero must match exactly: the
    // same four characters in reverse order are refused.
    const struct
    {
        const char* mVendor;
        int32_t mUniqueId;
        bool mHosted;
    } cases[] = {{"Meridane", Vst2::FourCharCode('T', 'R', 'X', '3'), true},
                 {"meridane", Vst2::FourCharCode('T', 'R', 'X', '3'), true},
                 {"Meridane", 0, true},  // no id reported: only the vendor counts
                 {"Meridane", Vst2::FourCharCode('T', 'R', 'X', '2'), false},
                 {"Meridane", Vst2::FourCharCode('3', 'X', 'R', 'T'), false},
                 {"Other", Vst2::FourCharCode('T', 'R', 'X', '3'), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mVendor) + " " + std::to_string(c.mUniqueId));
        // The script must be set before the instance exists, because the decision to host shows as
        // soon as it is built, in its parameter count.
        mControl->Reset();
        mControl->mVendor = c.mVendor;
        mControl->mUniqueId = c.mUniqueId;
        AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
        // The scripted effect has two parameters and the wrapper adds one of its own, which makes
        // 3; a refused plug-in leaves just that one.
        EXPECT_EQ(instance.Parameters().GetNumberOfParameters(), c.mHosted ? 3 : 1);
        instance.Render(64);
        // mBlocks holds the length of each block the effect was asked to process, so an empty list
        // shows that a refused effect was not run.
        EXPECT_EQ(mControl->mBlocks.size(), c.mHosted ? 1u : 0u);
        // A refused plug-in leaves silence, never what the host's buffers held.
        for (int channel = 0; channel < AaxTestInstance::kOutputChannels; ++channel)
            EXPECT_EQ(Peak(instance.mOutputs[channel]), c.mHosted && channel < 2 ? 0.25f : 0.0f)
                << channel;
    }
}

TEST_F(ScriptedVst2WrapperTest, HostBlocksOfAnyLengthAreRenderedWhole)
{
    for (const int32_t frames : {64, 4096, 10000})
    {
        SCOPED_TRACE(frames);
        mControl->Reset();
        AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
        instance.Render(frames);
        // The sum fixes the total and leaves open how the wrapper divides a long host block: 10000
        // frames may arrive in several calls, but none may be lost or rendered twice.
        EXPECT_EQ(std::accumulate(mControl->mBlocks.begin(), mControl->mBlocks.end(), 0), frames);
        for (int channel = 0; channel < 2; ++channel)
        {
            // Lowest finds a gap, for instance at a seam between two partial blocks; Peak finds
            // samples that were added up or left over.
            EXPECT_EQ(Lowest(instance.mOutputs[channel]), 0.25f) << channel;
            EXPECT_EQ(Peak(instance.mOutputs[channel]), 0.25f) << channel;
        }
        for (int channel = 2; channel < AaxTestInstance::kOutputChannels; ++channel)
            EXPECT_EQ(Peak(instance.mOutputs[channel]), 0.0f) << channel;
    }
}

TEST_F(ScriptedVst2WrapperTest, ThePluginsMidiReachesTheHostOnlyDuringARenderCall)
{
    // Makes the effect send a note from inside its process call, the one case in which the note
    // may reach the host.
    mControl->mNoteInProcess = true;
    AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
    // Before the first block there is no node to post to.
    mControl->SendNote(62);
    EXPECT_TRUE(instance.mMidiOutput.mPosted.empty());

    instance.Render(64);
    ASSERT_EQ(instance.mMidiOutput.mPosted.size(), 1u);
    // The note keeps its offset of 3 frames within the block. Its pitch, 60, differs from the 62,
    // 64 and 65 sent outside a render call, so a stray note could not pass for it.
    const AAX_CMidiPacket& note = instance.mMidiOutput.mPosted[0];
    EXPECT_EQ(note.mTimestamp, 3u);
    EXPECT_EQ(note.mData[0], 0x90);
    EXPECT_EQ(note.mData[1], 60);
    EXPECT_EQ(note.mData[2], 100);

    // After the block, from this thread or from one of the plug-in's own: dropped.
    mControl->SendNote(64);
    // The join ensures that the other thread's call has finished before the count is read.
    std::thread([this] { mControl->SendNote(65); }).join();
    EXPECT_EQ(instance.mMidiOutput.mPosted.size(), 1u);
}

TEST_F(ScriptedVst2WrapperTest, ARateChangeSwitchesTheEffectOffAndOnAroundTheNewRate)
{
    {
        // The instance must end before the calls are compared, since the last "mains 0" comes from
        // its destruction.
        AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
        instance.Render(64);
        instance.Render(64);  // the same rate: nothing sent
        // Nothing else tells the wrapper of the new rate; it notices at the next render and
        // switches the effect off before sending it.
        instance.mSampleRate = 44100.0f;
        instance.Render(64);
    }
    EXPECT_EQ(mControl->mCalls,
              (std::vector<std::string>{"mains 1",                           // opened
                                        "mains 0", "rate 48000", "mains 1",  // first block
                                        "mains 0", "rate 44100", "mains 1",  // new rate
                                        "mains 0"}));                        // quit
}

TEST_F(ScriptedVst2WrapperTest, TheTimeRecordCarriesTheTransport)
{
    // The position is the tick count divided by 960000, so 240000 ticks give 0.25 quarter notes.
    // The two flag values differ only in 0x2, which follows mPlaying.
    const struct
    {
        bool mPlaying;
        int64_t mTicks;
        int32_t mFlags;
        double mPpq;
    } cases[] = {{false, 960000, 0x2600, 1.0}, {true, 240000, 0x2602, 0.25}};
    AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTicks);
        FakeTransport& transport = instance.mTransportNode.mTransport;
        transport.mPlaying = c.mPlaying;
        transport.mTicks = c.mTicks;
        transport.mTempo = 97.5;
        transport.mNumerator = 5;
        transport.mDenominator = 4;
        transport.mSamples = 4800;
        instance.Render(64);
        ASSERT_FALSE(mControl->mTimes.empty());
        // The records pile up over both cases, so the last one belongs to the render just made.
        const Vst2::VstTimeInfo& time = mControl->mTimes.back();
        EXPECT_EQ(time.flags, c.mFlags);
        EXPECT_NEAR(time.ppqPos, c.mPpq, 1e-12);
        EXPECT_DOUBLE_EQ(time.tempo, 97.5);
        EXPECT_EQ(time.timeSigNumerator, 5);
        EXPECT_EQ(time.timeSigDenominator, 4);
        EXPECT_DOUBLE_EQ(time.samplePos, 4800.0);
        EXPECT_DOUBLE_EQ(time.sampleRate, 48000.0);
    }
}

TEST_F(ScriptedVst2WrapperTest, TheEditorOpensAfterItsRectAndTheViewAsConfigQuestion)
{
    AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
    FakeViewContainer container;
    container.mType = AAX_eViewContainer_Type_X11;
    // A made-up window handle is enough here, as the scripted effect just records the editor
    // calls.
    container.mNative = reinterpret_cast<void*>(static_cast<uintptr_t>(0x2a00001));
    // Drops the calls made while the effect was opened, leaving those that the container causes.
    mControl->mCalls.clear();
    ASSERT_EQ(instance.Gui().SetViewContainer(&container), AAX_SUCCESS);
    EXPECT_EQ(mControl->mCalls,
              (std::vector<std::string>{"edit rect", "can do hasCockosViewAsConfig", "edit open"}));
    // The effect gives no rectangle: the size asked for is left as it was.
    AAX_Point size;
    // The -1 values are markers: the call reports success, yet both must come back untouched.
    size.horz = -1.0f;
    size.vert = -1.0f;
    EXPECT_EQ(instance.Gui().GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.horz, -1.0f);
    EXPECT_EQ(size.vert, -1.0f);
    // Taking the container away closes the editor, and must happen while the container still
    // exists: it is declared after the instance and so destroyed first.
    instance.Gui().SetViewContainer(nullptr);
    EXPECT_EQ(mControl->mCalls.back(), "edit close");
}

TEST_F(ScriptedVst2WrapperTest, ThePluginsSizeRequestsResizeTheContainerAtOnce)
{
    AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
    FakeViewContainer container;
    container.mType = AAX_eViewContainer_Type_X11;
    container.mNative = reinterpret_cast<void*>(static_cast<uintptr_t>(0x2a00001));
    ASSERT_EQ(instance.Gui().SetViewContainer(&container), AAX_SUCCESS);
    // Forgets any request made while the editor opened, so that the counts below come from the
    // plug-in's own calls.
    container.mSizeRequests.clear();
    // Both sides must be positive for a resize. A zero or negative side leaves the container
    // alone, though the callback still answers 1.
    const struct
    {
        int32_t mWidth;
        intptr_t mHeight;
        bool mResized;
    } cases[] = {{640, 480, true}, {0, 480, false}, {640, 0, false}, {-1, 300, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mWidth) + "x" + std::to_string(c.mHeight));
        const size_t before = container.mSizeRequests.size();
        // Calls the host callback as the effect would, with the width in the index argument and
        // the height in the value argument.
        EXPECT_EQ(mControl->mHost(mControl->mEffect, Vst2::audioMasterSizeWindow, c.mWidth,
                                  c.mHeight, nullptr, 0.0f),
                  1);
        ASSERT_EQ(container.mSizeRequests.size(), before + (c.mResized ? 1u : 0u));
        if (c.mResized)
        {
            EXPECT_EQ(container.mSizeRequests.back().horz, static_cast<float>(c.mWidth));
            EXPECT_EQ(container.mSizeRequests.back().vert, static_cast<float>(c.mHeight));
        }
    }
    instance.Gui().SetViewContainer(nullptr);
}

// The render calls' line is written later, off the render thread, with its count; with
// "bundle" at debug the platform check comes before the check sequence, and passes.
TEST_F(ScriptedVst2WrapperTest, RenderCallsAndThePlatformCheckReachTheLog)
{
    {
        AaxTestInstance earlier(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);  // its end ends the log
    }
    const auto log = mFolders.Root() / "ambrel.log";
    std::filesystem::create_directories(mFolders.Root() / "data/Meridane");
    // Written between two instances, because the log reads its configuration when the next
    // instance starts it.
    std::ofstream(mFolders.Root() / "data/Meridane/log.conf")
        << "process debug\nbundle debug\ninit debug\nfakehost debug\nOutputFile " << log.string()
        << "\n";
    {
        // Ending this instance before the file is read gives the deferred lines time to be
        // written. The two renders appear as one line with the count 2.
        AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
        instance.Render(64);
        instance.Render(64);
    }
    std::stringstream read;
    read << std::ifstream(log).rdbuf();
    const std::string text = read.str();
    EXPECT_NE(text.find("VST2> Process Replacing... (2 times)\n"), std::string::npos) << text;
    const std::size_t platform = text.find("*** This is a 64 Bit Build! ***");
    EXPECT_NE(platform, std::string::npos) << text;
    EXPECT_NE(text.find("VstIntPtr = 8 Bytes, VstInt32 = 4 Bytes, Pointer = 8 Bytes, AEffect = "),
              std::string::npos)
        << text;
    EXPECT_LT(platform, text.find("HOST> Init check sequence..."));
    EXPECT_EQ(text.find("Platform verification failed!"), std::string::npos) << text;
}

// The sizes are passed in so that other platforms can be imitated. This build passes with 8, 4 and
// 8 bytes; the first refusal narrows the pointer-sized integer to 4, the second widens the 32-bit
// integer to 8.
TEST(AmbrelVst2PlatformCheck, APointerSizedIntegerNarrowerThanAPointerFails)
{
    EXPECT_TRUE(Ambrel::CFakeHostVST2::VerifyPlatform());
    EXPECT_FALSE(Ambrel::CFakeHostVST2::VerifyPlatform(4, 4, 8));
    EXPECT_FALSE(Ambrel::CFakeHostVST2::VerifyPlatform(8, 8, 8));
}

// An index outside the effect's parameters is refused after the log's check: written and
// raised as the configuration of "fakehost" says, and the effect is never asked about it.
TEST_F(ScriptedVst2WrapperTest, AParameterIndexOutOfRangeFailsItsCheck)
{
    // Drives the host class directly from the module's path, without the AAX layer, to reach
    // indices outside the range.
    Ambrel::CFakeHostVST2 host(nullptr, TARNIX_FAKE_VST2_MODULE);
    host.CreateEffect();
    const int32_t count = host.GetParameterCount();
    ASSERT_EQ(count, 2);
    std::string name;
    float value = 0.0f;
    // With two parameters, 1 is the last valid index and count, 2, the first invalid one.
    EXPECT_TRUE(host.GetParameterInfo(1, name, value));
    {
        // A category without a threshold in the wrapper's log neither writes nor raises.
        LogCapture log;
        EXPECT_FALSE(host.GetParameterInfo(-1, name, value));
        EXPECT_FALSE(host.GetParameterInfo(count, name, value));
        EXPECT_FALSE(log.Contains("assert fail")) << log.Text();
    }
    {
        // The same call as before now has a threshold for its category, so the failed check is
        // written and then raised instead of just returning false.
        ScopedLogConfig config("fakehost error\n");
        LogCapture log;
        EXPECT_THROW(host.GetParameterInfo(count, name, value), std::logic_error);
        EXPECT_TRUE(log.Contains("assert fail  => 0<=inID && inID<GetParameterCount()\n"))
            << log.Text();
        EXPECT_TRUE(
            log.Contains("Bad access to parameters info\n[LOG] ## inID = 2\n[LOG] ## "
                         "GetParameterCount() = 2"))
            << log.Text();
    }
    // The assertion stopped the log's flush thread on its way out.
    Meridane::CSingleton<Meridane::CLog>::GetInstance()->StartThread();
    host.Quit();
}
