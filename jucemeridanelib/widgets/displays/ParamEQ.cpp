/*
 * Shows a four-band equaliser response and lets the mouse edit it through a list of 14 parameters.
 * Parameter values are read into mBands, turned into filter coefficients, then into the paths
 * mCurve and mFill, which painting draws without recomputing. A press or drag goes the other way:
 * it writes parameters, then reads them all back, so the view shows what the parameters hold. The
 * static maths functions number bands from 0, while the component's own methods number them from
 * 1. After any change of values or size, the bands must be read before the curve is built.
 */
#include "jucemeridanelib/widgets/displays/ParamEQ.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "basictools/CSingleton.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kClassName[] = "ParamEQ";
constexpr const char kPinImageName[] = "pin-image";
// Highest index plus one that Point and HighestAtMost use; it must not exceed the length of
// ParamEQ::kFrequencyTable.
constexpr int kTableSize = 11;
// Linear gains, ten steps up to 1.0 and nine above it. A normalised 0.5 gives 18 * 0.5 = 9, the
// entry 1.0, so 0.5 means 0 dB; the ends 0.1 and 10 give -20 and +20 dB.
constexpr float kGainTable[19] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                  2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr float kQTable[6] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};
// The bilinear pre-warp and the angle per hertz at 44100 Hz.
constexpr double kPrewarpPerHz = 7.123792734561627e-5;
constexpr double kAnglePerHz = 7.123792865282977e-5;
// Positions of each band's frequency, gain, Q (-1 = none) and switch in the list.
constexpr int kFrequencyAt[4] = {0, 3, 7, 11};
constexpr int kGainAt[4] = {1, 4, 8, 12};
// The first and last bands are shelves and have no Q. The Q array therefore holds the two middle
// bands, and zero-based band i uses mQ[i - 1].
constexpr int kQAt[4] = {-1, 5, 9, -1};
constexpr int kOnAt[4] = {2, 6, 10, 13};
// Used for positions with no parameter or no controller. The four switches (positions 2, 6, 10 and
// 13) default to 0, so a band whose switch is unbound stays off.
constexpr float kDefaults[ParamEQ::kParams] = {0.0f, 0.6f, 0.0f, 0.3f, 0.6f, 0.5f, 0.0f,
                                               0.5f, 0.6f, 0.5f, 0.0f, 0.7f, 0.6f, 0.0f};

// The clamp lets callers ask for one index before or after the table, as they do with the -1 of
// HighestAtMost or at the upper end of an interpolation.
float Point(int index)
{
    return ParamEQ::kFrequencyTable[std::clamp(index, 0, kTableSize - 1)];
}

// The highest table index whose point is at most `frequency`; -1 when none.
int HighestAtMost(double frequency)
{
    // The scan runs down from the top and stops at the first match, which relies on the points
    // being in ascending order.
    for (int i = kTableSize - 1; i >= 0; --i)
        if (static_cast<double>(Point(i)) <= frequency)
            return i;
    return -1;
}

// A normalised value read linearly along a table: its first point below 0, its last from 1.
template <std::size_t N>
float AlongTable(const float (&table)[N], float value)
{
    if (value >= 1.0f)
        return table[N - 1];
    if (value < 0.0f)
        return table[0];
    // The early returns keep index + 1 inside the table. For 0.6 in the gain table, x = 18 * 0.6 =
    // 10.8, so the result is 0.2 * 2.0 + 0.8 * 3.0 = 2.8, about 8.9 dB.
    const float x = static_cast<float>(N - 1) * value;
    const auto index = static_cast<std::size_t>(x);
    const float weight = x - static_cast<float>(index);
    return (1.0f - weight) * table[index] + weight * table[index + 1];
}

std::size_t At(int index)
{
    return static_cast<std::size_t>(index);
}

// A leading decimal integer, the way the element's numbers are written.
int IntAttribute(const EditorAttributes& read, const char* name, int fallback)
{
    // The fallback replaces an absent attribute, not one whose text can't be read as a number.
    const XmlAttribute* found = read.Find(name);
    return found == nullptr ? fallback : ParseLenientInt(AttributeValue(*found));
}

