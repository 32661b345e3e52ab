#pragma once
// MeridaneXYController and MeridaneDot: a plain pad (dark cyan) holding dots of 10 x 10
// pixels that the user drags with the left button; the pad keeps at least 5 pixels of a
// dragged dot inside on every side. Dots are added centred on a point (AddDot); the pad does
// not own them. No parameter is bound.
//
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class MeridaneDot : public juce::Component
{
public:
    MeridaneDot();
    void SetConstrainer(juce::ComponentBoundsConstrainer* constrainer)
    {
        mConstrainer = constrainer;
    }
    bool IsDragging() const { return mDragging; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    bool mDragging = false;
    juce::Path mCircle;
    juce::ComponentDragger mDragger;
    juce::ComponentBoundsConstrainer* mConstrainer = nullptr;
};

class MeridaneXYController : public juce::Component
{
public:
    MeridaneXYController();
    // Places the dot centred on (x, y) and adds it as a visible child.
    virtual void AddDot(MeridaneDot* dot, int x, int y);
    const std::vector<MeridaneDot*>& GetDots() const { return mDots; }

    void paint(juce::Graphics& g) override;

private:
    std::vector<MeridaneDot*> mDots;
    juce::ComponentBoundsConstrainer mConstrainer;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
