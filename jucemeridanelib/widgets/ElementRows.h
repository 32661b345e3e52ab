#pragma once
// The element rows every widget family adds to a skin builder's tables (see the families'
// *Elements.h and WidgetElements.h): a component row whose factory is the static Create of a
// widget class, and an action row whose factory is the static Create of an action class.
// Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// readsOwnChildren: the widget reads its children itself and the builder leaves them alone.
template <typename Widget>
DeclarativeUI::UIBuilder::ComponentElement ComponentRow(bool readsOwnChildren = false)
{
    return {[](XmlNode* node, const std::string& title, DeclarativeUI::UIBuilder& builder)
                -> DeclarativeUI::SmartComponent* { return Widget::Create(node, title, builder); },
            readsOwnChildren};
}

// isLayout: the action arranges the children of the node it sits on.
template <typename Action>
DeclarativeUI::UIBuilder::ActionElement ActionRow(bool isLayout = false)
{
    return {[](XmlNode* node, const std::string& title, DeclarativeUI::UIBuilder& builder) {
                return static_cast<DeclarativeUI::ISmartComponentListener*>(
                    Action::Create(node, title, builder));
            },
            isLayout};
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
