#pragma once
// Histogram: a row of bars (element "histogram"; "bars-count", default 16, equal to the number
// of bound parameters; "signed": bars grow up or down from the middle; "shift": an offset
// added modulo 1 between a drawn value and its parameter). Bar i edits the i-th parameter,
// typically the amplitude or phase of harmonic i + 1.
//
// Tools ("SwitchTool"): 0 draw, 1 line from the press, 2 erase to the bar's zero, 3 scale by
// dragging vertically, 4 chosen by the keys (right button erase, Shift line, Alt scale, else
// draw). "SwitchRestriction" locks classes of harmonics n = i + 1: 1 even n, 2 odd n, 3 all but
// powers of two, 4 all but 3 x 2^k; locked bars keep their values under the mouse and are drawn
// at half alpha. Presets ("SineHarmonics", "SawtoothHarmonics", "SquareHarmonics",
// "TriangleHarmonics", "TrianglePhases", "Reset") write every bar. "Animate" grows the bars
// back to their values in ticks of 50 ms and emits "AnimationTriggered".
//
// A bar shows what was drawn: a parameter value p shows as (p - shift) mod 1 (a bar above its
// zero that would show 0 shows 1). Each gesture opens one edit bracket on every parameter it
// writes until the release; a preset is one bracket per parameter. Nothing is written while
// MIDI learn holds a parameter.
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class Histogram : public DeclarativeUI::SmartComponent,
                  public DeclarativeUI::IViewControlled,
                  private juce::Timer
{
public:
    enum Preset
    {
        kReset = 0,
        kSine = 1,
        kSawtooth = 2,
        kTriangle = 3,
        kSquare = 4,
        kTrianglePhases = 5
    };
    static constexpr int kTimerMs = 50;

    Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<ParamId>& ids, int barCount, bool isSigned, float shift);
    ~Histogram() override;
    static Histogram* Create(XmlNode* node, const std::string& name,
                             DeclarativeUI::UIBuilder& builder);

    // The bar and value under a position: bar in 0..count - 1, value in 0..1.
    void PositionToBar(float x, float y, int& bar, float& value) const;
    void SetBars(int first, int last, float value);
    void SetLine(int first, int last, float firstValue, float lastValue);
    void ScaleBars(float y);
    void ApplyPreset(int type);
    void SwitchRestriction(int mode);
    bool IsBarRestricted(int bar) const;
    void Animate();
    bool IsAnimating() const { return isTimerRunning(); }
    void timerCallback() override;

    const std::vector<float>& GetValues() const { return mValues; }
    int GetTool() const { return mTool; }
    int GetAnimationStep() const { return mAnimationStep; }

    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    // One editing step at a mouse position; false when nothing could be written.
    bool ApplyTool(float x, float y, const juce::MouseEvent& event);
    // Writes one bar (skipping a locked one when asked) and shows it.
    void SetBar(int bar, float value, bool respectRestriction);
    // The value a bar shows for a parameter value.
    float Shown(int bar, float paramValue) const;
    void WriteAll(const std::vector<float>& values);

    std::vector<ParamId> mParamIds;
    int mBarCount;
    bool mSigned;
    float mShift;
    float mZero;
    std::vector<float> mValues;
    std::vector<float> mTargets;
    std::vector<float> mSnapshot;
    std::vector<bool> mRestricted;
    int mRestriction = 0;
    int mTool = 0;
    bool mMouseDown = false;
    bool mMoved = false;
    int mAnchorBar = -1;
    float mAnchorValue = 0.0f;
    int mCurrentBar = -1;
    float mCurrentValue = 0.0f;
    float mLastY = 0.0f;
    int mAnimationStep = 0;
    DeclarativeUI::SignalVoidVoid mAnimationTriggered;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
