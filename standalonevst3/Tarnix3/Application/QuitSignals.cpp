#include "standalonevst3/Tarnix3/Application/QuitSignals.h"

#include <csignal>

namespace Meridane {
namespace Standalone {

namespace {

volatile std::sig_atomic_t sPendingSignal = 0;

extern "C" void OnQuitSignal(int inSignal)
{
    sPendingSignal = inSignal;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> inOnSignal) : mOnSignal(std::move(inOnSignal))
{
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    startTimer(kPollIntervalMs);
}

QuitSignals::~QuitSignals()
{
    stopTimer();
}

void QuitSignals::timerCallback()
{
    const int pending = sPendingSignal;
    if (pending == 0)
        return;
    sPendingSignal = 0;
    if (mOnSignal)
        mOnSignal(pending);
}

}  // namespace Standalone
}  // namespace Meridane
