// Preset export and import archives: entries and their order, safe replacement of the target,
// import into one pack with unique names as user presets, and the table of hostile archives
// that must import nothing outside the presets root and report each refusal.

#include "jucemeridanelib/Preset/PresetExchange.h"
#include "jucemeridanelib/Preset/PresetFileTestSupport.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLibraryFiles.h"
#include "wrapperlib/LogCapture.h"
#include "ziptool/ZipFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using namespace TarnixTest;
using Meridane::zip::ZipFile;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A stored zip archive holding the entries in the given order.
std::string ZipBytes(const Entries& entries)
{
    // The archive is built in memory, so tests can alter or cut its bytes before they reach a
    // file.
    ZipFile zip;
    for (const auto& [name, bytes] : entries)
    {
        std::istringstream input(bytes);
        // EXPECT, because this function returns a value and ASSERT would not compile here.
        EXPECT_TRUE(zip.AddFile(name, input)) << name;
    }
    std::ostringstream output;
    zip.WriteToStream(output);
    return output.str();
}

ZipFile ReadZip(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return ZipFile(file);
}

// Joins pack and name to "A/x", so that one comparison covers the number of presets, their order,
// packs and names.
std::vector<std::string> Names(const std::vector<PresetData>& presets)
{
    std::vector<std::string> names;
    for (const PresetData& preset : presets)
        names.push_back(preset.id.pack + "/" + preset.id.name);
    return names;
}

// Takes the preset by value, so the caller's record keeps its instrument.
PresetData WithInstrument(PresetData preset, int32_t instrument)
{
    preset.id.instrument = instrument;
    return preset;
}

class PresetExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs with paths built from an
        // empty folder name.
        ASSERT_FALSE(mTemp.Path().empty());
        // Both paths lie below the temporary folder of this test, so tests do not see each other's
        // presets.
        mRoot = ResolvePresetsRootFolder(mTemp / "data", std::string());
        mTarnix = GetInstrumentPresetsFolder(mRoot, kTarnixInstrument);
    }

    TempFolder mTemp;
    std::string mRoot;
    std::string mTarnix;
};

}  // namespace

TEST_F(PresetExchangeTest, ExportWritesOneEntryPerPresetTheFirstOfANameWinning)
{
    LogCapture log;
    PresetData second = SamplePreset("Lead", "Mono");
    // Same name and pack as the first preset but another value, so comparing the entry's text
    // below shows which of the two was written.
    second.values["Cutoff"] = 0.9f;
    const std::vector<PresetData> presets = {SamplePreset("Lead", "Mono"),
                                             SamplePreset("Bass", "Mono"), second,
                                             SamplePreset("../../evil", "Mono")};
    const std::string target = mTemp / "out.zip";
    // Leaving out a preset does not make the export fail: the call succeeds although only two of
    // the four presets are written.
    ASSERT_TRUE(ExportImpl(target, presets));

    const ZipFile zip = ReadZip(target);
    ASSERT_EQ(zip.mDirectory.size(), 2u);
    // The entries keep the order of the given list: "Lead" stays before "Bass" and is not sorted
    // behind it.
    EXPECT_EQ(zip.mDirectory[0].mName, "Mono/Lead");
    EXPECT_EQ(zip.mDirectory[1].mName, "Mono/Bass");
    EXPECT_EQ(zip.mContents.at("Mono/Lead"), ArchiveText(presets[0]));
    EXPECT_TRUE(log.Contains("not exported, its name or pack is not a valid file name"));

    // Exporting nothing still gives a readable archive with no entries.
    ASSERT_TRUE(ExportImpl(mTemp / "empty.zip", {}));
    EXPECT_TRUE(ReadZip(mTemp / "empty.zip").mContents.empty());
}

TEST_F(PresetExchangeTest, ExportReplacesAnExistingTargetOnlyWhenComplete)
{
    LogCapture log;
    const std::string target = mTemp / "out.zip";
    WriteBytes(target, "previous export");
    {
        // With this hook the export fails, and the old file must still hold its bytes afterwards.
        // The inner block ends the hook, so that the export further down can succeed.
        ScopedTemporaryFileHook hook([](const std::string&) { return false; });
        EXPECT_FALSE(ExportImpl(target, {SamplePreset("Lead", "Mono")}));
    }
    EXPECT_EQ(ReadBytes(target), "previous export");
    EXPECT_TRUE(
        log.Contains("This file is already existing, delete it before exporting: " + target));

    ASSERT_TRUE(ExportImpl(target, {SamplePreset("Lead", "Mono")}));
    EXPECT_EQ(ReadZip(target).mContents.size(), 1u);
}

