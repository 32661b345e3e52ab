/*
 * Runs the glide as a chain of single shots: each callback stops the timer, moves the owner, then
 * re-arms itself while steps remain.
 */
#include "jucemeridanelib/widgets/controls/TimerReset.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

int TimerReset::StepCount() const
{
    return static_cast<int>(std::ceil(static_cast<double>(mDelay) * 0.1));
}

void TimerReset::Start()
{
    if (mOwner == nullptr)
        return;
    stopTimer();
    mStepsLeft = StepCount();
    mStartPosition = mOwner->GetResetStartPosition();
    if (mDelay > 0)
        startTimer(std::min(mDelay, kTickMs));
}

void TimerReset::timerCallback()
{
    stopTimer();
    const int steps = StepCount();
    if (mOwner == nullptr || steps < 1)
        return;
    const int left = mStepsLeft;
    const float target = mOwner->GetResetTargetPosition();
    // From 1.0 to 0.5 in three steps, left = 3, 2, 1 gives about 0.83, 0.67 and exactly 0.5.
    mOwner->SetResetPosition(target + static_cast<float>(left - 1) * (mStartPosition - target) /
                                          static_cast<float>(steps));
    if (left >= 2)
    {
        mStepsLeft = left - 1;
        // With a 25 ms delay, left = 3 gives -5, raised to 1, and left = 2 gives 5.
        startTimer(std::max(1, std::min(mDelay - kTickMs * left, kTickMs)));
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
