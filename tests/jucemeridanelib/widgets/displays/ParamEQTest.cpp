// The equaliser display: its maths without a component (frequency and gain mappings, filter
// magnitudes against closed-form values, the curve's modes and smoothing, the labels), then the
// widget built through the skin builder over fourteen fake parameters: pins dragged with both
// buttons in one edit gesture each, a switched-off band, ties, positions given as -1, refused
// descriptions, and its pictures at scales 1 and 2.

#include "jucemeridanelib/widgets/displays/ParamEQ.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;
using EQ = ParamEQ;

EQ::EqPlot GridPlot(int width, int height)
{
    EQ::EqPlot plot;
    plot.mWidth = width;
    plot.mHeight = height;
    plot.mLeft = 35;
    plot.mBottom = 14;
    plot.mRight = 10;
    plot.mTop = 5;
    return plot;
}

EQ::EqBands Neutral()
{
    EQ::EqBands bands;
    bands.mGain = {0.5f, 0.5f, 0.5f, 0.5f};
    return bands;
}

TEST(ParamEQMaths, MappingsAndLabels)
{
    const EQ::EqRange range;
    EXPECT_EQ(range.Ratio(), 1666);
    EXPECT_NEAR(EQ::NormalisedToQ(range, 0.0f), 0.95f, 0.005f);
    const std::pair<float, float> frequencies[] = {
        {-0.5f, 20.0f}, {0.0f, 20.0f}, {0.1f, 130.105f}, {0.55f, 2630.03f}, {1.0f, 20000.0f}};
    for (const auto& [value, hz] : frequencies)
        EXPECT_NEAR(EQ::NormalisedToFrequency(value, 12, 20000), hz, 0.05f) << value;
    const std::pair<float, float> gains[] = {{-1.0f, -20.0f},
                                             {0.0f, -20.0f},
                                             {0.5f, 0.0f},
                                             {0.5f + 1.0f / 18.0f, 6.0206f},
                                             {1.0f, 20.0f}};
    for (const auto& [value, db] : gains)
        EXPECT_NEAR(EQ::GainToDb(value), db, 1e-3f) << value;

    // A band range re-scales the table frequency: 200..2000 Hz for band 2 only.
    EQ::EqRange banded;
    banded.mBandMin[1] = 200;
    banded.mBandMax[1] = 2000;
    EXPECT_NEAR(EQ::BandFrequency(banded, 1, 0.0f), 200.0f, 0.01f);
    EXPECT_NEAR(EQ::BandFrequency(banded, 1, 0.5f), 380.0f, 0.01f);
    EXPECT_NEAR(EQ::BandFrequency(banded, 1, 1.0f), 2000.0f, 0.01f);
    EXPECT_NEAR(EQ::BandFrequency(banded, 2, 0.5f), 2018.0f, 0.01f);
    EQ::EqRange reversed;
    reversed.mBandMin[1] = 2000;
    reversed.mBandMax[1] = 200;
    EXPECT_NEAR(EQ::BandFrequency(reversed, 1, 0.5f), 2018.0f, 0.01f);

    // The pin mapping and its inverse agree within a pixel, with and without a band range.
    for (const int width : {400, 1600})
        for (const EQ::EqRange& r : {range, banded})
            for (int band = 0; band < 4; ++band)
                for (float v = 0.02f; v < 0.99f; v += 0.07f)
                {
                    const EQ::EqPlot plot = GridPlot(width, 200);
                    const float x = EQ::BandFrequencyToX(r, plot, v, band);
                    const float back = EQ::XToBandValue(r, plot, x, band);
                    EXPECT_LE(std::fabs(EQ::BandFrequencyToX(r, plot, back, band) - x), 1.0f)
                        << width << " " << band << " " << v;
                }
    const EQ::EqPlot plot = GridPlot(400, 200);
    // A distance from the plot's left edge: the lowest frequency there, the ratio's more at the
    // plot's width, the same as the x of that distance.
    const double width = plot.PlotWidth();
    const std::pair<double, double> offsets[] = {{0.0, 12.0},
                                                 {width, 12.0 * 1666.0},
                                                 {width / 2.0, 12.0 * std::sqrt(1666.0)}};
    for (const auto& [d, hz] : offsets)
    {
        EXPECT_NEAR(EQ::OffsetToFrequency(range, plot, d), hz, hz * 1e-9) << d;
        EXPECT_DOUBLE_EQ(EQ::OffsetToFrequency(range, plot, d),
                         EQ::XToFrequency(range, plot, plot.mLeft + d));
    }
    EXPECT_EQ(EQ::XToBandValue(range, plot, 10.0, 1), 0.0f);
    EXPECT_EQ(EQ::XToBandValue(range, plot, 399.0, 1), 1.0f);

    const std::pair<float, const char*> labels[] = {{1500.0f, "1.5K"},   {2000.0f, "2K"},
                                                    {100.0f, "100"},     {999.99f, "999.9"},
                                                    {1000.0f, "1K"},     {20000.0f, "20K"},
                                                    {1204.197f, "1.2K"}, {130.105f, "130.1"}};
    for (const auto& [hz, text] : labels)
        EXPECT_EQ(EQ::FormatFrequency(hz), text) << hz;
}

