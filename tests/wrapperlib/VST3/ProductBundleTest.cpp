// The product's own bundle, Tarnix3.vst3, loaded as hosts load it: by the headless VST3 host
// (classes, note 69 at its pitch, a host change followed, states through component and
// controller, unloads twice in one process, the checks hosts run on a plug-in) and by a fake VST2
// host through VSTPluginMain. Every test runs with its own empty user data folder.
#include "../Vst2Layer/FakeVst2Host.h"
#include "AudioRender.h"
#include "ElfDynamicSymbols.h"
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"
#include "Vst3Bundle.h"

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

// Drives the built bundle from outside, through its exported entry points and host-side
// interfaces, and judges it by rendered audio, returned codes and saved bytes. Tests that examine
// the file itself, or its loading and unloading, are plain TESTs that open the library themselves;
// the others use ProductBundleTest, where bundle and instance are ready before the body runs.
// Changes sent with Process reach the processor alone and setParamNormalized reaches the
// controller alone, so several tests move one half and then check what a state transfer does to
// the other.
const std::string kBundle = kProductBundle;
// "General Level", the product's first host parameter.
constexpr ParamID kVolume = 0;

}  // namespace

// Needs no instance, since it looks only at files: the symbol table of the library and the
// resources lying beside it.
TEST(ProductBundle, OnlyTheFourEntryPointsAreExported)
{
    std::set<std::string> exports;
    ASSERT_TRUE(ReadDynamicExports(Vst3Bundle::LibraryPathOf(kBundle), exports));
    // Comparing whole sets makes a surplus export fail as surely as a missing one, so a symbol
    // that leaks from a linked library is caught here.
    EXPECT_EQ(exports, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit",
                                              "VSTPluginMain"}));
    const fs::path resources = fs::path(kBundle) / "Contents/Resources";
    EXPECT_TRUE(fs::is_regular_file(resources / "Tarnix3.xml"));
    EXPECT_TRUE(fs::is_regular_file(resources / "x86_64-linux/libtarnixProcessor.so"));
    EXPECT_TRUE(fs::is_regular_file(resources / "plugin.playlist.xml"));
    EXPECT_TRUE(fs::is_regular_file(resources / "plugin.prefmidi.xml"));
    EXPECT_TRUE(fs::is_regular_file(resources / "fonts/Meridane.ttf"));
    EXPECT_TRUE(fs::is_directory(resources / "presets"));
}

