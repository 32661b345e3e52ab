#pragma once
// AddKeyboardElements: the keyboards' rows in a skin builder's element table: "keyboard",
// "soft-keyboard", "eight-positions-keyboard" and "ribbon".
//
// AddStandardWidgetElements (WidgetElements.h) calls it. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddKeyboardElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
