// Installing the shipped factory presets into the user's presets root: copies read-only with
// the shipped file's time, an older copy updated, the user's files never overwritten, damaged
// shipped files skipped, and a second run that finds everything in place.

#include "jucemeridanelib/Preset/FactoryPresetInstall.h"
#include "jucemeridanelib/Preset/PresetFileTestSupport.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using namespace TarnixTest;
namespace fs = std::filesystem;

namespace Meridane {
namespace JuceMeridaneLib {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FactoryInstallReport. Without it a failed comparison would not show the counts by name.
void PrintTo(const FactoryInstallReport& report, std::ostream* out)
{
    *out << report.mInstalled << " installed, " << report.mUpdated << " updated, "
         << report.mUpToDate << " up to date, " << report.mKept << " kept, " << report.mSkipped
         << " skipped";
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane

namespace {

// A mask of the three write bits. Removing it makes a file read-only, and IsReadOnly asks that
// none of the three is left.
constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// The arguments are plain counts in this order, so Report(0, 1, 0, 0, 0) means one file updated
// and nothing else.
FactoryInstallReport Report(int installed, int updated, int upToDate, int kept, int skipped)
{
    FactoryInstallReport report;
    report.mInstalled = installed;
    report.mUpdated = updated;
    report.mUpToDate = upToDate;
    report.mKept = kept;
    report.mSkipped = skipped;
    return report;
}

// The cutoff is there to make archives of the same preset differ in their bytes, so that a test
// can tell whose content a file holds: 0.75 for the shipped file and 0.5 for an older installed
// copy, for example.
std::string ArchiveOf(const std::string& name, const std::string& pack, float cutoff = 0.25f)
{
    PresetData preset = SamplePreset(name, pack);
    preset.id.factory = true;
    preset.values["Cutoff"] = cutoff;
    return ArchiveText(preset);
}

bool IsReadOnly(const std::string& path)
{
    return (fs::status(path).permissions() & kAnyWrite) == fs::perms::none;
}

// Each test works in its own temporary folder with two trees: Ship fills the shipped one and
// InstallFactoryPresets fills the presets root. The root is created here because the installer
// does not create a missing one.
class FactoryPresetInstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test builds its paths
        // on an empty folder name.
        ASSERT_FALSE(mTemp.Path().empty());
        mShipped = GetShippedFactoryPresetsFolder(mTemp / "resources");
        mRoot = ResolvePresetsRootFolder(mTemp / "data", std::string());
        fs::create_directories(mRoot);
    }

    // A shipped preset file, with its modification time moved by the given offset from now.
    std::string Ship(const std::string& pack, const std::string& name, const std::string& bytes,
                     std::chrono::seconds age = std::chrono::seconds(0))
    {
        const std::string path = mShipped + "/Tarnix V3/Factory/" + pack + "/" + name;
        WriteBytes(path, bytes);
        // The age is subtracted, so hours(48) dates the file two days back. The time is set after
        // the bytes because writing the file would set it to now again.
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    }
    // Mirrors the relative path that Ship uses, but only builds the name: the file need not exist.
    std::string Installed(const std::string& pack, const std::string& name) const
    {
        return mRoot + "/Tarnix V3/Factory/" + pack + "/" + name;
    }

    // Declared before the two paths, which both lie inside this folder.
    TempFolder mTemp;
    std::string mShipped;
    std::string mRoot;
};

}  // namespace

TEST_F(FactoryPresetInstallTest, CopiesTheShippedTreeReadOnlyOnceAndThePresetFilesReadIt)
{
    const std::string init = Ship("Tarnix Factory", "Init", ArchiveOf("Init", "Tarnix Factory"));
    Ship("Basses", "Sub", ArchiveOf("Sub", "Basses"));
    // Not part of the layout: ignored.
    WriteBytes(mShipped + "/Tarnix V3/notes.txt", "x");
    WriteBytes(mShipped + "/Tarnix V3/User/Mine/Lead", ArchiveOf("Lead", "Mine"));
    // A leftover temporary file beside a real preset has to be passed over silently. It must not
    // count as a damaged preset either, which is why the report below expects zero skipped.
    WriteBytes(mShipped + "/Tarnix V3/Factory/Basses/" + MakeTemporaryFileName(), "partial");

    ScopedLogConfig config("preset info\n");
    LogCapture log;
    EXPECT_EQ(InstallFactoryPresets(mShipped, mRoot), Report(2, 0, 0, 0, 0));
    EXPECT_TRUE(log.Contains("[Factory] Factory presets installed into " + mRoot)) << log.Text();
    // The whole list is compared, so the notes, the User preset or the temporary file would fail
    // the test if one of them were copied.
    EXPECT_EQ(FilesUnder(mRoot),
              (std::vector<std::string>{"Tarnix V3/Factory/Basses/Sub",
                                        "Tarnix V3/Factory/Tarnix Factory/Init"}));
    const std::string installed = Installed("Tarnix Factory", "Init");
    EXPECT_EQ(ReadBytes(installed), ReadBytes(init));
    EXPECT_TRUE(IsReadOnly(installed));
    // The installer weighs the age of the shipped file against that of the copy, so the copy has
    // to carry the shipped time and not the time of the installation.
    EXPECT_EQ(fs::last_write_time(installed), fs::last_write_time(init));

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(installed, read, true));
    EXPECT_EQ(read.id.name, "Init");
    EXPECT_FALSE(PresetData::WritePresetFile(installed, SamplePreset("Init", "Tarnix Factory")))
        << "installed content is not rewritten";
    EXPECT_EQ(ReadBytes(installed), ReadBytes(init));

