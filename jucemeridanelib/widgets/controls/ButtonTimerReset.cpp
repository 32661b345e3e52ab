/*
 * Runs the fade as a chain of one-shot ticks: Start sets the step count and start level, and
 * timerCallback lowers the alpha and rearms itself while steps are left.
 */
#include "jucemeridanelib/widgets/controls/ButtonTimerReset.h"

#include "jucemeridanelib/widgets/controls/Button.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

int ButtonTimerReset::StepCount() const
{
    return static_cast<int>(std::ceil(static_cast<double>(mResetTime) * 0.1));
}

void ButtonTimerReset::Start()
{
    if (mOwner == nullptr)
        return;
    stopTimer();
    mStepsLeft = StepCount();
    mStartLevel = mOwner->GetToggleState() ? 1.0f : 0.0f;
    if (mResetTime < 1)
    {
        mOwner->Button::SetToggleState(false);
        return;
    }
    mOwner->setAlpha(1.0f);
    startTimer(std::min(mResetTime, kTickMs));
}

void ButtonTimerReset::timerCallback()
{
    stopTimer();
    const int steps = StepCount();
    if (mOwner == nullptr || steps < 1)
        return;
    const int left = mStepsLeft;
    // With 100 ms there are 10 steps, so a lit button gets 0.9 on the first tick. With 5 left it
    // gets 0.4, is switched off and returns to full alpha.
    const float alpha = static_cast<float>(left - 1) * mStartLevel / static_cast<float>(steps);
    mOwner->setAlpha(alpha);
    if (left > 1)
    {
        mStepsLeft = left - 1;
        startTimer(std::max(1, std::min(mResetTime - kTickMs * left, kTickMs)));
    }
    if (alpha < 0.5f)
    {
        mOwner->Button::SetToggleState(false);
        mOwner->setAlpha(1.0f);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
