#pragma once
// CLog: the module's logging facility, reached through CSingleton<CLog>::GetInstance().
//
//   CSingleton<CLog>::GetInstance()->Log(kLogPreset, 2, "loaded ", count, " presets");
//
// A message has a category (a short lower-case word, compared byte by byte; the product's
// categories are the constants of LogCategories.h), a level 0..6 (debug, info, notice,
// warning, error, except, assert; callers log at 0..4) and any number of
// values streamed one after the other, without separators, into its text. Each category has a
// threshold; a message below it is dropped before any value is formatted. A category that no
// configuration names gets threshold 3 (warning) on first use. An accepted message becomes one
// line:
//   "[LOG] " ms(width 6) " | " thread id(width 5) " | " category(width 15) " | "
//   level name(width 6) " | " message "\n"
// with fields padded on the right and never cut. Lines go to the log's sink (LogSink: the
// console, the log's own file, or both; in the AAX wrapper through the rings of CLogBuffers
// first) and to the registered on-screen listener. The log's own status lines ("#### Log
// engine initialization.", the configuration it reads, the user count) go the same way.
//
// Where lines go by default is the module's choice (SetModuleOutput): a program, which owns its
// standard output, writes to the console (the default); a plug-in, which shares its process
// and its standard output with the host, writes to a file of its own in the user's data folder,
// "<data>/Meridane/<product>/<product>.log" (size-bounded, made at the first line written).
// The environment variable TARNIX_LOG_OUTPUT overrides that choice: "console" for standard
// output, any other text for a file of that path. "log.conf" comes last: "OutputFile" names a
// file that the log writes itself, instead of the console (std::cout is never redirected), and
// "Console 1" (or 0) turns standard output on (or off). The count of live log users (FirstCtorLastDtor) applies
// "log.conf" for the first user and destroys the log when the last user goes.
//
// Threads: any thread may log. The threshold map is guarded (readers share its lock, the first
// use of a category and a new configuration take it exclusively), so a configuration applied
// while other threads log is safe. A message below its threshold costs that shared lock and one
// lookup, nothing more; the audio thread logs nothing else.

#include "basictools/CSingleton.h"
#include "basictools/log/CLogBuffers.h"
#include "basictools/log/LogCategories.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Meridane {

// The environment variable that chooses where a module's lines go (see above).
constexpr const char* kLogOutputEnv = "TARNIX_LOG_OUTPUT";

class CLog : public CLogBuffers, public CSingleton<CLog>
{
public:
    static constexpr int kDebug = 0;
    static constexpr int kInfo = 1;
    static constexpr int kNotice = 2;
    static constexpr int kWarning = 3;
    static constexpr int kError = 4;
    static constexpr int kExcept = 5;
    static constexpr int kAssert = 6;
    static constexpr int kNbLevels = 7;
    static constexpr int kDefaultThreshold = kWarning;

    // "debug" ... "assert", indexed by level.
    static const char* const kLevelNames[kNbLevels];

    // Where a module's lines go unless TARNIX_LOG_OUTPUT or "log.conf" say otherwise.
    enum class ModuleOutput
    {
        kConsole,  // standard output: a program that owns its process
        kOwnFile,  // the module's own file in the user's data folder: a plug-in
    };
    // Any thread, best before the first line is logged; the current log (if any) follows at
    // once. A plug-in library sets kOwnFile while it loads (MERIDANE_DEFINE_PLUGIN_EXPORTS).
    static void SetModuleOutput(ModuleOutput output);
    static ModuleOutput GetModuleOutput();
    // The module's own file: the user's application-data folder + "/Meridane/" + the product
    // name (the module's file name without "lib" and extension) + "/" + that name + ".log".
    // Empty when the data folder is unknown.
    static std::string GetModuleLogFilePath();

    // The on-screen log view. OnLogLine runs on the logging thread with the complete line
    // (ending in a line feed). The view registers itself with SetOutput (or a ScopedOutput) and
    // takes itself out again before it goes; at most one listener is registered.
    class Output
    {
    public:
        virtual void OnLogLine(const std::string& line) = 0;

    protected:
        ~Output() = default;
    };

    // Registers `output` as the listener for as long as the guard lives, then puts back the
    // listener it replaced. The guard must end before the log does (before the last log user
    // leaves, FirstCtorLastDtor below).
    class ScopedOutput
    {
    public:
        explicit ScopedOutput(Output& output);
        ~ScopedOutput();
        ScopedOutput(const ScopedOutput&) = delete;
        ScopedOutput& operator=(const ScopedOutput&) = delete;

    private:
        CLog* mLog;
        Output* mPrevious;
    };

    ~CLog() override;

    // True when `level` reaches the category's threshold; a category met for the first time is
    // entered with threshold 3.
    bool IsEnabled(const std::string& category, int level);

    // The category's threshold without entering it; false when the category has none.
    bool FindThreshold(const std::string& category, int& threshold) const;

    template <typename... Args>
    void Log(const char* category, int level, const Args&... args)
    {
        if (!Accepts(category, level))
            return;
        std::ostringstream message;
        StreamArgs(message, args...);
        Write(category, level, message);
    }

    // A failed assertion logs (through Log, so subject to the threshold) at level 4:
    //   "assert fail  => " expression "\n" "at file : " file " +" line "\n" further values
    // then stops the flush thread and throws std::logic_error(expression), unless the category's
    // threshold is 6 ("assert"), in which case it returns.
    template <typename... Args>
    void Assert(bool condition, const char* expression, int line, const char* file,
                const char* category, const Args&... args)
    {
        if (condition)
            return;
        Log(category, kError, "assert fail  => ", Text(expression), "\n", "at file : ", Text(file),
            " +", line, "\n", args...);
        StopThread();
        if (Accepts(category, kExcept))
            throw std::logic_error(Text(expression));
    }

