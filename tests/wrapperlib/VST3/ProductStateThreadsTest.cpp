// The product's bundle restored while it plays, as hosts do it: a project's states (accepted,
// refused, the controller's alone, the component's then the controller's) never silence it,
// never lose a note-off, and the block right after a state plays it; an offline render right
// after loading a project has its notes; a flood of values without a block all arrive; a macro
// survives a save and reopen with its targets; a host's value set while a restore is applied
// does not outlive it; deactivation ends the held notes; and restores
// on the host's thread while an audio thread plays leave nothing broken. The last is a soak:
// two seconds in the suite, as long as TARNIX_SOAK_SECONDS says otherwise (the README shows the
// long run under the sanitizers).
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"

#include "wrapperlib/Exchange/ParamMessage.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
// "General Level", the product's first host parameter, the cutoff and the amplifier's sustain.
constexpr ParamID kVolume = 0;
constexpr ParamID kCutoff = 26;
constexpr ParamID kSustain = 34;
// The engine renders in blocks of 44 frames and hands them out one block late.
constexpr std::size_t kEngineLatency = 44;
// A level that is heard, and one that is not.
constexpr float kHeard = 0.005f;
constexpr float kSilent = 0.0005f;

using Notes = std::vector<Event>;

class ProductStateThreadsTest : public ProductBundleTest
{
protected:
    // One block; the peak of its left channel (from inFrom on).
    float Block(const Notes& inEvents = {},
                const std::vector<HostedPlugin::ParameterChange>& inChanges = {},
                HostedPlugin* inPlugin = nullptr, std::size_t inFrom = 0)
    {
        HostedPlugin& plugin = inPlugin != nullptr ? *inPlugin : mPlugin;
        float* outputs[2] = {mLeft.data(), mRight.data()};
        EXPECT_EQ(plugin.Process(kBlock, outputs, inEvents, inChanges), kResultOk);
        return PeakLevel(mLeft, inFrom, mLeft.size());
    }
    // One block, what the engine rendered in it (its first frames are the block before).
    float BlockAfterLatency(const Notes& inEvents = {})
    {
        return Block(inEvents, {}, nullptr, kEngineLatency);
    }
    // The sound of the tests: notes hold at full level.
    void Sustain(HostedPlugin* inPlugin = nullptr) { Block({}, {{kSustain, 0, 1.0}}, inPlugin); }
    // The loudest of inBlocks blocks.
    float Blocks(int inBlocks, HostedPlugin* inPlugin = nullptr)
    {
        float peak = 0.0f;
        for (int i = 0; i < inBlocks; ++i)
            peak = std::max(peak, Block({}, {}, inPlugin));
        return peak;
    }
    static Notes Chord(bool inOn)
    {
        Notes events;
        for (int16 pitch : {int16{60}, int16{64}, int16{67}})
            events.push_back(inOn ? HostedPlugin::NoteOn(0, pitch)
                                  : HostedPlugin::NoteOff(0, pitch));
        return events;
    }
    // The project as a host saves it: the component's state and the controller's.
    struct Project
    {
        std::vector<char> mComponent;
        std::vector<char> mController;
    };
    Project Save(HostedPlugin& inPlugin)
    {
        Project project;
        EXPECT_TRUE(inPlugin.GetComponentState(project.mComponent));
        EXPECT_TRUE(inPlugin.GetControllerState(project.mController));
        return project;
    }
    // A host restoring a project: the component's state (which the controller is shown too),
    // then the controller's own.
    static void Restore(HostedPlugin& inPlugin, const Project& inProject)
    {
        EXPECT_TRUE(inPlugin.SetComponentState(inProject.mComponent));
        EXPECT_TRUE(inPlugin.SetControllerState(inProject.mController));
    }

    std::vector<float> mLeft = std::vector<float>(kBlock);
    std::vector<float> mRight = std::vector<float>(kBlock);
};

