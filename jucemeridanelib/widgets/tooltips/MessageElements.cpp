/*
 * Registers two factories with the skin builder and wires the tooltip managers to the display each
 * factory creates. The message manager path gives ownership to the builder, then leaves raw
 * pointers to the message and parameter tooltip managers in the builder's context.
 */
#include "jucemeridanelib/widgets/tooltips/MessageElements.h"

#include "jucemeridanelib/widgets/tooltips/MessageManager.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"
#include "jucemeridanelib/widgets/tooltips/TextTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace {

void AddTextTooltip(XmlNode*, UIBuilder& builder)
{
    builder.SetTextTooltipManager(
        std::make_unique<TextTooltipManager>(std::make_unique<Tooltip>()));
}

void AddMessageManager(XmlNode* node, UIBuilder& builder)
{
    std::unique_ptr<MessageManager> manager(
        MessageManager::Create(node, MessageManager::kName, builder.GetContext()));
    // Taken before the move below empties the unique_ptr; the context and both tooltip managers
    // work through this pointer.
    MessageManager* display = manager.get();
    const XmlAttribute* parent = node->first_attribute("parent");
    // Refused (thrown) while a text tooltip manager exists.
    builder.SetMessageManager(std::move(manager),
                              parent != nullptr ? AttributeValue(*parent) : std::string());
    // Set only after SetMessageManager has returned, so when that call throws, the context keeps
    // its former value and does not point to the refused manager.
    builder.GetContext().mMessageManager = display;
    auto paramTooltips = std::make_unique<ParamTooltipManager>(display);
    builder.GetContext().mParamTooltipManager = paramTooltips.get();
    builder.SetParamTooltipManager(std::move(paramTooltips));
    builder.SetTextTooltipManager(std::make_unique<TextTooltipManager>(display));
}

}  // namespace

void AddMessageElements(UIBuilder& builder)
{
    builder.AddSharedComponentElement("text_tooltip", AddTextTooltip);
    builder.AddSharedComponentElement("messagemanager", AddMessageManager);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
