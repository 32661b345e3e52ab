#pragma once
// Adds the preset browser's panels to a skin builder's element table: "presetbrowser" and
// "playlistcomponent". Both take the browser controller of the builder's preset manager.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddPresetBrowserPanelElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
