#pragma once
// CurveSmallView: a curve kept by the plug-in in a data parameter, drawn small (element
// "curve-small-view"; colour "color", opaque white by default). Its parameters take roles by
// their titles in the element: "Curve" (required: n 32-bit floats in -1..1, native byte
// order), "Remanence" (32 rows of R 32-bit floats, each a sample index: the newest position of
// a voice first, then its trail; a row whose newest position is 0 or -1 is unused; each used
// row is one trail, drawn at 0.8 the opacity of the trail before), "Quantization" (discrete: item 1..7 shows 16, 12, 8, 6, 4, 3
// or 2 steps per 48 samples), "Tracking" (the playing position: above 50 moving forward at
// value - 100, below -50 moving backward at value + 100, else still) and "Active" (the
// tracking shading is shown while above 0). Another title is logged and ignored.
//
// Positions published by the engine are checked: a remanence entry or a tracking position
// that is not finite or lies outside the curve's samples is skipped. Non-finite samples are
// drawn as 0. Sample k of value v is drawn at x = k W / n, y = int((1 - v) H / 2) clamped to
// 0..H.
//
// Message thread only.
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kRemanenceRows = 32;
    static constexpr int kMaxTrackAge = 100;
    // The longest run of falling ages the tracking shading spans without a colour stop.
    static constexpr int kTrackStopSpacing = 11;

    CurveSmallView(const std::string& name,
                   const std::vector<std::pair<ParamId, std::string>>& params, juce::Colour colour,
                   DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveSmallView() override;
    static CurveSmallView* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    // The quantization steps of a "Quantization" item: 0 for none.
    static int StepsOfItem(int item);
    // The sample shown at position k with `steps` quantization steps (k itself for none).
    static int QuantizedSample(int k, int steps);
    // The sample index of a curve x in -1..1 over n samples: nearest((x + 1) (n - 1) / 2).
    static int SampleIndex(float x, int sampleCount);

    // Whether the "Curve" parameter holds at least 4 bytes; logs the reason when not.
    bool IsCurveParamDataValid();
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;

    void UpdateQuantization();
    void UpdateRemanence();
    void UpdateTracking();

    ParamId GetCurveParamId() const { return mCurveParamId; }
    ParamId GetRemanenceParamId() const { return mRemanenceParamId; }
    ParamId GetQuantizationParamId() const { return mQuantizationParamId; }
    ParamId GetTrackingParamId() const { return mTrackingParamId; }
    ParamId GetActiveParamId() const { return mActiveParamId; }
    int GetSampleCount() const { return mSampleCount; }
    int GetQuantization() const { return mQuantization; }
    const std::vector<float>& GetCurve() const { return mCurve; }
    const std::vector<int>& GetTrackAges() const { return mTrackAge; }
    int GetTrackDirection() const { return mTrackDirection; }
    int GetTrackIndex() const { return mTrackIndex; }
    const juce::ColourGradient& GetTrackGradient() const { return mTrackGradient; }
    const juce::Path& GetCurvePath()
    {
        RefreshPaths();
        return mCurvePath;
    }
    const juce::Path& GetRemanenceHeads()
    {
        RefreshPaths();
        return mRemanenceHeads;
    }
    const std::vector<juce::Path>& GetRemanencePaths()
    {
        RefreshPaths();
        return mRemanencePaths;
    }
    juce::Colour GetCurveColour() const { return mCurveColour; }
    juce::Colour GetRemanenceColour() const { return mRemanenceColour; }

protected:
    // Reads the "Curve" data into the sample table; false (table emptied) when it is invalid.
    bool ReadCurve();
    // The sample's value as drawn: quantized, non-finite values as 0.
    float ShownValue(int k) const;
    // The pixel row of a value, in 0..H.
    float YOfValue(float value) const;
    float YOfSample(int k) const { return YOfValue(ShownValue(k)); }
    // Pixels per sample.
    float XScale() const;
    // The height ratio against the height when the children were loaded.
    float HeightScale() const;
    void PaintRemanenceTrails(juce::Graphics& g, float thickness) const;
    // Brings paths that are rebuilt lazily up to date (the view builds them at each update).
    virtual void RefreshPaths() {}

    juce::Path mCurvePath;
    // One trail per used remanence row, in row order.
    std::vector<juce::Path> mRemanencePaths;
    // One disc per position a voice is at now (voices at one position share it).
    juce::Path mRemanenceHeads;
    // The centres of the heads' discs.
    std::vector<juce::Point<float>> mHeadCentres;
    std::vector<float> mCurve;
    int mSampleCount = 0;
    float mHalfRange = 0.0f;
    int mRemanenceLength = 0;
    int mQuantization = 0;
    std::vector<int> mTrackAge;
    int mTrackDirection = 0;
    int mTrackIndex = 0;
    int mReferenceHeight = 0;
    juce::Colour mCurveColour;
    juce::Colour mRemanenceColour;
    juce::ColourGradient mTrackGradient;
    bool mActive = true;
    ParamId mCurveParamId = kNoParamId;
    ParamId mRemanenceParamId = kNoParamId;
    ParamId mQuantizationParamId = kNoParamId;
    ParamId mTrackingParamId = kNoParamId;
    ParamId mActiveParamId = kNoParamId;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
