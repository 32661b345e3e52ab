/*
 * Registers a factory for each of the two preset widgets, so that a skin's XML can name them.
 * Nothing is built here: the builder calls the lambda when it meets the element, and the lambda
 * hands over to the widget's own Create.
 */
#include "jucemeridanelib/PresetWidgets/PresetWidgetElements.h"

#include "jucemeridanelib/PresetWidgets/PresetLoaders.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddPresetWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    using DeclarativeUI::SmartComponent;
    using DeclarativeUI::UIBuilder;
    // The lambda captures nothing; the builder it works with arrives as `owner` at call time.
    builder.AddComponentElement("presetloader",
                                {[](XmlNode* node, const std::string& title,
                                    UIBuilder& owner) -> SmartComponent* {
                                     return PresetLoaderComponent::Create(node, title, owner);
                                 },
                                 false});
    builder.AddComponentElement("presetmultiloader",
                                {[](XmlNode* node, const std::string& title,
                                    UIBuilder& owner) -> SmartComponent* {
                                     return PresetMultiLoaderComponent::Create(node, title, owner);
                                 },
                                 false});
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
