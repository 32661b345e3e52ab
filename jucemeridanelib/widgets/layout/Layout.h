#pragma once
// The actions "layout" and "animated-layout" (AnimatedLayout.h) of the UI description: they
// stack existing components (the items) one after the other inside a container, side by side
// ("horizontal" 1) or from top to bottom, and keep the stack in order when an item or the
// container changes size or visibility.
//
//   <layout title="Rows" component="Panel" horizontal="0" fixed-height="0" fit-to-screen="0"
//           listen-comps="1" tabbed-group="Pages" ignore-if-hosted="0">
//     <smartcomponent title="Header" fixed-length="1"/>
//     <smartcomponent title="Body" min-length="40"/>
//     <smartcomponent title="Picture" keep-ratio="1"/>
//   </layout>
//
// An item keeps its length ("fixed-length"; "fixed-width" or "fixed-height" along the axis),
// takes a share of the container ("min-length" the least it gets), or follows the container's
// cross size in proportion ("keep-ratio"). Hidden items (their requested visibility,
// SmartComponent::mVisible) take no room. Lengths are measured along the axis.
//
// Slots: "resizelayout" (restack against the container) and "resize-end" (item index: restack
// against that item). A layout bound to a tabbed group restacks when the group has switched.
// A layout owns no component; it forgets its items once one of them is deleted.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
}  // namespace DeclarativeUI
class TabbedGroup;

struct LayoutItem
{
    DeclarativeUI::SmartComponent* mComponent = nullptr;
    bool mFixed = false;
    bool mKeepRatio = false;
    int mLeastLength = 0;
    float mLength = 0.0f;
};

struct LayoutAttributes
{
    bool mHorizontal = false;
    int mFixedHeight = -1;
    int mFixedWidth = -1;
    bool mListenComps = true;
    bool mFitToScreen = false;
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup = nullptr;
    // The bottom of the screens' user areas, for "fit-to-screen".
    int mScreenBottom = 0;
};

class Layout : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    Layout(const std::string& name, const LayoutAttributes& attributes);
    ~Layout() override;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // Throws CException on description errors (texts in the source).
    static Layout* Create(XmlNode* node, const std::string& name,
                          DeclarativeUI::UIBuilder& builder);
    static LayoutAttributes GetLayoutAttribute(XmlNode* node, const std::string& name,
                                               DeclarativeUI::UIBuilder& builder);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component,
                                            bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded() override;
    // Recomputes the items' lengths against the container and places them; `useContainerCross`
    // stretches them to the container's cross size.
    void ResizeItems(bool useContainerCross) override;

    virtual void ResizeLayout(DeclarativeUI::SmartComponent* reference);
    virtual void SetItemBounds(LayoutItem& item, int x, int y, int w, int h);
    virtual void SetLayoutSize(int w, int h);
    virtual int GetLayoutHeight();
    virtual int GetLayoutWidth();

    DeclarativeUI::SmartComponent* GetContainer() const { return mContainer; }
    const std::vector<LayoutItem>& GetItems() const { return mItems; }
    bool IsHorizontal() const { return mHorizontal; }

protected:
    int Length(const juce::Component& component) const;
    int Cross(const juce::Component& component) const;
    float GetContentLength() const;
    LayoutItem* GetItem(const DeclarativeUI::SmartComponent* component);
    int GetItemIndex(const std::string& name) const;
    // The space between the container's top on the screen and the screens' bottom.
    int SpaceBelowContainer() const;
    // Forgets items and container after stopping to listen to the survivors.
    void Forget(const DeclarativeUI::SmartComponent* deleted);

    bool mInitialising = false;
    bool mHorizontal;
    int mFixedHeight;
    int mFixedWidth;
    bool mListenComps;
    bool mResizingItems = false;
    bool mResizingLayout = false;
    bool mFitToScreen;
    DeclarativeUI::SmartComponent* mContainer;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup;
    int mScreenBottom;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
