#include "jucemeridanelib/widgets/WidgetElements.h"

#include "jucemeridanelib/widgets/straven/StravenElements.h"

#include "jucemeridanelib/widgets/Button.h"
#include "jucemeridanelib/widgets/ButtonControlled.h"
#include "jucemeridanelib/widgets/CircularButton.h"
#include "jucemeridanelib/widgets/Combobox.h"
#include "jucemeridanelib/widgets/ComboboxCustom.h"
#include "jucemeridanelib/widgets/DoubleSlider.h"
#include "jucemeridanelib/widgets/EditorElements.h"
#include "jucemeridanelib/widgets/EightPositionsKeyboard.h"
#include "jucemeridanelib/widgets/Keyboard.h"
#include "jucemeridanelib/widgets/LayoutElements.h"
#include "jucemeridanelib/widgets/MessageElements.h"
#include "jucemeridanelib/widgets/MidiLearnElements.h"
#include "jucemeridanelib/widgets/ParamTextDisplay.h"
#include "jucemeridanelib/widgets/PatchElements.h"
#include "jucemeridanelib/widgets/Ribbon.h"
#include "jucemeridanelib/widgets/SCList.h"
#include "jucemeridanelib/widgets/Slider.h"
#include "jucemeridanelib/widgets/SoftKeyboard.h"
#include "jucemeridanelib/widgets/TabbedGroup.h"
#include "jucemeridanelib/widgets/TextBox.h"
#include "jucemeridanelib/widgets/VeliskWaveDrawer.h"
#include "jucemeridanelib/widgets/VuMeter.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

// A row whose factory is the static Create of a widget class.
template <typename Widget>
UIBuilder::ComponentElement Row(bool readsOwnChildren)
{
    return {[](XmlNode* node, const std::string& title, UIBuilder& builder) -> SmartComponent* {
                return Widget::Create(node, title, builder);
            },
            readsOwnChildren};
}

}  // namespace

void AddStandardWidgetElements(UIBuilder& builder)
{
    builder.AddComponentElement("button", Row<Button>(false));
    builder.AddComponentElement("icon-button", Row<Button>(false));
    builder.AddComponentElement("buttoncontrolled", Row<ButtonControlled>(false));
    builder.AddComponentElement("icon-buttoncontrolled", Row<ButtonControlled>(false));
    builder.AddComponentElement("circularbutton", Row<CircularButton>(false));
    builder.AddComponentElement("combobox", Row<Combobox>(false));
    builder.AddComponentElement("combobox-custom", Row<ComboboxCustom>(false));
    builder.AddComponentElement("textbox", Row<TextBox>(false));
    builder.AddComponentElement("data_message_textbox", Row<TextBox>(false));
    for (const char* group : {"tabbed_group", "resizable_tabbed_group", "sliding_tabbed_group"})
        builder.AddActionElement(group,
                                 {[](XmlNode* node, const std::string& title, UIBuilder& owner) {
                                      return static_cast<DeclarativeUI::ISmartComponentListener*>(
                                          TabbedGroup::Create(node, title, owner));
                                  },
                                  false});
    // Sliders do not hold components: the builder leaves their children alone.
    builder.AddComponentElement("knob", Row<Slider>(true));
    builder.AddComponentElement("fader", Row<Slider>(true));
    builder.AddComponentElement("double_knob", Row<DoubleSlider>(true));
    builder.AddComponentElement("double_fader", Row<DoubleSlider>(true));
    builder.AddComponentElement(VeliskWaveDrawer::kElement, Row<VeliskWaveDrawer>(false));
    AddMessageElements(builder);
    AddMidiLearnElements(builder);
    builder.AddComponentElement("keyboard", Row<Keyboard>(false));
    builder.AddComponentElement("soft-keyboard", Row<SoftKeyboard>(false));
    builder.AddComponentElement("eight-positions-keyboard", Row<EightPositionsKeyboard>(false));
    builder.AddComponentElement("vumeter", Row<VuMeter>(false));
    builder.AddComponentElement("ribbon", Row<Ribbon>(false));
    builder.AddComponentElement("paramtext", Row<ParamTextDisplay>(false));
    builder.AddComponentElement("sclist", Row<SCList>(false));
    AddLayoutElements(builder);
    AddEditorWidgetElements(builder);
    AddStravenWidgetElements(builder);
    AddPatchWidgetElements(builder);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