// How a host restores, and what it gives.
enum class RestoreKind
{
    kAccepted,          // component state, then the controller's
    kRefusedComponent,  // a damaged component state, then the controller's
    kControllerOnly,    // the controller's state alone
    kComponentOnly,     // the component's state alone
};

void RestoreAs(HostedPlugin& ioPlugin, RestoreKind inKind, const std::vector<char>& inComponent,
               const std::vector<char>& inController)
{
    switch (inKind)
    {
    case RestoreKind::kAccepted:
        ioPlugin.SetComponentState(inComponent);
        ioPlugin.SetControllerState(inController);
        return;
    case RestoreKind::kRefusedComponent:
        ioPlugin.SetComponentState(std::vector<char>(64, '#'));
        ioPlugin.SetControllerState(inController);
        return;
    case RestoreKind::kControllerOnly:
        ioPlugin.SetControllerState(inController);
        return;
    case RestoreKind::kComponentOnly:
        ioPlugin.SetComponentState(inComponent);
        return;
    }
}

}  // namespace

TEST_F(ProductStateThreadsTest, AChordHeldAcrossARestoreSoundsOnAndEndsAtItsNoteOffs)
{
    Start(kRate, kBlock);
    Sustain();
    Project project = Save(mPlugin);
    for (RestoreKind kind : {RestoreKind::kAccepted, RestoreKind::kRefusedComponent,
                             RestoreKind::kControllerOnly, RestoreKind::kComponentOnly})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        Block(Chord(true));
        ASSERT_GT(Blocks(40), kHeard);
        RestoreAs(mPlugin, kind, project.mComponent, project.mController);
        // Not one block of silence: the chord goes on through the restore.
        for (int block = 0; block < 20; ++block)
            ASSERT_GT(Block(), kHeard) << "block " << block << " after the restore";
        Block(Chord(false));
        Blocks(static_cast<int>(kRate) / kBlock);  // the release
        EXPECT_LT(Blocks(20), kSilent) << "the note-offs end the chord";
    }
    // Long after any wait of the handshake, the chord stays ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    EXPECT_LT(Blocks(40), kSilent);
}

TEST_F(ProductStateThreadsTest, TheBlockRightAfterAStatePlaysItAndItsFirstNote)
{
    Start(kRate, kBlock);
    // The project: the general level down to nothing.
    Sustain();
    Block({}, {{kVolume, 0, 0.0}});
    Project quiet = Save(mPlugin);
    Block({}, {{kVolume, 0, 0.8}});
    Project loud = Save(mPlugin);

    ASSERT_GT(Block({HostedPlugin::NoteOn(0, 69)}) + Blocks(10), kHeard);
    const float playing = Block();
    // The general level glides to its new value: its glide starts in the very first block.
    Restore(mPlugin, quiet);
    const float first = BlockAfterLatency();
    EXPECT_GT(first, kSilent);
    EXPECT_LT(first, 0.8f * playing) << "the first block plays the restored state";
    Block({HostedPlugin::NoteOff(0, 69)});
    Blocks(static_cast<int>(kRate) / kBlock);

    // A note at the first frame after setState is heard in that very block.
    Restore(mPlugin, loud);
    EXPECT_GT(BlockAfterLatency({HostedPlugin::NoteOn(0, 72)}), kHeard);
    Block({HostedPlugin::NoteOff(0, 72)});
}

