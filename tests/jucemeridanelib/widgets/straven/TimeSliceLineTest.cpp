/*
 * Checks a line of time slices and a slice selector against a model of flags, delays, times and
 * block data. Clicks, drags, slot calls and host changes go in; parameters, blocks, log entries
 * and point positions are read back. A slice's x is the sum of the delays and times up to it, so
 * changing one slice can move those after it. The line rebuilds its points some time after the
 * change that calls for it, so Xs flushes the rebuild before reading. Timing is shared by the
 * frames, while a block belongs to one frame and one slice.
 */
#include "jucemeridanelib/widgets/straven/TimeSliceLine.h"

#include "jucemeridanelib/widgets/straven/AdditiveTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::TimeSliceLine;
using Meridane::JuceMeridaneLib::TimeSliceSelector;
using namespace Additive;

// A line 400 x 60 standing for 4 time units (4000 thousandths): 10 thousandths a pixel. Slices of frame 1: slice 1
// at x 50 (time 500), slice 2 at x 100 (delay 200, anchor at x 70, time 300), slice 3 at x 150.
class TimeSliceLineTest : public WidgetBuilderTest
{
protected:
    // Each pair is a delay and a time in thousandths. Slice 2 lies 200 + 300 after slice 1, which
    // is 50 pixels, from x 50 to x 100. The frame is the item of the frame selector, with 0 for
    // none.
    TimeSliceLine& BuildLine(const std::vector<std::pair<float, float>>& slices = {{0.0f, 0.0f},
                                                                                   {0.0f, 500.0f},
                                                                                   {200.0f, 300.0f},
                                                                                   {0.0f, 500.0f}},
                             int frame = 1)
    {
        AddSliceParameters(mModel, slices, frame);
        BuildOrFail(R"(<timesliceline title="Line" x="0" y="0" w="400" h="60" max_time="4">)" +
                    LineParams() + "</timesliceline>");
        TimeSliceLine* line = Get<TimeSliceLine>("Line");
        EXPECT_NE(line, nullptr);
        return *line;
    }
    std::vector<int> Xs(TimeSliceLine& line)
    {
        // Without the flush the positions could be those from before the last change.
        line.FlushRebuild();
        std::vector<int> xs;
        for (int i = 0; i < line.GetNbPoints(); ++i)
            xs.push_back(line.GetPoint(i).GetCentreX());
        return xs;
    }
    float Value(ParamId id) { return mModel.mParams[id].mValue; }
    // Parameters hold 0 to 1, so 0.5 stands for 500 thousandths, and 1000 is the largest time.
    float Time(int slice) { return Value(kTimes + static_cast<ParamId>(slice)) * kMaxSliceTime; }
    float Delay(int slice) { return Value(kDelays + static_cast<ParamId>(slice)) * kMaxSliceTime; }
    // Frames count from 1 here. The result is a reference, so a test can spoil a block in place
    // without the line being told.
    std::vector<char>& Data(int frame, int slice)
    {
        return mModel.mParams[BlockId(frame, slice)].mData;
    }
};

