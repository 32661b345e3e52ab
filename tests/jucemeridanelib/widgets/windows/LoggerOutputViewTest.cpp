// The log view: lines coloured by the level they name, the queue from the logging threads that
// never makes a writer wait (four writers while the message thread is busy), each thread's
// lines in order, the capped document, and a view that goes while threads keep logging.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/windows/LogLineQueue.h"
#include "jucemeridanelib/widgets/windows/LoggerOutputView.h"

#include <atomic>
#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using Meridane::CLog;
using Meridane::CSingleton;
using Meridane::JuceMeridaneLib::LoggerOutputView;
using Meridane::JuceMeridaneLib::LogLineQueue;
using namespace TarnixTest;

// The token types of the lines of a document, in order.
std::vector<int> TokenTypes(const std::string& text)
{
    juce::CodeDocument document;
    document.replaceAllContent(juce::String::fromUTF8(text.c_str()));
    LoggerOutputView::CodeTok tokeniser;
    juce::CodeDocument::Iterator source(document);
    std::vector<int> types;
    while (source.getPosition() < document.getNumCharacters())
        types.push_back(tokeniser.readNextToken(source));
    return types;
}

TEST(LoggerOutputViewTokens, EachLineTakesTheLastLevelNameItHolds)
{
    const std::string lines =
        "[LOG] 10 | 1 | gui | info   | Preset loaded\n"            // info
        "[LOG] 11 | 1 | gui | info   | the load failed: error\n"   // error after info: red
        "second line of the same message\n"                        // keeps error
        "\n"                                                       // keeps error
        "[LOG] 12 | 1 | gui | warning | file missing\n"            // warning
        "[LOG] 13 | 1 | gui | notice | an exception was thrown\n"  // except (in "exception")
        "[LOG] 14 | 1 | gui | assert | assert fail\n"              // assert
        "[LOG] 15 | 1 | gui | debug  | mouse\n";                   // debug
    EXPECT_EQ(TokenTypes(lines), (std::vector<int>{1, 4, 4, 4, 3, 5, 6, 0}));
    // A first line without a level name is blue, as debug.
    EXPECT_EQ(TokenTypes("no level here\n"), (std::vector<int>{0}));

    LoggerOutputView::CodeTok tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    ASSERT_EQ(scheme.types.size(), 7);
    const std::pair<const char*, juce::uint32> expected[] = {
        {"debug", 0xFF0000FFu},   {"info", 0xFF000000u},  {"notice", 0xFF000000u},
        {"warning", 0xFFFFA500u}, {"error", 0xFFFF0000u}, {"except", 0xFF800080u},
        {"assert", 0xFFFF0000u}};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(scheme.types[i].name, expected[i].first);
        EXPECT_EQ(scheme.types[i].colour.getARGB(), expected[i].second);
    }
}

TEST(LogLineQueueTest, LongLinesWholeFullQueueDropsAndCounts)
{
    LogLineQueue queue(64);
    EXPECT_EQ(queue.Capacity(), 64u);
    const std::string longLine(LogLineQueue::kSlotText * 3 + 7, 'x');
    EXPECT_TRUE(queue.Push("short\n"));
    EXPECT_TRUE(queue.Push(longLine));
    EXPECT_TRUE(queue.Push(""));
    std::vector<std::string> out;
    EXPECT_EQ(queue.Drain([&](std::string_view line) { out.emplace_back(line); }, 100), 3u);
    EXPECT_EQ(out, (std::vector<std::string>{"short\n", longLine, ""}));

    // A line longer than the most slots a line may take is cut there.
    const std::string huge(LogLineQueue::kSlotText * LogLineQueue::kMaxSlotsPerLine + 50, 'y');
    EXPECT_TRUE(queue.Push(huge));
    out.clear();
    queue.Drain([&](std::string_view line) { out.emplace_back(line); }, 100);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), LogLineQueue::kSlotText * LogLineQueue::kMaxSlotsPerLine);

    // Full: the writer drops its line at once and it is counted.
    int pushed = 0;
    while (queue.Push("line " + std::to_string(pushed)))
        ++pushed;
    EXPECT_EQ(pushed, 64);
    EXPECT_FALSE(queue.Push("one more"));
    EXPECT_EQ(queue.TakeDropped(), 2u);
    EXPECT_EQ(queue.TakeDropped(), 0u);
    // Drained in part, the freed slots take new lines.
    EXPECT_EQ(queue.Drain([](std::string_view) {}, 10), 10u);
    EXPECT_TRUE(queue.Push("after"));
}

class LoggerOutputViewTest : public UiSingletonsTest
{
protected:
    // "<thread> <number>" lines of the document, in document order, per thread.
    static std::map<int, std::vector<int>> LinesByThread(const std::string& text)
    {
        std::map<int, std::vector<int>> found;
        static const std::regex line("writer (\\d+) line (\\d+)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
             it != std::sregex_iterator(); ++it)
            found[std::stoi((*it)[1])].push_back(std::stoi((*it)[2]));
        return found;
    }
};

