#include "jucemeridanelib/widgets/WidgetElements.h"

#include "jucemeridanelib/widgets/Button.h"
#include "jucemeridanelib/widgets/ButtonControlled.h"
#include "jucemeridanelib/widgets/CircularButton.h"
#include "jucemeridanelib/widgets/DoubleSlider.h"
#include "jucemeridanelib/widgets/EightPositionsKeyboard.h"
#include "jucemeridanelib/widgets/Keyboard.h"
#include "jucemeridanelib/widgets/ParamTextDisplay.h"
#include "jucemeridanelib/widgets/Ribbon.h"
#include "jucemeridanelib/widgets/SCList.h"
#include "jucemeridanelib/widgets/Slider.h"
#include "jucemeridanelib/widgets/SoftKeyboard.h"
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
    // Sliders do not hold components: the builder leaves their children alone.
    builder.AddComponentElement("knob", Row<Slider>(true));
    builder.AddComponentElement("fader", Row<Slider>(true));
    builder.AddComponentElement("double_knob", Row<DoubleSlider>(true));
    builder.AddComponentElement("double_fader", Row<DoubleSlider>(true));
    builder.AddComponentElement("keyboard", Row<Keyboard>(false));
    builder.AddComponentElement("soft-keyboard", Row<SoftKeyboard>(false));
    builder.AddComponentElement("eight-positions-keyboard", Row<EightPositionsKeyboard>(false));
    builder.AddComponentElement("vumeter", Row<VuMeter>(false));
    builder.AddComponentElement("ribbon", Row<Ribbon>(false));
    builder.AddComponentElement("paramtext", Row<ParamTextDisplay>(false));
    builder.AddComponentElement("sclist", Row<SCList>(false));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