TEST(ProductBundle, PlaysNote69At440HzFollowsAChangeKeepsItsStateAndUnloadsTwice)
{
    // Declared outside the loop, so the second round starts with the user folder the first round
    // left behind, and the folder is removed only after the last unload.
    TemporaryDataFolder data;
    constexpr double kRate = 48000.0;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Vst3Bundle bundle;
        std::string error;
        ASSERT_TRUE(bundle.Load(kBundle, error)) << error;
        const auto classes = bundle.ListClasses();
        // The order matters as well as the count: index 0 must be the processor, because its class
        // id is what the instances below are created from.
        ASSERT_EQ(classes.size(), 2u);
        EXPECT_STREQ(classes[0].category, "Audio Module Class");
        EXPECT_STREQ(classes[1].category, "Component Controller Class");
        EXPECT_STREQ(classes[0].name, "Tarnix3");
        EXPECT_STREQ(classes[1].name, "Tarnix3");
        {
            // This inner scope ends both instances before Unload is called. Their code lives in
            // the library, so an instance that outlived it would run its destructor in unmapped
            // memory.
            HostedPlugin plugin;
            ASSERT_TRUE(plugin.Create(bundle.GetFactory(), classes[0].cid, error)) << error;
            ParameterInfo volume = {};
            ASSERT_EQ(plugin.GetController()->getParameterInfo(0, volume), kResultOk);
            ASSERT_EQ(volume.id, kVolume);
            ASSERT_EQ(plugin.Setup(kRate, 512), kResultOk);
            ASSERT_EQ(plugin.SetActive(true), kResultOk);
            ASSERT_EQ(plugin.SetProcessing(true), kResultOk);
            // One and a half seconds of note 69; the general level goes to 0 after one second.
            StereoBuffer audio;
            ASSERT_TRUE(
                RenderPhrase(plugin, 512, 72000, {{69, 0, 72000}}, audio, {{kVolume, 48000, 0.0}}));
            // The window runs from 0.2 s to 0.5 s (9600 / 48000 to 24000 / 48000), past the start
            // of the note and well before the level change. The tolerance of 0.5 Hz is about 2
            // cents at 440 Hz.
            const double pitch = MeasurePitch(audio.mLeft, 9600, 24000, kRate);
            EXPECT_NEAR(pitch, 440.0, 0.5);
            RecordProperty("MeasuredPitchHz", std::to_string(pitch));
            // The reference level comes from the half second just before the change at frame
            // 48000. The later check is relative to it, so it does not depend on how loud the
            // default sound is.
            const float held = PeakLevel(audio.mLeft, 24000, 48000);
            EXPECT_GT(held, 0.01f);
            // Measuring starts 20000 frames after the change, about 0.42 s, which leaves room for
            // the level to glide down instead of jumping.
            EXPECT_LT(PeakLevel(audio.mLeft, 68000, 72000), held * 0.05f) << "follows the change";

            // State: save, restore into a fresh instance, save again: the same bytes.
            std::vector<char> componentState;
            std::vector<char> controllerState;
            ASSERT_TRUE(plugin.GetComponentState(componentState));
            // The controller keeps no state of its own beside the component's (it is rebuilt
            // from the component's state); when it offers one, it must round-trip too.
            const bool controllerHasState = plugin.GetControllerState(controllerState);
            HostedPlugin second;
            ASSERT_TRUE(second.Create(bundle.GetFactory(), classes[0].cid, error)) << error;
            std::vector<char> fresh;
            ASSERT_TRUE(second.GetComponentState(fresh));
            // Without this check the comparison after the restore would prove nothing: if a new
            // instance already saved the same bytes, a setState that did nothing would pass.
            EXPECT_NE(fresh, componentState) << "the general level is in the state";
            {
                // MemoryStream works directly on the memory it is given and wants it writable. The
                // copy keeps componentState untouched for the comparison below, and it is declared
                // first so that it outlives the stream.
                std::vector<char> copy = componentState;
                MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
                ASSERT_EQ(second.GetComponent()->setState(&stream), kResultOk);
            }
            if (controllerHasState)
            {
                ASSERT_TRUE(second.SetControllerState(controllerState));
            }
            std::vector<char> again;
            ASSERT_TRUE(second.GetComponentState(again));
            EXPECT_EQ(again, componentState);
            if (controllerHasState)
            {
                ASSERT_TRUE(second.GetControllerState(again));
                EXPECT_EQ(again, controllerState);
            }
        }
        // Read while the bundle is still loaded, because the path is needed after Unload to ask
        // whether the library is still mapped.
        const std::string library = bundle.GetLibraryPath();
        ASSERT_TRUE(bundle.Unload(error)) << error;
        EXPECT_FALSE(Vst3Bundle::IsLibraryResident(library))
            << "ModuleExit and unload leave nothing";
    }
}

TEST_F(ProductBundleTest, ParameterUnitAndProgramQueries)
{
    IEditController* controller = mPlugin.GetController();
    const int32 count = controller->getParameterCount();
    ASSERT_GT(count, 0);
    std::set<ParamID> ids;
    int32 bypasses = 0;
    for (int32 index = 0; index < count; ++index)
    {
        ParameterInfo info = {};
        ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk) << index;
        // insert reports false in its second member when the id is already in the set, so a
        // duplicate fails at the index where it reappears.
        EXPECT_TRUE(ids.insert(info.id).second) << "ids are unique: " << info.id;
        EXPECT_NE(info.title[0], 0) << info.id;
        EXPECT_GE(info.stepCount, 0) << info.id;
        // Every default is a normalised value, hidden parameters' too (the MIDI CC helpers).
        EXPECT_GE(info.defaultNormalizedValue, 0.0) << info.id;
        EXPECT_LE(info.defaultNormalizedValue, 1.0) << info.id;
        if ((info.flags & ParameterInfo::kIsList) != 0)
        {
            EXPECT_GT(info.stepCount, 0) << "a list has items: " << info.id;
        }
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
        {
            EXPECT_EQ(info.stepCount, 1) << "a bypass is a switch: " << info.id;
        }
        const ParamValue value = controller->getParamNormalized(info.id);
        EXPECT_GE(value, 0.0) << info.id;
        EXPECT_LE(value, 1.0) << info.id;
        // Either flag alone is allowed; only the two together fail.
        EXPECT_FALSE((info.flags & ParameterInfo::kIsReadOnly) &&
                     (info.flags & ParameterInfo::kCanAutomate))
            << "a read-only parameter cannot be automated: " << info.id;
        bypasses += (info.flags & ParameterInfo::kIsBypass) != 0 ? 1 : 0;
        String128 text = {};
        EXPECT_EQ(controller->getParamStringByValue(info.id, value, text), kResultOk) << info.id;
    }
    // No bypass at all is accepted; two would leave a host unable to tell which one to drive.
    EXPECT_LE(bypasses, 1);
    ParameterInfo info = {};
    // Valid indexes run from 0 to count - 1, so count is the first one past the end. Both it and a
    // negative index must be refused with an error code.
    EXPECT_NE(controller->getParameterInfo(count, info), kResultOk);
    EXPECT_NE(controller->getParameterInfo(-1, info), kResultOk);
    ASSERT_EQ(controller->getParameterInfo(0, info), kResultOk);
    EXPECT_NE(info.flags & ParameterInfo::kCanAutomate, 0);

    // FUnknownPtr asks the controller for the interface and releases it when the test ends; it is
    // null when the controller does not offer it, hence the check before use.
    FUnknownPtr<IUnitInfo> units(controller);
    ASSERT_TRUE(units);
    ASSERT_GE(units->getUnitCount(), 1);
    UnitInfo root = {};
    ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
    EXPECT_EQ(root.id, kRootUnitId);
    EXPECT_NE(units->getUnitInfo(units->getUnitCount(), root), kResultOk);
    for (int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        ProgramListInfo programs = {};
        ASSERT_EQ(units->getProgramListInfo(list, programs), kResultOk);
        for (int32 program = 0; program < programs.programCount; ++program)
        {
            String128 name = {};
            EXPECT_EQ(units->getProgramName(programs.id, program, name), kResultOk);
        }
    }
    ProgramListInfo none = {};
    // With no program lists the loop above does not run and this asks for index 0, which must be
    // refused just like the index after the last list.
    EXPECT_NE(units->getProgramListInfo(units->getProgramListCount(), none), kResultOk);
}

