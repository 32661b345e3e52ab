/*
 * Reads a layout description into LayoutAttributes, then keeps the listed items stacked in their
 * container by listening to resizes, visibility changes and deletions. Two passes do the work:
 * ResizeItems fits the items to the container, and ResizeLayout fits the container to the items.
 * Both set sizes on components this object listens to, so mResizingItems and mResizingLayout mark
 * changes the layout makes itself and stop them from feeding back. The float mLength of each item
 * is the running record of its share, while the component holds the whole-pixel size.
 * InitAfterAllGUILoaded has to run once the components have their sizes, since it rereads the
 * lengths and does the first stacking.
 */
#include "jucemeridanelib/widgets/layout/Layout.h"

#include "jucemeridanelib/widgets/controls/TabbedGroup.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/display/Displays.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::UIBuilderContext;

namespace {

std::string Name(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// Reads an optional yes/no attribute whose value may be a constant of the description. `fallback`
// is returned only when the attribute is absent.
bool Mapped(const XmlNode* node, const char* name, bool fallback, const UIBuilderContext& context)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr
               ? fallback
               : GetMappedAttributeValue(attribute, Name(node), context.mConstants);
}

}  // namespace

// Resolves every name to a component or action while parsing, so the names must already exist in
// the builder's context. A name that is not found throws instead of leaving a null item, and the
// constructor relies on this when it dereferences mComponent without a test.
LayoutAttributes Layout::GetLayoutAttribute(XmlNode* node, const std::string&, UIBuilder& builder)
{
    UIBuilderContext& context = builder.GetContext();
    LayoutAttributes attributes;
    // A hosted layout that opts out returns default attributes: no container and no items. The
    // Layout is still created, but its passes return early on the null container.
    if ((context.mSlotUI || context.mNKSHost) && Mapped(node, "ignore-if-hosted", false, context))
        return attributes;
    attributes.mScreenBottom = builder.GetDisplays()->GetUserAreaUnion().getBottom();
    attributes.mContainer = context.mRootComponent;
    if (const XmlAttribute* component = node->first_attribute("component"))
    {
        const std::string wanted = DeclarativeUI::ReplaceStringConstants(AttributeValue(*component),
                                                                         context.mStringConstants);
        attributes.mContainer = context.mRootComponent == nullptr
                                    ? nullptr
                                    : context.mRootComponent->FindChildComponent(wanted, true, -1);
        if (attributes.mContainer == nullptr)
            THROW_CEXCEPTION("The layout component " + wanted + " has not been found.");
    }
    // Only actions already in mActions can match, so the tabbed group has to be built before the
    // layout that names it. Both the listener name and the type must fit; an action of another
    // class with the same name is passed over.
    if (const XmlAttribute* group = node->first_attribute("tabbed-group"))
    {
        const std::string wanted =
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*group), context.mStringConstants);
        for (const auto& [title, action] : context.mActions)
            if (action != nullptr && action->GetListenerName() == wanted)
                if (auto* tabbed = dynamic_cast<TabbedGroup*>(action))
                {
                    attributes.mTabbedGroup = tabbed;
                    break;
                }
        if (attributes.mTabbedGroup == nullptr)
            THROW_CEXCEPTION("The layout component " + wanted + " has not been found.");
    }
    SmartComponent* container = attributes.mContainer;
    attributes.mHorizontal = Mapped(node, "horizontal", false, context);
    // Unlike the neighbouring flags, this one does not go through the constants. When it is absent
    // the default of LayoutAttributes stays, which is true.
    if (const XmlAttribute* listen = node->first_attribute("listen-comps"))
        attributes.mListenComps = GetBoolAttribute(listen, Name(node));
    // A fixed size is a flag, not a number: it freezes the container's size at this moment. The -1
    // default means "not fixed", so a container of height 0 still counts as fixed.
    if (Mapped(node, "fixed-height", false, context) && container != nullptr)
        attributes.mFixedHeight = container->getHeight();
    if (Mapped(node, "fixed-width", false, context) && container != nullptr)
        attributes.mFixedWidth = container->getWidth();
    attributes.mFitToScreen = Mapped(node, "fit-to-screen", false, context);
    const bool horizontal = attributes.mHorizontal;

    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are also nodes for rapidxml and must not reach
        // the name check below.
        if (child->type() != rapidxml::node_element)
            continue;
        if (Name(child) != "smartcomponent")
            throw CException("[LAYOUT] Unknown node " + Name(child),
                             "Meridane::JuceMeridaneLib::Layout::GetLayoutAttribute", 0);
        const XmlAttribute* title = child->first_attribute("title");
        CheckRequiredAttribute(title, __FILE__, __LINE__, "title");
        const std::string wanted =
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*title), context.mStringConstants);
        LayoutItem item;
        item.mComponent =
            container == nullptr ? nullptr : container->FindChildComponent(wanted, true, -1);
        if (item.mComponent == nullptr)
            THROW_CEXCEPTION("The layout child component " + wanted + " has not been found.");
        // The first attribute present decides, even if its value is false: with fixed-length 0, a
        // fixed-width or fixed-height on the same item is not looked at. The width and height
        // spellings are accepted only along the layout's axis, width when horizontal and height
        // when vertical.
        if (const XmlAttribute* fixed = child->first_attribute("fixed-length"))
            item.mFixed = GetMappedAttributeValue(fixed, Name(child), context.mConstants);
        else if (const XmlAttribute* fixedWidth = child->first_attribute("fixed-width"))
        {
            if (!horizontal)
                THROW_CEXCEPTION(
                    "Can't have items with fixed-width in a vertical layout. Prefer to "
                    "use fixed-length instead of fixed-width or fixed-height.");
            item.mFixed = GetMappedAttributeValue(fixedWidth, Name(child), context.mConstants);
        }
        else if (const XmlAttribute* fixedHeight = child->first_attribute("fixed-height"))
        {
            if (horizontal)
                THROW_CEXCEPTION(
                    "Can't have items with fixed-height in an horizontal layout. "
                    "Prefer to use fixed-length instead of fixed-width or "
                    "fixed-height.");
            item.mFixed = GetMappedAttributeValue(fixedHeight, Name(child), context.mConstants);
        }
        // Same precedence as for the fixed attributes. std::stoi takes a plain number only, not a
        // constant, and throws a standard exception, not a CException, when the text does not
        // start with one.
        if (const XmlAttribute* least = child->first_attribute("min-length"))
            item.mLeastLength = std::stoi(AttributeValue(*least));
        else if (const XmlAttribute* minWidth = child->first_attribute("min-width"))
        {
            if (!horizontal)
                THROW_CEXCEPTION(
                    "Can't have items with min-width in a vertical layout. Prefer to "
                    "use min-length instead of min-width or min-height.");
            item.mLeastLength = std::stoi(AttributeValue(*minWidth));
        }
        else if (const XmlAttribute* minHeight = child->first_attribute("min-height"))
        {
            if (horizontal)
                THROW_CEXCEPTION(
                    "Can't have items with min-height in an horizontal layout. Prefer "
                    "to use min-length instead of min-width or min-height.");
            item.mLeastLength = std::stoi(AttributeValue(*minHeight));
        }
        item.mKeepRatio = Mapped(child, "keep-ratio", false, context);
        // Keep-ratio derives the length from the cross size alone, so a fixed or least length
        // would contradict it.
        if (item.mKeepRatio && (item.mFixed || item.mLeastLength > 0))
            THROW_CEXCEPTION("Layout item  " + wanted +
                             ": can't have both \"keep-ratio\" and (\"fixed-length\" or "
                             "\"min-length\")");
        // Starting value only; InitAfterAllGUILoaded measures again once all components are
        // loaded.
        item.mLength = static_cast<float>(horizontal ? item.mComponent->getWidth()
                                                     : item.mComponent->getHeight());
        attributes.mItems.push_back(item);
    }
    return attributes;
}

