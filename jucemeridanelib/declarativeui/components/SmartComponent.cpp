// SmartComponent: construction and destruction, the child registry, listeners, visibility,
// resizing, painting and the OpenGL pass. Mouse handling is in SmartComponentMouse.cpp; open
// and close, skins, images and state in SmartComponentImages.cpp.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <algorithm>
#include <climits>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// The base slot that sets one of a component's colours from a hex text and repaints it.
template <void (ADrawable::*SetColour)(juce::Colour)>
boost::any MakeColourSlot(SmartComponent& component)
{
    // The component is captured by reference, so the slot must not run after the component is
    // gone; the destructor cuts the incoming connections first.
    return std::function<void(const std::string&)>([&component](const std::string& text) {
        (component.*SetColour)(ADrawable::SafeParseHexColour(text));
        component.repaint();
    });
}

}  // namespace

// The hover colour is looked up once, here. The foreground starts as kNoColour, which
// PaintComponent reads as no overlay.
SmartComponent::SmartComponent(const std::string& name)
    : juce::Component(Utf8ToJuceString(name)),
      ADrawable(name),
      mForegroundColour(kNoColour),
      mHoverColour(CSingleton<AColour>::GetInstance()->GetColour("sc-hover"))
{
    // JUCE then does not repaint on mouse enter, exit or press by itself, so the hover and pressed
    // looks appear only after an explicit repaint.
    setRepaintsOnMouseActivity(false);
}

// Created on first request, even through a const component. Code that emits tests mBaseSignals
// first, as ResizeChildren does, so a component nobody connected to allocates nothing.
SmartComponent::BaseSignals& SmartComponent::GetBaseSignals() const
{
    if (mBaseSignals == nullptr)
        mBaseSignals = std::make_unique<BaseSignals>();
    return *mBaseSignals;
}

// With a null info this only tests whether the name exists and creates no signals. Otherwise the
// holder receives a pointer to a signal inside this component, valid only as long as the component
// lives.
bool SmartComponent::FindBuiltInSignal(const std::string& name, SignalSlotInfo* info) const
{
    struct Entry
    {
        const char* mName;
        int mType;
        boost::any (*mHolder)(BaseSignals&);
    };
    // The lambdas capture nothing and so convert to plain function pointers, which lets one static
    // table serve every component. The type given in a row must match the signal its lambda
    // returns, because boost::any gives back only the exact type stored.
    static const Entry kSignals[] = {
        {"ComponentChanged", e_void_string,
         [](BaseSignals& s) -> boost::any { return &s.mComponentChanged; }},
        {"MouseDown", e_void_string,
         [](BaseSignals& s) -> boost::any { return &s.mMouseDownSignal; }},
        {"MouseDownVoid", e_void_void,
         [](BaseSignals& s) -> boost::any { return &s.mMouseDownVoid; }},
        {"MouseUpVoid", e_void_void, [](BaseSignals& s) -> boost::any { return &s.mMouseUpVoid; }},
        {"IsVisible", e_void_void, [](BaseSignals& s) -> boost::any { return &s.mIsVisible; }},
        {"IsNotVisible", e_void_void,
         [](BaseSignals& s) -> boost::any { return &s.mIsNotVisible; }},
        {"HeightChanged", e_void_int,
         [](BaseSignals& s) -> boost::any { return &s.mHeightChanged; }},
        {"WidthChanged", e_void_int, [](BaseSignals& s) -> boost::any { return &s.mWidthChanged; }},
        {"ComponentDraggedY", e_void_int,
         [](BaseSignals& s) -> boost::any { return &s.mComponentDraggedY; }},
    };
    for (const Entry& entry : kSignals)
    {
        if (name != entry.mName)
            continue;
        if (info != nullptr)
        {
            info->mName = name;
            info->mType = entry.mType;
            // This is where the signals come into existence if nothing asked for them before.
            info->mHolder = entry.mHolder(GetBaseSignals());
        }
        return true;
    }
    return false;
}