TEST_F(ProductBundleTest, RefusedArrangementsKeepTheOldOneAndStatesGoBackAndForth)
{
    IAudioProcessor* processor = mPlugin.GetProcessor();
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement surround = SpeakerArr::k51;
    // The input alone would be acceptable here, but the mono output is not, so the request must
    // fail as a whole. The queries below then show that neither bus took on part of a refused
    // request.
    EXPECT_NE(processor->setBusArrangements(&stereo, 1, &mono, 1), kResultTrue);
    EXPECT_NE(processor->setBusArrangements(&surround, 1, &surround, 1), kResultTrue);
    SpeakerArrangement current = 0;
    ASSERT_EQ(processor->getBusArrangement(kOutput, 0, current), kResultTrue);
    EXPECT_EQ(current, stereo);
    ASSERT_EQ(processor->getBusArrangement(kInput, 0, current), kResultTrue);
    EXPECT_EQ(current, stereo);
    // Bus 1 would be a second output. Index 0 is the only one there is, both for this query and
    // for getBusInfo below.
    EXPECT_NE(processor->getBusArrangement(kOutput, 1, current), kResultTrue);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
    BusInfo bus = {};
    EXPECT_NE(mPlugin.GetComponent()->getBusInfo(kAudio, kOutput, 1, bus), kResultOk);
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);

    // initialize -> setupProcessing -> setActive -> setProcessing and back, twice; terminate
    // and initialize again; then suspend and resume while a note plays.
    for (int i = 0; i < 2; ++i)
    {
        Start(44100.0, 256);
        Stop();
    }
    FUnknownPtr<IPluginBase> base(mPlugin.GetComponent());
    ASSERT_EQ(base->terminate(), kResultOk);
    // The host context is null this time, so the component must be able to initialise without one.
    ASSERT_EQ(base->initialize(nullptr), kResultOk);
    EXPECT_EQ(mPlugin.GetComponent()->getBusCount(kAudio, kOutput), 1);
    Start(44100.0, 256);
    StereoBuffer audio;
    ASSERT_TRUE(RenderPhrase(mPlugin, 256, 22050, {{60, 0, 22050}}, audio));
    // Only the second half of the half-second phrase is measured, so a click at the start of the
    // note cannot pass for a sustained sound.
    EXPECT_GT(PeakLevel(audio.mLeft, 11025, 22050), 0.01f);
    Stop();
    Start(44100.0, 256);
    ASSERT_TRUE(RenderPhrase(mPlugin, 256, 22050, {{64, 0, 22050}}, audio));
    EXPECT_GT(PeakLevel(audio.mLeft, 11025, 22050), 0.01f) << "plays after a resume";
}

