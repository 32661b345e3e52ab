// Damaged archives: each gives an exception (never a crash, never a half-read record) and
// never makes the reader allocate in proportion to a count or length it read.

#include "PresetArchiveText.h"
#include "tests/support/AllocationWatch.h"

#include "jucemeridanelib/Preset/PresetData.h"

#include <gtest/gtest.h>

#include <exception>
#include <sstream>
#include <string>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataId;
using TarnixTest::LargestAllocation;
using TarnixTest::ReadPresetFixture;

namespace {

// Far above anything a valid preset of a few hundred bytes needs, far below the counts and
// lengths the cases claim.
constexpr std::size_t kAllocationBound = 1u << 20;

// A record with recognisable content in its name, values and slot lists. A reader that cleared or
// partly filled its target before failing would make it differ from a fresh Sentinel.
PresetData Sentinel()
{
    PresetData data;
    data.id.name = "kept";
    data.values["kept"] = 0.5f;
    data.slotChildLists.resize(2);
    return data;
}

// Reads text into a sentinel record; returns the error text, empty when it read.
std::string ReadError(const std::string& text, PresetData& target)
{
    std::istringstream in(text);
    try
    {
        PresetData::LoadFromStream(target, in);
    }
    catch (const std::exception& error)
    {
        // The prefix keeps the result non-empty even if the exception has no text, since an empty
        // result means success.
        return std::string("error: ") + error.what();
    }
    return "";
}

// Changes the first match only. A pattern that is not in the fixture is reported, because the row
// would otherwise test an undamaged archive. The check is a non-fatal EXPECT since ASSERT cannot
// be used in a function that returns a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(PresetArchiveCorrupt, EachDamageGivesAnErrorAndKeepsTheTarget)
{
    const std::string example = ReadPresetFixture("archive-worked-example.txt");
    const std::string v2 = ReadPresetFixture("archive-v2.txt");
    // The largest unsigned 64-bit number: well formed as a count, and wrong only because so many
    // elements cannot follow.
    const std::string huge = "18446744073709551615";
    struct Row
    {
        const char* what;
        std::string text;
        const char* errorPart;  // part of the error text; null when any error will do
    };
    // Strings are stored as a length, a blank and that many characters, as in "4 Init", so a
    // changed length shifts everything after it. "archivf" keeps the length of 22 so that only the
    // comparison of the signature can fail. A count of 2 before the single Cutoff entry makes the
    // reader take what follows for a second entry. 1e39 is a valid number but lies above the float
    // maximum of about 3.4e38.
    const Row rows[] = {
        {"empty input", "", "Preset archive unreadable"},
        {"not an archive", "hello world\n", nullptr},
        {"wrong signature", Replaced(example, "serialization::archive", "serialization::archivf"),
         "invalid signature"},
        {"library version above ours", Replaced(example, "archive 10 ", "archive 99 "),
         "unsupported version"},
        {"signature length huge", Replaced(example, "22 serialization", "9999999999999 s"),
         nullptr},
        {"signature length negative", Replaced(example, "22 serialization", "-1 s"), nullptr},
        {"name length huge", Replaced(example, "4 Init", "999999999999 Init"), "bytes ends after"},
        {"name length past the end", Replaced(example, "4 Init", "200 Init"), "bytes ends after"},
        {"characteristics count huge",
         Replaced(example, "7 Unknown 0 0 0 0", "7 Unknown 0 0 " + huge + " 0"), nullptr},
        {"slot children count huge", Replaced(example, "0 0 0 3 ", "0 0 " + huge + " 3 "), nullptr},
        {"slot lists count huge",
         Replaced(example, "3 0 0 0 0 0 0 1", "3 0 0 " + huge + " 0 0 0 1"), nullptr},
        {"values count huge",
         Replaced(example, "0 0 1 0 0 0 6 Cutoff", "0 0 " + huge + " 0 0 0 6 Cutoff"), nullptr},
        {"values count one too many",
         Replaced(example, "0 0 1 0 0 0 6 Cutoff", "0 0 2 0 0 0 6 Cutoff"), nullptr},
        {"values count negative",
         Replaced(example, "0 0 1 0 0 0 6 Cutoff", "0 0 -1 0 0 0 6 Cutoff"), nullptr},
        {"data count huge", Replaced(example, "0.5 0 0 0 0", "0.5 0 0 " + huge + " 0"), nullptr},
        {"count is not a number", Replaced(example, "0 0 1 0 0 0 6 Cutoff", "0 0 x 0 0 0 6 Cutoff"),
         nullptr},
        {"instrument is not a number", Replaced(example, "4 User 2 ", "4 User two "), nullptr},
        {"instrument beyond 32 bits", Replaced(example, "4 User 2 ", "4 User 99999999999 "),
         nullptr},
        {"save time beyond 64 bits", Replaced(example, "1500000000", "99999999999999999999"),
         nullptr},
        {"bool of 2", Replaced(v2, "Long 1 1 ", "Long 2 1 "), nullptr},
        {"flag above 255", Replaced(v2, "3.0.1.42 1 2 3 ", "3.0.1.42 300 2 3 "), "flag0 is 300"},
        {"value NaN", Replaced(example, "Cutoff 0.5", "Cutoff nan"),
         "malformed token near byte 140"},
        {"value -NaN", Replaced(example, "Cutoff 0.5", "Cutoff -nan"), nullptr},
        {"value infinite", Replaced(example, "Cutoff 0.5", "Cutoff inf"), nullptr},
        {"value beyond float", Replaced(example, "Cutoff 0.5", "Cutoff 1e39"), nullptr},
        {"value garbage", Replaced(example, "Cutoff 0.5", "Cutoff ?"), nullptr},
        {"class version garbage", Replaced(example, "10 0 3 0 3 ", "10 0 x 0 3 "), nullptr},
        {"tracking flag garbage", Replaced(example, "10 0 3 0 3 ", "10 z 3 0 3 "), nullptr},
        {"last text cut short", Replaced(v2, "9 Mod Wheel\n", "9 Mod"), "bytes ends after"},
    };
    for (const Row& row : rows)
    {
        PresetData target = Sentinel();
        std::string error;
        std::size_t largest = 0;
        {
            // The watch covers the read alone. It is read before the block ends, and the messages
            // of the checks below are built after it is gone.
            LargestAllocation watch;
            error = ReadError(row.text, target);
            largest = watch.Bytes();
        }
        EXPECT_NE(error, "") << row.what;
        if (row.errorPart != nullptr)
        {
            EXPECT_NE(error.find(row.errorPart), std::string::npos) << row.what << ": " << error;
        }
        // Damage late in the text matters most here: with a wrong values count the name Init has
        // already been read, yet it must not have reached the target.
        EXPECT_TRUE(target == Sentinel()) << row.what;
        // Checked on its own, so that the result does not rest on operator== comparing the slot
        // lists.
        EXPECT_EQ(target.slotChildLists.size(), 2u) << row.what;
        EXPECT_LT(largest, kAllocationBound) << row.what;

        // The head alone reads when the damage lies after the identity; otherwise it fails
        // the same way and leaves its target alone.
        PresetDataId id;
        // A marker that tells the two permitted outcomes apart: after a successful read the name
        // has changed, after an exception it is still "kept". Which of them applies depends on
        // where the row's damage lies, so the table does not say.
        id.name = "kept";
        // A fresh stream, because the identity is read from the start of the archive.
        std::istringstream in(row.text);
        try
        {
            PresetData::LoadIdFromStream(id, in);
            EXPECT_NE(id.name, "kept") << row.what;
        }
        catch (const std::exception&)
        {
            EXPECT_EQ(id.name, "kept") << row.what;
        }
    }
}

TEST(PresetArchiveCorrupt, EveryTruncationFails)
{
    // Cutting an archive anywhere before its last token fails; without only the final line
    // feed it still reads.
    for (const char* fixture :
         {"archive-worked-example.txt", "archive-v0.txt", "archive-v2.txt", "archive-v3.txt"})
    {
        const std::string text = ReadPresetFixture(fixture);
        // Written as length + 1 so that an empty text cannot wrap below zero. The longest cut
        // drops the line feed and one character more. A fixture ending in a number of several
        // digits would not suit this loop: 12 cut to 1 still reads.
        for (std::size_t length = 0; length + 1 < text.size(); ++length)
        {
            PresetData target = Sentinel();
            EXPECT_NE(ReadError(text.substr(0, length), target), "")
                << fixture << " cut to " << length << " bytes: " << text.substr(0, length);
            EXPECT_TRUE(target == Sentinel()) << fixture << " cut to " << length;
        }
        PresetData whole;
        EXPECT_EQ(ReadError(text.substr(0, text.size() - 1), whole), "") << fixture;
    }
}

TEST(PresetArchiveCorrupt, FailedStreamIsAnError)
{
    std::istringstream in(ReadPresetFixture("archive-worked-example.txt"));
    // The text itself is intact, so the exception can only come from the state of the stream.
    in.setstate(std::ios::badbit);
    PresetData data = Sentinel();
    EXPECT_THROW(PresetData::LoadFromStream(data, in), std::exception);
    EXPECT_TRUE(data == Sentinel());

    std::ostringstream out;
    // Standard streams drop output silently once they have failed, so saving has to turn that
    // state into an exception or a lost preset would pass for a saved one.
    out.setstate(std::ios::badbit);
    EXPECT_THROW(PresetData::SaveToStream(out, data), std::exception);
}
