/*
 * Hands out the shared log, configuring each new instance once, and counts the users that keep it
 * alive. sMutex guards the count and the configuring; sConfigured lets later calls skip the lock.
 */
#include "WrapperLog.h"

#include "EntryGuard.h"

#include "basictools/platform/Platform.h"

#include <atomic>
#include <fstream>
#include <mutex>

namespace Ambrel {

namespace {

std::mutex sMutex;
// The log instance already configured, compared by address with the current one.
std::atomic<Meridane::CLog*> sConfigured{nullptr};
int sUsers = 0;

}  // namespace

Meridane::CLog& WrapperLog()
{
    Meridane::CLog* log = Meridane::CSingleton<Meridane::CLog>::GetInstance();
    if (sConfigured.load(std::memory_order_acquire) == log)
        return *log;
    std::lock_guard<std::mutex> lock(sMutex);
    // Checked again under the lock, as another thread may have configured it meanwhile.
    if (sConfigured.load(std::memory_order_relaxed) != log)
    {
        log->SetRingOutput(true);
        std::string data;
        if (Meridane::GetKnownFolderPath(Meridane::KnownFolder::kProgramData, data))
        {
            const std::string conf = data + "/Meridane/log.conf";
            if (std::ifstream(conf).good())
                log->ApplyConfigFile(conf, "");
        }
        // Stored last, so a thread taking the fast path sees a fully configured log.
        sConfigured.store(log, std::memory_order_release);
    }
    return *log;
}

void AcquireLogUser()
{
    std::lock_guard<std::mutex> lock(sMutex);
    ++sUsers;
}

void ReleaseLogUser()
{
    std::lock_guard<std::mutex> lock(sMutex);
    // A release without a matching acquire changes nothing.
    if (sUsers <= 0 || --sUsers > 0)
        return;
    // Cleared first: a new log could get the same address and pass for configured.
    sConfigured.store(nullptr, std::memory_order_release);
    Meridane::CSingleton<Meridane::CLog>::DestroyInstance();
}

int LogUserCount()
{
    std::lock_guard<std::mutex> lock(sMutex);
    return sUsers;
}

std::string TracePrefix(const char* inFile, int inLine, const char* inFunction)
{
    return Meridane::GetFileName(inFile != nullptr ? inFile : "") + ":" + std::to_string(inLine) +
           " [ " + (inFunction != nullptr ? inFunction : "") + " ] ";
}

void LogEntryException(const char* inEntry, const char* inWhat) noexcept
{
    try
    {
        WrapperLog().Log(kLogFakeHost, Meridane::CLog::kError, inEntry,
                         ": exception caught at the host boundary - ", inWhat);
    }
    catch (...)
    {
    }
}

}  // namespace Ambrel
