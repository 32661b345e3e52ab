#pragma once
// A read-only text showing the display text of one parameter, built for "paramtext":
//
//   <paramtext title="CutoffValue" param="FILTER_CUTOFF" font-size="FONT_SMALL" x="0" y="40"
//              w="64" h="16"/>
//
// The text follows every change of the parameter and is shown from construction on.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class ParamTextDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamTextDisplay(const std::string& name,
                     DeclarativeUI::IParameterControllerGenerator* generator, ParamId id);
    ~ParamTextDisplay() override;

    // The factory of "paramtext": the parameter attributes (their errors).
    static ParamTextDisplay* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    void UpdateViewFromModel(ParamId id) override;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
