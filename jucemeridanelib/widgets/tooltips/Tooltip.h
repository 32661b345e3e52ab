#pragma once
// The tooltip bubble: a text in a speech bubble next to a component, shown by the text tooltip
// manager of the shared component "text_tooltip"; ParamTooltip is the same bubble for a
// parameter's help.
//
// ShowTooltip lays the text out centred in a plain 14-pixel font, in balanced lines at most 256
// pixels wide, makes the bubble 16 pixels larger than the text each way, places it next to the
// target (juce::BubbleComponent's placement) and shows it fully opaque: as a temporary desktop
// window that ignores key presses when the target is on the screen, else (a target without a
// window) without a window of its own. It paints the text in the look and feel's
// juce::TooltipWindow::textColourId over the bubble the look and feel draws; it is always on
// top and has no drop shadow. Showing cancels a planned hide and a fade in progress, so a bubble
// moved on to a neighbouring component stays up.
//
// HideTooltip plans the hide: at now + delay (a delay of 0 or less plans none). The bubble's own
// timer checks every 77 ms; once the clock passes the hide time it fades the bubble out over 150
// ms, after which the bubble is hidden. A press on the bubble cancels a planned hide (until the
// next one). The clock is injectable (tests run timerCallback themselves).
//
// Message thread only.

#include "jucemeridanelib/widgets/MillisecondClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Meridane {
namespace JuceMeridaneLib {

class Tooltip : public juce::BubbleComponent, public juce::Timer
{
public:
    static constexpr float kFontHeight = 14.0f;
    static constexpr float kMaxTextWidth = 256.0f;
    // Added to the text's width and height.
    static constexpr int kContentMargin = 16;
    static constexpr int kHideCheckMs = 77;
    static constexpr int kFadeMs = 150;
    static constexpr int kFadeStepMs = 15;
    static constexpr int kDesktopFlags =
        juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;

    explicit Tooltip(MillisecondClock clock = SystemMillisecondClock());
    ~Tooltip() override;

    void ShowTooltip(juce::Component* target, const juce::String& text);
    void HideTooltip(int delayMs);

    const juce::String& GetText() const { return mText; }
    const juce::TextLayout& GetLayout() const { return mLayout; }
    // 0: no hide planned.
    juce::uint32 GetHideTime() const { return mHideTime; }
    bool IsFading() const { return mFading; }

    // ---- Bubble, mouse and timer operations ---------------------------------------------------
    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    void mouseDown(const juce::MouseEvent& event) override;
    // Waiting: starts the fade once the hide time has passed. Fading: the opacity follows the
    // clock down to 0, then the bubble is hidden and the timer stops.
    void timerCallback() override;

private:
    void StopFading();

    MillisecondClock mClock;
    juce::TextLayout mLayout;
    juce::String mText;
    juce::Component::SafePointer<juce::Component> mTarget;
    juce::uint32 mHideTime = 0;
    juce::uint32 mFadeStart = 0;
    bool mFading = false;
};

// The bubble for a parameter's help: a Tooltip in every respect (the parameter tooltip manager
// writes into the help line, so no element of a skin makes one; code that wants a parameter's
// help in a bubble of its own makes this one).
class ParamTooltip : public Tooltip
{
public:
    using Tooltip::Tooltip;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
