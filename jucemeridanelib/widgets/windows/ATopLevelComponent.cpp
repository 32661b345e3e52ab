/*
 * Pairs the pop-up panel with a backdrop that it holds by value, listens to and places beside
 * itself in the parent. UpdateAfterChildrenLoading has to run before OpenComponent can size the
 * backdrop and centre the panel, since it finds the parent both are measured against. Backdrop
 * clicks and the Escape key both end in the virtual CloseComponent, so a derived panel's override
 * sees either way of closing.
 */
#include "jucemeridanelib/widgets/windows/ATopLevelComponent.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;

ATopLevelComponent::ATopLevelComponent(const std::string& name, bool closeOnClick,
                                       bool closeOnEscape)
    : SmartComponent(name),
      ISmartComponentListener(name),
      mTransparentPanel(name + "_TransparentPanel"),
      mCloseOnClick(closeOnClick),
      mCloseOnEscape(closeOnEscape)
{
    mTransparentPanel.AddListener(this);
    mTransparentPanel.mClickOnMouseDown = true;
    mTransparentPanel.SetBackgroundColour(juce::Colour(kTransparentColour));
}

ATopLevelComponent::~ATopLevelComponent()
{
    // The destructor body runs before the members are destroyed, so the backdrop still exists when
    // the panel leaves its listener list.
    mTransparentPanel.RemoveListener(this);
}

ATopLevelComponent* ATopLevelComponent::Create(XmlNode* node, const std::string& name)
{
    const std::string element(node->name(), node->name_size());
    auto flag = [&](const char* attribute) {
        const XmlAttribute* found = node->first_attribute(attribute);
        return found != nullptr && GetBoolAttribute(found, element);
    };
    // All flags are read before the panel is allocated, so an attribute text that throws leaves
    // nothing to free.
    const bool closeOnClick = flag("close-on-click");
    const bool closeOnEscape = flag("close-on-escape");
    const bool darken = flag("darkening-parent");
    auto* panel = new ATopLevelComponent(name, closeOnClick, closeOnEscape);
    panel->SetDarkening(darken);
    return panel;
}

void ATopLevelComponent::SetDarkening(bool darken)
{
    mTransparentPanel.SetBackgroundColour(
        juce::Colour(darken ? kDarkeningColour : kTransparentColour));
    mTransparentPanel.repaint();
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    // A missing parent also gives null here, so a panel that was never added to anything throws
    // just like one inside a plain component.
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParentComponent == nullptr)
        WIDGET_THROW("ATopLevelComponent", "The parent component of toplevel " +
                                               GetComponentName() + " should be a smartcomponent");
    mParentComponent->addChildComponent(mTransparentPanel, -1);
}

void ATopLevelComponent::OpenComponent(const std::string& text)
{
    if (mParentComponent == nullptr)
    {
        SmartComponent::OpenComponent(text);
        return;
    }
    const int parentW = mParentComponent->getWidth();
    const int parentH = mParentComponent->getHeight();
    // The size is read afresh at each opening, so a parent resized while the panel was closed is
    // covered whole again.
    mTransparentPanel.setSize(parentW, parentH);
    mTransparentPanel.setVisible(true);
    // Each half is truncated by itself: parent 801 and panel 400 give 400 - 200 = 200. A panel
    // wider than its parent starts at a negative x, so it overhangs both sides: 300 and 400 give
    // 150 - 200 = -50.
    setTopLeftPosition(parentW / 2 - getWidth() / 2, parentH / 2 - getHeight() / 2);
    SmartComponent::OpenComponent(text);
    // The backdrop goes on top of the ordinary children; the panel, always on top, stays above
    // it.
    mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    setWantsKeyboardFocus(true);
    // JUCE asserts when a component that is not on screen asks for the focus, as happens if the
    // parent is still hidden.
    if (isShowing())
        grabKeyboardFocus();
}

void ATopLevelComponent::CloseComponent(const std::string& text)
{
    mTransparentPanel.setVisible(false);
    SmartComponent::CloseComponent(text);
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey || !mCloseOnEscape)
        return false;
    CloseComponent("");
    return true;
}

void ATopLevelComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Derived panels register this same listener on other components, such as a close button, so
    // the sender has to be checked.
    if (component != &mTransparentPanel)
        return;
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kInfo, "Click on transparent panel ",
                                         mTransparentPanel.GetComponentName());
    if (mCloseOnClick)
        CloseComponent("");
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