TEST_F(TimeSliceLineTest, ExpandsNineIdsIntoTheBoundList)
{
    // The first two ids stand for themselves and the others for runs. Ids 30, 100 and 200 open 51
    // entries each, 1000 opens 12 frames of 51 slices, and the last three open 12 entries each.
    // That makes 2 + 153 + 612 + 36 = 803, plus a closing 0.
    const std::vector<ParamId> list =
        TimeSliceLine::ExpandParamIds({10, 20, 30, 100, 200, 1000, 2000, 3000, 4000});
    ASSERT_EQ(list.size(), 804u);
    // Probes the ends of the runs, where a wrong run length would shift what follows.
    const std::pair<int, ParamId> cases[] = {{0, 10},     {1, 20},     {2, 30},     {52, 80},
                                             {53, 100},   {103, 150},  {104, 200},  {154, 250},
                                             {155, 1000}, {766, 1611}, {767, 2000}, {778, 2011},
                                             {779, 3000}, {791, 4000}, {802, 4011}, {803, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(list[static_cast<std::size_t>(c.first)], c.second) << c.first;

    mModel.AddContinuous(1, "P");
    const ErrorCase errors[] = {{R"(<timesliceline title="L"><multiple_params param="1"/>
                                   </timesliceline>)",
                                 "[TimeSliceLine] missing mandatory max_time attribute"}};
    ExpectBuildErrors(errors);
}

TEST_F(TimeSliceLineTest, PlacesTheLeadingRunOfActiveSlicesAndTheirAnchors)
{
    TimeSliceLine& line = BuildLine();
    EXPECT_EQ(Xs(line), (std::vector<int>{0, 50, 100, 150}));
    // Anchor i belongs to slice i + 1 and shows when that slice has a delay. Slice 1 has none;
    // slice 2 has 200, which puts its anchor 20 pixels right of slice 1, at x 70.
    EXPECT_FALSE(line.GetAnchor(0).isVisible());
    EXPECT_TRUE(line.GetAnchor(1).isVisible());
    EXPECT_EQ(line.GetAnchor(1).GetCentreX(), 70);
    EXPECT_TRUE(line.GetPoint(0).IsSelected());
    // An inactive slice ends the line, whatever follows it.
    mModel.SetFromHost(kFlags + 2, 0.0f);
    mModel.SetFromHost(kFlags + 5, 1.0f);
    EXPECT_EQ(Xs(line), (std::vector<int>{0, 50}));
}

TEST_F(TimeSliceLineTest, ClicksAppendOrInsertASliceUnderTheMouse)
{
    // An appended slice lies at most 1000 thousandths, 100 pixels, after the last one at 150: x
    // 250 just fits, and x 390 is cut back to 250. An insert at 90 gives the new slice 2 a delay
    // plus time of 400 and leaves 100 for the old one, now slice 3.
    struct Case
    {
        const char* mName;
        int mX;
        std::vector<int> mXs;  // the points after the click
        int mSelected;
    };
    const Case cases[] = {
        {"on slice 0: nothing", 0, {0, 50, 100, 150}, 0},
        {"append", 250, {0, 50, 100, 150, 250}, 4},
        {"append capped at the largest time", 390, {0, 50, 100, 150, 250}, 4},
        {"insert right of the old slice's delay", 90, {0, 50, 90, 100, 150}, 2},
        {"insert inside the old slice's delay", 60, {0, 50, 60, 100, 150}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        TimeSliceLine& line = BuildLine();
        // Copies taken before the click, because an insert moves the blocks.
        const std::vector<char> block2 = Data(1, 2);
        const std::vector<char> block3 = Data(1, 3);
        Click(line, {static_cast<float>(c.mX), 30.0f});
        EXPECT_EQ(Xs(line), c.mXs);
        EXPECT_EQ(line.GetSelectedSlice(), c.mSelected);
        // The parameter has 51 items, so slice s is stored as s / 50.
        EXPECT_FLOAT_EQ(Value(kSelected), static_cast<float>(c.mSelected) / 50.0f);
        EXPECT_TRUE(line.GetPoint(c.mSelected).IsSelected());
        // The third point is still at x 100, so nothing was inserted and the checks below do not
        // apply.
        if (c.mXs[2] == 100)
            continue;
        // The following slices moved up a place with their blocks; the old slice 2 kept its
        // place with a delay of 0.
        EXPECT_EQ(Data(1, 3), block2);
        EXPECT_EQ(Data(1, 4), block3);
        EXPECT_FLOAT_EQ(Delay(3), 0.0f);
        // The stretch from x 50 to x 100 is divided at the click. At x 60 the new slice takes 100
        // thousandths and the old one keeps 400, all of it as time.
        EXPECT_NEAR(Time(3), (100.0f - static_cast<float>(c.mX)) * 10.0f, 1e-3f);
        EXPECT_NEAR(Delay(2) + Time(2), (static_cast<float>(c.mX) - 50.0f) * 10.0f, 1e-3f);
    }

    // A full line takes no more slices.
    TearDown();
    SetUp();
    // Slices of 70 thousandths are 7 pixels apart, so x 398 lies right of the last point, where a
    // click would append if there were room.
    std::vector<std::pair<float, float>> full(51, {0.0f, 70.0f});
    TimeSliceLine& line = BuildLine(full);
    ASSERT_EQ(Xs(line).size(), 51u);
    mModel.TakeLog();
    Click(line, {398.0f, 30.0f});
    // Only the press's offer to MIDI learn.
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"learn 1 0"}));
}

