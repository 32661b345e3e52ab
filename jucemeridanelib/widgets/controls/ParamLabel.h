#pragma once
// A read-only label showing one parameter as an integer on a linear scale of its own followed
// by a unit, built for "param-label":
//
//   <param-label title="Osc2Coarse" param="ACCORD_OSC2" min-val="-12" max-val="12" unit="st"
//                x="0" y="0" w="40" h="14"/>
//
// The text is int((max-val - min-val) * value + min-val) (truncated toward zero), a space and
// the unit; a scale may descend (min-val above max-val). It follows every change of the
// parameter and is right from construction on.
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

struct ParamLabelAttributes
{
    std::string mUnit;
    int mMinValue = 0;
    int mMaxValue = 0;
};

class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamLabel(const std::string& name, const ParamLabelAttributes& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, ParamId id);
    ~ParamLabel() override;

    // The factory of "param-label": the parameter attributes (their errors) and the label's;
    // "min-val" and "max-val" are required ("Attribute (min-val) required not defined").
    static ParamLabel* Create(XmlNode* node, const std::string& name,
                              DeclarativeUI::UIBuilder& builder);
    static ParamLabelAttributes GetParamLabelAttribute(XmlNode* node,
                                                       DeclarativeUI::UIBuilder& builder);
    // The text of a normalized value.
    static std::string LabelText(const ParamLabelAttributes& attributes, float value);

    void UpdateViewFromModel(ParamId id) override;

private:
    ParamLabelAttributes mAttributes;
    ParamId mParamId;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
