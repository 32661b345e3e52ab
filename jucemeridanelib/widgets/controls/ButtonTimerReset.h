#pragma once
// The timer with which a parameter-bound button switches itself off when its parameter goes
// off: the button fades out in steps of about 10 ms over the reset time and goes off once it is
// less than half visible. A reset time below 1 ms switches it off at once.
//
// Start arms the fade (from the full level when the button is on, from nothing when it is off);
// each tick sets the button's alpha to (steps left - 1) x start level / step count, the step
// count being the reset time / 10 taken to the next whole number. The button is switched off
// through Button::SetToggleState, the look only: nothing is written to the parameter.
//
// Owned by its button, which it never outlives. Message thread only.

#include <juce_events/juce_events.h>

namespace Meridane {
namespace JuceMeridaneLib {

class Button;

class ButtonTimerReset : public juce::Timer
{
public:
    // Ticks are this far apart, at most.
    static constexpr int kTickMs = 10;

    explicit ButtonTimerReset(Button* owner) : mOwner(owner) {}
    ~ButtonTimerReset() override { stopTimer(); }
    ButtonTimerReset(const ButtonTimerReset&) = delete;
    ButtonTimerReset& operator=(const ButtonTimerReset&) = delete;

    void SetResetTime(int milliseconds) { mResetTime = milliseconds; }
    int GetResetTime() const { return mResetTime; }
    int GetStepsLeft() const { return mStepsLeft; }

    void Start();
    void timerCallback() override;

private:
    int StepCount() const;

    Button* mOwner;
    int mResetTime = 0;
    int mStepsLeft = 0;
    float mStartLevel = 0.0f;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
