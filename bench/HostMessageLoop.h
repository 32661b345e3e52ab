#pragma once
// ServeMessages: turns JUCE's message loop on the calling thread the way a Linux host's run
// loop does for a plug-in's editor: it sleeps in poll() on JUCE's descriptors (its message
// queue, the X display) until one is readable or the next sweep is due, then runs their
// callbacks. Unlike MessageManager::runDispatchLoop it needs no quit message, which JUCE can
// take only once per process, so a benchmark may serve messages in every repetition; unlike
// runDispatchLoopUntil it does not wake every millisecond, so the CPU it measures is the
// editor's own.
//
// Message thread only (the thread JUCE was initialised on).

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace Meridane {
namespace Bench {

// Serves until `done` answers true (asked after every wake-up) or `seconds` have passed. Every
// `sweepMs` every callback runs once, for what Xlib queued without its descriptor becoming
// readable (a host's run loop sweeps the same way).
inline void ServeMessages(double seconds, const std::function<bool()>& done = {}, int sweepMs = 50)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    Clock::time_point nextSweep = Clock::now() + std::chrono::milliseconds(sweepMs);
    std::vector<pollfd> fds;
    while (Clock::now() < end && !(done && done()))
    {
        fds.clear();
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back({fd, POLLIN, 0});
        // Rounded up: a wait rounded down to 0 ms would spin through the last millisecond
        // before every sweep.
        const auto wait = std::min(end, nextSweep) - Clock::now();
        const int waitMs = static_cast<int>(
            std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
        const int ready = poll(fds.data(), fds.size(), waitMs);
        if (ready > 0)
            for (const pollfd& entry : fds)
                if ((entry.revents & POLLIN) != 0)
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(entry.fd);
        if (Clock::now() >= nextSweep)
        {
            for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
            nextSweep = Clock::now() + std::chrono::milliseconds(sweepMs);
        }
    }
}

}  // namespace Bench
}  // namespace Meridane