TEST(ParamEQMaths, MagnitudesMatchClosedForms)
{
    const EQ::EqRange range;
    // Each band alone at gain 1 (+20 dB) and 0 (-20 dB), read where its filter reaches its
    // full gain: the low shelf near DC, the peaks at their centre, the high shelf near Nyquist.
    const double where[] = {1.0, 0.0, 0.0, 22049.0};
    for (int band = 0; band < 4; ++band)
        for (const float gain : {1.0f, 0.0f})
        {
            EQ::EqBands bands = Neutral();
            bands.mFrequency = {0.4f, 0.4f, 0.6f, 0.5f};
            bands.mGain[static_cast<std::size_t>(band)] = gain;
            bands.mOn[static_cast<std::size_t>(band)] = 1;
            const EQ::Coefficients c = EQ::ComputeCoefficients(bands, range);
            const double f =
                where[band] > 0.0
                    ? where[band]
                    : EQ::BandFrequency(range, band,
                                        bands.mFrequency[static_cast<std::size_t>(band)]);
            EXPECT_NEAR(EQ::Level(c, bands.mOn, f), gain > 0.5f ? 20.0 : -20.0, 0.05)
                << band << " " << gain;
            // The evaluation agrees with the transfer function written out in complex numbers.
            const std::complex<double> z =
                std::polar(1.0, 2.0 * 3.14159265358979 * 5000.0 / 44100.0);
            const std::size_t i = static_cast<std::size_t>(band);
            const std::complex<double> h = (c[0][i] + c[1][i] / z + c[2][i] / (z * z)) /
                                           (1.0 + c[3][i] / z + c[4][i] / (z * z));
            EXPECT_NEAR(EQ::GetBandMagnitude(c, band, 5000.0), std::abs(h), 1e-6);
        }
    // Enabled bands multiply; a band that is off is left out; none on is flat.
    EQ::EqBands bands = Neutral();
    bands.mGain = {1.0f, 0.75f, 0.5f, 0.5f};
    const EQ::Coefficients c = EQ::ComputeCoefficients(bands, range);
    EXPECT_EQ(EQ::GetMagnitude(c, {0, 0, 0, 0}, 1000.0), 1.0);
    EXPECT_NEAR(EQ::GetMagnitude(c, {1, 1, 0, 0}, 700.0),
                EQ::GetBandMagnitude(c, 0, 700.0) * EQ::GetBandMagnitude(c, 1, 700.0), 1e-12);
    EXPECT_NEAR(EQ::GetMagnitude(c, {0, 1, 0, 0}, 700.0), EQ::GetBandMagnitude(c, 1, 700.0), 1e-12);
}

