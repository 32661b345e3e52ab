#pragma once
// The response of a four-band equaliser with a draggable pin per band, built for "param-eq":
//
//   <param-eq title="EQ" color="FF80C0FF" point-size="10" min-freq="12" max-freq="20000"
//             dB-lines="2" freq-lines="11" draw-grid="1" min2="200" max2="2000" x="0" y="0"
//             w="400" h="160">
//     <multiple_params param="EQ_LOW_FREQ"/> ... fourteen in all ...
//   </param-eq>
//
// The fourteen parameters, in order: band 1 (low shelf) frequency, gain, on; band 2 (peak)
// frequency, gain, Q, on; band 3 (peak) frequency, gain, Q, on; band 4 (high shelf) frequency,
// gain, on. A parameter given as "-1" keeps its position's default and is never written. Any
// "on" value above 0 switches its band on; a band that is off has no pin and no part in the
// curve. Dragging a pin sets its band's frequency and gain in one edit gesture; with the right
// button it changes only the Q of bands 2 and 3, relative to the press (up raises it).
// With "draw-glow" 1 the curve glows with the look and feel's glowing stroke (line 3 s, glow
// 30 s, s = height / loaded height); without, it is a plain 3 s stroke. A click is reported to
// the listeners on the press.
//
// The maths are static and pure (EqRange, EqBands, coefficients, curve points); the component
// keeps the curve of its parameters and paints it. Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/widgets/EditGesture.h"

