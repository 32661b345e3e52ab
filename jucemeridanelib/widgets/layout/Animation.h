#pragma once
// The action "animation": frames of pictures drawn over a component, a fade of its alpha, or
// both, played when the component is shown or hidden ("show", "hide") or when a button is
// switched on or off ("on", "off").
//
//   <animation title="FadeIn" component="Panel" type="show" time-ms="300" nb-step="7"
//              alpha-fading="1" easing="OutQuad" img-path="__SKIN__/fold_" reverse="0"
//              draw-as-image="0"/>
//
// Frame i (1 .. "nb-step") of "img-path" is the file img-path + i + ".png"; frame k (from 0) is
// drawn k x time-ms / (nb-step - 1) after the start. "alpha-fading" fades from 0 to 1 for "show"
// and from 1 to 0 otherwise ("alpha-begin", "alpha-end" replace either end); the easing curve
// (Easing.h) applies to the alpha. A hiding animation keeps the component on screen until its
// last frame and hides it then; a second hide meanwhile is vetoed. The first visibility change
// (set while the description is built) is never animated. "nb-step" below 2 is refused with
// CException (it would divide by zero).
//
// Signals "AnimationStarted" and "AnimationEnded" (e_void_void). The timer runs only while
// frames play; tests call timerCallback themselves.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <juce_events/juce_events.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

struct AnimationAttributes
{
    int mTimeMs = 0;
    int mFrameCount = 0;
    std::string mType;
    std::string mImagePath;
    bool mReverse = false;
    bool mAlphaFading = false;
    bool mDrawAsImage = false;
    float mAlphaBegin = -1.0f;
    float mAlphaEnd = -1.0f;
    int mEasing = 0;
};

class Animation : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  public juce::Timer
{
public:
    Animation(const std::string& name, DeclarativeUI::SmartComponent* component,
              const AnimationAttributes& attributes);
    ~Animation() override;

    // The element's "component" is looked up by the builder; throws CException on description
    // errors.
    static Animation* Create(XmlNode* node, const std::string& name,
                             DeclarativeUI::UIBuilder& builder);
    static AnimationAttributes GetAnimationAttributes(XmlNode* node,
                                                      DeclarativeUI::UIBuilderContext& context);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentToggled(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component,
                                            bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // One frame, or the end after the last one.
    void timerCallback() override;

    int GetFrame() const { return mFrame; }

    // While disabled (the show-animation preference off) the component's showing and hiding take
    // effect at once and toggles play nothing; disabling during a run ends it at its last state.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }
    // The key of frame i (from 0) in the component's images.
    std::string FrameImageName(int index) const;

private:
    void Play();
    bool IsFading() const;

    DeclarativeUI::SmartComponent* mComponent;
    AnimationAttributes mAttributes;
    bool mEnabled = true;
    bool mSeenFirstChange = false;
    int mFrame = -1;
    bool mWantedVisibility = true;
    DeclarativeUI::SignalVoidVoid mAnimationStarted;
    DeclarativeUI::SignalVoidVoid mAnimationEnded;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
