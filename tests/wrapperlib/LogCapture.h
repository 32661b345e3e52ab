#pragma once
// Collects the log lines written while it is alive, through the log's on-screen listener
// (lines still go to standard output as well).

#include "basictools/LogTestSupport.h"
#include "basictools/log/CLog.h"

#include <fstream>
#include <mutex>
#include <string>

namespace TarnixTest {

class LogCapture : public Meridane::CLog::Output
{
public:
    LogCapture() : mRegistration(*this) {}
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
    bool Contains(const std::string& fragment) const
    {
        return Text().find(fragment) != std::string::npos;
    }

private:
    mutable std::mutex mMutex;
    std::string mText;
    Meridane::CLog::ScopedOutput mRegistration;  // last: it goes first
};

// Applies a log configuration text (as "log.conf" holds it, e.g. "midi info\n") while alive;
// afterwards every category is back to its default threshold. The file lives in a folder of
// its own, so test processes running side by side never read each other's configuration.
class ScopedLogConfig
{
public:
    explicit ScopedLogConfig(const std::string& text) : mPath(mFolder / "log.conf") { Apply(text); }
    ~ScopedLogConfig() { Apply(""); }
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

    TempFolder mFolder;
    std::string mPath;
};

}  // namespace TarnixTest
