/*
 * Checks how a key range selector and a keyboard ruler turn drags, slot calls and host changes
 * into parameter values and pixels. Each fixture adds parameters to the model, builds one widget
 * from a markup string and finds it again by title; the tests then drive the widget and read back
 * the model, the widget's getters or a painted image. The model's log shows what was written, so
 * tests empty it with TakeLog just before the action they measure. Both widgets are 256 pixels
 * wide, so key k starts at x = 2k.
 */
#include "jucemeridanelib/widgets/straven/KeyboardRange.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::KeyboardRangeSelector;
using Meridane::JuceMeridaneLib::KeyboardRuler;

// A range selector 256 x 40 (2 pixels a key) over four 128-key parameters 1 ... 4.
class KeyboardRangeTest : public WidgetBuilderTest
{
protected:
    // Takes the keys in id order: outer low, inner low, inner high, outer high. A null widget is
    // reported with EXPECT because gtest's ASSERT macros need a function returning void.
    KeyboardRangeSelector& BuildRange(int k0, int k1, int k2, int k3)
    {
        const int keys[] = {k0, k1, k2, k3};
        std::string body =
            R"(<kbdrangeselector title="Range" x="0" y="0" w="256" h="40" fg-color="FF40C0FF">)";
        for (int i = 0; i < 4; ++i)
        {
            mModel.AddDiscrete(static_cast<ParamId>(i + 1), "Key", 128, keys[i]);
            body += R"(<multiple_params param=")" + std::to_string(i + 1) + R"("/>)";
        }
        BuildOrFail(body + "</kbdrangeselector>");
        auto* range = Get<KeyboardRangeSelector>("Range");
        EXPECT_NE(range, nullptr);
        return *range;
    }
    std::vector<int> Keys()
    {
        return {mModel.ItemIndex(1), mModel.ItemIndex(2), mModel.ItemIndex(3), mModel.ItemIndex(4)};
    }
};

TEST_F(KeyboardRangeTest, DragsKeepTheFourKeysOrdered)
{
    // Moving an outer key shifts the inner key beside it by the same distance, then the limits
    // apply. Outer low from 20 to 45 takes inner low from 30 to 55, still below 60, so inner high
    // stays. Outer high from 90 to 40 would take inner high from 60 to 10; it stops at outer low,
    // 20, and inner low is pushed down to 20 as well. Moving an inner key leaves the outer keys
    // where they are.
    struct Case
    {
        const char* mName;
        // Index 0 to 3 in the order of the parameters, so point p edits parameter p + 1.
        int mPoint;
        int mToKey;  // the key the point is dragged onto
        std::vector<int> mKeys;
    };
    // Start: 20 30 60 90.
    const Case cases[] = {
        {"outer low right carries inner low, pushes inner high", 0, 45, {45, 55, 60, 90}},
        {"outer low far right stops at outer high", 0, 120, {90, 90, 90, 90}},
        {"outer low left carries inner low", 0, 5, {5, 15, 60, 90}},
        {"inner low right pushes inner high", 1, 70, {20, 70, 70, 90}},
        {"inner low left stops at outer low", 1, 2, {20, 20, 60, 90}},
        {"inner high left pushes inner low", 2, 25, {20, 25, 25, 90}},
        {"inner high right stops at outer high", 2, 127, {20, 30, 90, 90}},
        {"outer high left carries inner high, pushes inner low", 3, 40, {20, 20, 20, 40}},
        {"outer high right carries inner high", 3, 110, {20, 30, 80, 110}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Resets the fixture by hand, as one test runs the whole table and each row counts from 20
        // 30 60 90.
        TearDown();
        SetUp();
        KeyboardRangeSelector& range = BuildRange(20, 30, 60, 90);
        std::vector<int> begun;
        std::vector<int> ended;
        auto& point = range.GetPoint(c.mPoint);
        const int startX = point.GetCentreX();
        // The two low points sit on the left edge of their key, the two high points on the right
        // edge. Key 45 is x 90 for point 0, and key 25 is x 52 for point 2.
        const int targetX = c.mPoint < 2 ? 2 * c.mToKey : 2 * c.mToKey + 2;
        const juce::Point<float> centre(13.0f, 13.0f);
        mModel.TakeLog();
        std::vector<juce::Point<float>> path;
        // Splits the way into four offsets from the pressed spot. In the first case the centre
        // goes from 40 to 90, so integer division gives 12, 25, 37 and 50 pixels; the last step is
        // exact whatever the distance.
        for (int step = 1; step <= 4; ++step)
        {
            path.push_back(
                centre +
                juce::Point<float>(static_cast<float>((targetX - startX) * step / 4), 0.0f));
        }
        // The button is still down after this, so the order is checked before the release has a
        // chance to tidy the keys.
        PressAndDrag(point, centre, path);
        // Ordered at every step.
        const std::vector<int> keys = Keys();
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        point.mouseUp(MouseEventAt(point, path.back(), {}, centre));
        EXPECT_EQ(Keys(), c.mKeys);
        // A drag may write several parameters, such as a carried or pushed key. Each one found in
        // the log must open and close its gesture once, however many steps the drag had.
        const auto counts = CountGestures(mModel.TakeLog());
        for (const auto& [id, count] : counts)
        {
            EXPECT_EQ(count.mBegins, 1) << id;
            EXPECT_EQ(count.mEnds, 1) << id;
            EXPECT_TRUE(count.mOrdered) << id;
        }
    }
}

TEST_F(KeyboardRangeTest, InALearnStateADragMovesNoKey)
{
    KeyboardRangeSelector& range = BuildRange(20, 30, 60, 90);
    for (ParamId id = 1; id <= 4; ++id)
        mModel.mParams[id].mMidiAssignable = true;
    // The capabilities are read when the widget is bound: bind again.
    range.InitMidiAssignables(nullptr, &range);
    for (ParamId id = 1; id <= 4; ++id)
        range.FindMidiAssignable(id)->SetLearning(true);
    mModel.TakeLog();
    auto& point = range.GetPoint(1);
    const juce::Point<float> centre(13.0f, 13.0f);
    // Without learning, 40 pixels would take inner low from key 30 at x 60 to key 50 at x 100.
    PressAndDrag(point, centre, {centre + juce::Point<float>(40.0f, 0.0f)});
    EXPECT_EQ(Keys(), (std::vector<int>{20, 30, 60, 90}));
    point.mouseUp(MouseEventAt(point, centre + juce::Point<float>(40.0f, 0.0f), {}, centre));
    EXPECT_EQ(Keys(), (std::vector<int>{20, 30, 60, 90}));
    EXPECT_EQ(range.GetPoint(1).GetCentreX(), 60);
    // Point 1 edits parameter 2, so the press leaves a learn entry for id 2 and no gesture or
    // value entry.
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"learn 2 0"}));
}