// Works like FindBuiltInSignal, except that each successful request with an info builds a new
// function object bound to this component.
bool SmartComponent::FindBuiltInSlot(const std::string& name, SignalSlotInfo* info) const
{
    using TextSlot = std::function<void(const std::string&)>;
    using VoidSlot = std::function<void()>;
    using IntSlot = std::function<void(int)>;
    struct Entry
    {
        const char* mName;
        int mType;
        boost::any (*mMake)(SmartComponent&);
    };
    static const Entry kSlots[] = {
        {"SetSkin", e_void_string,
         [](SmartComponent& c) -> boost::any {
             // Wrapped in the named function type before it enters the boost::any: a bare lambda
             // has a type of its own that a receiver could not ask for.
             return TextSlot([&c](const std::string& skin) { c.SetSkin(skin); });
         }},
        {"UpdateOnColorChanged", e_void_void,
         [](SmartComponent& c) -> boost::any {
             return VoidSlot([&c] { c.UpdateOnColorChanged(); });
         }},
        {"SetText", e_void_string,
         [](SmartComponent& c) -> boost::any {
             return TextSlot([&c](const std::string& text) {
                 c.SetText(text);
                 c.repaint();
             });
         }},
        {"SetTextColor", e_void_string, &MakeColourSlot<&ADrawable::SetTextColour>},
        {"SetBackgroundColor", e_void_string, &MakeColourSlot<&ADrawable::SetBackgroundColour>},
        {"SetBorderColor", e_void_string, &MakeColourSlot<&ADrawable::SetBorderColour>},
        {"OpenComponent", e_void_string,
         [](SmartComponent& c) -> boost::any {
             return TextSlot([&c](const std::string& text) { c.OpenComponent(text); });
         }},
        {"CloseComponent", e_void_string,
         [](SmartComponent& c) -> boost::any {
             return TextSlot([&c](const std::string& text) { c.CloseComponent(text); });
         }},
        {"OpenComponentVoid", e_void_void,
         [](SmartComponent& c) -> boost::any {
             return VoidSlot([&c] { c.OpenComponent(std::string()); });
         }},
        {"CloseComponentVoid", e_void_void,
         [](SmartComponent& c) -> boost::any {
             return VoidSlot([&c] { c.CloseComponent(std::string()); });
         }},
        {"OpenOrCloseVoid", e_void_void,
         [](SmartComponent& c) -> boost::any {
             // Uses the component's own visible flag and not isShowing, so a hidden parent does
             // not change the value passed: 1 when visible, 0 when not.
             return VoidSlot([&c] { c.CloseOrOpen(c.isVisible() ? 1 : 0); });
         }},
        {"OpenOrClose", e_void_int,
         [](SmartComponent& c) -> boost::any {
             return IntSlot([&c](int value) { c.OpenOrClose(value); });
         }},
        {"CloseOrOpen", e_void_int,
         [](SmartComponent& c) -> boost::any {
             return IntSlot([&c](int value) { c.CloseOrOpen(value); });
         }},
        {"SetHeight", e_void_int,
         [](SmartComponent& c) -> boost::any {
             return IntSlot([&c](int value) { c.SetHeight(value); });
         }},
        {"SetWidth", e_void_int,
         [](SmartComponent& c) -> boost::any {
             return IntSlot([&c](int value) { c.SetWidth(value); });
         }},
        {"SimulateMouseDown", e_void_void,
         [](SmartComponent& c) -> boost::any {
             return VoidSlot([&c] {
                 // The main mouse source at (0, 0): no modifiers, no pressure, no component, no
                 // clicks.
                 const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {},
                                              juce::ModifierKeys(), 0.0f,
                                              juce::MouseInputSource::defaultOrientation,
                                              juce::MouseInputSource::defaultRotation,
                                              juce::MouseInputSource::defaultTiltX,
                                              juce::MouseInputSource::defaultTiltY, nullptr,
                                              nullptr, juce::Time(), {}, juce::Time(), 0, false);
                 // A direct call, so no mouse up follows from JUCE. The event carries null
                 // component pointers, and mouse-down code reached from here must not dereference
                 // them.
                 c.mouseDown(event);
             });
         }},
        {"SetEnabled", e_void_int,
         [](SmartComponent& c) -> boost::any {
             return IntSlot([&c](int value) { c.setEnabled(value > 0); });
         }},
        {"SetDisabled", e_void_int,
         [](SmartComponent& c) -> boost::any {
             // The subtraction binds before the comparison: 0 enables the component and 1 disables
             // it, the reverse of SetEnabled.
             return IntSlot([&c](int value) { c.setEnabled(1 - value > 0); });
         }},
    };
    for (const Entry& entry : kSlots)
    {
        if (name != entry.mName)
            continue;
        if (info != nullptr)
        {
            info->mName = name;
            info->mType = entry.mType;
            // The lookup is const but slots change the component, so the constness is removed
            // here. The component itself must not be a const object.
            info->mHolder = entry.mMake(const_cast<SmartComponent&>(*this));
        }
        return true;
    }
    return false;
}

