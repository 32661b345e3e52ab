/*
 * Shows one parameter as a whole number with a unit. Create reads the scale from the markup and
 * builds the label, whose constructor fills in the text at once. Each later update goes through
 * UpdateViewFromModel, which formats the value with LabelText and repaints only if the text
 * differs.
 */
#include "jucemeridanelib/widgets/controls/ParamLabel.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kClassName[] = "ParamLabel";
}

ParamLabel::ParamLabel(const std::string& name, const ParamLabelAttributes& attributes,
                       DeclarativeUI::IParameterControllerGenerator* generator, ParamId id)
    : SmartComponent(name),
      IViewControlled(generator, id, this),
      mAttributes(attributes),
      mParamId(id)
{
    // Runs last because it needs mAttributes and mParamId. A virtual call made in a constructor
    // reaches this class's own version.
    UpdateViewFromModel(id);
}

ParamLabel::~ParamLabel()
{
    // Cut here, while the members still exist, so that no parameter change can call into a label
    // that is partly destroyed.
    DisconnectIncomingConnections();
}

ParamLabelAttributes ParamLabel::GetParamLabelAttribute(XmlNode* node,
                                                        DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::ParamLabel;
    const EditorAttributes attributes(node, EditorNames::Elements::kParamLabel, builder);
    ParamLabelAttributes read;
    read.mUnit = DeclarativeUI::ReplaceStringConstants(attributes.Text(Names::kUnit, ""),
                                                       attributes.Context().mStringConstants);
    // Checked before reading, since Int would quietly give 0 for a missing limit. If both are
    // missing, the error names min-val.
    for (const char* required : {Names::kMinVal, Names::kMaxVal})
        if (attributes.Find(required) == nullptr)
            WIDGET_THROW(kClassName,
                         std::string("Attribute (") + required + ") required not defined");
    read.mMinValue = attributes.Int(Names::kMinVal, 0);
    read.mMaxValue = attributes.Int(Names::kMaxVal, 0);
    return read;
}

ParamLabel* ParamLabel::Create(XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const ParamLabelAttributes attributes = GetParamLabelAttribute(node, builder);
    auto label = std::make_unique<ParamLabel>(name, attributes, context.mParamControllerGenerator,
                                              params.mId);
    ApplyTooltipName(node, context, *label);
    RecordParameterTooltip(context, params, *label, *label);
    return label.release();
}

std::string ParamLabel::LabelText(const ParamLabelAttributes& attributes, float value)
{
    // For -12 to 12, a value of 0.25 gives 24 * 0.25 - 12 = -6, and 0.3 gives -4.8, which the cast
    // turns into -4. A descending scale works too: 10 to 0 at 0.25 gives 7.5, shown as 7. An empty
    // unit still leaves the space after the number.
    const float scaled = static_cast<float>(attributes.mMaxValue - attributes.mMinValue) * value +
                         static_cast<float>(attributes.mMinValue);
    return std::to_string(static_cast<int>(scaled)) + " " + attributes.mUnit;
}

void ParamLabel::UpdateViewFromModel(ParamId)
{
    const std::string text = LabelText(mAttributes, GetParamNormalizedValue(mParamId));
    // Many values share a text: on the -12 to 12 scale, 0.5 and 0.52 both give 0, so moving
    // between them needs no repaint.
    if (text == GetText())
        return;
    SetText(text);
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
