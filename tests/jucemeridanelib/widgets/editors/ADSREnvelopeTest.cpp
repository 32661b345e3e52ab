/*
 * Drives an ADSR envelope widget, built from skin markup over the fixture's parameter model, in
 * both directions. Host changes must move the draggable points, and drags must write times and
 * levels back in one gesture per parameter. BuildEnvelope sets up the five role parameters at 0.5,
 * so a test adds further parameters and sets mLearnable before calling it. The other tests cover
 * refused markup, the status that opens the envelope to the mouse, MIDI learn, the marker of the
 * playing phase and the painted pixels.
 */
#include "jucemeridanelib/widgets/editors/ADSREnvelope.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::ADSREnvelope;
using Meridane::JuceMeridaneLib::DraggablePoint;

// An envelope 400 x 200: the points are 64 px, a level spans 168 px, a stage at most 100 px.
class ADSREnvelopeTest : public WidgetBuilderTest
{
protected:
    // The roles get ids 1 to 5 in the order of the table, and their 0.5 puts the points 50 px
    // apart. Markup in extra lands inside the element, attributes inside its opening tag.
    // Parameters that extra names by id have to be in mModel before the call.
    ADSREnvelope& BuildEnvelope(const std::string& extra = "", const std::string& attributes = "")
    {
        const char* roles[] = {"attack", "peak", "decay", "sustain", "release"};
        std::string body = R"(<adsrenvelope title="Env" x="0" y="0" w="400" h="200" )" +
                           attributes + R"( fg-color="FF40C0FF">)";
        for (int i = 0; i < 5; ++i)
        {
            // With mLearnable at its default of -1 no id matches, and no role parameter is open to
            // MIDI learn.
            mModel.AddContinuous(static_cast<ParamId>(i + 1), roles[i], 0.5f).mMidiAssignable =
                i + 1 == mLearnable;
            body += R"(<multiple_params param=")" + std::to_string(i + 1) + R"(" title=")" +
                    roles[i] + R"("/>)";
        }
        body += extra + "</adsrenvelope>";
        EXPECT_TRUE(Build(Skin(body))) << LogText();
        ADSREnvelope* envelope = Get<ADSREnvelope>("Env");
        EXPECT_NE(envelope, nullptr);
        return *envelope;
    }
    // The role parameter (1 to 5) that MIDI learn may hold.
    int mLearnable = -1;
    // Drags a point by an offset from its centre.
    void DragPoint(DraggablePoint& point, juce::Point<float> offset)
    {
        // Coordinates are the point's own: a 64 px point is gripped at (32, 32), and an offset of
        // (25, -42) ends at (57, -10).
        const juce::Point<float> centre(static_cast<float>(point.getWidth() / 2),
                                        static_cast<float>(point.getWidth() / 2));
        Drag(point, centre, {centre + offset});
    }
};

TEST_F(ADSREnvelopeTest, RefusesAnEnvelopeWithoutItsMandatoryRoles)
{
    // The capital in "Attack" makes that title miss its role, although the other four are there.
    // The message names the whole mandatory set, not just the role that failed.
    const ErrorCase cases[] = {
        {R"(<adsrenvelope title="E" w="10" h="10"><multiple_params param="1" title="Attack"/>
            <multiple_params param="2" title="peak"/><multiple_params param="3" title="decay"/>
            <multiple_params param="4" title="sustain"/><multiple_params param="5" title="release"/>
            </adsrenvelope>)",
         "ADSR Envelope : unable to find mandatory parameter(s) : attack, peak, decay, sustain, "
         "release"},
    };
    // The ids have to exist in the model, so that the build fails over the titles and not over
    // unknown parameters.
    for (int i = 1; i <= 5; ++i)
        mModel.AddContinuous(static_cast<ParamId>(i), "p" + std::to_string(i));
    ExpectBuildErrors(cases);
}

TEST_F(ADSREnvelopeTest, PlacesThePointsFromTheParametersAndCascadesTheStages)
{
    ADSREnvelope& envelope = BuildEnvelope();
    EXPECT_EQ(envelope.GetPoint(0).getWidth(), 64);
    EXPECT_FALSE(envelope.GetPoint(1).isVisible());
    EXPECT_TRUE(envelope.GetPoint(2).isVisible());
    // Without a delay the attack starts at the left edge.
    EXPECT_EQ(envelope.GetPoint(1).GetCentre(), juce::Point<int>(0, 200));
    // An attack of 0.5 is half of the 100 px a stage may take, so x = 50, and a peak of 0.5 is
    // half of 168 px, so y = 116. The decay and the release add 50 px each, and the release ends
    // on the bottom edge.
    EXPECT_EQ(envelope.GetPoint(2).GetCentre(), juce::Point<int>(50, 200 - 84));
    EXPECT_EQ(envelope.GetPoint(3).GetCentre(), juce::Point<int>(100, 200 - 84));
    EXPECT_EQ(envelope.GetPoint(4).GetCentre(), juce::Point<int>(150, 200));

    mModel.SetFromHost(1, 1.0f);  // the attack moves points 2 to 4
    EXPECT_EQ(envelope.GetPoint(2).GetCentreX(), 100);
    EXPECT_EQ(envelope.GetPoint(3).GetCentreX(), 150);
    EXPECT_EQ(envelope.GetPoint(4).GetCentreX(), 200);
    // A release of 0 takes no width, so the last point falls on the x of point 3.
    mModel.SetFromHost(5, 0.0f);  // the release only point 4
    EXPECT_EQ(envelope.GetPoint(3).GetCentreX(), 150);
    EXPECT_EQ(envelope.GetPoint(4).GetCentreX(), 150);
}

