/*
 * Draws a text bubble beside a component and runs its hiding as a small state machine on one
 * timer. ShowTooltip returns it to fully visible with the timer stopped, HideTooltip sets
 * mHideTime and starts the waiting, and timerCallback moves from waiting to fading to hidden.
 * Progress is measured with the injected clock, not by counting timer steps.
 */
#include "jucemeridanelib/widgets/tooltips/Tooltip.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

Tooltip::Tooltip(MillisecondClock clock) : mClock(std::move(clock))
{
    setAlwaysOnTop(true);
    setComponentEffect(nullptr);
}

Tooltip::~Tooltip()
{
    stopTimer();
}

void Tooltip::ShowTooltip(juce::Component* target, const juce::String& text)
{
    if (target == nullptr)
        return;
    StopFading();
    mHideTime = 0;
    // Repeated calls with the same text and target skip the layout. mTarget turns null when its
    // component is deleted, so a new component at the same address still counts as a change.
    if (text != mText || target != mTarget.getComponent() || mLayout.getNumLines() == 0)
    {
        mText = text;
        mTarget = target;
        // Comes before findColour, so that the text colour can come from the target's look and
        // feel.
        setLookAndFeel(&target->getLookAndFeel());
        juce::AttributedString string;
        string.append(text, juce::Font(kFontHeight, juce::Font::plain),
                      findColour(juce::TooltipWindow::textColourId));
        string.setJustification(juce::Justification::centred);
        mLayout.createLayoutWithBalancedLineLengths(string, kMaxTextWidth);
    }
    if (target->getPeer() != nullptr)
    {
        setPosition(target);
        if (!isOnDesktop())
            addToDesktop(kDesktopFlags);
        toFront(false);
    }
    else
    {
        // Not on a screen: nothing to point at, the bubble only takes its size.
        int width = 0;
        int height = 0;
        getContentSize(width, height);
        setSize(width, height);
    }
    setVisible(true);
    setAlpha(1.0f);
    repaint();
}

void Tooltip::HideTooltip(int delayMs)
{
    // At clock 1000 a delay of 50 gives 1050, and the first check at or after that starts the
    // fade.
    mHideTime = delayMs > 0 ? mClock() + static_cast<juce::uint32>(delayMs) : 0;
    // A running timer is left alone: restarting it would postpone the check, or slow a fade from
    // 15 ms steps to 77 ms.
    if (!isTimerRunning())
        startTimer(kHideCheckMs);
}

void Tooltip::getContentSize(int& width, int& height)
{
    width = static_cast<int>(std::ceil(mLayout.getWidth())) + kContentMargin;
    height = static_cast<int>(std::ceil(mLayout.getHeight())) + kContentMargin;
}

void Tooltip::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::textColourId));
    mLayout.draw(g, juce::Rectangle<int>(width, height).toFloat());
}

void Tooltip::mouseDown(const juce::MouseEvent&)
{
    // A fade already in progress goes on, since mFading is not touched.
    mHideTime = 0;
    if (!isTimerRunning())
        startTimer(kHideCheckMs);
}

void Tooltip::timerCallback()
{
    const juce::uint32 now = mClock();
    if (mFading)
    {
        // 60 ms into the fade, 60 / 150 = 0.4 is done and the opacity is 0.6; from 150 ms on the
        // bubble is hidden.
        const float done = static_cast<float>(now - mFadeStart) / static_cast<float>(kFadeMs);
        if (done < 1.0f)
        {
            setAlpha(1.0f - done);
            return;
        }
        StopFading();
        setVisible(false);
        return;
    }
    // Clock differences, so that a counter that wraps still compares right.
    if (mHideTime == 0 || static_cast<juce::int32>(now - mHideTime) < 0)
        return;
    mHideTime = 0;
    mFading = true;
    mFadeStart = now;
    startTimer(kFadeStepMs);
}

void Tooltip::StopFading()
{
    mFading = false;
    stopTimer();
    setAlpha(1.0f);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
