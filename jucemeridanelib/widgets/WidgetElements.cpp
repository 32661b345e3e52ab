#include "jucemeridanelib/widgets/WidgetElements.h"

#include "jucemeridanelib/widgets/Button.h"
#include "jucemeridanelib/widgets/VeliskWaveDrawer.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddStandardWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    using Element = DeclarativeUI::UIBuilder::ComponentElement;
    const Element button{[](XmlNode* node, const std::string& title,
                            DeclarativeUI::UIBuilder& b) -> DeclarativeUI::SmartComponent* {
                             return Button::Create(node, title, b);
                         },
                         false};
    builder.AddComponentElement("button", button);
    builder.AddComponentElement("icon-button", button);
    builder.AddComponentElement(VeliskWaveDrawer::kElement,
                                {[](XmlNode* node, const std::string& title,
                                    DeclarativeUI::UIBuilder& b) -> DeclarativeUI::SmartComponent* {
                                     return VeliskWaveDrawer::Create(node, title, b);
                                 },
                                 false});
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
