// JUCE's painting of a component tree, as this tree compiles it: a paint of several areas at
// once leaves out of each component's own painting the areas that its opaque children and
// grandchildren cover, wherever they sit in the tree, and paints nothing outside the areas.
// The opaque components here paint nothing themselves, so that what was left out shows as the
// picture's first colour.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const juce::Colour kFirst = juce::Colours::blue;
const juce::Colour kPainted = juce::Colours::red;

class Filled : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(kPainted); }
};

class OpaqueBlank : public juce::Component
{
public:
    OpaqueBlank() { setOpaque(true); }
    void paint(juce::Graphics&) override {}
};

class ComponentPaintTest : public ::testing::Test
{
protected:
    // Root 200 x 100 (painted red) holding: a box at (20, 0) with an opaque blank at (10, 10,
    // 20, 20) of its own, a box at (150, 0) holding a box at (5, 0) with an opaque blank at
    // (0, 5, 10, 10), and an opaque blank at (100, 40, 20, 20) directly in the root.
    ComponentPaintTest()
    {
        mRoot.setBounds(0, 0, 200, 100);
        Place(mRoot, mLeft, {20, 0, 60, 100});
        Place(mLeft, mLeftBlank, {10, 10, 20, 20});
        Place(mRoot, mRight, {150, 0, 50, 100});
        Place(mRight, mRightInner, {5, 0, 40, 100});
        Place(mRightInner, mRightBlank, {0, 5, 10, 10});
        Place(mRoot, mMiddleBlank, {100, 40, 20, 20});
    }

    static void Place(juce::Component& parent, juce::Component& child, juce::Rectangle<int> at)
    {
        child.setBounds(at);
        parent.addAndMakeVisible(child);
    }

    juce::Image Paint(const juce::RectangleList<int>& areas)
    {
        juce::Image image(juce::Image::ARGB, 200, 100, true);
        image.clear(image.getBounds(), kFirst);
        juce::LowLevelGraphicsSoftwareRenderer context(image, {0, 0}, areas);
        juce::Graphics g(context);
        mRoot.paintEntireComponent(g, false);
        return image;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Filled mRoot;
    juce::Component mLeft;
    OpaqueBlank mLeftBlank;
    juce::Component mRight;
    juce::Component mRightInner;
    OpaqueBlank mRightBlank;
    OpaqueBlank mMiddleBlank;
};

TEST_F(ComponentPaintTest, OpaqueDescendantsAreLeftOutOfEachOfSeveralAreas)
{
    juce::RectangleList<int> areas;
    areas.add({25, 5, 30, 30});   // over the left blank (30, 10, 20, 20) and around it
    areas.add({150, 0, 50, 30});  // over the right blank (155, 5, 10, 10) and around it
    const juce::Image image = Paint(areas);
    const juce::Rectangle<int> leftBlank{30, 10, 20, 20};
    const juce::Rectangle<int> rightBlank{155, 5, 10, 10};
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const juce::Point<int> at{x, y};
            const bool painted =
                areas.containsPoint(at) && !leftBlank.contains(at) && !rightBlank.contains(at);
            if (image.getPixelAt(x, y) != (painted ? kPainted : kFirst))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