// The caller receives a raw pointer from new and takes over ownership.
Layout* Layout::Create(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    return new Layout(name, GetLayoutAttribute(node, name, builder));
}

Layout::Layout(const std::string& name, const LayoutAttributes& attributes)
    : ISmartComponentListener(name),
      mHorizontal(attributes.mHorizontal),
      mFixedHeight(attributes.mFixedHeight),
      mFixedWidth(attributes.mFixedWidth),
      mListenComps(attributes.mListenComps),
      mFitToScreen(attributes.mFitToScreen),
      mContainer(attributes.mContainer),
      mItems(attributes.mItems),
      mTabbedGroup(attributes.mTabbedGroup),
      mScreenBottom(attributes.mScreenBottom)
{
    // Every item is listened to, fixed ones included, because a deletion of any of them must be
    // noticed. Forget and the destructor undo these registrations.
    for (LayoutItem& item : mItems)
    {
        item.mComponent->SetIsResizing(false);
        item.mComponent->AddListener(this);
    }
    if (mContainer != nullptr)
        mContainer->AddListener(this);
    RegisterSlot<void()>("resizelayout", DeclarativeUI::e_void_void,
                         [this] { ResizeLayout(mContainer); });
    // The index counts the items in description order. An index outside the list is ignored, so a
    // group may have more pages than the layout has items.
    RegisterSlot<void(int)>("resize-end", DeclarativeUI::e_void_int, [this](int index) {
        if (index >= 0 && index < static_cast<int>(mItems.size()))
            ResizeLayout(mItems[static_cast<std::size_t>(index)].mComponent);
    });
}

