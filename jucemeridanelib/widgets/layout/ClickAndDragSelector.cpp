/*
 * Turns a drag begun on one button or slider into changes of the others the pointer reaches. A
 * click stores the value to spread in mSelectionValue. Later drag events look up the widget under
 * the pointer, switch a button directly and pass a slider to HandOver, which keeps in mTarget the
 * slider whose edit it still has to close. Mouse up closes that edit and resets the gesture, while
 * the deletion of a member empties the selector for good. The click must come before the drags,
 * because a negative mSelectionValue leaves buttons untouched.
 */
#include "jucemeridanelib/widgets/layout/ClickAndDragSelector.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/ButtonControlled.h"
#include "jucemeridanelib/widgets/controls/Slider.h"

#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IParameterController.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

ClickAndDragSelector* ClickAndDragSelector::Create(XmlNode* node, const std::string& name,
                                                   UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    DeclarativeUI::StringConstants constants = context.mStringConstants;
    const XmlAttribute* parentName = node->first_attribute("parent-name");
    CheckRequiredAttribute(parentName, __FILE__, __LINE__, "parent-name");
    const std::string wanted =
        DeclarativeUI::ReplaceStringConstants(AttributeValue(*parentName), constants);
    SmartComponent* root = builder.GetRootComponent();
    // A missing root ends in the same exception as a parent name that is not found.
    SmartComponent* parent = root == nullptr ? nullptr : root->FindChildComponent(wanted, true, -1);
    if (parent == nullptr)
        THROW_CEXCEPTION("Parentcomponent " + wanted + " not found for ClickAndDragSelector " +
                         name);
    // Held by a unique_ptr until release, so an exception for a later child destroys the selector,
    // and its destructor unregisters it from the children already added.
    auto selector = std::make_unique<ClickAndDragSelector>(name, parent);
    for (const DeclarativeUI::AliasMapEntry& entry :
         DeclarativeUI::ReplaceNodeGetListOfAliasMap(node, context))
    {
        // A fresh copy per entry keeps the aliases of one entry out of the next. Each value is
        // resolved against the map being filled, so it can use the constants and the aliases
        // already put in.
        DeclarativeUI::StringConstants entryConstants = constants;
        for (const auto& [alias, value] : entry.mAliases)
            entryConstants[alias] = DeclarativeUI::ReplaceStringConstants(value, entryConstants);
        for (XmlNode* child = entry.mNode->first_node("children"); child != nullptr;
             child = child->next_sibling("children"))
        {
            const XmlAttribute* component = child->first_attribute("component");
            CheckRequiredAttribute(component, __FILE__, __LINE__, "component");
            const std::string childName =
                DeclarativeUI::ReplaceStringConstants(AttributeValue(*component), entryConstants);
            SmartComponent* found = parent->FindChildComponent(childName, true, -1);
            if (found == nullptr)
                THROW_CEXCEPTION("Child component " + childName +
                                 " not found for ClickAndDragSelector " + name);
            selector->AddChild(found);
        }
    }
    return selector.release();
}

ClickAndDragSelector::ClickAndDragSelector(const std::string& name, juce::Component* parent)
    : ISmartComponentListener(name), mParentComponent(parent)
{
}

// Children that were deleted earlier are not touched here, since onSmartComponentDeleted has
// emptied the list by then.
ClickAndDragSelector::~ClickAndDragSelector()
{
    for (SmartComponent* child : mChildren)
        child->RemoveListener(this);
}

// The sweep needs the click reported before the first drag event. A button that fires on release
// would leave mSelectionValue at -1 for the whole drag. The check comes before push_back, so a
// refused button leaves the list as it was.
void ClickAndDragSelector::AddChild(SmartComponent* child)
{
    auto* button = dynamic_cast<Button*>(child);
    if (button != nullptr && !button->mClickOnMouseDown)
        throw CException("Button " + child->GetComponentName() +
                             " should be trigonmousedown to be used on ClickAndDragSelector",
                         "Meridane::JuceMeridaneLib::ClickAndDragSelector::AddChild", 0);
    mChildren.push_back(child);
    child->AddListener(this);
}

void ClickAndDragSelector::onSmartComponentClicked(SmartComponent* component,
                                                   const juce::MouseEvent&)
{
    CLog* log = CSingleton<CLog>::GetInstance();
    if (auto* button = dynamic_cast<Button*>(component))
    {
        mSelectionValue = button->GetToggleState() ? 1.0f : 0.0f;
        log->Log(kLogGui, CLog::kError, "Click on button ", component->GetComponentName(),
                 " on the ClickAndDragSelector : ", mSelectionValue);
    }
    else if (auto* slider = dynamic_cast<Slider*>(component))
    {
        slider->SetDragLocked(false);
        slider->SetJumpOnlyOutsideCursor(true);
        // This value also decides what buttons swept over later become: a slider clicked at 0.3
        // switches them on, one at 0 switches them off.
        mSelectionValue = slider->ApplyReverse(slider->GetParameterController(0)->GetValue());
        log->Log(kLogGui, CLog::kError, "Click on slider ", component->GetComponentName(),
                 " on the ClickAndDragSelector : ", mSelectionValue);
    }
}

