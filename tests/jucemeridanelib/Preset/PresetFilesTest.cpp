// Preset files: save, read back and compare under the product's user folder, safe
// replacement (an interrupted or failed save keeps the previous file), refused names, the
// repair of moved and renamed files, and the favourite sidecars of factory presets.

#include "jucemeridanelib/Preset/PresetFileTestSupport.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

using namespace Meridane::JuceMeridaneLib;
using namespace TarnixTest;

namespace {

// Gives each test its own temporary data folder with the presets root made inside it, so the file
// lists start empty and tests can't see each other's presets.
class PresetFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        // The empty resources folder leaves no fallback, so a root that can't be made under the
        // temporary folder comes back empty and does not land elsewhere.
        mRoot = ResolvePresetsRootFolder(mTemp.Path(), std::string());
        mTarnix = GetInstrumentPresetsFolder(mRoot, kTarnixInstrument);
    }

    // The user file of a preset under the product's folder.
    std::string UserFile(const std::string& pack, const std::string& name) const
    {
        return mTarnix + "/User/" + pack + "/" + name;
    }

    TempFolder mTemp;
    std::string mRoot;
    std::string mTarnix;
};

}  // namespace

TEST_F(PresetFilesTest, SavedUnderTheProductsUserFolderAndReadBackEqual)
{
    EXPECT_EQ(mTarnix, mTemp.Path() + "/Meridane/Presets/Tarnix V3");

    const PresetData preset = SamplePreset("Warm Pad", "My Pads");
    ASSERT_TRUE(preset.SaveToFile(mTarnix));
    // The full list, not just the expected file, is compared, so a temporary file left by the save
    // would fail here.
    EXPECT_EQ(FilesUnder(mRoot), std::vector<std::string>{"Tarnix V3/User/My Pads/Warm Pad"});
    // The bytes are checked apart from the read back below, because a writer and a reader that
    // share a mistake would still agree with each other.
    EXPECT_EQ(ReadBytes(UserFile("My Pads", "Warm Pad")), ArchiveText(preset));

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("My Pads", "Warm Pad"), read, true));
    EXPECT_EQ(read, preset);
    // The identity-only read must give the same id as the full read, including characteristics and
    // save time.
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetDataIdFromFile(UserFile("My Pads", "Warm Pad"), id));
    EXPECT_EQ(id, preset.id);
}

TEST_F(PresetFilesTest, FilePathsFollowTheBankPackAndName)
{
    PresetDataId id;
    id.name = "Lead";
    id.pack = "Mono";
    EXPECT_EQ(id.GetFilePath("/r/Tarnix V3"), "/r/Tarnix V3/User/Mono/Lead");
    // A trailing slash on the folder must not double up in the path, since paths are also compared
    // as text.
    EXPECT_EQ(id.GetFilePath("/r/Tarnix V3/"), "/r/Tarnix V3/User/Mono/Lead");
    // The bank folder comes from the factory flag alone: the same name and pack move from User to
    // Factory.
    id.factory = true;
    EXPECT_EQ(id.GetFilePath("/r/Tarnix V3"), "/r/Tarnix V3/Factory/Mono/Lead");
}

TEST_F(PresetFilesTest, ReplacingAFileLogsAndReplacesIt)
{
    LogCapture log;
    PresetData preset = SamplePreset("Bass", "Low");
    ASSERT_TRUE(preset.SaveToFile(mTarnix));
    preset.values["Cutoff"] = 0.5f;
    ASSERT_TRUE(preset.SaveToFile(mTarnix));
    EXPECT_TRUE(log.Contains("The file exist but will be erased " + UserFile("Low", "Bass")));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("Low", "Bass"), read, false));
    EXPECT_FLOAT_EQ(read.values.at("Cutoff"), 0.5f);
    // Both saves went to the same pack and name, so one file is right; two would mean that a
    // temporary file survived.
    EXPECT_EQ(FilesUnder(mRoot).size(), 1u);  // no temporary file left
}