TEST_F(ProductBundleTest, EverySampleRateOneFrameBlocksAndZeroFrameFlushes)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0})
    {
        SCOPED_TRACE(rate);
        Start(rate, 4096);
        StereoBuffer audio;
        // Lengths are scaled by the rate so that each pass covers the same 0.4 s: 8820 frames at
        // 22050 Hz, 153600 at 384000 Hz. The pitch is measured from 0.15 s to the end, and a wrong
        // rate inside the synthesis would show up as a wrong pitch.
        const auto frames = static_cast<int32>(rate * 0.4);
        ASSERT_TRUE(RenderPhrase(mPlugin, 4096, frames, {{69, 0, frames}}, audio));
        EXPECT_NEAR(MeasurePitch(audio.mLeft, static_cast<size_t>(rate * 0.15), audio.mLeft.size(),
                                 rate),
                    440.0, 0.5);
        Stop();
    }

    Start(48000.0, 512);
    // These buffers only give the zero-frame calls valid pointers; their contents are not looked
    // at.
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[2] = {left.data(), right.data()};
    // A zero-frame call carries a change on its own: the general level goes to 0, and the
    // controller's value is not the processor's business.
    ASSERT_EQ(mPlugin.Process(0, outputs, {}, {{kVolume, 0, 0.0}}), kResultOk);
    StereoBuffer quiet;
    // 9600 calls of one frame each, 0.2 s in all, played while the level should be 0. The result
    // is judged further down, once the audible phrase has supplied a level to compare it with.
    ASSERT_TRUE(RenderPhrase(mPlugin, 1, 9600, {{69, 0, 9600}}, quiet));
    // Raises the level again, also without any frames, so the next phrase is heard only if this
    // second flush is applied as well.
    ASSERT_EQ(mPlugin.Process(0, outputs, {}, {{kVolume, 0, 0.5}}), kResultOk);
    // One frame at a time: the note plays at its pitch.
    StereoBuffer audio;
    ASSERT_TRUE(RenderPhrase(mPlugin, 1, 24000, {{69, 0, 24000}}, audio));
    const float level = PeakLevel(audio.mLeft, 12000, 24000);
    EXPECT_GT(level, 0.01f);
    EXPECT_LT(PeakLevel(quiet.mLeft, 4800, 9600), level * 0.05f) << "the flushed change applied";
    EXPECT_NEAR(MeasurePitch(audio.mLeft, 9600, 24000, 48000.0), 440.0, 0.5);
}

TEST_F(ProductBundleTest, SilenceFlagsAndProcessingFromAnotherThread)
{
    Start(48000.0, 256);
    // Filled with 1.0 on purpose: if the plug-in flagged silence but left the buffers alone, the
    // peak would read 1 and not 0.
    std::vector<float> left(256, 1.0f);
    std::vector<float> right(256, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    ASSERT_EQ(mPlugin.Process(256, outputs), kResultOk);
    EXPECT_EQ(PeakLevel(left, 0, 256), 0.0f) << "silent blocks are still written";
    // One bit per channel: bit 0 for left and bit 1 for right, so 3 means both are silent.
    EXPECT_EQ(mPlugin.GetLastSilenceFlags(), 3u) << "an idle block flags both channels silent";

    // ok is atomic but peak and the buffers are plain. They are read here only after join, which
    // makes the thread's writes visible; reading them earlier would be a data race.
    std::atomic<bool> ok{true};
    float peak = 0.0f;
    std::thread audio([&] {
        ok = mPlugin.Process(256, outputs, {HostedPlugin::NoteOn(0, 69)}) == kResultOk;
        // Forty blocks of 256 frames are about 0.21 s at 48 kHz. The loop stops at the first
        // failed call, so a later success cannot overwrite the failure held in ok.
        for (int block = 0; block < 40 && ok; ++block)
        {
            ok = mPlugin.Process(256, outputs) == kResultOk;
            peak = std::max(peak, PeakLevel(left, 0, 256));
        }
    });
    audio.join();
    EXPECT_TRUE(ok);
    EXPECT_GT(peak, 0.01f);
    EXPECT_EQ(mPlugin.GetLastSilenceFlags(), 0u) << "a sounding block clears the flags";

    // Once the note is released and has died away, the flags come back.
    ASSERT_EQ(mPlugin.Process(256, outputs, {HostedPlugin::NoteOff(0, 69)}), kResultOk);
    // The limit is 400 blocks, about 2.1 s at 48 kHz, and the loop ends as soon as both flags are
    // back. If the release takes longer, the check after the loop fails and the test does not
    // hang.
    for (int block = 0; block < 400 && mPlugin.GetLastSilenceFlags() != 3u; ++block)
        ASSERT_EQ(mPlugin.Process(256, outputs), kResultOk);
    EXPECT_EQ(mPlugin.GetLastSilenceFlags(), 3u);
    EXPECT_LT(PeakLevel(left, 0, 256), 0.001f);
}

TEST_F(ProductBundleTest, StartsWithTheInitPresetInstalledFromTheBundle)
{
    // The bundle's factory presets are installed under the user's presets root, read-only.
    const fs::path shipped = fs::path(kBundle) / "Contents/Resources/presets";
    const fs::path root = mData.Path() / "Meridane/Presets";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(shipped))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        // The path relative to the shipped folder is reused below the user's root, so the
        // installed tree must have the same subfolders and not just the same file names.
        const fs::path installed = root / fs::relative(entry.path(), shipped);
        ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(fs::status(installed).permissions() & fs::perms::owner_write, fs::perms::none);
        EXPECT_EQ(fs::file_size(installed), entry.file_size()) << installed;
    }
    // An empty shipped folder would get through the loop without a single check; the minimum count
    // prevents that.
    EXPECT_GE(files, 48);

    // The user's playlist, made from the factory one, starts with Init, and the processor
    // holds Init's values.
    const std::string userPlaylist =
        (mData.Path() / "Meridane/Tarnix3/User/plugin.playlist.xml").string();
    std::vector<Meridane::JuceMeridaneLib::PlaylistRecord> playlists;
    ASSERT_TRUE(Meridane::JuceMeridaneLib::ParsePlaylistFile(userPlaylist, playlists, true));
    ASSERT_FALSE(playlists.empty());
    ASSERT_FALSE(playlists[0].items.empty());
    const std::string first = playlists[0].items[0].path;
    ASSERT_EQ(fs::path(first).filename(), "Init") << first;
    Meridane::JuceMeridaneLib::PresetData init;
    // relative_path drops the leading slash of the playlist's path. Without it, joining root with
    // an absolute path would discard root: root / "/A/Init" gives "/A/Init", not a file under
    // root.
    ASSERT_TRUE(Meridane::JuceMeridaneLib::PresetData::ReadPresetFile(
        (root / fs::path(first).relative_path()).string(), init, false));

    // Only names present in both the state and the preset are compared. StateValues returns an
    // empty map when the state cannot be read, so the count of more than 20 matches is what keeps
    // the loop from passing on nothing.
    const std::map<std::string, float> started = StateValues(mPlugin);
    int compared = 0;
    for (const auto& [name, value] : started)
    {
        const auto preset = init.values.find(name);
        if (preset == init.values.end())
            continue;
        ++compared;
        EXPECT_NEAR(value, preset->second, 1e-6f) << name;
    }
    EXPECT_GT(compared, 20);

    // Init is the defaults: an instance whose first entry names no preset starts with Init's
    // values all the same.
    mPlugin.Destroy();
    {
        // The whole file is read before it is opened again for writing, since trunc empties it at
        // once. The closing brace then flushes and closes the output, so the new instance finds
        // the complete text.
        std::ifstream in(userPlaylist);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find(first);
        ASSERT_NE(at, std::string::npos);
        // Only the first occurrence is replaced, and the new path names a preset that does not
        // exist. The rest of the playlist stays as it was, so the file can still be parsed.
        text.replace(at, first.size(), "/Tarnix V3/Factory/Nowhere/Missing");
        std::ofstream out(userPlaylist, std::ios::trunc);
        out << text;
    }
    std::string error;
    ASSERT_TRUE(mPlugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    const std::map<std::string, float> defaults = StateValues(mPlugin);
    compared = 0;
    for (const auto& [name, value] : defaults)
    {
        const auto preset = init.values.find(name);
        if (preset == init.values.end())
            continue;
        ++compared;
        EXPECT_NEAR(value, preset->second, 1e-6f) << name;
    }
    EXPECT_GT(compared, 20);
}

