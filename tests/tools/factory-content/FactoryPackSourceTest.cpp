// The factory pack's source reader: the form of a preset, the vocabulary it may use, the rules
// that span the pack, and the expansion of motion-recorder curves into their 384 points.
#include "tools/factory-content/FactoryPackSource.h"

#include "basictools/CException.h"
#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using Meridane::CException;
using TarnixTest::TempFolder;
using TarnixTest::WriteFile;

namespace {

// One presets file holding the given preset objects (JSON texts).
std::vector<FactoryPresetSource> ReadPresets(const TempFolder& folder, const std::string& presets)
{
    // The file name is the same for each call, so a test can reuse one folder and the next text
    // replaces the last. The truncated-JSON case below also expects this name in its message.
    const std::string path = folder / "presets.json";
    WriteFile(path, "{\"presets\": [" + presets + "]}");
    std::vector<FactoryPresetSource> read;
    // "Designer" is handed in beside the file rather than written in the JSON, and ends up as the
    // preset's sound designer.
    ReadFactoryPresetFile(path, "Designer", read);
    return read;
}

// The smallest preset the reader accepts, with room for one addition: an extra of "colour": "red"
// is put after a comma, just before the closing brace. An empty extra leaves the comma out too,
// since JSON allows no trailing comma.
std::string Preset(const std::string& extra)
{
    return "{\"name\": \"P\", \"type\": \"Bass\", \"characteristics\": [\"Dark\"]" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

// Turns the outcome into a text. "no error" contains none of the fragments the cases look for, so
// a preset accepted by mistake fails its case. Exceptions other than CException pass through and
// fail the test.
std::string ErrorOf(const TempFolder& folder, const std::string& presets)
{
    try
    {
        ReadPresets(folder, presets);
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(FactoryPackSourceTest, ReadsAPresetWithItsDefaults)
{
    TempFolder folder;
    const std::vector<FactoryPresetSource> presets =
        ReadPresets(folder, Preset("\"values\": {\"CUT_OFF\": 0.25, \"WAVE_OSC1\": \"Sawtooth\"}, "
                                   "\"audition\": {\"notes\": [36, 43], \"seconds\": 2}"));
    ASSERT_EQ(presets.size(), 1u);
    const FactoryPresetSource& preset = presets[0];
    EXPECT_EQ(preset.mName, "P");
    EXPECT_EQ(preset.mType, "Bass");
    EXPECT_EQ(preset.mCharacteristics, std::vector<std::string>{"Dark"});
    EXPECT_EQ(preset.mSoundDesigner, "Designer");
    ASSERT_EQ(preset.mValues.size(), 2u);
    EXPECT_EQ(preset.mValues[0].mParam, "CUT_OFF");
    // Values stay text at this stage, whether the JSON held a number or a string. The reader does
    // not need to know which parameters are knobs and which are item lists; the builder decides
    // that.
    EXPECT_EQ(preset.mValues[0].mText, "0.25");
    EXPECT_EQ(preset.mValues[1].mText, "Sawtooth");
    EXPECT_EQ(preset.mAudition.mNotes, (std::vector<int>{36, 43}));
    EXPECT_DOUBLE_EQ(preset.mAudition.mSeconds, 2.0);

    // Without an "audition" object the preset is played as the single note 60 for one second.
    const FactoryPresetSource plain = ReadPresets(folder, Preset(""))[0];
    EXPECT_EQ(plain.mAudition.mNotes, std::vector<int>{60});
    EXPECT_DOUBLE_EQ(plain.mAudition.mSeconds, 1.0);
}

// Each case holds one fault, so the message found can be tied to that fault.
TEST(FactoryPackSourceTest, RefusesPresetsOutsideTheFormAndTheVocabulary)
{
    struct Case
    {
        std::string mPresets;
        // A fragment of the expected message, searched for anywhere in the text, so the wording
        // around it may change.
        std::string mMessage;
    };
    // Two cases sit close to what is allowed. A step of 13 semitones would be a point of 13 / 24,
    // about 0.54, while the next test accepts 12 semitones as 0.5. The ramp from point 10 back to
    // point 5 breaks the rule that breakpoints go forward. The last case is cut off in the middle
    // of the JSON, and its message has to name the file.
    const std::vector<Case> cases = {
        {"{\"name\": \"P\", \"type\": \"Drums\", \"characteristics\": [\"Dark\"]}",
         "type \"Drums\" is not a factory preset type"},
        {"{\"name\": \"P\", \"type\": \"Bass\", \"characteristics\": [\"Dusty\"]}",
         "characteristic \"Dusty\" is not a default characteristic"},
        {"{\"name\": \"P\", \"type\": \"Bass\", \"characteristics\": [\"Dark\", \"Dark\"]}",
         "given twice"},
        {"{\"name\": \"P\", \"type\": \"Bass\"}", "\"characteristics\" is missing"},
        {"{\"name\": \"P\", \"type\": \"Bass\", \"characteristics\": []}",
         "at least one characteristic"},
        {Preset("\"colour\": \"red\""), "unknown key \"colour\""},
        {Preset("\"values\": {\"CUT_OFF\": 0.2, \"CUT_OFF\": 0.3}"), "CUT_OFF is given twice"},
        {Preset("\"audition\": {\"notes\": [128]}"), "MIDI note number"},
        {Preset("\"audition\": {\"seconds\": 60}"), "\"seconds\" must lie"},
        {Preset("\"curves\": [{\"curve\": 5, \"unit\": \"offset\", \"ramp\": [[0, 0]]}]"),
         "\"curve\" must be 1..4"},
        {Preset("\"curves\": [{\"curve\": 1, \"unit\": \"semitones\", \"pointsPerStep\": 3, "
                "\"steps\": [13]}]"),
         "leaves the curve's range"},
        {Preset("\"curves\": [{\"curve\": 1, \"unit\": \"offset\", "
                "\"ramp\": [[10, 0], [5, 0.1]]}]"),
         "must follow each other"},
        {Preset("\"curves\": [{\"curve\": 1, \"unit\": \"offset\", \"ramp\": [[0, 0]], "
                "\"pointsPerStep\": 2, \"steps\": [0]}]"),
         "either \"steps\" or \"ramp\""},
        {Preset("\"curves\": [{\"curve\": 1, \"unit\": \"volts\", \"ramp\": [[0, 0]]}]"),
         "\"unit\" is \"semitones\" or \"offset\""},
        {"{\"name\": \"P\", \"type\": ", "presets.json"},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPresets);
        const std::string message = ErrorOf(folder, c.mPresets);
        EXPECT_NE(message.find(c.mMessage), std::string::npos) << message;
    }
}

// Both ways of writing a curve are read from one preset, and each has to fill the curve completely
// although the source gives only a few numbers.
TEST(FactoryPackSourceTest, StepsRepeatToTheEndOfTheCurveAndRampsJoinTheirBreakpoints)
{
    TempFolder folder;
    const FactoryPresetSource preset = ReadPresets(
        folder, Preset("\"curves\": [{\"curve\": 2, \"unit\": \"semitones\", \"pointsPerStep\": 2, "
                       "\"steps\": [0, 12, -6]}, {\"curve\": 4, \"unit\": \"offset\", "
                       "\"ramp\": [[10, -0.5], [20, 0.5]]}]"))[0];
    ASSERT_EQ(preset.mCurves.size(), 2u);

    const FactoryCurve& steps = preset.mCurves[0];
    EXPECT_EQ(steps.mIndex, 2);
    // The loop below indexes every point, so a wrong length has to stop the test first.
    ASSERT_EQ(steps.mPoints.size(), static_cast<std::size_t>(kFactoryCurvePoints));
    // A point of k / 24 moves a pitch destination by k semitones.
    const std::vector<float> pattern = {0.0f, 0.0f, 0.5f, 0.5f, -0.25f, -0.25f};
    // Three steps of two points make a pattern of six: 0, 12 and -6 semitones become 0, 0.5 and
    // -0.25. Point 6 starts the pattern again, and 384 points hold it 64 times.
    for (int i = 0; i < kFactoryCurvePoints; ++i)
        ASSERT_FLOAT_EQ(steps.mPoints[i], pattern[i % 6]) << "point " << i;

    const FactoryCurve& ramp = preset.mCurves[1];
    EXPECT_EQ(ramp.mIndex, 4);
    EXPECT_FLOAT_EQ(ramp.mPoints[0], -0.5f);  // before the first breakpoint: its value
    EXPECT_FLOAT_EQ(ramp.mPoints[10], -0.5f);
    // Halfway between the breakpoints at 10 and 20 the value is halfway too: -0.5 + (15 - 10) /
    // (20 - 10) * 1.0 = 0.
    EXPECT_FLOAT_EQ(ramp.mPoints[15], 0.0f);
    EXPECT_FLOAT_EQ(ramp.mPoints[20], 0.5f);
    EXPECT_FLOAT_EQ(ramp.mPoints[383], 0.5f);  // after the last: its value
}

TEST(FactoryPackSourceTest, ThePackStartsWithInitAndNamesEveryPresetOnceAsAFileName)
{
    // Only the names are filled in. CheckFactoryPack is called directly on the struct, so no files
    // are needed and the rules for a single preset do not get in the way.
    auto pack = [](const std::vector<std::string>& names, const std::string& packName) {
        FactoryPackSource source;
        source.mPackName = packName;
        for (const std::string& name : names)
        {
            FactoryPresetSource preset;
            preset.mName = name;
            source.mPresets.push_back(preset);
        }
        return source;
    };
    auto error = [](const FactoryPackSource& source) {
        try
        {
            CheckFactoryPack(source);
        }
        catch (const CException& e)
        {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The accepted pack comes first: it shows that the refusals below stem from the one thing each
    // of them changes.
    EXPECT_EQ(error(pack({"Init", "Bass"}, "Factory Pack")), "no error");
    EXPECT_NE(error(pack({"Bass", "Init"}, "Factory Pack")).find("first preset must be \"Init\""),
              std::string::npos);
    // An empty pack has no first preset to look at and is refused under the same rule as a wrong
    // first one.
    EXPECT_NE(error(pack({}, "Factory Pack")).find("first preset"), std::string::npos);
    EXPECT_NE(error(pack({"Init", "Bass", "Bass"}, "Factory Pack")).find("used twice"),
              std::string::npos);
    // Names become path parts, so a separator is refused: "../Bass" would lead out of the pack's
    // folder.
    EXPECT_NE(error(pack({"Init", "../Bass"}, "Factory Pack")).find("cannot be a file name"),
              std::string::npos);
    EXPECT_NE(error(pack({"Init"}, "Factory/Pack")).find("cannot be a folder name"),
              std::string::npos);
}
