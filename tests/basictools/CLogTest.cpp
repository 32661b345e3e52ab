/*
 * Exercises the log engine: the layout of a line, the thresholds of the categories, the listener,
 * failed assertions, configuration files and output through the rings. Levels run from 0 (debug)
 * to 6 (assert), and a line is written when its level reaches its category's threshold. The
 * fixture resets the singletons around each test, so a threshold or output mode set in one does
 * not reach the next. Where a test compares the whole captured text, the capture starts after the
 * log exists or is cleared, because creating the log prints too.
 */
#include "basictools/log/CLog.h"

#include "LogTestSupport.h"
#include "basictools/platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

using Meridane::CLog;
using Meridane::CSingleton;
using TarnixTest::CountOf;
using TarnixTest::CoutCapture;

namespace {

class CLogTest : public ::testing::Test
{
protected:
    void SetUp() override { TarnixTest::ResetFoundationSingletons(); }
    // Runs before the members are destroyed, so the log is reset while mFolder still exists.
    void TearDown() override { TarnixTest::ResetFoundationSingletons(); }

    // Applies a configuration text through a temporary log.conf.
    void Configure(const std::string& text)
    {
        TarnixTest::WriteFile(mFolder / "log.conf", text);
        // GetInstance creates the log if nothing has used it yet, and loading may print as well,
        // so callers clear their capture after this.
        CSingleton<CLog>::GetInstance()->LoadConfigFile(mFolder / "log.conf");
    }

    TarnixTest::TempFolder mFolder;
};

}  // namespace

