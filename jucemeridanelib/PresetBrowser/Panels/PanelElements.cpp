/*
 * Registers each panel class with a UI builder as a pair of element name and creation function.
 * Nothing is built here: a panel comes into being when the builder calls the stored function for a
 * node with that name.
 */
#include "jucemeridanelib/PresetBrowser/Panels/PanelElements.h"

#include "jucemeridanelib/PresetBrowser/Panels/BrowserCombobox.h"
#include "jucemeridanelib/PresetBrowser/Panels/BrowserToolbarPreset.h"
#include "jucemeridanelib/PresetBrowser/Panels/DropPresetComponent.h"
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetBrowser.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetInfoViewer.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetSavePopup.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/dialogs/DialogElements.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Panel must offer a kElement name and a static Create taking the node, the name and the builder.
template <typename Panel>
void AddElement(DeclarativeUI::UIBuilder& builder)
{
    // The lambda captures nothing, so the table entry stays valid after this call; its declared
    // return type turns the Panel pointer into a SmartComponent pointer.
    builder.AddComponentElement(
        Panel::kElement, {[](XmlNode* node, const std::string& title,
                             DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::SmartComponent* {
                              return Panel::Create(node, title, owner);
                          },
                          false});
}

}  // namespace

void AddPresetBrowserPanelElements(DeclarativeUI::UIBuilder& builder)
{
    AddElement<PresetBrowser>(builder);
    AddElement<PlaylistComponent>(builder);
    AddElement<BrowserToolbarPreset>(builder);
    AddElement<PresetSavePopup>(builder);
    AddElement<BrowserCombobox>(builder);
    AddElement<DropPresetComponent>(builder);
    AddElement<PresetInfoViewer>(builder);
    // The panels' questions and messages.
    AddDialogElements(builder);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
