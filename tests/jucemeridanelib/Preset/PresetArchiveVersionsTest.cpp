// Reading archives of every class version from hand-written fixtures, the worked example, and
// the exact text this build writes.

#include "PresetArchiveText.h"

#include "jucemeridanelib/Preset/PresetData.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataId;
using TarnixTest::ArchiveText;
using TarnixTest::CurrentArchiveHeader;
using TarnixTest::ReadArchiveText;
using TarnixTest::ReadPresetFixture;

namespace {

// Fields not passed in keep the defaults of PresetDataId, so an expected record built from this
// states only what differs from an empty identity.
PresetDataId MakeId(const std::string& name, const std::string& pack, int32_t instrument)
{
    PresetDataId id;
    id.name = name;
    id.pack = pack;
    id.instrument = instrument;
    return id;
}

// This record is used in both directions: archive-worked-example.txt must read into it, and
// writing it must give the text of that file. A change here therefore needs the same change in the
// fixture.
PresetData WorkedExample()
{
    PresetData data;
    data.values["Cutoff"] = 0.5f;
    data.id = MakeId("Init", "User", 2);
    data.id.saveTime = 1500000000;
    return data;
}

// The record as it stands after the version 0 conversions, not as the fixture stores it. The text
// "abc" stays a data parameter because it does not begin with a number;
// VersionZeroModeAndDataParameterRules varies exactly this text.
PresetData ExpectedVersion0()
{
    PresetData data;
    data.id.name = "Bell";
    data.id.soundDesigner = "Ronald";
    data.id.type = "Keys";
    data.id.factory = true;
    data.id.pack = "Factory";  // from the factory flag
    data.id.flag0 = 8;         // written flag1, flag0, flag2
    data.id.flag1 = 7;
    data.id.flag2 = 9;
    data.id.mode = 1;  // 5 stored
    PresetDataId child;
    child.name = "Child";
    child.pack = "User";
    data.slotChildren = {child};
    data.values = {{"Volume", 0.80000001f}, {"Drive", 0.75f}, {"Shape", 12.0f}};
    data.dataParams = {{"Name", "abc"}};
    return data;
}

// Slot children and data parameters stay empty here. As the reading test starts from Leftovers(),
// this also shows that they are cleared rather than kept.
PresetData ExpectedVersion1()
{
    PresetData data;
    data.id = MakeId("Brass", "Classic", 3);
    data.id.type = "Brass";
    data.id.characteristics = {"Aggressive"};
    data.values = {{"LFO", 0.25f}};
    return data;
}

PresetData ExpectedVersion2()
{
    PresetData data;
    data.id = MakeId("Warm Pad", "Strings & Pads", 3);
    data.id.soundDesigner = "A. Writer";
    data.id.type = "Pad";
    data.id.characteristics = {"Soft", "Long"};
    data.id.factory = true;
    data.id.favorite = true;
    // Text archives store a string as its length and then its characters, so the line feed inside
    // these 9 characters must not end the value.
    data.id.comment = "two\nlines";
    data.id.saveTime = 1234567890;
    data.id.instrumentVersion = "3.0.1.42";
    data.id.flag0 = 1;
    data.id.flag1 = 2;
    data.id.flag2 = 3;
    PresetDataId child = MakeId("Child", "User", 5);
    child.flag0 = 4;
    child.flag1 = 5;
    child.flag2 = 6;
    child.mode = 1;
    data.slotChildren = {child};
    data.values = {{"Cutoff", 0.3f}, {"Resonance", 1.0f}};
    data.dataParams = {{"MacroName1", "Mod Wheel"}};
    return data;
}

PresetData ExpectedVersion3()
{
    PresetData data;
    data.id = MakeId("Multi", "User", 1);
    data.id.mode = 1;
    data.slotChildren = {MakeId("A", "P", 3), MakeId("B", "P", 3)};
    // The second list is empty on purpose: the number of slots has to survive the trip even where
    // a slot lists nothing.
    data.slotChildLists = {{MakeId("C", "P", 3)}, {}};
    return data;
}

// A record full of content that no archive version carries, to show that reading replaces it.
PresetData Leftovers()
{
    PresetData data;
    // "Stale" shows whether old entries are removed. "Volume" also occurs in version 0 with
    // another value, so it shows whether an existing entry is overwritten.
    data.values = {{"Stale", 1.0f}, {"Volume", 0.1f}};
    data.dataParams = {{"StaleText", "x"}};
    data.id = MakeId("Old", "OldPack", 7);
    data.id.characteristics = {"Dark"};
    // ExpectedVersion1() leaves this flag, the comment, the save time and the other fields below
    // at their defaults, so reading version 1 has to reset them.
    data.id.favorite = true;
    data.id.comment = "old";
    data.id.saveTime = 42;
    data.id.instrumentVersion = "1.0";
    data.id.flag0 = 99;
    data.id.mode = 1;
    data.slotChildren = {MakeId("OldChild", "P", 2)};
    data.slotChildLists = {{MakeId("OldListed", "P", 2)}};
    return data;
}

// Compares the floats exactly, because the equality of PresetData accepts small differences. With
// equal sizes and every expected name found, there can be no surplus name. A failed ASSERT leaves
// only this helper; the calling test goes on.
void ExpectSameFloats(const PresetData& actual, const PresetData& expected, const std::string& what)
{
    ASSERT_EQ(actual.values.size(), expected.values.size()) << what;
    for (const auto& [name, value] : expected.values)
    {
        // Checked before at(), which would throw on a missing name and hide which one it was.
        ASSERT_EQ(actual.values.count(name), 1u) << what << ": " << name;
        EXPECT_EQ(actual.values.at(name), value) << what << ": " << name;
    }
}

}  // namespace

