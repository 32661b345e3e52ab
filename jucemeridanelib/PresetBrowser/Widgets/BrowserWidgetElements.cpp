/*
 * Registers the browser's widgets with a skin builder, so that skin elements can create them by
 * name. One template wraps a widget class's static Create in a factory, and the public function
 * applies it to each widget with its element name. It has to run on a builder before that builder
 * meets one of these elements.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserWidgetElements.h"

#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultList.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultListHeader.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Widget needs a static Create(node, title, builder) whose result converts to SmartComponent*. The
// lambda captures nothing, so the factory does not depend on this call's arguments staying alive.
template <typename Widget>
void AddElement(DeclarativeUI::UIBuilder& builder, const char* element)
{
    builder.AddComponentElement(
        element, {[](XmlNode* node, const std::string& title,
                     DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
                      return Widget::Create(node, title, owner);
                  },
                  false});
}

}  // namespace

void AddPresetBrowserWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    AddElement<PresetBrowserResultList>(builder, PresetBrowserResultList::kElement);
    AddElement<PresetBrowserResultListHeader>(builder, PresetBrowserResultListHeader::kElement);
    AddElement<PresetBrowserResultListFooter>(builder, PresetBrowserResultListFooter::kElement);
    AddElement<SmartFilledComponent>(builder, "smartfilledcomponent");
    AddElement<FilterCharacteristicsHolder>(builder, "filtercharacteristicsholder");
    AddElement<EditableSmartFilledComponent>(builder, "editablesmartfilledcomponent");
    AddElement<SmartSearchBar>(builder, SmartSearchBar::kElement);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
