#include "basictools/log/CLogBuffers.h"

#include "LogTestSupport.h"
#include "basictools/platform/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using Meridane::CLogBuffers;
using TarnixTest::CountOf;
using TarnixTest::CoutCapture;

namespace {

// Rings without the flush thread, so each pass happens exactly when the test asks for it.
class Rings : public CLogBuffers
{
public:
    void Put(const std::string& text) { CopyIntoRing(text.data(), static_cast<int>(text.size())); }
};

const std::string kOverrun = " [WRITE] Writing too fast, no time to read ! Msg: ";
const std::string kTooMany =
    "WARNING : TOO MANY THREADS ARE WORKING TOGETHER- LOG CAN BE CORRUPTED.\n";

}  // namespace

TEST(CLogBuffers, FlushPrintsExactlyTheUnreadTextAcrossTheRingEnd)
{
    const std::string a(6000, 'a'), b(4000, 'b'), c(50, 'c'), d(3000, 'd'), e(2000, 'e');
    struct Step
    {
        std::vector<std::string> writes;
        std::string flushed;
    };
    const Step steps[] = {
        {{a}, a},
        // b ends exactly at the ring's end; c starts again at offset 0.
        {{b, c}, b + c},
        {{}, ""},
        // e wraps around the end and still leaves in one piece.
        {{d, e}, d + e},
    };
    Rings rings;
    CoutCapture capture;
    for (const Step& step : steps)
    {
        capture.Clear();
        for (const std::string& text : step.writes)
            rings.Put(text);
        rings.FlushRings();
        EXPECT_EQ(capture.Text(), step.flushed);
    }
}

TEST(CLogBuffers, TextThatWouldFillTheRingIsPrintedAtOnceAndUnreadTextSurvives)
{
    Rings rings;
    CoutCapture capture;
    rings.Put(std::string(6000, 'a'));
    rings.FlushRings();

    // Unread text of 5000 bytes plus a new 5000 would end exactly at the read position.
    const std::string first(5000, 'f'), second(5000, 's');
    capture.Clear();
    rings.Put(first);
    rings.Put(second);
    EXPECT_EQ(capture.Text(), kOverrun + second + "\n");

    capture.Clear();
    rings.FlushRings();
    EXPECT_EQ(capture.Text(), first);

    // One byte always stays free: 9999 bytes fit into an empty ring, one more does not.
    const std::string full(9999, 'x');
    capture.Clear();
    rings.Put(full);
    rings.Put("y");
    rings.FlushRings();
    EXPECT_EQ(capture.Text(), kOverrun + "y\n" + full);
}

TEST(CLogBuffers, TwentyFirstWritingThreadGetsTheWarningEveryTime)
{
    Rings rings;
    CoutCapture capture;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> holders;
    std::vector<std::promise<void>> written(CLogBuffers::kNbRings);
    for (int i = 0; i < CLogBuffers::kNbRings; ++i)
        holders.emplace_back([&rings, &written, released, i] {
            rings.Put("h");
            written[static_cast<std::size_t>(i)].set_value();
            released.wait();  // stays alive so that its thread id cannot be reused
        });
    for (std::promise<void>& done : written)
        done.get_future().wait();
    capture.Clear();

    std::thread late([&rings] {
        rings.Put("late1");
        rings.Put("late2");
    });
    late.join();
    release.set_value();
    for (std::thread& holder : holders)
        holder.join();

    EXPECT_EQ(capture.Text(), kTooMany + "late1\n" + kTooMany + "late2\n");
    capture.Clear();
    rings.FlushRings();
    EXPECT_EQ(capture.Text(), std::string(CLogBuffers::kNbRings, 'h'));
}

TEST(CLogBuffers, ThreadStartAndStopAnnounceThemselvesOnceAndDrainTheRings)
{
    CoutCapture capture;
    {
        CLogBuffers buffers;
        const std::string path = buffers.GetModulePath();
        EXPECT_EQ(path, Meridane::GetDyLibFullPath());

        buffers.StartThread();
        buffers.StartThread();
        buffers.WriteToRing("first\n", 6);
        // A flush pass may fall between two writes, and the stop notice may then come before
        // the second text's last flush: wait for that pass, so the order checked below is the
        // one every run gets.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (capture.Text().find("first\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        buffers.WriteToRing("second\n", 7);
        buffers.StopThread();
        buffers.StopThread();

        // Each text once, in the order written, and all of it before the thread's last word.
        const std::string text = capture.Text();
        EXPECT_EQ(CountOf(text, "LOG - START THREAD " + path + "\n"), 1);
        EXPECT_EQ(CountOf(text, "LOG - STOP THREAD asked " + path + "\n"), 1);
        EXPECT_EQ(CountOf(text, "LOG FLUSH DONE " + path + "\n"), 1);
        EXPECT_EQ(CountOf(text, "first\n"), 1);
        EXPECT_EQ(CountOf(text, "second\n"), 1);
        EXPECT_LT(text.find("first\n"), text.find("second\n"));
        EXPECT_LT(text.find("second\n"), text.find("LOG FLUSH DONE "));

        // After a stop the next ring write starts the thread again.
        capture.Clear();
        buffers.WriteToRing("third\n", 6);
        EXPECT_EQ(capture.Text().rfind("LOG - START THREAD ", 0), 0u);
    }
    EXPECT_NE(capture.Text().find("third\n"), std::string::npos);
    EXPECT_EQ(CountOf(capture.Text(), "LOG FLUSH DONE "), 1);
}
