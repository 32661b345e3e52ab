/*
 * Write sends text to the console outside the lock, then, holding it, opens a pending file,
 * rotates a full one and appends. mWritten decides the rotation, so each step that replaces or
 * closes the file must set it again. The two Locked helpers expect the caller to hold mMutex,
 * which is not recursive and must not be taken again inside them.
 */
#include "basictools/log/LogSink.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace Meridane {

void LogSink::Write(const std::string& text)
{
    if (IsConsole())
    {
        std::cout << text;
        std::cout.flush();
    }
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPending)
        OpenPendingLocked();
    if (!mFile.is_open())
        return;
    // The first test keeps a text longer than the bound from rotating an empty file. With
    // 1,048,500 bytes written, 76 more still fit, while 100 more rotate first.
    if (mWritten > 0 && mWritten + text.size() > kMaxFileBytes)
        RotateLocked();
    mFile.clear();  // a write that failed (a full disk) does not stop the ones after it
    mFile << text;
    mFile.flush();
    if (mFile)
        mWritten += text.size();
}

bool LogSink::OpenFile(const std::string& path)
{
    // Opened into a local first, so a failure leaves the current file and path in use.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file.is_open())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mFile = std::move(file);
    mPath = path;
    mPending = false;
    mWritten = 0;
    return true;
}

void LogSink::SetPendingFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFile.close();
    mPath = path;
    mPending = !path.empty();
    mWritten = 0;
}

void LogSink::CloseFile()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFile.close();
    mPath.clear();
    mPending = false;
    mWritten = 0;
}

std::string LogSink::GetFilePath() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPath;
}

void LogSink::OpenPendingLocked()
{
    mPending = false;  // one try: a file that cannot be made is not tried for every line
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path(mPath);
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), error);
    mFile.open(mPath, std::ios::out | std::ios::app);
    if (!mFile.is_open())
        return;
    // Appending keeps the earlier content, so its size must count toward the bound.
    const std::uintmax_t size = fs::file_size(path, error);
    mWritten = error ? 0 : size;
}

void LogSink::RotateLocked()
{
    mFile.close();
    const std::string older = mPath + ".1";
    // On some platforms rename refuses an existing target, so the older generation goes first.
    std::remove(older.c_str());
    std::rename(mPath.c_str(), older.c_str());
    mFile.open(mPath, std::ios::out | std::ios::trunc);
    mWritten = 0;
}

}  // namespace Meridane
