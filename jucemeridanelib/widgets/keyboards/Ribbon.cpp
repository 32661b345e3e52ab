/*
 * Turns a horizontal slide into a parameter value around a centre set by the press, and draws a
 * cursor picture while the value moves. The drag only writes the parameter; the view follows
 * through UpdateViewFromModel, so automation and mouse share one drawing path. mGrabX joins the
 * two directions: mouseDrag maps position to value with it and CursorArea maps value back to
 * position. The first write opens the edit gesture and mouseUp closes it. HideCursor ends a
 * showing, from the timer or when the ribbon leaves the screen.
 */
#include "jucemeridanelib/widgets/keyboards/Ribbon.h"

#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

Ribbon::Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               ParamId id)
    : SmartComponent(name), IViewControlled(generator, id, this)
{
}

Ribbon::~Ribbon()
{
    DisconnectIncomingConnections();
    stopTimer();
}

DeclarativeUI::SmartComponent* Ribbon::Create(XmlNode* node, const std::string& name,
                                              DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const std::string path =
        DeclarativeUI::ReplaceStringConstants(RequiredAttribute(node, "image", "Ribbon"),
                                              context.mStringConstants);
    auto ribbon = std::make_unique<Ribbon>(name, context.mParamControllerGenerator, params.mId);
    // With an empty path no picture is loaded: CursorArea then stays empty and nothing is drawn,
    // but slides still write the parameter.
    if (!path.empty() && !ribbon->SetImage(kImage, path, true))
        WIDGET_THROW("Ribbon", "Can't find image " + path + " for ribbon " + name);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *ribbon);
    ribbon->SetShowParamTooltip(false);
    return ribbon.release();
}

int Ribbon::Travel()
{
    const juce::Image* image = GetImageByName(kImage);
    const int cursorWidth = image != nullptr ? image->getWidth() : 0;
    // The floor of 1 keeps mouseDrag from dividing by zero when the cursor is as wide as the
    // ribbon.
    return std::max(getWidth() - cursorWidth, 1);
}

void Ribbon::Write(float value)
{
    IParameterController* controller = GetParameterController(0);
    if (!mGesture)
    {
        // Opened by the first write rather than by mouseDown, so a whole slide is one gesture
        // however many drags it has.
        controller->BeginEdit();
        mGesture = true;
    }
    SetActiveParamsValue(std::clamp(value, 0.0f, 1.0f), true);
}

void Ribbon::UpdateViewFromModel(ParamId)
{
    mShown = true;
    // The timer is armed once and moved on when it fires: restarting it at every change would
    // wake the timer thread at the rate the value moves.
    mLastChangeMs = juce::Time::getMillisecondCounter();
    if (!isTimerRunning())
        startTimer(kHideAfterMs);
    RepaintCursor();
}

void Ribbon::HideCursor()
{
    stopTimer();
    mShown = false;
    // Forgetting the grab point makes later changes from outside draw around the middle of the
    // travel instead of an old press.
    mGrabX = -1;
    RepaintCursor();
}

juce::Rectangle<int> Ribbon::CursorArea()
{
    const juce::Image* image = GetImageByName(kImage);
    if (!mShown || image == nullptr || !image->isValid())
        return {};
    const int a = Travel();
    const float c = mGrabX >= 0 ? static_cast<float>(mGrabX) : static_cast<float>(a) / 2.0f;
    const float v = std::clamp(GetParameterController(0)->GetValue(), 0.0f, 1.0f);
    // Inverse of the formula in mouseDrag. Width 200 and cursor 40 give a = 160; grabbed at 50, a
    // drag to 130 writes (130 - 50 + 160) / 320 = 0.75, and 0.75 * 320 + 50 - 160 puts the
    // cursor's left edge back at 130.
    int x =
        std::min(static_cast<int>(v * 2.0f * static_cast<float>(a) + c - static_cast<float>(a)), a);
    if (x < 1)
        x = 0;
    return {x, 0, image->getWidth(), getHeight()};
}

void Ribbon::RepaintCursor()
{
    const juce::Rectangle<int> area = CursorArea();
    if (area == mCursorArea)
        return;
    // The old area has to be repainted as well, or the previous cursor picture would stay on
    // screen.
    if (!mCursorArea.isEmpty())
        repaint(mCursorArea);
    if (!area.isEmpty())
        repaint(area);
    mCursorArea = area;
}

void Ribbon::timerCallback()
{
    // Unsigned subtraction stays right when the millisecond counter wraps. If the timer fires at
    // 1000 ms and the last change came at 400 ms, since is 600 and the timer is set again for the
    // remaining 400 ms.
    const juce::uint32 since = juce::Time::getMillisecondCounter() - mLastChangeMs;
    if (since + kTimerSlackMs < static_cast<juce::uint32>(kHideAfterMs))
        startTimer(kHideAfterMs - static_cast<int>(since));
    else
        HideCursor();
}

void Ribbon::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (!isShowing() && isTimerRunning())
        HideCursor();
}

void Ribbon::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    if (!isShowing() && isTimerRunning())
        HideCursor();
}

void Ribbon::resized()
{
    SmartComponent::resized();
    // Keeps the remembered area in step with the new size, so the next RepaintCursor compares
    // against where the cursor really is.
    mCursorArea = CursorArea();
}

void Ribbon::PaintComponent(juce::Graphics& g)
{
    const juce::Rectangle<int> area = CursorArea();
    if (area.isEmpty())
        return;
    const juce::Image* image = GetImageByName(kImage);
    g.drawImage(*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                image->getWidth(), image->getHeight());
}

void Ribbon::mouseDown(const juce::MouseEvent& event)
{
    mGrabX = juce::roundToInt(event.position.x);
}

void Ribbon::mouseDrag(const juce::MouseEvent& event)
{
    const float a = static_cast<float>(Travel());
    const float c = mGrabX >= 0 ? static_cast<float>(mGrabX) : a / 2.0f;
    // Positions outside the travel count as its ends; Write clamps the resulting value once more,
    // since an off-centre grab can push it past 0 or 1.
    const float x = std::clamp(event.position.x, 0.0f, a);
    Write((x - c + a) / (2.0f * a));
}

void Ribbon::mouseUp(const juce::MouseEvent&)
{
    // A click without a drag also passes here, giving a complete gesture that writes 0.5.
    Write(0.5f);
    if (!mGesture)
        return;
    mGesture = false;
    GetParameterController(0)->EndEdit();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
