#pragma once
// CountingWindow: a window of its own on the desktop (200 by 120, grey), or inside another
// program's window, counting its paints, the pointer's entries and the changes of whether it can
// be seen, for the tests of what JUCE's event loop serves on a real display. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace TarnixTest {

class CountingWindow : public juce::Component
{
public:
    // An opaque window is one that says it paints every pixel itself. `parent`: the native
    // window it lives in, or none.
    explicit CountingWindow(bool opaque = false, void* parent = nullptr)
    {
        setOpaque(opaque);
        setSize(200, 120);
        addToDesktop(juce::ComponentPeer::windowIsTemporary, parent);
        setVisible(true);
    }
    ~CountingWindow() override { removeFromDesktop(); }
    void paint(juce::Graphics& g) override
    {
        ++mPaints;
        g.fillAll(juce::Colours::darkgrey);
    }
    void mouseEnter(const juce::MouseEvent&) override { ++mEnters; }
    void visibilityChanged() override { ++mVisibilityChanges; }
    int mPaints = 0;
    int mEnters = 0;
    int mVisibilityChanges = 0;
};

}  // namespace TarnixTest
