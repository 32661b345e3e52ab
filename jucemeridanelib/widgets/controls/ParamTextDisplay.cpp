/*
 * Shows a parameter's own display text, taken from its controller. The constructor, Create and
 * every parameter change go through UpdateViewFromModel, which compares the new text with the one
 * shown before it repaints.
 */
#include "jucemeridanelib/widgets/controls/ParamTextDisplay.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

ParamTextDisplay::ParamTextDisplay(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   ParamId id)
    : SmartComponent(name), IViewControlled(generator, id, this)
{
    // UpdateViewFromModel ignores its id and asks controller 0, so the 0 passed here selects
    // nothing.
    UpdateViewFromModel(0);
}

ParamTextDisplay::~ParamTextDisplay()
{
    // Disconnects before the bases are destroyed, so no late change can reach this object.
    DisconnectIncomingConnections();
}

ParamTextDisplay* ParamTextDisplay::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    auto display =
        std::make_unique<ParamTextDisplay>(name, context.mParamControllerGenerator, params.mId);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *display);
    // The constructor read the text before the parameter attributes were applied, so it is read
    // again here.
    display->UpdateViewFromModel(0);
    return display.release();
}

void ParamTextDisplay::UpdateViewFromModel(ParamId)
{
    // A value that changes without changing its text costs nothing.
    std::string text = GetParameterController(0)->GetDisplayText();
    if (text == GetText())
        return;
    SetText(text);
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