TEST_F(ProductBundleTest, ControllerSeventyFourMovesTheCutoffThroughTheDefaultMidiConfiguration)
{
    // The host asks which parameter a controller drives and sends its moves as changes of it.
    FUnknownPtr<IMidiMapping> mapping(mPlugin.GetController());
    ASSERT_TRUE(mapping);
    ParamID helper = 0;
    // The arguments are bus 0, channel 0 (the first, as channels count from zero) and controller
    // 74. The id returned belongs to a helper parameter, not to the cutoff itself.
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, helper), kResultOk);
    Start(48000.0, 256);
    std::vector<float> left(256);
    std::vector<float> right(256);
    float* outputs[2] = {left.data(), right.data()};
    // Two positions are tried so that a cutoff already resting at one of them cannot pass without
    // having moved.
    for (const double position : {0.25, 0.8})
    {
        SCOPED_TRACE(position);
        // The change goes to the processor alone, and the cutoff is then read from the component's
        // state, so the controller plays no part in the result.
        ASSERT_EQ(mPlugin.Process(256, outputs, {}, {{helper, 0, position}}), kResultOk);
        const std::map<std::string, float> values = StateValues(mPlugin);
        ASSERT_EQ(values.count("CUT_OFF"), 1u);
        EXPECT_NEAR(values.at("CUT_OFF"), position, 1e-6);
    }
}

