// The processor's start-up preset from the playlist file: on first use the user's playlist file
// is made from the factory one in the resources folder, and the processor applies the first
// item of its first playlist.

#include "wrapperlib/VST3/ProcessorRig.h"

#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"
#include "wrapperlib/Processor/PlaylistInitialPreset.h"

#include <filesystem>
#include <fstream>

using Meridane::JuceMeridaneLib::ParsePlaylistFile;
using Meridane::JuceMeridaneLib::PlaylistRecord;
using Meridane::JuceMeridaneLib::PresetData;
using Meridane::WrapperLib::BaseProcessor;
using Meridane::WrapperLib::PlaylistInitialPresetSource;
using TarnixTest::LogCapture;
using TarnixTest::ProcessorTest;

namespace {

class PlaylistInitialPresetTest : public ProcessorTest
{
};

TEST_F(PlaylistInitialPresetTest, TheProcessorStartsWithTheFirstPresetOfTheSeededPlaylist)
{
    // A factory preset under the presets root, named the way the factory playlist names it.
    const std::string root = mData / "Meridane/Presets";
    PresetData preset;
    preset.id.instrument = 3;
    preset.id.factory = true;
    // The value differs from the parameter's default of 0.25, so finding it later shows that the
    // preset was applied.
    preset.values["Cutoff"] = 0.875f;
    // The stream below creates the file but not its folders, so these have to be there first.
    std::filesystem::create_directories(root + "/Tarnix V3/Factory/Start");
    {
        // The inner block closes the stream, so the preset is completely on disk before the
        // processor looks for it.
        std::ofstream file(root + "/Tarnix V3/Factory/Start/Bright", std::ios::binary);
        PresetData::SaveToStream(file, preset);
    }
    // The paths count from the presets root. No file is written for the second item, "Dark":
    // starting up needs the first item, and the second shows that the playlist's copy keeps its
    // entries.
    TarnixTest::WriteFile(mResources / "plugin.playlist.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                          "\t<playlist idx=\"0\" name=\"Start\">\n"
                          "\t\t<item idx=\"0\" path=\"/Tarnix V3/Factory/Start/Bright\"/>\n"
                          "\t\t<item idx=\"1\" path=\"/Tarnix V3/Factory/Start/Dark\"/>\n"
                          "\t</playlist>\n</rootnode>\n");

    Describe(false);
    BaseProcessor& processor = Make();
    // Has to come before initialize, since the preset is applied during that call and the value is
    // checked right after it.
    processor.SetInitialPresetSource(std::make_shared<PlaylistInitialPresetSource>());
    TarnixTest::ScopedLogConfig config("description notice\n");
    LogCapture log;
    ASSERT_EQ(processor.initialize(&mHostContext), Steinberg::kResultOk);
    EXPECT_TRUE(log.Contains("[Processor] Preset Initialization")) << log.Text();
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(Id("Cutoff"))), 0.875f);
    EXPECT_TRUE(Heard());
    // The check above reads the processor's parameter; this one reads what the engine received, so
    // the preset has reached both. 0.875 is exact in binary, so plain equality is enough.
    EXPECT_EQ(mControl.LastProcessor()->mValues[TarnixTest::kEngineCutoff], 0.875f);
    processor.terminate();

    // The user's copy lies in the user's data folder, every playlist marked factory.
    std::vector<PlaylistRecord> seeded;
    // The path belongs to the user's data and the test has not written it, so a successful parse
    // shows that start-up made the file.
    ASSERT_TRUE(ParsePlaylistFile(mData / "Meridane/wrapperlib_tests/User/plugin.playlist.xml",
                                  seeded, false));
    ASSERT_EQ(seeded.size(), 1u);
    EXPECT_TRUE(seeded[0].factory);
    // Both entries are there although one has no preset file, so the copy is not filtered by what
    // exists.
    EXPECT_EQ(seeded[0].items.size(), 2u);
}

TEST_F(PlaylistInitialPresetTest, TheFirstPresetShippedWithTheResourcesIsInstalledAndApplied)
{
    // Only the resources hold the preset: the processor installs it under the presets root
    // before it looks the first playlist entry up.
    PresetData preset;
    // Another value than in the test before, and again not the default, so the check can tell this
    // preset from both.
    preset.id.instrument = 3;
    preset.id.factory = true;
    preset.id.name = "Bright";
    preset.id.pack = "Start";
    preset.values["Cutoff"] = 0.625f;
    // Below the resources' presets folder the path is the same as below the presets root, which
    // lets one playlist entry name the shipped file and the installed one.
    const std::string shipped = mResources / "presets/Tarnix V3/Factory/Start/Bright";
    std::filesystem::create_directories(std::filesystem::path(shipped).parent_path());
    {
        std::ofstream file(shipped, std::ios::binary);
        PresetData::SaveToStream(file, preset);
    }
    TarnixTest::WriteFile(mResources / "plugin.playlist.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                          "\t<playlist idx=\"0\" name=\"Start\">\n"
                          "\t\t<item idx=\"0\" path=\"/Tarnix V3/Factory/Start/Bright\"/>\n"
                          "\t</playlist>\n</rootnode>\n");

    Describe(false);
    BaseProcessor& processor = Make();
    processor.SetInitialPresetSource(std::make_shared<PlaylistInitialPresetSource>());
    ASSERT_EQ(processor.initialize(&mHostContext), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(Id("Cutoff"))), 0.625f);
    processor.terminate();
    const std::string installed = mData / "Meridane/Presets/Tarnix V3/Factory/Start/Bright";
    // Stops the test if the file is missing, since its permissions would then mean nothing.
    ASSERT_TRUE(std::filesystem::exists(installed));
    const auto permissions = std::filesystem::status(installed).permissions();
    // Masks out the owner's write bit; none left means that the installed factory preset is
    // read-only even for its owner.
    EXPECT_EQ(permissions & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

TEST_F(PlaylistInitialPresetTest, WithoutAPlaylistFileTheProcessorStartsWithItsDefaults)
{
    // Neither a playlist nor a preset is written here, yet the source is set as in the other
    // tests, so initialize has to succeed when the source finds nothing.
    Describe(false);
    BaseProcessor& processor = Make();
    processor.SetInitialPresetSource(std::make_shared<PlaylistInitialPresetSource>());
    ASSERT_EQ(processor.initialize(&mHostContext), Steinberg::kResultOk);
    // 0.25 is the parameter's own default, the value the other two tests have to move away from.
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(Id("Cutoff"))), 0.25f);
    EXPECT_TRUE(Heard());
    processor.terminate();
}

}  // namespace