TEST_F(ProductStateThreadsTest, AnOfflineRenderRightAfterAProjectLoadHasEveryNote)
{
    ASSERT_EQ(mPlugin.Setup(kRate, kBlock, kOffline), kResultOk);
    ASSERT_EQ(mPlugin.SetActive(true), kResultOk);
    ASSERT_EQ(mPlugin.SetProcessing(true), kResultOk);
    Block({}, {{kCutoff, 0, 0.7}});
    const Project project = Save(mPlugin);

    // A new instance loads the project and renders at once, as fast as it can.
    HostedPlugin render;
    std::string error;
    ASSERT_TRUE(render.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    ASSERT_EQ(render.Setup(kRate, kBlock, kOffline), kResultOk);
    ASSERT_EQ(render.SetActive(true), kResultOk);
    ASSERT_EQ(render.SetProcessing(true), kResultOk);
    Restore(render, project);
    std::vector<PhraseNote> notes;
    const auto quarter = static_cast<int32>(kRate / 4);
    for (int16 i = 0; i < 8; ++i)
        notes.push_back({static_cast<int16>(60 + i), i * quarter, quarter / 2});
    StereoBuffer audio;
    ASSERT_TRUE(RenderPhrase(render, kBlock, 8 * quarter, notes, audio));
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto start = static_cast<std::size_t>(notes[i].mStart);
        EXPECT_GT(PeakLevel(audio.mLeft, start, start + static_cast<std::size_t>(quarter / 2)),
                  kHeard)
            << "note " << i;
    }
    render.Destroy();
}

TEST_F(ProductStateThreadsTest, AFloodOfValuesWithoutABlockAllArrive)
{
    Start(kRate, kBlock);
    const Project project = Save(mPlugin);
    // What the controller sends the processor over their connection: 10 000 values of 200
    // parameters and 40 restores of a project, with no block in between. The general level's
    // last value is 0.
    FUnknownPtr<IConnectionPoint> component(mPlugin.GetComponent());
    ASSERT_TRUE(component);
    for (int restore = 0; restore < 40; ++restore)
        ASSERT_TRUE(mPlugin.SetComponentState(project.mComponent));
    // The 185 host parameters, and the depths of the first macros (internal parameters).
    std::vector<ParamID> ids;
    for (ParamID id = 0; id < 185; ++id)
        ids.push_back(id);
    for (ParamID amount : {22, 24, 26, 28, 31, 33, 35, 37, 40, 42, 44, 46, 49, 51, 53})
        ids.push_back(amount | 0x80000000u);
    std::map<ParamID, float> last;
    for (int edit = 0; edit < 10000; ++edit)
    {
        const ParamID id = ids[static_cast<std::size_t>(edit) % ids.size()];
        const float value = id == kVolume ? (edit >= 9800 ? 0.0f : 0.9f)
                                          : static_cast<float>((edit * 37) % 101) / 100.0f;
        HostMessage message;
        ASSERT_TRUE(Meridane::WrapperLib::SetBinaryMessage(static_cast<int32>(id), &value,
                                                           sizeof(value), &message, nullptr));
        ASSERT_EQ(component->notify(&message), kResultOk);
        last[id] = value;
    }
    // One block: the engine has every last value, the general level's 0 included.
    EXPECT_LT(BlockAfterLatency({HostedPlugin::NoteOn(0, 69)}), kSilent);
    EXPECT_LT(Blocks(40), kSilent) << "the general level's last value reached the engine";
    // The controller, shown the processor's values as hosts do, agrees with it (on plain
    // sound parameters: the engine moves some of the others itself).
    std::vector<char> state;
    ASSERT_TRUE(mPlugin.GetComponentState(state));
    MemoryStream stream(state.data(), static_cast<TSize>(state.size()));
    ASSERT_EQ(mPlugin.GetController()->setComponentState(&stream), kResultOk);
    for (ParamID id : {kVolume, kCutoff, ParamID{27}, ParamID{28}, ParamID{32}, kSustain})
        EXPECT_NEAR(mPlugin.GetController()->getParamNormalized(id), last.at(id), 1e-6) << id;
    Block({HostedPlugin::NoteOff(0, 69)});
}

