/*
 * Filters, formats and delivers log lines. Accepts and IsEnabled compare a level with the
 * threshold of its category; Write composes the line, hands it to the ring or to the sink
 * depending on mRingOutput, then to the listener if one is set. The destination comes from an
 * environment variable or from the module-wide choice, which can be set before the log exists and
 * is applied by the constructor.
 */
#include "basictools/log/CLog.h"

#include "basictools/log/ModuleLogName.h"

#include "basictools/platform/Platform.h"

#include <cstdlib>
#include <iomanip>
#include <thread>

namespace Meridane {

namespace {

std::mutex sModuleLogNameMutex;
std::string sModuleLogName;

}  // namespace

const char* const CLog::kLevelNames[CLog::kNbLevels] = {"debug", "info",   "notice", "warning",
                                                        "error", "except", "assert"};

CLog::CLog()
{
    ApplyDefaultOutput();
    PrintLine("#### Log engine initialization.");
    mStartTicks = GetSystemTimeTicks();
    StartThread();
}

void CLog::SetModuleOutput(ModuleOutput output)
{
    // Stored first because ApplyDefaultOutput reads it back. With no log yet, the constructor
    // picks it up later.
    sModuleOutput.store(static_cast<int>(output), std::memory_order_release);
    if (CLog* log = CSingleton<CLog>::FindInstance())
        log->ApplyDefaultOutput();
}

CLog::ModuleOutput CLog::GetModuleOutput()
{
    return static_cast<ModuleOutput>(sModuleOutput.load(std::memory_order_acquire));
}

std::string CLog::GetModuleLogFilePath()
{
    std::string dataFolder;
    const std::string product = RemoveExtension(RemoveLibPrefix(GetFileName(GetDyLibFullPath())));
    if (!GetKnownFolderPath(KnownFolder::kProgramData, dataFolder) || product.empty())
        return std::string();
    std::string name;
    {
        std::lock_guard<std::mutex> lock(sModuleLogNameMutex);
        // The override changes only the file name: product "Synth" with name "Host" gives
        // "/Meridane/Synth/Host.log" under the data folder.
        name = sModuleLogName.empty() ? product : sModuleLogName;
    }
    return RemoveTrailingSeparators(dataFolder) + "/Meridane/" + product + "/" + name + ".log";
}

void SetModuleLogName(const std::string& name)
{
    {
        // The lock ends with this block: SetModuleOutput can reach GetModuleLogFilePath, which
        // takes the same mutex and would deadlock.
        std::lock_guard<std::mutex> lock(sModuleLogNameMutex);
        sModuleLogName = name;
    }
    if (CSingleton<CLog>::HasInstance())
        CLog::SetModuleOutput(CLog::GetModuleOutput());
}

void CLog::ApplyDefaultOutput()
{
    LogSink& sink = GetSink();
    const char* chosen = std::getenv(kLogOutputEnv);
    const std::string named = chosen != nullptr ? chosen : "";
    // A non-empty environment value wins over the module's choice: "console" selects the console,
    // other text is taken as the file path.
    if (named == "console" || (named.empty() && GetModuleOutput() == ModuleOutput::kConsole))
    {
        sink.CloseFile();
        sink.SetConsole(true);
        return;
    }
    sink.SetConsole(false);
    sink.SetPendingFile(named.empty() ? GetModuleLogFilePath() : named);
}

CLog::~CLog()
{
    try
    {
        StopThread();
    }
    catch (...)
    {
        // The flush thread's failure has nowhere to go from a destructor.
    }
    PrintLine("#### Log engine destruction.");
}

bool CLog::IsEnabled(const std::string& category, int level)
{
    {
        std::shared_lock<std::shared_mutex> lock(mLevelsMutex);
        const auto found = mLevels.find(category);
        if (found != mLevels.end())
            return level >= found->second;
    }
    std::unique_lock<std::shared_mutex> lock(mLevelsMutex);
    // Another thread may have added the category between the two locks; emplace then keeps its
    // entry, so the threshold is read from the map, not assumed to be the default.
    const auto entry = mLevels.emplace(category, kDefaultThreshold).first;
    return level >= entry->second;
}

bool CLog::FindThreshold(const std::string& category, int& threshold) const
{
    std::shared_lock<std::shared_mutex> lock(mLevelsMutex);
    const auto found = mLevels.find(category);
    if (found == mLevels.end())
        return false;
    threshold = found->second;
    return true;
}

bool CLog::Accepts(const char* category, int level)
{
    category = Text(category);
    {
        std::shared_lock<std::shared_mutex> lock(mLevelsMutex);
        const auto found = mLevels.find(category);
        if (found != mLevels.end())
            return level >= found->second;
    }
    // In ring mode an unknown category is refused, since adding it in IsEnabled would need the
    // exclusive lock.
    if (mRingOutput)
        return false;
    return IsEnabled(category, level);
}

void CLog::Write(const char* category, int level, const std::ostringstream& message)
{
    const std::string line = FormatLine(category, level, message);
    if (mRingOutput)
    {
        // Only the ring copy is cut; the listener below still receives the full line.
        const int length = line.size() > static_cast<std::size_t>(kMaxTextLength)
                               ? kMaxTextLength
                               : static_cast<int>(line.size());
        WriteToRing(line.data(), length);
    }
    else
    {
        GetSink().Write(line);
    }
    CallOutput(line);
}

void CLog::CallOutput(const std::string& line)
{
    std::atomic<std::uint32_t>& calls =
        mOutputCalls[mOutputEpoch.load(std::memory_order_seq_cst) & 1u];
    calls.fetch_add(1, std::memory_order_seq_cst);
    if (Output* output = mOutput.load(std::memory_order_seq_cst))
        output->OnLogLine(line);
    calls.fetch_sub(1, std::memory_order_release);
}

// The low bit of the epoch picks the counter: going from 4 to 5 waits on counter 0 while new calls
// use counter 1, so steady logging does not prolong the wait.
void CLog::WaitForOutputCalls()
{
    // A call counted in the previous half may still hold the old listener; calls that start
    // from now on read the new one.
    const std::uint32_t previous = mOutputEpoch.fetch_add(1, std::memory_order_seq_cst) & 1u;
    while (mOutputCalls[previous].load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

// Must not be called from OnLogLine: the wait would include that very call and not end.
CLog::Output* CLog::SetOutput(Output* output)
{
    const std::lock_guard<std::mutex> lock(mOutputReplaceMutex);
    Output* previous = mOutput.exchange(output, std::memory_order_seq_cst);
    WaitForOutputCalls();
    return previous;
}

void CLog::RemoveOutput(Output* output, Output* replacement)
{
    const std::lock_guard<std::mutex> lock(mOutputReplaceMutex);
    Output* expected = output;
    // Swaps only if output is still current: with A already replaced by B, removing A leaves B in
    // place and skips the wait.
    if (mOutput.compare_exchange_strong(expected, replacement, std::memory_order_seq_cst))
        WaitForOutputCalls();
}

std::string CLog::FormatLine(const char* category, int level,
                             const std::ostringstream& message) const
{
    const std::int64_t elapsed = (GetSystemTimeTicks() - mStartTicks) / 10000;
    return ComposeLine(static_cast<std::int32_t>(elapsed), GetCurrentThreadId(), category, level,
                       message.str());
}

std::string CLog::ComposeLine(std::int32_t elapsedMs, std::uint32_t threadId, const char* category,
                              int level, const std::string& message)
{
    // Clamps to the table: -3 becomes "debug" and 9 becomes "assert".
    const int nameIndex = level < 0 ? 0 : (level >= kNbLevels ? kNbLevels - 1 : level);
    std::ostringstream line;
    line.setf(std::ios::left, std::ios::adjustfield);
    // setw pads but never cuts, so a category longer than 15 characters shifts the columns after
    // it.
    line << "[LOG] " << std::setw(6) << elapsedMs << " | " << std::setw(5) << threadId << " | "
         << std::setw(15) << Text(category) << " | " << std::setw(6) << kLevelNames[nameIndex]
         << " | " << message << std::endl;
    return line.str();
}

}  // namespace Meridane
