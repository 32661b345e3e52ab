#include "jucemeridanelib/PresetBrowser/Panels/PanelElements.h"

#include "jucemeridanelib/PresetBrowser/Panels/BrowserCombobox.h"
#include "jucemeridanelib/PresetBrowser/Panels/BrowserToolbarPreset.h"
#include "jucemeridanelib/PresetBrowser/Panels/DropPresetComponent.h"
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetBrowser.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetInfoViewer.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetSavePopup.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddPresetBrowserPanelElements(DeclarativeUI::UIBuilder& builder)
{
    builder.AddComponentElement(
        PresetBrowser::kElement,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return PresetBrowser::Create(node, title, owner);
         },
         false});
    builder.AddComponentElement(
        PlaylistComponent::kElement,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return PlaylistComponent::Create(node, title, owner);
         },
         false});
    builder.AddComponentElement(
        BrowserToolbarPreset::kElement,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return BrowserToolbarPreset::Create(node, title, owner);
         },
         false});
    builder.AddComponentElement(
        PresetSavePopup::kElement,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return PresetSavePopup::Create(node, title, owner);
         },
         false});
    builder.AddComponentElement(
        BrowserCombobox::kElement,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return BrowserCombobox::Create(node, title, owner);
         },
         false});
    builder.AddComponentElement(
        DropPresetComponent::kElement,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return DropPresetComponent::Create(node, title, owner);
         },
         false});
    builder.AddComponentElement(
        PresetInfoViewer::kElement,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
             return PresetInfoViewer::Create(node, title, owner);
         },
         false});
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