SmartComponent::~SmartComponent()
{
    // No slot of this component runs from here on: they call into its derived parts.
    DisconnectIncomingConnections();
    // A copy, because a listener may remove itself from within the callback, which would
    // invalidate an iterator into the set.
    const std::vector<ISmartComponentListener*> listeners(mListeners.begin(), mListeners.end());
    for (ISmartComponentListener* listener : listeners)
        listener->onSmartComponentDeleted(this);
    mListeners.clear();

    // Last listed first; the signal objects themselves go with the members.
    if (mBaseSignals != nullptr)
    {
        BaseSignals& s = *mBaseSignals;
        SignalVoidInt* const intSignals[] = {&s.mComponentDraggedY, &s.mWidthChanged,
                                             &s.mHeightChanged};
        for (SignalVoidInt* signal : intSignals)
            signal->disconnect_all_slots();
        SignalVoidVoid* const voidSignals[] = {&s.mIsNotVisible, &s.mIsVisible, &s.mMouseUpVoid,
                                               &s.mMouseDownVoid};
        for (SignalVoidVoid* signal : voidSignals)
            signal->disconnect_all_slots();
        s.mMouseDownSignal.disconnect_all_slots();
        s.mComponentChanged.disconnect_all_slots();
    }

    // Registered children in registration order, each with its own subtree.
    for (ChildEntry& entry : mChildren)
        entry.mComponent.reset();
    // The children were destroyed one by one above because clear() alone does not promise an order
    // of destruction.
    mChildren.clear();
    mExtraDrawables.clear();
    // The graphics object draws into the image, so it has to go first.
    mBufferGraphics.reset();
    mBufferImage.reset();
}

// ---------------------------------------------------------------------------------------------
// Child registry

void SmartComponent::ComputeFractions(ChildEntry& entry, double width, double height) const
{
    // Divided in single precision, kept as double.
    const juce::Rectangle<int>& b = entry.mPixelBounds;
    // A child at x = 50 in a parent 200 wide gets 0.25. Width and height must not be zero; the
    // callers test this. Later layouts start from the fractions and not from the last rounded
    // pixels, so rounding errors do not build up over repeated resizes.
    entry.mRelX = static_cast<float>(b.getX()) / static_cast<float>(width);
    entry.mRelY = static_cast<float>(b.getY()) / static_cast<float>(height);
    entry.mRelW = static_cast<float>(b.getWidth()) / static_cast<float>(width);
    entry.mRelH = static_cast<float>(b.getHeight()) / static_cast<float>(height);
    entry.mHasFractions = true;
}