// A project restored with "MIDI Channel" at channel 2 (in both halves of its state, as the
// plug-in saves it): the host is told that the controller assignments changed, and controller 74
// then maps on channel 2 only. A host that keeps the assignment it asked for before (channel 1's
// helper) moves nothing, in the processor or in the controller; back to every channel, it moves
// the cutoff again.
TEST_F(ProductBundleTest, ARestoredMidiChannelHoldsForControllersAsForNotes)
{
    FUnknownPtr<IMidiMapping> mapping(mPlugin.GetController());
    ASSERT_TRUE(mapping);
    ParamID helper = 0;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, helper), kResultOk);
    std::vector<char> component;
    std::vector<char> bytes;
    ASSERT_TRUE(mPlugin.GetComponentState(component));
    ASSERT_TRUE(mPlugin.GetControllerState(bytes));
    // Parses saved bytes back into named values, so that a single entry can be changed and the
    // rest written out again as it was.
    const auto read = [](const std::vector<char>& inBytes) {
        Meridane::JuceMeridaneLib::PresetData preset;
        std::istringstream in(std::string(inBytes.begin(), inBytes.end()));
        Meridane::JuceMeridaneLib::PresetData::LoadFromStream(preset, in);
        return preset;
    };
    Meridane::JuceMeridaneLib::PresetData state = read(bytes);
    Meridane::JuceMeridaneLib::PresetData componentState = read(component);
    for (const auto* half : {&state, &componentState})
    {
        ASSERT_EQ(half->values.count("MIDI Channel"), 1u);
        ASSERT_EQ(half->values.at("MIDI Channel"), 0.0f);
    }
    const float cutoff = StateValues(mPlugin).at("CUT_OFF");
    Start(48000.0, 256);
    std::vector<float> left(256);
    std::vector<float> right(256);
    float* outputs[2] = {left.data(), right.data()};
    // As a host restores a project: the component's half, then the controller's.
    const auto write = [](Meridane::JuceMeridaneLib::PresetData& ioHalf, float inChannel) {
        // Changes the caller's preset in place. Each restore therefore differs from the one before
        // only in this entry, and the other values stay as first saved.
        ioHalf.values["MIDI Channel"] = inChannel;
        std::ostringstream out;
        Meridane::JuceMeridaneLib::PresetData::SaveToStream(out, ioHalf);
        const std::string text = out.str();
        return std::vector<char>(text.begin(), text.end());
    };
    const auto restore = [&](float inChannel) {
        // The handler keeps the restart requests it has received. Clearing them first means
        // toldHost reports on this restore only and not on an earlier one.
        mPlugin.GetComponentHandler().Clear();
        // The && keeps the order: the component's half is set first, and the controller's half is
        // not sent at all if that fails.
        const bool restored = mPlugin.SetComponentState(write(componentState, inChannel)) &&
                              mPlugin.SetControllerState(write(state, inChannel));
        // A few blocks are run so the processor can take up the restored state before anything is
        // asked of it.
        for (int block = 0; block < 4; ++block)
            mPlugin.Process(256, outputs);
        return restored;
    };
    const auto toldHost = [&] {
        const std::vector<int32> restarts = mPlugin.GetComponentHandler().Restarts();
        // A restart request is a set of bits and may combine several reasons, so the flag is
        // masked out and not compared for equality.
        return std::any_of(restarts.begin(), restarts.end(),
                           [](int32 flags) { return (flags & kMidiCCAssignmentChanged) != 0; });
    };
    // Channel 1's controller 74 at `value`, as a host that mapped it once sends it: to the
    // processor in a block and to the controller; the cutoff each then holds.
    const auto sendChannelOne = [&](double value) {
        EXPECT_EQ(mPlugin.Process(256, outputs, {}, {{helper, 0, value}}), kResultOk);
        mPlugin.GetController()->setParamNormalized(helper, value);
        std::vector<char> controllerState;
        EXPECT_TRUE(mPlugin.GetControllerState(controllerState));  // after the change
        return std::make_pair(StateValues(mPlugin).at("CUT_OFF"),
                              read(controllerState).values.at("CUT_OFF"));
    };

    // Seventeen items have sixteen steps between them, so item 2 lies at 2 / 16 = 0.125. Item 0
    // stands for all channels, which is why channel n is item n here, while the mapping queries
    // below count channels from 0.
    ASSERT_TRUE(restore(0.125f));  // item 2 of 17: channel 2
    EXPECT_TRUE(toldHost());
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, id), kResultFalse) << "channel 1";
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 2, 74, id), kResultFalse) << "channel 3";
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 1, 74, id), kResultOk);
    // Helper ids do not shift when the channel changes: channel 2's lies 130 above channel 1's for
    // the same controller, and channel 1 gets its old id back after the second restore.
    EXPECT_EQ(id, helper + 130) << "channel 2's helper";
    // Compared exactly and without a tolerance, because neither half may have moved at all from
    // the value read before the restore.
    EXPECT_EQ(sendChannelOne(0.3), std::make_pair(cutoff, cutoff)) << "processor, controller";

    ASSERT_TRUE(restore(0.0f));
    EXPECT_TRUE(toldHost());
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, id), kResultOk);
    EXPECT_EQ(id, helper);
    const auto moved = sendChannelOne(0.3);
    // The same helper and the same value that moved nothing a moment ago now reach both halves;
    // only the restored channel differs.
    EXPECT_NEAR(moved.first, 0.3f, 1e-6f);
    EXPECT_NEAR(moved.second, 0.3f, 1e-6f);
    Stop();
}

