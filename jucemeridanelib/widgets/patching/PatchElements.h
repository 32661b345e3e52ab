#pragma once
// AddPatchWidgetElements: adds the patch panel's and the slot containers' elements to a skin
// builder's element table ("cablemanager", "cableinput", "cableoutput", "effect-pedals",
// "stomps", "stomp-cable", "modulemanager", "instrument-viewer").
//
// Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

void AddPatchWidgetElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
