/*
 * Exercises ZipFile by building small archives in memory, writing them to strings, damaging chosen
 * bytes and reading them back. Add, Write and ReadError carry data between strings and the stream
 * interface, while Put and Le encode little-endian fields. TwoEntries supplies a fixed 194-byte
 * archive whose offsets the damage cases rely on. The tests pin exact bytes, exact error texts and
 * the rule that a refused add or a failed read changes neither mDirectory nor mContents, so a
 * change of layout or wording in ZipFile shows up here.
 */
#include "ziptool/ZipFile.h"

#include "basictools/ExceptionMessage.h"
#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using Meridane::zip::IsSafeEntryName;
using Meridane::zip::ZipFile;

namespace {

// 13:45:58 on 2 March 2017.
bool FixedTime(std::tm& time)
{
    // Clearing first leaves no field indeterminate. tm counts years from 1900 and months from 0,
    // so 2 is March.
    time = std::tm{};
    time.tm_year = 2017 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 2;
    time.tm_hour = 13;
    time.tm_min = 45;
    time.tm_sec = 58;
    return true;
}

// Passes on AddFile's verdict: false for a duplicate name, a failing time source or an
// inconsistent archive. Callers that ignore it rely on later checks to notice a missing entry.
bool Add(ZipFile& zip, const std::string& name, const std::string& bytes)
{
    std::istringstream input(bytes);
    return zip.AddFile(name, input);
}

std::string Write(const ZipFile& zip)
{
    std::ostringstream output;
    zip.WriteToStream(output);
    return output.str();
}

// The archive is parsed inside the lambda because the ZipFile constructor does the reading and is
// what throws.
std::string ReadError(const std::string& archive)
{
    return MessageThrownBy([&] {
        std::istringstream input(archive);
        ZipFile zip(input);
    });
}

// Overwrites bytes in place, lowest byte first: 0x4A62 with size 2 becomes 62 4A. The string never
// grows and indexing is unchecked, so offset + size must lie within it; size may be at most 4, the
// width of value.
void Put(std::string& bytes, std::size_t offset, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Le(uint32_t value, int size)
{
    // Put needs existing bytes to overwrite, so the string gets its full length first.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    Put(bytes, 0, value, size);
    return bytes;
}

// Two entries, "one" (3 bytes) and "two" (5 bytes): local headers at 0 and 36, central
// directory at 74 (entries at 74 and 123), end record at 172.
std::string TwoEntries()
{
    // A local header takes 30 bytes plus name and data, 36 for "one" and 38 for "two"; a central
    // record takes 46 plus the name, 49 each; the end record takes 22. The fixed clock keeps the
    // bytes the same from run to run. Changing a name or its data moves the offsets patched in
    // MalformedArchivesGiveClearErrors.
    ZipFile zip;
    zip.SetLocalTimeSource(FixedTime);
    Add(zip, "one", "abc");
    Add(zip, "two", "hello");
    return Write(zip);
}

}  // namespace

TEST(ZipFile, EmptyArchiveIsTheEndRecordAlone)
{
    const std::string bytes = Write(ZipFile());
    EXPECT_EQ(bytes, Le(0x06054B50, 4) + std::string(18, '\0'));

    std::istringstream input(bytes);
    const ZipFile read(input);  // not a local header first: empty, no exception
    EXPECT_TRUE(read.mContents.empty());
    EXPECT_TRUE(read.mDirectory.empty());
    // Input shorter than a signature, or starting with something else, reads as an empty archive
    // instead of throwing. EveryTruncationFailsCleanly therefore starts at 4 bytes.
    for (const std::string& nothing : {std::string(), std::string("PK"), std::string(100, 'x')})
    {
        std::istringstream other(nothing);
        EXPECT_TRUE(ZipFile(other).mDirectory.empty());
    }
}

TEST(ZipFile, WorkedExampleIsByteExact)
{
    ZipFile zip;
    zip.SetLocalTimeSource(FixedTime);
    ASSERT_TRUE(Add(zip, "a/b.txt", "abc"));

    // The run of fields that the local header and the central record share: flags, method, time,
    // date, CRC, both sizes and name length. The time packs as 13 << 11 | 45 << 5 | 58 / 2 =
    // 0x6DBD, in steps of two seconds; the date as (2017 - 1980) << 9 | 3 << 5 | 2 = 0x4A62.
    const std::string fields = Le(0, 2) + Le(0, 2) + Le(0x6DBD, 2) + Le(0x4A62, 2) +
                               Le(0x352441C2, 4) + Le(3, 4) + Le(3, 4) + Le(7, 2);
    // The end record gives a directory of 46 + 7 = 53 bytes starting at 30 + 7 + 3 = 40, so the
    // whole archive is 40 + 53 + 22 = 115 bytes.
    const std::string expected = Le(0x04034B50, 4) + Le(0, 2) + fields + Le(0, 2) + "a/b.txt" +
                                 "abc" + Le(0x02014B50, 4) + Le(0, 2) + Le(0, 2) + fields +
                                 Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(0, 4) +
                                 "a/b.txt" + Le(0x06054B50, 4) + Le(0, 2) + Le(0, 2) + Le(1, 2) +
                                 Le(1, 2) + Le(53, 4) + Le(40, 4) + Le(0, 2);
    const std::string written = Write(zip);
    EXPECT_EQ(written.size(), 115u);
    EXPECT_EQ(written, expected);
}

TEST(ZipFile, RoundTripKeepsEveryEntryInOrder)
{
    ZipFile zip;
    // The explicit length keeps the leading NUL, which would otherwise end the string at once. The
    // line ends and 0x1A would expose any text-mode handling of the data.
    const std::string binary("\0\x01\xFF\r\n\x1A", 6);
    const std::pair<std::string, std::string> entries[] = {{"zeta", "last by name, first added"},
                                                           {"empty", ""},
                                                           {"Pack/Preset 1", binary},
                                                           {"big", std::string(100000, 'q')}};
    for (const auto& [name, bytes] : entries)
        ASSERT_TRUE(Add(zip, name, bytes)) << name;
    EXPECT_FALSE(Add(zip, "empty", "again"));  // duplicate: refused, nothing changes
    EXPECT_EQ(zip.mContents.at("empty"), "");
    ASSERT_EQ(zip.mDirectory.size(), 4u);

    std::istringstream input(Write(zip));
    const ZipFile read(input);
    ASSERT_EQ(read.mDirectory.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        // The directory must keep the order of adding, whereas mContents is a map sorted by name;
        // "zeta" goes in first so that a sorted directory would fail here.
        EXPECT_EQ(read.mDirectory[i].mName, entries[i].first);
        EXPECT_EQ(read.mContents.at(entries[i].first), entries[i].second);
        EXPECT_EQ(read.mDirectory[i].mLocalHeaderOffset, zip.mDirectory[i].mLocalHeaderOffset);
    }
}

TEST(ZipFile, NonAsciiNamesCarryTheUtf8Flag)
{
    ZipFile zip;
    ASSERT_TRUE(Add(zip, "Pads/\xC3\x89vasion", "abc"));
    ASSERT_TRUE(Add(zip, "Pads/Plain", "abc"));
    // Bit 11 of the flags marks a name as UTF-8. It is set per entry, so the plain ASCII name
    // beside it stays at 0.
    EXPECT_EQ(zip.mDirectory[0].mFlags, 0x0800);
    EXPECT_EQ(zip.mDirectory[1].mFlags, 0);

    std::istringstream input(Write(zip));
    const ZipFile read(input);
    EXPECT_EQ(read.mDirectory[0].mName, "Pads/\xC3\x89vasion");
    EXPECT_EQ(read.mDirectory[0].mFlags, 0x0800);
}

TEST(ZipFile, ArchivesReadIntoAFilledOneAreWrittenConsistently)
{
    ZipFile zip;
    ASSERT_TRUE(Add(zip, "first", "1"));
    // TwoEntries places "one" at offset 0, but here "first" already fills the first 30 + 5 + 1 =
    // 36 bytes. The written directory must point "one" at 36 and "two" at 72, or reading the
    // result back would fail on the local headers.
    std::istringstream other(TwoEntries());
    zip.ReadFromStream(other);
    ASSERT_EQ(zip.mDirectory.size(), 3u);

    std::istringstream input(Write(zip));
    const ZipFile read(input);
    EXPECT_EQ(read.mContents, (std::map<std::string, std::string>{{"first", "1"},
                                                                  {"one", "abc"},
                                                                  {"two", "hello"}}));

    // Reading the same names again is refused and leaves the archive as it was.
    std::istringstream again(TwoEntries());
    EXPECT_EQ(MessageThrownBy([&] { zip.ReadFromStream(again); }),
              "duplicate entry one in zip file");
    EXPECT_EQ(zip.mDirectory.size(), 3u);
}

TEST(ZipFile, MalformedArchivesGiveClearErrors)
{
    const std::string good = TwoEntries();
    ASSERT_EQ(good.size(), 194u);
    struct Case
    {
        const char* what;
        std::string archive;
        std::string message;
    };
    std::vector<Case> cases;
    // Each case damages its own copy of the good archive, so no patch carries over into the next.
    // Offsets are absolute, written as record start plus field offset where the record does not
    // start at 0.
    auto patched = [&](std::size_t offset, uint32_t value, int size) {
        std::string bytes = good;
        Put(bytes, offset, value, size);
        return bytes;
    };
    cases.push_back({"truncated end record", good.substr(0, 190),
                     "zip file truncated: end of central directory needs bytes up to 192 but the "
                     "stream holds 190"});
    // The comment length is the last field, at 192; the comment would start at 194, so 10 bytes
    // reach to 204.
    cases.push_back({"comment longer than the stream", patched(192, 10, 2),
                     "zip file truncated: archive comment needs bytes up to 204 but the stream "
                     "holds 194"});
    // Offset 18 holds the compressed size. Data starts at 33, and 33 + 2147483632 = 2147483665
    // stays positive even in 32 signed bits; the size must be checked against the stream before
    // the data is read.
    cases.push_back({"oversized entry", patched(18, 0x7FFFFFF0, 4),
                     "zip file truncated: local entry data needs bytes up to 2147483665 but the "
                     "stream holds 194"});
    // The name follows the 46 fixed bytes of the record at 74: 74 + 46 + 65535 = 65655.
    cases.push_back({"oversized name in directory", patched(74 + 28, 0xFFFF, 2),
                     "zip file truncated: central directory entry needs bytes up to 65655 but the "
                     "stream holds 194"});
    {
        // The method is changed in both the local header and the directory, so that the two agree
        // and the unsupported method is the only thing to report.
        std::string compressed = patched(8, 8, 2);
        Put(compressed, 74 + 10, 8, 2);
        cases.push_back({"compressed entry", compressed,
                         "unsupported compression method 8 for entry one, only stored entries can "
                         "be read"});
    }
    {
        std::string damaged = good;
        damaged[34] = 'B';  // "abc" -> "aBc"
        cases.push_back({"damaged data", damaged,
                         "CRC mismatch for entry one: stored 891568578, computed 2694866272"});
    }
    {
        // A local header with a 4-byte extra field: the walk over the local entries loses its
        // place and finds no end record.
        std::string extra = patched(28, 4, 2);
        // Three of the inserted zeros are taken as the data of "one". The next signature is then
        // read from the fourth zero and "abc", which is 0x63626100 or 1667391744.
        extra.insert(33, 4, '\0');
        cases.push_back({"extra field in a local header", extra,
                         "incorrect file format, signature of end dir central in zip file is "
                         "1667391744"});
    }
    cases.push_back({"second disk", patched(172 + 4, 1, 2),
                     "We dont support more than one disk, this disk id is 1the central dir "
                     "records start on disk 0"});
    cases.push_back({"counts differ", patched(172 + 8, 1, 2),
                     "We dont support more than one disk, this disk id is "});
    {
        // Both counts become 3 so that they still match. The reader then looks for a third
        // directory record at 172 and meets the end record's signature.
        std::string more = patched(172 + 8, 3, 2);
        Put(more, 172 + 10, 3, 2);
        cases.push_back({"more entries than written", more,
                         "incorrect file format, signature of dir central in zip file is " +
                             std::to_string(0x06054B50u)});
    }
    // The second entry's offset becomes 1, one byte into the first local header: 4B 03 04 00 reads
    // as 0x0004034B, or 262987.
    cases.push_back({"bad local header offset", patched(123 + 42, 1, 4),
                     "incorrect file format, signature of local header in zip file is 262987"});
    // Only the directory's uncompressed size is changed, so the message shows 3[4] there and equal
    // pairs elsewhere.
    cases.push_back({"directory disagrees with the local header", patched(74 + 24, 4, 4),
                     "incorrect local header always <local value>[<directory value>]\n"
                     "crc32, compressedsize, uncompressed, compressmethod, filename \n"
                     "891568578[891568578]\n3[3]\n3[4]\n0[0]\none[one]\n"});
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.archive), c.message) << c.what;
}

