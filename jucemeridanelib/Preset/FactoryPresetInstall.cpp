/*
 * Copies the shipped factory presets into the presets root and keeps those copies current.
 * InstallFactoryPresets walks instrument, factory folder, pack and preset, lets InstallOne decide
 * about each file and counts the outcome in the report. Nothing but the target files records
 * earlier runs: a regular file without write permission is taken as an installed copy, and its
 * modification time is that of the shipped file. InstallOne therefore checks permissions first,
 * then times, then content, and opens a shipped preset only when the times do not settle the
 * matter. A failing preset is logged and counted, and the walk goes on.
 */
#include "jucemeridanelib/Preset/FactoryPresetInstall.h"

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLog.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace fs = std::filesystem;

namespace {

// Any one of these bits makes a target the user's: mode 0644 is kept, while 0444 counts as an
// installed copy.
constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// The sub-folders (or files) of a folder whose names may be preset path elements, sorted.
std::vector<fs::path> ListEntries(const fs::path& inFolder, bool inFolders)
{
    std::vector<fs::path> entries;
    std::error_code error;
    // A folder that is missing or cannot be opened gives the end iterator, hence an empty list; an
    // instrument without a factory folder simply has no packs.
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (!IsSafePresetName(name) || IsTemporaryPresetFileName(name))
            continue;
        // Kept apart from `error`, which the loop condition tests: an entry whose type cannot be
        // read is left out without ending the listing.
        std::error_code typeError;
        const bool wanted =
            inFolders ? it->is_directory(typeError) : it->is_regular_file(typeError);
        if (wanted && !typeError)
            entries.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting makes the order of installation and of the
    // log lines repeatable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The shipped file's bytes when it reads as the preset its path names; empty with a reason
// otherwise.
bool ReadShippedPreset(const fs::path& inFile, std::string& outBytes, std::string& outReason)
{
    std::ifstream in(inFile, std::ios::binary);
    if (!in)
    {
        outReason = "it cannot be opened";
        return false;
    }
    outBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        outReason = "it cannot be read";
        return false;
    }
    PresetData preset;
    try
    {
        std::istringstream archive(outBytes);
        PresetData::LoadFromStream(preset, archive);
    }
    catch (const std::exception& exception)
    {
        outReason = std::string("it is no preset archive: ") + exception.what();
        return false;
    }
    // The last two path elements must match the archive's id: a file Strings/Warm has to hold the
    // name "Warm" and the pack "Strings". The whole file name counts, with no extension removed.
    const std::string name = inFile.filename().string();
    const std::string pack = inFile.parent_path().filename().string();
    if (preset.id.name != name || preset.id.pack != pack)
    {
        outReason = "its archive names the preset " + PrintableText(preset.id.pack) + "/" +
                    PrintableText(preset.id.name);
        return false;
    }
    return true;
}

bool SameBytes(const fs::path& inFile, const std::string& inBytes)
{
    std::error_code error;
    // The size is compared first, so a copy of another length is not read. An unreadable size also
    // answers false, which makes InstallOne write the copy again.
    if (fs::file_size(inFile, error) != inBytes.size() || error)
        return false;
    std::ifstream in(inFile, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return !in.bad() && bytes == inBytes;
}

// What became of one shipped preset. kKept means the target belongs to the user; kSkipped stands
// for every failure, whether in reading the shipped file or in writing the copy.
enum class Outcome
{
    kInstalled,
    kUpdated,
    kUpToDate,
    kKept,
    kSkipped,
};

// Copies the shipped bytes over (or to) the target, then marks the copy as installed content.
bool WriteInstalledCopy(const fs::path& inTarget, const std::string& inBytes,
                        fs::file_time_type inShippedTime, std::string& outReason)
{
    std::error_code error;
    // Returns false also when the folder already exists, so only `error` tells a failure.
    fs::create_directories(inTarget.parent_path(), error);
    if (error)
    {
        outReason = "its folder cannot be made: " + error.message();
        return false;
    }
    const SafeWriteResult result = ReplaceFileSafely(
        inTarget.string(),
        [&](std::ostream& out) {
            out.write(inBytes.data(), static_cast<std::streamsize>(inBytes.size()));
        },
        [&](std::istream& in) {
            const std::string written{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
            return written == inBytes;
        });
    if (!result.Succeeded())
    {
        outReason = "the copy failed";
        if (!result.mError.empty())
            outReason += ": " + result.mError;
        return false;
    }
    // Takes the shipped file's time, not the present one. A copy stamped 5000 at installation
    // would hide a shipped update dated 3000; stamped with its source's 1000, it is seen as older
    // and replaced.
    fs::last_write_time(inTarget, inShippedTime, error);
    if (!error)
        fs::permissions(inTarget, kReadOnly, fs::perm_options::replace, error);
    if (error)
    {
        outReason = "the copy cannot be marked as installed: " + error.message();
        return false;
    }
    return true;
}

Outcome InstallOne(const fs::path& inShipped, const fs::path& inTarget)
{
    std::error_code error;
    const fs::file_time_type shippedTime = fs::last_write_time(inShipped, error);
    if (error)
    {
        PRESET_LOG(CLog::kError, "[Factory] Skipped the factory preset ", inShipped.string(), " : ",
                   error.message());
        return Outcome::kSkipped;
    }

    // Does not follow links, so a symbolic link at the target is not a regular file and is kept as
    // the user's. A missing target is recognised by its type, because `error` may be set for it
    // too.
    const fs::file_status status = fs::symlink_status(inTarget, error);
    const bool missing = status.type() == fs::file_type::not_found;
    if (!missing)
    {
        if (error || status.type() != fs::file_type::regular ||
            (status.permissions() & kAnyWrite) != fs::perms::none)
        {
            // Not a copy this installer made: the user's, whatever it holds.
            PRESET_LOG(CLog::kWarning, "[Factory] Kept the user's file ", inTarget.string(),
                       " in place of the factory preset");
            return Outcome::kKept;
        }
        const fs::file_time_type installedTime = fs::last_write_time(inTarget, error);
        // An installed copy carries the shipped time, so equal times mean nothing changed. If the
        // time cannot be read, the content comparison below decides.
        if (!error && installedTime >= shippedTime)
            return Outcome::kUpToDate;
    }

    std::string bytes;
    std::string reason;
    if (!ReadShippedPreset(inShipped, bytes, reason))
    {
        PRESET_LOG(CLog::kError, "[Factory] Skipped the factory preset ", inShipped.string(), " : ",
                   reason);
        return Outcome::kSkipped;
    }
    if (!missing && SameBytes(inTarget, bytes))
    {
        // A bundle copied anew (its files newer, their content the same): only the time follows.
        fs::last_write_time(inTarget, shippedTime, error);
        // A failure to set the time is ignored: the content is already right, and the next run
        // merely compares it again.
        return Outcome::kUpToDate;
    }
    if (!WriteInstalledCopy(inTarget, bytes, shippedTime, reason))
    {
        PRESET_LOG(CLog::kError, "[Factory] Cannot install the factory preset ", inTarget.string(),
                   " : ", reason);
        return Outcome::kSkipped;
    }
    PRESET_LOG(CLog::kInfo, "[Factory] ", missing ? "Installed " : "Updated ", inTarget.string());
    return missing ? Outcome::kInstalled : Outcome::kUpdated;
}

void Count(FactoryInstallReport& ioReport, Outcome inOutcome)
{
    // Without a default case, compilers can warn when a new Outcome is not counted here.
    switch (inOutcome)
    {
    case Outcome::kInstalled:
        ++ioReport.mInstalled;
        break;
    case Outcome::kUpdated:
        ++ioReport.mUpdated;
        break;
    case Outcome::kUpToDate:
        ++ioReport.mUpToDate;
        break;
    case Outcome::kKept:
        ++ioReport.mKept;
        break;
    case Outcome::kSkipped:
        ++ioReport.mSkipped;
        break;
    }
}

}  // namespace

bool FactoryInstallReport::operator==(const FactoryInstallReport& inOther) const
{
    return mInstalled == inOther.mInstalled && mUpdated == inOther.mUpdated &&
           mUpToDate == inOther.mUpToDate && mKept == inOther.mKept && mSkipped == inOther.mSkipped;
}

std::string GetShippedFactoryPresetsFolder(const std::string& inResourcesFolder)
{
    // The empty result makes InstallFactoryPresets return without installing anything; the test
    // must also precede back(), which is undefined on an empty string.
    if (inResourcesFolder.empty())
        return std::string();
    const char last = inResourcesFolder.back();
    // "res" and "res/" give the same path, with a single slash before the folder name.
    return last == '/' ? inResourcesFolder + kShippedFactoryPresetsFolder
                       : inResourcesFolder + "/" + kShippedFactoryPresetsFolder;
}

FactoryInstallReport InstallFactoryPresets(const std::string& inShippedRoot,
                                           const std::string& inPresetsRoot)
{
    FactoryInstallReport report;
    std::error_code error;
    // Having no shipped folder is a normal case and is not logged. A missing presets root, below,
    // is an error, since it is not created here.
    if (inShippedRoot.empty() || !fs::is_directory(inShippedRoot, error))
        return report;
    if (inPresetsRoot.empty() || !fs::is_directory(inPresetsRoot, error))
    {
        PRESET_LOG(CLog::kError, "[Factory] No presets root to install the factory presets into",
                   inPresetsRoot.empty() ? std::string() : " : " + inPresetsRoot);
        return report;
    }
    try
    {
        const fs::path shippedRoot(inShippedRoot);
        const fs::path presetsRoot(inPresetsRoot);
        for (const fs::path& instrument : ListEntries(shippedRoot, true))
        {
            const fs::path bank = instrument / kPresetTypeFactory;
            // The target repeats the instrument, factory and pack levels under the presets root,
            // which keeps the pack folder that ReadShippedPreset checked against the archive.
            for (const fs::path& pack : ListEntries(bank, true))
                for (const fs::path& shipped : ListEntries(pack, false))
                    Count(report, InstallOne(shipped, presetsRoot / instrument.filename() /
                                                          kPresetTypeFactory / pack.filename() /
                                                          shipped.filename()));
        }
    }
    catch (const std::bad_alloc&)
    {
        // Must come before the std::exception handler, which would otherwise catch it as a base
        // class and only log it.
        throw;
    }
    catch (const std::exception& exception)
    {
        // Ends the whole walk, but presets already installed stay and their counts are still
        // returned.
        PRESET_LOG(CLog::kError, "[Factory] Factory presets not installed: ", exception.what());
    }
    // A run that wrote no preset gives no summary; kept and skipped files have had their own log
    // lines.
    if (report.mInstalled + report.mUpdated > 0)
        PRESET_LOG(CLog::kNotice, "[Factory] Factory presets installed into ", inPresetsRoot, " : ",
                   report.mInstalled, " new, ", report.mUpdated, " updated, ", report.mUpToDate,
                   " up to date, ", report.mKept, " kept, ", report.mSkipped, " skipped");
    return report;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
