/*
 * Packs presets into a zip archive held in memory and reads such archives back. Export turns each
 * preset into its archive text, adds it under pack and name, then hands the finished archive to
 * the safe file writer together with a check that parses the written bytes again. Import runs the
 * other way and is all or nothing: one unreadable entry ends it with an exception, whereas export
 * reports failure by its return value.
 */
#include "jucemeridanelib/Preset/PresetExchange.h"

#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLog.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"

#include "ziptool/ZipFile.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kExportImpl = "Meridane::JuceMeridaneLib::ExportImpl";
constexpr const char* kImportImpl = "Meridane::JuceMeridaneLib::ImportImpl";

bool BuildArchive(const std::vector<PresetData>& inPresets, zip::ZipFile& outArchive)
{
    for (const PresetData& preset : inPresets)
    {
        if (!IsSafePresetName(preset.id.pack) || !IsSafePresetName(preset.id.name))
        {
            PRESET_LOG_LOCATED(CLog::kWarning, kExportImpl,
                               "not exported, its name or pack is not a valid file name : ",
                               preset.ToString());
            continue;
        }
        const std::string entryName = preset.id.pack + "/" + preset.id.name;
        // Checked before serializing, so a duplicate costs nothing and the export goes on; a
        // refusal by AddFile below instead fails the whole export.
        if (outArchive.mContents.count(entryName) != 0)
            continue;
        std::stringstream bytes;
        PresetData::SaveToStream(bytes, preset);
        if (!outArchive.AddFile(entryName, bytes))
            return false;
    }
    return true;
}

void LogWriteFailure(const std::string& inTarget, const SafeWriteResult& inResult)
{
    PRESET_LOG_LOCATED(CLog::kError, kExportImpl, "Could not write the export archive ", inTarget,
                       inResult.mError.empty() ? "" : " : ", inResult.mError);
}

}  // namespace

bool ExportImpl(const std::string& inTarget, const std::vector<PresetData>& inPresets,
                std::string* outReason)
{
    const auto fail = [outReason](const std::string& inReason) {
        if (outReason != nullptr)
            *outReason = inReason;
        return false;
    };
    // The error_code overload does not throw on a file system error, which matters because this
    // runs outside the try block. An existing target is only logged; the export continues.
    std::error_code error;
    if (std::filesystem::exists(inTarget, error))
        PRESET_LOG_LOCATED(CLog::kError, kExportImpl,
                           "This file is already existing, delete it before exporting: ", inTarget);
    try
    {
        zip::ZipFile archive;
        if (!BuildArchive(inPresets, archive))
            return fail("a preset could not be added to the archive");
        // Both callbacks capture archive by reference, so it has to outlive this call. The second
        // one parses what was written and accepts it only if the entry names and bytes equal those
        // in memory.
        const SafeWriteResult result = ReplaceFileSafely(
            inTarget, [&](std::ostream& outStream) { archive.WriteToStream(outStream); },
            [&](std::istream& inStream) {
                const zip::ZipFile readBack(inStream);
                return readBack.mContents == archive.mContents;
            });
        if (!result.Succeeded())
        {
            LogWriteFailure(inTarget, result);
            // The writer may fail without giving a text, so a general reason stands in and
            // outReason is not left empty.
            return fail(result.mError.empty() ? "the file could not be written" : result.mError);
        }
        return true;
    }
    catch (const std::exception& exception)
    {
        PRESET_LOG_LOCATED(CLog::kError, kExportImpl, "Could not export to ", inTarget, " : ",
                           exception.what());
        return fail(exception.what());
    }
}

bool IsSafeArchiveEntryName(const std::string& inEntryName)
{
    std::size_t start = 0;
    while (true)
    {
        // For "A/B" the first pass takes "A" and moves start to 2; the second finds no slash, so
        // the huge count makes substr take the rest, "B". A name ending in '/' yields a last empty
        // element, which is checked like the others.
        const std::size_t slash = inEntryName.find('/', start);
        const std::string element = inEntryName.substr(start, slash - start);
        if (!IsSafePresetName(element))
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

bool IsFolderEntry(const std::string& inEntryName, const std::string& inBytes)
{
    // The emptiness test has to come first, since back() on an empty string is undefined.
    return !inEntryName.empty() && inEntryName.back() == '/' && inBytes.empty();
}

std::vector<ArchivedPreset> ReadPresetArchive(const std::string& inPath)
{
    std::error_code error;
    // A missing path or a folder gives an empty list, which a caller cannot tell from an archive
    // without presets except by the log line; a regular file that does not open throws instead.
    if (!std::filesystem::is_regular_file(inPath, error))
    {
        PRESET_LOG_LOCATED(CLog::kError, kImportImpl, "can only import regular files : ", inPath);
        return {};
    }
    std::ifstream file(inPath, std::ios::binary);
    if (!file.is_open())
        throw std::runtime_error("cannot open " + inPath);
    const zip::ZipFile archive(file);

    std::vector<ArchivedPreset> presets;
    for (const auto& [entryName, bytes] : archive.mContents)
    {
        if (IsFolderEntry(entryName, bytes))
            continue;
        std::istringstream stream(bytes);
        ArchivedPreset read;
        read.entryName = entryName;
        try
        {
            PresetData::LoadFromStream(read.preset, stream);
        }
        catch (const std::exception& exception)
        {
            // Rethrown with the entry name so the message tells which preset is damaged; the
            // presets read so far are dropped with the local vector.
            throw std::runtime_error("entry " + PrintableText(entryName) + " : " +
                                     exception.what());
        }
        presets.push_back(std::move(read));
    }
    return presets;
}

std::vector<PresetData> ImportImpl(const std::string& inPath)
{
    std::vector<PresetData> presets;
    // The returned vector lives until the loop ends, so its presets can be moved out rather than
    // copied; the entry names are dropped.
    for (ArchivedPreset& read : ReadPresetArchive(inPath))
        presets.push_back(std::move(read.preset));
    return presets;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
