#pragma once
// Collects the log lines written while it is alive, through the log's on-screen listener
// (lines still go to standard output as well).

#include "basictools/log/CLog.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace TarnixTest {

class LogCapture : public Meridane::CLog::Output
{
public:
    LogCapture()
        : mLog(Meridane::CSingleton<Meridane::CLog>::GetInstance())
        , mPrevious(mLog->mOutput.exchange(this))
    {
    }
    ~LogCapture() { mLog->mOutput.store(mPrevious); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void OnLogLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText += line;
    }
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }
    bool Contains(const std::string& fragment) const { return Text().find(fragment) != std::string::npos; }

private:
    Meridane::CLog* mLog;
    Meridane::CLog::Output* mPrevious;
    mutable std::mutex mMutex;
    std::string mText;
};

// Applies a log configuration text (as "log.conf" holds it, e.g. "midi info\n") while alive;
// afterwards every category is back to its default threshold.
class ScopedLogConfig
{
public:
    explicit ScopedLogConfig(const std::string& text)
        : mPath((std::filesystem::temp_directory_path() /
                 ("tarnix-log-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".conf"))
                    .string())
    {
        Apply(text);
    }
    ~ScopedLogConfig()
    {
        Apply("");
        std::remove(mPath.c_str());
    }
    ScopedLogConfig(const ScopedLogConfig&) = delete;
    ScopedLogConfig& operator=(const ScopedLogConfig&) = delete;

private:
    void Apply(const std::string& text)
    {
        {
            std::ofstream file(mPath, std::ios::trunc);
            file << text;
        }
        Meridane::CSingleton<Meridane::CLog>::GetInstance()->LoadConfigFile(mPath);
    }

    std::string mPath;
};

}  // namespace TarnixTest