TEST_F(PresetFilesTest, NamesThatCouldLeaveTheFolderAreRefused)
{
    LogCapture log;
    struct Row
    {
        std::string name;
        std::string pack;
    };
    // Either part can lead out of its folder. Joined as User/Pack/../../../escape, the name would
    // climb past Pack, User and Tarnix V3 and end at escape in the presets root; the pack ../../..
    // would end one level higher still. The other rows cover empty parts, both kinds of slash,
    // control characters and length: 251 characters are refused, while 250 pass below. The NUL row
    // gives its length, 8, because a plain literal would stop at the NUL and become the harmless
    // name "nul".
    const Row rows[] = {
        {"", "Pack"},
        {"Name", ""},
        {"..", "Pack"},
        {"Name", ".."},
        {".", "Pack"},
        {"../../../escape", "Pack"},
        {"Name", "../../.."},
        {"a/b", "Pack"},
        {"Name", "/etc"},
        {"a\\..\\b", "Pack"},
        {std::string("nul\0name", 8), "Pack"},
        {"line\nfeed", "Pack"},
        {"tab\tname", "Pack"},
        {"del\x7F", "Pack"},
        {std::string(251, 'x'), "Pack"},
    };
    for (const Row& row : rows)
    {
        PresetData preset = SamplePreset(row.name, row.pack);
        EXPECT_FALSE(preset.SaveToFile(mTarnix)) << row.name << " in " << row.pack;
    }
    // Looks through the whole temporary folder and not just the presets root, as the pack ../../..
    // would put its file above that root.
    EXPECT_TRUE(FilesUnder(mTemp.Path()).empty());
    EXPECT_TRUE(log.Contains("can not save a preset that has no pack nor preset name : "));

    // Names that only look odd are files like any other.
    for (const std::string& name :
         std::vector<std::string>{"Wait...", "Pad: Warm", "Évasion ☾", std::string(250, 'y')})
        EXPECT_TRUE(SamplePreset(name, "Odd").SaveToFile(mTarnix)) << name;
    // Without a folder the path would start at /User, so an empty folder has to fail the save as
    // well.
    EXPECT_FALSE(SamplePreset("Pad", "Pack").SaveToFile(std::string()));
}

TEST_F(PresetFilesTest, AnInterruptedSaveLeavesTheOldPresetIntact)
{
    const PresetData old = SamplePreset("Keys", "Live");
    ASSERT_TRUE(old.SaveToFile(mTarnix));
    const std::string before = ReadBytes(UserFile("Live", "Keys"));

    PresetData edited = old;
    edited.values["Cutoff"] = 0.9f;
    std::string temporary;
    {
        // Runs once the temporary file is written and before it replaces the preset. Returning
        // false abandons the save at that point, and the captured path lets the test look at what
        // was left.
        ScopedTemporaryFileHook hook([&](const std::string& path) {
            temporary = path;
            return false;  // the process stops here
        });
        EXPECT_FALSE(edited.SaveToFile(mTarnix));
    }
    // The target still has its old bytes because the new ones went to a separate file; writing
    // straight into the target would have lost them.
    EXPECT_EQ(ReadBytes(UserFile("Live", "Keys")), before);
    // What a crash leaves behind is a temporary file that scanners know to skip.
    EXPECT_EQ(ReadBytes(temporary), ArchiveText(edited));
    EXPECT_TRUE(IsTemporaryPresetFileName(std::filesystem::path(temporary).filename().string()));
    EXPECT_FALSE(IsTemporaryPresetFileName("Keys"));

    // The hook's scope has ended, so this save runs through, and the temporary file left by the
    // first attempt does not get in its way.
    ASSERT_TRUE(edited.SaveToFile(mTarnix));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("Live", "Keys"), read, true));
    EXPECT_EQ(read, edited);
}

TEST_F(PresetFilesTest, AFileChangedBeforeItsReadBackFailsTheSaveAndKeepsTheOldOne)
{
    LogCapture log;
    const PresetData old = SamplePreset("Keys", "Live");
    ASSERT_TRUE(old.SaveToFile(mTarnix));
    const std::string before = ReadBytes(UserFile("Live", "Keys"));

    PresetData edited = old;
    edited.values["Cutoff"] = 0.9f;
    {
        // The replacement is a readable archive with another Cutoff, 0.1 instead of 0.9, so
        // parsing alone would accept it: only a comparison with the preset being saved can refuse
        // it. Returning true lets the save go on to that comparison.
        ScopedTemporaryFileHook hook([&](const std::string& path) {
            PresetData other = edited;
            other.values["Cutoff"] = 0.1f;
            WriteBytes(path, ArchiveText(other));  // another process writes meanwhile
            return true;
        });
        EXPECT_FALSE(edited.SaveToFile(mTarnix));
    }
    EXPECT_TRUE(log.Contains("error while writing preset " + edited.ToString()));
    EXPECT_EQ(ReadBytes(UserFile("Live", "Keys")), before);
    // Unlike an interrupted save, a failed one tidies up: the old preset is the single file left.
    EXPECT_EQ(FilesUnder(mRoot).size(), 1u);

    {
        // Here the file can't be parsed at all, which fails earlier than the comparison and logs
        // another message. That message names the preset's own file, not the temporary one.
        ScopedTemporaryFileHook hook([](const std::string& path) {
            WriteBytes(path, "not an archive");
            return true;
        });
        EXPECT_FALSE(edited.SaveToFile(mTarnix));
    }
    EXPECT_TRUE(log.Contains("Failed to check for errors in file " + UserFile("Live", "Keys") +
                             " with error : "));
    EXPECT_EQ(ReadBytes(UserFile("Live", "Keys")), before);
}