std::vector<ParamId> BoundOnly(const std::vector<ParamId>& ids)
{
    // The result is shorter than the input when positions are unbound, so it can't be indexed with
    // the position tables; mIds keeps the full list for that.
    std::vector<ParamId> bound;
    for (ParamId id : ids)
        if (id != kNoParamId)
            bound.push_back(id);
    return bound;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The maths

float ParamEQ::NormalisedToFrequency(float value, int minFreq, int maxFreq)
{
    // Values from 0 up to 1 run over the table points b + 1 to a, that is, those above minFreq and
    // up to maxFreq. A minFreq below the first point gives b = -1, which starts the run at index
    // 0.
    const int b = HighestAtMost(minFreq);
    const int a = HighestAtMost(maxFreq);
    float result = 0.0f;
    if (value >= 1.0f)
        result = static_cast<float>(maxFreq);
    else if (value < 0.0f)
        result = Point(b + 1);
    else
    {
        // Equal steps of value cover equal numbers of table intervals, not of hertz. With b = -1,
        // a = 10 and value 0.55, s is 5.5, so the result lies halfway between points 5 and 6. The
        // max keeps s at 0 when no interval fits in the range.
        const float s = static_cast<float>(std::max(0, a - b - 1)) * value;
        const int k = static_cast<int>(s);
        const float t = s - static_cast<float>(k);
        result = (1.0f - t) * Point(b + k + 1) + t * Point(b + k + 2);
    }
    // Points come from a fixed table, so the clamp holds the result inside the range when the
    // range is narrower than the nearest points.
    return std::clamp(result, static_cast<float>(minFreq), static_cast<float>(maxFreq));
}

float ParamEQ::BandFrequency(const EqRange& range, int band, float value)
{
    if (!range.HasBandRange(band))
        return NormalisedToFrequency(value, range.mMinFreq, range.mMaxFreq);
    // The whole table, whatever the axis shows.
    const float f = NormalisedToFrequency(value, 0, 20000);
    // The table frequency serves here as a linear position between 20 and 20000. For a band range
    // of 100 to 1100, f = 10010 gives l = 0.5 and a frequency of 600.
    const float l = std::clamp((f - 20.0f) / (20000.0f - 20.0f), 0.0f, 1.0f);
    return (1.0f - l) * static_cast<float>(range.mBandMin[At(band)]) +
           l * static_cast<float>(range.mBandMax[At(band)]);
}

float ParamEQ::GainToDb(float value)
{
    // The table's smallest entry is 0.1, so the logarithm never sees zero.
    return 20.0f * std::log10(AlongTable(kGainTable, value));
}

float ParamEQ::NormalisedToQ(const EqRange& range, float value)
{
    // Scales Q by the width of the axis. A ratio of 1000 gives r = 1 and leaves the table value
    // alone; a ratio of 10 gives r = 1/3 and multiplies it by 2^(2/3), about 1.59.
    const double r = std::log10(static_cast<double>(range.Ratio())) / std::log10(1000.0);
    return static_cast<float>(AlongTable(kQTable, value) * std::pow(2.0, 1.0 - r));
}

ParamEQ::Coefficients ParamEQ::ComputeCoefficients(const EqBands& bands, const EqRange& range)
{
    // Rows 0 to 2 receive b0, b1 and b2, rows 3 and 4 receive a1 and a2, with one column per band.
    // Both halves are divided so that a0 is 1, which GetBandMagnitude assumes.
    Coefficients c{};
    const double s2 = std::sqrt(2.0);
    for (int band = 0; band < kBands; ++band)
    {
        const double f = BandFrequency(range, band, bands.mFrequency[At(band)]);
        const double gain = GainToDb(bands.mGain[At(band)]);
        // Tangent pre-warping puts the analogue corner at f after the bilinear transform. The
        // frequency must stay below 22050 Hz, where the angle reaches a quarter turn and the
        // tangent has its pole.
        const double k = std::tan(f * kPrewarpPerHz);
        const double k2 = k * k;
        // Taken from the absolute gain, so v is at least 1; the sign of the gain picks the branch,
        // which puts v in the denominator for a cut and in the numerator otherwise. At 0 dB v is 1
        // and both halves are equal, so the band is flat.
        const double v = std::pow(10.0, std::fabs(gain) / 20.0);
        const double root = std::sqrt(2.0 * v) * k;
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, db = 1.0, da = 1.0;
        if (band == 0)
        {
            if (gain > 0.0)  // cut
            {
                // Low shelf. At zero frequency the numerator sums to 4 * k2 and the denominator to
                // 4 * v * k2, giving 1 / v, while at half the sample rate both sum to 4, giving 1.
                b0 = 1 + s2 * k + k2, b1 = 2 * (k2 - 1), b2 = 1 - s2 * k + k2;
                a1 = 2 * (v * k2 - 1), a2 = 1 - root + v * k2, db = da = 1 + root + v * k2;
            }
            else
            {
                b0 = 1 + root + v * k2, b1 = 2 * (v * k2 - 1), b2 = 1 - root + v * k2;
                a1 = 2 * (k2 - 1), a2 = 1 - s2 * k + k2, db = da = 1 + s2 * k + k2;
            }
        }
        else if (band == 3)
        {
            if (gain >= 0.0)  // cut
            {
                b0 = 1 + s2 * k + k2, b1 = 2 * (k2 - 1), b2 = 1 - s2 * k + k2;
                // The denominator terms are already divided by v here, so the two divisors differ:
                // db equals v * da. That leaves the response at 1 for zero frequency and 1 / v at
                // half the sample rate.
                db = v + root + k2;
                const double root2 = std::sqrt(2.0 / v) * k;
                a1 = 2 * (k2 / v - 1), a2 = 1 - root2 + k2 / v, da = 1 + root2 + k2 / v;
            }
            else
            {
                // High shelf raised by v: at half the sample rate the numerator sums to 4 * v and
                // the denominator to 4, while at zero frequency both sum to 4 * k2.
                b0 = v + root + k2, b1 = 2 * (k2 - v), b2 = v - root + k2;
                a1 = 2 * (k2 - 1), a2 = 1 - s2 * k + k2, db = da = 1 + s2 * k + k2;
            }
        }
        else
        {
            // Bands 1 and 2 are peaks. Numerator and denominator differ just in their k / q term,
            // so the response is v or 1 / v at the centre and returns to 1 at both ends of the
            // spectrum.
            const double q = NormalisedToQ(range, bands.mQ[At(band - 1)]);
            if (gain > 0.0)  // cut
            {
                b0 = 1 + k / q + k2, b1 = 2 * (k2 - 1), b2 = 1 - k / q + k2;
                a1 = 2 * (k2 - 1), a2 = 1 - v * k / q + k2, db = da = 1 + v * k / q + k2;
            }
            else
            {
                b0 = 1 + v * k / q + k2, b1 = 2 * (k2 - 1), b2 = 1 - v * k / q + k2;
                a1 = 2 * (k2 - 1), a2 = 1 - k / q + k2, db = da = 1 + k / q + k2;
            }
        }
        c[0][At(band)] = b0 / db;
        c[1][At(band)] = b1 / db;
        c[2][At(band)] = b2 / db;
        c[3][At(band)] = a1 / da;
        c[4][At(band)] = a2 / da;
    }
    return c;
}

double ParamEQ::GetBandMagnitude(const Coefficients& c, int band, double frequency)
{
    // Angle of the frequency on the unit circle: half the sample rate, 22050 Hz, gives pi.
    const double w = 2.0 * frequency * kAnglePerHz;
    const double cos1 = std::cos(w), sin1 = std::sin(w);
    const double cos2 = std::cos(2.0 * w), sin2 = std::sin(2.0 * w);
    const std::size_t i = At(band);
    // Real and imaginary parts of the numerator, then of the denominator, whose leading 1.0 is the
    // normalised a0. The sine terms are added where z^-1 would subtract them; that conjugates both
    // halves and leaves the magnitude unchanged.
    const double nr = c[0][i] + c[1][i] * cos1 + c[2][i] * cos2;
    const double ni = c[1][i] * sin1 + c[2][i] * sin2;
    const double dr = 1.0 + c[3][i] * cos1 + c[4][i] * cos2;
    const double di = c[3][i] * sin1 + c[4][i] * sin2;
    return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
}

double ParamEQ::GetMagnitude(const Coefficients& c, const std::array<int, kBands>& on,
                             double frequency)
{
    // The bands act in series, so their linear magnitudes multiply. With all of them switched off
    // the result stays 1, a flat response.
    double magnitude = 1.0;
    for (int band = 0; band < kBands; ++band)
        if (on[At(band)] != 0)
            magnitude *= GetBandMagnitude(c, band, frequency);
    return magnitude;
}

int ParamEQ::FrequencyToX(const EqRange& range, const EqPlot& plot, double frequency)
{
    // Logarithmic axis, rounded down to a whole pixel. With a left margin of 35, a plot width of
    // 310 and a range of 20 to 20000, 200 Hz is one decade out of three: 35 + 103.3 gives 138. The
    // frequency must be above 0 and isn't clamped to the plot.
    return static_cast<int>(
        std::floor(plot.mLeft + plot.PlotWidth() * std::log(frequency / range.mMinFreq) /
                                    std::log(static_cast<double>(range.Ratio()))));
}

double ParamEQ::XToFrequency(const EqRange& range, const EqPlot& plot, double x)
{
    return OffsetToFrequency(range, plot, x - plot.mLeft);
}

double ParamEQ::OffsetToFrequency(const EqRange& range, const EqPlot& plot, double d)
{
    // Pixels per factor of ten. A width of 300 over a ratio of 1000 gives 100, so an offset of 100
    // from a minimum of 20 is 200 Hz. Unlike FrequencyToX nothing is rounded, so a mouse position
    // keeps its fraction.
    const double perDecade = plot.PlotWidth() / std::log10(static_cast<double>(range.Ratio()));
    return range.mMinFreq * std::pow(10.0, d / perDecade);
}

float ParamEQ::LevelToY(const EqPlot& plot, double level)
{
    // A level of +kGainRange lands on the top of the plot, 0 in the middle and -kGainRange at the
    // bottom. Levels beyond that are held at the edge by the clamp below.
    const double y = (plot.mHeight - plot.mBottom) - (kGainRange + level) *
                                                         (plot.mHeight - plot.mBottom - plot.mTop) /
                                                         (2.0 * kGainRange);
    return static_cast<float>(std::clamp(y, static_cast<double>(plot.mTop),
                                         static_cast<double>(plot.mTop + plot.PlotHeight())));
}

float ParamEQ::BandFrequencyToX(const EqRange& range, const EqPlot& plot, float value, int band)
{
    return static_cast<float>(FrequencyToX(range, plot, BandFrequency(range, band, value)));
}

float ParamEQ::XToBandValue(const EqRange& range, const EqPlot& plot, double x, int band)
{
    // c and n match b and a in NormalisedToFrequency, because the search below must walk the same
    // table points to turn a position back into a value.
    const int c = HighestAtMost(range.mMinFreq);
    const int n = HighestAtMost(range.mMaxFreq);
    double f = XToFrequency(range, plot, x);
    if (range.HasBandRange(band))
    {
        const double lo = range.mBandMin[At(band)];
        const double hi = range.mBandMax[At(band)];
        // Turns a frequency within the band's own limits back into a position between 20 and
        // 20000, reversing the last step of BandFrequency. A mouse outside the limits sticks to
        // the nearer one.
        const double d = std::clamp((f - lo) / (hi - lo), 0.0, 1.0);
        f = 20000.0 * d + 20.0 * (1.0 - d);
    }
    int i = -1;
    for (int k = n; k >= c + 1; --k)
        if (static_cast<double>(Point(k)) <= f)
        {
            i = k;
            break;
        }
    // The position lies below the first usable point. The next test covers the last point and also
    // a range with no interval, which would divide by zero further down.
    if (i < 0)
        return 0.0f;
    if (i == n || n - c - 1 <= 0)
        return 1.0f;
    const double within = (f - Point(i)) / (static_cast<double>(Point(i + 1)) - Point(i));
    // Whole intervals passed plus the fraction of the current one. With c = -1, n = 10, i = 5 and
    // f halfway to the next point, this gives 5.5 / 10 = 0.55, the value NormalisedToFrequency
    // started from.
    return static_cast<float>((within + (i - c - 1)) / (n - c - 1));
}

void ParamEQ::SmoothCurve(std::vector<float>& ys)
{
    // The averages must read the unsmoothed heights, so they work on a copy while ys is
    // overwritten.
    const std::vector<float> source = ys;
    const int n = static_cast<int>(source.size());
    for (int i = 0; i < n; ++i)
    {
        // The window spans up to five points and shrinks evenly near the ends: one point at index
        // 0, three at index 1, five from index 2. It stays centred, so the two end points keep
        // their height.
        const int radius = std::min({i, n - 1 - i, 2});
        float sum = 0.0f;
        for (int k = i - radius; k <= i + radius; ++k)
            sum += source[At(k)];
        ys[At(i)] = sum / static_cast<float>(2 * radius + 1);
    }
}

std::vector<juce::Point<float>> ParamEQ::CurvePoints(const EqBands& bands, const EqRange& range,
                                                     const EqPlot& plot)
{
    const Coefficients c = ComputeCoefficients(bands, range);
    // Width left of the right edge. With a left margin of 35 and the top frequency at x = 335 it
    // is 299.5, so the loop runs from 36 to 334 and stays off both edges.
    const float end = static_cast<float>(FrequencyToX(range, plot, range.mMaxFreq)) -
                      static_cast<float>(plot.mLeft) - 0.5f;
    // Tells whether the curve can bend. A gain value of exactly 0.5 is 0 dB; when no gain departs
    // from it in a band that counts, the level found at the first pixel is reused for the rest and
    // the filters are evaluated once.
    bool full = bands.mGain[0] != 0.5f;
    for (int band = 1; band < kBands; ++band)
        full = full || (bands.mOn[At(band)] != 0 && bands.mGain[At(band)] != 0.5f);
    std::vector<float> xs;
    std::vector<float> ys;
    float flatY = 0.0f;
    for (int x = plot.mLeft + 1; static_cast<float>(x) < static_cast<float>(plot.mLeft) + end; ++x)
    {
        if (full || xs.empty())
        {
            const float y = LevelToY(plot, Level(c, bands.mOn, XToFrequency(range, plot, x)));
            if (xs.empty())
                flatY = y;
            ys.push_back(full ? y : flatY);
        }
        else
            ys.push_back(flatY);
        xs.push_back(static_cast<float>(x));
    }
    if (full)
        SmoothCurve(ys);
    std::vector<juce::Point<float>> points;
    points.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        points.emplace_back(xs[i], ys[i]);
    return points;
}

std::string ParamEQ::FormatFrequency(float frequency)
{
    const bool thousands = frequency >= 1000.0f;
    // Cuts down to a tenth instead of rounding: 1666 becomes "1.6K". The gain grid passes negative
    // numbers too, and those move away from zero, so -3.33 becomes "-3.4". Whole results drop the
    // decimal, so 20000 is "20K".
    const double v = std::floor((thousands ? frequency / 1000.0 : frequency) * 10.0) / 10.0;
    char text[32];
    if (std::floor(v) == v)
        std::snprintf(text, sizeof text, "%.0f%s", v, thousands ? "K" : "");
    else
        std::snprintf(text, sizeof text, "%.1f%s", v, thousands ? "K" : "");
    return text;
}

// ---------------------------------------------------------------------------------------------
// The component

ParamEQ::ParamEQ(const std::string& name, const ParamEQAttributes& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, BoundOnly(ids), this),
      mAttributes(attributes),
      mRange(attributes.mRange),
      mGridColour(attributes.mColour.withAlpha(0.5f)),
      mGesture(*this)
{
    // The position in the list decides what a parameter means, so unbound ones must still be
    // present as kNoParamId for the count to come to 14. The base class gets the bound ones alone,
    // while mIds keeps all positions.
    if (ids.size() != static_cast<std::size_t>(kParams))
        WIDGET_THROW(kClassName, "ParamEQ needs 14 parameters, not " + std::to_string(ids.size()));
    std::copy(ids.begin(), ids.end(), mIds.begin());
    mClickOnMouseDown = true;
    setRepaintsOnMouseActivity(false);
    if (!mAttributes.mPinImage.empty())
        SetImage(kPinImageName, mAttributes.mPinImage, true);
    // The component has no size yet, so BuildCurve leaves the paths empty here; ResizeChildren
    // builds them once there are bounds.
    for (int band = 1; band <= kBands; ++band)
        ReadBandParameters(band);
    BuildCurve();
}

ParamEQ::~ParamEQ()
{
    // Closes a gesture that is still open when the component goes away in the middle of a drag,
    // before the connections are dropped.
    mGesture.End();
    DisconnectIncomingConnections();
}

ParamEQ* ParamEQ::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    const std::vector<ParamId> ids = DeclarativeUI::BoundIds(params);
    if (ids.size() != static_cast<std::size_t>(kParams))
        WIDGET_THROW(kClassName, "ParamEQ needs 14 parameters, not " + std::to_string(ids.size()));
    const ParamEQAttributes attributes = GetParamEQAttribute(node, builder);
    // The unique_ptr frees the widget if recording the tooltip throws; after that, the raw pointer
    // and its ownership pass to the caller.
    auto eq = std::make_unique<ParamEQ>(name, attributes,
                                        builder.GetContext().mParamControllerGenerator, ids);
    RecordParameterTooltip(builder.GetContext(), params, *eq, *eq);
    return eq.release();
}

