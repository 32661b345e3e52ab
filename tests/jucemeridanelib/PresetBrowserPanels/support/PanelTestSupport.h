/*
 * Supplies the skin text and the builder setup from which the preset browser panel tests create
 * real panels. A test takes the browser skin, whole or with one named child missing, and may add
 * the toolbar and save popup markup, two sibling elements with no root of their own. The fixture
 * registers one factory per panel element, and the builder runs a factory when it meets that
 * element in a skin. The factories share the fixture's preset manager pointer and the controller
 * chosen from it, both read when a panel is built. A test that needs a manager must therefore set
 * it before it builds the skin.
 */
#pragma once
// Helpers of the preset browser panel tests: the widget fixture with the panels in the element
// table, built over the fixture's own controller, and a browser skin with every child the panel
// requires.

#include "jucemeridanelib/PresetBrowserWidgets/support/BrowserWidgetTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Panels/BrowserCombobox.h"
#include "jucemeridanelib/PresetBrowser/Panels/BrowserToolbarPreset.h"
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetBrowser.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetInfoViewer.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/dialogs/DialogElements.h"
#include "jucemeridanelib/widgets/layout/LayoutElements.h"

#include <string>

namespace TarnixTest {

// The browser panel's children; `leaveOut` names one to leave out of the skin.
inline std::string BrowserPanelSkin(const std::string& leaveOut = "")
{
    // Returns the child's markup, or an empty string when its name equals leaveOut. With
    // "searchbar" only the search bar disappears, while "PRL Header" also takes the three buttons
    // nested in it. The default empty name, or a name that no child has, leaves the skin complete.
    const auto child = [&](const std::string& name, const std::string& text) {
        return name == leaveOut ? std::string() : text;
    };
    // The filters stack without gaps down the 300 high holder: 0 to 50, 50 to 100, 100 to 150, 150
    // to 210 and 210 to 300. Positions are fixed, so leaving one out opens a gap and does not move
    // the others. Filter Viewport wraps the holder, so its closing tag is dropped under the same
    // condition as its opening tag; otherwise the XML would not balance. The holder itself is
    // always present and then sits directly in the browser.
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
                 R"(<playlistcomponent title="Playlists Filter" elem-by-row="1"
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
           child("missing playlist delete dialog",
                 R"(<okcanceldialog title="missing playlist delete dialog"
                        window-title="Delete Playlist" x="0" y="0" w="300" h="100" hide="1"/>)") +
           "</presetbrowser>";
}

// The preset toolbar and its save popup, under the browser.
inline const char* const kToolbarSkin = R"(
    <browser_toolbar_preset title="Toolbar" x="0" y="270" w="400" h="30">
      <button title="Toolbar_Preset_Type" x="0" y="0" w="80" h="30"/>
      <button title="Toolbar_Preset_Previous" x="80" y="0" w="20" h="30"/>
      <button title="Toolbar_Preset_Preset" x="100" y="0" w="200" h="30"/>
      <button title="Toolbar_Preset_Next" x="300" y="0" w="20" h="30"/>
      <button title="Toolbar_Settings_Button" x="320" y="0" w="20" h="30"/>
    </browser_toolbar_preset>
    <preset-save-popup title="PresetSavePopup" x="50" y="20" w="300" h="250">
      <textbox title="Save Preset Name Editor" x="10" y="10" w="200" h="20"/>
      <textbox title="Save Author Name Editor" x="10" y="35" w="200" h="20"/>
      <browsercombobox title="Save Pack Selector" item-type="Packs" x="10" y="60" w="200" h="20">
        <textbox title="pack text" x="0" y="0" w="180" h="20"/>
        <button title="pack button" x="180" y="0" w="20" h="20"/>
      </browsercombobox>
      <browsercombobox title="Save Type Selector" item-type="Types" x="10" y="85" w="200" h="20">
        <textbox title="type text" x="0" y="0" w="180" h="20"/>
        <button title="type button" x="180" y="0" w="20" h="20"/>
      </browsercombobox>
      <textbox title="Save Comment Name Editor" x="10" y="110" w="200" h="20"/>
      <editablesmartfilledcomponent title="Save Viewer Characteristics" item-h="16" x="10" y="135" w="200" h="60"/>
      <okcanceldialog title="missing save as information dialog" window-title="Save" x="0" y="0" w="300" h="100"/>
      <button title="Save Buttons Cancel" x="10" y="220" w="60" h="20"/>
      <button title="Save Buttons Ok" x="200" y="220" w="60" h="20"/>
    </preset-save-popup>)";