TEST(ParamEQMaths, CurveModesAndSmoothing)
{
    std::vector<float> ys = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f};
    EQ::SmoothCurve(ys);
    const std::vector<float> smoothed = {0.0f, 10.0f / 3.0f, 2.0f, 2.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < ys.size(); ++i)
        EXPECT_FLOAT_EQ(ys[i], smoothed[i]) << i;

    const EQ::EqRange range;
    const EQ::EqPlot plot = GridPlot(400, 200);
    const float zeroY = EQ::LevelToY(plot, 0.0);
    EXPECT_FLOAT_EQ(zeroY, 95.5f);  // (200 - 14) - 40 * 181 / 80
    // Neutral gains, and a switched-off band's gain: the flat 0 dB line over the axis.
    EQ::EqBands flat = Neutral();
    flat.mGain[1] = 0.9f;
    const std::vector<juce::Point<float>> line = EQ::CurvePoints(flat, range, plot);
    ASSERT_EQ(line.size(), static_cast<std::size_t>(EQ::FrequencyToX(range, plot, 20000) - 35 - 1));
    EXPECT_EQ(line.front().x, 36.0f);
    for (const juce::Point<float>& p : line)
        EXPECT_EQ(p.y, zeroY);
    // Band 1's gain forces the full curve even with band 1 off; a boost peaks above the line
    // and the curve is the smoothed response.
    EQ::EqBands full = Neutral();
    full.mGain[0] = 0.3f;
    full.mGain[2] = 1.0f;
    full.mOn[2] = 1;
    const std::vector<juce::Point<float>> curve = EQ::CurvePoints(full, range, plot);
    const EQ::Coefficients c = EQ::ComputeCoefficients(full, range);
    std::vector<float> raw;
    for (const juce::Point<float>& p : curve)
        raw.push_back(
            EQ::LevelToY(plot, EQ::Level(c, full.mOn, EQ::XToFrequency(range, plot, p.x))));
    EQ::SmoothCurve(raw);
    for (std::size_t i = 0; i < curve.size(); ++i)
        ASSERT_FLOAT_EQ(curve[i].y, raw[i]) << i;
    const float peakX = EQ::BandFrequencyToX(range, plot, full.mFrequency[2], 2);
    const auto top =
        std::min_element(curve.begin(), curve.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_NEAR(top->x, peakX, 2.0f);
    EXPECT_NEAR(top->y, EQ::LevelToY(plot, 20.0), 3.0f);
}

class ParamEQTest : public WidgetBuilderTest
{
protected:
    // Fourteen parameters 1..14 at neutral values, bands `on` switched on.
    void BuildEq(std::initializer_list<int> on, const std::string& extra = "",
                 const std::string& ids = "")
    {
        const float values[14] = {0.1f, 0.5f, 0,    0.3f, 0.5f, 0.5f, 0,
                                  0.6f, 0.5f, 0.5f, 0,    0.8f, 0.5f, 0};
        for (int i = 0; i < 14; ++i)
            mModel.AddContinuous(static_cast<ParamId>(i + 1), "EQ" + std::to_string(i), values[i]);
        for (int band : on)
            mModel.SetFromHost(static_cast<ParamId>(kOn[band - 1] + 1), 1.0f);
        std::string params = ids;
        if (params.empty())
            for (int i = 1; i <= 14; ++i)
                params += "<multiple_params param=\"" + std::to_string(i) + "\"/>";
        BuildOrFail(R"(<param-eq title="EQ" color="FF80C0FF" fg-color="FF80C0FF" x="0" y="0" )"
                    R"(w="400" h="200" )" +
                    extra + ">" + params + "</param-eq>");
        mEq = Get<ParamEQ>("EQ");
        ASSERT_NE(mEq, nullptr);
    }
    float Value(ParamId id) { return mModel.mParams.at(id).mValue; }
    static constexpr int kOn[4] = {2, 6, 10, 13};
    ParamEQ* mEq = nullptr;
};

TEST_F(ParamEQTest, DraggingAPinWritesItsBandInOneGesture)
{
    BuildEq({2, 3});
    const EQ::EqPlot plot = mEq->Plot();
    const juce::Point<float> pin = mEq->PinPosition(2);
    mModel.TakeLog();
    const juce::Point<float> to{250.0f, 50.0f};
    Drag(*mEq, pin, {{200.0f, 80.0f}, to});
    EXPECT_NEAR(Value(4), EQ::XToBandValue(mEq->GetRange(), plot, to.x, 1), 1e-5f);
    EXPECT_NEAR(Value(5), 1.0f - (to.y - 5.0f) / 181.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(6), 0.5f);
    std::map<int, GestureCounts> counts = CountGestures(mModel.TakeLog());
    for (const int id : {4, 5, 6})
        EXPECT_TRUE(counts[id].mBegins == 1 && counts[id].mEnds == 1 && counts[id].mOrdered) << id;
    EXPECT_EQ(counts[6].mSets, 0);
    EXPECT_EQ(counts.count(8), 0u);
    EXPECT_EQ(mEq->GetSelectedBand(), -1);
    // The view followed its own writes.
    EXPECT_NEAR(mEq->PinPosition(2).x, to.x, 1.5f);

    // The right button changes only the Q of band 2, relative to the press: 36 px up of a
    // 181 px plot raises it by 36 / 181.
    const juce::Point<float> moved = mEq->PinPosition(2);
    Drag(*mEq, moved, {{moved.x + 40.0f, moved.y - 36.0f}}, kRightButton);
    EXPECT_NEAR(Value(6), 0.5f + 36.0f / 181.0f, 1e-4f);
    EXPECT_NEAR(Value(4), EQ::XToBandValue(mEq->GetRange(), plot, to.x, 1), 1e-5f);
    EXPECT_NEAR(Value(5), 1.0f - (to.y - 5.0f) / 181.0f, 1e-5f);
}

