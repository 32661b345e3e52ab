// The envelope and note-curve editors' paints keep what a drag does not change (their dashed
// grids) from one paint to the next, and stroke zig-zag curves in strips: a repaint must show
// exactly what a fresh editor in the same state shows, and the strips the same curve.

#include "jucemeridanelib/widgets/CurvePaths.h"

#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace TarnixTest {
namespace {

// The number of pixels whose channels differ by more than `tolerance`, and the largest difference.
struct Difference
{
    int mPixels = 0;
    int mLargest = 0;
};

Difference Compare(const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    Difference difference;
    if (a.getBounds() != b.getBounds())
        return {a.getWidth() * a.getHeight(), 255};
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::PixelARGB p = a.getPixelAt(x, y).getPixelARGB();
            const juce::PixelARGB q = b.getPixelAt(x, y).getPixelARGB();
            const int largest = std::max({std::abs(p.getAlpha() - q.getAlpha()),
                                          std::abs(p.getRed() - q.getRed()),
                                          std::abs(p.getGreen() - q.getGreen()),
                                          std::abs(p.getBlue() - q.getBlue())});
            difference.mLargest = std::max(difference.mLargest, largest);
            if (largest > tolerance)
                ++difference.mPixels;
        }
    return difference;
}

int Painted(const juce::Image& image)
{
    return CountPixels(image, image.getBounds(), [](juce::Colour c) { return c.getAlpha() > 0; });
}

class EditorRepaintTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            BuildResourcesFolder());
    }
};

// Painted, dragged, painted again, then resized and painted: each picture equals the one of an
// editor never painted before, brought to the same state.
TEST_P(EditorRepaintTest, ARepaintShowsWhatAFreshEditorShows)
{
    const int editor = GetParam();
    const std::string name = kDragFixtureNames[editor];
    for (float scale : {1.0f, 2.0f})
    {
        std::unique_ptr<EditorDragFixture> repainted = MakeEditorDragFixture(editor);
        const juce::Image before = PaintComponent(*repainted->mEditor, scale);
        DragBy(*repainted, {10.0f, 10.0f});
        const juce::Image after = PaintComponent(*repainted->mEditor, scale);

        std::unique_ptr<EditorDragFixture> fresh = MakeEditorDragFixture(editor);
        DragBy(*fresh, {10.0f, 10.0f});
        const juce::Image expected = PaintComponent(*fresh->mEditor, scale);
        EXPECT_GT(Painted(expected), 0) << name << " " << scale;
        EXPECT_EQ(Compare(after, expected).mPixels, 0) << name << " " << scale;
        if (editor != 3)  // The mixer's drag moves nothing at this point.
        {
            EXPECT_GT(Compare(before, after).mPixels, 0) << name << " " << scale;
        }
        EXPECT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/editor_paint_" +
                                 name + "_" + std::to_string(static_cast<int>(scale)) + "x.png",
                             after));

        repainted->mEditor->setSize(600, 300);
        fresh->mEditor->setSize(600, 300);
        EXPECT_EQ(Compare(PaintComponent(*repainted->mEditor, scale),
                          PaintComponent(*fresh->mEditor, scale))
                      .mPixels,
                  0)
            << name << " resized " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorRepaintTest, ::testing::Range(0, kNbDragFixtures),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(kDragFixtureNames[param.param]);
                         });

// A zig-zag of sampled curves and straight lines, stroked in strips and whole: the same
// picture at both scales (a few edge pixels, where the strips' crossings add up in another
// order, may round apart by up to three levels of 255).
TEST(GlowStrokeStrips, AZigZagLooksAsWhenStrokedWhole)
{
    using namespace Meridane::JuceMeridaneLib;
    juce::Path path;
    path.startNewSubPath(3.0f, 150.0f);
    for (int i = 0; i < 30; ++i)
    {
        const float x0 = 3.0f + 26.0f * static_cast<float>(i);
        const float y0 = i % 2 == 0 ? 150.0f : 30.0f;
        const float y1 = i % 2 == 0 ? 30.0f : 150.0f;
        if (i % 3 == 0)
            path.lineTo(x0 + 26.0f, y1);
        else
            AddSampledCurve(path, x0 + 1.0f, x0 + 26.0f, [x0, y0, y1](float x) {
                const float t = (x - x0) / 26.0f;
                return y0 + (y1 - y0) * t * t;
            });
    }
    const juce::Colour colour(0xFF40C0FFu);
    for (float scale : {1.0f, 2.0f})
    {
        juce::Image strips = Canvas(static_cast<int>(800 * scale), static_cast<int>(200 * scale));
        juce::Image whole = strips.createCopy();
        {
            juce::Graphics g(strips);
            g.addTransform(juce::AffineTransform::scale(scale));
            DrawNarrowGlowPath(g, path, 4.0f, 11.0f, colour);
        }
        {
            juce::Graphics g(whole);
            g.addTransform(juce::AffineTransform::scale(scale));
            CurvePathsDetail::StrokeGlow(g, path, 4.0f, 11.0f, colour);
        }
        const Difference difference = Compare(strips, whole, 3);
        EXPECT_GT(Painted(whole), 10000) << scale;
        EXPECT_EQ(difference.mPixels, 0) << scale << " largest " << difference.mLargest;
    }
}

}  // namespace
}  // namespace TarnixTest