// Takes ownership of the child and records its bounds for later layouts. It does not add the child
// to JUCE's component tree.
void SmartComponent::AddChildComponentEntry(SmartComponent* child)
{
    if (child == nullptr)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "null child given to component ",
                        GetComponentName());
        return;
    }
    // Compared by pointer: registering a child twice would give it two owners and delete it twice.
    // Names are not compared, and a lookup by name returns the first match.
    for (const ChildEntry& entry : mChildren)
    {
        if (entry.mComponent.get() == child)
        {
            DUI_LOG_LOCATED(kLogGui, CLog::kError, "Child ", child->GetComponentName(),
                            " already registered for component ", GetComponentName());
            return;
        }
    }
    ChildEntry entry;
    // The name is copied now and searches use this copy, so renaming the child later does not
    // affect them.
    entry.mName = child->GetComponentName();
    entry.mComponent.reset(child);
    // The bounds at this moment are the reference for scaling. Moving the child later changes the
    // reference only through SetChildRelativeBounds.
    entry.mPixelBounds = child->getBounds();
    entry.mHasFractions = false;
    // A parent without size yet keeps the pixels until its first size.
    if (getWidth() != 0 && getHeight() != 0)
        ComputeFractions(entry, getWidth(), getHeight());
    mLastChildName = entry.mName;
    mChildren.push_back(std::move(entry));
}

SmartComponent* SmartComponent::GetChild(int index) const
{
    // The cast turns a negative index into a very large one, so a single comparison rejects both
    // ends.
    if (static_cast<unsigned int>(index) >= mChildren.size())
        return nullptr;
    return mChildren[static_cast<std::size_t>(index)].mComponent.get();
}

// Looks at all direct children before descending, then searches the subtree of each child in turn.
// A direct child therefore wins over a deeper one of the same name, but a deep match under the
// first child wins over a grandchild under the second.
SmartComponent* SmartComponent::FindChildComponent(const std::string& name, bool recursive,
                                                   int depth) const
{
    for (const ChildEntry& entry : mChildren)
        if (entry.mName == name)
            return entry.mComponent.get();
    if (recursive)
        for (const ChildEntry& entry : mChildren)
            if (SmartComponent* found = entry.mComponent->FindChildComponent(name, true, depth + 1))
                return found;
    // Inner calls have a depth above 0, so a failed recursive search is logged once and not at
    // every level.
    if (depth == 0)
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kInfo, "Child ", name,
                                             " not found for component ", GetComponentName(),
                                             " - recursive search : ", recursive ? 1 : 0);
    return nullptr;
}

SmartComponent* SmartComponent::GetPreviousComponent() const
{
    // Searched by name, so the result is null once that child has been removed, and the first of
    // several children that share the name.
    return FindChildComponent(mLastChildName, false, 0);
}

// The arguments are pixels, although the fractions are what the layout uses. The child itself is
// not moved here; the new bounds act at the next ResizeChildren.
void SmartComponent::SetChildRelativeBounds(const SmartComponent* child, int x, int y, int w, int h)
{
    const int width = GetBoundsWidth();
    const int height = GetBoundsHeight();
    for (ChildEntry& entry : mChildren)
    {
        if (entry.mComponent.get() != child)
            continue;
        entry.mPixelBounds = juce::Rectangle<int>(x, y, w, h);
        // The old fractions no longer fit the new pixels. If this component has no size yet they
        // stay unset, and ResizeChildren computes them once it has one.
        entry.mHasFractions = false;
        if (width != 0 && height != 0)
            ComputeFractions(entry, width, height);
    }
}

// Returns fractions of the parent's size, not the pixels that SetChildRelativeBounds takes. On
// false the four outputs are left untouched, which also happens for a registered child whose
// fractions are not yet known.
bool SmartComponent::GetChildRelativeBounds(const SmartComponent* child, double& x, double& y,
                                            double& w, double& h) const
{
    for (const ChildEntry& entry : mChildren)
    {
        if (entry.mComponent.get() == child && entry.mHasFractions)
        {
            x = entry.mRelX;
            y = entry.mRelY;
            w = entry.mRelW;
            h = entry.mRelH;
            return true;
        }
    }
    return false;
}

