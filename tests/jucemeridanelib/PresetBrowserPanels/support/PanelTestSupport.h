#pragma once
// Helpers of the preset browser panel tests: the widget fixture with the panels in the element
// table, built over the fixture's own controller, and a browser skin with every child the panel
// requires.

#include "jucemeridanelib/PresetBrowserWidgets/support/BrowserWidgetTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Panels/BrowserToolbarPreset.h"
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetBrowser.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/widgets/LayoutElements.h"

#include <string>

namespace TarnixTest {

// The browser panel's children; `leaveOut` names one to leave out of the skin.
inline std::string BrowserPanelSkin(const std::string& leaveOut = "")
{
    const auto child = [&](const std::string& name, const std::string& text) {
        return name == leaveOut ? std::string() : text;
    };
    return R"(<presetbrowser title="Smart_preset_browser" x="0" y="0" w="400" h="300">)" +
           child("Filter Viewport",
                 R"(<zoomablecomponent title="Filter Viewport" x="0" y="0" w="100" h="300"
                        attached_comp="Filter Holder" show-scrollbar="0">)") +
           R"(<smartcomponent title="Filter Holder" x="0" y="0" w="100" h="300">)" +
           child("Factory Packs Filter",
                 R"(<smartfilledcomponent title="Factory Packs Filter" table="Packs" column="pack"
                        filter-column="factory" filter-value="1" item-h="16" x="0" y="0" w="100" h="50"/>)") +
           child("User Packs Filter",
                 R"(<smartfilledcomponent title="User Packs Filter" table="Packs" column="pack"
                        filter-column="factory" filter-value="0" item-h="16" x="0" y="50" w="100" h="50"/>)") +
           child("Types Filter",
                 R"(<smartfilledcomponent title="Types Filter" table="Types" column="type"
                        item-h="16" x="0" y="100" w="100" h="50"/>)") +
           child("Characteristics Filter",
                 R"(<filtercharacteristicsholder title="Characteristics Filter"
                        table="Characteristics" column="key_id" item-h="16" elem-by-row="2"
                        x="0" y="150" w="100" h="60"/>)") +
           child("Playlists Filter",
                 R"(<playlistcomponent title="Playlists Filter"
                        item-h="16" x="0" y="210" w="100" h="90"/>)") +
           R"(</smartcomponent>)" + (leaveOut == "Filter Viewport" ? "" : "</zoomablecomponent>") +
           child("clear_filter_button",
                 R"(<button title="clear_filter_button" x="100" y="0" w="20" h="20"/>)") +
           child("searchbar",
                 R"(<smartsearchbar title="searchbar" x="130" y="0" w="200" h="20"/>)") +
           child("PRL Header",
                 R"(<presetbrowserresultlistheader title="PRL Header" x="100" y="20" w="300" h="40">
                      <button title="PRL Header Sort Button 1" x="100" y="20" w="10" h="10"/>
                      <button title="PRL Header Sort Button 2" x="250" y="20" w="10" h="10"/>
                      <button title="PRL Header Sel Button" x="270" y="20" w="10" h="10"/>
                    </presetbrowserresultlistheader>)") +
           child("PRL Body",
                 R"(<presetbrowserresultlist title="PRL Body" x="100" y="60" w="300" h="200"/>)") +
           child(
               "PRL Footer",
               R"(<presetbrowserresultlistfooter title="PRL Footer" x="100" y="260" w="300" h="30"/>)") +
           "</presetbrowser>";
}

// The widget fixture with the panels, built over the fixture's controller (OpenLibrary first).
class BrowserPanelTest : public BrowserWidgetTest
{
protected:
    void SetUp() override
    {
        BrowserWidgetTest::SetUp();
        AddPanels();
    }

    void AddPanels()
    {
        namespace Lib = Meridane::JuceMeridaneLib;
        Lib::AddLayoutElements(*mBuilder);
        mBuilder->AddComponentElement(
            Lib::PresetBrowser::kElement,
            {[this](Meridane::XmlNode*, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder&) -> Lib::DeclarativeUI::SmartComponent* {
                 return new Lib::PresetBrowser(title, mManager, Controller());
             },
             false});
        mBuilder->AddComponentElement(
            Lib::PlaylistComponent::kElement,
            {[this](Meridane::XmlNode* node, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder& owner) -> Lib::DeclarativeUI::SmartComponent* {
                 return new Lib::PlaylistComponent(
                     title,
                     Lib::SmartFilledComponent::GetSmartFilledAttribute(node, owner.GetContext()),
                     100, Controller());
             },
             false});
        mBuilder->AddComponentElement(
            Lib::BrowserToolbarPreset::kElement,
            {[this](Meridane::XmlNode*, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder&) -> Lib::DeclarativeUI::SmartComponent* {
                 return new Lib::BrowserToolbarPreset(title, *mManager, "", 0);
             },
             false});
    }

    // The controller the panels work with: the preset manager's when there is one.
    Meridane::JuceMeridaneLib::PresetBrowserController& Controller()
    {
        return mManager != nullptr && mManager->HasPresetBrowserController()
                   ? mManager->GetPresetBrowserController()
                   : *mController;
    }

    Meridane::JuceMeridaneLib::IPresetManager* mManager = nullptr;
};

}  // namespace TarnixTest