TEST(ProductBundle, AVst2HostReadsTheEffectPlaysANoteAndRestoresAChunk)
{
    TemporaryDataFolder data;
    const std::string library = Vst3Bundle::LibraryPathOf(kBundle);
    // Opened directly, so this test makes no ModuleEntry call and the VST2 entry has to manage
    // without one. RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later
    // call.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    {
        // The host is declared inside this scope so that it outlives the effect, which may call
        // back into it until effClose, and is gone before dlclose.
        FakeVst2Host host;
        Vst2::AEffect* effect = FakeVst2Host::OpenEffect(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(effect, nullptr);
        char name[64] = {};
        Dispatch(effect, Vst2::effGetEffectName, 0, 0, name);
        EXPECT_STREQ(name, "Tarnix3");
        EXPECT_EQ(effect->uniqueID, Vst2::FourCharCode('T', 'R', 'X', '3'));
        EXPECT_EQ(Dispatch(effect, Vst2::effGetPlugCategory), Vst2::kPlugCategSynth);
        EXPECT_NE(effect->flags & Vst2::effFlagsIsSynth, 0);
        EXPECT_GT(effect->numParams, 0);
        EXPECT_EQ(effect->numOutputs, 2);
        char parameterName[64] = {};
        Dispatch(effect, Vst2::effGetParamName, 0, 0, parameterName);
        EXPECT_STRNE(parameterName, "");

        effect->setParameter(effect, 0, 0.4f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.4f);

        // The dispatcher takes the sample rate in its trailing float and the block size in its
        // integer value. Both are set before effMainsChanged with 1 switches processing on.
        Dispatch(effect, Vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effect, Vst2::effSetBlockSize, 0, 512, nullptr);
        Dispatch(effect, Vst2::effMainsChanged, 0, 1, nullptr);
        Vst2::VstMidiEvent noteOn = {};
        noteOn.type = Vst2::kVstMidiType;
        noteOn.byteSize = sizeof(noteOn);
        // 0x90 is a note-on for the first channel. It does not fit a signed char, hence the cast.
        noteOn.midiData[0] = static_cast<char>(0x90);
        noteOn.midiData[1] = 69;
        noteOn.midiData[2] = 100;
        Vst2::VstEvents events = {};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<Vst2::VstEvent*>(&noteOn);
        // Events are handed over before the processReplacing call in which they should sound.
        Dispatch(effect, Vst2::effProcessEvents, 0, 0, &events);
        std::vector<float> left(512);
        std::vector<float> right(512);
        float* outputs[2] = {left.data(), right.data()};
        float peak = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            // The inputs are null: the instrument must render without reading any.
            effect->processReplacing(effect, nullptr, outputs, 512);
            peak = std::max(peak, PeakLevel(left, 0, 512));
        }
        EXPECT_GT(peak, 0.01f) << "the note sounds";

        void* chunkData = nullptr;
        const intptr_t size = Dispatch(effect, Vst2::effGetChunk, 0, 0, &chunkData);
        ASSERT_GT(size, 0);
        // The memory behind the chunk belongs to the plug-in and may be replaced by the next
        // effGetChunk, so the bytes are copied before anything else is called.
        std::vector<char> chunk(static_cast<char*>(chunkData),
                                static_cast<char*>(chunkData) + size);
        effect->setParameter(effect, 0, 0.9f);
        // Processing a block lets the 0.9 reach the processor. Otherwise its state might still
        // hold 0.4, and the restore would have nothing to undo.
        effect->processReplacing(effect, nullptr, outputs, 512);
        EXPECT_EQ(Dispatch(effect, Vst2::effSetChunk, 0, size, chunk.data()), 1);
        effect->processReplacing(effect, nullptr, outputs, 512);
        void* restoredData = nullptr;
        const intptr_t restoredSize = Dispatch(effect, Vst2::effGetChunk, 0, 0, &restoredData);
        ASSERT_EQ(restoredSize, size);
        EXPECT_EQ(std::vector<char>(static_cast<char*>(restoredData),
                                    static_cast<char*>(restoredData) + restoredSize),
                  chunk)
            << "the chunk restores the processor's state";

        Dispatch(effect, Vst2::effMainsChanged);
        Dispatch(effect, Vst2::effClose);
    }
    EXPECT_EQ(dlclose(handle), 0);
    // A successful dlclose only gives up one reference, so whether the library has really left the
    // process is checked separately.
    EXPECT_FALSE(Vst3Bundle::IsLibraryResident(library)) << "the library unloads";
}

