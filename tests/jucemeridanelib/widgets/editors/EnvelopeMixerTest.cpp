/*
 * Builds an envelope mixer from a skin fragment, drags its points and checks the parameters
 * written, the picking, the mapping between pad values and pixels, and the segment colours. The
 * square pad of values is shown turned by 45 degrees, so Mouse has to turn and shrink a pad value
 * before it can serve as a mouse position. Point n, counted from 1, has its x in id 2n - 1 and its
 * y in id 2n, while the parameter names count from 0. With "compute-coeff" a drag also writes four
 * corner weights to ids 11 to 14.
 */
#include "jucemeridanelib/widgets/editors/EnvelopeMixer.h"

#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::EnvelopeMixer;

// Ten point parameters (ids 1..10: X0, Y0 .. X4, Y4) and, with "compute-coeff", the weights
// (11..14), on a mixer 233 x 233.
class EnvelopeMixerTest : public WidgetBuilderTest
{
protected:
    // Set mLearnable before calling this, as it is read while the parameters are added. A mixer
    // with "compute-coeff" needs `nbParams` 14; the four weights then start at 0, since `values`
    // covers the ten point parameters only.
    EnvelopeMixer& BuildMixer(const std::string& attributes = "", int nbParams = 10)
    {
        const float values[] = {0.1f, 0.1f, 0.3f, 0.5f, 0.5f, 0.5f, 0.7f, 0.5f, 0.9f, 0.9f};
        std::string body = R"(<envelopemixer title="Mix" x="0" y="0" w="233" h="233"
                               line-color="FF40C0FF" hl-line-color="FFFF8000" )" +
                           attributes + ">";
        for (int i = 0; i < nbParams; ++i)
        {
            mModel
                .AddContinuous(static_cast<ParamId>(i + 1), "M" + std::to_string(i),
                               i < 10 ? values[i] : 0.0f)
                .mMidiAssignable = mLearnable;
            body += R"(<multiple_params param=")" + std::to_string(i + 1) + R"("/>)";
        }
        BuildOrFail(body + "</envelopemixer>");
        EnvelopeMixer* mixer = Get<EnvelopeMixer>("Mix");
        EXPECT_NE(mixer, nullptr);
        return *mixer;
    }
    // The mouse position whose pad value is `values`: the inverse of the mouse mapping.
    static juce::Point<float> Mouse(EnvelopeMixer& mixer, juce::Point<float> values)
    {
        // The angle is -45 degrees and the scale 1 / sqrt(2), which together reduce to u = 0.5 +
        // (dx + dy) / 2 and v = 0.5 + (dy - dx) / 2, with dx and dy measured from the pad's
        // centre. The value (0.7, 0.4) gives u = 0.55 and v = 0.35.
        const float angle = -0.78537899f;
        const float scale = 1.0f / 1.4142135f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float u = 0.5f + scale * (c * (values.x - 0.5f) - s * (values.y - 0.5f));
        const float v = 0.5f + scale * (s * (values.x - 0.5f) + c * (values.y - 0.5f));
        // u and v run from 0 to 1 across the diamond; kMin and kSpan add the margin around it.
        return {(u - EnvelopeMixer::kMin) / EnvelopeMixer::kSpan *
                    static_cast<float>(mixer.getWidth()),
                (v - EnvelopeMixer::kMin) / EnvelopeMixer::kSpan *
                    static_cast<float>(mixer.getHeight())};
    }
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
    bool mLearnable = false;
};