TEST_F(PresetExchangeTest, ImportReadsEntriesInNameOrder)
{
    const std::string archive = mTemp / "in.zip";
    // "Z/z" is stored first but must come out last. "A/" is a folder entry without content and
    // yields no preset.
    WriteBytes(archive, ZipBytes({{"Z/z", ArchiveText(SamplePreset("z", "Z"))},
                                  {"A/", ""},
                                  {"A/y", ArchiveText(SamplePreset("y", "A"))},
                                  {"A/x", ArchiveText(SamplePreset("x", "A"))}}));
    EXPECT_EQ(Names(ImportImpl(archive)), (std::vector<std::string>{"A/x", "A/y", "Z/z"}));

    LogCapture log;
    // A folder and a missing file both give an empty result instead of an exception.
    EXPECT_TRUE(ImportImpl(mTemp.Path()).empty());
    EXPECT_TRUE(ImportImpl(mTemp / "missing.zip").empty());
    EXPECT_TRUE(log.Contains("can only import regular files : " + mTemp.Path()));
}

TEST_F(PresetExchangeTest, ImportStoresEverythingInOnePackAsUserPresets)
{
    FakePresetLibrary library;
    PresetLibraryFiles files(mRoot, &library);
    PresetData factory = SamplePreset("x", "A");
    // Marked as factory so the test can show that the import clears the flag and stores the preset
    // under "User".
    factory.id.factory = true;
    const std::string archive = mTemp / "in.zip";
    WriteBytes(archive, ZipBytes({{"A/x", ArchiveText(factory)},
                                  {"B/y", ArchiveText(SamplePreset("y", "B"))}}));

    const PresetImportResult result = files.Import(archive);
    EXPECT_TRUE(result.problems.empty());
    // The pack of the first entry in name order is used for all, so "B/y" arrives as "A/y".
    EXPECT_EQ(Names(result.imported), (std::vector<std::string>{"A/x", "A/y"}));
    for (const PresetData& preset : result.imported)
        EXPECT_FALSE(preset.id.factory);
    EXPECT_EQ(FilesUnder(mRoot),
              (std::vector<std::string>{"Tarnix V3/User/A/x", "Tarnix V3/User/A/y"}));
    ASSERT_EQ(library.mAdded.size(), 2u);
    EXPECT_EQ(library.mAdded[0].second, mTarnix + "/User/A/x");
    EXPECT_EQ(library.mLastTime, 0);
    EXPECT_TRUE(library.mLastUpdate);
    // The library is reloaded once for the whole import, although two presets were added.
    EXPECT_EQ(library.mReloads, 1);

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(mTarnix + "/User/A/y", read, true));
    // The returned record already carries the new pack and the cleared flag, so it equals what is
    // in the file.
    EXPECT_EQ(read, result.imported[1]);
}

TEST_F(PresetExchangeTest, ImportMakesThePackAndTheNamesUnique)
{
    FakePresetLibrary library;
    // Known only to the library, with no file behind it: with a library present, its content
    // decides which names are taken.
    library.Add("A", "x");
    PresetLibraryFiles files(mRoot, &library);
    const std::string archive = mTemp / "in.zip";
    WriteBytes(archive, ZipBytes({{"A/x", ArchiveText(SamplePreset("x", "A"))},
                                  {"A/y", ArchiveText(SamplePreset("y", "A"))}}));
    // "A" is taken: everything goes to "A_1".
    EXPECT_EQ(Names(files.Import(archive).imported), (std::vector<std::string>{"A_1/x", "A_1/y"}));

    // Two entries that meet in one pack: the second is renamed.
    WriteBytes(archive, ZipBytes({{"C/p", ArchiveText(SamplePreset("p", "C"))},
                                  {"D/p", ArchiveText(SamplePreset("p", "D"))}}));
    EXPECT_EQ(Names(files.Import(archive).imported), (std::vector<std::string>{"C/p", "C/p_1"}));

    // The number is taken off before the check. "q" is free, so "q_3" becomes plain "q". "_3" is
    // left alone because nothing would remain of it. Pack "A" becomes "A_2", as the first import
    // above already used "A_1".
    EXPECT_EQ(files.MakeUniquePresetName("x_3"), "x_3_1");  // "x" is taken
    EXPECT_EQ(files.MakeUniquePresetName("q_3"), "q");
    EXPECT_EQ(files.MakeUniquePresetName("_3"), "_3");
    EXPECT_EQ(files.MakeUniquePackName("A"), "A_2");
}