TEST_F(ADSREnvelopeTest, DragsWriteTimesAndLevelsInOneBracketPerParameter)
{
    ADSREnvelope& envelope = BuildEnvelope();
    // In status 3 the points answer the mouse; the hit tests of the status slot further down show
    // 0 and 1 refusing it.
    envelope.SetStatus(3);
    int signals = 0;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_int_float>(
        envelope, "ParameterValueChangedWithParamId", [&signals](int, float) { ++signals; });
    struct Case
    {
        juce::Point<float> mOffset;
        float mAttack;
        float mPeak;
    };
    // Each drag starts from (50, 116), both values at 0.5. The last row stays inside the ranges:
    // 25 px of 100 add 0.25 to the attack, and 42 px of 168 add 0.25 to the peak. The other rows
    // overshoot in one direction and must end on 0 or 1.
    const Case cases[] = {
        {{-300.0f, 0.0f}, 0.0f, 0.5f},  // left of the previous point: time 0
        {{300.0f, 0.0f}, 1.0f, 0.5f},   // over a quarter of the width: the longest time
        {{0.0f, -500.0f}, 0.5f, 1.0f},  // above the top
        {{0.0f, 500.0f}, 0.5f, 0.0f},   // below the bottom
        {{25.0f, -42.0f}, 0.75f, 0.75f},
    };
    for (const Case& c : cases)
    {
        mModel.SetFromHost(1, 0.5f);
        mModel.SetFromHost(2, 0.5f);
        // Drops what the two host changes above have logged, as the next line does for the
        // signals, so that the checks see the drag alone.
        mModel.TakeLog();
        signals = 0;
        DragPoint(envelope.GetPoint(2), c.mOffset);
        EXPECT_NEAR(mModel.mParams[1].mValue, c.mAttack, 1e-4f);
        EXPECT_NEAR(mModel.mParams[2].mValue, c.mPeak, 1e-4f);
        const std::vector<std::string> log = mModel.TakeLog();
        EXPECT_TRUE(OneBracketPerParameter(log)) << ::testing::PrintToString(log);
        EXPECT_EQ(CountGestures(log)[1].mSets, 1);
        // The count is two even for the sideways drags, where the peak keeps its 0.5, so a signal
        // does not depend on the value having changed.
        EXPECT_EQ(signals, 2);
    }
}

