/*
 * Loads a state file into memory in one go and saves two of them through a staged sequence of
 * renames. Failures come back as false, when saving with a reason, and the filesystem calls take
 * error codes instead of throwing. A save makes four passes over both files: write the
 * temporaries, move the old files aside, rename the new ones in, delete the backups. A failure in
 * one of the first three goes through a single clean-up function.
 */
#include "standalonevst3/Tarnix3/Plugin/StateFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Meridane {
namespace Standalone {

namespace {

constexpr const char* kTemporarySuffix = ".new";
constexpr const char* kBackupSuffix = ".old";

bool WriteFile(const std::string& inPath, const std::vector<char>& inBytes)
{
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    file.write(inBytes.data(), static_cast<std::streamsize>(inBytes.size()));
    // Flushed before the check, so that an error in bytes still buffered shows here; the stream's
    // destructor would swallow it.
    file.flush();
    return file.good();
}

}  // namespace

bool IsStateFile(const std::string& inPath)
{
    std::error_code error;
    return std::filesystem::is_regular_file(inPath, error);
}

bool ReadStateFile(const std::string& inPath, std::vector<char>& outBytes)
{
    if (!IsStateFile(inPath))
        return false;
    try
    {
        std::ifstream file(inPath, std::ios::binary);
        if (!file.is_open())
            return false;
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        if (file.bad())
            return false;
        // Swapped in only after a complete read: a failed one leaves the caller's vector as it
        // was.
        outBytes.swap(bytes);
        return true;
    }
    catch (const std::exception&)
    {
        // The standard library reports a read error of the stream buffer by throwing.
        return false;
    }
}

bool WriteStatePair(const std::string& inComponentPath, const std::vector<char>& inComponent,
                    const std::string& inControllerPath, const std::vector<char>& inController,
                    std::string& outError)
{
    namespace fs = std::filesystem;
    const std::string paths[2] = {inComponentPath, inControllerPath};
    const std::vector<char>* contents[2] = {&inComponent, &inController};
    std::string temporaries[2];
    std::string backups[2];
    bool backedUp[2] = {false, false};
    std::error_code ignored;
    auto cleanUp = [&](const std::string& inReason) {
        for (int i = 0; i < 2; ++i)
        {
            fs::remove(temporaries[i], ignored);
            // The old pair back in place.
            if (backedUp[i])
            {
                // Example: the component's new file is in place and the controller's rename fails.
                // The new component file goes first, then both ".old" files get their names back.
                fs::remove(paths[i], ignored);
                fs::rename(backups[i], paths[i], ignored);
            }
        }
        outError = inReason;
        return false;
    };

    for (int i = 0; i < 2; ++i)
    {
        temporaries[i] = paths[i] + kTemporarySuffix;
        backups[i] = paths[i] + kBackupSuffix;
        if (!WriteFile(temporaries[i], *contents[i]))
            return cleanUp("cannot write " + temporaries[i]);
    }
    // Both states are complete: the old pair steps aside, the new one takes its place.
    for (int i = 0; i < 2; ++i)
    {
        std::error_code error;
        if (!fs::exists(paths[i], ignored))
            continue;
        fs::remove(backups[i], ignored);
        fs::rename(paths[i], backups[i], error);
        if (error)
            return cleanUp("cannot move " + paths[i] + " aside: " + error.message());
        // Set only after the rename succeeded, because the clean-up deletes the file at the final
        // path before it restores the backup.
        backedUp[i] = true;
    }
    for (int i = 0; i < 2; ++i)
    {
        std::error_code error;
        fs::rename(temporaries[i], paths[i], error);
        if (error)
            return cleanUp("cannot replace " + paths[i] + ": " + error.message());
    }
    // Errors no longer matter here: both new files are in place, and a leftover backup is removed
    // by a later save.
    for (int i = 0; i < 2; ++i)
        if (backedUp[i])
            fs::remove(backups[i], ignored);
    return true;
}

}  // namespace Standalone
}  // namespace Meridane
