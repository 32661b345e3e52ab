/*
 * Builds a strip bound to one parameter: Create reads the attributes, constructs the bar with the
 * parameter id, applies the attributes and records the tooltip, and later parameter changes ask
 * for a repaint.
 */
#include "jucemeridanelib/widgets/StatusBar.h"

#include "jucemeridanelib/widgets/ParamTooltipManager.h"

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

// Bases are destroyed in reverse order, IViewControlled first, so disconnecting has to happen in
// this body, while both still exist.
StatusBar::~StatusBar()
{
    // The binding's slots go before the binding.
    DisconnectIncomingConnections();
}

StatusBar* StatusBar::Create(XmlNode* node, const std::string& name,
                             const DeclarativeUI::UIBuilderContext& context)
{
    // Read before construction because the constructor needs the parameter id.
    const DeclarativeUI::ParametersAttributes record =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    // Held by unique_ptr so that an exception in the next two calls frees the bar.
    auto bar = std::make_unique<StatusBar>(name, context.mParamControllerGenerator, record.mId);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, record, *bar);
    RecordParameterTooltip(context, record, *bar, *bar);
    // Ownership passes to the caller.
    return bar.release();
}

void StatusBar::PaintComponent(juce::Graphics& g)
{
    PaintBackground(g, false, kNoColour);
}

void StatusBar::UpdateViewFromModel(ParamId)
{
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