ParamEQ::ParamEQAttributes ParamEQ::GetParamEQAttribute(XmlNode* node,
                                                        DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::ParamEq;
    const EditorAttributes read(node, EditorNames::Elements::kParamEq, builder);
    if ((read.Find(Names::kMinFreq) == nullptr) != (read.Find(Names::kMaxFreq) == nullptr))
        WIDGET_THROW(kClassName, "One of the attributes (freq-min or freq-max) is not defined");
    ParamEQAttributes attributes;
    EqRange& range = attributes.mRange;
    // Both limits are given or neither, as checked above. The test that follows uses integer
    // division: 12 to 23 gives 1 and is refused, 12 to 24 gives 2 and passes. Its first half also
    // keeps a minimum of 0 from reaching the division.
    range.mMinFreq = IntAttribute(read, Names::kMinFreq, 12);
    range.mMaxFreq = IntAttribute(read, Names::kMaxFreq, 20000);
    // Both divide the axis: a ratio below 2 has no decades to show.
    if (range.mMinFreq < 1 || range.mMaxFreq / range.mMinFreq < 2)
        WIDGET_THROW(kClassName, "min-freq must be above 0 and max-freq at least twice min-freq");
    const char* const mins[] = {Names::kMin1, Names::kMin2, Names::kMin3, Names::kMin4};
    const char* const maxs[] = {Names::kMax1, Names::kMax2, Names::kMax3, Names::kMax4};
    for (int band = 0; band < kBands; ++band)
    {
        range.mBandMin[At(band)] = IntAttribute(read, mins[band], -1);
        range.mBandMax[At(band)] = IntAttribute(read, maxs[band], -1);
    }
    attributes.mColour = read.Colour(Names::kColor, juce::Colours::transparentBlack);
    attributes.mPointSize = IntAttribute(read, Names::kPointSize, 10);
    // Both line counts are used as divisors when the grids are drawn, so they are held at 1 or
    // more.
    attributes.mGainLines = std::max(1, IntAttribute(read, Names::kDbLines, 2));
    attributes.mFreqLines = std::max(1, IntAttribute(read, Names::kFreqLines, 11));
    // Just the value 1 switches the grid on; any other number switches it off.
    attributes.mDrawGrid = IntAttribute(read, Names::kDrawGrid, 1) == 1;
    attributes.mDrawGlow = IntAttribute(read, Names::kDrawGlow, 0) == 1;
    attributes.mPinImage = read.Text(Names::kPinImage, "");
    // Loading the image now makes a wrong path fail while the element is read rather than leave
    // the pins without a picture later.
    std::string found;
    if (!attributes.mPinImage.empty() &&
        !CSingleton<MeridaneImageManager>::GetInstance()->LoadImage(attributes.mPinImage, found,
                                                                    false, true))
        DUI_THROW_AT_FUNCTION("Can't find image " + attributes.mPinImage + " for param-eq ");
    return attributes;
}

