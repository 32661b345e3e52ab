/*
 * Keeps a stack of item components and a selection over them. mItems holds the items from top to
 * bottom; mActive holds selected indexes in the order they were added, and mLastActive is the
 * active one, or -1 for none. Clicks and keys end in SetActiveItem or ToggleItem, which repaint
 * items and send the signal. The list listens to its items, so that their clicks, resizes and
 * deletions come back to it, and ReorganizeToFit closes gaps and recounts the shown items.
 */
#include "jucemeridanelib/widgets/controls/SCList.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;

SCList::SCList(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    RegisterSignal(kLastActiveSignal, DeclarativeUI::e_void_string_int, &mLastActiveSignal);
    RegisterSignal(kCleanItemSignal, DeclarativeUI::e_void_string_int, &mCleanItemSignal);
    // Without keyboard focus keyPressed would not receive the arrow and page keys.
    setWantsKeyboardFocus(true);
}

SCList::~SCList()
{
    DropItems();
}

void SCList::DropItems()
{
    // The list stops listening before it deletes anything, so a deletion cannot come back through
    // onSmartComponentDeleted and erase from mItems during this loop. The Clean button is looked
    // up while its item still exists. Items the list does not own are left to their owners.
    for (Item& item : mItems)
    {
        if (item.mComponent == nullptr)
            continue;
        item.mComponent->RemoveListener(this);
        if (SmartComponent* clean = GetCleanButton(item))
            clean->RemoveListener(this);
        if (item.mOwned)
        {
            removeChildComponent(item.mComponent);
            delete item.mComponent;
        }
    }
    mItems.clear();
    mActive.clear();
}

SCList* SCList::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    auto list = std::make_unique<SCList>(name);
    const std::string element = "sclist";
    if (const XmlAttribute* fit = node->first_attribute("fit-on-child-resize"))
        list->SetFitOnChildResize(GetBoolAttribute(fit, element));
    if (const XmlAttribute* allow = node->first_attribute("allow-empty-selection"))
        list->AllowEmptySelection(GetBoolAttribute(allow, element));
    // The attribute has the opposite sense of the flag: a true value turns mMultiSelectOrder off,
    // and leaving it out keeps the default of true.
    if (const XmlAttribute* order = node->first_attribute("multi-select-order"))
        list->SetMultiSelect(!GetBoolAttribute(order, element));
    if (const XmlAttribute* colour = node->first_attribute("active-color"))
        list->SetActiveColour(
            AColour::GetColourFromAttribute(colour, builder.GetContext().mStringConstants));
    return list.release();
}

void SCList::SetActiveColour(juce::Colour colour)
{
    mActiveColour = colour;
    // An ARGB of 0 counts as no colour, and highlighting then leaves the items' backgrounds alone.
    mHasActiveColour = colour.getARGB() != 0;
}

std::string SCList::ItemName(int n) const
{
    return GetComponentName() + "_Item_" + std::to_string(n);
}

SmartComponent* SCList::GetCleanButton(const Item& item) const
{
    if (item.mComponent == nullptr)
        return nullptr;
    return item.mComponent->FindChildComponent(item.mComponent->GetComponentName() + "_Clean", true,
                                               1);
}

void SCList::UpdateAfterChildrenLoading()
{
    // Names count from 1 but indexes from 0, so in a list called Presets, Presets_Item_1 is index
    // 0. The first gap ends the search: with items 1, 2 and 4 present, only two are taken. Items
    // are appended, so a second call would list them twice.
    for (int n = 1;; ++n)
    {
        SmartComponent* component = FindChildComponent(ItemName(n), true, 1);
        if (component == nullptr)
            break;
        mItems.push_back({true, component, false});
        ++mVisibleCount;
        component->AddListener(this);
        if (SmartComponent* clean = GetCleanButton(mItems.back()))
            clean->AddListener(this);
    }
}

SmartComponent* SCList::GetComponentAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(mItems.size()))
        throw std::out_of_range("invalid vector<T> subscript");
    return mItems[static_cast<std::size_t>(index)].mComponent;
}

