#pragma once
// The status bar, built for the element "statusbar": a strip bound to one parameter, whose
// normalised value is the progress of a long operation.
//
//   <statusbar title="Progress" param="UPDATE_PROGRESS" x="8" y="776" w="200" h="12"
//              bg-color="FF181B20"/>
//
// It reads the parameter attributes as every parameter widget does (and records itself for
// parameter tooltips) and paints its background only. The progress bar that follows the
// parameter is not part of it yet: a change of the parameter repaints the strip.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class StatusBar : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    StatusBar(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              ParamId id);
    ~StatusBar() override;

    // The factory of "statusbar": the parameter attributes (errors as for every parameter
    // widget); it reads no attribute of its own.
    static StatusBar* Create(XmlNode* node, const std::string& name,
                             const DeclarativeUI::UIBuilderContext& context);

    void PaintComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(ParamId id) override;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