// The widget fixture with the panels, built over the fixture's controller (OpenLibrary first).
class BrowserPanelTest : public BrowserWidgetTest
{
protected:
    // GoogleTest runs this on a new fixture object before each test body, so the panels are
    // registered afresh every time. An override in a derived fixture has to call this one before
    // it builds a panel skin.
    void SetUp() override
    {
        // Must come first, because AddPanels dereferences mBuilder.
        BrowserWidgetTest::SetUp();
        AddPanels();
    }

    // Adds the panel factories to the builder of the base fixture. Nothing is constructed here:
    // each lambda captures this and looks up mManager and Controller() when its element is built.
    // The factories must therefore not run after the fixture is destroyed.
    void AddPanels()
    {
        namespace Lib = Meridane::JuceMeridaneLib;
        Lib::AddLayoutElements(*mBuilder);
        Lib::AddDialogElements(*mBuilder);
        mBuilder->AddComponentElement(
            Lib::PresetBrowser::kElement,
            {[this](Meridane::XmlNode*, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder&) -> Lib::DeclarativeUI::SmartComponent* {
                 // The manager goes in as a pointer and is null unless a test has set it. The
                 // controller is a reference, so one must exist by the time this runs.
                 return new Lib::PresetBrowser(title, mManager, Controller());
             },
             false});
        mBuilder->AddComponentElement(
            Lib::PlaylistComponent::kElement,
            {[this](Meridane::XmlNode* node, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder& owner) -> Lib::DeclarativeUI::SmartComponent* {
                 // The attributes come from the element being built, resolved in the context of
                 // the builder that is building it, so each playlist element in a skin gets its
                 // own settings.
                 return new Lib::PlaylistComponent(
                     title,
                     Lib::SmartFilledComponent::GetSmartFilledAttribute(node, owner.GetContext()),
                     100, Controller());
             },
             false});
        mBuilder->AddComponentElement(
            Lib::BrowserToolbarPreset::kElement,
            {[this](Meridane::XmlNode* node, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder&) -> Lib::DeclarativeUI::SmartComponent* {
                 // The extension is optional: first_attribute gives null when it is absent, as in
                 // kToolbarSkin, and the toolbar then receives an empty string.
                 const Meridane::XmlAttribute* extension = node->first_attribute("extension");
                 // Dereferences the manager, so mManager must be set before a skin with the
                 // toolbar is built.
                 return new Lib::BrowserToolbarPreset(title, *mManager,
                                                      extension != nullptr
                                                          ? Meridane::AttributeValue(*extension)
                                                          : "",
                                                      0);
             },
             false});
        mBuilder->AddComponentElement(
            Lib::PresetSavePopup::kElement,
            {[this](Meridane::XmlNode*, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder&) -> Lib::DeclarativeUI::SmartComponent* {
                 // Needs a non-null mManager, just as the toolbar does.
                 return new Lib::PresetSavePopup(title, *mManager);
             },
             false});
        mBuilder->AddComponentElement(
            Lib::PresetInfoViewer::kElement,
            {[this](Meridane::XmlNode*, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder&) -> Lib::DeclarativeUI::SmartComponent* {
                 // Receives the same manager and controller pair as the browser panel, so both
                 // work on one controller when built with the same mManager.
                 return new Lib::PresetInfoViewer(title, mManager, Controller());
             },
             false});
        mBuilder->AddComponentElement(
            Lib::BrowserCombobox::kElement,
            {[this](Meridane::XmlNode* node, const std::string& title,
                    Lib::DeclarativeUI::UIBuilder&) -> Lib::DeclarativeUI::SmartComponent* {
                 // The item-type attribute is required here, since its value is read without a
                 // null check.
                 const std::string type = node->first_attribute("item-type")->value();
                 // Only the exact text "Types" selects kTypes; any other value falls back to
                 // kPacks. In kToolbarSkin, Save Type Selector thus gets kTypes and Save Pack
                 // Selector gets kPacks.
                 return new Lib::BrowserCombobox(title, Controller(),
                                                 type == "Types" ? Lib::BrowserCombobox::kTypes
                                                                 : Lib::BrowserCombobox::kPacks);
             },
             false});
    }

    // The controller the panels work with: the preset manager's when there is one.
    Meridane::JuceMeridaneLib::PresetBrowserController& Controller()
    {
        // The null test must precede the call on the manager. A null manager, or one without a
        // browser controller, leads to the fixture's mController, which must then be set.
        return mManager != nullptr && mManager->HasPresetBrowserController()
                   ? mManager->GetPresetBrowserController()
                   : *mController;
    }

    // Set by tests that need a manager; this class neither creates nor deletes the object. It must
    // stay alive while panels built with it are in use.
    Meridane::JuceMeridaneLib::IPresetManager* mManager = nullptr;
};

}  // namespace TarnixTest