Layout::~Layout()
{
    // Connections go first, because the slots capture `this` and must not run while the listeners
    // are being removed.
    DisconnectIncomingConnections();
    for (LayoutItem& item : mItems)
        item.mComponent->RemoveListener(this);
    if (mContainer != nullptr)
        mContainer->RemoveListener(this);
}

// Size along the stacking axis. Length and Cross let the passes below serve both orientations.
int Layout::Length(const juce::Component& component) const
{
    return mHorizontal ? component.getWidth() : component.getHeight();
}

int Layout::Cross(const juce::Component& component) const
{
    return mHorizontal ? component.getHeight() : component.getWidth();
}

// The container must not be null; callers test it. The result is negative when the container's top
// lies below the user areas.
int Layout::SpaceBelowContainer() const
{
    return mScreenBottom - mContainer->getScreenY();
}

// Sums the recorded float lengths, not the components' pixel sizes, so it reflects shares that
// have not been placed yet. Only a vertical fit-to-screen layout is capped: lengths 100, 200 and
// 300 give 600, but with the container's top at 500 and the screen bottom at 1000 the result is
// 500.
float Layout::GetContentLength() const
{
    float sum = 0.0f;
    for (const LayoutItem& item : mItems)
        if (item.mComponent->mVisible)
            sum += item.mLength;
    if (!mHorizontal && mFitToScreen && mContainer != nullptr)
        sum = std::min(sum, static_cast<float>(SpaceBelowContainer()));
    return sum;
}

// Works from the components' real heights. Across the axis the tallest item counts even when
// hidden, so that showing it later does not change the height; along the axis only visible items
// add up.
int Layout::GetLayoutHeight()
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    int result = 0;
    for (const LayoutItem& item : mItems)
    {
        const int h = item.mComponent->getHeight();
        if (mHorizontal)
            result = std::max(result, h);
        else if (item.mComponent->mVisible)
            result += h;
    }
    if (mHorizontal)
        return result;
    // The cap never drops below a quarter of the container's width, which keeps a container near
    // the screen's bottom usable. With width 400, 50 pixels of space and 300 of content, the
    // height is min(300, max(100, 50)) = 100.
    if (mFitToScreen && mContainer != nullptr)
        result = std::min(result, std::max(mContainer->getWidth() / 4, SpaceBelowContainer()));
    // A stack of hidden items would give 0; the container keeps at least one pixel.
    return std::max(result, 1);
}