ParamEQ::EqPlot ParamEQ::Plot() const
{
    EqPlot plot;
    plot.mWidth = getWidth();
    plot.mHeight = getHeight();
    // The margins make room for gain labels on the left and frequency labels below. The top margin
    // is half a point, so a round pin at full gain still fits: a size of 10 centred on y = 5
    // touches 0. Without a grid the margins of EqPlot stay as they are.
    if (mAttributes.mDrawGrid)
    {
        plot.mLeft = 35;
        plot.mBottom = 14;
        plot.mRight = mAttributes.mPointSize;
        plot.mTop = mAttributes.mPointSize / 2;
    }
    return plot;
}

float ParamEQ::ReadValue(int position, float fallback)
{
    const ParamId id = mIds[At(position)];
    if (id == kNoParamId)
        return fallback;
    IParameterController* controller = GetParameterController(id);
    return controller == nullptr ? fallback : controller->GetValue();
}

void ParamEQ::WriteValue(int position, float value)
{
    // A negative position stands for a missing Q. Writing to an unbound position does nothing, and
    // the next read returns its default again.
    if (position >= 0 && mIds[At(position)] != kNoParamId)
        SetParamValue(mIds[At(position)], value, true);
}

void ParamEQ::ReadBandParameters(int band)
{
    // A band number outside 1 to 4 skips this part, but the switches of all bands and the
    // coefficients are refreshed on each call.
    if (band >= 1 && band <= kBands)
    {
        const int i = band - 1;
        mBands.mFrequency[At(i)] = ReadValue(kFrequencyAt[i], kDefaults[kFrequencyAt[i]]);
        mBands.mGain[At(i)] = ReadValue(kGainAt[i], kDefaults[kGainAt[i]]);
        if (kQAt[i] >= 0)
            mBands.mQ[At(i - 1)] = ReadValue(kQAt[i], kDefaults[kQAt[i]]);
    }
    // The ceiling makes any value above 0 count as on: 0.01 becomes 1, and 0 stays off.
    for (int i = 0; i < kBands; ++i)
        mBands.mOn[At(i)] =
            static_cast<int>(std::ceil(ReadValue(kOnAt[i], kDefaults[kOnAt[i]]))) > 0 ? 1 : 0;
    ComputeCoefficients();
}