TEST_F(PresetFilesTest, AReadOnlyFileIsNotReplaced)
{
    const PresetData old = SamplePreset("Fixed", "Live");
    ASSERT_TRUE(old.SaveToFile(mTarnix));
    // The save has to notice the read-only mark itself: on POSIX systems, renaming another file
    // over this one depends on the folder's permissions, not on the file's.
    std::filesystem::permissions(UserFile("Live", "Fixed"), std::filesystem::perms::owner_read);
    PresetData edited = old;
    edited.values["Cutoff"] = 0.9f;
    EXPECT_FALSE(edited.SaveToFile(mTarnix));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("Live", "Fixed"), read, true));
    EXPECT_EQ(read, old);

    // Moved by hand, it is still read, repaired in memory, and left as it is.
    std::filesystem::create_directories(mTarnix + "/User/Other");
    // The rename works on a read-only file for the same reason, and leaves the stored pack as Live
    // while the folder now says Other.
    std::filesystem::rename(UserFile("Live", "Fixed"), UserFile("Other", "Fixed"));
    const std::string bytes = ReadBytes(UserFile("Other", "Fixed"));
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("Other", "Fixed"), read, true));
    EXPECT_EQ(read.id.pack, "Other");
    // The read above reports Other, but the bytes still say Live: failing to write the repair must
    // not fail the read.
    EXPECT_EQ(ReadBytes(UserFile("Other", "Fixed")), bytes);
}

TEST_F(PresetFilesTest, NonFiniteValuesAreSavedAsZero)
{
    PresetData preset = SamplePreset("Odd", "Live");
    // NaN is unequal even to itself, so if it were stored as it is, comparing the file with the
    // preset after writing could never succeed.
    preset.values["Drive"] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(preset.SaveToFile(mTarnix));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("Live", "Odd"), read, true));
    EXPECT_EQ(read.values.at("Drive"), 0.0f);
}

TEST_F(PresetFilesTest, AMovedOrRenamedUserFileIsRepaired)
{
    const PresetData preset = SamplePreset("Pluck", "A");
    ASSERT_TRUE(preset.SaveToFile(mTarnix));
    std::filesystem::create_directories(mTarnix + "/User/B");
    // Moves the file without touching its content, so the archive still names pack A while its
    // folder is B. The folder wins.
    std::filesystem::rename(UserFile("A", "Pluck"), UserFile("B", "Pluck"));

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("B", "Pluck"), read, true));
    EXPECT_EQ(read.id.pack, "B");
    // A second read into a fresh preset, with false as its last argument, checks what the file now
    // holds, since the first result could have been corrected in memory alone.
    PresetData onDisk;
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("B", "Pluck"), onDisk, false));
    EXPECT_EQ(onDisk.id.pack, "B");
    // The repair rewrites the whole archive, so the parameter values must come through it
    // unchanged.
    EXPECT_EQ(onDisk.values, preset.values);

    // A renamed file: the identity-only read repairs too.
    std::filesystem::rename(UserFile("B", "Pluck"), UserFile("B", "Pluck 2"));
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetDataIdFromFile(UserFile("B", "Pluck 2"), id));
    EXPECT_EQ(id.name, "Pluck 2");
    ASSERT_TRUE(PresetData::ReadPresetFile(UserFile("B", "Pluck 2"), onDisk, false));
    EXPECT_EQ(onDisk.id.name, "Pluck 2");
    // The repaired file takes the place of the old one, with no copy under the former name or pack
    // and no temporary file.
    EXPECT_EQ(FilesUnder(mTarnix), std::vector<std::string>{"User/B/Pluck 2"});
}

TEST_F(PresetFilesTest, AMovedFactoryFileIsRepairedInMemoryOnly)
{
    PresetData preset = SamplePreset("Choir", "Voices");
    preset.id.factory = true;
    // Written to an explicit path, since a path built from the id would match it: the archive says
    // Voices and the folder says Elsewhere from the start.
    const std::string file = mTarnix + "/Factory/Elsewhere/Choir";
    ASSERT_TRUE(PresetData::WritePresetFile(file, preset));
    const std::string bytes = ReadBytes(file);

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(file, read, true));
    EXPECT_EQ(read.id.pack, "Elsewhere");
    // Same mismatch as with a user file, but the bytes must stay: only the preset in memory takes
    // the folder's pack.
    EXPECT_EQ(ReadBytes(file), bytes);
}

