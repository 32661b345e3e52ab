#pragma once
// CountingWindow: a window of its own on the desktop (200 by 120, grey), counting its paints and
// the pointer's entries, for the tests of what JUCE's event loop serves on a real display.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace TarnixTest {

class CountingWindow : public juce::Component
{
public:
    // An opaque window is one that says it paints every pixel itself.
    explicit CountingWindow(bool opaque = false)
    {
        setOpaque(opaque);
        setSize(200, 120);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }
    ~CountingWindow() override { removeFromDesktop(); }
    void paint(juce::Graphics& g) override
    {
        ++mPaints;
        g.fillAll(juce::Colours::darkgrey);
    }
    void mouseEnter(const juce::MouseEvent&) override { ++mEnters; }
    int mPaints = 0;
    int mEnters = 0;
};

}  // namespace TarnixTest
