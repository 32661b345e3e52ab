// The row movers put every value where the lane-major layout says and back, for every width,
// every group size (whole tiles, partial tiles, fewer lanes than a tile) and block lengths that
// do not fill the last tile.

#include "engine/lanes/LaneRows.h"

#include "engine/lanes/LaneWidth.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TarnixEngine;

namespace {

// Gather is checked against the index formula first, so scatter then starts from a lane-major
// buffer already known to be right.
TEST(LaneRows, GatherAndScatterMoveEveryValueToItsPlace)
{
    constexpr int kFrames = 44;
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    // Starts at 0, so the scalar entry's mover is tested too.
    for (int w = 0; w < widths.mCount; ++w)
    {
        const Lanes::RowMover mover = Lanes::RowMoverFor(widths.mWidth[w]);
        for (int lanes : {2, 4, 8, 12, 16, 32})
        {
            // 44 is a multiple of 4 but leaves 4 over at 8 and 12 over at 16; 7 and 1 leave a
            // remainder at 4 as well.
            for (int frames : {kFrames, 7, 1})
            {
                SCOPED_TRACE(testing::Message() << widths.mWidth[w] << " wide, " << lanes
                                                << " lanes, " << frames << " frames");
                std::vector<std::vector<float>> rows(lanes, std::vector<float>(kFrames));
                std::vector<const float*> from(lanes);
                for (int lane = 0; lane < lanes; ++lane)
                {
                    // Each value names its lane and frame: lane 3, frame 7 holds 3007. Frames stay
                    // below 1000, so no two match, and the largest, 31043, is exact in a float.
                    for (int i = 0; i < kFrames; ++i)
                        rows[lane][i] = static_cast<float>(lane * 1000 + i);
                    from[lane] = rows[lane].data();
                }
                std::vector<float> laneMajor(kFrames * lanes, -1.0f);
                mover.mGather(from.data(), lanes, frames, laneMajor.data());
                // Frames are consecutive runs of one value per lane: with 8 lanes, frame 2 of lane
                // 3 sits at index 19 and must be 3002.
                for (int i = 0; i < frames; ++i)
                    for (int lane = 0; lane < lanes; ++lane)
                        ASSERT_EQ(rows[lane][i], laneMajor[i * lanes + lane]);

                // No source value is negative, so -1 marks entries scatter has not written.
                std::vector<std::vector<float>> back(lanes, std::vector<float>(kFrames, -1.0f));
                std::vector<float*> to(lanes);
                for (int lane = 0; lane < lanes; ++lane)
                    to[lane] = back[lane].data();
                mover.mScatter(laneMajor.data(), lanes, frames, to.data());
                for (int lane = 0; lane < lanes; ++lane)
                {
                    for (int i = 0; i < frames; ++i)
                        ASSERT_EQ(rows[lane][i], back[lane][i]);
                    // With 7 frames, entries 7 to 43 must still be -1; with 44 there is no tail to
                    // check.
                    for (int i = frames; i < kFrames; ++i)
                        ASSERT_EQ(-1.0f, back[lane][i]) << "written past the block";
                }
            }
        }
    }
}

}  // namespace