TEST_F(PresetExchangeTest, AnExportReimportsWithUniqueNamesBesideTheOriginals)
{
    const std::vector<PresetData> presets = {SamplePreset("Lead", "Mono"),
                                             SamplePreset("Bass", "Mono")};
    // The originals are stored first, so that the import meets files of the same names.
    for (const PresetData& preset : presets)
        ASSERT_TRUE(preset.SaveToFile(mTarnix));
    const std::string archive = mTemp / "out.zip";
    ASSERT_TRUE(ExportImpl(archive, presets));

    // Without a database the files themselves decide which names are taken.
    PresetLibraryFiles files(mRoot);
    // The pack stays "Mono" even though its folder exists; only the names change. "Bass" comes
    // first because entries are read in name order, not in the order of the export.
    EXPECT_EQ(Names(files.Import(archive).imported),
              (std::vector<std::string>{"Mono/Bass_1", "Mono/Lead_1"}));
    // The second import counts on from the bare name to "Bass_2" and does not append to "Bass_1".
    EXPECT_EQ(Names(files.Import(archive).imported),
              (std::vector<std::string>{"Mono/Bass_2", "Mono/Lead_2"}));
    PresetData original;
    ASSERT_TRUE(PresetData::ReadPresetFile(mTarnix + "/User/Mono/Lead", original, true));
    // The import must have added files beside the original without writing over it.
    EXPECT_EQ(original, presets[0]);
}

TEST_F(PresetExchangeTest, APresetThatCannotBeSavedIsReportedAndTheOthersAreSaved)
{
    LogCapture log;
    // A file blocks the place of the pack folder, so saving fails for instrument 2 only. The other
    // preset goes to another instrument's folder and is not affected.
    WriteBytes(GetInstrumentPresetsFolder(mRoot, 2) + "/User/A", "a file where the pack goes");
    PresetLibraryFiles files(mRoot);
    const std::string archive = mTemp / "in.zip";
    WriteBytes(archive,
               ZipBytes({{"A/x", ArchiveText(SamplePreset("x", "A"))},
                         {"A/y", ArchiveText(WithInstrument(SamplePreset("y", "A"), 2))}}));
    const PresetImportResult result = files.Import(archive);
    // A preset that could not be saved is missing from the imported list and appears as a problem
    // instead.
    EXPECT_EQ(Names(result.imported), std::vector<std::string>{"A/x"});
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_TRUE(log.Contains("Import : could not save to file p : y"));
}

