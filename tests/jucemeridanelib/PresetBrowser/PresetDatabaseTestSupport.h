#pragma once
// Helpers of the preset library tests: where the system's SQLite lies, a search that loads
// only it, raw look-ups on a database file, and a child process driven through its standard
// input and output (for the tests that need a second process on the same file).

#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/SqliteLibrary.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace TarnixTest {

// The system library only, by its loader name: no candidate files, no resources folder.
inline Meridane::JuceMeridaneLib::SqliteLibrarySearch SystemSqlite()
{
    Meridane::JuceMeridaneLib::SqliteLibrarySearch search;
    search.mSystemLibrary = Meridane::JuceMeridaneLib::kSqliteLibraryFileName;
    return search;
}

// One text of the first column of every row.
inline std::vector<std::string> QueryColumn(Meridane::JuceMeridaneLib::Database& database,
                                            const std::string& sql,
                                            const Meridane::JuceMeridaneLib::SqlParams& params = {})
{
    std::vector<std::string> rows;
    database.execute(
        sql, params,
        [](void* context, int count, char** values, char**) {
            static_cast<std::vector<std::string>*>(context)->push_back(
                count > 0 && values[0] != nullptr ? values[0] : "<null>");
            return 0;
        },
        &rows);
    return rows;
}

inline std::string QueryValue(Meridane::JuceMeridaneLib::Database& database, const std::string& sql,
                              const Meridane::JuceMeridaneLib::SqlParams& params = {})
{
    std::string value;
    database.ExecuteForValue(sql, params, value);
    return value;
}

// A program started with pipes on its standard input and output; killed if still running when
// the object goes.
class ChildProcess
{
public:
    explicit ChildProcess(const std::vector<std::string>& arguments)
    {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        mInput = input[1];
        mOutput = output[0];
    }
    ~ChildProcess()
    {
        if (mInput >= 0)
            ::close(mInput);
        if (mPid > 0 && !mReaped)
        {
            ::kill(mPid, SIGKILL);
            int status = 0;
            ::waitpid(mPid, &status, 0);
        }
        if (mOutput >= 0)
            ::close(mOutput);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return mPid > 0; }

    // The first line of output that begins with `prefix` (other lines are skipped); empty
    // after 20 s or at the end of the output.
    std::string ReadLineStartingWith(const std::string& prefix)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;)
        {
            const auto end = mBuffered.find('\n');
            if (end != std::string::npos)
            {
                const std::string line = mBuffered.substr(0, end);
                mBuffered.erase(0, end + 1);
                if (line.compare(0, prefix.size(), prefix) == 0)
                    return line;
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd descriptor{mOutput, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char chunk[512];
            const ssize_t count = ::read(mOutput, chunk, sizeof(chunk));
            if (count <= 0)
                return {};
            mBuffered.append(chunk, static_cast<std::size_t>(count));
        }
    }

    void WriteLine(const std::string& line)
    {
        const std::string text = line + "\n";
        (void)!::write(mInput, text.data(), text.size());
    }

    // The exit code, or -1 when the process did not exit normally.
    int Wait()
    {
        int status = 0;
        if (mPid <= 0 || ::waitpid(mPid, &status, 0) != mPid)
            return -1;
        mReaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t mPid = -1;
    int mInput = -1;
    int mOutput = -1;
    bool mReaped = false;
    std::string mBuffered;
};

}  // namespace TarnixTest
