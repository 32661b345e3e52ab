/*
 * Forwards the mouse input one component receives to other components picked by button. Create
 * finds the mask by name, builds the dispatcher, whose constructor registers it as the mask's
 * listener, and then fills the target list from the XML children. When events arrive, the listener
 * callbacks hand one of the Dispatch methods to ByButton, which runs it for each button held, and
 * that method walks mTargets. Mask and targets are raw pointers that are never deleted here, and
 * the deletion callback drops them all together.
 */
#include "jucemeridanelib/actions/MouseDispatcher.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "basictools/CException.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "MouseDispatcher.cpp";
// These must agree with MouseDispatcherTarget::mButton, whose default of 1 means left.
constexpr int kRightButton = 0;
constexpr int kLeftButton = 1;

}  // namespace

MouseDispatcher* MouseDispatcher::Create(XmlNode* node, const std::string& title,
                                         DeclarativeUI::UIBuilder& builder)
{
    const std::string maskName = RequiredAttribute(node, "mask-name", kClass);
    DeclarativeUI::SmartComponent* root = builder.GetRootComponent();
    DeclarativeUI::SmartComponent* mask =
        root == nullptr ? nullptr : root->FindChildComponent(maskName, true, 0);
    // Covers both a missing root and an unknown name. The constructor dereferences the mask, so it
    // must be known to exist before the dispatcher is built.
    if (mask == nullptr)
        DUI_THROW_AT_FUNCTION("Maskcomponent " + maskName + " not found for MouseDispatcher " +
                              title);
    auto* dispatcher = new MouseDispatcher(title, mask);
    try
    {
        GetDispatcherTargets(node, builder, *dispatcher);
    }
    catch (...)
    {
        // The constructor has already registered the object with the mask. Deleting it runs the
        // destructor, which unregisters it, so a bad target does not leave the mask with a
        // listener nobody owns.
        delete dispatcher;
        throw;
    }
    return dispatcher;
}

MouseDispatcher::MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask)
    : ISmartComponentListener(name), mMaskComponent(mask)
{
    mMaskComponent->AddListener(this);
}

MouseDispatcher::~MouseDispatcher()
{
    // Null once the mask has reported its deletion, in which case there is nothing left to
    // unregister from.
    if (mMaskComponent != nullptr)
        mMaskComponent->RemoveListener(this);
}

void MouseDispatcher::GetDispatcherTargets(XmlNode* node, DeclarativeUI::UIBuilder& builder,
                                           MouseDispatcher& dispatcher)
{
    DeclarativeUI::SmartComponent* root = builder.GetRootComponent();
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(child->name(), child->name_size());
        if (element != "smartcomponent")
            DUI_THROW_AT_FUNCTION("[MOUSE DISPATCHER] Unknown node " + element);
        const std::string title = RequiredAttribute(child, "title", kClass);
        DeclarativeUI::SmartComponent* target =
            root == nullptr ? nullptr : root->FindChildComponent(title, true, 0);
        if (target == nullptr)
            WIDGET_THROW(kClass,
                         "The MouseDispatcher target component " + title + " has not been found.");
        const std::string eventType = RequiredAttribute(child, "event_type", kClass);
        // Any value other than "right_click", a misspelt one included, selects the left button.
        dispatcher.AddTarget(target, eventType == "right_click" ? kRightButton : kLeftButton);
    }
}

// The component must not be null, as the Dispatch methods call it unchecked. Adding the same
// component twice makes it receive each matching event twice.
void MouseDispatcher::AddTarget(DeclarativeUI::SmartComponent* component, int button)
{
    mTargets.push_back({component, button});
}

void MouseDispatcher::DispatchMouseDown(int button, const juce::MouseEvent& event)
{
    for (const MouseDispatcherTarget& target : mTargets)
        if (target.mButton == button)
            target.mComponent->mouseDown(event);
}

void MouseDispatcher::DispatchMouseDrag(int button, const juce::MouseEvent& event)
{
    for (const MouseDispatcherTarget& target : mTargets)
    {
        if (target.mButton != button)
            continue;
        target.mComponent->toFront(true);
        target.mComponent->mouseDrag(event);
        // Done inside the loop, so the mask is raised again after each target and not just once at
        // the end. The true argument also asks for keyboard focus, which therefore returns to the
        // mask.
        if (mMaskComponent != nullptr)
            mMaskComponent->toFront(true);
    }
}

void MouseDispatcher::DispatchMouseUp(int button, const juce::MouseEvent& event)
{
    for (const MouseDispatcherTarget& target : mTargets)
        if (target.mButton == button)
            target.mComponent->mouseUp(event);
}

// Takes a pointer to one of the three Dispatch methods, which share one signature, so the button
// test is written once for clicks, drags and releases.
template <typename Dispatch>
void MouseDispatcher::ByButton(const juce::MouseEvent& event, Dispatch dispatch)
{
    // Two separate tests rather than an either-or: with both buttons held the event goes to both
    // groups of targets, and with neither it goes nowhere.
    if (event.mods.isRightButtonDown())
        (this->*dispatch)(kRightButton, event);
    if (event.mods.isLeftButtonDown())
        (this->*dispatch)(kLeftButton, event);
}

void MouseDispatcher::onSmartComponentClicked(DeclarativeUI::SmartComponent*,
                                              const juce::MouseEvent& event)
{
    ByButton(event, &MouseDispatcher::DispatchMouseDown);
}

void MouseDispatcher::onSmartComponentMouseUp(DeclarativeUI::SmartComponent*,
                                              const juce::MouseEvent& event)
{
    ByButton(event, &MouseDispatcher::DispatchMouseUp);
}

void MouseDispatcher::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*,
                                                const juce::MouseEvent& event)
{
    ByButton(event, &MouseDispatcher::DispatchMouseDrag);
}

void MouseDispatcher::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    // Clearing the pointer keeps the destructor from calling into the deleted mask, and with no
    // targets left any later dispatch does nothing.
    mMaskComponent = nullptr;
    mTargets.clear();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
