/*
 * Plays a run of frames, as a fade, a picture sequence or both, when a component is shown, hidden
 * or toggled. Create checks the description and the constructor hooks the object to the component
 * as a listener. The listener callbacks then set mFrame to 0 and call timerCallback, which draws a
 * frame, counts up and finishes the run once mFrame reaches the frame count. mFrame is negative
 * after a finished run, and mWantedVisibility tells that finish whether to hide the component.
 * mComponent becomes null when the component is deleted, so later code must test it.
 */
#include "jucemeridanelib/widgets/layout/Animation.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/layout/Easing.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::UIBuilderContext;

namespace {

std::string Required(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name);
    return AttributeValue(*attribute);
}

std::string FramePath(const std::string& imagePath, int number)
{
    // Numbers are not padded: "open" and 3 give "open3.png".
    return imagePath + std::to_string(number) + ".png";
}

}  // namespace

AnimationAttributes Animation::GetAnimationAttributes(XmlNode* node, UIBuilderContext& context)
{
    const std::string element(node->name(), node->name_size());
    AnimationAttributes attributes;
    attributes.mTimeMs = std::stoi(Required(node, "time-ms"));
    attributes.mFrameCount = std::stoi(Required(node, "nb-step"));
    attributes.mType = Required(node, "type");
    // The frame interval and the fade divide by the frame count minus one.
    if (attributes.mFrameCount < 2)
        THROW_CEXCEPTION("Animation: \"nb-step\" must be at least 2, not " +
                         std::to_string(attributes.mFrameCount));
    if (const XmlAttribute* path = node->first_attribute("img-path"))
    {
        attributes.mImagePath =
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*path), context.mStringConstants);
        auto* images = CSingleton<MeridaneImageManager>::GetInstance();
        // Loading the whole sequence here makes a missing picture fail the creation rather than a
        // later run.
        for (int i = 1; i <= attributes.mFrameCount; ++i)
        {
            std::string found;
            const std::string file = FramePath(attributes.mImagePath, i);
            if (!images->LoadImage(file, found, false, false))
                THROW_CEXCEPTION("Can't find image " + file + " for animation. ");
        }
    }
    auto flag = [&](const char* name) {
        const XmlAttribute* attribute = node->first_attribute(name);
        return attribute != nullptr && GetBoolAttribute(attribute, element);
    };
    attributes.mReverse = flag("reverse");
    attributes.mAlphaFading = flag("alpha-fading");
    attributes.mDrawAsImage = flag("draw-as-image");
    if (attributes.mAlphaFading)
    {
        const bool show = attributes.mType == "show";
        attributes.mAlphaBegin = show ? 0.0f : 1.0f;
        attributes.mAlphaEnd = show ? 1.0f : 0.0f;
    }
    // Explicit values come last and replace the fading defaults. IsFading looks at the two alphas
    // alone, so giving both as 0 or more turns the fade on even without "alpha-fading".
    if (const XmlAttribute* begin = node->first_attribute("alpha-begin"))
        attributes.mAlphaBegin = std::stof(AttributeValue(*begin));
    if (const XmlAttribute* end = node->first_attribute("alpha-end"))
        attributes.mAlphaEnd = std::stof(AttributeValue(*end));
    if (const XmlAttribute* easing = node->first_attribute("easing"))
        attributes.mEasing = GetEasingType(AttributeValue(*easing));
    return attributes;
}

Animation* Animation::Create(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    const std::string element(node->name(), node->name_size());
    SmartComponent* component =
        builder.GetComponentFromAttribute(node->first_attribute("component"), "component", element,
                                          true);
    const AnimationAttributes attributes = GetAnimationAttributes(node, builder.GetContext());
    if (attributes.mType == "on" || attributes.mType == "off")
    {
        // These two types start from onSmartComponentToggled, which reads a Button's toggle state.
        if (dynamic_cast<Button*>(component) == nullptr)
            THROW_CEXCEPTION(component->GetComponentName() +
                             " should be a button to have access to type on or off");
    }
    else if (attributes.mType != "show" && attributes.mType != "hide")
        THROW_CEXCEPTION("Type not known for animation " + name + ". Enabled are show or hide");
    return new Animation(name, component, attributes);
}

Animation::Animation(const std::string& name, SmartComponent* component,
                     const AnimationAttributes& attributes)
    : ISmartComponentListener(name), mComponent(component), mAttributes(attributes)
{
    mComponent->AddListener(this);
    if (!mAttributes.mImagePath.empty())
        for (int i = 1; i <= mAttributes.mFrameCount; ++i)
        {
            // Images are named from 0 and files numbered from 1. Reversed with 10 frames, frame 0
            // takes file 10 and frame 9 takes file 1.
            const int file = mAttributes.mReverse ? mAttributes.mFrameCount + 1 - i : i;
            mComponent->SetImage(FrameImageName(i - 1), FramePath(mAttributes.mImagePath, file),
                                 true);
        }
    RegisterSignal("AnimationStarted", DeclarativeUI::e_void_void, &mAnimationStarted);
    RegisterSignal("AnimationEnded", DeclarativeUI::e_void_void, &mAnimationEnded);
}

