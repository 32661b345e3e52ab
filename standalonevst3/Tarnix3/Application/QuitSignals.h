#pragma once
// QuitSignals: SIGTERM (what a session manager sends at log-out) and SIGINT (Ctrl+C in a
// terminal) end Tarnix3 as closing its window does: the state is saved and the exit status is 0.
// The signal handler only sets a flag and counts up an event descriptor; the message thread's
// event loop finds the descriptor readable and calls the callback, which does the work there.
// Nothing wakes while no signal comes. The handlers and the descriptor stay for the process's
// life (a later signal only sets the flag again).
//
// Construction, the descriptor's callback and destruction: message thread. The handler: any
// thread.

#include <functional>

namespace Meridane {
namespace Standalone {

class QuitSignals
{
public:
    explicit QuitSignals(std::function<void(int inSignal)> inOnSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    // Takes the pending signal, if any, and calls the callback with it.
    void OnReadable();

    std::function<void(int)> mOnSignal;
};

}  // namespace Standalone
}  // namespace Meridane