TEST_F(PresetFilesTest, UnreadableFilesFailAndLeaveTheTargetAlone)
{
    LogCapture log;
    const PresetData kept = SamplePreset("Kept", "Live");
    // Starts out filled with known data, so a read that changes the target before it fails would
    // show up in the comparison with kept.
    PresetData target = kept;
    EXPECT_FALSE(PresetData::ReadPresetFile(UserFile("Live", "Missing"), target, true));
    EXPECT_TRUE(
        log.Contains("Could not read preset. File not found: " + UserFile("Live", "Missing")));

    const std::string text = ArchiveText(SamplePreset("Cut", "Live"));
    // Half of a valid archive starts out readable and then runs out, so the failure comes after
    // some fields may already have been parsed.
    WriteBytes(UserFile("Live", "Cut"), text.substr(0, text.size() / 2));
    EXPECT_FALSE(PresetData::ReadPresetFile(UserFile("Live", "Cut"), target, true));
    EXPECT_TRUE(log.Contains("Invalid preset : could not read data Live Cut"));
    EXPECT_EQ(target, kept);

    PresetDataId id = kept.id;
    EXPECT_FALSE(PresetData::ReadPresetDataIdFromFile(UserFile("Live", "Missing"), id));
    WriteBytes(UserFile("Live", "Garbage"), "22 serialization::archive 10 0 9");
    EXPECT_FALSE(PresetData::ReadPresetDataIdFromFile(UserFile("Live", "Garbage"), id));
    // Holds after both failures, the missing file and the unreadable one: the identity read also
    // leaves its target as it was.
    EXPECT_EQ(id, kept.id);
}

TEST_F(PresetFilesTest, TheFavouriteOfAFactoryPresetLivesInItsSidecar)
{
    PresetData preset = SamplePreset("Strings", "Orchestra");
    preset.id.factory = true;
    const std::string file = preset.id.GetFilePath(mTarnix);
    ASSERT_TRUE(PresetData::WritePresetFile(file, preset));
    const std::string bytes = ReadBytes(file);

    // No sidecar yet: the file's own mark holds.
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(file, read, true));
    EXPECT_FALSE(read.id.favorite);
    // With no sidecar the call returns false, and the reads above treat that as normal, not as an
    // error.
    EXPECT_FALSE(PresetData::ReadInfoFile(file, read.id));

    PresetDataId favourite = preset.id;
    favourite.favorite = true;
    ASSERT_TRUE(PresetData::WriteInfoFile(file, favourite));
    // The sidecar path puts FactoryEdit between the presets root and the instrument folder,
    // repeats the rest of the preset's path and adds .info. Its folders don't exist yet, so the
    // write has to create them.
    const std::string sidecar = mRoot + "/FactoryEdit/Tarnix V3/Factory/Orchestra/Strings.info";
    EXPECT_EQ(PresetData::GetInfoFilePath(file), sidecar);
    EXPECT_EQ(ReadBytes(sidecar), CurrentArchiveHeader() + " 0 3 1\n");
    EXPECT_EQ(ReadBytes(file), bytes);  // the factory file is never rewritten

    ASSERT_TRUE(PresetData::ReadPresetFile(file, read, true));
    EXPECT_TRUE(read.id.favorite);
    // The identity-only read must apply the sidecar too, or a list built from ids would show
    // another mark than the loaded preset.
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetDataIdFromFile(file, id));
    EXPECT_TRUE(id.favorite);

    // A user preset ignores sidecars.
    PresetData user = SamplePreset("Strings", "Orchestra");
    // Same pack and name as the factory preset, so only the bank keeps the two apart. The read
    // target still has the favourite mark from the factory read, so the expected false must come
    // from the user file.
    ASSERT_TRUE(user.SaveToFile(mTarnix));
    ASSERT_TRUE(PresetData::ReadPresetFile(user.id.GetFilePath(mTarnix), read, true));
    EXPECT_FALSE(read.id.favorite);
}

TEST_F(PresetFilesTest, ASidecarNeedsTheWholeFolderLayout)
{
    PresetDataId id;
    id.favorite = true;
    // A sidecar path needs a root, an instrument folder, Factory, a pack and a name. The first
    // path lacks the bank and the second has nothing for an instrument folder, so both give an
    // empty path.
    EXPECT_EQ(PresetData::GetInfoFilePath("Pack/Name"), "");
    EXPECT_EQ(PresetData::GetInfoFilePath("/Factory/Pack/Name"), "");
    // With no sidecar path to write to, the call reports failure and does not pick a place of its
    // own.
    EXPECT_FALSE(PresetData::WriteInfoFile("Factory/Pack/Name", id));
    EXPECT_TRUE(FilesUnder(mTemp.Path()).empty());
}
