/*
 * Registers two factories that meet through the builder: the first stores the caches there and the
 * second fetches them for its panel. A skin therefore has to build "multimodulations" before a
 * panel, whose constructor throws without the caches.
 */
#include "jucemeridanelib/modulations/ModulationElements.h"

#include "jucemeridanelib/modulations/ModulationsDestPanel.h"
#include "jucemeridanelib/modulations/MultiModulationsCache.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddModulationElements(DeclarativeUI::UIBuilder& builder)
{
    builder.AddSharedComponentElement("multimodulations", [](XmlNode* node,
                                                             DeclarativeUI::UIBuilder& owner) {
        // The shared_ptr owns the created object, and panels share it, so the caches live as long
        // as a panel does.
        owner.SetMultiModulationsCache(std::shared_ptr<MultiModulationsCache>(
            MultiModulationsCache::Create(node, "MultiModulations", owner.GetPresetManager(),
                                          owner.GetContext())));
    });
    builder.AddComponentElement(
        "modulations-dest-panel",
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return ModulationsDestPanel::Create(node, title, owner);
         },
         false});
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