    template <typename First, typename... Rest>
    static void StreamArgs(std::ostream& out, const First& first, const Rest&... rest)
    {
        out << first;
        StreamArgs(out, rest...);
    }
    static void StreamArgs(std::ostream&) {}

    // Formats one accepted message and emits it.
    void Write(const char* category, int level, const std::ostringstream& message);

    // The line for a message logged now by the calling thread.
    std::string FormatLine(const char* category, int level,
                           const std::ostringstream& message) const;

    // The line for the given elapsed time and thread. A level outside 0..6 is named after the
    // nearest valid level.
    static std::string ComposeLine(std::int32_t elapsedMs, std::uint32_t threadId,
                                   const char* category, int level, const std::string& message);

    // Applies the "log.conf" file at `path` (see ApplyConfigFile).
    void LoadConfigFile(const std::string& path);

    // Forgets every threshold and the output settings of an earlier configuration (the
    // module's default output is back), reads the file's settings (thresholds, "OutputFile",
    // "ExtendedFilename", "DebugAllFlag", "Console"; the first line naming a category wins),
    // lets a non-empty `outputFileOverride` replace the output file, and writes the log into
    // that file from then on when it opens (its first line "#### Stdout redirected to file "
    // and the name; std::cout itself is left alone). A bare file name lands on the desktop;
    // with "ExtendedFilename" on (the default) the log's start time is appended
    // ("_2016_Jun__3_14-05-09").
    void ApplyConfigFile(const std::string& path, const std::string& outputFileOverride);

    // The level of a name of kLevelNames (exact, case-sensitive); otherwise prints
    // "Log level <name> not existing." and returns 4.
    static int GetLevelFromName(const std::string& name);

    // The output file's time suffix made from a C library ctime text
    // ("Fri Jun  3 14:05:09 2016\n" gives "_2016_Jun__3_14-05-09").
    static std::string TimeSuffixFromCTime(const std::string& ctimeText);

    // The AAX wrapper's output: lines go through the rings (cut to 9999 characters), and a
    // category without a threshold is neither logged nor entered. Off by default.
    void SetRingOutput(bool enabled) { mRingOutput = enabled; }

    // Registers `output` as the on-screen listener (nullptr: none) and returns the one it
    // replaces. A line being written meanwhile goes to either of the two; once SetOutput
    // returns, no log call is inside the replaced listener any more (it waits for those that
    // were, which the logging threads never do), so the listener may go. Any thread, but never
    // from inside OnLogLine.
    Output* SetOutput(Output* output);
    // Takes `output` out, putting `replacement` in its place, when it is the registered
    // listener (another one stays), and waits as SetOutput does. Same threads as SetOutput.
    void RemoveOutput(Output* output, Output* replacement = nullptr);

private:
    friend class CSingleton<CLog>;
    using LevelMap = std::map<std::string, int, std::less<>>;

    CLog();

    static const char* Text(const char* text) { return text != nullptr ? text : ""; }
    bool Accepts(const char* category, int level);
    void ParseConfig(const std::string& path, LevelMap& levels);
    // The module's output, or the one TARNIX_LOG_OUTPUT names.
    void ApplyDefaultOutput();
    void OpenOutputFile();

    static inline std::atomic<int> sModuleOutput{static_cast<int>(ModuleOutput::kConsole)};

    mutable std::shared_mutex mLevelsMutex;
    LevelMap mLevels;
    std::string mOutputFile;
    bool mExtendedFilename = true;
    int mConsole = -1;  // "Console" of the configuration: -1 not given, 0 off, 1 on
    std::int64_t mStartTicks = 0;
    std::atomic<bool> mRingOutput{false};
    std::atomic<Output*> mOutput{nullptr};  // the on-screen listener
    // The log calls inside the listener, counted in two halves by the parity of the epoch that
    // SetOutput and RemoveOutput advance: a replacement waits only for the half that was current
    // before it, so it ends even while other threads keep logging.
    std::atomic<std::uint32_t> mOutputEpoch{0};
    std::atomic<std::uint32_t> mOutputCalls[2] = {};
    std::mutex mOutputReplaceMutex;  // one replacement at a time; never taken by a logging thread

    void CallOutput(const std::string& line);
    void WaitForOutputCalls();
};

inline CLog::ScopedOutput::ScopedOutput(Output& output)
    : mLog(CSingleton<CLog>::GetInstance()), mPrevious(mLog->SetOutput(&output))
{
}

inline CLog::ScopedOutput::~ScopedOutput()
{
    mLog->SetOutput(mPrevious);
}

// The count of live log users of the module: in the plug-in every processor and controller,
// in the host program its application object. Each user calls FirstCtor when it starts and
// LastDtor when it ends, from any thread. The first user applies "log.conf" (found through
// Meridane::Resources; its absence, the usual case, is logged at info level); the last one
// stops the flush thread and destroys the log. Users need not stop the flush thread
// themselves; when one of several users does, its release starts the thread again for the
// others.
class FirstCtorLastDtor
{
public:
    // Registers a user; prints "FirstCtor " and the new count.
    static void FirstCtor();

    // The current count.
    static int GetId();

    // Releases a user; prints the label, a blank and the new count; the last user also prints
    // " KILL" and destroys the log. A release without a registered user is reported and
    // ignored, so the count never goes below 0.
    static void LastDtor(const std::string& label);

private:
    static int sCount;
    static std::mutex sMutex;
};

}  // namespace Meridane
