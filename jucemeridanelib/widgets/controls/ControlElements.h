#pragma once
// AddControlElements: the controls' rows in a skin builder's element table: "button" and
// "icon-button" (Button), "buttoncontrolled" and "icon-buttoncontrolled" (ButtonControlled),
// "circularbutton", "combobox", "combobox-custom", "textbox" and "data_message_textbox"
// (TextBox), the tabbed groups ("tabbed_group", "resizable_tabbed_group",
// "sliding_tabbed_group"), "knob" and "fader" (Slider), "double_knob" and "double_fader"
// (DoubleSlider), "paramtext", "sclist", the hoverable knob, "paramlabel" and "spinner".
//
// AddStandardWidgetElements (WidgetElements.h) calls it. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddControlElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
