#pragma once
// QuitSignals: SIGTERM (what a session manager sends at log-out) and SIGINT (Ctrl+C in a
// terminal) end Tarnix3 as closing its window does: the state is saved and the exit status is 0.
// The signal handler only sets a flag; a 50 ms timer on the message thread sees it and calls
// the callback, which does the work there. The handlers stay installed for the process's life
// (a later signal only sets the flag again).
//
// Construction, the timer and destruction: message thread. The handler: any thread.

#include <juce_events/juce_events.h>

#include <functional>

namespace Meridane {
namespace Standalone {

class QuitSignals : private juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 50;

    explicit QuitSignals(std::function<void(int inSignal)> inOnSignal);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void timerCallback() override;

    std::function<void(int)> mOnSignal;
};

}  // namespace Standalone
}  // namespace Meridane