// Counterpart of GetLayoutHeight with the axes swapped. There is no screen limit here, and the
// minimum of 1 applies only when the width is the stacking axis.
int Layout::GetLayoutWidth()
{
    if (mFixedWidth >= 0)
        return mFixedWidth;
    int result = 0;
    for (const LayoutItem& item : mItems)
    {
        const int w = item.mComponent->getWidth();
        if (!mHorizontal)
            result = std::max(result, w);
        else if (item.mComponent->mVisible)
            result += w;
    }
    return mHorizontal && result <= 0 ? 1 : result;
}

LayoutItem* Layout::GetItem(const SmartComponent* component)
{
    for (LayoutItem& item : mItems)
        if (item.mComponent == component)
            return &item;
    return nullptr;
}

// Gives the first match in stacking order, or -1 when no item has the name.
int Layout::GetItemIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mComponent->GetComponentName() == name)
            return static_cast<int>(i);
    return -1;
}

// Spreads the container's length over the flexible items in proportion to their recorded lengths,
// after fixed and keep-ratio items have taken theirs. Example: container 300, one fixed item of 50
// and flexible ones of 100 and 200. The content is 350 and the excess 50, so the flexible total of
// 300 must become 250, and the items get 83.33 and 166.67.
void Layout::ResizeItems(bool useContainerCross)
{
    if (mContainer == nullptr)
        return;
    // Placing an item can report a resize back to this object; the flag makes
    // onSmartComponentResized ignore those reports.
    const juce::ScopedValueSetter<bool> resizing(mResizingItems, true);
    const float containerLength = static_cast<float>(Length(*mContainer));
    const int containerCross = Cross(*mContainer);
    float excess = GetContentLength() - containerLength;
    float flexibleTotal = 0.0f;
    for (LayoutItem& item : mItems)
    {
        const bool visible = item.mComponent->mVisible;
        // Scales the recorded length by container cross over item cross: length 80 at cross 40
        // becomes 160 at cross 80. A zero cross size is left out of the calculation, which also
        // avoids a division by zero. What a visible item gains here is added to the excess, so the
        // flexible items pay for it.
        if (item.mKeepRatio)
        {
            const int cross = Cross(*item.mComponent);
            if (cross != containerCross)
            {
                float length = item.mLength;
                if (containerCross != 0)
                    length *= static_cast<float>(containerCross);
                if (cross != 0)
                    length /= static_cast<float>(cross);
                if (visible)
                    excess += length - item.mLength;
                item.mLength = length;
            }
        }
        else if (!item.mFixed && visible)
            flexibleTotal += item.mLength;
    }
    // A negative excess means free room and makes the flexible items grow. The inner min stops the
    // shrinking at zero when the excess is larger than all they have.
    const float wanted = std::max(0.0f, flexibleTotal - std::min(flexibleTotal, excess));
    for (LayoutItem& item : mItems)
    {
        if (item.mFixed || item.mKeepRatio)
            continue;
        // When less than one pixel is left, the lengths are divided by their total and become
        // fractions that sum to about 1: 100 and 200 turn into 0.33 and 0.67. The proportions
        // therefore survive a collapsed container, and the next pass multiplies the fractions by
        // the room available again. Hidden flexible items are scaled too, so they come back in
        // proportion.
        if (flexibleTotal >= 1.0f)
            item.mLength = (wanted >= 1.0f ? wanted * item.mLength : item.mLength) / flexibleTotal;
        else if (wanted >= 1.0f)
            item.mLength = wanted * item.mLength;
    }
    // `running` is the exact end of the stack and `position` the pixel end; `carry` hands the
    // rounding difference to the next flexible item. In the example above, 83.33 is placed as 83,
    // the carry is 0.33, and 166.67 + 0.33 gives 167, so the stack ends exactly at 300.
    int position = 0;
    float running = 0.0f;
    float carry = 0.0f;
    for (LayoutItem& item : mItems)
    {
        SmartComponent& component = *item.mComponent;
        int length = 0;
        // A fixed item keeps the size its component has now. The least length is applied only to
        // flexible items and wins over the share, so the stack can become longer than the
        // container.
        if (item.mFixed)
            length = Length(component);
        else if (item.mKeepRatio)
            length = static_cast<int>(item.mLength);
        else
            length =
                std::max(item.mLeastLength, static_cast<int>(std::lround(item.mLength + carry)));
        const int cross = useContainerCross ? containerCross : Cross(component);
        const int x = mHorizontal ? position : 0;
        const int y = mHorizontal ? 0 : position;
        const int w = mHorizontal ? length : cross;
        const int h = mHorizontal ? cross : length;
        mContainer->SetChildRelativeBounds(&component, x, y, w, h);
        SetItemBounds(item, x, y, w, h);
        // Read back after placing, so the record matches the size the component really took.
        if (item.mFixed)
            item.mLength = static_cast<float>(Length(component));
        // Hidden items are placed at the current position without advancing it, so the next
        // visible item starts at the same spot.
        if (component.mVisible)
        {
            position += Length(component);
            running += item.mLength;
            carry = running - static_cast<float>(position);
        }
    }
}

