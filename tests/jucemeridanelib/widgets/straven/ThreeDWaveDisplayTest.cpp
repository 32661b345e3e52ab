/*
 * Checks what a 3D wave display reads from its parameters and the geometry it derives from them.
 * BuildDisplay fills the model with view values, a play state and a block for each of 51 slices in
 * 12 frames, then builds the widget; the tests compare its getters after the build, a host change
 * or the Update slot. Tests write block data straight into the model's parameters, which does not
 * notify the widget, so a reread has to be asked for. The surface and the camera matrix come from
 * static functions and are tested with plain numbers.
 */
#include "jucemeridanelib/widgets/straven/ThreeDWaveDisplay.h"

#include "jucemeridanelib/widgets/straven/AdditiveTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::ThreeDWaveDisplay;
using Vertex = ThreeDWaveDisplay::Vertex;
using namespace Additive;

// View 10 ... 15, frame selector 1, play state 20, blocks from 1000 (the additive set).
class ThreeDWaveDisplayTest : public WidgetBuilderTest
{
protected:
    // The frame index is the raw item of the frame selector: 0 is no frame, and 3 is the third,
    // which the display counts as frame 2. In each frame the first validSlices blocks are marked
    // valid.
    ThreeDWaveDisplay& BuildDisplay(int frameIndex, int validSlices,
                                    const std::string& attributes = "",
                                    const std::string& sections = "")
    {
        AddSliceParameters(mModel, {{0.0f, 0.0f}}, frameIndex);
        for (ParamId id = 10; id <= 15; ++id)
            mModel.AddContinuous(id, "View", 0.75f);
        // Six floats for each of twelve frames. Frame 2, counted from 0, starts at float 12: float
        // 16 holds the slice, with 3.5 / 51 in the middle of step 3, and float 17 the position.
        std::vector<float> play(72, 0.0f);
        play[6 * 2 + 4] = 3.5f / 51.0f;
        play[6 * 2 + 5] = 0.25f;
        mModel.AddData(20, "Play", Bytes(play));
        // Slice s gets 24 equal heights of 0.1 * s, so a height tells which slice a row came from.
        for (int frame = 1; frame <= 12; ++frame)
            for (int s = 0; s < 51; ++s)
                mModel.mParams[BlockId(frame, s)].mData =
                    Block(s, s < validSlices ? 1.0f : 0.0f,
                          std::vector<float>(24, 0.1f * static_cast<float>(s)));
        std::string body =
            R"(<3dwavedisplay title="Waves" x="0" y="0" w="300" h="200" )" + attributes + ">";
        // The blocks are named by their first id alone.
        for (ParamId id : {10u, 11u, 12u, 13u, 14u, 15u, kFrame, 20u, kBlocks})
            body += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        BuildOrFail(body + "</3dwavedisplay>", sections);
        auto* display = Get<ThreeDWaveDisplay>("Waves");
        EXPECT_NE(display, nullptr);
        return *display;
    }
    // Parameter data is a vector of char, so the floats are copied byte by byte, four bytes each:
    // the 72 floats of the play state give 288.
    static std::vector<char> Bytes(const std::vector<float>& floats)
    {
        std::vector<char> bytes(floats.size() * 4);
        std::memcpy(bytes.data(), floats.data(), bytes.size());
        return bytes;
    }
};

TEST_F(ThreeDWaveDisplayTest, ReadsTheLeadingRunOfValidSlicesOfTheFrame)
{
    ThreeDWaveDisplay& display = BuildDisplay(3, 5);
    EXPECT_EQ(display.GetFrame(), 2);
    // The getter gives the index of the last valid row, not a count: five valid slices give 4, and
    // -1 means no row.
    EXPECT_EQ(display.GetValidRowCount(), 4);
    EXPECT_FLOAT_EQ(display.GetRow(4)[23], 0.4f);
    // The parameter's 0.75 is mapped and not copied: 2 * 0.75 - 1 = 0.5.
    EXPECT_FLOAT_EQ(display.GetView()[0], 0.5f);
    EXPECT_EQ(display.GetPlaySlice(), 3);
    EXPECT_FLOAT_EQ(display.GetPlayPosition(), 0.25f);
    struct Case
    {
        const char* mName;
        int mSlice;
        std::vector<char> mBlock;
        int mRows;
    };
    const Case cases[] = {
        {"a short block ends the surface", 2, std::vector<char>(100), 1},
        {"float 0 not exactly 1 ends it", 1, Block(1, 0.999f), 0},
        {"slice 0 invalid: nothing", 0, Block(0, 0.0f), -1},
    };
    // Blocks are not restored between rows, so the table runs from slice 2 down to slice 0. Placed
    // first, the invalid slice 0 would give -1 for the later rows as well.
    for (const Case& c : cases)
    {
        mModel.mParams[BlockId(3, c.mSlice)].mData = c.mBlock;
        // A block change alone does not reread; the slot does.
        display.CallSlot<void()>("Update");
        EXPECT_EQ(display.GetValidRowCount(), c.mRows) << c.mName;
    }
    // A play state of another size is ignored.
    mModel.mParams[20].mData.resize(100);
    // The host change makes the display look at the 100 bytes; the slice read earlier must
    // survive.
    mModel.SetFromHost(20, 0.0f);
    EXPECT_EQ(display.GetPlaySlice(), 3);
}

TEST_F(ThreeDWaveDisplayTest, RefusesABackgroundPictureThatCannotBeLoaded)
{
    mModel.AddContinuous(10, "View");
    const ErrorCase cases[] = {
        {R"(<3dwavedisplay title="W" opengl-bg-img="nowhere/bg.png"><multiple_params param="10"/>
            </3dwavedisplay>)",
         "Can't find image nowhere/bg.png for 3dwavedisplay W"}};
    ExpectBuildErrors(cases);
}