TEST_F(ProductStateThreadsTest, AMacroSurvivesASaveAndReopenWithItsTargets)
{
    Start(kRate, kBlock);
    IEditController* controller = mPlugin.GetController();
    ParamID brightness = 0;
    bool found = false;
    for (int32 i = 0; i < controller->getParameterCount() && !found; ++i)
    {
        ParameterInfo info = {};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        std::string title;
        for (const char16* c = info.title; *c != 0; ++c)
            title += static_cast<char>(*c);
        found = title == "Brightness";
        brightness = info.id;
    }
    ASSERT_TRUE(found);

    // The host moves the macro: the controller moves its targets and tells the host, which
    // hands the processor the macro and the targets in the next block, as it does for any
    // edit.
    mPlugin.GetComponentHandler().Clear();
    ASSERT_EQ(controller->setParamNormalized(brightness, 1.0), kResultOk);
    std::vector<char> settled;  // a call that waits for the controller lets it finish first
    ASSERT_TRUE(mPlugin.GetControllerState(settled));
    std::vector<HostedPlugin::ParameterChange> changes = {{brightness, 0, 1.0}};
    std::map<ParamID, double> targets;
    for (const RecordingComponentHandler::Edit& edit : mPlugin.GetComponentHandler().Edits())
        if (edit.mKind == 'p' && edit.mId != brightness)
        {
            changes.push_back({edit.mId, 0, edit.mValue});
            targets[edit.mId] = edit.mValue;
        }
    ASSERT_FALSE(targets.empty()) << "Brightness has targets";
    Block({}, changes);
    const Project project = Save(mPlugin);
    StereoBuffer before;
    ASSERT_TRUE(RenderPhrase(mPlugin, kBlock, 24000, {{57, 0, 24000}}, before));

    // Reopened in a new instance: the macro, its targets and the sound come back.
    HostedPlugin reopened;
    std::string error;
    ASSERT_TRUE(reopened.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    ASSERT_EQ(reopened.Setup(kRate, kBlock), kResultOk);
    ASSERT_EQ(reopened.SetActive(true), kResultOk);
    ASSERT_EQ(reopened.SetProcessing(true), kResultOk);
    Restore(reopened, project);
    EXPECT_DOUBLE_EQ(reopened.GetController()->getParamNormalized(brightness), 1.0);
    for (const auto& [id, value] : targets)
        EXPECT_NEAR(reopened.GetController()->getParamNormalized(id), value, 1e-6) << id;
    std::vector<char> component;
    ASSERT_TRUE(reopened.GetComponentState(component));
    EXPECT_EQ(component, project.mComponent) << "the processor holds the same values";
    StereoBuffer after;
    ASSERT_TRUE(RenderPhrase(reopened, kBlock, 24000, {{57, 0, 24000}}, after));
    // The same values, so the same sound (free-running phases aside).
    EXPECT_NEAR(PeakLevel(after.mLeft, 12000, 24000), PeakLevel(before.mLeft, 12000, 24000),
                0.05f * PeakLevel(before.mLeft, 12000, 24000));
    reopened.Destroy();
}

TEST_F(ProductStateThreadsTest, DeactivationEndsTheHeldNotes)
{
    Start(kRate, kBlock);
    Sustain();
    Block(Chord(true));
    ASSERT_GT(Blocks(20), kHeard);
    // An audio-device change: the host stops, deactivates and starts again; the note-offs
    // never come.
    Stop();
    Start(kRate, kBlock);
    EXPECT_LT(Blocks(20), kSilent) << "from the very first frame";
    EXPECT_GT(Block({HostedPlugin::NoteOn(0, 62)}) + Blocks(10), kHeard) << "it plays again";
}

TEST_F(ProductStateThreadsTest, RestoresWhileAnAudioThreadPlays)
{
    // Seconds of restores: a few by default, TARNIX_SOAK_SECONDS for a long run.
    const char* seconds = ::getenv("TARNIX_SOAK_SECONDS");
    const auto duration = std::chrono::seconds(seconds != nullptr ? std::atoi(seconds) : 2);
    Start(kRate, kBlock);
    Sustain();
    Block({}, {{kCutoff, 0, 0.3}});
    const Project dark = Save(mPlugin);
    Block({}, {{kCutoff, 0, 0.9}});
    const Project bright = Save(mPlugin);

    std::atomic<bool> playing{true};
    std::atomic<int> longestSilence{0};
    std::atomic<long> blocks{0};
    // Odd while a restore is being applied; counts the starts and ends of restores.
    std::atomic<int> restoreEpoch{0};
    std::set<int16> held;
    std::thread audio([&] {
        std::mt19937 random(1234);
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        int silentRun = 0;
        int sinceNoteOn = 0;
        // In real time, as a host's audio thread plays.
        const auto period = std::chrono::microseconds(1000000LL * kBlock / static_cast<int>(kRate));
        auto due = std::chrono::steady_clock::now();
        while (playing.load())
        {
            due += period;
            std::this_thread::sleep_until(due);
            Notes events;
            const auto pitch = static_cast<int16>(48 + random() % 24);
            if (held.count(pitch) != 0)
            {
                events.push_back(
                    HostedPlugin::NoteOff(static_cast<int32>(random() % kBlock), pitch));
                held.erase(pitch);
            }
            else if (held.size() < 6)
            {
                events.push_back(
                    HostedPlugin::NoteOn(static_cast<int32>(random() % kBlock), pitch));
                held.insert(pitch);
                sinceNoteOn = 0;
            }
            const int epochBefore = restoreEpoch.load();
            if (mPlugin.Process(kBlock, outputs, events) != kResultOk)
                break;
            ++blocks;
            // While notes are held (and have had time to start), blocks are heard; a block
            // that overlapped the application of a state is excused (a slow machine may take
            // several blocks' time to apply one), and neither breaks nor extends a silent run.
            const bool restoring = epochBefore % 2 != 0 || restoreEpoch.load() != epochBefore;
            const bool silent = PeakLevel(left, 0, left.size()) < kSilent;
            const bool heldLongEnough = !held.empty() && ++sinceNoteOn > 4;
            if (restoring)
                continue;
            silentRun = heldLongEnough && silent ? silentRun + 1 : 0;
            longestSilence = std::max(longestSilence.load(), silentRun);
        }
    });

    std::mt19937 random(42);
    const auto end = std::chrono::steady_clock::now() + duration;
    int restores = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        const Project& project = random() % 2 == 0 ? dark : bright;
        ++restoreEpoch;
        RestoreAs(mPlugin, static_cast<RestoreKind>(random() % 4), project.mComponent,
                  project.mController);
        ++restoreEpoch;
        if (random() % 4 == 0)
            Save(mPlugin);
        ++restores;
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
    }
    playing = false;
    audio.join();
    RecordProperty("Restores", restores);
    RecordProperty("Blocks", static_cast<int>(blocks.load()));
    EXPECT_GT(restores, 10);
    EXPECT_GT(blocks.load(), 100);
    // Only a block during which a state was being applied may be silent.
    EXPECT_LT(longestSilence.load(), 4) << "blocks in a row silent while notes were held";

    // Every note ends at its note-off.
    Notes offs;
    for (int16 pitch : held)
        offs.push_back(HostedPlugin::NoteOff(0, pitch));
    Block(offs);
    Blocks(static_cast<int>(kRate) / kBlock);
    EXPECT_LT(Blocks(20), kSilent);
}

