#pragma once
// Adds to a skin builder's element table the actions that arrange and move components
// ("layout", "animated-layout", "component-animator", "ms-component-animator", "animation",
// "click_and_drag_selector", "component-flasher") and the zoomable and resizable-corner
// components ("zoomablecomponent", "resizablecornercomponent"). AddStandardWidgetElements calls
// it. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddLayoutElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
