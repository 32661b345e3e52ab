#pragma once
// Adds the preset browser's panels to a skin builder's element table: "presetbrowser",
// "playlistcomponent", "browser_toolbar_preset", "preset-save-popup", "browsercombobox",
// "droppresetcomponent" and "preset-viewer", with the dialogs they ask through ("dialog",
// "okcanceldialog"). They work with the builder's preset manager and its browser controller.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddPresetBrowserPanelElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