namespace {

// The id of the host parameter with that title; 0 (the general level) when none.
ParamID ParamIdOfTitle(IEditController& inController, const std::string& inTitle)
{
    for (int32 i = 0; i < inController.getParameterCount(); ++i)
    {
        ParameterInfo info = {};
        if (inController.getParameterInfo(i, info) != kResultOk)
            continue;
        std::string title;
        for (const char16* c = info.title; *c != 0; ++c)
            title += static_cast<char>(*c);
        if (title == inTitle)
            return info.id;
    }
    return 0;
}

// A host's stream whose reads wait until it is opened: the plug-in is held
// inside the host's state call, before it applies the state.
class GatedStream : public MemoryStream
{
public:
    explicit GatedStream(std::vector<char> inBytes)
        : MemoryStream(nullptr, 0), mBytes(std::move(inBytes))
    {
        int32 written = 0;
        write(mBytes.data(), static_cast<int32>(mBytes.size()), &written);
        seek(0, IBStream::kIBSeekSet, nullptr);
    }
    // True once a read is held (false after 5 s).
    bool WaitHolding()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(5), [this] { return mHolding; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mHolding = true;
            mChanged.notify_all();
            mChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mOpen; });
        }
        return MemoryStream::read(buffer, numBytes, numBytesRead);
    }

