#include "engine/types/BufferGeometry.h"

#include <gtest/gtest.h>

using namespace TarnixEngine;

TEST(BufferGeometry, ResolvesCommandSizesDefaultsAndMendsBadValues)
{
    struct Case
    {
        bool mFromCommand;
        int mVoices, mFrames, mHistory, mDefaultVoices, mMinimumHistory;
        int mExpectVoices, mExpectFrames, mExpectHistory;
    };
    const Case cases[] = {
        {false, 7, 100, 3, 1, 0, 1, 44, 12},
        {false, 7, 100, 3, kMaxVoices, 1, kMaxVoices, 44, 12},
        {true, 7, 100, 3, 1, 0, 7, 100, 3},
        {true, 40, 0, -5, 1, 0, kMaxVoices, kBlockSize, 0},
        {true, 4, -3, 0, 1, 1, 4, kBlockSize, 1},
    };
    for (const Case& c : cases)
    {
        const BufferGeometry g =
            BufferGeometry::Resolve(c.mFromCommand, c.mVoices, c.mFrames, c.mHistory,
                                    c.mDefaultVoices, c.mMinimumHistory);
        EXPECT_EQ(g.mVoiceCount, c.mExpectVoices);
        EXPECT_EQ(g.mBlockFrames, c.mExpectFrames);
        EXPECT_EQ(g.mHistory, c.mExpectHistory);
        EXPECT_EQ(g.mBufferLength, c.mExpectFrames + c.mExpectHistory);
    }
}
