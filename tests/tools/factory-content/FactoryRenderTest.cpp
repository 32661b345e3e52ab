// Every factory preset, read from the generated pack and loaded into the real engine library the
// way the plug-in loads a preset, plays what it was made for (a note, a chord, an arpeggio, a
// motion sequence): the sound is finite, neither too quiet nor clipping, free of DC offset, and
// no two presets sound alike. Also the default MIDI configuration: controller 74 moves the
// cutoff of what is playing.
#include "tools/factory-content/FactoryAnalysis.h"
#include "tools/factory-content/FactoryContentWriter.h"
#include "tools/factory-content/FactoryEngineRig.h"
#include "tools/factory-content/FactoryPresetBuilder.h"

#include "FactoryTestSupport.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::BuildResourcesFolder;
using TarnixTest::ProductTable;
using TarnixTest::ShippedPack;
using TarnixTest::TempFolder;

namespace {

// The auditions are long enough to show a pattern; the test keeps them shorter.
constexpr double kMaxHoldSeconds = 1.5;
constexpr double kTailSeconds = 0.4;
constexpr float kMinPeakDb = -30.0f;
constexpr float kMaxPeakDb = -1.0f;
constexpr float kMaxDc = 0.01f;
// Profile distances of the pack's nearest pairs lie around 5 dB and above; replaying one preset
// gives 0.
constexpr float kMinProfileDistance = 3.0f;

FactoryAudition TestAudition(const FactoryAudition& inAudition)
{
    FactoryAudition audition = inAudition;
    audition.mSeconds = std::min(audition.mSeconds, kMaxHoldSeconds);
    return audition;
}

PresetData ReadShippedPreset(const FactoryPresetSource& inSource)
{
    PresetDataId id;
    id.name = inSource.mName;
    id.pack = ShippedPack().mPackName;
    id.factory = true;
    PresetData preset;
    EXPECT_TRUE(PresetData::ReadPresetFile(
        FactoryPresetFilePath(FactoryPresetsRoot(BuildResourcesFolder()), id), preset, false))
        << inSource.mName;
    return preset;
}

}  // namespace

TEST(FactoryRenderTest, EveryPresetPlaysCleanlyAtAUsableLevelAndSoundsLikeNoOther)
{
    const FactoryPackSource& pack = ShippedPack();
    ProductTable();
    TempFolder work;
    FactoryEngineRig rig(TARNIX_PROCESSOR_LIBRARY, work.Path());

    std::vector<FactorySoundProfile> profiles;
    float nearest = 1e9f;
    for (const FactoryPresetSource& source : pack.mPresets)
    {
        SCOPED_TRACE(source.mName);
        ASSERT_TRUE(rig.LoadPreset(ReadShippedPreset(source)));
        const FactoryRender render = rig.Play(TestAudition(source.mAudition), kTailSeconds);
        const FactoryRenderStats stats = MeasureRender(render);
        EXPECT_TRUE(stats.mFinite);
        EXPECT_GE(stats.mPeakDb, kMinPeakDb);
        EXPECT_LE(stats.mPeakDb, kMaxPeakDb);
        EXPECT_LT(stats.mDc, kMaxDc);
        profiles.push_back(MakeSoundProfile(render));
    }

    for (std::size_t i = 0; i < profiles.size(); ++i)
    {
        for (std::size_t j = i + 1; j < profiles.size(); ++j)
        {
            nearest = std::min(nearest, ProfileDistance(profiles[i], profiles[j]));
            EXPECT_GT(ProfileDistance(profiles[i], profiles[j]), kMinProfileDistance)
                << pack.mPresets[i].mName << " and " << pack.mPresets[j].mName << " sound alike";
        }
    }
    RecordProperty("nearest_profile_distance_db", std::to_string(nearest));
}

// A preset plays the same whatever was played before it, so each preset's figures above are its
// own: loaded again after another preset, it renders sample for sample alike (distance 0).
TEST(FactoryRenderTest, APresetPlaysTheSameWhateverWasPlayedBefore)
{
    ProductTable();
    TempFolder work;
    FactoryEngineRig rig(TARNIX_PROCESSOR_LIBRARY, work.Path());
    const FactoryPresetSource& bass = ShippedPack().mPresets[1];
    const FactoryPresetSource& other = ShippedPack().mPresets.back();
    std::vector<FactoryRender> renders;
    for (const FactoryPresetSource* source : {&bass, &other, &bass})
    {
        ASSERT_TRUE(rig.LoadPreset(ReadShippedPreset(*source)));
        renders.push_back(rig.Play(source->mAudition, kTailSeconds));
    }
    EXPECT_EQ(renders[0].mLeft, renders[2].mLeft);
    EXPECT_EQ(renders[0].mRight, renders[2].mRight);
    EXPECT_EQ(ProfileDistance(MakeSoundProfile(renders[0]), MakeSoundProfile(renders[2])), 0.0f);
}

TEST(FactoryRenderTest, ControllerSeventyFourMovesTheCutoffOfThePlayingSound)
{
    MidiConfigManager manager;
    ASSERT_TRUE(
        manager.LoadMIDIConfigsFromFile(BuildResourcesFolder() + "/" + kFactoryMidiConfigFile));
    int paramId = -1;
    float min = 0.0f;
    float max = 0.0f;
    bool relative = false;
    int takeover = 0;
    manager.GetControllerAssignment(74, 0, paramId, min, max, relative, takeover, true);
    ASSERT_GE(paramId, 0);

    ProductTable();
    TempFolder work;
    FactoryEngineRig rig(TARNIX_PROCESSOR_LIBRARY, work.Path());
    const FactoryPresetSource& init = ShippedPack().mPresets.front();
    std::vector<float> centroids;
    for (const int controllerValue : {40, 70, 100})
    {
        ASSERT_TRUE(rig.LoadPreset(ReadShippedPreset(init)));
        // The value a learned absolute controller gives its parameter.
        const float v = static_cast<float>(controllerValue) / 127.0f;
        ASSERT_TRUE(rig.SetHostParameter(static_cast<uint32_t>(paramId), min + (max - min) * v));
        centroids.push_back(SpectralCentroid(rig.Play(init.mAudition, 0.0)));
    }
    EXPECT_GT(centroids[1], 1.15f * centroids[0]);
    EXPECT_GT(centroids[2], 1.15f * centroids[1]);
}
