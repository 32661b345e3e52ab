/*
 * Registers the pop-up panels, log view, status bar and message display with a skin builder. The
 * component rows are small lambdas that bring factories with different parameters to one
 * signature. The two shared elements return nothing and instead install managers in the builder,
 * and the message one also publishes raw pointers in the builder's context for other widgets to
 * find. Both install a text tooltip manager, so their order in a skin matters.
 */
#include "jucemeridanelib/widgets/MessageElements.h"

#include "jucemeridanelib/widgets/AWindow.h"
#include "jucemeridanelib/widgets/LoggerOutputView.h"
#include "jucemeridanelib/widgets/MessageManager.h"
#include "jucemeridanelib/widgets/ParamTooltipManager.h"
#include "jucemeridanelib/widgets/StatusBar.h"
#include "jucemeridanelib/widgets/TextTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace {

// Here the manager is given a Tooltip of its own to hold through a unique_ptr, whereas
// AddMessageManager gives it a plain pointer to the shared display.
void AddTextTooltip(XmlNode*, UIBuilder& builder)
{
    builder.SetTextTooltipManager(
        std::make_unique<TextTooltipManager>(std::make_unique<Tooltip>()));
}

// The order of steps is fixed: the message manager is installed first, then the context and the
// two tooltip managers that show through it. The node must not be null, since its attributes are
// read directly.
void AddMessageManager(XmlNode* node, UIBuilder& builder)
{
    // The unique_ptr holds the new manager until the builder takes it.
    std::unique_ptr<MessageManager> manager(
        MessageManager::Create(node, MessageManager::kName, builder.GetContext()));
    // Taken before the move below, which empties manager; the later steps still need the address.
    MessageManager* display = manager.get();
    // With parent="main" the name passed on is "main"; without the attribute it is an empty
    // string.
    const XmlAttribute* parent = node->first_attribute("parent");
    // Refused (thrown) while a text tooltip manager exists.
    builder.SetMessageManager(std::move(manager),
                              parent != nullptr ? AttributeValue(*parent) : std::string());
    // Reached only if the builder accepted the manager, so a refusal leaves the context pointer as
    // it was. The context does not own the object.
    builder.GetContext().mMessageManager = display;
    auto paramTooltips = std::make_unique<ParamTooltipManager>(display);
    // The raw pointer must be read before the next line moves the owner away.
    builder.GetContext().mParamTooltipManager = paramTooltips.get();
    builder.SetParamTooltipManager(std::move(paramTooltips));
    // This must stay last: installed before SetMessageManager, it would make that call refuse.
    builder.SetTextTooltipManager(std::make_unique<TextTooltipManager>(display));
}

}  // namespace

void AddMessageElements(UIBuilder& builder)
{
    using Element = UIBuilder::ComponentElement;
    // This factory needs neither the builder nor its context, so the lambda drops that argument.
    builder.AddComponentElement("toplevel", Element{[](XmlNode* node, const std::string& title,
                                                       UIBuilder&) -> SmartComponent* {
                                                        return ATopLevelComponent::Create(node,
                                                                                          title);
                                                    },
                                                    false});
    builder.AddComponentElement("window", Element{[](XmlNode* node, const std::string& title,
                                                     UIBuilder& b) -> SmartComponent* {
                                                      return AWindow::Create(node, title,
                                                                             b.GetContext());
                                                  },
                                                  false});
    builder.AddComponentElement("logger_output", Element{[](XmlNode*, const std::string& title,
                                                            UIBuilder&) -> SmartComponent* {
                                                             // The node is ignored, so the view is built from the
                                                             // title alone and returned as a raw pointer for the
                                                             // caller to take over.
                                                             return new LoggerOutputView(title);
                                                         },
                                                         false});
    // Create takes the context and not the builder, hence a lambda of its own, as for "window".
    builder.AddComponentElement("statusbar", Element{[](XmlNode* node, const std::string& title,
                                                        UIBuilder& b) -> SmartComponent* {
                                                         return StatusBar::Create(node, title,
                                                                                  b.GetContext());
                                                     },
                                                     false});
    builder.AddSharedComponentElement("text_tooltip", AddTextTooltip);
    builder.AddSharedComponentElement("messagemanager", AddMessageManager);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
