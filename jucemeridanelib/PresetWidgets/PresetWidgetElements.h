#pragma once
// Adds the preset widgets' elements ("presetloader", "presetmultiloader") to a skin builder;
// they take the builder's preset manager.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddPresetWidgetElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
