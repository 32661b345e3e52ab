#pragma once
// StepSequencer: a row of N steps ("max-step", at least 2) edited as bipolar bars around a
// middle line (element "step-sequencer"; colours "off-color", "accent-color",
// "current-color", "step-bg-color", "length-over-color", "current-text-color"). Parameters,
// in binding order: the N step values (0.5 is the middle line), the current step, N link flags
// (a linked bar reaches the next step), N accent flags (second bar colour) and the length (the
// last step that plays); at least 3N + 2 are needed.
//
// "selectCurrentTool": 0 draw, 1 line from the press, 2 reset a step to the middle line; 3
// gives every step a random value and 4 resets every step, at once (presses then change
// nothing). A press opens one edit bracket on every step parameter until the release; the
// one-shot tools bracket their own writes. Presses in the header or the scale column do
// nothing, and nothing is written while MIDI learn holds a step.
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class StepSequencer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Colours
    {
        juce::Colour mOff;
        juce::Colour mAccent;
        juce::Colour mCurrent;
        juce::Colour mStepBackground;
        juce::Colour mLengthOver;
        juce::Colour mCurrentText;
    };

    StepSequencer(const std::string& name, int stepCount, const Colours& colours,
                  DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<ParamId>& ids);
    ~StepSequencer() override;
    static StepSequencer* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);

    void ReadStepParameters();
    void SelectCurrentTool(int tool);
    void SetStepValue(int step, float value);
    // The step under a position and the value under it, relative to the component.
    int StepAt(float x) const;
    float ValueAt(float y) const;
    void SetRandomSeed(juce::int64 seed) { mRandom.setSeed(seed); }

    const std::vector<float>& GetStepValues() const { return mStepValues; }
    const std::vector<int>& GetLinks() const { return mLinks; }
    const std::vector<int>& GetAccents() const { return mAccents; }
    int GetCurrentStep() const { return mCurrentStep; }
    int GetLength() const { return mLength; }
    int GetHoverStep() const { return mHoverStep; }
    ParamId OnParamIdxChanged() override;

    void UpdateViewFromModel(ParamId id) override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    void UpdateGeometry();
    void ApplyTool(float x, float y);
    int StepX(int step) const;
    int CellWidth(int step) const;
    void PaintStep(juce::Graphics& g, int step);
    void PaintStepHeader(juce::Graphics& g, int step);
    void PaintCurrentGlow(juce::Graphics& g, int rightEdge, int step);
    int IndexOf(float value) const;

    int mStepCount;
    Colours mColours;
    std::vector<ParamId> mParamIds;
    std::vector<float> mStepValues;
    std::vector<int> mLinks;
    std::vector<int> mAccents;
    int mTool = 0;
    int mPressedStep = 0;
    float mPressedValue = 0.5f;
    int mHoverStep = -1;
    int mCurrentStep = 0;
    int mLength = 0;
    int mLeftMargin = 0;
    int mGridTop = 0;
    int mHeaderHeight = 0;
    float mStepWidth = 1.0f;
    bool mPressed = false;
    juce::Random mRandom;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
