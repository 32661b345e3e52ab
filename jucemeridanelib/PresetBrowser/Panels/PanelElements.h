#pragma once
// Adds the preset browser's panels to a skin builder's element table: "presetbrowser",
// "playlistcomponent" and "browser_toolbar_preset". They work with the builder's preset manager
// and its browser controller.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddPresetBrowserPanelElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
