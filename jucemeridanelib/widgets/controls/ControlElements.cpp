/*
 * Fills a builder's element table by pairing each XML element name of the controls with a row for
 * the widget class that serves it. Nothing is built here; the rows are only registered, through
 * AddComponentElement for single controls and AddActionElement for the tabbed groups.
 */
#include "jucemeridanelib/widgets/controls/ControlElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/ElementRows.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/ButtonControlled.h"
#include "jucemeridanelib/widgets/controls/CircularButton.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"
#include "jucemeridanelib/widgets/controls/ComboboxCustom.h"
#include "jucemeridanelib/widgets/controls/DoubleSlider.h"
#include "jucemeridanelib/widgets/controls/HoverableSlider.h"
#include "jucemeridanelib/widgets/controls/ParamLabel.h"
#include "jucemeridanelib/widgets/controls/ParamTextDisplay.h"
#include "jucemeridanelib/widgets/controls/SCList.h"
#include "jucemeridanelib/widgets/controls/Slider.h"
#include "jucemeridanelib/widgets/controls/Spinner.h"
#include "jucemeridanelib/widgets/controls/TabbedGroup.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddControlElements(DeclarativeUI::UIBuilder& builder)
{
    // Several names may share one class: "button" and "icon-button" both get a Button row, so a
    // change to that class reaches both elements.
    builder.AddComponentElement("button", ComponentRow<Button>());
    builder.AddComponentElement("icon-button", ComponentRow<Button>());
    builder.AddComponentElement("buttoncontrolled", ComponentRow<ButtonControlled>());
    builder.AddComponentElement("icon-buttoncontrolled", ComponentRow<ButtonControlled>());
    builder.AddComponentElement("circularbutton", ComponentRow<CircularButton>());
    builder.AddComponentElement("combobox", ComponentRow<Combobox>());
    // Registering this row does not need the panel to exist; ComboboxCustom::Create looks it up
    // when such an element is built.
    builder.AddComponentElement("combobox-custom", ComponentRow<ComboboxCustom>());
    builder.AddComponentElement("textbox", ComponentRow<TextBox>());
    builder.AddComponentElement("data_message_textbox", ComponentRow<TextBox>());
    // The three group names get the same TabbedGroup row, but as actions rather than components,
    // so they must not be moved to AddComponentElement with the rest.
    for (const char* group : {"tabbed_group", "resizable_tabbed_group", "sliding_tabbed_group"})
        builder.AddActionElement(group, ActionRow<TabbedGroup>());
    // Sliders do not hold components: the builder leaves their children alone.
    builder.AddComponentElement("knob", ComponentRow<Slider>(true));
    builder.AddComponentElement("fader", ComponentRow<Slider>(true));
    builder.AddComponentElement("double_knob", ComponentRow<DoubleSlider>(true));
    builder.AddComponentElement("double_fader", ComponentRow<DoubleSlider>(true));
    builder.AddComponentElement("paramtext", ComponentRow<ParamTextDisplay>());
    builder.AddComponentElement("sclist", ComponentRow<SCList>());
    namespace Elements = EditorNames::Elements;
    // These last names come from shared constants, so their spelling is changed there and not
    // here. The hoverable knob passes true like the other sliders.
    builder.AddComponentElement(Elements::kHoverableKnob, ComponentRow<HoverableSlider>(true));
    builder.AddComponentElement(Elements::kParamLabel, ComponentRow<ParamLabel>());
    builder.AddComponentElement(Elements::kSpinner, ComponentRow<Spinner>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