void ParamEQ::ComputeCoefficients()
{
    // Must follow a change to mBands. BuildCurve takes the curve's first point from mCoefficients,
    // while CurvePoints computes its own set from mBands, and the two have to agree.
    mCoefficients = ComputeCoefficients(mBands, mRange);
}

void ParamEQ::BuildCurve()
{
    const EqPlot plot = Plot();
    // Cleared before the size test, so a plot with no area leaves nothing to paint instead of the
    // previous shape.
    mCurve.clear();
    mFill.clear();
    mCurvePoints.clear();
    if (plot.PlotWidth() <= 0 || plot.PlotHeight() <= 0)
        return;
    mCurvePoints = CurvePoints(mBands, mRange, plot);
    // The fill starts and closes on half the plot's height.
    const float middle = static_cast<float>(plot.PlotHeight()) / 2.0f;
    mCurve.startNewSubPath(static_cast<float>(plot.mLeft),
                           LevelToY(plot, Level(mCoefficients, mBands.mOn, mRange.mMinFreq)));
    mFill.startNewSubPath(0.0f, middle);
    // The fill reaches past the plot to both sides of the component: the first and last heights
    // are carried level to x = 0 and to the full width.
    if (!mCurvePoints.empty())
        mFill.lineTo(0.0f, mCurvePoints.front().y);
    for (const juce::Point<float>& point : mCurvePoints)
    {
        mCurve.lineTo(point);
        mFill.lineTo(point);
    }
    if (!mCurvePoints.empty())
        mFill.lineTo(static_cast<float>(plot.mWidth), mCurvePoints.back().y);
    mFill.lineTo(static_cast<float>(plot.mWidth), middle);
    mFill.closeSubPath();
}