TEST(ZipFile, EveryTruncationFailsCleanly)
{
    const std::string good = TwoEntries();
    for (std::size_t size = 4; size < good.size(); ++size)
    {
        std::istringstream input(good.substr(0, size));
        ZipFile zip;
        // Reading goes into an existing object, not through the constructor, so that its state can
        // be inspected after the exception.
        EXPECT_THROW(zip.ReadFromStream(input), std::exception) << size;
        EXPECT_TRUE(zip.mDirectory.empty());
        EXPECT_TRUE(zip.mContents.empty());
    }
}

TEST(ZipFile, FailuresToAddOrWriteLeaveTheArchiveUnchanged)
{
    ZipFile zip;
    zip.SetLocalTimeSource([](std::tm&) { return false; });
    EXPECT_FALSE(Add(zip, "a", "x"));
    EXPECT_TRUE(zip.mContents.empty());
    EXPECT_TRUE(zip.mDirectory.empty());

    zip.SetLocalTimeSource(nullptr);  // back to the system clock
    ASSERT_TRUE(Add(zip, "a", "x"));
    // Emptying the public map directly creates a mismatch that AddFile itself would not produce.
    // Adding must then refuse even a new name, and writing must fail before its first byte goes
    // out.
    zip.mContents.clear();  // a directory entry without bytes
    EXPECT_FALSE(Add(zip, "b", "y"));
    std::ostringstream output;
    EXPECT_EQ(MessageThrownBy([&] { zip.WriteToStream(output); }),
              "ZipFile is corrupted, a directory entry does not exist in datas");
    EXPECT_TRUE(output.str().empty());
}

