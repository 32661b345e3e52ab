#pragma once
// Replacing a file without ever losing the one it replaces. The new content goes to a
// temporary file in the target's folder (MakeTemporaryFileName), is flushed to disk and read
// back through the caller's verifier, and only then renamed over the target, which on one file
// system replaces it in one step. A failure at any step leaves the previous file as it was
// and removes the temporary file; a crash leaves at worst a stray temporary file, which folder
// scanners skip (IsTemporaryPresetFileName). The new file takes the permissions of the one it
// replaces.
//
// The target's folder must exist. Used by the preset files, their sidecars and preset export;
// on the calling thread (message thread), no locks.

#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

enum class SafeWriteStage
{
    kDone,           // the target holds the new content
    kCannotOpen,     // the temporary file could not be created
    kWriteFailed,    // the writer threw or the stream failed
    kCannotReopen,   // the temporary file could not be opened for reading back
    kVerifyDiffers,  // the verifier found other content
    kVerifyFailed,   // the verifier threw
    kInterrupted,    // the test hook stopped the save after the temporary file
    kCommitFailed,   // the rename over the target failed
};

struct SafeWriteResult
{
    SafeWriteStage mStage = SafeWriteStage::kDone;
    // The exception's or the system's text for the failed stages; empty otherwise.
    std::string mError;

    bool Succeeded() const { return mStage == SafeWriteStage::kDone; }
};

// Writes the whole content to the stream; may throw (std::exception or anything else).
using ContentWriter = std::function<void(std::ostream& outStream)>;
// True when the stream holds the expected content; may throw.
using ContentVerifier = std::function<bool(std::istream& inStream)>;

// Replaces inPath by what inWriter writes, once inVerifier accepts it (see above).
SafeWriteResult ReplaceFileSafely(const std::string& inPath, const ContentWriter& inWriter,
                                  const ContentVerifier& inVerifier);

// Removes the temporary files of writes that did not complete (their writer has ended) from
// inFolder; a writer still running keeps its file. Best effort, quiet.
void RemoveStrayTemporaryFiles(const std::string& inFolder);

// Test seam: called with the temporary file's path once it is complete and flushed, before it
// is read back. Returning false simulates a process that stops there: the write ends with
// kInterrupted and the temporary file stays, as a crash would leave it. The hook may also
// change the temporary file to simulate another process writing to it. An empty hook (the
// default) does nothing. Set it only while no save runs.
using TemporaryFileHook = std::function<bool(const std::string& inTemporaryPath)>;
void SetTemporaryFileHookForTesting(TemporaryFileHook inHook);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
