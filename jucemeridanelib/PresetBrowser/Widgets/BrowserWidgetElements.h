#pragma once
// Adds the preset browser widgets' elements to a skin builder: "presetbrowserresultlist",
// "presetbrowserresultlistheader", "presetbrowserresultlistfooter", "smartfilledcomponent",
// "filtercharacteristicsholder", "editablesmartfilledcomponent" and "smartsearchbar".

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddPresetBrowserWidgetElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