// Hands ownership to the caller, so ignoring the result deletes the child. Only the first entry
// with the name is removed, and the child stays in JUCE's component tree if it was there.
std::unique_ptr<SmartComponent> SmartComponent::RemoveChildEntry(const std::string& name)
{
    for (auto entry = mChildren.begin(); entry != mChildren.end(); ++entry)
    {
        if (entry->mName == name)
        {
            // Moved out before the erase, which would otherwise destroy the child with its entry.
            std::unique_ptr<SmartComponent> child = std::move(entry->mComponent);
            mChildren.erase(entry);
            return child;
        }
    }
    return nullptr;
}

void SmartComponent::ClearChildrenEntries()
{
    // Destroys the children in registration order. JUCE's component destructor also detaches each
    // one from its JUCE parent.
    for (ChildEntry& entry : mChildren)
        entry.mComponent.reset();
    mChildren.clear();
}

// ---------------------------------------------------------------------------------------------
// Listeners

void SmartComponent::AddListener(ISmartComponentListener* listener)
{
    if (listener == nullptr)
        return;
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kDebug, "Add Listeners for widget ",
                                         GetComponentName(), " : ", listener->GetListenerName());
    // The listeners form a set, so adding one twice still gives it one notification per event.
    mListeners.insert(listener);
}

void SmartComponent::RemoveListener(ISmartComponentListener* listener)
{
    // A listener that was not added, null included, is ignored.
    const auto found = mListeners.find(listener);
    if (found == mListeners.end())
        return;
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kDebug, "Remove Listeners for widget ",
                                         GetComponentName(), " : ", listener->GetListenerName());
    mListeners.erase(found);
}

// ---------------------------------------------------------------------------------------------
// Visibility, size and position

void SmartComponent::setVisible(bool shouldBeVisible)
{
    // Records the request before the listeners are asked, so after a veto it can differ from
    // isVisible().
    mVisible = shouldBeVisible;
    bool allowed = true;
    // When NotifyListeners returns false, the method leaves without touching the component again.
    // NotifyVisibilityChanged follows the same rule.
    if (!NotifyListeners([&](ISmartComponentListener* listener) {
            // The call stands before "&& allowed" so that each listener is asked even after one
            // has refused; the other order would skip the rest.
            allowed =
                listener->onSmartComponentVisibilityChanging(this, shouldBeVisible) && allowed;
        }))
        return;
    if (!allowed)
        return;
    juce::Component::setVisible(shouldBeVisible);
    // Passes isShowing() and not the requested value: a component made visible under a hidden
    // parent is reported as not showing. This runs even when the visible flag did not change.
    NotifyVisibilityChanged(isShowing());
    // JUCE calls visibilityChanged only on the component whose own flag changed, so the registered
    // children are told here.
    for (ChildEntry& entry : mChildren)
        entry.mComponent->visibilityChanged();
}

void SmartComponent::NotifyVisibilityChanged(bool showing)
{
    if (!NotifyListeners([&](ISmartComponentListener* listener) {
            listener->onSmartComponentVisibilityChanged(this, showing);
        }))
        return;
    // A hidden child is skipped with its whole subtree, since it does not show whatever its
    // ancestors do.
    for (ChildEntry& entry : mChildren)
        if (entry.mComponent->isVisible())
            entry.mComponent->NotifyVisibilityChanged(showing);
}

void SmartComponent::resized()
{
    ResizeChildren();
    // The drawables take the new size even when a widget's own ResizeChildren places its
    // children without the base's steps.
    UpdateDrawablesSize();
    // Sent last, so listeners find the children and drawables already at their new size.
    NotifyListeners(
        [this](ISmartComponentListener* listener) { listener->onSmartComponentResized(this); });
}

