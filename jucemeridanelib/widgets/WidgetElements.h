#pragma once
// The element rows of every widget family, added to a skin builder's element table before it
// builds: the controls (controls/ControlElements.h), keyboards, meters and displays, windows
// and panels, the help line and tooltips, MIDI learn, layout and animation, the envelope and
// curve editors, the pads and steps, the additive page's widgets and the patching widgets, each
// family's rows in its own folder.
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
