#pragma once
// A selection list, built for "sclist": its items are the descendants named
// title + "_Item_" + n for n = 1, 2, ... up to the first missing one, stacked top to bottom;
// an item may hold a "Clean" button named item + "_Clean".
//
//   <sclist title="Presets" active-color="ACCENT" fit-on-child-resize="1" x="0" y="0" w="200">
//     <smartcomponent title="Presets_Item_1" .../>  <smartcomponent title="Presets_Item_2" .../>
//   </sclist>
//
// A click makes an item the active one (painted in "active-color"), Ctrl-click adds or removes
// it, Shift-click selects the range from the active item; Up, Down, Page Up and Page Down (a
// tenth of the items, rounded up) move the active item. "SCList_LastActive" (list name, active
// index) announces every selection change, "SCList_CleanItem" (list name, index) a click on an
// item's Clean button. With "fit-on-child-resize" the items stay stacked without gaps and the
// list's height is their total height.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kLastActiveSignal = "SCList_LastActive";
    static constexpr const char* kCleanItemSignal = "SCList_CleanItem";

    struct Item
    {
        bool mVisible = true;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
        bool mOwned = false;
    };

    explicit SCList(const std::string& name);
    ~SCList() override;

    // The factory of "sclist". Throws the boolean attribute errors and the colour errors.
    static SCList* Create(XmlNode* node, const std::string& name,
                          DeclarativeUI::UIBuilder& builder);

    // Makes item `index` active too (painted); announces it when `emit`.
    void SetActiveItem(int index, bool emit);
    void ClearActiveItems();
    void ToggleItem(int index);
    void HighlightItem(int index);
    void UnhighlightItem(int index);
    // Restacks the items from `index` on and fits the list's height to them.
    void ReorganizeToFit(int index);
    // Appends a component the list does not own (its owner deletes it, and the list then
    // forgets it): below the last item, the list's width, shown or hidden as asked; with
    // "fit-on-child-resize" a shown item below the list's bottom makes the list grow to it.
    // Null is refused with a warning.
    void AddItem(DeclarativeUI::SmartComponent* component, bool visible);
    // Appends the components one after the other below the last item, at the list's width,
    // shown, and takes them over: the list deletes them when it goes. `components` is left
    // empty (null entries are dropped). The list's size stays as it was.
    void AddItems(std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>>& components);
    void SetItemVisible(DeclarativeUI::SmartComponent* component, bool visible);
    // Moves the active item as the key does; true for Up, Down, Page Up and Page Down.
    bool MoveByKey(const juce::KeyPress& key);

    DeclarativeUI::SmartComponent* GetComponentAt(int index) const;
    DeclarativeUI::SmartComponent* GetActiveComponent() const;
    DeclarativeUI::SmartComponent* GetCleanButton(const Item& item) const;
    int GetActiveIndex() const { return mLastActive; }
    const std::vector<int>& GetSelection() const { return mActive; }
    const std::vector<Item>& GetItems() const { return mItems; }
    bool IsEmpty() const { return mItems.empty(); }
    int GetVisibleItemCount() const;
    void AllowEmptySelection(bool allow) { mAllowEmptySelection = allow; }
    bool GetAllowEmptySelection() const { return mAllowEmptySelection; }
    void SetMultiSelect(bool lastSelectedIsActive) { mMultiSelectOrder = lastSelectedIsActive; }
    bool GetMultiSelect() const { return mMultiSelectOrder; }
    void SetFitOnChildResize(bool fit) { mFitOnChildResize = fit; }
    bool GetFitOnChildResize() const { return mFitOnChildResize; }
    void SetActiveColour(juce::Colour colour);
    juce::Colour GetActiveColour() const { return mActiveColour; }

    // ---- SmartComponent, listener and JUCE -----------------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component,
                                            bool visible) override;
    // An item deleted by its owner leaves the list.
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    int Limit(int index) const;
    void Announce();
    std::string ItemName(int n) const;
    void DropItems();

    int mLastActive = -1;
    std::vector<int> mActive;
    bool mFitOnChildResize = false;
    bool mReorganizing = false;
    int mVisibleCount = 0;
    juce::Colour mActiveColour;
    juce::Colour mInactiveColour;
    bool mHasActiveColour = false;
    bool mHasInactiveColour = false;
    bool mAllowEmptySelection = true;
    bool mMultiSelectOrder = true;
    std::vector<Item> mItems;
    DeclarativeUI::SignalVoidStringInt mLastActiveSignal;
    DeclarativeUI::SignalVoidStringInt mCleanItemSignal;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
