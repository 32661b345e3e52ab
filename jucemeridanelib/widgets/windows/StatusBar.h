#pragma once
// The status bar, built for the element "statusbar": a strip bound to one parameter, whose
// normalised value is the progress of a long operation.
//
//   <statusbar title="Progress" param="UPDATE_PROGRESS" x="8" y="776" w="200" h="12"
//              bg-color="FF181B20"/>
//
// It reads the parameter attributes as every parameter widget does (and records itself for
// parameter tooltips) and paints its background only. A value of 0 starts a fresh progress bar
// (a JUCE ProgressBar child showing the percentage), which then follows the value; the
// parameter's data text, when it has one, is shown on the bar instead. A value of 1 removes the
// bar one second later; a later 0 starts a new one.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class StatusBar : public DeclarativeUI::SmartComponent,
                  public DeclarativeUI::IViewControlled,
                  private juce::Timer
{
public:
    static constexpr int kHideAfterMs = 1000;

    StatusBar(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              ParamId id);
    ~StatusBar() override;

    // The factory of "statusbar": the parameter attributes (errors as for every parameter
    // widget); it reads no attribute of its own.
    static StatusBar* Create(XmlNode* node, const std::string& name,
                             const DeclarativeUI::UIBuilderContext& context);

    // A fresh bar over `progress` (any previous one goes, its hide timer stopped), placed at
    // (0, 1, width - 1, height - 2); it shows `text`, or the percentage when `noText`.
    void ShowProgressBar(double& progress, bool noText, const juce::String& text);
    void ShowProgressBar(double& progress, const juce::String& text)
    {
        ShowProgressBar(progress, false, text);
    }
    void ShowProgressBar(double& progress, bool noText) { ShowProgressBar(progress, noText, {}); }
    // Stops the hide timer and removes the bar, when there is one.
    void HideProgressBar();
    // Repaints, then (re)starts the hide timer with that delay.
    void HideProgressBarAfter(int delayMs);

    // The current bar, or null.
    juce::ProgressBar* GetProgressBar() const { return mProgressBar.get(); }
    double GetProgress() const { return mProgress; }
    bool IsHideTimerRunning() const { return isTimerRunning(); }

    void UpdateAfterChildrenLoading() override {}
    void PaintComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(ParamId id) override;

private:
    void timerCallback() override;

    double mProgress = 0.0;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
