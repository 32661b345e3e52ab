#pragma once
// The element rows of the standard widgets, added to a skin builder's element table before it
// builds: "button" and "icon-button" (Button), "velisk-wavedrawer" (VeliskWaveDrawer).
//
// The plug-in's builder calls AddStandardWidgetElements once on every builder it creates; a
// test builder calls it the same way. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddStandardWidgetElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