void ParamEQ::UpdateViewFromModel(ParamId)
{
    // The id is ignored and all bands are read again, so callers in this class can pass 0. The
    // reading must come before BuildCurve, which works from mBands.
    for (int band = 1; band <= kBands; ++band)
        ReadBandParameters(band);
    BuildCurve();
    repaint();
}

void ParamEQ::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The height at load time is the reference for later resizing: stroke widths, pin images and
    // their hit area scale by current height over this one.
    mReferenceHeight = getHeight();
    // "fg-color" colours the area under the curve only, not a veil over the whole widget.
    if (GetForegroundColour() != kNoColour)
    {
        mFillColour = GetForegroundColour();
        SetForegroundColour(kNoColour);
    }
    const juce::Image* pin = GetImageByName(kPinImageName);
    // A width of 0 means there is no usable image, and both painting and hit testing then fall
    // back to round points.
    mPinImageWidth = pin != nullptr && pin->isValid() ? pin->getWidth() : 0;
}

void ParamEQ::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    UpdateViewFromModel(0);
}

float ParamEQ::ReferenceHeight() const
{
    // Before loading has set a reference, the current height gives a scale of 1; the minimum of 1
    // avoids dividing by zero.
    return static_cast<float>(mReferenceHeight > 0 ? mReferenceHeight : std::max(1, getHeight()));
}

juce::Point<float> ParamEQ::PinPosition(int band) const
{
    const EqPlot plot = Plot();
    const int i = band - 1;
    // The height follows the normalised gain, not decibels, so that SecondValue can reverse it
    // directly. With top 5, plot height 200 and gain 0.6, y is 5 + 0.4 * 200 = 85.
    return {BandFrequencyToX(mRange, plot, mBands.mFrequency[At(i)], i),
            static_cast<float>(plot.mTop) +
                (1.0f - mBands.mGain[At(i)]) * static_cast<float>(plot.PlotHeight())};
}