// The attribute record: the element's values, or the defaults.
TEST_F(EnvelopeMixerTest, AttributesOrTheirDefaults)
{
    XmlFragment given(R"(<envelopemixer img-path="pads/mix" mouse-precision="-2"
                          mouse-precision-finetune="-8" compute-coeff="1" line-color="FF102030"
                          hl-line-color="FFFFFF00"/>)");
    const EnvelopeMixer::Attributes read =
        EnvelopeMixer::GetEnvelopeMixerAttribute(given.Root(), *mBuilder);
    EXPECT_EQ(read.mImagePath, "pads/mix");
    EXPECT_EQ(read.mPrecision, -2);
    EXPECT_EQ(read.mFineTunePrecision, -8);
    EXPECT_TRUE(read.mComputeCoeff);
    EXPECT_EQ(read.mLineColour.getARGB(), 0xFF102030u);
    EXPECT_EQ(read.mHighlightLineColour.getARGB(), 0xFFFFFF00u);
    XmlFragment empty("<envelopemixer/>");
    const EnvelopeMixer::Attributes defaults =
        EnvelopeMixer::GetEnvelopeMixerAttribute(empty.Root(), *mBuilder);
    EXPECT_EQ(defaults.mImagePath, "");
    EXPECT_EQ(defaults.mPrecision, -1);
    EXPECT_EQ(defaults.mFineTunePrecision, -5);
    EXPECT_FALSE(defaults.mComputeCoeff);
    EXPECT_EQ(defaults.mLineColour.getARGB(), 0u);
    EXPECT_EQ(defaults.mHighlightLineColour.getARGB(), 0u);
}

TEST_F(EnvelopeMixerTest, RefusesAWrongCountAndAZeroPrecision)
{
    // All fourteen ids exist, so a refused element fails for its own reason and not for want of a
    // parameter in the model.
    for (int i = 1; i <= 14; ++i)
        mModel.AddContinuous(static_cast<ParamId>(i), "M");
    auto element = [](const std::string& attributes, int count) {
        std::string body = R"(<envelopemixer title="X" )" + attributes + ">";
        for (int i = 1; i <= count; ++i)
            body += R"(<multiple_params param=")" + std::to_string(i) + R"("/>)";
        return body + "</envelopemixer>";
    };
    const std::string nine = element("", 9);
    const std::string tenWithCoeff = element(R"(compute-coeff="1")", 10);
    const std::string zero = element(R"(mouse-precision="0")", 10);
    // The image path is a prefix: the point's number and its state are appended, and the first
    // image looked for is "0Off.png".
    const std::string missingImages = element(R"(img-path="nowhere/pt")", 10);
    // A name that finds no parameter inside the list: the point it belongs to is named.
    std::string missingY1 = element("", 10);
    // Id 4 is Y1, the y of point 2. The quotes in the search text keep it from matching part of
    // another id, and 9 is the length of param="4". The list still has ten entries, so the count
    // check passes and the lookup is what fails.
    missingY1.replace(missingY1.find(R"(param="4")"), 9, R"(param="-1")");
    std::string missingX4 = element("", 10);
    missingX4.replace(missingX4.find(R"(param="9")"), 9, R"(param="-1")");
    const ErrorCase cases[] = {
        {nine.c_str(), "EnvelopeMixer needs 10 parameters, not 9"},
        {tenWithCoeff.c_str(), "EnvelopeMixer needs 14 parameters, not 10"},
        {zero.c_str(), "EnvelopeMixer: a mouse precision of 0 is not allowed"},
        {missingImages.c_str(), "Can't find image nowhere/pt0Off.png for envelopemixer X"},
        {missingY1.c_str(), "EnvelopeMixer::Create : unable to find parameter attached to Y1"},
        {missingX4.c_str(), "EnvelopeMixer::Create : unable to find parameter attached to X4"},
    };
    ExpectBuildErrors(cases);
}

