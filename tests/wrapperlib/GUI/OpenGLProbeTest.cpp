// The driver probe's life: it runs once, on a thread of its own, and its findings are there
// once it is done. The probe of a real display is tested under the virtual display
// (OpenGLProbeDisplayTest.cpp).

#include "wrapperlib/Editor/OpenGLProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace Meridane::WrapperLib;

// The probe function blocks until the test releases it, so the "still running" check does not
// depend on timing.
TEST(OpenGLProbe, RunsOnceOnAThreadOfItsOwnAndTellsWhenItIsDone)
{
    // These locals are captured by reference and declared before the probe, so they are destroyed
    // after it.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> runs{0};
    std::thread::id probeThread;
    OpenGLProbe probe([&] {
        ++runs;
        probeThread = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a release that comes before the thread starts to wait: the flag is
        // already true and the notification is not needed.
        released.wait(lock, [&] { return release; });
        OpenGLProbe::Findings findings;
        findings.mContextMade = true;
        findings.mVersion = "4.6";
        findings.mRenderer = "Some GPU";
        return findings;
    });

    OpenGLProbe::Findings found;
    EXPECT_FALSE(probe.GetFindings(found)) << "not started";
    probe.Start();
    // The second Start comes while the first run is pending or blocked; the run count at the end
    // shows that it started nothing.
    probe.Start();
    EXPECT_FALSE(probe.GetFindings(found)) << "still running";
    {
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    // Polling stops after ten seconds, so a probe that never finishes fails the expectations below
    // instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!probe.GetFindings(found) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    EXPECT_TRUE(found.mContextMade);
    EXPECT_EQ("4.6", found.mVersion);
    EXPECT_EQ("Some GPU", found.mRenderer);
    // A Start after the findings are there must not run the probe again either, so the count stays
    // at 1.
    probe.Start();
    EXPECT_EQ(1, runs.load());
    EXPECT_NE(std::this_thread::get_id(), probeThread);
}

// An exception in the probe function still ends the probe: GetFindings comes to return true, with
// empty findings.
TEST(OpenGLProbe, AProbeThatThrowsFindsNothing)
{
    OpenGLProbe probe([]() -> OpenGLProbe::Findings { throw std::runtime_error("driver"); });
    probe.Start();
    OpenGLProbe::Findings found;
    // Set to true beforehand, so that false at the end proves GetFindings overwrote the caller's
    // findings.
    found.mContextMade = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!probe.GetFindings(found) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(found.mContextMade);
    EXPECT_TRUE(found.mVersion.empty());
}