SmartComponent* SCList::GetActiveComponent() const
{
    if (mLastActive < 0 || mLastActive >= static_cast<int>(mItems.size()))
        return nullptr;
    return mItems[static_cast<std::size_t>(mLastActive)].mComponent;
}

int SCList::GetVisibleItemCount() const
{
    return std::min(mVisibleCount, static_cast<int>(mItems.size()));
}

int SCList::Limit(int index) const
{
    // With five items, 7 becomes 4 and -2 becomes 0. An empty list also gives 0, so the result
    // names a real item only when there is one.
    return std::max(std::min(index, static_cast<int>(mItems.size()) - 1), 0);
}

void SCList::Announce()
{
    mLastActiveSignal(GetComponentName(), mLastActive);
}

void SCList::HighlightItem(int index)
{
    if (!mHasActiveColour || index < 0 || index >= static_cast<int>(mItems.size()))
        return;
    SmartComponent* component = mItems[static_cast<std::size_t>(index)].mComponent;
    // The normal background is taken once, from the first item highlighted and before it is
    // painted over. It is then restored to every item, so the items need to share one background.
    if (!mHasInactiveColour)
    {
        mInactiveColour = component->GetBackgroundColour();
        mHasInactiveColour = true;
    }
    component->SetBackgroundColour(mActiveColour);
    component->repaint();
}

void SCList::UnhighlightItem(int index)
{
    if (!mHasActiveColour || index < 0 || index >= static_cast<int>(mItems.size()))
        return;
    SmartComponent* component = mItems[static_cast<std::size_t>(index)].mComponent;
    component->SetBackgroundColour(mInactiveColour);
    component->repaint();
}

void SCList::ClearActiveItems()
{
    // The highlights go first, because mActive is the record of which items were painted. No
    // signal is sent; callers announce the selection that follows.
    for (int index : mActive)
        UnhighlightItem(index);
    mActive.clear();
    mLastActive = -1;
}

void SCList::SetActiveItem(int index, bool emit)
{
    // Earlier selections stay, so a caller that wants a single active item calls ClearActiveItems
    // first.
    HighlightItem(index);
    mLastActive = Limit(index);
    mActive.push_back(mLastActive);
    if (emit)
        Announce();
}

void SCList::ToggleItem(int index)
{
    const auto found = std::find(mActive.begin(), mActive.end(), index);
    if (found == mActive.end())
    {
        // With mMultiSelectOrder the added item becomes the active one. Without it the item only
        // joins the selection, and the signal repeats the unchanged active index.
        if (mMultiSelectOrder)
            SetActiveItem(index, true);
        else
        {
            mActive.push_back(index);
            Announce();
        }
        return;
    }
    // When an empty selection is not allowed, the last selected item cannot be toggled off.
    if (mActive.size() == 1 && !mAllowEmptySelection)
        return;
    UnhighlightItem(index);
    mActive.erase(found);
    if (mActive.empty())
    {
        ClearActiveItems();
        return;
    }
    // Removing the active item hands its role to the latest addition still selected: with 2, 5, 7
    // selected and 7 active, toggling 7 makes 5 active. Without mMultiSelectOrder, removing any
    // other item leaves the active one as it was.
    if (index == mLastActive || mMultiSelectOrder)
        mLastActive = mActive.back();
    Announce();
}

void SCList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const int index = static_cast<int>(i);
        // Compared before the item itself, so a click on the Clean button sends its own signal and
        // leaves the selection alone. The null test matters because GetCleanButton gives null for
        // an item without one.
        if (component != nullptr && component == GetCleanButton(mItems[i]))
        {
            mCleanItemSignal(GetComponentName(), index);
            return;
        }
        if (component != mItems[i].mComponent)
            continue;
        if (event.mods.isCommandDown())
            ToggleItem(index);
        else if (event.mods.isShiftDown() && mLastActive >= 0)
        {
            // Saved because ClearActiveItems resets mLastActive to -1. The anchor is skipped in
            // the loop and added last, so it stays active and further Shift-clicks extend from the
            // same item. With 4 active, a Shift-click on 1 gives the selection 1, 2, 3, 4 and one
            // signal, carrying 4.
            const int anchor = mLastActive;
            ClearActiveItems();
            for (int j = std::min(index, anchor); j <= std::max(index, anchor); ++j)
            {
                if (j == anchor)
                    continue;
                HighlightItem(j);
                mLastActive = Limit(j);
                mActive.push_back(mLastActive);
            }
            SetActiveItem(anchor, true);
        }
        else
        {
            ClearActiveItems();
            SetActiveItem(index, true);
        }
        return;
    }
}

