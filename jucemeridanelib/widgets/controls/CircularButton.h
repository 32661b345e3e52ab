#pragma once
// A momentary button that steps a discrete parameter through its items, "step" items per click
// (1 by default, negative steps go back), wrapping round; built for "circularbutton". It looks
// pressed while held and does not follow the parameter otherwise. Each step is one host gesture.
// A parameter without items only logs "Parameter is not discrete for circular button".
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

namespace Meridane {
namespace JuceMeridaneLib {

class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   ParamId paramId, int step);
    ~CircularButton() override;

    // The factory of "circularbutton": the node's own "step" (decimal integer, default 1).
    static CircularButton* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    // Writes the item `step` away from the current one, wrapping round.
    void Step();
    int GetStep() const { return mStep; }

    void UpdateViewFromModel(ParamId) override {}
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void PaintComponent(juce::Graphics& g) override;

private:
    int mStep;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