// Archives from elsewhere: nothing is ever written outside the presets root, and every refused
// archive or entry is reported.
TEST_F(PresetExchangeTest, HostileArchivesImportNothingOutsideTheRoot)
{
    const std::string good = ArchiveText(SamplePreset("good", "P"));
    const std::string evil = ArchiveText(SamplePreset("evil", "P"));
    const std::string validZip = ZipBytes({{"P/good", good}, {"P/evil", evil}});
    // The archive is built with two different names, and one is then overwritten with the other.
    // Both are 8 characters long, so the lengths and offsets stored in the zip remain right.
    std::string duplicates = ZipBytes({{"P/dup001", good}, {"P/dup002", evil}});
    // A zip holds each name in the entry's own header and again in the directory, so every
    // occurrence is replaced. The loop ends because the new text no longer contains the one
    // searched for.
    for (std::size_t at = duplicates.find("P/dup002"); at != std::string::npos;
         at = duplicates.find("P/dup002"))
        duplicates.replace(at, 8, "P/dup001");

    struct Row
    {
        const char* what;
        std::string bytes;
        // How many presets must still arrive; the rest of the archive is refused.
        std::size_t imported;
        const char* reported;
    };
    // An unusable entry name skips just that entry, so "P/good" still arrives in the first row. An
    // entry whose text cannot be read refuses the whole archive, which is why "bad archive inside"
    // imports 0 although "P/a" is fine. The length 5 in the NUL row keeps the characters behind
    // the NUL. The truncated row loses 30 bytes, more than the 22 of the zip's closing record.
    const Row rows[] = {
        {"traversal entry name", ZipBytes({{"../../evil", evil}, {"P/good", good}}), 1,
         "entry ../../evil : the entry name"},
        {"absolute entry name", ZipBytes({{"/tmp/evil", evil}}), 0, "entry /tmp/evil"},
        {"backslash entry name", ZipBytes({{"P\\..\\..\\evil", evil}}), 0, "entry P\\..\\..\\evil"},
        {"control character in the entry name", ZipBytes({{"P/ev\nil", evil}}), 0, "entry P/ev"},
        {"traversal preset name", ZipBytes({{"P/x", ArchiveText(SamplePreset("../../evil", "P"))}}),
         0, "its name or pack is not a valid file name"},
        {"traversal pack", ZipBytes({{"P/x", ArchiveText(SamplePreset("evil", "../../.."))}}), 0,
         "its name or pack is not a valid file name"},
        {"absolute pack", ZipBytes({{"P/x", ArchiveText(SamplePreset("evil", "/tmp"))}}), 0,
         "its name or pack is not a valid file name"},
        {"NUL in the preset name",
         ZipBytes({{"P/x", ArchiveText(SamplePreset(std::string("ev\0il", 5), "P"))}}), 0,
         "its name or pack is not a valid file name"},
        {"instrument out of range",
         ZipBytes({{"P/a", ArchiveText(WithInstrument(SamplePreset("a", "P"), 99))},
                   {"P/b", ArchiveText(WithInstrument(SamplePreset("b", "P"), -1))},
                   {"P/c", ArchiveText(WithInstrument(SamplePreset("c", "P"), 0))}}),
         0, "unknown instrument 99"},
        {"duplicate entry names", duplicates, 0, "could not read"},
        {"bad archive inside",
         ZipBytes({{"P/a", good}, {"P/b", "22 serialization::archive 10 0 3 x"}}), 0, "entry P/b"},
        {"archive of a version too high",
         ZipBytes({{"P/a", "22 serialization::archive 10 0 4 0 3"}}), 0,
         "PresetData version 4 is too high"},
        {"truncated zip", validZip.substr(0, validZip.size() - 30), 0, "could not read"},
        {"not a zip", "just some text", 0, "no presets in"},
    };
    for (const Row& row : rows)
    {
        // Adds the row's description to each failure message inside the loop.
        SCOPED_TRACE(row.what);
        // A new sandbox for each row, so a file left by one archive cannot hide or cause a failure
        // in the next.
        TempFolder sandbox;
        const std::string root = ResolvePresetsRootFolder(sandbox / "data", std::string());
        const std::string archive = sandbox / "in.zip";
        WriteBytes(archive, row.bytes);
        FakePresetLibrary library;
        PresetLibraryFiles files(root, &library);

        const PresetImportResult result = files.Import(archive);
        EXPECT_EQ(result.imported.size(), row.imported);
        // Fatal on purpose, because front() below needs at least one problem.
        ASSERT_FALSE(result.problems.empty());
        bool reported = false;
        for (const std::string& problem : result.problems)
            reported = reported || problem.find(row.reported) != std::string::npos;
        // One matching problem is enough, as an archive may report several, such as one for each
        // of the three instruments.
        EXPECT_TRUE(reported) << result.problems.front();

        std::vector<std::string> expected = {"in.zip"};
        for (const PresetData& preset : result.imported)
            expected.push_back("data/Meridane/Presets/Tarnix V3/User/" + preset.id.pack + "/" +
                               preset.id.name);
        // "in.zip" was put in first but sorts behind "data/", and the listing it is compared with
        // is in sorted order.
        std::sort(expected.begin(), expected.end());
        // Lists the whole sandbox and not only the presets root, so a file written beside the root
        // shows up as an unexpected entry.
        EXPECT_EQ(FilesUnder(sandbox.Path()), expected);
    }
}
