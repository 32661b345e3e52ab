/*
 * Turns the changes of one bound parameter into the life of a child progress bar.
 * UpdateViewFromModel copies the value into mProgress, which the bar reads by reference, then
 * starts a new bar, lets the current one follow, or arms the hide timer. Showing and hiding both
 * stop that timer first, so an old delay cannot remove a newer bar.
 */
#include "jucemeridanelib/widgets/windows/StatusBar.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

StatusBar::StatusBar(const std::string& name,
                     DeclarativeUI::IParameterControllerGenerator* generator, ParamId id)
    : SmartComponent(name), IViewControlled(generator, id, this)
{
}

StatusBar::~StatusBar()
{
    // The binding's slots go before the binding.
    DisconnectIncomingConnections();
    HideProgressBar();
}

StatusBar* StatusBar::Create(XmlNode* node, const std::string& name,
                             const DeclarativeUI::UIBuilderContext& context)
{
    const DeclarativeUI::ParametersAttributes record =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    // Held by the unique_ptr until the end, so an exception while the attributes are applied frees
    // the bar.
    auto bar = std::make_unique<StatusBar>(name, context.mParamControllerGenerator, record.mId);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, record, *bar);
    RecordParameterTooltip(context, record, *bar, *bar);
    return bar.release();
}

void StatusBar::ShowProgressBar(double& progress, bool noText, const juce::String& text)
{
    HideProgressBar();
    // The bar keeps a reference to progress, so the caller's variable must outlive it.
    mProgressBar = std::make_unique<juce::ProgressBar>(progress);
    if (!noText)
        mProgressBar->setTextToDisplay(text);
    mProgressBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    addAndMakeVisible(mProgressBar.get());
}

void StatusBar::HideProgressBar()
{
    // Stopped even when there is no bar. This also makes the repeating JUCE timer fire only once
    // per delay.
    stopTimer();
    if (mProgressBar == nullptr)
        return;
    removeChildComponent(mProgressBar.get());
    mProgressBar.reset();
}

void StatusBar::HideProgressBarAfter(int delayMs)
{
    repaint();
    startTimer(delayMs);
}

void StatusBar::timerCallback()
{
    HideProgressBar();
}

void StatusBar::PaintComponent(juce::Graphics& g)
{
    PaintBackground(g, false, kNoColour);
}

void StatusBar::UpdateViewFromModel(ParamId)
{
    IParameterController* controller = GetParameterController(0);
    if (controller == nullptr)
        return;
    mProgress = static_cast<double>(controller->GetValue());
    const std::string text = controller->GetDataValueAsString();
    // The text goes to the bar that exists now. At value 0 that bar is replaced just below, and
    // the new one shows the percentage until a later update brings text.
    if (!text.empty() && mProgressBar != nullptr)
        mProgressBar->setTextToDisplay(juce::String::fromUTF8(text.c_str()));
    // Each update at 0 builds a new bar, and each one at 1 restarts the full delay.
    if (mProgress <= 0.0)
        ShowProgressBar(mProgress, true);
    else if (mProgress >= 1.0)
        HideProgressBarAfter(kHideAfterMs);
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