TEST(CLogLine, FieldsArePaddedOnTheRightAndNeverCut)
{
    struct Case
    {
        int elapsed;
        unsigned thread;
        const char* category;
        int level;
        const char* message;
        const char* line;
    };
    // The columns are 6, 5, 15 and 6 wide, with a space before each bar. 1520 gets two spaces of
    // padding; 1234567 and "warning" are too long for their columns and push the rest of the line
    // to the right.
    const Case cases[] = {
        {1520, 7344, "gui", 4, "M", "[LOG] 1520   | 7344  | gui             | error  | M\n"},
        {0, 12, "gui", 1, "x", "[LOG] 0      | 12    | gui             | info   | x\n"},
        {1234567, 1234567, "audio_engine_15", 3, "",
         "[LOG] 1234567 | 1234567 | audio_engine_15 | warning | \n"},
        {5, 1, "a_category_too_long", 0, "m",
         "[LOG] 5      | 1     | a_category_too_long | debug  | m\n"},
        {5, 1, "c", 2, "m", "[LOG] 5      | 1     | c               | notice | m\n"},
        {5, 1, "c", 5, "m", "[LOG] 5      | 1     | c               | except | m\n"},
        {5, 1, "c", 6, "m", "[LOG] 5      | 1     | c               | assert | m\n"},
        // A level outside 0..6 is named after the nearest valid one instead of reading past the table.
        {5, 1, "c", 9, "m", "[LOG] 5      | 1     | c               | assert | m\n"},
        {5, 1, "c", -2, "m", "[LOG] 5      | 1     | c               | debug  | m\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLog::ComposeLine(c.elapsed, c.thread, c.category, c.level, c.message), c.line);
}

TEST_F(CLogTest, LogStreamsValuesWithoutSeparatorsIntoOneLine)
{
    CLog* log = CSingleton<CLog>::GetInstance();
    // Made after GetInstance, so the start-up text stays out and the pattern below can be matched
    // against the whole capture.
    CoutCapture capture;
    int value = 0;
    log->Log("gui", 4, "a", 1, 'b');
    // true comes out as 1 and a third as 0.333333, the six digits a stream gives by default. The
    // spaces in the line are the ones passed as arguments.
    log->Log("gui", 3, true, " ", 1.0 / 3.0, " ", std::string("s"), " ", -7L);
    log->Log("gui", 3, &value);
    // A call without values still writes a line, with an empty message.
    log->Log("gui", 3);

    const std::string id = std::to_string(Meridane::GetCurrentThreadId());
    // The log runs on the calling thread here, so its id is known. The 13 spaces after "gui" are
    // 12 of padding to 15 and the one before the bar.
    const std::string prefix = R"(\[LOG\] \d+ *\| )" + id + " *" + R"(\| gui {13}\| )";
    const std::regex expected(prefix + R"(error  \| a1b\n)" + prefix +
                              R"(warning \| 1 0\.333333 s -7\n)" + prefix +
                              R"(warning \| 0x[0-9a-f]+\n)" + prefix + R"(warning \| \n)");
    EXPECT_TRUE(std::regex_match(capture.Text(), expected)) << capture.Text();
}

TEST_F(CLogTest, UnknownCategoryShowsWarningsAndUpAndIsEnteredWithThreshold3)
{
    CLog* log = CSingleton<CLog>::GetInstance();
    int threshold = -1;
    // FindThreshold only looks a name up; it is IsEnabled below that enters it.
    EXPECT_FALSE(log->FindThreshold("fresh", threshold));
    const bool expected[CLog::kNbLevels] = {false, false, false, true, true, true, true};
    for (int level = 0; level < CLog::kNbLevels; ++level)
        EXPECT_EQ(log->IsEnabled("fresh", level), expected[level]) << level;
    ASSERT_TRUE(log->FindThreshold("fresh", threshold));
    EXPECT_EQ(threshold, 3);

    CoutCapture capture;
    // Log gives a new name the same threshold 3: level 2 is dropped, level 3 is written.
    log->Log("other", 2, "dropped");
    log->Log("other", 3, "kept");
    EXPECT_EQ(CountOf(capture.Text(), "[LOG]"), 1);
    EXPECT_NE(capture.Text().find("kept"), std::string::npos);
}

TEST_F(CLogTest, ListenerReceivesEachWrittenLine)
{
    struct Listener : CLog::Output
    {
        void OnLogLine(const std::string& line) override { mLines.push_back(line); }
        std::vector<std::string> mLines;
    } listener;
    CLog* log = CSingleton<CLog>::GetInstance();
    CoutCapture capture;
    {
        CLog::ScopedOutput registration(listener);
        log->Log("gui", 4, "shown");
        // Level 0 is below the threshold 3 of a category not seen before, so the listener must not
        // get this line either.
        log->Log("gui", 0, "hidden");
    }
    // Taken before the last call, so it holds just the line the listener got. Comparing the two
    // shows that the listener receives the printed text unchanged, line feed included.
    const std::string written = capture.Text();
    log->Log("gui", 4, "after the listener left");
    ASSERT_EQ(listener.mLines.size(), 1u);
    EXPECT_EQ(listener.mLines[0], written);
}

TEST_F(CLogTest, NestedListenerGuardsGiveBackTheListenerTheyReplaced)
{
    struct Listener : CLog::Output
    {
        void OnLogLine(const std::string& line) override { mText += line; }
        std::string mText;
    } outer, inner;
    CLog* log = CSingleton<CLog>::GetInstance();
    CoutCapture capture;
    {
        CLog::ScopedOutput outerRegistration(outer);
        log->Log("gui", 4, "one");
        {
            // The inner guard takes the place of the outer listener rather than joining it: "two"
            // must reach inner alone, and "three" outer again.
            CLog::ScopedOutput innerRegistration(inner);
            log->Log("gui", 4, "two");
        }
        log->Log("gui", 4, "three");
    }
    log->Log("gui", 4, "four");
    EXPECT_NE(outer.mText.find("one"), std::string::npos);
    EXPECT_EQ(outer.mText.find("two"), std::string::npos);
    EXPECT_NE(outer.mText.find("three"), std::string::npos);
    EXPECT_EQ(outer.mText.find("four"), std::string::npos);
    EXPECT_NE(inner.mText.find("two"), std::string::npos);
    EXPECT_EQ(inner.mText.find("three"), std::string::npos);
    // SetOutput returns the listener it replaces, so null shows that the outer guard put back the
    // state it found.
    EXPECT_EQ(log->SetOutput(nullptr), nullptr);
}

TEST_F(CLogTest, FailedAssertionLogsStopsTheFlushThreadAndThrows)
{
    CLog* log = CSingleton<CLog>::GetInstance();
    CoutCapture capture;
    EXPECT_NO_THROW(log->Assert(true, "x > 0", 42, "File.cpp", "internal", "never"));
    EXPECT_EQ(capture.Text(), "");

    try
    {
        log->Assert(false, "x > 0", 42, "Params/ParamValue", "internal", "out of range CC");
        FAIL() << "a failed assertion must throw";
    }
    catch (const std::logic_error& error)
    {
        // The exception carries only the condition; file, line and message go to the log.
        EXPECT_STREQ(error.what(), "x > 0");
    }
    const std::string text = capture.Text();
    EXPECT_NE(
        text.find(
            "| internal        | error  | assert fail  => x > 0\nat file : Params/ParamValue +42\n"
            "out of range CC\n"),
        std::string::npos)
        << text;
    // The error line has to come before the stop, so that it is out when the exception leaves.
    EXPECT_LT(text.find("assert fail"), text.find("LOG - STOP THREAD asked "));
    EXPECT_NE(text.find("LOG FLUSH DONE "), std::string::npos);
    // The log stays usable.
    log->Log("internal", 4, "after");
    EXPECT_NE(capture.Text().find("after"), std::string::npos);
}

TEST_F(CLogTest, AssertionInACategoryAtThresholdAssertReturns)
{
    CoutCapture capture;
    Configure("internal assert\n");
    CLog* log = CSingleton<CLog>::GetInstance();
    capture.Clear();
    // Threshold 6 also turns the exception off: the same failed condition throws in the test
    // above, where the category has no configured threshold.
    EXPECT_NO_THROW(log->Assert(false, "false", 7, "File.cpp", "internal"));
    // The error line is below the category's threshold; the flush thread is stopped all the same.
    EXPECT_EQ(capture.Text().find("assert fail"), std::string::npos);
    EXPECT_NE(capture.Text().find("LOG FLUSH DONE "), std::string::npos);
}

TEST_F(CLogTest, ConcurrentFirstUseCreatesOneInstance)
{
    CoutCapture capture;
    std::atomic<bool> go{false};
    // Each thread writes its own slot and the slots are read after the joins, so they need no
    // lock.
    CLog* seen[4] = {};
    std::vector<std::thread> threads;
    for (CLog*& slot : seen)
        threads.emplace_back([&go, &slot] {
            // Holds the threads back until all are started; otherwise the first could create the
            // log before the others ask for it.
            while (!go)
                std::this_thread::yield();
            slot = CSingleton<CLog>::GetInstance();
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (CLog* log : seen)
        EXPECT_EQ(log, seen[0]);
    // A second instance that was made and then dropped would leave equal pointers but print this
    // text twice.
    EXPECT_EQ(CountOf(capture.Text(), "#### Log engine initialization."), 1);
}

TEST_F(CLogTest, ConfigurationAppliedWhileOtherThreadsLogIsSafe)
{
    TarnixTest::WriteFile(mFolder / "log.conf", "gui debug\nmidi error\n");
    CLog* log = CSingleton<CLog>::GetInstance();
    CoutCapture capture;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([log, t, &stop] {
            // IsEnabled enters names it does not know, so the threads change the table during the
            // reloads. The remainder by 50 limits them to 200 names in all.
            for (int i = 0; !stop; ++i)
                log->IsEnabled("cat" + std::to_string(t) + "_" + std::to_string(i % 50), 0);
        });
    for (int i = 0; i < 200; ++i)
        log->LoadConfigFile(mFolder / "log.conf");
    stop = true;
    for (std::thread& thread : threads)
        thread.join();

    int threshold = -1;
    // The configured thresholds must survive the names entered around them: debug is 0, error is
    // 4.
    ASSERT_TRUE(log->FindThreshold("gui", threshold));
    EXPECT_EQ(threshold, 0);
    ASSERT_TRUE(log->FindThreshold("midi", threshold));
    EXPECT_EQ(threshold, 4);
}

TEST_F(CLogTest, RingOutputLogsOnlyConfiguredCategoriesThroughTheRings)
{
    CoutCapture capture;
    Configure("gui debug\n");
    CLog* log = CSingleton<CLog>::GetInstance();
    log->SetRingOutput(true);
    capture.Clear();
    // In direct output an unknown category would show this level 4 line; with the rings it is
    // dropped and the name is not entered.
    log->Log("absent", 4, "not logged");
    log->Log("gui", 0, std::string(20000, 'x'));
    // Stopping drains the ring, so the next line finds it empty and starts the thread again.
    log->StopThread();
    log->Log("gui", 0, "through the ring");
    log->StopThread();

    const std::string text = capture.Text();
    int threshold = 0;
    EXPECT_FALSE(log->FindThreshold("absent", threshold));
    EXPECT_EQ(text.find("not logged"), std::string::npos);
    EXPECT_LT(text.find("through the ring"), text.rfind("LOG FLUSH DONE "));
    // A line longer than a ring's capacity is cut (losing its line feed) instead of overrunning.
    const std::string::size_type run = text.find(std::string(100, 'x'));
    // A run of 100 cannot be mistaken for a stray x elsewhere in the output.
    ASSERT_NE(run, std::string::npos);
    // 9999 bytes are the most an empty ring takes. They are counted from the line's "[LOG]", so
    // the fields before the message use up part of them.
    EXPECT_EQ(text.find_first_not_of('x', run) - text.rfind("[LOG]", run), 9999u);
    // The long line is cut to fit, not printed directly with the overrun notice.
    EXPECT_EQ(text.find(" [WRITE] Writing too fast"), std::string::npos);
}