TEST_F(ProductBundleTest, AVst2HostSeesTheRestoredValuesAfterAChunk)
{
    // The VST2 entry hands the component's state to the controller (setComponentState), whose
    // values the host reads back; a controller that does not take the component's state yet
    // cannot show them.
    {
        MemoryStream empty;
        // The empty stream only probes for support: kNotImplemented skips the test, while another
        // result, even an error about the missing data, lets it go on.
        if (mPlugin.GetController()->setComponentState(&empty) == kNotImplemented)
            GTEST_SKIP() << "the controller does not take the component's state yet";
    }
    FakeVst2Host host;
    // The entry comes from the library the fixture has already loaded, so this effect runs beside
    // the fixture's own VST3 instance in the same process.
    Vst2::AEffect* effect = FakeVst2Host::OpenEffect(mBundle.FindExport("VSTPluginMain"));
    ASSERT_NE(effect, nullptr);
    Dispatch(effect, Vst2::effSetBlockSize, 0, 256, nullptr);
    Dispatch(effect, Vst2::effMainsChanged, 0, 1, nullptr);
    std::vector<float> left(256);
    std::vector<float> right(256);
    float* outputs[2] = {left.data(), right.data()};
    // A host change reaches the processor, and so its state, with the next block.
    effect->setParameter(effect, 0, 0.4f);
    effect->processReplacing(effect, nullptr, outputs, 256);
    void* data = nullptr;
    const intptr_t size = Dispatch(effect, Vst2::effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    effect->setParameter(effect, 0, 0.9f);
    effect->processReplacing(effect, nullptr, outputs, 256);
    EXPECT_EQ(Dispatch(effect, Vst2::effSetChunk, 0, size, chunk.data()), 1);
    // The value went from 0.4, saved in the chunk, to 0.9 and must now read 0.4 again without
    // another processed block.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.4f);
    Dispatch(effect, Vst2::effMainsChanged);
    Dispatch(effect, Vst2::effClose);
}

TEST_F(ProductBundleTest, StatesRoundTripThroughComponentAndController)
{
    // Three continuous host parameters of the product.
    IEditController* controller = mPlugin.GetController();
    std::vector<ParamID> ids;
    // Stops at three matches or at the end of the list; the size check below catches a product
    // with fewer. A step count of 0 marks a continuous parameter, which can hold values such as
    // 0.25 exactly enough to compare.
    for (int32 i = 0; i < controller->getParameterCount() && ids.size() < 3; ++i)
    {
        ParameterInfo info = {};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        if (info.stepCount == 0 && (info.flags & ParameterInfo::kCanAutomate) != 0)
            ids.push_back(info.id);
    }
    ASSERT_EQ(ids.size(), 3u);

    // The host automates the component: the component state takes the controller there.
    Start(44100.0, 256);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    // The two values differ so that a mix-up between the parameters would be noticed.
    ASSERT_EQ(mPlugin.Process(256, outputs, {}, {{ids[0], 0, 0.25}, {ids[1], 0, 0.75}}), kResultOk);
    std::vector<char> component;
    ASSERT_TRUE(mPlugin.GetComponentState(component));
    // Shows that the controller has not followed the processor by itself, so the match after
    // SetComponentState can only come from the state.
    ASSERT_NE(controller->getParamNormalized(ids[0]), 0.25);
    ASSERT_TRUE(mPlugin.SetComponentState(component));
    EXPECT_NEAR(controller->getParamNormalized(ids[0]), 0.25, 1e-6);
    EXPECT_NEAR(controller->getParamNormalized(ids[1]), 0.75, 1e-6);

    // The controller's state carries its values and the modified mark; a fresh instance given
    // that state gives back the same.
    ASSERT_EQ(controller->setParamNormalized(ids[2], 0.5), kResultOk);
    std::vector<char> state;
    ASSERT_TRUE(mPlugin.GetControllerState(state));
    EXPECT_NE(std::string(state.begin(), state.end()).find("__STATE__RESERVED__MODIFIED 1 "),
              std::string::npos);
    HostedPlugin second;
    std::string error;
    ASSERT_TRUE(second.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    ASSERT_TRUE(second.SetControllerState(state));
    // In the order of ids: the first two values reached the controller through the component's
    // state, the third was set on it directly. All three must arrive in the second instance from
    // the controller's state alone.
    const std::vector<double> expected = {0.25, 0.75, 0.5};
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_NEAR(second.GetController()->getParamNormalized(ids[i]), expected[i], 1e-6) << i;
    std::vector<char> again;
    ASSERT_TRUE(second.GetControllerState(again));
    // Equal bytes also cover what the value checks above cannot see, such as the modified mark.
    EXPECT_EQ(again, state);
    second.Destroy();
    Stop();
}