bool ParamEQ::HitTestBands(float x, float y)
{
    // More than a test: a hit selects the band, opens edit gestures and stores the starting Q. It
    // belongs to a mouse press, with mouseUp closing what it opened.
    mSelectedBand = -1;
    float best = 100000.0f;
    int chosen = -1;
    for (int band = 1; band <= kBands; ++band)
    {
        if (mBands.mOn[At(band - 1)] == 0)
            continue;
        const float d = PinPosition(band).getDistanceSquaredFrom({x, y});
        if (d < best)
            best = d, chosen = band;
    }
    // Compared with a squared distance: a point size of 10 allows 30, a radius of about 5.5
    // pixels. With an image, the radius is half its scaled width; 40 pixels at 1.5 times the
    // reference height gives 30, so the limit is 900.
    float limit = static_cast<float>(mAttributes.mPointSize * 3);
    if (mPinImageWidth > 0)
    {
        const float reach = static_cast<float>(mPinImageWidth) * 0.5f *
                            static_cast<float>(getHeight()) / ReferenceHeight();
        limit = reach * reach;
    }
    if (chosen < 0 || best > limit)
        return false;
    mSelectedBand = chosen;
    const int i = chosen - 1;
    // All of the band's bound parameters get a gesture, since the button held decides at each
    // write whether frequency and gain or Q is changed.
    for (int position : {kFrequencyAt[i], kGainAt[i], kQAt[i]})
        if (position >= 0 && mIds[At(position)] != kNoParamId)
            mGesture.Begin(mIds[At(position)]);
    if (kQAt[i] >= 0)
        mDragStartQ = mBands.mQ[At(i - 1)];
    return true;
}

void ParamEQ::SetBandValues(int band, float frequencyValue, float secondValue, bool right)
{
    if (band < 1 || band > kBands)
        return;
    const int i = band - 1;
    if (!right)
    {
        WriteValue(kFrequencyAt[i], frequencyValue);
        WriteValue(kGainAt[i], secondValue);
    }
    else if (kQAt[i] >= 0)
        WriteValue(kQAt[i], std::clamp(mDragStartQ - secondValue, 0.0f, 1.0f));
}

float ParamEQ::SecondValue(const juce::MouseEvent& event) const
{
    const EqPlot plot = Plot();
    const float height = static_cast<float>(std::max(1, plot.PlotHeight()));
    // With the right button the result is a signed share of the plot height, negative when
    // dragging up. With the left it is a normalised gain, 1 at the top and 0 at the bottom.
    if (event.mods.isRightButtonDown())
        return std::clamp(static_cast<float>(event.getDistanceFromDragStartY()) / height, -1.0f,
                          1.0f);
    return std::clamp(1.0f - (event.position.y - static_cast<float>(plot.mTop)) / height, 0.0f,
                      1.0f);
}

void ParamEQ::mouseDown(const juce::MouseEvent& event)
{
    std::vector<ParamId> bound = BoundOnly({mIds.begin(), mIds.end()});
    if (isEnabled() && !AnyLearning(*this, bound) &&
        HitTestBands(event.position.x, event.position.y))
    {
        const float value =
            std::clamp(XToBandValue(mRange, Plot(), event.position.x, mSelectedBand - 1), 0.0f,
                       1.0f);
        // A left press moves the pin to the mouse at once. A right press passes a distance of 0,
        // so Q is written back at its starting value and changes once the mouse moves.
        SetBandValues(mSelectedBand, value,
                      event.mods.isRightButtonDown() ? 0.0f : SecondValue(event),
                      event.mods.isRightButtonDown());
        UpdateViewFromModel(0);
    }
    SmartComponent::mouseDown(event);
}

void ParamEQ::mouseDrag(const juce::MouseEvent& event)
{
    // Nothing is selected when the press missed the pins or was refused, so such a drag writes
    // nothing. A mouse beyond the plot keeps the values at 0 or 1.
    if (mSelectedBand > 0)
    {
        const float value =
            std::clamp(XToBandValue(mRange, Plot(), event.position.x, mSelectedBand - 1), 0.0f,
                       1.0f);
        SetBandValues(mSelectedBand, value, SecondValue(event), event.mods.isRightButtonDown());
        UpdateViewFromModel(0);
    }
    SmartComponent::mouseDrag(event);
}

void ParamEQ::mouseUp(const juce::MouseEvent& event)
{
    if (mSelectedBand > 0)
    {
        // Ends the gestures opened by HitTestBands; clearing the selection makes later drags do
        // nothing until the next hit.
        mGesture.End();
        mSelectedBand = -1;
    }
    SmartComponent::mouseUp(event);
}

// ---------------------------------------------------------------------------------------------
// Painting

