/*
 * Carries a signal from its handler to the message loop through two process-wide variables: the
 * signal's number and an eventfd. The handler stores the number and then writes to the descriptor;
 * the loop's callback drains the descriptor, takes the number and calls the function given at
 * construction.
 */
#include "standalonevst3/Tarnix3/Application/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

namespace Meridane {
namespace Standalone {

namespace {

// 0 means none pending; a second signal before the loop wakes replaces the first.
volatile std::sig_atomic_t sPendingSignal = 0;
// Made once and never closed: a handler may run at any moment of the process's life.
int sSignalled = -1;

extern "C" void OnQuitSignal(int inSignal)
{
    sPendingSignal = inSignal;
    if (sSignalled >= 0)
    {
        // The interrupted code may be about to read errno, which write can change.
        const int savedErrno = errno;
        const std::uint64_t one = 1;
        // Non-blocking; a counter that is full already wakes the loop.
        [[maybe_unused]] const ssize_t written = write(sSignalled, &one, sizeof one);
        errno = savedErrno;
    }
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> inOnSignal) : mOnSignal(std::move(inOnSignal))
{
    if (sSignalled < 0)
        sSignalled = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (sSignalled >= 0)
        juce::LinuxEventLoop::registerFdCallback(sSignalled, [this](int) { OnReadable(); });
}

QuitSignals::~QuitSignals()
{
    // The registered callback captures this object, so it has to go first.
    if (sSignalled >= 0)
        juce::LinuxEventLoop::unregisterFdCallback(sSignalled);
}

void QuitSignals::OnReadable()
{
    std::uint64_t count = 0;
    // Reading resets the counter to 0; otherwise the descriptor would stay readable and wake the
    // loop again.
    [[maybe_unused]] const ssize_t taken = read(sSignalled, &count, sizeof count);
    const int pending = sPendingSignal;
    if (pending == 0)
        return;
    // Cleared before the call, so a signal that arrives during it stays pending.
    sPendingSignal = 0;
    if (mOnSignal)
        mOnSignal(pending);
}

}  // namespace Standalone
}  // namespace Meridane
