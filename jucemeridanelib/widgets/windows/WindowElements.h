#pragma once
// AddWindowElements: the windows' and panels' rows in a skin builder's tables: component
// elements "toplevel" (ATopLevelComponent), "window" (AWindow), "logger_output"
// (LoggerOutputView, which becomes the log's output listener), "statusbar", "aboutpanel" and
// "file_navigator", and the shared component "color_selector" (the editor's one colour
// window: a second element replaces the first).
//
// AddStandardWidgetElements (WidgetElements.h) calls it. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddWindowElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