private:
    std::vector<char> mBytes;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHolding = false;
    bool mOpen = false;
};

}  // namespace

// The host moves Drive, whose default targets hold the general level, while the plug-in applies
// a project the host restores (the component's half alone, or both halves) on another thread:
// a change that reaches the plug-in before the state is applied does not outlive it. The
// restored project holds: Drive and the general level keep the project's values, and every
// value the host is told of the general level is the project's (a host that keeps what it was
// told, as JUCE's does, would otherwise show Drive restored and the general level not).
TEST_F(ProductStateThreadsTest, AHostValueSetBeforeARestoreIsAppliedNeverOutlivesIt)
{
    Start(kRate, kBlock);
    IEditController& controller = *mPlugin.GetController();
    const ParamID drive = ParamIdOfTitle(controller, "Drive");
    ASSERT_NE(drive, kVolume);
    ASSERT_EQ(controller.setParamNormalized(kVolume, 0.3), kResultOk);
    Block({}, {{kVolume, 0, 0.3}});
    const Project project = Save(mPlugin);
    const double volume = controller.getParamNormalized(kVolume);
    const double driveValue = controller.getParamNormalized(drive);
    ASSERT_NEAR(volume, 0.3, 1e-6);

    for (const bool bothHalves : {false, true})
    {
        SCOPED_TRACE(bothHalves ? "both halves" : "the component's half");
        RecordingComponentHandler host;
        ASSERT_EQ(controller.setComponentHandler(&host), kResultOk);
        if (bothHalves)
        {
            ASSERT_TRUE(mPlugin.SetComponentState(project.mComponent));
        }
        else
        {
            std::vector<char> bytes = project.mComponent;
            MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
            ASSERT_EQ(mPlugin.GetComponent()->setState(&stream), kResultOk);
        }
        // The controller's last half is held in the host's call, as it reads the host's stream
        // ...
        GatedStream stream(bothHalves ? project.mController : project.mComponent);
        std::thread restore([&] {
            EXPECT_EQ(bothHalves ? controller.setState(&stream)
                                 : controller.setComponentState(&stream),
                      kResultOk);
        });
        ASSERT_TRUE(stream.WaitHolding());
        // ... when the host's automation thread moves Drive.
        ASSERT_EQ(controller.setParamNormalized(drive, 0.9), kResultOk);
        stream.Open();
        restore.join();
        std::vector<char> settled;  // waits for the controller's message thread
        ASSERT_TRUE(mPlugin.GetControllerState(settled));

        EXPECT_NEAR(controller.getParamNormalized(drive), driveValue, 1e-6) << "Drive";
        EXPECT_NEAR(controller.getParamNormalized(kVolume), volume, 1e-6) << "General Level";
        // The host gave the values: every General Level it is told is the project's.
        for (const RecordingComponentHandler::Edit& edit : host.Edits())
            if (edit.mKind == 'p' && edit.mId == kVolume)
            {
                EXPECT_NEAR(edit.mValue, volume, 1e-6) << "a General Level the host was told";
            }
        ASSERT_EQ(controller.setComponentHandler(&mPlugin.GetComponentHandler()), kResultOk);

        // Moved after the restore, Drive moves the general level again.
        ASSERT_EQ(controller.setParamNormalized(drive, 0.9), kResultOk);
        ASSERT_TRUE(mPlugin.GetControllerState(settled));
        EXPECT_NEAR(controller.getParamNormalized(drive), 0.9, 1e-6);
        EXPECT_GT(std::abs(controller.getParamNormalized(kVolume) - volume), 0.01);
        Restore(mPlugin, project);
    }
}
