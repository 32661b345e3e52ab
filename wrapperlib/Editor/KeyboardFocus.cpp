#include "wrapperlib/Editor/KeyboardFocus.h"

#include <X11/Xlib.h>

namespace Meridane {
namespace WrapperLib {

namespace {

bool TakesKeys(const juce::Component& component)
{
    return component.getWantsKeyboardFocus() && component.isShowing() && component.isEnabled();
}

// The text editor inside `component` (itself included) that takes typed keys, else null.
juce::Component* TextEditorIn(juce::Component& component)
{
    if (dynamic_cast<juce::TextEditor*>(&component) != nullptr && TakesKeys(component))
        return &component;
    for (juce::Component* child : component.getChildren())
        if (juce::Component* editor = TextEditorIn(*child))
            return editor;
    return nullptr;
}

// The field a click opened in the component, else the nearest of the component and its parents
// that takes the keyboard.
juce::Component* KeyboardTaker(juce::Component* component, const juce::Component& view)
{
    // A field the click opened that took the keyboard already (a list's name field opened on
    // the release) keeps it: a parent that also takes keys (the list's scrolling view) must
    // not take it over.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (component != nullptr && focused != nullptr && component->isParentOf(focused) &&
        focused->isShowing())
        return focused;
    // A label turned into a text field holds the field as its child; a button that opens a
    // name field holds the field's box, whose text editor is what takes the keys (the box
    // itself, given the keyboard, leaves editing).
    if (component != nullptr)
        for (juce::Component* child : component->getChildren())
            if (TakesKeys(*child))
            {
                juce::Component* editor = TextEditorIn(*child);
                return editor != nullptr ? editor : child;
            }
    for (; component != nullptr && component != &view; component = component->getParentComponent())
        if (component->getWantsKeyboardFocus() && component->isEnabled())
            return component;
    return nullptr;
}

bool IsWithin(Display* display, ::Window window, ::Window inner)
{
    while (inner != 0 && inner != PointerRoot)
    {
        if (inner == window)
            return true;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, inner, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return false;
        inner = parent;
    }
    return false;
}

}  // namespace

bool TakeX11KeyboardFocus(unsigned long window)
{
    static Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || window == 0)
        return false;
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (IsWithin(display, static_cast<::Window>(window), focused))
        return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, static_cast<::Window>(window), &attributes) == 0 ||
        attributes.map_state != IsViewable)
        return false;
    XSetInputFocus(display, static_cast<::Window>(window), RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
}

void ClickFocus::mouseUp(const juce::MouseEvent& event)
{
    juce::Component* taker = KeyboardTaker(event.originalComponent, mView);
    juce::ComponentPeer* peer = mView.getPeer();
    if (taker == nullptr || peer == nullptr || !taker->isShowing())
        return;
    const bool moved =
        TakeX11KeyboardFocus(reinterpret_cast<unsigned long>(peer->getNativeHandle()));
    if (moved || !taker->hasKeyboardFocus(true))
        taker->grabKeyboardFocus();
    mTaker = taker;
    mClickTime = juce::Time::getMillisecondCounter();
}

ClickFocus::ClickFocus(juce::Component& view) : mView(view)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

ClickFocus::~ClickFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void ClickFocus::globalFocusChanged(juce::Component* focused)
{
    juce::Component* taker = mTaker.getComponent();
    if (taker == nullptr)
        return;
    if (juce::Time::getMillisecondCounter() - mClickTime > kRestoreWindowMs)
    {
        mTaker = nullptr;
        return;
    }
    if (focused == nullptr || focused == taker || taker->isParentOf(focused) ||
        !mView.isParentOf(focused) || !taker->isShowing())
        return;
    mTaker = nullptr;
    taker->grabKeyboardFocus();
}

}  // namespace WrapperLib
}  // namespace Meridane