void ParamEQ::DrawFrequencyGrid(juce::Graphics& g)
{
    const EqPlot plot = Plot();
    g.setFont(GetFont().withHeight(8.0f));
    const int boxWidth = plot.mLeft - 2;
    const int c = boxWidth / 2;
    const int top = plot.mHeight - 8;
    const double ratio = static_cast<double>(mRange.Ratio());
    for (int i = 0; i <= mAttributes.mFreqLines; ++i)
    {
        // Equal powers give evenly spaced lines on the logarithmic axis: with a range of 20 to
        // 20000 and three steps they fall at 20, 200, 2000 and 20000.
        const double f =
            mRange.mMinFreq * std::pow(ratio, static_cast<double>(i) / mAttributes.mFreqLines);
        const int x = FrequencyToX(mRange, plot, f);
        if (i > 0 && i < mAttributes.mFreqLines)
        {
            g.setColour(mGridColour);
            g.drawVerticalLine(x, static_cast<float>(plot.mTop),
                               static_cast<float>(plot.mHeight - plot.mBottom));
            g.setColour(mAttributes.mColour);
            g.drawText(FormatFrequency(static_cast<float>(f)), x - 3 - c, top, boxWidth, 8,
                       juce::Justification::centred, false);
        }
        else if (i == 0)
        {
            g.setColour(mAttributes.mColour);
            g.drawText(FormatFrequency(static_cast<float>(f)) + "Hz", x - c, top, boxWidth, 8,
                       juce::Justification::centred, false);
        }
        else
        {
            g.setColour(mAttributes.mColour);
            // Prints the maximum itself rather than f, because a product a hair under 20000 would
            // be cut down to "19.9K".
            g.drawText(FormatFrequency(static_cast<float>(mRange.mMaxFreq)), x - c - 12, top,
                       plot.mRight + plot.mLeft - 2, 8, juce::Justification::centred, false);
        }
    }
}

void ParamEQ::DrawGainGrid(juce::Graphics& g)
{
    const EqPlot plot = Plot();
    g.setFont(GetFont().withHeight(8.0f));
    const int lines = mAttributes.mGainLines;
    const int right =
        static_cast<int>(static_cast<float>(FrequencyToX(mRange, plot, mRange.mMaxFreq)) - 0.5f);
    for (int i = -lines; i <= lines; ++i)
    {
        const int level = i * (kGainRange / lines);
        const int y = static_cast<int>(std::floor(LevelToY(plot, level)));
        // The outermost levels get a label but no line, as the frame runs there. The 0 dB line
        // takes the full colour and the others the half-transparent one.
        if (i > -lines && i < lines)
        {
            g.setColour(i == 0 ? mAttributes.mColour : mGridColour);
            g.drawHorizontalLine(y, static_cast<float>(plot.mLeft), static_cast<float>(right));
        }
        g.setColour(mAttributes.mColour);
        g.drawText(FormatFrequency(static_cast<float>(kGainRange) * static_cast<float>(i) /
                                   static_cast<float>(lines)) +
                       " db",
                   0, y - 4, plot.mLeft - 4, 8, juce::Justification::centred, false);
    }
}

void ParamEQ::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    const EqPlot plot = Plot();
    const float height = static_cast<float>(getHeight());
    const float scale = height / ReferenceHeight();
    const float frameWidth = static_cast<float>(FrequencyToX(mRange, plot, mRange.mMaxFreq)) -
                             static_cast<float>(plot.mLeft) - 0.5f;
    if (mAttributes.mDrawGrid)
    {
        DrawFrequencyGrid(g);
        DrawGainGrid(g);
        g.setColour(mAttributes.mColour);
        g.drawRoundedRectangle(static_cast<float>(plot.mLeft), static_cast<float>(plot.mTop),
                               frameWidth - 1.0f, static_cast<float>(plot.PlotHeight() - 1), 4.0f,
                               2.0f);
    }
    if (mAttributes.mDrawGlow)
    {
        CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(g, mCurve, 3.0f * scale,
                                                                 30.0f * scale,
                                                                 mAttributes.mColour);
    }
    else
    {
        g.setColour(mAttributes.mColour);
        g.strokePath(mCurve, juce::PathStrokeType(3.0f * scale));
    }
    const juce::Colour fg = mFillColour;
    // The colour has half its opacity at three quarters of the height, fades to nothing in the
    // middle and is full at one quarter, so the fill grows stronger away from the centre. It is
    // painted after the curve and lies over it.
    juce::ColourGradient gradient(fg.withMultipliedAlpha(0.5f), 0.0f, 0.75f * height, fg, 0.0f,
                                  0.25f * height, false);
    gradient.addColour(0.5, fg.withMultipliedAlpha(0.0f));
    g.setGradientFill(gradient);
    g.fillPath(mFill);
    const juce::Image* pin = GetImageByName(kPinImageName);
    for (int band = 1; band <= kBands; ++band)
    {
        if (mBands.mOn[At(band - 1)] == 0)
            continue;
        const juce::Point<float> at = PinPosition(band);
        g.setColour(mAttributes.mColour);
        // The image is fetched on each paint while its width dates from loading, so both are
        // tested. An image is drawn as a square and replaces the round point together with its
        // number.
        if (mPinImageWidth > 0 && pin != nullptr)
        {
            const float e = static_cast<float>(mPinImageWidth) * scale;
            g.drawImage(*pin, juce::Rectangle<float>(e, e).withCentre(at),
                        juce::RectanglePlacement::stretchToFit);
            continue;
        }
        const float size = static_cast<float>(mAttributes.mPointSize);
        g.fillEllipse(juce::Rectangle<float>(size, size).withCentre(at));
        g.setFont(GetFont().withHeight(10.0f));
        g.drawText(juce::String(band),
                   juce::Rectangle<float>(at.x - size / 2.0f,
                                          at.y + static_cast<float>(mAttributes.mPointSize / 2 + 2),
                                          size, 10.0f),
                   juce::Justification::centred, false);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