TEST_F(TimeSliceLineTest, DragsChangeDelayAndTimeInOneGesture)
{
    // Later slices follow a moved one, as their own delays and times are kept. Slice 2 dragged to
    // x 60 passes its anchor at 70, so its time falls to 0 and its delay shrinks to 100; dragged
    // towards x 20, it stops at slice 1. Slice 1 dragged towards x 130 ends at time 1000, x 100,
    // and the next two land at 150 and 200. An anchor changes the delay and keeps the time, so its
    // slice moves along.
    struct Case
    {
        const char* mName;
        bool mAnchor;
        int mIndex;  // point or anchor
        int mDx;
        int mSlice;
        float mDelay;
        float mTime;
        std::vector<int> mXs;
    };
    const Case cases[] = {
        {"slice 3 right", false, 3, 20, 3, 0.0f, 700.0f, {0, 50, 100, 170}},
        {"slice 3 stopped at the largest time", false, 3, 200, 3, 0.0f, 1000.0f, {0, 50, 100, 200}},
        {"slice 2 left of its anchor", false, 2, -40, 2, 100.0f, 0.0f, {0, 50, 60, 110}},
        {"slice 2 stopped at slice 1", false, 2, -80, 2, 0.0f, 0.0f, {0, 50, 50, 100}},
        {"slice 1 stopped at the next point, which then moves on",
         false,
         1,
         80,
         1,
         0.0f,
         1000.0f,
         {0, 100, 150, 200}},
        {"anchor of slice 2", true, 1, 20, 2, 400.0f, 300.0f, {0, 50, 120, 170}},
        {"anchor stopped at slice 1", true, 1, -60, 2, 0.0f, 300.0f, {0, 50, 80, 130}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        TimeSliceLine& line = BuildLine();
        mModel.TakeLog();
        Meridane::JuceMeridaneLib::DraggablePoint& point =
            c.mAnchor ? line.GetAnchor(c.mIndex) : line.GetPoint(c.mIndex);
        const juce::Point<float> centre(static_cast<float>(point.getWidth() / 2),
                                        static_cast<float>(point.getWidth() / 2));
        // Goes half way first and the whole way next, so one gesture holds at least two writes.
        // The 3 pixels of height must make no difference to the result.
        PressAndDrag(point, centre,
                     {centre + juce::Point<float>(static_cast<float>(c.mDx) / 2.0f, 3.0f)});
        point.mouseDrag(MouseEventAt(point,
                                     centre + juce::Point<float>(static_cast<float>(c.mDx), 0.0f),
                                     kLeftButton, centre));
        // The release is reported at the pressed spot, yet the values of the last drag must stay:
        // it may end the gesture but not write a position.
        point.mouseUp(MouseEventAt(point, centre, {}, centre));
        EXPECT_NEAR(Delay(c.mSlice), c.mDelay, 1e-2f);
        EXPECT_NEAR(Time(c.mSlice), c.mTime, 1e-2f);
        EXPECT_EQ(line.GetSelectedSlice(), c.mSlice);
        EXPECT_EQ(Xs(line), c.mXs);
        const auto counts = CountGestures(mModel.TakeLog());
        // Dragging a point opens a gesture on both delay and time, even where one keeps its value,
        // as the delay of 0 does for slice 3.
        for (ParamId id :
             {kDelays + static_cast<ParamId>(c.mSlice), kTimes + static_cast<ParamId>(c.mSlice)})
        {
            // An anchor keeps the time, so no gesture is looked for there.
            if (c.mAnchor && id >= kTimes)
                continue;
            const auto found = counts.find(static_cast<int>(id));
            ASSERT_NE(found, counts.end()) << id;
            EXPECT_EQ(found->second.mBegins, 1) << id;
            EXPECT_EQ(found->second.mEnds, 1) << id;
            EXPECT_GE(found->second.mSets, 2) << id;
            EXPECT_TRUE(found->second.mOrdered) << id;
        }
    }
}

TEST_F(TimeSliceLineTest, InALearnStateClicksAndDragsChangeNothing)
{
    TimeSliceLine& line = BuildLine();
    for (int i = 0; i < line.GetNbParams(); ++i)
    {
        const ParamId id = line.GetParamIdFromIdx(i);
        mModel.mParams[id].mMidiAssignable = true;
    }
    // The capabilities are read when the widgets are bound: bind again.
    line.InitMidiAssignables(nullptr, &line);
    for (int i = 0; i < line.GetNbParams(); ++i)
        line.FindMidiAssignable(line.GetParamIdFromIdx(i))->SetLearning(true);
    // Values and block data are recorded once learning is on, so the comparison at the end covers
    // the click and the drag alone.
    std::map<ParamId, std::pair<float, std::vector<char>>> before;
    for (const auto& [id, parameter] : mModel.mParams)
        before[id] = {parameter.mValue, parameter.mData};
    const std::vector<int> xs = Xs(line);
    // Without learning this would append a slice at x 250, and the drag below would take slice 3
    // from 150 to 170.
    Click(line, {250.0f, 30.0f});
    Meridane::JuceMeridaneLib::DraggablePoint& point = line.GetPoint(3);
    const juce::Point<float> centre(static_cast<float>(point.getWidth() / 2),
                                    static_cast<float>(point.getWidth() / 2));
    point.mouseDown(MouseEventAt(point, centre, kLeftButton));
    point.mouseDrag(
        MouseEventAt(point, centre + juce::Point<float>(20.0f, 0.0f), kLeftButton, centre));
    EXPECT_EQ(Xs(line), xs);
    point.mouseUp(MouseEventAt(point, centre, {}, centre));
    EXPECT_EQ(Xs(line), xs);
    for (const auto& [id, parameter] : mModel.mParams)
        EXPECT_TRUE(before[id] == std::make_pair(parameter.mValue, parameter.mData)) << id;
    // The press must not select the slice either.
    EXPECT_NE(line.GetSelectedSlice(), 3);
}

TEST_F(TimeSliceLineTest, SlotsMoveWholeBlocksBetweenSlicesAndFrames)
{
    TimeSliceLine& line = BuildLine();
    const std::vector<char> block1 = Data(1, 1);
    const std::vector<char> block3 = Data(1, 3);
    // Paste with an empty clipboard does nothing.
    line.CallSlot<void()>("PasteSlice");
    EXPECT_EQ(line.GetClipboardSize(), 0);
    mModel.SetFromHost(kSelected, 1.0f / 50.0f);
    ASSERT_EQ(line.GetSelectedSlice(), 1);
    line.CallSlot<void()>("StoreSlice");
    EXPECT_EQ(line.GetClipboardSize(), 448);
    // Into frame 3's slice 2: the block and the active flag, the timing kept.
    mModel.SetFromHost(kFrame, 3.0f / 12.0f);
    ASSERT_EQ(line.GetFrame(), 3);
    mModel.SetFromHost(kSelected, 2.0f / 50.0f);
    line.CallSlot<void()>("PasteSlice");
    EXPECT_EQ(Data(3, 2), block1);
    EXPECT_NEAR(Delay(2), 200.0f, 1e-3f);
    EXPECT_NEAR(Time(2), 300.0f, 1e-3f);
    // Each frame also keeps its own selected slice: frame 3 now holds 2 / 50 = 0.04.
    EXPECT_FLOAT_EQ(Value(kFrameSelections + 2), 0.04f);

    // Delete slice 2 of frame 1: slice 3 moves down with its block and keeps its place.
    mModel.SetFromHost(kFrame, 1.0f / 12.0f);
    mModel.SetFromHost(kSelected, 2.0f / 50.0f);
    line.CallSlot<void()>("DeleteSlice");
    EXPECT_EQ(Data(1, 2), block3);
    // The old slice 3 stays at x 150 as slice 2, so its distance from slice 1 grows from 500 to
    // 1000 thousandths. The selection steps back to slice 1.
    EXPECT_EQ(Xs(line), (std::vector<int>{0, 50, 150}));
    EXPECT_EQ(line.GetSelectedSlice(), 1);
    // Delete the last one: only its flag goes.
    mModel.SetFromHost(kSelected, 2.0f / 50.0f);
    line.CallSlot<void()>("DeleteSlice");
    EXPECT_EQ(Xs(line), (std::vector<int>{0, 50}));
    // The block keeps its data; without the flag the slice no longer counts.
    EXPECT_EQ(Data(1, 2), block3);

    // A block of the wrong size is never copied; the clipboard keeps the last good one.
    Data(1, 1).resize(100);
    mModel.SetFromHost(kSelected, 1.0f / 50.0f);
    line.CallSlot<void()>("StoreSlice");
    EXPECT_FALSE(line.CopySlice(1, 0));
    line.CallSlot<void()>("PasteSlice");
    EXPECT_EQ(Data(1, 1), block1);

    // Reset: slice 0 everywhere.
    line.CallSlot<void()>("ResetSelectedSlice");
    EXPECT_EQ(line.GetSelectedSlice(), 0);
    EXPECT_FLOAT_EQ(Value(kSelected), 0.0f);
    // Frame 1 is current here, so a 0 in the entry of frame 3 shows that the reset reaches other
    // frames too.
    EXPECT_FLOAT_EQ(Value(kFrameSelections + 2), 0.0f);
    EXPECT_TRUE(line.GetPoint(0).IsSelected());
}

TEST_F(TimeSliceLineTest, AFrameOutsideOneToTwelveCopiesAndWritesNothing)
{
    TimeSliceLine& line = BuildLine({{0.0f, 0.0f}, {0.0f, 500.0f}}, 0);
    // The value 0.5 is a marker: a selection written for frame 0 would land one entry too low,
    // here, and overwrite it.
    mModel.SetFromHost(kPlayPositions + 11, 0.5f);
    mModel.SetFromHost(kSelected, 1.0f / 50.0f);
    mModel.TakeLog();
    line.CallSlot<void()>("StoreSlice");
    EXPECT_EQ(line.GetClipboardSize(), 0);
    EXPECT_FALSE(line.CopySlice(0, 1));
    Click(line, {200.0f, 30.0f});
    line.FlushRebuild();
    // Looks for block writes alone; other entries, such as a learn offer, may appear.
    for (const std::string& entry : mModel.TakeLog())
        EXPECT_EQ(entry.find("data"), std::string::npos) << entry;
    // The slot 790 + F of frame 0 is frame 12's play position: untouched.
    EXPECT_FLOAT_EQ(Value(kPlayPositions + 11), 0.5f);
    // Slice 1 keeps its time of 500, so the click did not retime it.
    EXPECT_FLOAT_EQ(Value(kTimes + 1), 0.5f);
}

TEST_F(TimeSliceLineTest, ThePlayMarkerFollowsTheCurrentFrame)
{
    TimeSliceLine& line = BuildLine();
    // These entries count frames from 0, so + 0 is frame 1. The value 1.5 / 51 is the middle of
    // step 1, which avoids rounding at a step's border.
    mModel.SetFromHost(kPlaySlices + 0, 1.5f / 51.0f);
    mModel.SetFromHost(kPlayPositions + 0, 0.5f);
    mModel.SetFromHost(kPlaySlices + 4, 2.5f / 51.0f);  // frame 5: ignored
    EXPECT_EQ(line.GetPlaySlice(), 1);
    EXPECT_FLOAT_EQ(line.GetPlayPosition(), 0.5f);
    const juce::Image image = PaintComponent(line);
    const juce::Colour marker(TimeSliceLine::kLineColour);
    // Halfway between slices 1 and 2, over the line's centre, 24 pixels wide.
    EXPECT_TRUE(ColourNear(image.getPixelAt(75, 38), marker, 40));
    EXPECT_FALSE(ColourNear(image.getPixelAt(75, 45), marker, 40));
    // Switching to frame 5 brings up the value passed over until now, 2.5 / 51, which is slice 2.
    mModel.SetFromHost(kFrame, 5.0f / 12.0f);
    EXPECT_EQ(line.GetPlaySlice(), 2);
}

TEST_F(TimeSliceLineTest, ABurstOfFlagChangesRebuildsThePointsOnce)
{
    TimeSliceLine& line = BuildLine();
    // The count is compared with its value here, as the build itself may have rebuilt the points
    // already.
    const int before = line.GetRebuildCount();
    // The 51 changes are joined into one pending rebuild, which has not run by the end of the loop
    // and runs at the flush.
    for (ParamId s = 0; s < 51; ++s)
        mModel.SetFromHost(kFlags + s, s < 10 ? 1.0f : 0.0f);
    EXPECT_EQ(line.GetRebuildCount(), before);
    line.FlushRebuild();
    EXPECT_EQ(line.GetRebuildCount(), before + 1);
    EXPECT_EQ(line.GetNbPoints(), 10);
}

TEST_F(TimeSliceLineTest, TheSelectorSettlesOnActiveSlicesOnly)
{
    AddSliceParameters(mModel, {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}});
    mModel.SetFromHost(kFlags + 6, 1.0f);  // after a gap
    BuildOrFail(R"(<timesliceselector title="Sel" x="0" y="0" w="60" h="20">
                   <multiple_params param="2"/><multiple_params param="100"/></timesliceselector>)");
    auto* selector = Get<TimeSliceSelector>("Sel");
    ASSERT_NE(selector, nullptr);
    // A request for an inactive slice falls to the nearest active one below: 4 gives 2, and 50
    // gives 6. Unlike the line, the selector accepts slice 6 beyond the gap.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {4, 2}, {6, 6}, {50, 6}};
    for (const auto& c : cases)
    {
        // Half a step is added to aim at the middle of the step, so rounding cannot turn the
        // request into a neighbouring slice.
        selector->SetNormalizedValue((static_cast<float>(c.first) + 0.5f) / 51.0f);
        EXPECT_EQ(mModel.ItemIndex(kSelected), c.second) << c.first;
    }
    // No active slice below: slice 0.
    mModel.SetFromHost(kFlags + 1, 0.0f);
    mModel.SetFromHost(kFlags + 2, 0.0f);
    // Slice 6 is still active, but it lies above the requested 4 and must not be taken.
    selector->SetNormalizedValue(4.5f / 51.0f);
    EXPECT_EQ(mModel.ItemIndex(kSelected), 0);
}

}  // namespace
}  // namespace TarnixTest