TEST_F(EnvelopeMixerTest, ShowsThePadAsADiamondTouchingTheEdges)
{
    EnvelopeMixer& mixer = BuildMixer();
    struct Case
    {
        juce::Point<float> mValues;
        juce::Point<int> mPixel;
    };
    // 232 pixels span 1.16 units: 0.08 of margin is 16 pixels.
    const Case cases[] = {{{0.0f, 0.0f}, {16, 116}},
                          {{1.0f, 0.0f}, {116, 16}},
                          {{1.0f, 1.0f}, {216, 116}},
                          {{0.0f, 1.0f}, {116, 216}},
                          {{0.5f, 0.5f}, {116, 116}}};
    for (const Case& c : cases)
    {
        const juce::Point<int> pixel = mixer.ModelToPixel(c.mValues);
        EXPECT_NEAR(pixel.x, c.mPixel.x, 1) << c.mValues.toString();
        EXPECT_NEAR(pixel.y, c.mPixel.y, 1) << c.mValues.toString();
        const juce::Point<float> back = mixer.ToPad(pixel.toFloat());
        // A pixel is 1.16 / 232 = 0.005 units, and each pad value depends on both pixel axes, so
        // being a pixel off on both can move it by 0.01.
        EXPECT_NEAR(back.x, c.mValues.x, 0.01f);
        EXPECT_NEAR(back.y, c.mValues.y, 0.01f);
    }
}