TEST_F(KeyboardRangeTest, SnapsToKeysAndWritesNothingForTheSameKey)
{
    KeyboardRangeSelector& range = BuildRange(20, 30, 60, 90);
    // The second argument is the point, which decides the key edge that x stands for. A low point
    // reaches key 127 at x 254, a high point at x 256. For point 1, x 41 is 20.5 keys and rounds
    // up to 21.
    EXPECT_FLOAT_EQ(range.KeyValueFromX(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(range.KeyValueFromX(254, 0), 1.0f);
    EXPECT_FLOAT_EQ(range.KeyValueFromX(256, 3), 1.0f);
    EXPECT_FLOAT_EQ(range.KeyValueFromX(41, 1), 21.0f / 127.0f);
    EXPECT_EQ(range.GetPoint(0).GetCentre(), juce::Point<int>(40, 40));
    EXPECT_EQ(range.GetPoint(2).GetCentre(), juce::Point<int>(122, 0));
    mModel.TakeLog();
    // The slot takes the parameter id, not the point index: id 2 is inner low, which already
    // stands at key 30, so nothing may reach the log.
    range.CallSlot<void(int, float)>("kbdrange_updateparam", 2, 30.0f / 127.0f);
    EXPECT_TRUE(mModel.TakeLog().empty());
    range.CallSlot<void(int, float)>("kbdrange_updateparam", 2, 50.0f / 127.0f);
    EXPECT_EQ(Keys(), (std::vector<int>{20, 50, 60, 90}));
    EXPECT_EQ(range.GetPoint(1).GetCentreX(), 100);
}

// A ruler 256 x 40: 128 key parameters 1000 ... 1127, then four groups of twelve zone edges
// 2000 ... 2011, 2020 ... 2031, 2040 ... 2051, 2060 ... 2071.
class KeyboardRulerTest : public WidgetBuilderTest
{
protected:
    // Groups start 20 ids apart but hold twelve edges, so edges of different groups are at least 9
    // ids apart, while neighbours within a group differ by 1. The marker rule on close ids depends
    // on this.
    static ParamId Edge(int group, int k) { return static_cast<ParamId>(2000 + 20 * group + k); }
    KeyboardRuler& BuildRuler(const std::string& attributes = "")
    {
        std::string body = R"(<kbdruler title="Ruler" x="0" y="0" w="256" h="40" fg-color="FFFF8000"
                                   bg-color="FF000000" )" +
                           attributes + ">";
        for (int k = 0; k < 128; ++k)
        {
            mModel.AddContinuous(static_cast<ParamId>(1000 + k), "Key");
            body += R"(<multiple_params param=")" + std::to_string(1000 + k) + R"("/>)";
        }
        for (int group = 0; group < 4; ++group)
            for (int k = 0; k < 12; ++k)
            {
                mModel.AddDiscrete(Edge(group, k), "Edge", 128, 64);
                body += R"(<multiple_params param=")" + std::to_string(Edge(group, k)) + R"("/>)";
            }
        BuildOrFail(body + "</kbdruler>");
        auto* ruler = Get<KeyboardRuler>("Ruler");
        EXPECT_NE(ruler, nullptr);
        return *ruler;
    }
    // Normalised value of a key in a 128-item parameter, where key 127 gives 1.
    static float Key(int key) { return static_cast<float>(key) / 127.0f; }
};

TEST_F(KeyboardRulerTest, GlowsWhereTheKeysAreOnAndTakesNoClicks)
{
    // A quarter of the height of 40 gives the strip the bottom 10 pixels, y 30 to 39, so y 5
    // samples the glow and y 35 the strip.
    KeyboardRuler& ruler = BuildRuler(R"(keyboard_height="0.25")");
    EXPECT_FALSE(ruler.hitTest(10, 10));
    const juce::Colour orange(0xFFFF8000u);
    // Paints afresh on each call, so the colour reflects the current values.
    auto glowAt = [&](int key) {
        const juce::Image image = PaintComponent(ruler);
        return image.getPixelAt(2 * key + 1, 5);
    };
    EXPECT_EQ(glowAt(60), juce::Colours::black);
    mModel.SetFromHost(1060, 0.7f);
    EXPECT_FLOAT_EQ(ruler.GetKeyValue(60), 0.7f);
    EXPECT_GT(glowAt(60).getRed(), 0x40);
    EXPECT_EQ(glowAt(61), juce::Colours::black);
    // The strip: key 61 (C#) black, key 60 (C) white, at the bottom 10 pixels.
    const juce::Image image = PaintComponent(ruler);
    EXPECT_EQ(image.getPixelAt(2 * 61, 35), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(2 * 62, 35), juce::Colours::white);
    // The edited key in the foreground colour.
    mModel.SetFromHost(Edge(1, 0), Key(62));
    // The edit is announced by parameter id; the ruler works out the key from that edge's value,
    // here 62.
    ruler.CallSlot<void(int)>("kbdruler_beginEdit", static_cast<int>(Edge(1, 0)));
    EXPECT_EQ(ruler.GetEditedKey(), 62);
    EXPECT_EQ(PaintComponent(ruler).getPixelAt(2 * 62, 35), orange);
    ruler.CallSlot<void()>("kbdruler_endEditAll");
    EXPECT_EQ(ruler.GetEditedKey(), -1);
}

TEST_F(KeyboardRulerTest, MarksCoincidingEdgesUntilTheEditEnds)
{
    KeyboardRuler& ruler = BuildRuler();
    // Groups 0 and 3 pair up when group 0 is one key above group 3: keys 41 and 40 mark whichever
    // of the two is moved, with marker 0 for a moved group 0 and 1 for a moved group 3. The same
    // distance of one key between groups 0 and 1 marks nothing.
    struct Case
    {
        const char* mName;
        ParamId mOther;
        int mOtherKey;
        ParamId mMoved;
        int mMovedKey;
        int mMarker;  // -1 none
    };
    const Case cases[] = {
        {"same key, groups 0 and 1", Edge(1, 5), 40, Edge(0, 0), 40, 1},
        {"same key against group 2: right-edge marker", Edge(2, 5), 40, Edge(0, 0), 40, 0},
        {"ids closer than 4", Edge(0, 2), 40, Edge(0, 0), 40, -1},
        {"key 0 never marks", Edge(1, 5), 0, Edge(0, 0), 0, -1},
        {"key 127 never marks", Edge(1, 5), 127, Edge(0, 0), 127, -1},
        {"group 0 one key right of group 3", Edge(3, 5), 40, Edge(0, 0), 41, 0},
        {"group 3 one key left of group 0", Edge(0, 5), 41, Edge(3, 0), 40, 1},
        {"different keys", Edge(1, 5), 41, Edge(0, 0), 40, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Ends the edit left over from the previous case, which must drop its marker; in the first
        // round no edit is running.
        ruler.CallSlot<void(int)>("kbdruler_endEdit", 0);
        EXPECT_TRUE(ruler.GetEdgeMarkers().empty());
        // Every other edge away from the keys of the case.
        for (int group = 0; group < 4; ++group)
            for (int k = 0; k < 12; ++k)
                mModel.SetFromHost(Edge(group, k), Key(100 + k % 4));
        mModel.SetFromHost(c.mOther, Key(c.mOtherKey));
        // The other edge is placed before the edit begins, so the move below is the one change
        // made while it runs.
        ruler.CallSlot<void(int)>("kbdruler_beginEdit", static_cast<int>(c.mMoved));
        mModel.SetFromHost(c.mMoved, Key(c.mMovedKey));
        const auto& markers = ruler.GetEdgeMarkers();
        const auto found = markers.find(c.mMoved);
        if (c.mMarker < 0)
            EXPECT_EQ(found, markers.end());
        else
        {
            // ASSERT leaves the test here, as found->second must not be read through the end
            // iterator.
            ASSERT_NE(found, markers.end());
            EXPECT_EQ(found->second, c.mMarker);
        }
    }
    ruler.CallSlot<void()>("kbdruler_endEditAll");
    EXPECT_TRUE(ruler.GetEdgeMarkers().empty());
}

}  // namespace
}  // namespace TarnixTest
