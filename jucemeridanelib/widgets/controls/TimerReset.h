#pragma once
// The timer with which a knob or fader glides back to its parameter's default value after the
// mouse lets it go ("automatic-reset-ms"): in steps of about 10 ms over the reset time, linearly
// from where it was released to the default, which the last step reaches. A reset time of 0
// never starts it.
//
// Each tick k (from the step count down to 1, the step count being the reset time / 10 taken
// to the next whole number) sets the position default + (k - 1) x (start - default) / steps
// through the owner, as a user gesture would.
//
// Owned by its slider, which it never outlives. Message thread only.

#include <juce_events/juce_events.h>

namespace Meridane {
namespace JuceMeridaneLib {

class TimerReset : public juce::Timer
{
public:
    // What the timer needs of its slider.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The knob position now (0..1, reversed for a reversed slider).
        virtual float GetResetStartPosition() = 0;
        // The knob position of the parameter's default value.
        virtual float GetResetTargetPosition() = 0;
        // Moves the knob and writes its parameter, as one gesture.
        virtual void SetResetPosition(float position) = 0;
    };

    // Ticks are this far apart, at most.
    static constexpr int kTickMs = 10;

    explicit TimerReset(Owner* owner) : mOwner(owner) {}
    ~TimerReset() override { stopTimer(); }
    TimerReset(const TimerReset&) = delete;
    TimerReset& operator=(const TimerReset&) = delete;

    void SetDelay(int milliseconds) { mDelay = milliseconds; }
    int GetDelay() const { return mDelay; }
    int GetStepsLeft() const { return mStepsLeft; }

    // Arms the glide from the owner's current position; a running glide starts over.
    void Start();
    void timerCallback() override;

private:
    int StepCount() const;

    Owner* mOwner;
    int mDelay = 0;
    int mStepsLeft = 0;
    float mStartPosition = 0.0f;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