void SmartComponent::moved()
{
    NotifyListeners(
        [this](ISmartComponentListener* listener) { listener->onSmartComponentMoved(this); });
}

void SmartComponent::ResizeChildren()
{
    const int width = getWidth();
    const int height = getHeight();
    const double w = width;
    const double h = height;
    for (ChildEntry& entry : mChildren)
    {
        SmartComponent* child = entry.mComponent.get();
        // A child that opted out through SetIsResizing(false) keeps its bounds.
        if (!child->mIsResizing)
            continue;
        if (!entry.mHasFractions)
        {
            // The first size that is not zero becomes the reference for the stored pixels. A child
            // at x = 100 in a parent that first becomes 400 wide gets 0.25: it stays at 100 now
            // and goes to 200 when the parent is 800 wide.
            if (width == 0 || height == 0)
                continue;
            ComputeFractions(entry, w, h);
        }
        // Adding 0.5 before the cast rounds values of zero or more to the nearest pixel: half of
        // 101 is 50.5 and becomes 51. A changed size makes JUCE call the child's resized(), which
        // carries the layout down the tree.
        child->setBounds(static_cast<int>(w * entry.mRelX + 0.5),
                         static_cast<int>(h * entry.mRelY + 0.5),
                         static_cast<int>(w * entry.mRelW + 0.5),
                         static_cast<int>(h * entry.mRelH + 0.5));
    }
    UpdateDrawablesSize();
    if (mBaseSignals != nullptr)
    {
        // Both signals fire on each layout, height first, even if only one of the two values
        // changed.
        mBaseSignals->mHeightChanged(height);
        mBaseSignals->mWidthChanged(width);
    }
}

void SmartComponent::UpdateDrawablesSize()
{
    // The qualified call reaches the base version directly and skips any override in a widget.
    ADrawable::SetSize(getWidth(), getHeight());
    for (const auto& drawable : mExtraDrawables)
        drawable->SetSize(getWidth(), getHeight());
}

void SmartComponent::SetIsResizing(bool isResizing)
{
    // Read by the parent's ResizeChildren, not by this component's own layout.
    mIsResizing = isResizing;
}

int SmartComponent::GetMaxHeight()
{
    return INT_MAX;
}

bool SmartComponent::GetShouldSaveBounds()
{
    return mShouldSaveBounds;
}

void SmartComponent::SetShouldSaveBounds(bool shouldSave)
{
    mShouldSaveBounds = shouldSave;
}

// ---------------------------------------------------------------------------------------------
// Painting

void SmartComponent::paint(juce::Graphics& g)
{
    // JUCE paints a parent before its children, so the parent's flags are current here and the
    // state travels down one level per paint. Under a parent that is not a SmartComponent the
    // previous value stays.
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        mAncestorDrawsAsImage = parent->mDrawAsImage || parent->mAncestorDrawsAsImage;
    if (mDrawAsImage)
    {
        // Stretched to the current bounds, because the snapshot has the display's scale: 200 x 100
        // at scale 2 is an image of 400 x 200 pixels.
        g.drawImage(mSnapshot, 0, 0, getWidth(), getHeight(), 0, 0, mSnapshot.getWidth(),
                    mSnapshot.getHeight());
        return;
    }
    // The ancestor's snapshot already contains this component's picture.
    if (mAncestorDrawsAsImage)
        return;
    // An exception must not escape into JUCE's paint traversal. It is logged, and the other
    // components still get painted.
    try
    {
        PaintComponent(g);
    }
    catch (const std::exception& e)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "painting of component ", GetComponentName(),
                        " failed: ", e.what());
    }
}

void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    // The snapshot already holds what is painted over the children, so painting it again would
    // draw it twice.
    if (mDrawAsImage)
        return;
    try
    {
        PaintComponentOverChildren(g);
    }
    catch (const std::exception& e)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "painting of component ", GetComponentName(),
                        " failed: ", e.what());
    }
}

