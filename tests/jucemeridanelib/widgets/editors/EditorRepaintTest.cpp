// The envelope and note-curve editors' paints keep what a drag does not change (grids, labels)
// from one paint to the next: a repaint must show exactly what a fresh editor in the same state
// shows.

#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each kind of drag step: an editor pressed where its fixture presses, or on another of its
// parts.
struct DragKind
{
    int mEditor;
    const char* mName;
    void (*mPress)(EditorDragFixture&);
};

// Releases the fixture's press and presses `target` at `from` instead.
void PressOn(EditorDragFixture& fixture, juce::Component& target, juce::Point<float> from)
{
    fixture.mTarget->mouseUp(MouseEventAt(*fixture.mTarget, fixture.mFrom, {}, fixture.mFrom));
    fixture.mTarget = &target;
    fixture.mFrom = from;
    target.mouseDown(MouseEventAt(target, from, kLeftButton));
}

// Presses the editor's point `kIndex` at its centre, or the handle of its segment `kIndex`.
template <typename Editor, int kIndex, bool kHandle = false>
void PressPart(EditorDragFixture& fixture)
{
    auto& editor = static_cast<Editor&>(*fixture.mEditor);
    juce::Component* part = nullptr;
    if constexpr (kHandle)
        part = &editor.GetSegment(kIndex);
    else
        part = &editor.GetPoint(kIndex);
    PressOn(fixture, *part, part->getLocalBounds().getCentre().toFloat());
}

const DragKind kDragKinds[] = {
    {0, "ADSREnvelopePoint", nullptr},
    {1, "MultiPointEnvelopEditorHandle", nullptr},
    {1, "MultiPointEnvelopEditorPoint", PressPart<MultiPointEnvelopEditor, 3>},
    {1, "MultiPointEnvelopEditorLastPoint", PressPart<MultiPointEnvelopEditor, 7>},
    {2, "EnvelopeEditorPoint", nullptr},
    {3, "EnvelopeMixerPoint", nullptr},
    {4, "NoteCurveEditorPoint", nullptr},
    {4, "NoteCurveEditorFirstPoint", PressPart<NoteCurveEditor, 0>},
    {4, "NoteCurveEditorHandle", PressPart<NoteCurveEditor, 14, true>},
    {5, "ModulationCurvePoint", nullptr},
};

class EditorRegionRepaintTest : public ::testing::TestWithParam<DragKind>
{
protected:
    void SetUp() override
    {
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            BuildResourcesFolder());
    }
};

// The largest difference of a channel between two premultiplied pixels.
int ChannelDifference(juce::PixelARGB a, juce::PixelARGB b)
{
    return std::max({std::abs(a.getAlpha() - b.getAlpha()), std::abs(a.getRed() - b.getRed()),
                     std::abs(a.getGreen() - b.getGreen()), std::abs(a.getBlue() - b.getBlue())});
}

// How a picture repainted within a region compares with a full paint, in device pixels.
struct RegionCheck
{
    int mChanged = 0;            // Pixels the step changed,
    int mChangedOutside = 0;     // Pixels the step changed that lie outside the region.
    int mDiffering = 0;          // Pixels of the repainted picture that differ from the full paint,
    int mFar = 0;                // by more than four levels,
    int mInside = 0;             // and apart from the side columns of the region's rectangles.
    juce::Rectangle<int> mArea;  // The bounds of the differing pixels.
};

