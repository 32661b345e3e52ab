#pragma once
// Adds to a skin builder's element table the actions that arrange and move components
// ("layout", "animated-layout", "component-animator", "ms-component-animator", "animation",
// "click_and_drag_selector") and the utility components ("cpumeter", "aboutpanel",
// "file_navigator", "zoomablecomponent", "resizablecornercomponent"), and the shared
// component "color_selector". AddStandardWidgetElements calls it.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddLayoutElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
