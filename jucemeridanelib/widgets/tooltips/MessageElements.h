#pragma once
// The rows of the help line and the tooltips, added to a skin builder's tables by
// AddStandardWidgetElements: the shared components "text_tooltip" (a Tooltip bubble and the
// TextTooltipManager that shows in it) and "messagemanager" (the MessageManager, with an
// optional "parent" attribute naming the component it goes into, and the parameter and text
// tooltip managers showing through it; refused after "text_tooltip"; a later "text_tooltip"
// replaces that text tooltip manager).
// Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddMessageElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