RegionCheck CheckRegion(const juce::Image& before, const juce::Image& repainted,
                        const juce::Image& full, const juce::RectangleList<int>& region,
                        float scale)
{
    // JUCE rasterises a clipped path with the edges left and right of the clip in its first and
    // last columns: there a region may differ from a full paint by a few levels (a layer's level
    // or two), on any repaint.
    const auto sideColumn = [&region, scale](int x, int y) {
        const auto isSide = [x, y, scale](juce::Rectangle<int> r) {
            const juce::Rectangle<int> device = (r.toFloat() * scale).getSmallestIntegerContainer();
            return (x == device.getX() || x == device.getRight() - 1) && y >= device.getY() &&
                   y < device.getBottom();
        };
        for (const juce::Rectangle<int>& r : region)
            if (isSide(r))
                return true;
        return isSide(region.getBounds());
    };
    RegionCheck check;
    const juce::Image::BitmapData b(const_cast<juce::Image&>(before),
                                    juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData r(const_cast<juce::Image&>(repainted),
                                    juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData f(const_cast<juce::Image&>(full),
                                    juce::Image::BitmapData::readOnly);
    for (int y = 0; y < full.getHeight(); ++y)
        for (int x = 0; x < full.getWidth(); ++x)
        {
            const auto pixel = [x, y](const juce::Image::BitmapData& data) {
                return *reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y));
            };
            const juce::Point<float> centre((static_cast<float>(x) + 0.5f) / scale,
                                            (static_cast<float>(y) + 0.5f) / scale);
            const bool changed = ChannelDifference(pixel(b), pixel(f)) > 0;
            check.mChanged += changed ? 1 : 0;
            if (changed && !region.containsPoint(centre.toInt()))
                ++check.mChangedOutside;
            const int difference = ChannelDifference(pixel(r), pixel(f));
            if (difference == 0)
                continue;
            ++check.mDiffering;
            check.mFar += difference > 4 ? 1 : 0;
            check.mInside += sideColumn(x, y) ? 0 : 1;
            check.mArea = check.mArea.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                                : check.mArea.getUnion({x, y, 1, 1});
        }
    return check;
}

// After each drag step the editor asks for a region that holds every pixel the step changed,
// and the picture before, repainted within that region only, equals a full paint after the
// step (but for the clip's side columns, as on any clipped paint).
TEST_P(EditorRegionRepaintTest, TheAskedRegionHoldsEveryChangedPixel)
{
    const DragKind kind = GetParam();
    for (float scale : {1.0f, 2.0f})
    {
        std::unique_ptr<EditorDragFixture> fixture = MakeEditorDragFixture(kind.mEditor);
        if (kind.mPress != nullptr)
            kind.mPress(*fixture);
        RepaintRecorder& recorder = RecordRepaints(*fixture);
        juce::Image before = PaintComponent(*fixture->mEditor, scale);
        juce::Image picture = before.createCopy();
        int step = 0;
        int changed = 0;
        juce::Image repainted;
        for (juce::Point<float> offset : {juce::Point<float>(10.0f, 10.0f),
                                          {-37.0f, 55.0f},
                                          {24.0f, -90.0f},
                                          {24.0f, -90.0f}})  // The last: no move.
        {
            const std::string where = std::string(kind.mName) + " at " +
                                      std::to_string(static_cast<int>(scale)) + "x, step " +
                                      std::to_string(++step);
            recorder.Start();
            DragBy(*fixture, offset);
            const juce::RectangleList<int> asked = recorder.Asked();
            const juce::Image full = PaintComponent(*fixture->mEditor, scale);
            PaintArea(*fixture->mEditor, picture, asked, scale);
            const RegionCheck check = CheckRegion(before, picture, full, asked, scale);
            changed += check.mChanged;
            EXPECT_EQ(check.mChangedOutside, 0) << where;
            EXPECT_EQ(check.mFar, 0) << where;
            EXPECT_EQ(check.mInside, 0) << where << ": pixels " << check.mArea.toString()
                                        << " differ, region asked " << asked.getBounds().toString();
            before = full;
            repainted = picture;
            picture = full.createCopy();
        }
        if (kind.mEditor != 3)  // The mixer's drag moves nothing at this point.
        {
            EXPECT_GT(changed, 0) << kind.mName;
        }
        EXPECT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/editor_region_" +
                                 kind.mName + "_" + std::to_string(static_cast<int>(scale)) +
                                 "x.png",
                             repainted));
    }
}

INSTANTIATE_TEST_SUITE_P(DragKinds, EditorRegionRepaintTest, ::testing::ValuesIn(kDragKinds),
                         [](const ::testing::TestParamInfo<DragKind>& param) {
                             return std::string(param.param.mName);
                         });

INSTANTIATE_TEST_SUITE_P(Editors, EditorRepaintTest, ::testing::Range(0, kNbDragFixtures),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(kDragFixtureNames[param.param]);
                         });

}  // namespace
}  // namespace TarnixTest