// getComponentAt returns the innermost component, which may be a part inside a button or slider,
// so the search climbs until it meets one. It stops at `within`, which is never returned itself;
// null means that neither kind was hit.
SmartComponent* ClickAndDragSelector::WidgetAt(juce::Component& within, juce::Point<int> point)
{
    for (juce::Component* found = within.getComponentAt(point);
         found != nullptr && found != &within; found = found->getParentComponent())
        if (dynamic_cast<Button*>(found) != nullptr || dynamic_cast<Slider*>(found) != nullptr)
            return dynamic_cast<SmartComponent*>(found);
    return nullptr;
}

// Runs for each drag event of the member pressed first, which stays `component` wherever the
// pointer goes. Buttons are handled for any kind of source; the slider part is reached only when
// the gesture began on a slider.
void ClickAndDragSelector::onSmartComponentMouseDrag(SmartComponent* component,
                                                     const juce::MouseEvent& event)
{
    if (mParentComponent == nullptr)
        return;
    const juce::Point<int> inParent =
        mParentComponent->getLocalPoint(component, event.getPosition());
    SmartComponent* under = WidgetAt(*mParentComponent, inParent);
    auto* button = dynamic_cast<Button*>(under);
    const bool on = mSelectionValue > 0.0f;
    // Without a click first (a gesture not started on a member) nothing is painted.
    if (button != nullptr && mSelectionValue >= 0.0f && button->GetToggleState() != on)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kInfo, "Drag on button ",
                                             component->GetComponentName(), "->",
                                             under->GetComponentName(),
                                             " on the ClickAndDragSelector : ", mSelectionValue);
        // The state is set before the parameter is written from it. Further events over the same
        // button find the states equal and write nothing.
        button->SetToggleState(on);
        if (auto* controlled = dynamic_cast<ButtonControlled*>(button))
            controlled->WriteParameterFromState();
    }
    auto* source = dynamic_cast<Slider*>(component);
    if (source == nullptr)
        return;
    auto* target = dynamic_cast<Slider*>(under);
    if (target == nullptr)
    {
        // A probe that follows the pointer across the row only.
        juce::Component* top = component->getTopLevelComponent();
        const juce::Point<int> down = top->getLocalPoint(component, event.getMouseDownPosition());
        const juce::Point<int> distance = event.getPosition() - event.getMouseDownPosition();
        juce::Point<int> probe;
        switch (source->GetStyle())
        {
        // A press at (40, 100) dragged by (30, -50) probes (70, 100), so the neighbour is found
        // even when the pointer has gone above or below it.
        case kVerticalFader:
        case kVerticalBar:
        case kVerticalFaderAndBar:
        case kDraggableIcon:
            probe = {down.x + distance.x, down.y};
            break;
        case kHorizontalFader:
        // Here the same press and drag probe (40, 50).
        case kHorizontalBar:
        case kHorizontalFaderAndBar:
            probe = {down.x, down.y + distance.y};
            break;
        default:
            break;
        }
        target = dynamic_cast<Slider*>(WidgetAt(*top, probe));
    }
    HandOver(*source, target, event);
}

// Moves the drag from slider to slider. Until the pointer first reaches another slider nothing
// happens here and the source follows its own drag; from then on this method moves the sliders
// through JumpToPointer and mouseDown.
void ClickAndDragSelector::HandOver(Slider& source, Slider* target, const juce::MouseEvent& event)
{
    if (target == nullptr)
    {
        // The pointer left the slider it was handed to.
        EndTargetEdit();
        return;
    }
    if (target != &source && !mIsDragging)
    {
        mIsDragging = true;
        // The source is locked so that it stops following the pointer that now moves another
        // slider.
        source.SetDragLocked(true);
        source.mouseExit(event.getEventRelativeTo(&source));
    }
    if (!mIsDragging)
        return;
    const juce::MouseEvent relative = event.getEventRelativeTo(target);
    if (target == mTarget)
    {
        target->JumpToPointer(relative);
        return;
    }
    // The previous slider's edit is closed before the next one opens, so at most one handed-over
    // edit is open at a time.
    EndTargetEdit();
    target->SetDragLocked(true);
    target->SetJumpOnlyOutsideCursor(false);
    if (target == &source)
    {
        // Back on the slider the gesture began on: its own edit is still open.
        target->JumpToPointer(relative);
        return;
    }
    // From here on EndTargetEdit owes this slider one EndEdit, due when the pointer leaves it,
    // reaches another slider or is released.
    mTarget = target;
    target->mouseDown(relative);
}

// Does nothing without a target, so callers need not check. mTarget is cleared before EndEdit, so
// a call arriving here meanwhile cannot end the edit twice.
void ClickAndDragSelector::EndTargetEdit()
{
    if (mTarget == nullptr)
        return;
    Slider* target = mTarget;
    mTarget = nullptr;
    target->GetParameterController(0)->EndEdit();
}

void ClickAndDragSelector::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    EndTargetEdit();
    // Undoes the locks and jump modes set during the sweep on the member sliders, so the next
    // press starts from the same settings.
    for (SmartComponent* child : mChildren)
        if (auto* slider = dynamic_cast<Slider*>(child))
        {
            slider->SetDragLocked(false);
            slider->SetJumpOnlyOutsideCursor(true);
        }
    mSelectionValue = -1.0f;
    mIsDragging = false;
}

// One deleted member switches the whole selector off: the others are unregistered and the null
// parent makes later drags return at once. A deleted target is forgotten without EndEdit, because
// its slider is going away.
void ClickAndDragSelector::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mTarget)
        mTarget = nullptr;
    for (SmartComponent* child : mChildren)
        if (child != component)
            child->RemoveListener(this);
    mParentComponent = nullptr;
    mChildren.clear();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