Animation::~Animation()
{
    stopTimer();
    // A deleted component has already cleared the pointer, so it is not called again here.
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

std::string Animation::FrameImageName(int index) const
{
    // The listener's name is part of the key, so animations with different names can keep their
    // frames on one component.
    return GetListenerName() + "img-path" + std::to_string(index);
}

bool Animation::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    // The first change sets the starting state and passes without a run.
    if (!mSeenFirstChange)
    {
        mSeenFirstChange = true;
        mWantedVisibility = visible;
        return true;
    }
    if (!mEnabled)
    {
        mWantedVisibility = visible;
        // An earlier fade may have left the component transparent, so showing it without a run
        // restores full opacity.
        if (visible && IsFading())
            component->setAlpha(1.0f);
        return true;
    }
    if (visible == mWantedVisibility)
        return false;
    mAnimationStarted();
    mWantedVisibility = visible;
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, "I'm visible ", visible ? 1 : 0,
                                         " :", component->GetComponentName(), " for animation ",
                                         GetListenerName());
    mFrame = 0;
    stopTimer();
    const std::string& type = mAttributes.mType;
    if (visible)
    {
        // A fade-in can be seen only on a component that is already visible, so JUCE's flag is set
        // before the first frame. The qualified call passes by an override in SmartComponent.
        component->juce::Component::setVisible(true);
        if (type == "show")
        {
            Play();
            return false;
        }
        return type == "hide";
    }
    if (type == "hide")
    {
        // The component stays visible while the frames run; timerCallback hides it at the end.
        Play();
        return false;
    }
    return true;
}

bool Animation::IsFading() const
{
    return mAttributes.mAlphaBegin >= 0.0f && mAttributes.mAlphaEnd >= 0.0f;
}

void Animation::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (enabled || mFrame < 0 || mComponent == nullptr)
        return;
    // Jump to the end of the run under way: a shown component ends opaque, a hidden one hidden.
    if (IsFading())
        mComponent->setAlpha(mWantedVisibility ? 1.0f : 0.0f);
    // A frame number equal to the count sends timerCallback straight to its finishing branch,
    // which also emits "AnimationEnded".
    mFrame = mAttributes.mFrameCount;
    timerCallback();
}

void Animation::Play()
{
    if (mAttributes.mDrawAsImage)
        mComponent->SetDrawAsImage(true);
    // Called directly, so frame 0 appears without waiting for an interval; the call also starts
    // the timer.
    timerCallback();
}

void Animation::onSmartComponentToggled(SmartComponent* component)
{
    const auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    if (!mEnabled)
        return;
    const bool on = button->GetToggleState();
    if ((on && mAttributes.mType == "on") || (!on && mAttributes.mType == "off"))
    {
        mFrame = 0;
        stopTimer();
        timerCallback();
    }
}

void Animation::onSmartComponentDeleted(SmartComponent*)
{
    stopTimer();
    mComponent = nullptr;
}

void Animation::timerCallback()
{
    if (mComponent == nullptr || mFrame < 0)
        return;
    const int frames = mAttributes.mFrameCount;
    if (mFrame >= frames)
    {
        mFrame = -1;
        if (mAttributes.mDrawAsImage)
            mComponent->SetDrawAsImage(false);
        stopTimer();
        if (!mWantedVisibility)
            mComponent->juce::Component::setVisible(false);
        mComponent->ReleaseBufferImage();
        mComponent->repaint();
        // Emitted last, with mFrame already negative and the timer stopped, so a run started by a
        // connected slot is not undone here.
        mAnimationEnded();
        return;
    }
    if (IsFading())
    {
        // Runs from 0 on the first frame to 1 on the last. With 5 frames in 400 ms, t is 0, 0.25,
        // 0.5, 0.75 and 1 at intervals of 400 / 4 = 100 ms, and the tick after the fifth frame
        // finishes the run.
        const float t = static_cast<float>(mFrame) / static_cast<float>(frames - 1);
        mComponent->setAlpha(
            Ease(mAttributes.mEasing,
                 t * (mAttributes.mAlphaEnd - mAttributes.mAlphaBegin) + mAttributes.mAlphaBegin));
    }
    if (!mAttributes.mImagePath.empty() && !mAttributes.mDrawAsImage)
    {
        // Without a picture under this name the buffer is left as it was, and the frame still
        // counts.
        if (juce::Image* image = mComponent->GetImageByName(FrameImageName(mFrame)))
        {
            juce::Graphics& g = mComponent->GetBufferGraphics();
            g.drawImage(*image, 0, 0, mComponent->getWidth(), mComponent->getHeight(), 0, 0,
                        image->getWidth(), image->getHeight());
        }
    }
    mComponent->repaint();
    ++mFrame;
    if (!isTimerRunning())
        startTimer(mAttributes.mTimeMs / (frames - 1));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
