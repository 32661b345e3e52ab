/*
 * Checks how MultiThreadLoader::Load shares work between loader objects that are given the same
 * path. The first call for a path runs the LoadFile override; later calls return 1 after a success
 * or 3 after a failure without running it again. TestLoader takes the override's body from the
 * test and adds to a counter in the fixture, so a test can tell a real load from a remembered
 * result.
 */
#include "basictools/loader/MultiThreadLoader.h"

#include "basictools/CException.h"
#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using Meridane::CLog;
using Meridane::CSingleton;
using Meridane::MultiThreadLoader;
using TarnixTest::CountOf;
using TarnixTest::CoutCapture;

namespace {

// A loader whose LoadFile runs the given body and counts its calls per loader kind.
class TestLoader : public MultiThreadLoader
{
public:
    // Only a reference to the counter is kept, so the counter has to outlive the loader.
    TestLoader(std::atomic<int>& calls, std::function<int(const std::string&)> body)
        : mCalls(calls), mBody(std::move(body))
    {
    }

protected:
    int LoadFile() override
    {
        // Counts before running the body, so a body that throws is counted as well.
        ++mCalls;
        return mBody(mPath);
    }

private:
    std::atomic<int>& mCalls;
    std::function<int(const std::string&)> mBody;
};

class MultiThreadLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TarnixTest::ResetFoundationSingletons();
        // The tests search the output for lines of these two categories, so both are opened down
        // to debug.
        TarnixTest::WriteFile(mFolder / "log.conf", "description debug\ntiming debug\n");
        CSingleton<CLog>::GetInstance()->LoadConfigFile(mFolder / "log.conf");
    }
    // Resets again so that no later test inherits this log configuration.
    void TearDown() override { TarnixTest::ResetFoundationSingletons(); }

    // A path text no other test uses: the table of loaded paths lives for the process.
    std::string Path(const std::string& name) const { return mFolder / name; }

    TarnixTest::TempFolder mFolder;
    // Atomic because the concurrent test can reach it from eight threads.
    std::atomic<int> mCalls{0};
};

}  // namespace

TEST_F(MultiThreadLoaderTest, APathIsReadOnceAndLaterLoadsReturnOne)
{
    // No such file is created: the body returns 0 without opening anything, and the path still
    // counts as loaded.
    const std::string path = Path("a.xml");
    CoutCapture out;
    TestLoader first(mCalls, [](const std::string&) { return 0; });
    EXPECT_EQ(first.Load(path), 0);
    EXPECT_EQ(CountOf(out.Text(), "Read Content Structure with path " + path), 1);
    EXPECT_EQ(CountOf(out.Text(), "[XML] Time to read file : "), 1);
    EXPECT_NE(out.Text().find(" ms " + path + "\n"), std::string::npos);

    TestLoader second(mCalls, [](const std::string&) { return 0; });
    EXPECT_EQ(second.Load(path), 1);
    EXPECT_EQ(CountOf(out.Text(), "File already initialized " + path), 1);
    EXPECT_EQ(mCalls, 1);

    // The same file under another path text is another entry.
    EXPECT_EQ(second.Load(mFolder.Path() + "/./a.xml"), 0);
    EXPECT_EQ(mCalls, 2);
}

// A CException, a thrown value of another type and a returned 3 must all end as result 3, and a
// second Load must repeat it without calling the body.
TEST_F(MultiThreadLoaderTest, AFailedLoadStaysFailed)
{
    struct Case
    {
        const char* name;
        std::function<int(const std::string&)> body;
        std::string line;
    };
    // For a CException the logged line carries its text and location. For the thrown 42 there is
    // nothing to describe, so the line ends right after the path.
    const Case cases[] = {
        {"exception.xml",
         [](const std::string&) -> int {
             throw Meridane::CException("Node not enabled x", "Reader", 7);
         },
         "[XML] Error on parse file " + Path("exception.xml") +
             " : Node not enabled x(Reader::Line 7)"},
        {"other.xml", [](const std::string&) -> int { throw 42; },
         "[XML] Error on parse file " + Path("other.xml") + "\n"},
        {"result.xml", [](const std::string&) { return 3; }, ""},
    };
    for (const Case& c : cases)
    {
        CoutCapture out;
        // The counter runs on through the cases, so each one is measured from its own starting
        // value.
        const int callsBefore = mCalls;
        TestLoader loader(mCalls, c.body);
        EXPECT_EQ(loader.Load(Path(c.name)), 3) << c.name;
        EXPECT_NE(out.Text().find(c.line), std::string::npos) << c.name << "\n" << out.Text();
        EXPECT_EQ(loader.Load(Path(c.name)), 3) << c.name;
        EXPECT_EQ(mCalls, callsBefore + 1) << c.name;
        EXPECT_EQ(CountOf(out.Text(), "File failed to load before, not read again " + Path(c.name)),
                  1);
    }
}

TEST_F(MultiThreadLoaderTest, ConcurrentCallersLoadOnce)
{
    const std::string path = Path("shared.xml");
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    // Each thread writes only its own element, so the vector needs no lock; it must not be resized
    // while they run.
    std::vector<int> results(8, -1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            TestLoader loader(mCalls, [&](const std::string&) {
                // A second body entering before the first has left makes the count 2 and sets the
                // flag. The sleep below keeps the first one inside long enough for the other
                // threads to arrive.
                if (++inside > 1)
                    overlapped = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                --inside;
                return 0;
            });
            results[i] = loader.Load(path);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mCalls, 1);
    EXPECT_FALSE(overlapped);
    // Which thread loads first is not fixed, so the results are counted rather than checked by
    // position: one 0 and seven 1.
    EXPECT_EQ(std::count(results.begin(), results.end(), 0), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), 1), 7);
}

TEST_F(MultiThreadLoaderTest, ANestedLoadIsRefusedInsteadOfDeadlocking)
{
    // Neither a success nor a failure code, so a nested Load that never ran would be noticed.
    int inner = -1;
    TestLoader outer(mCalls, [&](const std::string&) {
        TestLoader nested(mCalls, [](const std::string&) { return 0; });
        inner = nested.Load(Path("inner.xml"));
        return 0;
    });
    EXPECT_EQ(outer.Load(Path("outer.xml")), 0);
    // The nested call gets 3 and its body is not run, which leaves the counter at 1, while the
    // outer load still succeeds.
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(mCalls, 1);
}