TEST_F(ParamEQTest, PinsOfBandsOffAndTies)
{
    BuildEq({1, 2, 3});
    // Band 4 is off: no pin to hold, even pressed right on it.
    EXPECT_FALSE(mEq->HitTestBands(mEq->PinPosition(4).x, mEq->PinPosition(4).y));
    // A right-button drag on band 1 writes nothing.
    mModel.TakeLog();
    Drag(*mEq, mEq->PinPosition(1), {{mEq->PinPosition(1).translated(30.0f, -40.0f)}},
         kRightButton);
    for (const auto& [id, c] : CountGestures(mModel.TakeLog()))
        EXPECT_EQ(c.mSets, 0) << id;
    // Bands 2 and 3 on the same spot: the lower band is held.
    mModel.SetFromHost(8, 0.3f);
    ASSERT_EQ(mEq->PinPosition(2), mEq->PinPosition(3));
    EXPECT_TRUE(mEq->HitTestBands(mEq->PinPosition(3).x + 1.0f, mEq->PinPosition(3).y));
    EXPECT_EQ(mEq->GetSelectedBand(), 2);
    mEq->mouseUp(MouseEventAt(*mEq, {0.0f, 0.0f}));
    // Too far from every pin: nothing held.
    EXPECT_FALSE(mEq->HitTestBands(mEq->PinPosition(2).x + 8.0f, mEq->PinPosition(2).y));
}

TEST_F(ParamEQTest, PositionsGivenAsMinusOneKeepTheirDefaults)
{
    std::string ids;
    for (int i = 1; i <= 14; ++i)
        ids +=
            "<multiple_params param=\"" + std::string(i == 6 ? "-1" : std::to_string(i)) + "\"/>";
    BuildEq({2}, "", ids);
    EXPECT_FLOAT_EQ(mEq->GetBands().mQ[0], 0.5f);
    mModel.TakeLog();
    Drag(*mEq, mEq->PinPosition(2), {{mEq->PinPosition(2).translated(0.0f, -30.0f)}}, kRightButton);
    for (const auto& [id, c] : CountGestures(mModel.TakeLog()))
        EXPECT_EQ(c.mSets, 0) << id;
    EXPECT_FLOAT_EQ(Value(1), 0.1f);  // the first parameter was never taken for it
}

TEST_F(ParamEQTest, RefusedDescriptions)
{
    std::string thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen += "<multiple_params param=\"" + std::to_string(i) + "\"/>";
    std::string fourteen = thirteen + "<multiple_params param=\"14\"/>";
    for (int i = 1; i <= 14; ++i)
        mModel.AddContinuous(static_cast<ParamId>(i), "P", 0.5f);
    const std::string a = "<param-eq title=\"E\" x=\"0\" y=\"0\" w=\"300\" h=\"100\"";
    const std::string short13 = a + ">" + thirteen + "</param-eq>";
    const std::string oneFreq = a + " min-freq=\"20\">" + fourteen + "</param-eq>";
    const std::string zeroFreq = a + " min-freq=\"0\" max-freq=\"100\">" + fourteen + "</param-eq>";
    const std::string noPin = a + " pin-image=\"nowhere/pin.png\">" + fourteen + "</param-eq>";
    const ErrorCase errors[] = {
        {short13.c_str(), "ParamEQ needs 14 parameters, not 13"},
        {oneFreq.c_str(), "One of the attributes (freq-min or freq-max) is not defined"},
        {zeroFreq.c_str(), "min-freq must be above 0"},
        {noPin.c_str(),
         "Can't find image nowhere/pin.png for param-eq "
         "(Meridane::JuceMeridaneLib::ParamEQ::GetParamEQAttribute::Line"},
    };
    ExpectBuildErrors(errors);
}