// The background picture's path may name the description's string constants.
TEST_F(ThreeDWaveDisplayTest, TheBackgroundPathTakesTheConstants)
{
    ASSERT_TRUE(WritePng(mFolder / "skin/bg.png", Canvas(8, 8)));
    ThreeDWaveDisplay& display =
        BuildDisplay(1, 51, R"(opengl-bg-img="$SKIN/bg.png")",
                     R"(<constants><string name="$SKIN" value="skin"/></constants>)");
    // The picture is looked up by the attribute that named it, not by its path.
    EXPECT_NE(display.GetImageByName("opengl-bg-img"), nullptr);
}

TEST_F(ThreeDWaveDisplayTest, AFrameOutsideOneToTwelveShowsNothing)
{
    // 0 lies below the range and 12 is the last frame, which must still show its five slices.
    for (int index : {0, 13 - 1})
    {
        TearDown();
        SetUp();
        ThreeDWaveDisplay& display = BuildDisplay(index, 5);
        if (index == 0)
        {
            EXPECT_EQ(display.GetFrame(), -1);
            EXPECT_EQ(display.GetValidRowCount(), -1);
            // The play state is not read for a frame -1.
            mModel.SetFromHost(20, 0.0f);
            EXPECT_EQ(display.GetPlaySlice(), 0);
            display.CallSlot<void()>("Update");
            EXPECT_EQ(display.GetValidRowCount(), -1);
        }
        else
            EXPECT_EQ(display.GetValidRowCount(), 4);
    }
}

TEST_F(ThreeDWaveDisplayTest, SurfaceVerticesAndNormalsOfSmallCases)
{
    // No strip with fewer than two rows.
    EXPECT_TRUE(
        ThreeDWaveDisplay::BuildSurface(std::vector<ThreeDWaveDisplay::Row>(1), 0).mStrips.empty());
    auto near = [](Vertex a, Vertex b) {
        return std::abs(a.mX - b.mX) < 1e-5f && std::abs(a.mY - b.mY) < 1e-5f &&
               std::abs(a.mZ - b.mZ) < 1e-5f;
    };
    const float r = 1.0f / std::sqrt(2.0f);
    struct Case
    {
        const char* mName;
        std::function<float(int k, int row)> mHeight;
        Vertex mNormal;
    };
    // Each surface is a plane, so one normal holds for the whole of it, borders included. Across,
    // the height k / 23 equals x, a slope of 1, which gives (-1, 1, 0) scaled by r to length 1. In
    // depth, the height row / 2 equals z and gives (0, 1, -1) scaled by r.
    const Case cases[] = {
        {"flat", [](int, int) { return 0.3f; }, {0.0f, 1.0f, 0.0f}},
        {"rising across", [](int k, int) { return static_cast<float>(k) / 23.0f; }, {-r, r, 0.0f}},
        {"rising in depth",
         [](int, int row) { return static_cast<float>(row) / 2.0f; },
         {0.0f, r, -r}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<ThreeDWaveDisplay::Row> rows(3);
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 24; ++k)
                rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)] =
                    c.mHeight(k, row);
        // The second argument is the index of the last valid row. Rows 0 to 2 give two strips, one
        // between each pair of neighbours, with two vertices for each of 24 columns, hence 48.
        const ThreeDWaveDisplay::Surface surface = ThreeDWaveDisplay::BuildSurface(rows, 2);
        ASSERT_EQ(surface.mStrips.size(), 2u);
        ASSERT_EQ(surface.mStrips[1].size(), 48u);
        // Strip 1, k = 23: row 2 then row 1.
        EXPECT_TRUE(near(surface.mStrips[1][46], {1.0f, c.mHeight(23, 2), 1.0f}));
        // Depth is the row divided by the last row, so row 1 of 0 to 2 lies at z 0.5.
        EXPECT_TRUE(near(surface.mStrips[1][47], {1.0f, c.mHeight(23, 1), 0.5f}));
        EXPECT_TRUE(near(surface.mStrips[0][0], {0.0f, c.mHeight(0, 1), 0.5f}));
        for (const auto& normals : surface.mNormals)
            for (const Vertex& n : normals)
                EXPECT_TRUE(near(n, c.mNormal)) << n.mX << " " << n.mY << " " << n.mZ;
    }
}

TEST_F(ThreeDWaveDisplayTest, LookAtMatrices)
{
    struct Case
    {
        const char* mName;
        Vertex mEye;
        Vertex mCentre;
        std::array<float, 16> mMatrix;
    };
    // The matrices are stored column by column, as OpenGL takes them, so the translation is in
    // elements 12 to 14; the eye at distance 2 on x gives -2 in element 14. The last two rows have
    // no usable direction: eye and centre coincide, or the view runs parallel to the up vector and
    // their cross product is 0. Identity is expected then, without a translation.
    const Case cases[] = {
        {"from +z", {0, 0, 1}, {0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1}},
        {"from +x", {2, 0, 0}, {0, 0, 0}, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -2, 1}},
        {"eye on the centre",
         {1, 1, 1},
         {1, 1, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"looking straight down",
         {0, 1, 0},
         {0, 0, 0},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const std::array<float, 16> m = ThreeDWaveDisplay::LookAt(c.mEye, c.mCentre, {0, 1, 0});
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], c.mMatrix[i], 1e-6f) << c.mName << " " << i;
    }
}

}  // namespace
}  // namespace TarnixTest
