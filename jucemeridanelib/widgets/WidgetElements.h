#pragma once
// The element rows of the standard widgets, added to a skin builder's element table before it
// builds: "button" and "icon-button" (Button), "buttoncontrolled" and "icon-buttoncontrolled"
// (ButtonControlled), "circularbutton" (CircularButton), "knob" and "fader" (Slider),
// "double_knob" and "double_fader" (DoubleSlider), "velisk-wavedrawer" (VeliskWaveDrawer),
// and the panels, log view and messages (MessageElements.h).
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