// The area under the curve starts at the left edge and closes at the right edge on half the
// plot's height, P / 2 with P = H - T - B, with the grid's margins and without.
TEST_F(ParamEQTest, TheFillStartsAndClosesOnHalfThePlotsHeight)
{
    struct Case
    {
        const char* mExtra;
        float mHalf;
    };
    const Case cases[] = {{"", (200.0f - 5.0f - 14.0f) / 2.0f},
                          {R"(draw-grid="0")", (200.0f - 1.0f) / 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mExtra);
        TearDown();
        SetUp();
        BuildEq({1, 3}, c.mExtra);
        mModel.SetFromHost(2, 0.9f);
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it(mEq->GetFillPath()); it.next();)
            if (it.elementType != juce::Path::Iterator::closePath)
                points.emplace_back(it.x1, it.y1);
        ASSERT_GE(points.size(), 4u);
        EXPECT_EQ(points.front(), juce::Point<float>(0.0f, c.mHalf));
        EXPECT_EQ(points.back(), juce::Point<float>(400.0f, c.mHalf));
        EXPECT_EQ(points[1], juce::Point<float>(0.0f, mEq->GetCurve().front().y));
        EXPECT_EQ(points[points.size() - 2], juce::Point<float>(400.0f, mEq->GetCurve().back().y));
    }
}

TEST_F(ParamEQTest, PaintsGridCurveAndPins)
{
    BuildEq({2, 3}, R"(draw-glow="true" min2="200" max2="2000")");
    mModel.SetFromHost(5, 1.0f);
    const std::vector<juce::Point<float>> curve = mEq->GetCurve();
    ASSERT_FALSE(curve.empty());
    // Band 2 at value 0.3 sits at its range's 200 + 0.1 * 1800 scaled by the table.
    EXPECT_NEAR(EQ::BandFrequency(mEq->GetRange(), 1, 0.3f),
                200.0f + 1800.0f * (661.677f - 20.0f) / 19980.0f, 0.1f);
    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(*mEq, scale);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/param_eq_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 image);
        // The frame, the grid's 0 dB line, the curve and two pins in the curve colour.
        EXPECT_GT(CountNear(image, image.getBounds(), juce::Colour(0xFF80C0FF), 40),
                  static_cast<int>(600 * scale));
        const juce::Point<float> pin = mEq->PinPosition(3) * scale;
        EXPECT_TRUE(ColourNear(image.getPixelAt(static_cast<int>(pin.x), static_cast<int>(pin.y)),
                               juce::Colour(0xFF80C0FF), 40));
    }
    // Without the grid the margins shrink and the curve spans the whole width.
    TearDown();
    SetUp();
    BuildEq({}, R"(draw-grid="0")");
    const EQ::EqPlot plot = mEq->Plot();
    EXPECT_EQ(plot.mLeft + plot.mBottom, 0);
    EXPECT_EQ(plot.mTop + plot.mRight, 2);
    EXPECT_EQ(mEq->GetCurve().front().x, 1.0f);
    EXPECT_GE(mEq->GetCurve().back().x, 396.0f);
}

// "draw-glow" draws the curve with the look-and-feel's glow, line 3 s and glow 30 s (s = height /
// loaded height): with every band off the curve is the flat 0 dB line, and above it, over
// nothing, the four halos fall off at 30 s. Loaded at 200 and painted at 200 and 300.
TEST_F(ParamEQTest, DrawGlowUsesTheLookAndFeelsGlow)
{
    BuildEq({}, R"(draw-glow="1" draw-grid="0")");
    for (const int height : {200, 300})
    {
        mEq->setSize(400, height);
        const juce::Point<float> middle = mEq->GetCurve()[200];
        const float s = static_cast<float>(height) / 200.0f;
        for (const float scale : {1.0f, 2.0f})
        {
            const juce::Image image = PaintComponent(*mEq, scale);
            if (height == 200)
                WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/param_eq_glow_" +
                             std::to_string(static_cast<int>(scale)) + "x.png",
                         image);
            SCOPED_TRACE(height);
            ExpectGlowAbove(image, scale, middle.x, middle.y, 30.0f * s);
        }
    }
}

}  // namespace
}  // namespace TarnixTest
