#pragma once
// What the browser's panels share: the preset manager their skin builder was given (the panels
// cannot work without its browser controller), and the one-button message dialog.
//
// Message thread only.

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class IPresetManager;
class PresetBrowserController;

// The builder's preset manager; std::runtime_error "The preset Browser Controller hasn't been
// created yet" without one.
IPresetManager& RequirePresetManager(DeclarativeUI::UIBuilder& builder);
// The builder's preset manager's browser controller. A manager that has none (its library was
// never set up) gets one over no library, logged: the editor opens, the browser stays empty.
PresetBrowserController& RequireBrowserController(DeclarativeUI::UIBuilder& builder);

// A modal message with one "Ok" button (an ErrorMessageDialog), through the UI's dialog runner.
void ShowMessageDialog(const std::string& title, const std::string& text);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
