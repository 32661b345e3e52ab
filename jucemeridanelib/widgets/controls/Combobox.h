#pragma once
// A field that shows the current item of a discrete parameter and offers its items in a pop-up
// menu; built for "combobox". A display order ("display-order", item indexes joined by "_")
// chooses which items the menu lists and in which order; items not named are not listed.
// "SetItemDisabled" (index, flag) greys out the entry at that display position.
//
// The menu goes through the UI's menu runner (BuildMenu describes it, so tests can read it
// without showing it); a choice writes the parameter inside one host gesture. Values from the
// model outside 0..1 are logged and clamped. Signals: "TextChanged" (the full item name),
// "SwitchIdx" (the item index). Slots: "SwitchToIdx" (an item index, written without a gesture),
// "SetItemDisabled".
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class Button;

class Combobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             ParamId paramId);
    ~Combobox() override;

    // The factory of "combobox".
    static Combobox* Create(XmlNode* node, const std::string& name,
                            DeclarativeUI::UIBuilder& builder);

    // Lists the items named by `order` ("2_0_1"), in that order. Throws CException when the
    // order names more entries than items, or an item index outside 0..n-1.
    void SetDisplayOrder(const std::string& order);
    void ResetDisplayOrder();
    void SetItemDisabled(int index, bool disabled);
    void SetItemHeight(int height) { mItemHeight = height; }
    void SetNbCharMax(int count) { mNbCharMax = count; }
    void SetShowHeader(bool show) { mShowHeader = show; }
    void SetHeaderName(const std::string& name) { mHeaderName = name; }
    void SetDefaultText(const std::string& text) { mDefaultText = text; }
    void SetShowPopup(bool show) { mShowPopup = show; }

    // The item shown at the current display position; -1 when the current item is not listed.
    int GetParamIdxDisplayed();
    int GetDisplayValue() const { return mDisplayValue; }
    float GetItemHeightRatio() const { return mItemHeightRatio; }
    // The menu a click would show: ids are display positions + 1. With "uses-icon" each item
    // is a button of the combo's font and colours (the current one on the active background),
    // held until the menu has run or the next build.
    DeclarativeUI::MenuDescription BuildMenu();
    const std::vector<std::unique_ptr<Button>>& GetItemButtons() const { return mItemButtons; }
    // Writes the item without a gesture.
    void SetValueFromIndex(int itemIndex);
    // Writes the item at the current display position inside one gesture.
    void SetValueFromDisplay();

    void UpdateViewFromModel(ParamId id) override;
    virtual void UpdateTextValue(int ignored);
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;

protected:
    // The MIDI-learn, enablement and validity checks of a press; true when the press goes on.
    bool AcceptPress(const juce::MouseEvent& event);
    float ItemValue(int itemIndex);
    // A menu item's height: the component's, scaled by "item-height" when given.
    int ItemHeight() const;
    Button* MakeItemButton(const std::string& text, bool current);

    int mDisplayValue = 0;
    std::vector<int> mDisplayToParam;
    std::vector<int> mParamToDisplay;
    std::vector<bool> mDisabledItems;
    int mNbCharMax = -1;
    int mItemHeight = -1;
    float mItemHeightRatio = 1.0f;
    bool mShowHeader = true;
    bool mUsesIcon = false;
    juce::Colour mBackgroundActiveColour{0x00FFFFFFu};
    std::string mHeaderName;
    std::string mDefaultText;
    bool mShowPopup = true;
    std::vector<std::unique_ptr<Button>> mItemButtons;
    DeclarativeUI::SignalVoidString mTextChanged;
    DeclarativeUI::SignalVoidInt mSwitchIdx;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