bool SCList::MoveByKey(const juce::KeyPress& key)
{
    const int active = mLastActive;
    const int count = std::min(static_cast<int>(mItems.size()), mVisibleCount);
    // Rounding up keeps a page at one item or more in a short list: 5 items give a step of 1, and
    // 25 give 3.
    const int step = static_cast<int>(std::ceil(static_cast<float>(count) * 0.1f));
    int target = 0;
    const char* label = nullptr;
    if (key.isKeyCode(juce::KeyPress::upKey))
    {
        // The clamps also cover the case of nothing active: from -1, Up and Down both land on the
        // first item.
        target = std::max(active - 1, 0);
        label = "Upkey";
    }
    else if (key.isKeyCode(juce::KeyPress::downKey))
    {
        target = std::min(active + 1, count - 1);
        label = "Downkey";
    }
    else if (key.isKeyCode(juce::KeyPress::pageUpKey))
    {
        target = active - step > 0 ? active - step : 0;
        label = "pageUpKey";
    }
    else if (key.isKeyCode(juce::KeyPress::pageDownKey))
    {
        target = std::min(active + step, count - 1);
        label = "pageDownKey";
    }
    else
        return false;
    // The key still counts as handled in an empty list, but there is nothing to select or
    // announce.
    if (mItems.empty())
        return true;
    ClearActiveItems();
    SetActiveItem(target, true);
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, label, " pressed on SCList ",
                                         GetComponentName(), ", current idx = ", mLastActive);
    return true;
}

bool SCList::keyPressed(const juce::KeyPress& key)
{
    return MoveByKey(key);
}

void SCList::ReorganizeToFit(int index)
{
    if (mReorganizing || index < 0)
        return;
    // An index equal to the size is valid: nothing is moved, but the shown items are recounted and
    // the height is fitted. Index 0 has no item above it to check.
    if (index > static_cast<int>(mItems.size()) ||
        (index >= 1 && mItems[static_cast<std::size_t>(index - 1)].mComponent == nullptr))
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "SCList: ReorganizeToFit called with invalid index ",
                        index, " (size = ", mItems.size(), ")");
        return;
    }
    // Moving items and resizing the list can call back into onSmartComponentResized, which would
    // start another pass in the middle of this one. The flag therefore stays set until the list's
    // own setSize is done.
    mReorganizing = true;
    auto shown = [](const Item& item) {
        return item.mVisible && item.mComponent != nullptr && item.mComponent->isVisible();
    };
    // The stack goes on below the last item shown above `index` (a hidden one holds no place),
    // and the keys count every item shown.
    mVisibleCount = 0;
    int y = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(index); ++i)
        if (shown(mItems[i]))
        {
            ++mVisibleCount;
            y = mItems[i].mComponent->getBottom();
        }
    // With heights of 20, 30 and 25 and the second item hidden, a call from index 1 starts at y =
    // 20, skips the hidden item, puts the third at 20 and makes the list 45 high.
    for (std::size_t i = static_cast<std::size_t>(index); i < mItems.size(); ++i)
    {
        if (!shown(mItems[i]))
            continue;
        SmartComponent* component = mItems[i].mComponent;
        ++mVisibleCount;
        if (component->getY() != y)
            component->setTopLeftPosition(component->getX(), y);
        y = component->getBottom();
    }
    setSize(getWidth(), y);
    mReorganizing = false;
}