// Each fixture goes through a full circle: text to record, record to version 3 text, and that text
// to a second record. Comparing both records shows that upgrading an old archive loses nothing.
TEST(PresetArchiveVersions, EveryVersionReadsFromItsFixtureIntoAReusedRecord)
{
    struct Row
    {
        const char* fixture;
        PresetData expected;
    };
    const Row rows[] = {
        {"archive-v0.txt", ExpectedVersion0()},          {"archive-v1.txt", ExpectedVersion1()},
        {"archive-v2.txt", ExpectedVersion2()},          {"archive-v3.txt", ExpectedVersion3()},
        {"archive-worked-example.txt", WorkedExample()},
    };
    for (const Row& row : rows)
    {
        const std::string text = ReadPresetFixture(row.fixture);
        // ReadPresetFixture returns an empty string for a file it cannot open, so this tells a
        // missing fixture from a reading error.
        ASSERT_FALSE(text.empty()) << row.fixture;
        PresetData data = Leftovers();
        std::istringstream in(text);
        ASSERT_NO_THROW(PresetData::LoadFromStream(data, in)) << row.fixture;
        // The parts are compared one by one, so that a failure names the part that was read
        // wrongly.
        EXPECT_TRUE(data.id == row.expected.id) << row.fixture << ": " << data.ToString();
        EXPECT_EQ(data.dataParams, row.expected.dataParams) << row.fixture;
        EXPECT_EQ(data.slotChildren, row.expected.slotChildren) << row.fixture;
        EXPECT_EQ(data.slotChildLists, row.expected.slotChildLists) << row.fixture;
        ExpectSameFloats(data, row.expected, row.fixture);

        // Written again it carries version 3 and reads back to the very same record.
        const std::string written = ArchiveText(data);
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. The first 3 is the version of PresetData, the second that of PresetDataId.
        EXPECT_EQ(written.rfind(CurrentArchiveHeader() + " 0 3 0 3 ", 0), 0u) << written;
        const PresetData again = ReadArchiveText(written);
        EXPECT_TRUE(again == data) << row.fixture;
        // The equality above has a tolerance. This exact check shows that the written digits are
        // enough to restore each float bit for bit in value.
        ExpectSameFloats(again, data, std::string(row.fixture) + " again");
    }
}

TEST(PresetArchiveVersions, VersionZeroModeAndDataParameterRules)
{
    // The fixture's head "7 8 9 5 1" (flag1 flag0 flag2 mode dropped-bool) with other modes,
    // and its data parameters with other texts.
    const std::string base = ReadPresetFixture("archive-v0.txt");
    const std::string head = " 7 8 9 5 1 ";
    // Without the head in the fixture, find would return npos and the replacements below would
    // throw.
    ASSERT_NE(base.find(head), std::string::npos);
    struct ModeRow
    {
        const char* mode;
        int32_t expected;
    };
    // Modes above 1 come down to 1, so 2 and 5 both give 1, while 0, 1 and -1 are kept as stored.
    for (const ModeRow& row :
         {ModeRow{"0", 0}, ModeRow{"1", 1}, ModeRow{"2", 1}, ModeRow{"5", 1}, ModeRow{"-1", -1}})
    {
        std::string text = base;
        // The dropped bool changes from 1 to 0 along with the mode, and the expected modes do not
        // depend on it.
        text.replace(text.find(head), head.size(), std::string(" 7 8 9 ") + row.mode + " 0 ");
        EXPECT_EQ(ReadArchiveText(text).id.mode, row.expected) << row.mode;
    }

    // Not factory: pack "User".
    std::string user = base;
    // The text is 8 characters long: the length 4, the type "Keys" and the factory flag. Only the
    // flag changes, and with it the pack that is derived from it.
    user.replace(user.find("4 Keys 1"), 8, "4 Keys 0");
    EXPECT_EQ(ReadArchiveText(user).id.pack, "User");

    struct TextRow
    {
        std::string text;
        bool movesToValues;
        float value;
    };
    // A text moves to the values if it begins with a finite number that fits a float; the rest is
    // ignored. "  -3.5e1x" skips the blanks, reads -3.5e1 as -35 and stops at the x. "1e39" is
    // above the float maximum of about 3.4e38, so it stays text, as do "nan" and "inf".
    const TextRow texts[] = {
        {"0.75", true, 0.75f}, {"12abc", true, 12.0f}, {"  -3.5e1x", true, -35.0f},
        {"+.5", true, 0.5f},   {"abc", false, 0.0f},   {"", false, 0.0f},
        {"1e39", false, 0.0f}, {"nan", false, 0.0f},   {"inf", false, 0.0f},
        {"0,5", true, 0.0f},  // the C rule stops at the comma
    };
    const std::string data = "3 abc";
    for (const TextRow& row : texts)
    {
        std::string text = base;
        // The length in front has to match the new text, or the reader would take too many or too
        // few characters: "3 abc" becomes "4 0.75", and the empty text becomes "0 ".
        text.replace(text.find(data), data.size(),
                     std::to_string(row.text.size()) + " " + row.text);
        const PresetData read = ReadArchiveText(text);
        // The parameter must end up in exactly one of the two maps, never in both.
        EXPECT_EQ(read.values.count("Name"), row.movesToValues ? 1u : 0u) << "'" << row.text << "'";
        EXPECT_EQ(read.dataParams.count("Name"), row.movesToValues ? 0u : 1u)
            << "'" << row.text << "'";
        if (row.movesToValues)
            EXPECT_EQ(read.values.at("Name"), row.value) << "'" << row.text << "'";
        else
            EXPECT_EQ(read.dataParams.at("Name"), row.text);
    }
}

