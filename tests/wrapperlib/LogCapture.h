#pragma once
// Collects the log lines written while it is alive, through the log's on-screen listener
// (lines still go to standard output as well).

#include "basictools/log/CLog.h"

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
    bool Contains(const std::string& piece) const { return Text().find(piece) != std::string::npos; }

private:
    Meridane::CLog* mLog;
    Meridane::CLog::Output* mPrevious;
    mutable std::mutex mMutex;
    std::string mText;
};

}  // namespace TarnixTest