TEST(ZipFile, SafeEntryNames)
{
    struct Case
    {
        const char* name;
        bool safe;
    };
    // A safe name is a single plain file name: separators, colons, control characters and ".."
    // anywhere are refused, even in "a..b". AddFile applies no such rule, since other tests add
    // "a/b.txt", so code that turns entry names into paths has to ask for itself.
    const Case cases[] = {
        {"Lead 1.prst", true}, {"", false},    {"..", false},
        {"a..b", false},       {"a/b", false}, {"/etc", false},
        {"a\\b", false},       {"C:x", false}, {"bad\nname", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(ZipFile, ProblemsAreLogged)
{
    TarnixTest::CoutCapture out;
    ZipFile zip;
    Add(zip, "a", "x");
    Add(zip, "a", "y");
    std::istringstream empty("");
    zip.ReadFromStream(empty);
    // Cutting at 100 bytes ends inside the first directory record, which runs from 74 to 123. The
    // returned message is dropped; only the log entry matters here.
    ReadError(TwoEntries().substr(0, 100));
    zip.SetLocalTimeSource([](std::tm&) { return false; });
    Add(zip, "b", "z");

    const std::string text = out.Text();
    // Lines are searched for as fragments, in any order, and the two errors stop at a colon so
    // that the varying rest is not pinned.
    for (const char* line : {
             "| common          | warning | This file a is already in the ZipFile\n",
             "| common          | warning | there is no data in this zip, or it is corrupted\n",
             "| common          | error  | zip file truncated: ",
             "| internal        | error  | error retrieving localtime ZipFile.cpp:",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find(" [ Meridane::zip::ZipFile::AddFile ] \n"), std::string::npos) << text;
}