// Keeps the items' lengths, sizes the container to hold them and stacks them again. `reference`
// supplies only the cross size: the container itself for a plain restack, or the item whose change
// started it. The virtual calls let a derived class change how sizes are computed and applied.
void Layout::ResizeLayout(SmartComponent* reference)
{
    if (mContainer == nullptr || reference == nullptr)
        return;
    const juce::ScopedValueSetter<bool> resizing(mResizingLayout, true);
    CLog* log = CSingleton<CLog>::GetInstance();
    int w = 0;
    int h = 0;
    int position = 0;
    if (mHorizontal)
    {
        w = GetLayoutWidth();
        h = reference->getHeight();
    }
    else
    {
        h = GetLayoutHeight();
        w = reference->getWidth();
    }
    // Must come before the loop, which reads the container's new cross size for every item.
    mContainer->SetSize(w, h);
    for (LayoutItem& item : mItems)
    {
        SmartComponent& component = *item.mComponent;
        const int x = mHorizontal ? position : 0;
        const int y = mHorizontal ? 0 : position;
        const int iw = mHorizontal ? component.getWidth() : mContainer->getWidth();
        const int ih = mHorizontal ? mContainer->getHeight() : component.getHeight();
        mContainer->SetChildRelativeBounds(&component, x, y, iw, ih);
        SetItemBounds(item, x, y, iw, ih);
        if (component.mVisible)
        {
            // Uses the component's length after placing, in case it did not take the requested
            // size.
            position += Length(component);
            log->Log(kLogGui, CLog::kInfo,
                     mHorizontal ? "update width of layout " : "update height of layout ", position,
                     " by adding component ", component.GetComponentName());
        }
    }
    SetLayoutSize(w, h);
}

void Layout::SetItemBounds(LayoutItem& item, int x, int y, int w, int h)
{
    item.mComponent->setBounds(x, y, w, h);
}

void Layout::SetLayoutSize(int w, int h)
{
    mContainer->setSize(w, h);
}

