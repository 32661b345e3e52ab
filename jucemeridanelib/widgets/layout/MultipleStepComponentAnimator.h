#pragma once
// The action "ms-component-animator": on its slot "animate" (direction 1 forward, 0 backward)
// each listed component plays its steps in turn; a step moves and resizes the component from
// one rectangle to another, given as fractions of a root component's size, along an easing
// curve (Easing.h).
//
//   <ms-component-animator title="Slide" component="Editor" param="Jump">
//     <smartcomponent title="Drawer">
//       <step time-ms="200" easing="OutCubic" initial-pos-x="1" final-pos-x="0.6"
//             initial-width="0.4" final-width="0.4" initial-height="1" final-height="1"
//             to-front="1" draw-as-image="1"/>
//     </smartcomponent>
//   </ms-component-animator>
//
// "animate" during a run reverses that run. With the bound parameter above 0 "animate" only
// jumps to the end state. "time-ms" of 0 (or below) is refused with CException (it divides).
// Signal "mscompanim_isrunning" (e_void_int): 1 after every tick of every component, 0 once
// when all runs have ended. The timer (40 ms) runs only while something moves; the moves read
// MotionEnvironment's clock (tests call timerCallback themselves).
//
// Message thread only.

#include "jucemeridanelib/widgets/Motion.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
}  // namespace DeclarativeUI

class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public DeclarativeUI::Slots,
                                      public DeclarativeUI::Signals,
                                      public juce::Timer
{
public:
    static constexpr int kTickMs = 40;

    struct AnimationStep
    {
        juce::Rectangle<float> mInitial;  // fractions of the root's width and height
        juce::Rectangle<float> mFinal;
        float mTime = 0.0f;  // milliseconds
        int mEasing = 0;
        bool mDrawAsImage = true;
        bool mToFront = false;
    };
    struct StepRun
    {
        int mStepIndex = 0;
        int mDirection = 1;
        juce::Rectangle<float> mFrom;  // pixels
        juce::Rectangle<float> mTo;
        float mTime = 0.0f;
        int mEasing = 0;
        std::int64_t mLastTick = 0;
        double mElapsed = 0.0;
        bool mRunning = false;
    };

    MultipleStepComponentAnimator(const std::string& name, DeclarativeUI::SmartComponent* root,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  ParamId paramId);
    ~MultipleStepComponentAnimator() override;

    static MultipleStepComponentAnimator* Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder);

    void AddStep(DeclarativeUI::SmartComponent* component, const AnimationStep& step);
    void Animate(int direction);
    void timerCallback() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // The bound parameter's value, limited to 0..1: above 0 sets the jump mode.
    void UpdateJumpMode(float value);

    void SetMotionEnvironment(MotionEnvironment environment) { mMotion = std::move(environment); }
    bool GetJumpMode() const { return mJumpMode; }
    bool IsRunning() const { return !mRuns.empty(); }

private:
    void StartAnimation(DeclarativeUI::SmartComponent* component, int direction);
    void StartStep(DeclarativeUI::SmartComponent* component, int direction, int currentIndex);
    void AnimateStep(DeclarativeUI::SmartComponent* component, StepRun& run, std::int64_t now);
    void ApplyBounds(DeclarativeUI::SmartComponent& component, juce::Rectangle<int> bounds);

    // The parameter binding, only when the element names a parameter.
    class JumpBinding;

    DeclarativeUI::SmartComponent* mRoot;
    bool mJumpMode = false;
    std::unique_ptr<JumpBinding> mBinding;
    std::map<DeclarativeUI::SmartComponent*, StepRun> mRuns;
    std::map<DeclarativeUI::SmartComponent*, std::vector<AnimationStep>> mSteps;
    MotionEnvironment mMotion;
    DeclarativeUI::SignalVoidInt mIsRunning;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
