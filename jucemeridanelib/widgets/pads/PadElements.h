#pragma once
// AddPadElements: the rows of the pads, steps and histograms in a skin builder's element
// table: "histogram", "step-sequencer", "rangeselector", "joystick", "xyparameterpin" and
// "vocalfilter".
//
// AddStandardWidgetElements (WidgetElements.h) calls it. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddPadElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
