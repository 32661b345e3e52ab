/*
 * Sends mouse gestures to a DraggablePoint and checks what its owner hears, where its centre lies
 * and what it paints. The point answers through the Owner callbacks, which JournalOwner turns into
 * text lines in one vector. A recording listener can write to that same vector, so its order shows
 * who was told first. Tests that read the journal empty it before each gesture.
 */
#include "jucemeridanelib/widgets/editors/DraggablePoint.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMouse.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::DraggablePoint;

// An owner that journals the callbacks with the centres reported.
class JournalOwner : public Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent,
                     public DraggablePoint::Owner
{
public:
    JournalOwner() : SmartComponent("Owner") {}
    void OnPointDragged(DraggablePoint&, int index, juce::Point<int> centre) override
    {
        // Index 3 with centre (0, 50) becomes "drag 3 0, 50"; the expected strings in the tests
        // depend on this exact spacing.
        mEntries.push_back("drag " + std::to_string(index) + " " + centre.toString().toStdString());
    }
    void OnPointPressed(DraggablePoint&, int index, juce::Point<int> centre,
                        const juce::MouseEvent&) override
    {
        mEntries.push_back("press " + std::to_string(index) + " " +
                           centre.toString().toStdString());
    }
    void OnPointReleased(DraggablePoint&, int index, juce::Point<int> centre) override
    {
        mEntries.push_back("release " + std::to_string(index) + " " +
                           centre.toString().toStdString());
    }
    void OnPointDoubleClicked(DraggablePoint&, int index, const juce::MouseEvent&) override
    {
        mEntries.push_back("double " + std::to_string(index));
    }
    void OnPointMouseEnter(DraggablePoint&, int index, const juce::MouseEvent&) override
    {
        mEntries.push_back("enter " + std::to_string(index));
    }
    void OnPointMouseExit(DraggablePoint&, int index, const juce::MouseEvent&) override
    {
        mEntries.push_back("exit " + std::to_string(index));
    }
    // In call order. The listener test hands this same vector to its RecordingListener, so both
    // write to one list.
    std::vector<std::string> mEntries;
};

class DraggablePointTest : public UiSingletonsTest
{
};

TEST_F(DraggablePointTest, ReportsCentresPinnedToTheOwnersEdges)
{
    JournalOwner owner;
    owner.setSize(200, 100);
    // A 26 pixel square centred on (50, 50) has its corner at 50 - 13 = 37, so (13, 13) in the
    // point's own coordinates is its centre.
    DraggablePoint point("P", &owner, 3, {50, 50}, 26);
    owner.addAndMakeVisible(point);
    // Drags are relative to the point's own top-left corner (37, 37).
    struct Case
    {
        // In the point's coordinates: (163, 63) plus the corner (37, 37) is (200, 100) in the
        // owner, and x = -500 becomes -463, which is pinned to 0.
        juce::Point<float> mTo;
        const char* mExpected;
    };
    const Case cases[] = {
        {{13.0f, 13.0f}, "drag 3 50, 50"},      // no movement: the press centre
        {{-500.0f, 13.0f}, "drag 3 0, 50"},     // left of the owner
        {{500.0f, 600.0f}, "drag 3 200, 100"},  // past the right and bottom edges, included
        {{163.0f, 63.0f}, "drag 3 200, 100"},   // exactly on the far corner
        {{13.0f, -40.0f}, "drag 3 50, 0"},
    };
    for (const Case& c : cases)
    {
        owner.mEntries.clear();
        Drag(point, {13.0f, 13.0f}, {c.mTo});
        // Fatal on purpose: the checks below index entries 0 to 2.
        ASSERT_EQ(owner.mEntries.size(), 3u);
        EXPECT_EQ(owner.mEntries[0], "press 3 50, 50");
        EXPECT_EQ(owner.mEntries[1], c.mExpected);
        // The point never moves itself.
        EXPECT_EQ(owner.mEntries[2], "release 3 50, 50");
    }
    owner.mEntries.clear();
    // The handler is called directly, so no press or release line comes with the double click.
    point.mouseDoubleClick(MouseEventAt(point, {13.0f, 13.0f}, kLeftButton, {13.0f, 13.0f}, 2));
    EXPECT_EQ(owner.mEntries, std::vector<std::string>{"double 3"});
}

// The point's own listeners hear of every gesture, before the owner does.
TEST_F(DraggablePointTest, ListenersHearEachGestureBeforeTheOwner)
{
    JournalOwner owner;
    owner.setSize(100, 100);
    DraggablePoint point("P", &owner, 2, {50, 50}, 26);
    owner.addAndMakeVisible(point);
    RecordingListener listener("L", owner.mEntries);
    point.AddListener(&listener);
    const juce::MouseEvent event = MouseEventAt(point, {13.0f, 13.0f});
    struct Case
    {
        // The lambdas capture by reference and run in the loop below, while the point and the
        // event are still alive.
        std::function<void()> mGesture;
        std::vector<std::string> mHeard;
    };
    const Case cases[] = {
        {[&] { point.mouseEnter(event); }, {"enter:P", "enter 2"}},
        {[&] { point.mouseExit(event); }, {"exit:P", "exit 2"}},
        {[&] {
             point.mouseDoubleClick(
                 MouseEventAt(point, {13.0f, 13.0f}, kLeftButton, {13.0f, 13.0f}, 2));
         },
         {"double:P", "double 2"}},
        {[&] { point.mouseDown(event); }, {"down:P", "press 2 50, 50"}},
    };
    for (const Case& c : cases)
    {
        owner.mEntries.clear();
        c.mGesture();
        // Comparing the whole vector checks order and count together: the listener's line first,
        // then the owner's, and nothing more.
        EXPECT_EQ(owner.mEntries, c.mHeard);
    }
    // The listener is declared after the point and so is destroyed before it; it is taken off the
    // list while both still exist.
    point.RemoveListener(&listener);
}

