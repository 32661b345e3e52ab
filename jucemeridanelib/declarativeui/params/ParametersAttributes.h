#pragma once
// The parameter attributes of a UI description element: which plug-in parameters a widget (or
// a reserved constant such as "__SKIN__") shows or drives.
//
//   <knob title="Cutoff" param="FILTER_CUTOFF" param-tooltip="1" .../>
//   <vumeter title="Levels" multi-param="OSC_PARAM_IDX_LEVEL" param-idx-min="1" param-idx-max="3"/>
//   <combobox title="Mode"> <multiple_params param="MODE_A" title="A"/> ... </combobox>
//
// "param" names one parameter (a name the context's resolver knows, or a decimal id when the
// names are not strict); "multi-param" a numbered range whose number replaces the text constant
// "PARAM_IDX", from the numeric constants "PARAM_MIN" to "PARAM_MAX" ("param-idx-min" and
// "param-idx-max" set them for this element only); "multiple_params" children one parameter
// each, also inside a "replace" expansion like an array's. Errors are CExceptions that end the
// build; nothing is logged here. Message thread only.
//
// A widget's Create function reads the record, builds its component bound to the parameter it
// shows first, then applies what needs the finished binding (the list, the macro, the tooltip):
//
//   ParametersAttributes params = GetParametersAttributes(node, title, context);
//   auto knob = std::make_unique<Knob>(title, context.mParamControllerGenerator, params.mId);
//   ApplyParameterAttributes(node, title, context, params, *knob);
//   knob->InitMidiAssignables(midiManager, knob.get());
//
// Actions that bind the whole list from the start take BoundIds(params).

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/params/IParameterController.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class IViewControlled;

struct ParametersAttributes
{
    // The name of the last parameter read, after text substitution.
    std::string mName;
    // The parameter the component shows first; kNoParamId for none.
    ParamId mId = kNoParamId;
    // The parameters of "multi-param" and "multiple_params", in order.
    std::vector<ParamId> mIds;
    // The names of the "multi-param" range, then the "title" texts of the "multiple_params"
    // children that have one.
    std::vector<std::string> mTitles;
    // The resolver's internal flag for the last parameter read.
    bool mInternal = false;
    // The element asks for a parameter tooltip ("param-tooltip").
    bool mShowTooltip = true;
};

// One parameter named by `attribute` (the element's "param" or "multi-param", or a
// "multiple_params" child's "param"), with the element's own "internal" and its (or its style's)
// "param-tooltip". Throws "No parameter attribute for node " + title without attribute, and
// "Param id not found " + name for an unknown name when the context's names are strict.
ParametersAttributes GetParamAttribute(const XmlNode* element, const std::string& title,
                                       const XmlAttribute* attribute,
                                       const UIBuilderContext& context);

// Every parameter attribute of the element. "param" never adds to the list: with "param" and a
// list, the id is the parameter shown first and the list the one bound. Throws the errors of GetParamAttribute, of the
// "multi-param" constants and "No parameter passed to component: " + title when the element
// names no parameter at all.
ParametersAttributes GetParametersAttributes(XmlNode* element, const std::string& title,
                                             const UIBuilderContext& context);

// The ids a component binds: the list when there is one, else the one parameter.
std::vector<ParamId> BoundIds(const ParametersAttributes& record);

// The last step of a widget's Create, on the finished binding: rebinds it to the record's list
// when there is one (SetParamIds, which keeps showing the parameter the binding showed first
// when listed); "macro-param-id" (on the element itself, the name as written) binds the macro
// parameter; "param-tooltip-name" (element or style, text constants substituted) becomes the
// tooltip name.
void ApplyParameterAttributes(const XmlNode* element, const std::string& title,
                              const UIBuilderContext& context, const ParametersAttributes& record,
                              IViewControlled& binding);

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
