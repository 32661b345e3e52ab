#pragma once
// The browser's filter lists: a panel of toggle items (EditableButton), one per name of a
// lookup table, whose selected names filter the preset search.
//   - SmartFilledComponent ("smartfilledcomponent"): packs, types, instruments. A plain click
//     selects the clicked item alone (or nothing when it was the only one), Ctrl-click adds or
//     removes one item.
//   - FilterCharacteristicsHolder ("filtercharacteristicsholder"): the characteristics; the
//     search keeps the presets that carry every selected one.
//   - EditableSmartFilledComponent ("editablesmartfilledcomponent"): every click adds or
//     removes one item, and the list ends with the add entry " + ", which opens its editor on
//     click; a typed name becomes a new item (AddItem; the playlists panel creates a playlist
//     there).
//
// Each list is the controller's IPresetFilterList. Its state and its SQL are those of
// PresetFilterListModel: table and column names are checked against the library's schema and
// every name travels as a bound value; the list never builds SQL of its own. The controller
// fills the items (SetItems) and the names that still match the other filters
// (SetMatchingItems); the not-matching mode decides how the others show:
//   0 show: every item shown, on exactly when selected;
//   1 obscure: the same, but an item neither matching nor selected is dimmed (40 % alpha) and
//     disabled; the hardware browse cursor's item gets a white overlay (25 %);
//   2 hide: only matching items are shown; an item that stops matching leaves the selection.
// An alias (SetItemAlias) lets one name show as another text (the instruments list shows
// "MULTI"); the selection always holds database names.
//
// Layout: with "elem-by-row" above 0 a grid of that many columns, else items flow in rows by
// their text widths; the list's height follows the rows. Sizes and the items' font (the skin's
// font size, whatever the list's height) scale with the list's width against its width when the
// GUI finished loading.
//
// Skin attributes (the node's, else its predefined style's): "table", "column",
// "filter-column" and "filter-value" (both or neither), "display-name", "elem-by-row",
// "padding", "item-h" (required), the colours "item-active-color", "item-bg-color",
// "item-hover-color", "text-color-hover", "text-color-active", "not-matching" ("show",
// "obscure", "hide"); "edit-width" of the editable list (the node's only).
//
// Signals: "UpdateListenersColor" (string AARRGGBB: item-active-color while a name is
// selected, else the list's text colour), "ComponentChanged" (the clicked item's name).
// Slots: "update-filled-component" (string, ignored: layout again), "clear-selection" (int,
// non-zero clears).
//
// Item indexes out of range are logged and ignored (these calls come from timers, parameters
// and notifications). Message thread only.

#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/PresetBrowser/Widgets/EditableButton.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

enum class NotMatchingMode : int
{
    kShow = 0,
    kObscure = 1,
    kHide = 2,
};

struct SmartFilledAttributes
{
    PresetFilterListDefinition definition;
    int elemByRow = 0;
    int padding = 1;
    int itemHeight = 0;
    juce::Colour itemActive{0x00FFFFFFu};
    juce::Colour itemBackground{0x00FFFFFFu};
    juce::Colour itemHover{0x00FFFFFFu};
    juce::Colour textHover{0x00FFFFFFu};
    juce::Colour textActive{0x00FFFFFFu};
    NotMatchingMode notMatching = NotMatchingMode::kObscure;
};

class SmartFilledComponent : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetFilterList
{
public:
    static constexpr float kObscuredAlpha = 0.4f;
    static constexpr float kCursorOverlayAlpha = 0.25f;

    SmartFilledComponent(const std::string& name, SmartFilledAttributes attributes,
                         bool exclusive = true);
    ~SmartFilledComponent() override;

    // Reads the attributes above; throws "Attribute (item-h) required not defined" and
    // "SmartFilledComponent: attribute filter-value is required if attribute filter-column is
    // present (and vice-versa)".
    static SmartFilledAttributes GetSmartFilledAttribute(
        const XmlNode* node, const DeclarativeUI::UIBuilderContext& context);
    static SmartFilledComponent* Create(XmlNode* node, const std::string& name,
                                        DeclarativeUI::UIBuilder& builder);

