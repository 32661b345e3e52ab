/*
 * Writes new content beside its target, checks it and swaps it in by a rename. ReplaceFileSafely
 * runs its steps strictly in order: write, flush, test hook, read back, permissions, rename,
 * folder flush. Failed steps end in Failure, which deletes the temporary file, while the hook's
 * exit leaves it for a later RemoveStrayTemporaryFiles. The hook is the one piece of shared state
 * and has no lock.
 */
#include "jucemeridanelib/Preset/SafeFileWriter.h"

#include "jucemeridanelib/Preset/PresetFolders.h"

#include "basictools/platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

TemporaryFileHook& Hook()
{
    static TemporaryFileHook hook;
    return hook;
}

// Pushes the file's (or folder's) data to the disk; best effort.
void SyncToDisk(const std::string& inPath, bool inFolder)
{
    const int descriptor = ::open(inPath.c_str(), O_RDONLY | (inFolder ? O_DIRECTORY : 0));
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

void RemoveQuietly(const std::string& inPath)
{
    std::error_code error;
    std::filesystem::remove(inPath, error);
}

// The text arrives as a string built before this call, so a removal that changes errno cannot
// alter the reported reason.
SafeWriteResult Failure(SafeWriteStage inStage, std::string inError,
                        const std::string& inTemporaryPath)
{
    RemoveQuietly(inTemporaryPath);
    return SafeWriteResult{inStage, std::move(inError)};
}

// The target's permissions for the new file, when the target exists.
void KeepPermissions(const std::string& inTarget, const std::string& inTemporaryPath)
{
    // Errors are ignored: a target that does not exist yet, or permissions that cannot be set,
    // must not fail the save.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(inTarget, error);
    if (!error && std::filesystem::is_regular_file(status))
        std::filesystem::permissions(inTemporaryPath, status.permissions(),
                                     std::filesystem::perm_options::replace, error);
}

}  // namespace

void RemoveStrayTemporaryFiles(const std::string& inFolder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(inFolder, error);
    if (error)
        return;
    for (const std::filesystem::directory_entry& entry : entries)
        if (IsStrayTemporaryFileName(entry.path().filename().string()) &&
            entry.is_regular_file(error))
            RemoveQuietly(entry.path().string());
}

void SetTemporaryFileHookForTesting(TemporaryFileHook inHook)
{
    Hook() = std::move(inHook);
}

SafeWriteResult ReplaceFileSafely(const std::string& inPath, const ContentWriter& inWriter,
                                  const ContentVerifier& inVerifier)
{
    std::string folder = GetParentFolder(inPath);
    // With no parent part, a bare name such as "a.txt" uses "." and a path starting with '/' uses
    // the root; the join below then avoids a doubled slash for the root.
    if (folder.empty())
        folder = inPath.rfind('/', 0) == 0 ? "/" : ".";
    const std::string temporaryPath =
        (folder == "/" ? folder : folder + "/") + MakeTemporaryFileName();

    {
        std::ofstream file(temporaryPath, std::ios::binary | std::ios::trunc);
        if (!file.is_open())
            return Failure(SafeWriteStage::kCannotOpen, std::strerror(errno), temporaryPath);
        try
        {
            inWriter(file);
            // Buffered bytes may reach the file only at the close, so the state is tested after
            // it; the destructor would drop such an error.
            file.close();
            if (file.fail())
                return Failure(SafeWriteStage::kWriteFailed, "the file could not be written",
                               temporaryPath);
        }
        catch (const std::exception& error)
        {
            return Failure(SafeWriteStage::kWriteFailed, error.what(), temporaryPath);
        }
        catch (...)
        {
            return Failure(SafeWriteStage::kWriteFailed, std::string(), temporaryPath);
        }
    }
    // Must come before the rename, or a power loss could leave the target's name on unwritten
    // data.
    SyncToDisk(temporaryPath, false);

    if (Hook() && !Hook()(temporaryPath))
        return SafeWriteResult{SafeWriteStage::kInterrupted,
                               "interrupted after the temporary file"};

    {
        std::ifstream file(temporaryPath, std::ios::binary);
        if (!file.is_open())
            return Failure(SafeWriteStage::kCannotReopen, std::strerror(errno), temporaryPath);
        try
        {
            if (!inVerifier(file))
                return Failure(SafeWriteStage::kVerifyDiffers, std::string(), temporaryPath);
        }
        catch (const std::exception& error)
        {
            return Failure(SafeWriteStage::kVerifyFailed, error.what(), temporaryPath);
        }
        catch (...)
        {
            return Failure(SafeWriteStage::kVerifyFailed, std::string(), temporaryPath);
        }
    }

    // Done before the rename, so that the target never shows the temporary file's own permissions.
    KeepPermissions(inPath, temporaryPath);
    if (std::rename(temporaryPath.c_str(), inPath.c_str()) != 0)
        return Failure(SafeWriteStage::kCommitFailed, std::strerror(errno), temporaryPath);
    // The rename changed the folder, not the file, so the folder is flushed as well; a failure
    // here no longer changes the result.
    SyncToDisk(folder, true);
    return SafeWriteResult{};
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