TEST(PresetArchiveVersions, WorkedExampleIsWrittenInTheSameLayout)
{
    // Same tokens, blanks and final line feed; only the library version of the header and the
    // float notation are this library's.
    std::string expected = ReadPresetFixture("archive-worked-example.txt");
    expected.replace(0, std::string("22 serialization::archive 10").size(), CurrentArchiveHeader());
    // The 10 characters of "Cutoff 0.5" are replaced by a longer text. That is harmless, as
    // numbers carry no length in the archive.
    expected.replace(expected.find("Cutoff 0.5"), 10, "Cutoff 5.000000000e-01");
    EXPECT_EQ(ArchiveText(WorkedExample()), expected);
}

TEST(PresetArchiveVersions, VersionsAboveThreeAreRefused)
{
    const std::string example = ReadPresetFixture("archive-worked-example.txt");
    struct Row
    {
        const char* from;
        const char* to;
        const char* error;
    };
    // The leading 10 is the library version in the fixture and only anchors the search. 4000000000
    // does not fit a signed 32-bit integer, so that row shows that the version is compared and
    // printed as unsigned.
    const Row rows[] = {
        {"10 0 3 0 3 ", "10 0 4 0 3 ", "PresetData version 4 is too high. Can't read preset."},
        {"10 0 3 0 3 ", "10 0 3 0 4 ", "PresetDataId version 4 is too high. Can't read preset."},
        {"10 0 3 0 3 ", "10 0 4000000000 0 3 ",
         "PresetData version 4000000000 is too high. Can't read preset."},
    };
    for (const Row& row : rows)
    {
        std::string text = example;
        text.replace(text.find(row.from), std::string(row.from).size(), row.to);
        // Both ways of reading must refuse the same text with the same message, including the one
        // that needs only the identity.
        for (bool headOnly : {false, true})
        {
            std::istringstream in(text);
            try
            {
                if (headOnly)
                {
                    PresetDataId id;
                    PresetData::LoadIdFromStream(id, in);
                }
                else
                {
                    PresetData data;
                    PresetData::LoadFromStream(data, in);
                }
                // Reached only if neither call threw. An exception of another type passes the
                // catch below and fails the test as well.
                ADD_FAILURE() << row.to << " was read";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), row.error);
            }
        }
    }
}

TEST(PresetArchiveVersions, HeadReadsTheIdentityOnly)
{
    // Everything after the identity may be missing or damaged.
    const std::string text = ReadPresetFixture("archive-v2.txt");
    // The text is cut where the slot children begin, directly behind the identity of the preset.
    const std::string cut = text.substr(0, text.find(" 0 0 1 2 5 Child"));
    PresetDataId id;
    std::istringstream in(cut + " garbage");
    PresetData::LoadIdFromStream(id, in);
    EXPECT_TRUE(id == ExpectedVersion2().id) << id.ToString();

    // The same identity is reused on purpose: the comment and the save time from version 2 must
    // not remain after reading version 0, which leaves them at their defaults.
    std::istringstream old(ReadPresetFixture("archive-v0.txt"));
    PresetData::LoadIdFromStream(id, old);
    EXPECT_TRUE(id == ExpectedVersion0().id) << id.ToString();
}
