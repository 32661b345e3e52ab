// What the archive writes reads back exactly; non-finite values, stream formats and the
// favourite sidecar record.

#include "PresetArchiveText.h"

#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataFactoryModified;
using Meridane::JuceMeridaneLib::PresetDataId;
using TarnixTest::ArchiveText;
using TarnixTest::CurrentArchiveHeader;
using TarnixTest::LogCapture;
using TarnixTest::ReadArchiveText;

namespace {

// Fills the fields with values that a text format easily loses: repeated blanks and a line feed,
// empty strings, negative numbers and both ends of the flag range, 0 and 255.
PresetDataId RichId(const std::string& name)
{
    PresetDataId id;
    id.name = name;
    id.pack = "Pack with blanks  and\nline";
    id.instrument = 19;
    id.soundDesigner = "";
    id.type = "Sequence";
    id.characteristics = {"", " ", "Dark", "Ambient \xC3\xA9t\xC3\xA9"};
    id.factory = true;
    id.favorite = true;
    // The explicit length of 10 keeps the nul and the text after it; built from the literal alone
    // the string would end after "nul".
    id.comment = std::string("nul\0inside", 10);
    id.saveTime = -1;
    id.instrumentVersion = "3.0.0.1";
    id.flag0 = 255;
    id.flag1 = 0;
    id.flag2 = 17;
    id.mode = -7;
    return id;
}

PresetData RichPreset()
{
    PresetData data;
    data.id = RichId("Everything");
    // A float can need nine significant digits to survive as text, and these also cover negative
    // zero, the smallest denormal and both extremes. 16777217 is 2^24 + 1, which a float cannot
    // hold, so it is already rounded to 16777216 before it is saved.
    const float awkward[] = {0.3f,
                             1e-10f,
                             -0.0f,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             16777217.0f,
                             0.1f + 0.2f};
    for (std::size_t i = 0; i < std::size(awkward); ++i)
        data.values["V" + std::to_string(i)] = awkward[i];
    data.values[""] = 1.0f;
    data.values["_Slot2_Cutoff"] = 0.75f;
    // The blob holds a blank, a line feed and a byte above 127, so it reads back only if the
    // reader goes by the stored length and not by the next blank.
    data.dataParams = {{"Empty", ""}, {"Blob", std::string("\x01\x02 \n\xFF", 5)}, {"", "x"}};
    data.slotChildren = {RichId("Child 1"), PresetDataId()};
    // Lists of zero, two and one entries, so that a count applied to the wrong list shows up.
    data.slotChildLists = {{}, {RichId("Listed"), PresetDataId()}, {PresetDataId()}};
    return data;
}

// Compares the floats by their bytes as well, because == takes -0.0f and 0.0f for equal.
void ExpectIdentical(const PresetData& actual, const PresetData& expected)
{
    EXPECT_TRUE(actual == expected);
    // Fatal, since the loop below advances both iterators but tests only the first for its end.
    ASSERT_EQ(actual.values.size(), expected.values.size());
    for (auto a = actual.values.begin(), e = expected.values.begin(); a != actual.values.end();
         ++a, ++e)
    {
        EXPECT_EQ(a->first, e->first);
        EXPECT_EQ(std::memcmp(&a->second, &e->second, sizeof(float)), 0)
            << a->first << ": " << a->second << " read for " << e->second;
    }
    EXPECT_EQ(actual.dataParams, expected.dataParams);
    EXPECT_EQ(actual.slotChildLists, expected.slotChildLists);
}

// Groups thousands with '.' and writes ',' for the decimal point, as some hosts' locales do.
struct GroupingPunct : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit: groups of three, so 1234567 would be written as
    // 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST(PresetArchiveRoundTrip, WhatIsWrittenReadsBackIdentically)
{
    const PresetData data = RichPreset();
    const std::string text = ArchiveText(data);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind(CurrentArchiveHeader() + " 0 3 0 3 ", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    ExpectIdentical(ReadArchiveText(text), data);

    // Bytes after an archive are not read: two archives in one stream read one after the other.
    PresetData second;
    second.id.name = "Second";
    std::istringstream both(text + ArchiveText(second));
    PresetData first;
    PresetData::LoadFromStream(first, both);
    PresetData next;
    PresetData::LoadFromStream(next, both);
    ExpectIdentical(first, data);
    EXPECT_EQ(next.id.name, "Second");
}

TEST(PresetArchiveRoundTrip, StreamLocaleAndFlagsDoNotChangeTheText)
{
    const PresetData data = RichPreset();
    const std::string plain = ArchiveText(data);

    std::ostringstream out;
    // The locale takes ownership of the facet and deletes it.
    out.imbue(std::locale(std::locale::classic(), new GroupingPunct));
    // Any of these would change the text if saving used them: the flag 255 would become ff, a bool
    // would become true and positive numbers would gain a plus sign.
    out << std::boolalpha << std::hex << std::showpos;
    const auto flags = out.flags();
    PresetData::SaveToStream(out, data);
    EXPECT_EQ(out.str(), plain);
    // Saving may change the stream's format while it writes, but must hand the caller's flags and
    // locale back.
    EXPECT_EQ(out.flags(), flags);
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(out.getloc()).decimal_point(), ',');

    // With hex in force the "10" of the header would read as 16, and without skipws reading would
    // stop at the first blank.
    std::istringstream in(plain);
    in.imbue(std::locale(std::locale::classic(), new GroupingPunct));
    in >> std::hex >> std::noskipws;
    PresetData read;
    PresetData::LoadFromStream(read, in);
    ExpectIdentical(read, data);
    EXPECT_FALSE(in.flags() & std::ios_base::skipws);
}

TEST(PresetArchiveRoundTrip, NonFiniteValuesAreSavedAsTheirDefaults)
{
    PresetData data;
    data.id.name = "Broken";
    data.values = {{"Cutoff", std::numeric_limits<float>::quiet_NaN()},
                   {"Drive", std::numeric_limits<float>::infinity()},
                   {"Level", -std::numeric_limits<float>::infinity()},
                   {"Volume", 0.5f}};
    // Gives each broken value its own case: Cutoff has a usable default, Level has one that is not
    // finite itself, and Drive falls through to 0.75.
    const PresetData::DefaultValueLookup defaults = [](const std::string& name) {
        if (name == "Cutoff")
            return 0.25f;
        if (name == "Level")
            return std::numeric_limits<float>::quiet_NaN();  // a bad default gives 0
        return 0.75f;
    };
    struct Row
    {
        bool withLookup;
        float cutoff, drive, level;
    };
    for (const Row& row : {Row{true, 0.25f, 0.75f, 0.0f}, Row{false, 0.0f, 0.0f, 0.0f}})
    {
        LogCapture log;
        std::ostringstream out;
        // Without a lookup the nullptr becomes an empty function, and each non-finite value is
        // then saved as 0.
        PresetData::SaveToStream(out, data, row.withLookup ? defaults : nullptr);
        const PresetData read = ReadArchiveText(out.str());
        EXPECT_EQ(read.values.at("Cutoff"), row.cutoff);
        EXPECT_EQ(read.values.at("Drive"), row.drive);
        EXPECT_EQ(read.values.at("Level"), row.level);
        EXPECT_EQ(read.values.at("Volume"), 0.5f);
        EXPECT_TRUE(log.Contains("Preset Broken : value of Cutoff is not finite (nan), saved as"))
            << log.Text();
        EXPECT_TRUE(log.Contains("value of Drive is not finite (inf)")) << log.Text();
        // A finite value is saved as it is and must not be logged.
        EXPECT_FALSE(log.Contains("Volume")) << log.Text();
    }
    EXPECT_TRUE(std::isnan(data.values.at("Cutoff")));  // the caller's record is not changed
}

TEST(PresetArchiveRoundTrip, FavouriteSidecarRecord)
{
    for (bool favorite : {false, true})
    {
        PresetDataFactoryModified mark;
        mark.favorite = favorite;
        std::ostringstream out;
        mark.SaveToStream(out);
        EXPECT_EQ(out.str(), CurrentArchiveHeader() + " 0 3 " + (favorite ? "1" : "0") + "\n");
    }
    // Every class version reads alike; a damaged sidecar leaves the mark alone.
    struct Row
    {
        const char* text;
        bool readable;
        bool favorite;
    };
    // The third number after the signature is the class version, here 0, 3 and 9. The mark follows
    // it: 7 is not a bool, and the last row ends before the mark.
    const Row rows[] = {
        {"22 serialization::archive 10 0 3 1\n", true, true},
        {"22 serialization::archive 10 0 0 0\n", true, false},
        {"22 serialization::archive 10 0 9 1\n", true, true},
        {"22 serialization::archive 10 0 3 7\n", false, false},
        {"22 serialization::archive 10 0 3", false, false},
    };
    for (const Row& row : rows)
    {
        PresetDataFactoryModified mark;
        // Starts as the opposite of the row's value, so a successful read has to change it and a
        // failed one has to leave it.
        mark.favorite = !row.favorite;
        std::istringstream in(row.text);
        if (row.readable)
        {
            ASSERT_NO_THROW(mark.LoadFromStream(in)) << row.text;
            EXPECT_EQ(mark.favorite, row.favorite) << row.text;
        }
        else
        {
            EXPECT_THROW(mark.LoadFromStream(in), std::exception) << row.text;
            EXPECT_EQ(mark.favorite, !row.favorite) << row.text;
        }
    }
}