void SCList::onSmartComponentResized(SmartComponent* component)
{
    if (!mFitOnChildResize || mReorganizing)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mComponent == component)
        {
            // Items above the resized one keep their places, so restacking starts at its own
            // index.
            ReorganizeToFit(static_cast<int>(i));
            return;
        }
}

bool SCList::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    // The component still has its old visibility here, so asking for the state it already has
    // leaves the count unchanged.
    if (component != nullptr && visible != component->isVisible())
        mVisibleCount += visible ? 1 : -1;
    return true;
}

void SCList::onSmartComponentDeleted(SmartComponent* component)
{
    const auto found = std::find_if(mItems.begin(), mItems.end(), [component](const Item& item) {
        return item.mComponent == component;
    });
    if (found == mItems.end())
        return;
    // Indexes behind the erased item shift down by one, so the selection is dropped rather than
    // carried over.
    mItems.erase(found);
    ClearActiveItems();
}

void SCList::SetItemVisible(SmartComponent* component, bool visible)
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        if (mItems[i].mComponent != component)
            continue;
        // Worked out before the flag is overwritten. The component's visibility must also be set
        // before restacking, because ReorganizeToFit tests both.
        const bool changed = mItems[i].mVisible != visible;
        mItems[i].mVisible = visible;
        component->setVisible(visible);
        if (mFitOnChildResize && changed)
            ReorganizeToFit(static_cast<int>(i));
        return;
    }
}

void SCList::AddItem(SmartComponent* component, bool visible)
{
    if (component == nullptr)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kWarning,
                                             "Attemp to insert a nullptr in SCList ",
                                             GetListenerName());
        return;
    }
    const int top = mItems.empty() || mItems.back().mComponent == nullptr
                        ? 0
                        : mItems.back().mComponent->getBottom();
    component->setBounds(0, top, getWidth(), component->getHeight());
    component->setVisible(visible);
    addAndMakeVisible(component);
    // addAndMakeVisible shows the component whatever was asked, so the wanted state is set again.
    // The list starts listening only afterwards, so these changes do not reach its visibility
    // handler.
    component->setVisible(visible);
    mItems.push_back({visible, component, false});
    component->AddListener(this);
    if (mFitOnChildResize && visible && component->getBottom() > getHeight())
        setSize(getWidth(), component->getBottom());
}

void SCList::AddItems(std::vector<std::unique_ptr<SmartComponent>>& components)
{
    std::vector<std::unique_ptr<SmartComponent>> taken;
    // The swap empties the caller's vector at once. Components not yet released still belong to
    // taken, which deletes them if a later step throws.
    taken.swap(components);
    for (std::unique_ptr<SmartComponent>& owned : taken)
    {
        if (owned == nullptr)
            continue;
        SmartComponent* component = owned.release();
        const int top = mItems.empty() || mItems.back().mComponent == nullptr
                            ? 0
                            : mItems.back().mComponent->getBottom();
        component->setBounds(0, top, getWidth(), component->getHeight());
        addAndMakeVisible(component);
        // The final true marks the item as owned, which makes DropItems delete it; after the
        // release above, no smart pointer holds it.
        mItems.push_back({true, component, true});
        component->AddListener(this);
    }
}

void SCList::ResizeChildren()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::ResizeChildren();
        return;
    }
    // The items take the list's width and keep their own heights and places; the rest of the
    // children, the drawables and the size signals follow the list as usual.
    std::vector<juce::Rectangle<int>> kept;
    // Bounds are saved first because the base call may move and scale every child. A null item
    // gets an empty rectangle so that kept and mItems share indexes. An item at y = 40 with height
    // 20 keeps both when the list goes from 200 to 260 wide, and only its width becomes 260.
    for (const Item& item : mItems)
        kept.push_back(item.mComponent != nullptr ? item.mComponent->getBounds()
                                                  : juce::Rectangle<int>());
    SmartComponent::ResizeChildren();
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mComponent != nullptr)
            mItems[i].mComponent->setBounds(kept[i].withWidth(getWidth()));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
