// The envelope and note-curve editors' paints keep what a drag does not change (grids, labels)
// from one paint to the next: a repaint must show exactly what a fresh editor in the same state
// shows.

#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TarnixTest {
namespace {

// The number of pixels that differ.
int Compare(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                ++differing;
    return differing;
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

// Painted, dragged, painted again, then resized and painted at both scales: each picture equals
// the one of an editor never painted before, brought to the same state.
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
        EXPECT_EQ(Compare(after, expected), 0) << name << " " << scale;
        if (editor != 3)  // The mixer's drag moves nothing at this point.
        {
            EXPECT_GT(Compare(before, after), 0) << name << " " << scale;
        }
        EXPECT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/editor_paint_" + name +
                                 "_" + std::to_string(static_cast<int>(scale)) + "x.png",
                             after));

        // Resized, then painted at both scales: as an editor never painted before.
        repainted->mEditor->setSize(600, 300);
        for (float other : {scale, 3.0f - scale})
        {
            std::unique_ptr<EditorDragFixture> resized = MakeEditorDragFixture(editor);
            DragBy(*resized, {10.0f, 10.0f});
            resized->mEditor->setSize(600, 300);
            EXPECT_EQ(Compare(PaintComponent(*repainted->mEditor, other),
                              PaintComponent(*resized->mEditor, other)),
                      0)
                << name << " resized, painted at " << scale << " then " << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorRepaintTest, ::testing::Range(0, kNbDragFixtures),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(kDragFixtureNames[param.param]);
                         });

}  // namespace
}  // namespace TarnixTest
