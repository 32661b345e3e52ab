// Building presets from the source against the product's own contents description: values by
// knob position and by item text, the parameters every preset carries, the identity, the curve
// data, and the faults a source can hold.
#include "tools/factory-content/FactoryPresetBuilder.h"

#include "FactoryTestSupport.h"

#include "basictools/CException.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using Meridane::CException;
using TarnixTest::ProductTable;

namespace {

// Pack name and save time are fixed here because the identity test expects to find both again in
// the built preset.
FactoryPackSource TestPack()
{
    FactoryPackSource pack;
    pack.mPackName = "Test Pack";
    pack.mSaveTime = 1735689600;
    return pack;
}

// A complete preset in which only the values vary. Its name and source file matter beyond the
// identity: the builder puts them in front of its errors, as in test.json preset "Test".
FactoryPresetSource TestPreset(std::vector<FactoryValue> inValues)
{
    FactoryPresetSource preset;
    preset.mName = "Test";
    preset.mType = "Lead";
    preset.mCharacteristics = {"Bright", "Hard"};
    preset.mSoundDesigner = "Designer";
    preset.mComment = "A comment";
    preset.mValues = std::move(inValues);
    preset.mSourceFile = "test.json";
    return preset;
}

// Gives the builder's error as text, or "no error" when the values are accepted, which matches no
// expected fragment.
std::string BuildError(const std::vector<FactoryValue>& inValues)
{
    try
    {
        BuildFactoryPreset(TestPreset(inValues), TestPack(), ProductTable());
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return "no error";
}

}  // namespace

// Item i of n, counted from 0, is stored as i / (n - 1), so the first item gives 0 and the last
// gives 1. "Sawtooth" is item 2 of 6 and becomes 2 / 5 = 0.4. A knob's number is taken over as it
// is.
TEST(FactoryPresetBuilderTest, ItemsTakeTheValueThePluginStoresForThemAndKnobsTheirPosition)
{
    const PresetData preset =
        BuildFactoryPreset(TestPreset({{"WAVE_OSC1", "Sawtooth"},   // item 2 of 6
                                       {"NBR_VOIES", "8"},          // item 7 of 10
                                       {"RANGE_OSC3", "LowMono"},   // item 0 of 7
                                       {"ARP_MODE", "Increasing"},  // item 4 of 5
                                       {"CUT_OFF", "0.25"}}),
                           TestPack(), ProductTable());
    EXPECT_FLOAT_EQ(preset.values.at("WAVE_OSC1"), 2.0f / 5.0f);
    EXPECT_FLOAT_EQ(preset.values.at("NBR_VOIES"), 7.0f / 9.0f);
    EXPECT_FLOAT_EQ(preset.values.at("RANGE_OSC3"), 0.0f);
    EXPECT_FLOAT_EQ(preset.values.at("ARP_MODE"), 1.0f);
    EXPECT_FLOAT_EQ(preset.values.at("CUT_OFF"), 0.25f);
}

TEST(FactoryPresetBuilderTest, APresetCarriesEveryHostParameterAndItsIdentity)
{
    FactoryPresetSource source = TestPreset({{"EMPHASIS", "0.5"}});
    FactoryCurve curve;
    curve.mIndex = 3;
    curve.mPoints.assign(kFactoryCurvePoints, 0.0f);
    // One point differs from the zeros around it, so the check on the bytes below also proves that
    // points keep their place.
    curve.mPoints[7] = 0.25f;
    source.mCurves.push_back(curve);
    const PresetData preset = BuildFactoryPreset(source, TestPack(), ProductTable());

    const std::vector<const FactoryParamTable::Param*> host = ProductTable().GetHostPresetParams();
    // A lower bound only: it keeps the loop below from passing on a nearly empty table.
    EXPECT_GT(host.size(), 150u);
    // Equal sizes, together with the lookup of each host parameter below, mean that the preset
    // holds exactly these parameters and nothing else.
    EXPECT_EQ(preset.values.size(), host.size());
    for (const FactoryParamTable::Param* param : host)
    {
        if (param->mName != "EMPHASIS")
        {
            // at() throws for a parameter the preset lacks, so a gap fails the test instead of
            // reading as 0.
            EXPECT_EQ(preset.values.at(param->mName), param->mDefault) << param->mName;
        }
    }
    EXPECT_FLOAT_EQ(preset.values.at("EMPHASIS"), 0.5f);
    // Performance controls are not part of a sound.
    EXPECT_EQ(preset.values.count("VST3_CtrlModWheel"), 0u);

    // The source gives curve 3 alone, so there is a single entry, with the curve's number in its
    // key. Curves that were not given add none.
    ASSERT_EQ(preset.dataParams.size(), 1u);
    const std::string& bytes = preset.dataParams.at("COURBE3_RECORDER");
    ASSERT_EQ(bytes.size(), kFactoryCurvePoints * sizeof(float));
    float point = 0.0f;
    // The curve is stored as raw floats in a string. With four-byte floats, point 7 starts at byte
    // 28; memcpy reads it without assuming that the bytes are aligned for a float.
    std::memcpy(&point, bytes.data() + 7 * sizeof(float), sizeof(float));
    EXPECT_EQ(point, 0.25f);

    const PresetDataId& id = preset.id;
    EXPECT_EQ(id.name, "Test");
    EXPECT_EQ(id.pack, "Test Pack");
    EXPECT_EQ(id.instrument, static_cast<int32_t>(GetCurrentInstrumentIndex()));
    EXPECT_EQ(id.soundDesigner, "Designer");
    EXPECT_EQ(id.type, "Lead");
    EXPECT_EQ(id.characteristics, (std::vector<std::string>{"Bright", "Hard"}));
    EXPECT_TRUE(id.factory);
    EXPECT_FALSE(id.favorite);
    EXPECT_EQ(id.comment, "A comment");
    EXPECT_EQ(id.saveTime, 1735689600);
    EXPECT_EQ(id.instrumentVersion, ProductTable().GetVersionText());
    EXPECT_EQ(id.mode, PresetDataId::kModeSingle);
}

TEST(FactoryPresetBuilderTest, RefusesValuesTheProductDoesNotTake)
{
    struct Case
    {
        std::vector<FactoryValue> mValues;
        std::string mMessage;
    };
    // "0.4" is the very position "Sawtooth" is stored at, yet it is refused: a parameter with
    // items takes an item's text only. COURBE1_RECORDER is known to the table but is no host
    // parameter, so it gets a message of its own.
    const std::vector<Case> cases = {
        {{{"CUTOFF", "0.5"}}, "no parameter named CUTOFF"},
        {{{"WAVE_OSC1", "Sine"}}, "WAVE_OSC1 has no item \"Sine\" (items: \"Triangular\""},
        {{{"WAVE_OSC1", "0.4"}}, "has no item \"0.4\""},
        {{{"CUT_OFF", "Open"}}, "CUT_OFF takes a knob position 0..1"},
        {{{"CUT_OFF", "1.5"}}, "lies outside 0..1"},
        {{{"CUT_OFF", "-0.1"}}, "lies outside 0..1"},
        {{{"VST3_CtrlModWheel", "0.5"}}, "no parameter named VST3_CtrlModWheel"},
        {{{"COURBE1_RECORDER", "0"}}, "not a host parameter"},
    };
    for (const Case& c : cases)
    {
        const std::string message = BuildError(c.mValues);
        EXPECT_NE(message.find(c.mMessage), std::string::npos) << message;
        // Every refusal also has to say which file and preset it came from.
        EXPECT_NE(message.find("test.json preset \"Test\""), std::string::npos) << message;
    }
}

TEST(FactoryPresetBuilderTest, ListsTheValuesASourceSetsToTheirDefault)
{
    const FactoryParamTable::Param* cutoff = ProductTable().Find("CUT_OFF");
    ASSERT_NE(cutoff, nullptr);
    // "Sawtooth" is the default of WAVE_OSC1 but not of WAVE_OSC2, so the same text is listed for
    // one and not for the other. The unknown parameter is passed over without an error; refusing
    // it is left to the build.
    const FactoryPresetSource preset = TestPreset({{"CUT_OFF", std::to_string(cutoff->mDefault)},
                                                   {"WAVE_OSC1", "Sawtooth"},  // Init's wave
                                                   {"WAVE_OSC2", "Sawtooth"},
                                                   {"NOT_A_PARAMETER", "1"}});
    EXPECT_EQ(ListValuesAtDefault(preset, ProductTable()),
              (std::vector<std::string>{"CUT_OFF", "WAVE_OSC1"}));
}