void SmartComponent::AppendDrawnTexts(std::vector<DrawnText>& ioTexts) const
{
    // Adds this component's own text only and leaves the entries already collected in place.
    DrawnText text;
    if (GetDrawnText(text))
        ioTexts.push_back(text);
}

void SmartComponent::PaintComponent(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    // A valid buffer image replaces everything below, text and border included. It is copied one
    // to one, not stretched like the snapshot.
    if (mBufferImage != nullptr && mBufferImage->isValid())
    {
        g.drawImage(*mBufferImage, 0, 0, width, height, 0, 0, width, height);
        return;
    }
    // False leaves the children out: the pointer over a child does not count as being over this
    // component.
    const bool mouseOver = isMouseOver(false);
    PaintBackground(g, isMouseButtonDown(false),
                    mouseOver && isEnabled() ? mHoverColour : kNoColour);
    PaintBackgroundImage(g, mouseOver);
    PaintBorder(g);
    if ((mOptions & kOptionDebugDisplay) != 0 && getName() == kRootWindowName)
    {
        g.drawRect(0, 0, width, height, 1);
        g.drawText(getName(), 0, 0, width, height, juce::Justification::centred, false);
    }
    PaintText(g);
    // In the order they were added, above the component's own text.
    for (const auto& drawable : mExtraDrawables)
        drawable->Paint(g);
    // Drawn last as a tint over everything painted here. JUCE paints child components after this,
    // so they are not tinted.
    if (mForegroundColour != kNoColour)
        PaintBackground(g, false, mForegroundColour);
}

