#pragma once
// LogSink: where one module's log lines are written: standard output, a file of the log's own,
// or both. The log (CLog) owns one and sends every line through it, its own status lines
// included. It never touches the process's std::cout beyond writing to it: a plug-in shares
// that stream with its host and every other plug-in, so no buffer of it is ever replaced.
//
// The file is size-bounded: once a write would take it past its bound, it is renamed to
// "<file>.1" (replacing an older one) and a new file is started, so a file and its one older
// generation never hold much more than twice the bound. A file may be pending: it is named, but
// neither it nor its folder is made before the first line is written, so a module that logs
// nothing leaves nothing on disk.
//
// Threads: any thread may write; lines of different threads never mix inside a line (each
// Write is one whole text). The setters may be called from any thread too.

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace Meridane {

class LogSink
{
public:
    // The bound of a log file: 1 MiB.
    static constexpr std::uint64_t kMaxFileBytes = 1u << 20;

    LogSink() = default;
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    // Writes `text` (whole lines, each ending in a line feed) to the console when it is on and
    // to the file when there is one, and flushes both. A line the file could not take (a full
    // disk) is tried again with the next one.
    void Write(const std::string& text);

    // Standard output on or off.
    void SetConsole(bool on) { mConsole.store(on, std::memory_order_release); }
    bool IsConsole() const { return mConsole.load(std::memory_order_acquire); }

    // Opens the file now, creating it or emptying an existing one. False, with the file before
    // kept, when it cannot be opened.
    bool OpenFile(const std::string& path);
    // Names the file that the first Write opens (creating its folder), appending to what an
    // earlier run left there. An empty path: no file.
    void SetPendingFile(const std::string& path);
    // No file any more (the open one is closed).
    void CloseFile();
    // The file's path, pending or open; empty when there is none.
    std::string GetFilePath() const;

private:
    void OpenPendingLocked();
    void RotateLocked();

    std::atomic<bool> mConsole{true};
    mutable std::mutex mMutex;  // guards everything below
    std::string mPath;
    bool mPending = false;
    std::ofstream mFile;
    std::uint64_t mWritten = 0;  // bytes in the open file
};

}  // namespace Meridane
