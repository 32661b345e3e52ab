#pragma once
// The rows of the pop-up panels, the log view and the messages, added to a skin builder's tables
// by AddStandardWidgetElements:
// - component elements "toplevel" (ATopLevelComponent), "window" (AWindow), "logger_output"
//   (LoggerOutputView, which becomes the log's output listener) and "statusbar" (StatusBar);
// - shared components "text_tooltip" (a Tooltip bubble and the TextTooltipManager that shows in
//   it) and "messagemanager" (the MessageManager, with an optional "parent" attribute naming the
//   component it goes into, and the parameter and text tooltip managers showing through it;
//   refused after "text_tooltip"; a later "text_tooltip" replaces that text tooltip manager).
// Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddMessageElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
