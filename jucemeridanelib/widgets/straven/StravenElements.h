#pragma once
// AddStravenWidgetElements: adds the additive-synthesis page's widgets to a skin builder's
// element table ("timesliceline", "timesliceselector",
// "partialselector", "kbdrangeselector", "kbdruler",
// "AdditiveWaveformDisplay", "3dwavedisplay").
//
// Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

void AddStravenWidgetElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