TEST_F(DraggablePointTest, KeepsItsRelativeCentreThroughResizes)
{
    JournalOwner owner;
    // Made before the owner has a size: the relative centre stays 1.0.
    DraggablePoint point("P", &owner, 0, {10, 20}, 26);
    owner.addAndMakeVisible(point);
    EXPECT_FLOAT_EQ(point.GetRelativeX(), 1.0f);
    EXPECT_FLOAT_EQ(point.GetRelativeY(), 1.0f);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(10, 20));
    // The owner's width is still 0, so there is nothing to divide 40 by and the relative value
    // must stay as it was.
    point.SetRelativeX(40);
    EXPECT_FLOAT_EQ(point.GetRelativeX(), 1.0f);

    owner.setSize(200, 100);
    // 50 / 200 and 25 / 100 both give 0.25.
    point.SetCentre(50, 25);
    EXPECT_FLOAT_EQ(point.GetRelativeX(), 0.25f);
    EXPECT_FLOAT_EQ(point.GetRelativeY(), 0.25f);
    // The argument is a pixel position, not a fraction: 50 of 100 gives 0.5. The centre follows in
    // y, while x keeps its 50.
    point.SetRelativeY(50);
    EXPECT_FLOAT_EQ(point.GetRelativeY(), 0.5f);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(50, 50));
    owner.setSize(400, 300);
    // The relative centre (0.25, 0.5) is applied to the new size: 0.25 * 400 = 100 and 0.5 * 300 =
    // 150.
    point.UpdatePositionFromRelative();
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(100, 150));
}

TEST_F(DraggablePointTest, PaintsItsHandleAndHoverOnlyPointsOnlyWhileHovered)
{
    JournalOwner owner;
    owner.setSize(100, 100);
    DraggablePoint point("P", &owner, 0, {50, 50}, 26);
    owner.addAndMakeVisible(point);
    point.SetColour(juce::Colours::red);
    point.SetHighlighted(true);
    for (int shape : {DraggablePoint::kCircular, DraggablePoint::kSquare})
    {
        point.SetShape(shape);
        // At scale 2 the 26 pixel point is 52 pixels wide with its middle at 26. The handle spans
        // about 16 to 36, so x = 4 is well outside.
        const juce::Image image = PaintComponent(point, 2.0f);
        // The handle covers the middle 40 %, nothing outside it.
        EXPECT_TRUE(ColourNear(image.getPixelAt(26, 26), juce::Colours::red)) << shape;
        EXPECT_EQ(image.getPixelAt(4, 26).getAlpha(), 0) << shape;
    }
    // A selected round point's ring is in the fill colour: the colour at alpha 0.3 unless
    // highlighted. The ring runs 3 pixels in from the edge, at 2x 6 pixels.
    point.SetShape(DraggablePoint::kCircular);
    point.SetSelected(true);
    for (const bool highlighted : {true, false})
    {
        point.SetHighlighted(highlighted);
        const juce::Colour ring = PaintComponent(point, 2.0f).getPixelAt(26, 6);
        EXPECT_EQ(ring.getRed() > 0 && ring.getGreen() == 0, true) << ring.toString();
        // The tolerance keeps the two cases apart: 0.65 to 0.95 when highlighted, 0.09 to 0.39
        // when not.
        EXPECT_NEAR(ring.getFloatAlpha(), highlighted ? 0.8f : 0.8f * 0.3f, 0.15f)
            << ring.toString();
    }
    // Highlighting alone must not draw the ring; it needs the selection.
    point.SetSelected(false);
    point.SetHighlighted(true);
    EXPECT_EQ(PaintComponent(point, 2.0f).getPixelAt(26, 6).getAlpha(), 0);
    // 7 is neither of the two shapes: nothing is painted, yet the point can still be hit.
    point.SetShape(7);
    EXPECT_EQ(CountPixels(PaintComponent(point), point.getLocalBounds(),
                          [](juce::Colour c) { return c.getAlpha() > 0; }),
              0);
    EXPECT_TRUE(point.hitTest(1, 1));

    point.SetShape(DraggablePoint::kSquare);
    point.SetShowOnlyOnHover(true);
    ScriptedMouse mouse;
    // Puts the pointer elsewhere first, so the hidden state does not depend on where it was
    // before.
    mouse.MoveAway();
    EXPECT_FALSE(point.IsShown());
    EXPECT_EQ(CountPixels(PaintComponent(point), point.getLocalBounds(),
                          [](juce::Colour c) { return c.getAlpha() > 0; }),
              0);
    mouse.MoveOver(point, 13.0f, 13.0f);
    EXPECT_TRUE(point.IsShown());
    EXPECT_TRUE(ColourNear(PaintComponent(point).getPixelAt(13, 13), juce::Colours::red));
}

}  // namespace
}  // namespace TarnixTest
