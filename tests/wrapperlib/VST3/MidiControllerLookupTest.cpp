// The adapter that lets the block code reach a MIDI learn table through IMidiControllerLookup
// forwards both operations with their arguments and results.

#include "wrapperlib/Processor/IMidiControllerLookup.h"

#include <gtest/gtest.h>

using Meridane::WrapperLib::IMidiControllerLookup;
using Meridane::WrapperLib::MidiControllerLookup;

namespace {

// A table with the learn table's two operations, not virtual.
struct LearnTable
{
    void GetControllerAssignment(int32_t inController, int32_t inChannel, int32_t& outParamId,
                                 float& outMin, float& outMax, bool& outRelative,
                                 int32_t& outTakeoverMode, bool inFallback)
    {
        outParamId = inController * 100 + inChannel;
        outMin = 0.25f;
        outMax = 0.75f;
        outRelative = inFallback;
        outTakeoverMode = 2;
    }
    bool ApplyTakeover(int32_t inController, int32_t inChannel, int32_t inMode, float inValue,
                       float& ioValue)
    {
        ioValue = inValue + static_cast<float>(inMode);
        return inController == 1 && inChannel == 2;
    }
};

}  // namespace

TEST(MidiControllerLookup, ForwardsToTheLearnTable)
{
    LearnTable table;
    MidiControllerLookup<LearnTable> adapter(table);
    IMidiControllerLookup& lookup = adapter;

    int32_t paramId = 0;
    float min = 0.0f;
    float max = 0.0f;
    bool relative = false;
    int32_t mode = 0;
    lookup.GetControllerAssignment(7, 3, paramId, min, max, relative, mode, true);
    EXPECT_EQ(paramId, 703);
    EXPECT_EQ(min, 0.25f);
    EXPECT_EQ(max, 0.75f);
    EXPECT_TRUE(relative);
    EXPECT_EQ(mode, 2);

    float value = 0.0f;
    EXPECT_TRUE(lookup.ApplyTakeover(1, 2, 1, 0.5f, value));
    EXPECT_EQ(value, 1.5f);
    EXPECT_FALSE(lookup.ApplyTakeover(2, 2, 1, 0.5f, value));
}