TEST_F(LoggerOutputViewTest, FourWritersNeverWaitForTheBusyMessageThread)
{
    constexpr int kWriters = 4;
    constexpr int kLines = 25000;
    LoggerOutputView view("Log", LoggerOutputView::kQueueSlots, 5000);
    view.setSize(600, 300);

    // The message thread is busy for the whole run: it drains nothing until every writer is
    // done. Writers that waited for it would never finish.
    std::atomic<int> finished{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&view, &finished, w] {
            for (int i = 0; i < kLines; ++i)
                view.OnLogLine("writer " + std::to_string(w) + " line " + std::to_string(i) +
                               " | info |\n");
            ++finished;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished < kWriters && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(finished, kWriters) << "a writer waited for the message thread";
    for (std::thread& writer : writers)
        writer.join();

    // The queue kept what it could hold; the rest is counted, said in the document, and each
    // thread's lines that made it are in order.
    view.DrainPendingLines();
    const std::string text = view.GetDocument().getAllContent().toStdString();
    const auto byThread = LinesByThread(text);
    std::size_t shown = 0;
    for (const auto& thread : byThread)
    {
        EXPECT_TRUE(std::is_sorted(thread.second.begin(), thread.second.end()));
        shown += thread.second.size();
    }
    EXPECT_EQ(shown + view.GetDroppedLines(), static_cast<std::size_t>(kWriters * kLines));
    EXPECT_GT(view.GetDroppedLines(), 0u);
    EXPECT_NE(text.find("-- " + std::to_string(view.GetDroppedLines()) + " log lines dropped --"),
              std::string::npos);
    EXPECT_LE(view.GetDocument().getNumLines(), 5000 + 1);
}

TEST_F(LoggerOutputViewTest, AReaderThatKeepsUpShowsEveryLineInOrderWithinTheCap)
{
    constexpr int kWriters = 4;
    constexpr int kLines = 25000;
    constexpr int kChunk = 500;
    LoggerOutputView view("Log", LoggerOutputView::kQueueSlots, 5000);
    // Each writer writes a chunk, then lets the message thread drain twice before the next, so
    // that the queue never fills: every line must then appear.
    std::atomic<int> drains{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kLines; ++i)
            {
                view.OnLogLine("writer " + std::to_string(w) + " line " + std::to_string(i) + "\n");
                if (i % kChunk == kChunk - 1)
                {
                    const int after = drains + 2;
                    while (drains < after)
                        std::this_thread::yield();
                }
            }
            ++finished;
        });
    // What each drain added is read before later drains push it out of the capped document.
    std::vector<std::vector<int>> seen(kWriters);
    int lines = 0;
    while (finished < kWriters || drains < 2)
    {
        view.DrainPendingLines();
        ++drains;
        lines = view.GetDocument().getNumLines();
        ASSERT_LE(lines, 5000 + 1);
        const std::string text = view.GetDocument().getAllContent().toStdString();
        for (const auto& thread : LinesByThread(text))
        {
            std::vector<int>& numbers = seen[static_cast<std::size_t>(thread.first)];
            for (int number : thread.second)
                if (numbers.empty() || number > numbers.back())
                    numbers.push_back(number);
        }
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(view.GetDroppedLines(), 0u);
    for (int w = 0; w < kWriters; ++w)
    {
        SCOPED_TRACE(w);
        const std::vector<int>& numbers = seen[static_cast<std::size_t>(w)];
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kLines));
        EXPECT_EQ(numbers.front(), 0);
        EXPECT_EQ(numbers.back(), kLines - 1);
    }
    // The oldest lines went: the document holds the cap, the last lines at its end.
    EXPECT_EQ(lines, 5000 + 1);
}

TEST_F(LoggerOutputViewTest, TheLogFeedsTheViewAndForgetsItWhenItGoes)
{
    ScopedLogConfig config("gui debug\n");
    CLog& log = *CSingleton<CLog>::GetInstance();
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int t = 0; t < 3; ++t)
        loggers.emplace_back([&log, &stop] {
            while (!stop)
                log.Log(Meridane::kLogGui, CLog::kInfo, "background line");
        });
    // Views come and go while the threads log: none may be called once it has gone.
    for (int round = 0; round < 20; ++round)
    {
        auto view = std::make_unique<LoggerOutputView>("Log");
        // The view's queue is bounded and the flood may fill it, which drops a line by design:
        // once drained, the queue has room for the round's line again.
        const std::string line = "round " + std::to_string(round) + " failed";
        bool shown = false;
        for (int attempt = 0; attempt < 50 && !shown; ++attempt)
        {
            view->DrainPendingLines();
            log.Log(Meridane::kLogGui, CLog::kError, line);
            view->DrainPendingLines();
            shown =
                view->GetDocument().getAllContent().toStdString().find(line) != std::string::npos;
        }
        EXPECT_TRUE(shown) << line;
        // The view's line is coloured as an error.
        const int lineIndex = [&] {
            for (int i = 0; i < view->GetDocument().getNumLines(); ++i)
                if (view->GetDocument().getLine(i).contains("failed"))
                    return i;
            return -1;
        }();
        // No ASSERT here: the logging threads must be stopped and joined whatever happens.
        EXPECT_GE(lineIndex, 0);
        if (lineIndex >= 0)
        {
            EXPECT_EQ(TokenTypes(view->GetDocument().getLine(lineIndex).toStdString()).front(),
                      CLog::kError);
        }
        view.reset();
    }
    stop = true;
    for (std::thread& logger : loggers)
        logger.join();
    EXPECT_EQ(log.SetOutput(nullptr), nullptr);
}

}  // namespace