TEST_F(ADSREnvelopeTest, DelayAndInitialPeakMovePointOne)
{
    mModel.AddContinuous(6, "delay", 0.4f);
    mModel.AddContinuous(7, "initial_peak", 0.0f);
    ADSREnvelope& envelope = BuildEnvelope(
        R"(<multiple_params param="6" title="delay"/><multiple_params param="7" title="initial_peak"/>)");
    envelope.SetStatus(3);
    EXPECT_TRUE(envelope.GetPoint(1).isVisible());
    // A delay of 0.4 gives 40 px and an initial peak of 0 the bottom edge. The attack's 50 px
    // start from there, hence 90 for point 2.
    EXPECT_EQ(envelope.GetPoint(1).GetCentre(), juce::Point<int>(40, 200));
    EXPECT_EQ(envelope.GetPoint(2).GetCentreX(), 90);
    mModel.TakeLog();
    DragPoint(envelope.GetPoint(1), {-20.0f, -84.0f});
    EXPECT_NEAR(mModel.mParams[6].mValue, 0.2f, 1e-4f);
    EXPECT_NEAR(mModel.mParams[7].mValue, 0.5f, 1e-4f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // The attack keeps its 50 px but now starts at 20, so its end has moved along with point 1.
    EXPECT_EQ(envelope.GetPoint(2).GetCentreX(), 70);
}

TEST_F(ADSREnvelopeTest, StatusSlotAddressesTheEnvelopeByIndexAndGatesTheMouse)
{
    ADSREnvelope& envelope = BuildEnvelope("", R"(index="2")");
    EXPECT_EQ(envelope.GetIndex(), 2);
    DraggablePoint& peak = envelope.GetPoint(2);
    const juce::Point<int> inside = peak.getBounds().getCentre();
    // The slot counts envelopes from 0 and the index attribute from 1: the envelope of index 2
    // answers to 1, and a call for 0 must leave its status alone.
    envelope.CallSlot<void(int, int)>("adsrenvelope_status", 0, 3);
    EXPECT_EQ(envelope.GetStatus(), 0);
    EXPECT_FALSE(envelope.hitTest(inside.x, inside.y));
    envelope.CallSlot<void(int, int)>("adsrenvelope_status", 1, 3);
    EXPECT_EQ(envelope.GetStatus(), 3);
    EXPECT_TRUE(envelope.hitTest(inside.x, inside.y));
    EXPECT_FALSE(envelope.hitTest(399, 5));  // between the points
    EXPECT_EQ(peak.GetColour(), juce::Colour(0xFF40C0FFu));
    EXPECT_FALSE(peak.GetShowOnlyOnHover());
    // Status 1 shows the points on hover but still lets the mouse through.
    envelope.CallSlot<void(int, int)>("adsrenvelope_status", 1, 1);
    EXPECT_FALSE(envelope.hitTest(inside.x, inside.y));
    EXPECT_TRUE(peak.GetShowOnlyOnHover());
}

TEST_F(ADSREnvelopeTest, WritesNothingWhileMidiLearnIsOn)
{
    // Has to be set before BuildEnvelope, which reads it while adding the parameters.
    mLearnable = 4;
    ADSREnvelope& envelope = BuildEnvelope();
    envelope.SetStatus(3);
    envelope.FindMidiAssignable(4)->SetLearning(true);
    mModel.TakeLog();
    // Point 3 carries the decay (3) as well as the sustain (4). Only the sustain is learning, yet
    // this diagonal drag must write neither.
    DragPoint(envelope.GetPoint(3), {30.0f, 30.0f});
    EXPECT_TRUE(mModel.TakeLog().empty());
    EXPECT_FLOAT_EQ(mModel.mParams[3].mValue, 0.5f);
}

TEST_F(ADSREnvelopeTest, LiveMarkerFollowsThePhaseParameters)
{
    mModel.AddDiscrete(8, "phase", 6, 0);
    mModel.AddContinuous(9, "position", 0.5f);
    ADSREnvelope& envelope =
        BuildEnvelope(R"(<multiple_params param="8" title="feedback_current_phase"/>
                         <multiple_params param="9" title="feedback_phase_position"/>)");
    juce::Point<int> centre;
    int diameter = 0;
    envelope.SetStatus(3);
    EXPECT_FALSE(envelope.GetLiveMarker(centre, diameter));  // phase 0
    // With the position at 0.5 the marker is halfway along its stage: phase 2 runs from (0, 200)
    // to (50, 116), which gives (25, 158). In phase 4 it rests on point 3 instead of travelling.
    struct Case
    {
        int mPhase;
        juce::Point<int> mCentre;
    };
    // Points: 0 (0, 200), 1 (0, 200), 2 (50, 116), 3 (100, 116), 4 (150, 200).
    const Case cases[] = {{2, {25, 158}}, {3, {75, 116}}, {4, {100, 116}}, {5, {125, 158}}};
    for (const Case& c : cases)
    {
        mModel.SetFromHost(8, mModel.ItemValue(c.mPhase, 6));
        ASSERT_TRUE(envelope.GetLiveMarker(centre, diameter)) << c.mPhase;
        EXPECT_EQ(centre, c.mCentre) << c.mPhase;
        // Half the width of a 64 px point.
        EXPECT_EQ(diameter, 32);
    }
    envelope.SetStatus(2);
    EXPECT_FALSE(envelope.GetLiveMarker(centre, diameter));
}

TEST_F(ADSREnvelopeTest, PaintsTheEditableEnvelopeAtBothScales)
{
    mModel.AddDiscrete(8, "phase", 6, 2);
    mModel.AddContinuous(9, "position", 0.5f);
    ADSREnvelope& envelope =
        BuildEnvelope(R"(<multiple_params param="8" title="feedback_current_phase"/>
                         <multiple_params param="9" title="feedback_phase_position"/>)");
    // Opaque black makes the pixel outside the envelope predictable and gives the faint area a
    // known ground to be measured against.
    envelope.SetBackgroundColour(juce::Colours::black);
    envelope.SetStatus(3);
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(envelope, scale);
        // Positions are given in component pixels and scaled to the image, so (25, 158) reads
        // pixel (50, 316) at 2x.
        auto at = [&](int x, int y) {
            return image.getPixelAt(static_cast<int>(static_cast<float>(x) * scale),
                                    static_cast<int>(static_cast<float>(y) * scale));
        };
        // The marker halfway up the attack, the glowing line on the decay, the faint area
        // below it, the black outside the envelope.
        EXPECT_TRUE(ColourNear(at(25, 158), juce::Colour(101, 81, 208), 10)) << scale;
        EXPECT_GT(at(75, 116).getBrightness(), 0.5f) << scale;
        const juce::Colour area = at(75, 180);
        EXPECT_GT(area.getBlue(), 0) << scale;
        EXPECT_LT(area.getBrightness(), 0.2f) << scale;
        EXPECT_EQ(at(300, 20), juce::Colours::black) << scale;
    }
}

}  // namespace
}  // namespace TarnixTest