void SmartComponent::PaintBackgroundImage(juce::Graphics& g, bool mouseOver)
{
    const ImageEntry* background = FindImageEntry(kBackgroundImage);
    const juce::Rectangle<int> area = getLocalBounds();
    if (background != nullptr && MeridaneImageManager::IsSvg(background->mPath))
    {
        const juce::Drawable* source =
            CSingleton<MeridaneImageManager>::GetInstance()->GetDrawable(background->mPath);
        // An SVG that cannot be obtained draws nothing; the bitmap and hover images below are not
        // tried instead.
        if (source == nullptr)
            return;
        const juce::Colour colour = GetTextColour();
        // Once recoloured, the copy has no black left to replace, so a new colour has to start
        // again from the source. The manager's drawable is left unchanged because others may use
        // it; as long as source, path and colour stay the same, the copy is reused.
        if (mSvgCopy == nullptr || source != mSvgSource || background->mPath != mSvgPath ||
            colour != mSvgColour)
        {
            mSvgCopy = source->createCopy();
            mSvgCopy->replaceColour(juce::Colours::black, colour);
            mSvgSource = source;
            mSvgPath = background->mPath;
            mSvgColour = colour;
        }
        g.setColour(colour);
        // Keeps the drawing's proportions and centres it, while bitmaps below are stretched to the
        // full area.
        mSvgCopy->drawWithin(g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    juce::Image* image = nullptr;
    if (mouseOver)
        image = GetBackgroundHoverImage();
    // A missing or invalid hover image falls back to the normal background, if one is declared.
    if ((image == nullptr || !image->isValid()) && background != nullptr)
        image = GetBackgroundImage();
    if (image != nullptr && image->isValid())
        g.drawImage(*image, 0, 0, area.getWidth(), area.getHeight(), 0, 0, image->getWidth(),
                    image->getHeight());
}

// Takes ownership; null is ignored. The drawable gets the component's size at the next
// UpdateDrawablesSize, not here.
void SmartComponent::AddDrawable(IDrawable* drawable)
{
    if (drawable != nullptr)
        mExtraDrawables.emplace_back(drawable);
}

IDrawable* SmartComponent::GetExtraDrawable(int index) const
{
    // Rejects negative indexes by the same cast as GetChild.
    if (static_cast<unsigned int>(index) >= mExtraDrawables.size())
        return nullptr;
    return mExtraDrawables[static_cast<std::size_t>(index)].get();
}

void SmartComponent::SetDrawAsImage(bool on)
{
    if (on)
    {
        const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const float scale = display != nullptr ? static_cast<float>(display->scale) : 1.0f;
        // Taken before mDrawAsImage is set, since the snapshot calls paint(), which would
        // otherwise draw the old snapshot instead of the live content.
        mSnapshot = createComponentSnapshot(getLocalBounds(), true, scale);
    }
    mDrawAsImage = on;
    // Lets JUCE skip clipping, which is possible because the snapshot is drawn exactly within the
    // local bounds.
    setPaintingIsUnclipped(on);
}

void SmartComponent::CreateBufferImage()
{
    // The old graphics object refers to the old image and must be released before it.
    mBufferGraphics.reset();
    mBufferImage.reset();
    // At least one pixel per side, so a component without size still gets a usable image. The last
    // argument clears it to transparent.
    mBufferImage = std::make_unique<juce::Image>(juce::Image::ARGB, std::max(getWidth(), 1),
                                                 std::max(getHeight(), 1), true);
    mBufferGraphics = std::make_unique<juce::Graphics>(*mBufferImage);
}

juce::Graphics& SmartComponent::GetBufferGraphics()
{
    // Each call starts a new, empty image. Keep the returned reference for the whole drawing: a
    // second call discards what was drawn and leaves the first reference dangling.
    CreateBufferImage();
    return *mBufferGraphics;
}

void SmartComponent::ReleaseBufferImage()
{
    // From here on PaintComponent paints the live content again.
    mBufferGraphics.reset();
    mBufferImage.reset();
}

// ---------------------------------------------------------------------------------------------
// OpenGL

void SmartComponent::RenderOpenGL()
{
    // Hidden components are skipped with everything below them.
    if (!isShowing())
        return;
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i));
        if (child == nullptr)
            continue;
        if (mOpenGLContext == nullptr)
            break;
        if (child->mRendersWithOpenGL)
        {
            juce::Component* owner = mOpenGLContext->mComponent;
            if (owner == nullptr)
                break;
            // Screen positions are compared, so the offset is right however deeply the child is
            // nested below the context's owner.
            const juce::Point<int> childScreen = child->getScreenPosition();
            const juce::Point<int> ownerScreen = owner->getScreenPosition();
            const int dx = childScreen.x - ownerScreen.x;
            const int dy = childScreen.y - ownerScreen.y;
            if (dx > owner->getWidth() || dy > owner->getHeight())
                break;
            if (IOpenGLCalls* calls = mOpenGLContext->mCalls)
            {
                calls->ClearColour(0.0f, 0.0f, 0.0f, 1.0f);
                // Flips y, since OpenGL counts from the bottom. With the owner at screen y 100 and
                // 600 high, and a child at y 150 and 200 high, the result is 100 + 600 - 150 - 200
                // = 350.
                calls->SetViewport(dx,
                                   ownerScreen.y + owner->getHeight() - childScreen.y -
                                       child->getHeight(),
                                   child->getWidth(), child->getHeight());
            }
        }
        // Called after the viewport is set, so the child renders inside it. Children that do not
        // use OpenGL are visited too, because their descendants may.
        child->RenderOpenGL();
    }
}

void SmartComponent::OpenGLContextCreated()
{
    // The base only passes the call on. It follows JUCE's child list, so a child that is not a
    // SmartComponent ends the walk on its branch.
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            child->OpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            child->OpenGLContextClosing();
}

void SmartComponent::UpdateOpenGLContextFromParent()
{
    // Copies from the direct parent only, so the parent must have its pointer before its children
    // are updated. Without a SmartComponent parent the current pointer is kept.
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        mOpenGLContext = parent->mOpenGLContext;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
