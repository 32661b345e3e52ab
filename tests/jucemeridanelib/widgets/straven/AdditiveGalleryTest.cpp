// The additive-synthesis page's gallery (gallery/AdditiveGallery.xml) built through the skin
// builder over the fake parameter set: every widget is made, a person clicks and drags on them,
// and the gallery is painted at scales 1 and 2 into build/screenshots/.

#include "jucemeridanelib/widgets/straven/AdditiveWaveform.h"
#include "jucemeridanelib/widgets/straven/KeyboardRange.h"
#include "jucemeridanelib/widgets/straven/PartialSelector.h"
#include "jucemeridanelib/widgets/straven/ThreeDWaveDisplay.h"
#include "jucemeridanelib/widgets/straven/TimeSliceLine.h"

#include "jucemeridanelib/widgets/straven/AdditiveTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"
#include "jucemeridanelib/widgets/support/LearnModeSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;
using namespace Additive;

// Both tests register the parameters before they build the skin, and the ids below are the ones
// the gallery's widgets are checked against afterwards, so an id changed here has to change in the
// skin and in the expectations too.
class AdditiveGalleryTest : public WidgetBuilderTest
{
protected:
    void AddParameters()
    {
        // Five slices as (delay, time), each divided by 1000, so 800 is stored as 0.8. Their flags
        // 100 ... 104 are on and the other 46 off, which gives the five points expected of the
        // line.
        AddSliceParameters(
            mModel,
            {{0.0f, 0.0f}, {0.0f, 800.0f}, {300.0f, 600.0f}, {0.0f, 900.0f}, {500.0f, 400.0f}});
        // The play parameters are created by AddSliceParameters, so they can be set only after it.
        mModel.SetFromHost(kPlayPositions, 0.4f);
        // 1.5 / 51 is about 0.029, the middle of the second of 51 equal steps, so rounding cannot
        // tip it into a neighbour.
        mModel.SetFromHost(kPlaySlices, 1.5f / 51.0f);
        for (ParamId id = 10; id <= 15; ++id)
            mModel.AddContinuous(id, "View", 0.75f);
        mModel.AddData(20, "Play", std::vector<char>(288, 0));
        // Starts at item 3, so that the click that must lead to item 6 is a real change.
        mModel.AddDiscrete(400, "Partial", 13, 3);
        for (ParamId id = 401; id <= 436; ++id)
            mModel.AddContinuous(id, "Flag", id == 405 ? 1.0f : 0.0f);
        // The values go in rising order to 501 ... 504; 503 thus starts at 72, the bound the
        // corner drag is measured against.
        const int keys[] = {24, 36, 72, 96};
        for (int i = 0; i < 4; ++i)
            mModel.AddDiscrete(static_cast<ParamId>(501 + i), "Key", 128, keys[i]);
        // Every seventh key from 0 to 126 is on, 19 in all.
        for (int k = 0; k < 128; ++k)
            mModel.AddContinuous(static_cast<ParamId>(3000 + k), "KeyOn", k % 7 == 0 ? 0.8f : 0.0f);
        for (int k = 0; k < 48; ++k)
            mModel.AddDiscrete(static_cast<ParamId>(3200 + k), "Edge", 128, 40 + k);
        // Amplitudes fall as 1, 1/2, 1/3 ... 1/24 with all phases 0, which sums to a rough
        // sawtooth.
        for (int k = 0; k < 24; ++k)
        {
            mModel.AddContinuous(static_cast<ParamId>(601 + k), "Amplitude",
                                 1.0f / static_cast<float>(k + 1));
            mModel.AddContinuous(static_cast<ParamId>(701 + k), "Phase", 0.0f);
        }
    }
    // A file that cannot be opened gives an empty string and no error here; the trouble first
    // shows in the caller.
    static std::string GallerySkin()
    {
        std::ifstream in(std::string(TARNIX_SOURCE_DIR) +
                         "/tests/jucemeridanelib/widgets/gallery/AdditiveGallery.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(AdditiveGalleryTest, EveryWidgetBuildsTakesAGestureAndPaints)
{
    AddParameters();
    ASSERT_TRUE(Build(GallerySkin())) << LogText();
    auto* line = Get<TimeSliceLine>("GalleryLine");
    auto* slice = Get<TimeSliceSelector>("GallerySlice");
    auto* partials = Get<PartialSelector>("GalleryPartials");
    auto* range = Get<KeyboardRangeSelector>("GalleryRange");
    auto* ruler = Get<KeyboardRuler>("GalleryRuler");
    auto* wave = Get<AdditiveWaveformDisplay>("GalleryWave");
    auto* display = Get<ThreeDWaveDisplay>("Gallery3d");
    ASSERT_TRUE(line && slice && partials && range && ruler && wave && display);
    line->FlushRebuild();
    EXPECT_EQ(line->GetNbPoints(), 5);

    // A click appends a slice; a drag moves slice 2's point.
    Click(*line, {590.0f, 30.0f});
    line->FlushRebuild();
    EXPECT_EQ(line->GetNbPoints(), 6);
    // Drops what the click logged, so that the bracket check sees the drag's edits alone.
    mModel.TakeLog();
    // Taken after the flush, because a rebuild may replace the points.
    auto& point = line->GetPoint(2);
    const float half = static_cast<float>(point.getWidth() / 2);
    Drag(point, {half, half}, {{half + 20.0f, half}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // A click on a partial makes it current.
    Click(*partials->GetComponentAt(5), {5.0f, 5.0f});
    // Child 5 gives item 6: the items run one ahead of the children.
    EXPECT_EQ(mModel.ItemIndex(400), 6);
    // A drag of the key range's inner high corner.
    auto& corner = range->GetPoint(2);
    // 73 pixels to the left; only the direction is checked, not the exact key.
    Drag(corner, {13.0f, 13.0f}, {{-60.0f, 13.0f}});
    EXPECT_LT(mModel.ItemIndex(503), 72);
    ruler->CallSlot<void(int)>("kbdruler_beginEdit", 3205);

    // Painted last, so the pictures show the state the gestures left.
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(*mRoot, scale);
        const std::string path = std::string(TARNIX_BINARY_DIR) + "/screenshots/additive_gallery_" +
                                 std::to_string(static_cast<int>(scale)) + "x.png";
        EXPECT_TRUE(WritePng(path, image)) << path;
        // Guards against a blank picture; the bound is the same at both scales, though 2x has four
        // times the pixels.
        EXPECT_GT(CountPixels(image, image.getBounds(),
                              [](juce::Colour c) { return c.getBrightness() > 0.6f; }),
                  1000)
            << scale;
    }
}

// MIDI learn over the additive page's widgets (LearnModeSupport.h): gestures change no
// parameter while learning. The table lists every element whose widget takes part in MIDI learn.
TEST_F(AdditiveGalleryTest, EveryLearnableWidgetIgnoresValueGesturesWhileLearning)
{
    AddParameters();
    // Marked before the build, so the widgets are made with every parameter already assignable.
    for (auto& [id, parameter] : mModel.mParams)
        parameter.mMidiAssignable = true;
    const std::string skin = GallerySkin();
    ASSERT_TRUE(Build(skin)) << LogText();
    TryWidgetsWhileLearning(mBuilder->GetComponents(), mModel, skin,
                            {"timesliceline", "timesliceselector", "partialselector",
                             "kbdrangeselector", "kbdruler", "AdditiveWaveformDisplay",
                             "3dwavedisplay"});
}

}  // namespace
}  // namespace TarnixTest
