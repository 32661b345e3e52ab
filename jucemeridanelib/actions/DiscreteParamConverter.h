#pragma once
// The "discrete_param_converter" action: follows one discrete parameter and, at every refresh,
// emits the text, colour text, integer, or text and integer that its description gives the
// parameter's current item.
//
//   <discrete_param_converter title="ModeText" param="MODE" type="string">
//     <child string="Poly"/> <child string="Mono"/> <child string="Legato"/>
//   </discrete_param_converter>
//   <connect src="ModeText" signal="StringChanged" dest="ModeLabel" slot="SetText"/>
//
// Types and signals: "string" -> "StringChanged"(text), "color" -> "ColorChanged"(colour text,
// UI constants substituted), "int" -> "IntChanged"(int; the item index when there are no
// children), "string_int" -> "StringIntChanged"(text, int). There is one child per item; item
// k of n is read from the value v as min(int(v*n), n-1). Build errors are CExceptions.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class DiscreteParamConverter : public DeclarativeUI::IViewControlled,
                               public DeclarativeUI::Signals,
                               public DeclarativeUI::ISmartComponentListener
{
public:
    enum ConverterType
    {
        kString = 0,
        kColor = 1,
        kInt = 2,
        kStringInt = 3,
    };

    struct DiscreteValue
    {
        std::string mText;
        std::string mColour;
        int mInt = 0;
    };

    static DiscreteParamConverter* Create(XmlNode* node, const std::string& name,
                                          DeclarativeUI::UIBuilder& builder);

    DiscreteParamConverter(const std::string& name,
                           DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId,
                           ConverterType type, std::vector<DiscreteValue> values);

    void UpdateViewFromModel(ParamId paramId) override;
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }

private:
    ConverterType mType;
    std::vector<DiscreteValue> mValues;
    DeclarativeUI::SignalVoidStringInt mStringIntChanged;
    DeclarativeUI::SignalVoidString mStringChanged;
    DeclarativeUI::SignalVoidString mColorChanged;
    DeclarativeUI::SignalVoidInt mIntChanged;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
