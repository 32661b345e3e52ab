#include "basictools/log/LogSink.h"

#include "LogTestSupport.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Meridane::LogSink;
using TarnixTest::CoutCapture;
using TarnixTest::ReadFile;
using TarnixTest::WriteFile;

namespace fs = std::filesystem;

// A pending file is made with its folder by the first line only, and continues what an earlier
// run left; the console gets the same lines only while it is on.
TEST(LogSink, APendingFileAppearsWithTheFirstLineAndContinuesTheLastRun)
{
    TarnixTest::TempFolder folder;
    const std::string path = folder / "Meridane/Product/Product.log";
    LogSink sink;
    sink.SetConsole(false);
    sink.SetPendingFile(path);
    EXPECT_FALSE(fs::exists(folder / "Meridane")) << "nothing logged, nothing made";

    CoutCapture console;
    sink.Write("first\n");
    EXPECT_EQ(ReadFile(path), "first\n");
    EXPECT_EQ(console.Text(), "");

    LogSink next;  // another run
    next.SetConsole(true);
    next.SetPendingFile(path);
    next.Write("second\n");
    EXPECT_EQ(ReadFile(path), "first\nsecond\n");
    EXPECT_EQ(console.Text(), "second\n");

    // A file that cannot be opened keeps the one before.
    EXPECT_FALSE(next.OpenFile(folder / "no/such/folder/x.log"));
    EXPECT_EQ(next.GetFilePath(), path);
}

// A line the file cannot take (its disk full) does not stop the lines after the disk has room.
TEST(LogSink, TheFileTakesLinesAgainOnceItsDiskHasRoom)
{
    TarnixTest::TempFolder folder;
    const std::string path = folder / "full.log";
    LogSink sink;
    sink.SetConsole(false);
    ASSERT_TRUE(sink.OpenFile(path));
    sink.Write("first\n");

    // No file of the process may grow: the next line fails as on a full disk.
    std::uintmax_t sizeWhileFull = 0;
    {
        const TarnixTest::ScopedFileSizeLimit full(fs::file_size(path));
        ASSERT_TRUE(full.IsHeld());
        sink.Write("refused\n");
        sizeWhileFull = fs::file_size(path);
    }

    sink.Write("after\n");
    EXPECT_EQ(sizeWhileFull, 6u);
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.substr(0, 6), "first\n");
    EXPECT_EQ(text.substr(text.size() - 6), "after\n") << text;
}

// However much is logged, the file and its one older generation stay near the bound.
TEST(LogSink, TheFileIsBoundedAndKeepsOneOlderGeneration)
{
    TarnixTest::TempFolder folder;
    const std::string path = folder / "bounded.log";
    WriteFile(path, std::string(LogSink::kMaxFileBytes + 10, 'o') + "\n");  // an earlier run
    LogSink sink;
    sink.SetConsole(false);
    sink.SetPendingFile(path);
    const std::string line(99, 'x');
    for (std::uint64_t written = 0; written < 3 * LogSink::kMaxFileBytes; written += 100)
        sink.Write(line + "\n");
    sink.Write("last\n");
    EXPECT_LE(fs::file_size(path), LogSink::kMaxFileBytes);
    EXPECT_LE(fs::file_size(path + ".1"), LogSink::kMaxFileBytes);
    const std::string current = ReadFile(path);
    EXPECT_EQ(current.substr(current.size() - 5), "last\n");
    EXPECT_EQ(ReadFile(path + ".1").find('o'), std::string::npos) << "the earlier run is gone";
}

// Lines written by several threads at once, across rotations, each land whole.
TEST(LogSink, LinesOfSeveralThreadsStayWholeAcrossRotations)
{
    TarnixTest::TempFolder folder;
    const std::string path = folder / "threads.log";
    LogSink sink;
    sink.SetConsole(false);
    sink.SetPendingFile(path);
    const std::string body(200, '=');
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i)
                sink.Write("<" + std::to_string(t) + body + ">\n");
        });
    for (std::thread& writer : writers)
        writer.join();
    for (const std::string& file : {path, path + ".1"})
    {
        std::istringstream lines(ReadFile(file));
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count)
        {
            ASSERT_EQ(line.size(), body.size() + 3) << file << " line " << count;
            EXPECT_EQ(line.front(), '<');
            EXPECT_EQ(line.back(), '>');
        }
        EXPECT_GT(count, 0) << file;
    }
}