#include "basictools/xml/XmlTools.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class ParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kBands = 4;
    static constexpr int kParams = 14;
    static constexpr int kGainRange = 40;
    static constexpr float kFrequencyTable[11] = {20.0f,      130.105f,   319.81f,    661.677f,
                                                  1204.197f,  2018.0f,    3242.0581f, 5129.896f,
                                                  8095.8008f, 12761.026f, 20000.0f};

    // The frequency axis and the bands' optional ranges (Hz; -1 = none).
    struct EqRange
    {
        int mMinFreq = 12;
        int mMaxFreq = 20000;
        std::array<int, kBands> mBandMin{-1, -1, -1, -1};
        std::array<int, kBands> mBandMax{-1, -1, -1, -1};
        // The axis ratio, in whole numbers (20000 / 12 = 1666).
        int Ratio() const { return mMaxFreq / mMinFreq; }
        bool HasBandRange(int band) const
        {
            return mBandMin[static_cast<std::size_t>(band)] >= 0 &&
                   mBandMax[static_cast<std::size_t>(band)] >
                       mBandMin[static_cast<std::size_t>(band)];
        }
    };
    // The normalised values of the bands, as read from the parameters.
    struct EqBands
    {
        std::array<float, kBands> mFrequency{0.0f, 0.3f, 0.5f, 0.7f};
        std::array<float, kBands> mGain{0.6f, 0.6f, 0.6f, 0.6f};
        std::array<float, 2> mQ{0.5f, 0.5f};
        std::array<int, kBands> mOn{0, 0, 0, 0};
    };
    // Rows b0, b1, b2, a1, a2; one column per band.
    using Coefficients = std::array<std::array<double, kBands>, 5>;
    // The plot inside a component of mWidth x mHeight.
    struct EqPlot
    {
        int mWidth = 0;
        int mHeight = 0;
        int mLeft = 0;
        int mRight = 1;
        int mTop = 1;
        int mBottom = 0;
        int PlotWidth() const { return mWidth - mLeft - mRight; }
        int PlotHeight() const { return mHeight - mTop - mBottom; }
    };

    // --- The maths.
    static float NormalisedToFrequency(float value, int minFreq, int maxFreq);
    static float BandFrequency(const EqRange& range, int band, float value);
    static float GainToDb(float value);
    static float NormalisedToQ(const EqRange& range, float value);
    static Coefficients ComputeCoefficients(const EqBands& bands, const EqRange& range);
    static double GetBandMagnitude(const Coefficients& c, int band, double frequency);
    static double GetMagnitude(const Coefficients& c, const std::array<int, kBands>& on,
                               double frequency);
    // The displayed level (dB) of the bands at a frequency.
    static double Level(const Coefficients& c, const std::array<int, kBands>& on, double frequency)
    {
        return -20.0 * std::log10(GetMagnitude(c, on, frequency));
    }
    static int FrequencyToX(const EqRange& range, const EqPlot& plot, double frequency);
    static double XToFrequency(const EqRange& range, const EqPlot& plot, double x);
    // XToFrequency for a distance `d` from the plot's left edge: the lowest frequency at 0,
    // one decade further every plot width / log10(ratio) pixels.
    static double OffsetToFrequency(const EqRange& range, const EqPlot& plot, double d);
    static float LevelToY(const EqPlot& plot, double level);
    static float XToBandValue(const EqRange& range, const EqPlot& plot, double x, int band);
    static float BandFrequencyToX(const EqRange& range, const EqPlot& plot, float value, int band);
    // Every point mean of its neighbours within min(i, n - 1 - i, 2).
    static void SmoothCurve(std::vector<float>& ys);
    // The curve from the left margin to the end of the axis, one point per column.
    static std::vector<juce::Point<float>> CurvePoints(const EqBands& bands, const EqRange& range,
                                                       const EqPlot& plot);
    // "1.5K", "2K", "100", "999.9".
    static std::string FormatFrequency(float frequency);

    // The element's attributes, as GetParamEQAttribute reads them.
    struct ParamEQAttributes
    {
        juce::Colour mColour = juce::Colours::transparentBlack;
        int mPointSize = 10;
        // "min-freq", "max-freq" and the bands' "min1".."max4".
        EqRange mRange;
        int mGainLines = 2;
        int mFreqLines = 11;
        bool mDrawGrid = true;
        bool mDrawGlow = false;
        // The pin picture's path, its constants substituted; empty for numbered pins.
        std::string mPinImage;
    };

    // `ids` holds the fourteen positions; kNoParamId keeps a position's default.
    ParamEQ(const std::string& name, const ParamEQAttributes& attributes,
            DeclarativeUI::IParameterControllerGenerator* generator,
            const std::vector<ParamId>& ids);
    ~ParamEQ() override;

    // The factory. Throws "ParamEQ needs 14 parameters, not <n>" and what the attribute reader
    // throws.
    static ParamEQ* Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder);
    // Reads the attributes on the element or its predefined style. Throws "One of the attributes
    // (freq-min or freq-max) is not defined", "min-freq must be above 0 and max-freq at least
    // twice min-freq" and, for a "pin-image" the image manager cannot find, "Can't find image
    // <path> for param-eq ".
    static ParamEQAttributes GetParamEQAttribute(XmlNode* node, DeclarativeUI::UIBuilder& builder);

    void ReadBandParameters(int band);
    void ComputeCoefficients();
    void BuildCurve();
    EqPlot Plot() const;
    const EqBands& GetBands() const { return mBands; }
    const EqRange& GetRange() const { return mRange; }
    const std::vector<juce::Point<float>>& GetCurve() const { return mCurvePoints; }
    const juce::Path& GetCurvePath() const { return mCurve; }
    const juce::Path& GetFillPath() const { return mFill; }
    int GetSelectedBand() const { return mSelectedBand; }
    // The pin of a band 1..4 (component coordinates).
    juce::Point<float> PinPosition(int band) const;
    // Holds the nearest pin of a band that is on, within reach; -1 when none.
    bool HitTestBands(float x, float y);
    void SetBandValues(int band, float frequencyValue, float secondValue, bool right);

    void UpdateViewFromModel(ParamId id) override;
    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    float ReadValue(int position, float fallback);
    void WriteValue(int position, float value);
    void DrawFrequencyGrid(juce::Graphics& g);
    void DrawGainGrid(juce::Graphics& g);
    float ReferenceHeight() const;
    float SecondValue(const juce::MouseEvent& event) const;

    ParamEQAttributes mAttributes;
    EqRange mRange;
    std::array<ParamId, kParams> mIds{};
    EqBands mBands;
    Coefficients mCoefficients{};
    juce::Colour mGridColour;
    juce::Colour mFillColour{0x00000000};
    juce::Path mCurve;
    juce::Path mFill;
    std::vector<juce::Point<float>> mCurvePoints;
    int mSelectedBand = -1;
    float mDragStartQ = 0.0f;
    int mReferenceHeight = 0;
    int mPinImageWidth = 0;
    EditGesture mGesture;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