    // The next start finds everything in place and writes nothing.
    LogCapture again;
    EXPECT_EQ(InstallFactoryPresets(mShipped, mRoot), Report(0, 0, 2, 0, 0));
    EXPECT_FALSE(again.Contains("[Factory]")) << again.Text();
}

TEST_F(FactoryPresetInstallTest, AnOlderCopyIsUpdatedAndTheUsersFilesAreKept)
{
    using std::chrono::hours;
    // One situation at the target path. mPrepare runs after both trees were cleared; when
    // mExpectShippedBytes is false, the bytes it returned must still be there after the
    // installation.
    struct Case
    {
        const char* mWhat;
        // Prepares the presets root's side; returns the bytes expected there afterwards.
        std::function<std::string(const std::string& inTarget)> mPrepare;
        hours mShippedAge;
        FactoryInstallReport mExpected;
        bool mExpectShippedBytes;
        bool mExpectReadOnly;
    };
    // Builds a preparation step that leaves a read-only file of the given age. The values are
    // captured by copy because the inner function runs long after this call has returned. Write
    // permission is removed last, since the file must be written and dated first.
    const auto installedCopy = [](hours age, float cutoff = 0.5f) {
        return [age, cutoff](const std::string& target) {
            const std::string bytes = ArchiveOf("Pad", "Pads", cutoff);
            WriteBytes(target, bytes);
            fs::last_write_time(target, fs::file_time_type::clock::now() - age);
            fs::permissions(target, kAnyWrite, fs::perm_options::remove);
            return bytes;
        };
    };
    // The shipped file always has cutoff 0.75. In the first row a copy of 48 hours meets a shipped
    // file of 1 hour and is replaced; in the second the ages are swapped and the copy keeps its
    // 0.5. The third differs in time only, so it counts as up to date. The fourth is as old as the
    // first but still writable, and that marks it as the user's.
    const Case cases[] = {
        {"an older installed copy", installedCopy(hours(48)), hours(1), Report(0, 1, 0, 0, 0), true,
         true},
        {"a newer installed copy (an older bundle)", installedCopy(hours(1)), hours(48),
         Report(0, 0, 1, 0, 0), false, true},
        {"an older copy of the same bytes (a bundle copied anew)", installedCopy(hours(48), 0.75f),
         hours(1), Report(0, 0, 1, 0, 0), true, true},
        {"the user's own file",
         [](const std::string& target) {
             const std::string bytes = ArchiveOf("Pad", "Pads", 0.125f);
             WriteBytes(target, bytes);
             fs::last_write_time(target, fs::file_time_type::clock::now() - hours(48));
             return bytes;
         },
         hours(1), Report(0, 0, 0, 1, 0), false, false},
        {"a folder in the way",
         [](const std::string& target) {
             fs::create_directories(target);
             return std::string();
         },
         hours(1), Report(0, 0, 0, 1, 0), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Both trees go before each row, since a copy or a time left by the row before would
        // change the outcome.
        fs::remove_all(mRoot + "/Tarnix V3");
        fs::remove_all(mShipped);
        const std::string shipped =
            Ship("Pads", "Pad", ArchiveOf("Pad", "Pads", 0.75f), c.mShippedAge);
        const std::string target = Installed("Pads", "Pad");
        // Has to run before the installation: it creates the file or folder that the installer
        // will meet.
        const std::string before = c.mPrepare(target);

        LogCapture log;
        EXPECT_EQ(InstallFactoryPresets(mShipped, mRoot), c.mExpected);
        // A folder has no bytes to compare, so for this row the report, the log line and the
        // folder still being there are the whole check.
        if (fs::is_directory(target))
        {
            EXPECT_TRUE(log.Contains("[Factory] Kept the user's file " + target)) << log.Text();
            continue;
        }
        EXPECT_EQ(ReadBytes(target), c.mExpectShippedBytes ? ReadBytes(shipped) : before);
        EXPECT_EQ(IsReadOnly(target), c.mExpectReadOnly);
        if (c.mExpectShippedBytes)
        {
            // Holds for the row with equal bytes too: its copy was dated 48 hours back and must
            // have taken over the shipped time, although the report says up to date.
            EXPECT_EQ(fs::last_write_time(target), fs::last_write_time(shipped));
            // A second run must settle. If the time had not been carried over, the copy would look
            // older than the shipped file again.
            EXPECT_EQ(InstallFactoryPresets(mShipped, mRoot), Report(0, 0, 1, 0, 0));
        }
        if (c.mExpected.mKept == 1)
        {
            EXPECT_TRUE(log.Contains("[Factory] Kept the user's file " + target)) << log.Text();
        }
    }
}

TEST_F(FactoryPresetInstallTest, DamagedShippedFilesAreSkippedAndLoggedTheOthersInstalled)
{
    Ship("Keys", "Good", ArchiveOf("Good", "Keys"));
    // Starts like a real archive, so the file has to be rejected for its content and not just for
    // its first characters.
    const std::string garbage = Ship("Keys", "Garbage", "22 serialization::archive 10 0 3 garbage");
    const std::string empty = Ship("Keys", "Empty", "");
    // An archive of another preset under this name would be "repaired" in place later, which a
    // read-only copy cannot take.
    const std::string renamed = Ship("Keys", "Renamed", ArchiveOf("Original", "Keys"));
    // A damaged file that is newer than a good installed copy leaves that copy alone.
    const std::string good = ArchiveOf("Truncated", "Keys");
    WriteBytes(Installed("Keys", "Truncated"), good);
    // The damaged file shipped below is dated now, so by its age alone it would replace this copy
    // of 24 hours.
    fs::last_write_time(Installed("Keys", "Truncated"),
                        fs::file_time_type::clock::now() - std::chrono::hours(24));
    fs::permissions(Installed("Keys", "Truncated"), kAnyWrite, fs::perm_options::remove);
    const std::string truncated = Ship("Keys", "Truncated", good.substr(0, good.size() / 2));

    LogCapture log;
    // Good is the one installed. Garbage, Empty, Renamed and Truncated make the four skipped, and
    // the existing copy of Truncated is not counted as up to date as well.
    EXPECT_EQ(InstallFactoryPresets(mShipped, mRoot), Report(1, 0, 0, 0, 4));
    for (const std::string& path : {garbage, empty, renamed, truncated})
        EXPECT_TRUE(log.Contains("[Factory] Skipped the factory preset " + path)) << path;
    EXPECT_TRUE(log.Contains("its archive names the preset Keys/Original")) << log.Text();
    // Of the skipped presets only Truncated is listed, because its copy was there before the run.
    EXPECT_EQ(FilesUnder(mRoot + "/Tarnix V3"),
              (std::vector<std::string>{"Factory/Keys/Good", "Factory/Keys/Truncated"}));
    EXPECT_EQ(ReadBytes(Installed("Keys", "Truncated")), good);
}

TEST_F(FactoryPresetInstallTest, NothingToInstallFromOrInto)
{
    LogCapture log;
    // Nothing has been shipped yet. This is a normal case, so besides the zero counts the log has
    // to stay empty, which must be checked before the calls below write to the same capture.
    EXPECT_EQ(InstallFactoryPresets(mShipped, mRoot), Report(0, 0, 0, 0, 0))
        << "a product without shipped presets";
    EXPECT_EQ(log.Text(), "");
    Ship("Keys", "Good", ArchiveOf("Good", "Keys"));
    // Now there is a preset to install, so the zero counts can only come from the unusable root:
    // first an empty path, then a folder that does not exist.
    EXPECT_EQ(InstallFactoryPresets(mShipped, std::string()), Report(0, 0, 0, 0, 0));
    EXPECT_EQ(InstallFactoryPresets(mShipped, mTemp / "missing"), Report(0, 0, 0, 0, 0));
    EXPECT_TRUE(log.Contains("[Factory] No presets root to install the factory presets into : " +
                             mTemp / "missing"))
        << log.Text();
    // The installer must not create the root by itself.
    EXPECT_FALSE(fs::exists(mTemp / "missing"));
    // An empty resource folder gives an empty path and not "/presets", and a trailing slash is not
    // doubled.
    EXPECT_EQ(GetShippedFactoryPresetsFolder(""), "");
    EXPECT_EQ(GetShippedFactoryPresetsFolder("/opt/res/"), "/opt/res/presets");
}
