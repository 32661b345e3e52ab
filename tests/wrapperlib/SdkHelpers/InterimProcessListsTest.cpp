// The interim host-side lists keep to their capacity (the audio thread fills them) and keep a
// parameter's points in frame order.
#include "wrapperlib/SdkHelpers/InterimProcessLists.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(InterimProcessLists, ListsRefuseBeyondTheirCapacity)
{
    // With a capacity of two the third add reports kResultFalse and leaves the count at 2.
    Interim::EventList events(2);
    Event event = {};
    EXPECT_EQ(events.addEvent(event), kResultOk);
    EXPECT_EQ(events.addEvent(event), kResultOk);
    EXPECT_EQ(events.addEvent(event), kResultFalse);
    EXPECT_EQ(events.getEventCount(), 2);
    // Index 2 equals the count, the first index past the stored events.
    EXPECT_EQ(events.getEvent(2, event), kInvalidArgument);
    events.clear();
    EXPECT_EQ(events.getEventCount(), 0);

    Interim::ParameterChanges changes(2, 4);
    int32 index = -1;
    IParamValueQueue* first = changes.addParameterData(7, index);
    ASSERT_NE(first, nullptr);
    // Asking again for parameter 7 takes no new room. That is why 8 still fits in the two queues
    // and only 9, the third distinct parameter, gets a null pointer.
    EXPECT_EQ(changes.addParameterData(7, index), first) << "one queue per parameter";
    EXPECT_NE(changes.addParameterData(8, index), nullptr);
    EXPECT_EQ(changes.addParameterData(9, index), nullptr);
    EXPECT_EQ(changes.getParameterCount(), 2);
    changes.clearQueue();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_EQ(changes.getParameterData(0), nullptr);
}

TEST(InterimProcessLists, PointsStayInFrameOrder)
{
    Interim::ParameterValueQueue queue(3);
    int32 index = -1;
    EXPECT_EQ(queue.addPoint(10, 0.1, index), kResultOk);
    EXPECT_EQ(queue.addPoint(0, 0.0, index), kResultOk);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(queue.addPoint(10, 0.2, index), kResultOk) << "a second point at a frame replaces it";
    EXPECT_EQ(queue.addPoint(5, 0.05, index), kResultOk);
    // The queue already holds frames 10, 0 and 5, so a fourth frame is refused. The second point
    // at 10 used up no room, otherwise frame 5 would have been refused before.
    EXPECT_EQ(queue.addPoint(20, 0.3, index), kResultFalse);
    ASSERT_EQ(queue.getPointCount(), 3);
    // Points given at 10, 0, 10 and 5 come back sorted, and frame 10 carries the later value 0.2
    // instead of 0.1.
    const int32 offsets[] = {0, 5, 10};
    const double values[] = {0.0, 0.05, 0.2};
    for (int32 i = 0; i < 3; ++i)
    {
        int32 offset = -1;
        ParamValue value = -1.0;
        ASSERT_EQ(queue.getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, offsets[i]);
        EXPECT_DOUBLE_EQ(value, values[i]);
    }
}
