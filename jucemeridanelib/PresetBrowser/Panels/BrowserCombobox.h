#pragma once
// BrowserCombobox ("browsercombobox"): an editable text box (its child whose name holds "text")
// with a drop-down button (the child whose name holds "button") listing the library's type names
// ("item-type" "Types": every type in use) or pack names ("Packs": the user's packs, every pack
// in sound-design mode). The items are read again before every drop-down and every SetText.
// The drop-down opens under the box, as wide as it, in one column of items as tall as it, the
// current item ticked, on a click on the button or on the text (a drag over the text selects
// it instead); a list dismissed leaves the keyboard in the text, to type a new name.
// The text box takes the 74 characters of TextBox::kLimitedCharacters, with no length limit
// (the save popup limits it further); the combo box listens to it. The node's predefined style
// may give "item-type".
//
// Message thread only.

#include "jucemeridanelib/PresetBrowser/Controller/PresetInfoEditor.h"
#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class Button;
class PresetBrowserController;
class TextBox;

class BrowserCombobox : public DeclarativeUI::SmartComponent,
                        public DeclarativeUI::ISmartComponentListener,
                        public IPresetInfoComboBox
{
public:
    static constexpr const char* kElement = "browsercombobox";
    enum ItemSource
    {
        kTypes = 0,
        kPacks = 1,
        kNone = 2,
    };

    BrowserCombobox(const std::string& name, PresetBrowserController& controller, int source);
    ~BrowserCombobox() override;
    static BrowserCombobox* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void enablementChanged() override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

    void RefreshItems();
    // The same, with every pack (factory and user) for a pack list whatever the mode.
    void RefreshItemsAllPacks();
    const std::vector<std::string>& GetItems() const { return mItems; }
    void SetText(const std::string& text);
    std::string GetText() const override;
    bool IsTextTheChosenItem() const override;
    void ReloadAndSelect(const std::string& text) override { SetText(text); }
    // The selected item's position while the text is that item; 0 otherwise.
    int GetSelectedIndex() const;
    void SetInputRestrictions(int maxLength, const std::string& allowed);
    // The drop-down: the items in a menu; the chosen one becomes the text.
    void ShowItems();
    TextBox* GetTextBox() const { return mTextBox; }

private:
    void RefreshItems(PresetOrigin packOrigin);

    PresetBrowserController& mController;
    int mSource;
    TextBox* mTextBox = nullptr;
    Button* mDropButton = nullptr;
    int mSelectedIndex = -1;
    std::vector<std::string> mItems;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