    // ---- IPresetFilterList ------------------------------------------------------------------
    SqlClause GetFilterClause(Database& database, const std::string& separator) const override;
    SqlClause BuildItemQuery(const SqlClause& clause, const std::string& alias) const override;
    bool GetItemCondition(const std::string& alias, SqlClause& condition) const override;
    void SetItems(const std::vector<std::string>& names, bool replaceMatching,
                  bool multiple) override;
    const std::vector<std::string>& GetItems() const override { return mModel.GetItems(); }
    void SetMatchingItems(const std::vector<std::string>& names) override;
    bool IsMatchingName(const std::string& name) const override;
    bool IsVisible() const override { return isVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }
    const std::string& GetDisplayName() const override { return mModel.GetDisplayName(); }
    std::vector<std::string> GetSelectedNames() const override;
    void SetSelection(const std::vector<std::string>& names) override;
    void ClearSelection() override;
    int GetItemCount() const override { return mModel.GetItemCount(); }
    bool IsItemMatching(int index) const override { return mModel.IsItemMatching(index); }
    int GetBrowseIndex() const override { return mModel.GetBrowseIndex(); }
    void SetBrowseIndex(int index) override;
    FilterBrowseEntry GetBrowseEntry() const override;
    void ToggleBrowseItem() override;

    // ---- The list ---------------------------------------------------------------------------
    const PresetFilterListModel& GetModel() const { return mModel; }
    bool IsMultiple() const { return mModel.IsMultiple(); }
    bool IsExclusive() const { return mExclusive; }
    // One name (or several) joins the selection; the selection colour is told when the
    // selection was empty before.
    void SelectItem(const std::string& name);
    void AddToSelection(const std::vector<std::string>& names);
    // One name leaves the selection; the list's own colour is told once it is empty.
    void DeselectItem(const std::string& name);
    void SetNotMatchingMode(NotMatchingMode mode);
    NotMatchingMode GetNotMatchingMode() const { return mAttributes.notMatching; }
    void SetItemAlias(const std::string& name, const std::string& text);
    // The alias name for the alias text, else the text itself.
    std::string GetItemName(const std::string& text) const;
    // The item buttons in use (the add entry included); null out of range (logged).
    EditableButton* GetItemButton(int index) const;
    int GetButtonCount() const { return mCount; }
    // The first item from `start` on (forward or backward) whose name matches; -1 for none.
    int FindMatchingItem(int start, bool forward) const;
    // The first item whose vertical span holds the point (list coordinates); -1 for none.
    int GetItemIndexAt(juce::Point<int> point) const;
    int GetScaledItemHeight() const;
    int GetItemY(int index) const;
    float GetScale() const { return mScale; }
    void SetItemInputRestrictions(int maxLength, const std::string& allowedCharacters);
    int LayoutGrid(int columns);
    int LayoutFlow();
    // Places the items and sets the list's height from the rows.
    void UpdateHeight();
    void NotifySelectionColour();

    // ---- SmartComponent and listener operations ----------------------------------------------
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    void ResizeChildren() override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(SmartComponent* component,
                                       const juce::MouseEvent& event) override;

protected:
    // The buttons in use become `count`: missing ones are created, the rest hidden.
    void SetItemCount(int count);
    void SetItemText(int index, const std::string& text);
    void RefreshItem(int index);
    void RefreshAll();
    // Refreshes the items whose database name is `name`.
    void RefreshItemsNamed(const std::string& name);
    // Selects or unselects one database name (never the add entry).
    void SelectName(const std::string& name, bool selected);
    int IndexOfButton(const SmartComponent* component) const;
    virtual bool HasAddItem() const { return false; }
    // Creates and styles item button `index`.
    virtual std::unique_ptr<EditableButton> CreateItemButton(int index);

    PresetFilterListModel mModel;
    SmartFilledAttributes mAttributes;
    bool mExclusive;
    std::vector<std::unique_ptr<EditableButton>> mButtons;
    int mCount = 0;
    int mMaxLength = 0;
    std::string mAllowedCharacters;
    float mReferenceWidth = 0.0f;
    float mScale = 1.0f;
    bool mInitialised = false;
    bool mRefreshing = false;
    bool mLayingOut = false;
    std::string mAliasName;
    std::string mAliasText;
    DeclarativeUI::SignalVoidString mUpdateListenersColor;
};

class FilterCharacteristicsHolder : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;
    static FilterCharacteristicsHolder* Create(XmlNode* node, const std::string& name,
                                               DeclarativeUI::UIBuilder& builder);
};

class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    EditableSmartFilledComponent(const std::string& name, SmartFilledAttributes attributes,
                                 int editWidth);
    static EditableSmartFilledComponent* Create(XmlNode* node, const std::string& name,
                                                DeclarativeUI::UIBuilder& builder);

    // The name joins the items, the matching and the selected names; the add entry follows.
    virtual void AddItem(const std::string& name);
    int GetEditWidth() const { return mEditWidth; }
    void onSmartComponentToggled(SmartComponent* component) override;

protected:
    bool HasAddItem() const override { return true; }
    std::unique_ptr<EditableButton> CreateItemButton(int index) override;

private:
    int mEditWidth;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