TEST_F(EnvelopeMixerTest, DragsWriteThePointAndTheCornerWeights)
{
    struct Case
    {
        const char* mName;
        int mPoint;
        juce::Point<float> mTo;
        juce::ModifierKeys mModifiers;
        juce::Point<float> mExpected;
    };
    // Point 3 starts at (0.5, 0.5).
    const Case cases[] = {
        {"normal", 3, {0.7f, 0.4f}, kLeftButton, {0.7f, 0.4f}},
        {"ctrl", 3, {0.7f, 0.4f}, kCtrlLeft, {0.54f, 0.48f}},
        {"right button", 3, {0.7f, 0.4f}, kRightButton, {0.54f, 0.48f}},
        {"corner C0", 3, {-2.0f, -2.0f}, kLeftButton, {0.0f, 0.0f}},
        {"corner C1", 3, {3.0f, -2.0f}, kLeftButton, {1.0f, 0.0f}},
        {"corner C2", 3, {3.0f, 3.0f}, kLeftButton, {1.0f, 1.0f}},
        {"corner C3", 3, {-2.0f, 3.0f}, kLeftButton, {0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Without a new fixture the next case would start from where the last drag left point 3,
        // and the ids would be added twice.
        TearDown();
        SetUp();
        EnvelopeMixer& mixer = BuildMixer(R"(compute-coeff="1")", 14);
        mModel.TakeLog();
        Drag(mixer, Mouse(mixer, mixer.GetPoint(c.mPoint)), {Mouse(mixer, c.mTo)}, c.mModifiers);
        const float x = c.mExpected.x;
        const float y = c.mExpected.y;
        EXPECT_NEAR(Value(5), x, 1e-3f);
        EXPECT_NEAR(Value(6), y, 1e-3f);
        // Bilinear weights of the corners C0 (0, 0), C1 (1, 0), C2 (1, 1) and C3 (0, 1); they add
        // up to 1. For (0.7, 0.4) they are 0.18, 0.42, 0.28 and 0.12, and a point on a corner
        // gives that corner 1 and the others 0.
        const float weights[] = {(1 - x) * (1 - y), x * (1 - y), x * y, (1 - x) * y};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Value(11 + i), weights[i], 2e-3f) << i;
        const std::vector<std::string> log = mModel.TakeLog();
        EXPECT_TRUE(OneBracketPerParameter(log)) << ::testing::PrintToString(log);
        // Six parameters are touched: the point's x and y and the four weights.
        EXPECT_EQ(CountGestures(log).size(), 6u);
    }
}

TEST_F(EnvelopeMixerTest, PicksWithinTheRadiusAndWritesNothingOutsideOrWhileLearning)
{
    EnvelopeMixer& mixer = BuildMixer();
    // The pick radius lies between 0.11 and 0.12 in pad units. The neighbouring points are 0.2
    // away from point 3, so they do not compete here.
    EXPECT_EQ(mixer.SelectPointAt(0.5f, 0.5f + 0.11f), 3);
    EXPECT_EQ(mixer.SelectPointAt(0.5f, 0.5f + 0.12f), -1);
    mModel.SetFromHost(3, 0.1f);  // point 2 onto point 1
    mModel.SetFromHost(4, 0.1f);
    // With both points at the same place, the lower number wins.
    EXPECT_EQ(mixer.SelectPointAt(0.1f, 0.1f), 1);
    mModel.TakeLog();
    // The press at (0.3, 0.9) is out of reach of all five points, so the whole drag has no effect,
    // wherever it ends.
    Drag(mixer, Mouse(mixer, {0.3f, 0.9f}), {Mouse(mixer, {0.6f, 0.6f})});
    EXPECT_TRUE(mModel.TakeLog().empty());
    // Without "compute-coeff" only the point's pair is written.
    Drag(mixer, Mouse(mixer, {0.9f, 0.9f}), {Mouse(mixer, {0.8f, 0.8f})});
    EXPECT_EQ(CountGestures(mModel.TakeLog()).size(), 2u);

    TearDown();
    SetUp();
    mLearnable = true;
    EnvelopeMixer& learning = BuildMixer();
    // Id 5 is the x of point 3, the one pressed below. Its y is not learning, but it must not be
    // written either.
    learning.FindMidiAssignable(5)->SetLearning(true);
    mModel.TakeLog();
    Drag(learning, Mouse(learning, {0.5f, 0.5f}), {Mouse(learning, {0.7f, 0.7f})});
    EXPECT_TRUE(mModel.TakeLog().empty());
}

TEST_F(EnvelopeMixerTest, DrawsEveryHighlightedSegmentInTheHighlightColour)
{
    EnvelopeMixer& mixer = BuildMixer();
    // Several segments can be highlighted at once, and segment 4 is switched on and off again to
    // show that clearing one leaves 1 and 3 as they are.
    mixer.CallSlot<void()>("segment-1-hl");
    mixer.CallSlot<void()>("segment-3-hl");
    mixer.CallSlot<void()>("segment-4-hl");
    mixer.CallSlot<void()>("segment-4-no-hl");
    EXPECT_TRUE(mixer.IsSegmentHighlighted(1));
    EXPECT_FALSE(mixer.IsSegmentHighlighted(4));
    const juce::Colour highlight(0xFFFF8000u);
    const juce::Colour line(0xFF40C0FFu);
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(mixer, scale);
        // The colour found around a segment's middle.
        auto drawnIn = [&](int segment, juce::Colour colour) {
            // Segment n joins points n and n + 1, so four segments link the five points.
            const juce::Point<int> a = mixer.ModelToPixel(mixer.GetPoint(segment));
            const juce::Point<int> b = mixer.ModelToPixel(mixer.GetPoint(segment + 1));
            // The middle is taken in the mixer's own pixels and then scaled to the image.
            // Searching a 5 x 5 box with a colour tolerance of 40 allows for rounding and for the
            // line's smoothed edges.
            const juce::Point<int> middle(
                static_cast<int>(static_cast<float>(a.x + b.x) / 2.0f * scale),
                static_cast<int>(static_cast<float>(a.y + b.y) / 2.0f * scale));
            return CountNear(image, juce::Rectangle<int>(5, 5).withCentre(middle), colour, 40) > 0;
        };
        EXPECT_TRUE(drawnIn(1, highlight)) << scale;
        EXPECT_TRUE(drawnIn(2, line)) << scale;
        EXPECT_TRUE(drawnIn(3, highlight)) << scale;
        // Segment 4 is checked twice, since finding the line colour alone would not rule out
        // traces of the highlight beside it.
        EXPECT_TRUE(drawnIn(4, line)) << scale;
        EXPECT_FALSE(drawnIn(4, highlight)) << scale;
    }
}

}  // namespace
}  // namespace TarnixTest