// Handles a change from either side. A resized container redistributes its items; a resized item
// either resizes the container or, when the container's length is fixed, takes room from its
// neighbours.
void Layout::onSmartComponentResized(SmartComponent* component)
{
    if (!mListenComps || mContainer == nullptr)
        return;
    if (component == mContainer)
    {
        ResizeItems(true);
        // For a fixed length, the new size given from outside becomes the fixed one, and the
        // container is not sized to its content.
        if (mHorizontal && mFixedWidth >= 0)
        {
            mFixedWidth = mContainer->getWidth();
            return;
        }
        if (!mHorizontal && mFixedHeight >= 0)
        {
            mFixedHeight = mContainer->getHeight();
            return;
        }
        // Without a fixed length the container returns to the length of its content. The setSize
        // below may call this method again; the flag lets that inner call lay out the items but
        // keeps it from setting the size once more.
        if (!mResizingLayout)
        {
            const juce::ScopedValueSetter<bool> resizing(mResizingLayout, true);
            const int content = static_cast<int>(GetContentLength());
            if (mHorizontal)
                mContainer->setSize(content, mContainer->getHeight());
            else
                mContainer->setSize(mContainer->getWidth(), content);
        }
        return;
    }
    // The layout caused this change itself and already has the item's length in hand.
    if (mResizingItems || mResizingLayout)
        return;
    LayoutItem* item = GetItem(component);
    if (item == nullptr)
        return;
    const float newLength = static_cast<float>(Length(*component));
    const bool fixedLength = mHorizontal ? mFixedWidth >= 0 : mFixedHeight >= 0;
    if (!fixedLength)
        item->mLength = newLength;
    else
    {
        float total = 0.0f;
        for (const LayoutItem& each : mItems)
            total += each.mLength;
        // Leaves at least one pixel of the total to the other items and never goes below zero.
        const float target = std::max(std::min(newLength, total - 1.0f), 0.0f);
        const float old = item->mLength;
        const float delta = target - old;
        // `old` and `total` were taken before this change, and the loop below depends on those
        // values. Example: with lengths 100, 100 and 200, the first grows to 160. The delta of 60
        // is shared over the other 300, which become 80 and 160, and the sum stays 400.
        item->mLength += delta;
        // The others give up (or take) the difference in proportion to their lengths.
        if (total - old > 0.0f)
            for (LayoutItem& other : mItems)
                if (&other != item)
                    other.mLength -= other.mLength * delta / (total - old);
        // False keeps each item's own cross size; the ResizeLayout call that follows sets the
        // cross size from the changed item.
        ResizeItems(false);
    }
    ResizeLayout(component);
}

// Treated like a resize, since hiding or showing an item changes the content's length. A layout
// bound to a tabbed group waits for the resize-end slot instead. The qualified call runs this
// class's handling even if a derived class overrides the method.
bool Layout::onSmartComponentVisibilityChanging(SmartComponent* component, bool)
{
    if (mTabbedGroup == nullptr && mListenComps)
        Layout::onSmartComponentResized(component);
    return true;
}

// The deleted component is only compared by address and never called. Afterwards no pointer is
// left for the destructor to touch.
void Layout::Forget(const SmartComponent* deleted)
{
    for (LayoutItem& item : mItems)
        if (item.mComponent != deleted)
            item.mComponent->RemoveListener(this);
    if (mContainer != nullptr && mContainer != deleted)
        mContainer->RemoveListener(this);
    mItems.clear();
    mContainer = nullptr;
}

void Layout::onSmartComponentDeleted(SmartComponent* component)
{
    // The layout keeps listening to its items here, so their own deletions still arrive and the
    // destructor can still unregister from those that remain.
    if (component == mContainer)
    {
        // The items stay; without a container every operation does nothing.
        mContainer = nullptr;
        return;
    }
    Forget(component);
}

// Runs after loading because components may have changed size since the description was parsed.
// Connects the group, measures every item again, gives the container its first length and stacks
// the items.
void Layout::InitAfterAllGUILoaded()
{
    const juce::ScopedValueSetter<bool> initialising(mInitialising, true);
    if (mTabbedGroup != nullptr)
    {
        // The group's signal carries an index, which the resize-end slot takes as the item to
        // restack against. A failed connection throws, since the layout would otherwise never
        // follow the group.
        DeclarativeUI::SignalConnector connector(mTabbedGroup, this);
        if (!connector.Connect("ChangeFinishedForComponent", "resize-end"))
            THROW_CEXCEPTION(std::string("Cannot connect signal ") + "ChangeFinishedForComponent" +
                             " from TabbedGroup to slot " + "resize-end" + " from Layout");
    }
    // Comes before GetContentLength, which adds up these records.
    for (LayoutItem& item : mItems)
        item.mLength = static_cast<float>(Length(*item.mComponent));
    if (mContainer == nullptr)
        return;
    // A fixed length stays; otherwise the container takes its content's length.
    const int content = static_cast<int>(GetContentLength());
    if (mHorizontal)
        mContainer->setSize(mFixedWidth >= 0 ? mFixedWidth : content, mContainer->getHeight());
    else
        mContainer->setSize(mContainer->getWidth(), mFixedHeight >= 0 ? mFixedHeight : content);
    ResizeLayout(mContainer);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
