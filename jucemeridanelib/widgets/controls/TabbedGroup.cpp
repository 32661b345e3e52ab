/*
 * Switches between pages, each an optional button with an optional component, and keeps the
 * buttons' toggle states in step with what is shown. Create reads the element, picks the variant
 * and feeds it through AddPage; later a click, slot or parameter change ends in ShowPage, or in
 * SetToggleOn for a group with one button and an off component. Bound variants take the page from
 * a parameter and write it back after a click, resizable ones fit a base component around the
 * page, and the sliding one animates the change by timer. Buttons and components are listened to
 * but not owned.
 */
#include "jucemeridanelib/widgets/controls/TabbedGroup.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
namespace Utils = DeclarativeUI::UIBuilderUtils;

namespace {

constexpr const char* kClassName = "TabbedGroup";

// Spreads the indexes evenly over 0 to 1: index 2 of 5 items gives 2 / 4 = 0.5. One item or none
// gives 0, which avoids a division by zero. GetParamIndex is the way back.
float IndexValue(int index, int items)
{
    return items - 1 <= 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(items - 1);
}

bool ReadFlag(const XmlNode* node, const char* name, bool absent, const std::string& title)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr ? absent : GetBoolAttribute(attribute, title);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The action element

TabbedGroup* TabbedGroup::Create(XmlNode* node, const std::string& title,
                                 DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const bool onEntry = ReadFlag(node, "select-on-mouse-entry", false, title);
    const bool activeOnShow = ReadFlag(node, "set-active-on-show", true, title);
    const std::string element(node->name(), node->name_size());
    const bool resizable = element == "resizable_tabbed_group";
    const bool sliding = element == "sliding_tabbed_group";

    XmlNode* defaultNode = node->first_node("default");
    // A param on the default element is what makes the group bound. Sliding exists in the bound
    // form alone, so an unbound sliding element becomes a plain TabbedGroup below.
    const bool bound = defaultNode != nullptr && defaultNode->first_attribute("param") != nullptr;
    std::unique_ptr<TabbedGroup> group;
    if (bound)
    {
        const DeclarativeUI::ParametersAttributes params =
            DeclarativeUI::GetParametersAttributes(defaultNode, title, context);
        auto* generator = context.mParamControllerGenerator;
        if (resizable)
            group = std::make_unique<ResizableTabbedGroupControlled>(title, onEntry, generator,
                                                                     params.mId);
        else if (sliding)
            group = std::make_unique<SlidingTabbedGroupControlled>(title, onEntry, generator,
                                                                   params.mId);
        else
            group = std::make_unique<TabbedGroupControlled>(title, onEntry, generator, params.mId);
    }
    else if (resizable)
    {
        group = std::make_unique<ResizableTabbedGroup>(title, onEntry);
    }
    else
    {
        group = std::make_unique<TabbedGroup>(title, onEntry);
    }
    // Both resizable variants share this base class, so one cast serves them and yields null for
    // the others.
    if (auto* base = dynamic_cast<ResizableTabbedGroupBase*>(group.get()))
        base->AddBaseComponent(node, builder);
    // Must come before the default element is handled, since SetDefaultComponent reads this flag.
    group->SetActiveOnShow(activeOnShow);

    // The controllers of every copy of the element's arrays, each with its aliases; the
    // description's text constants are restored afterwards.
    const bool hasArrays =
        node->first_node("replace") != nullptr || node->first_node("group") != nullptr;
    std::vector<DeclarativeUI::AliasMapEntry> copies;
    if (hasArrays)
        copies = DeclarativeUI::ReplaceNodeGetListOfAliasMap(node, context);
    else
        copies.push_back({{}, node});
    const std::map<std::string, std::string> constants = context.mStringConstants;
    // Restoring in a destructor covers the exits by exception too: a control that is no button, or
    // a page that AddPage refuses, would otherwise leave the copies' constants in the shared
    // context.
    struct RestoreConstants
    {
        DeclarativeUI::UIBuilderContext& mContext;
        const std::map<std::string, std::string>& mSaved;
        ~RestoreConstants() { mContext.mStringConstants = mSaved; }
    } restore{context, constants};
    for (const DeclarativeUI::AliasMapEntry& copy : copies)
    {
        Utils::ReplaceConstants(copy.mAliases, context.mStringConstants);
        for (XmlNode* controller = copy.mNode->first_node("controller"); controller != nullptr;
             controller = controller->next_sibling("controller"))
        {
            SmartComponent* control =
                builder.GetComponentFromAttribute(controller->first_attribute("control"), "control",
                                                  title, !bound);
            Button* button = nullptr;
            if (control != nullptr)
            {
                // The group reads and sets the toggle state of its controls, so a component of
                // another type cannot serve. A null control is let through and gives a page
                // without a button.
                button = dynamic_cast<Button*>(control);
                if (button == nullptr)
                    WIDGET_THROW(kClassName, "Controller (" + control->GetComponentName() +
                                                 ") on group " + title +
                                                 " should be a toggle button");
            }
            SmartComponent* page =
                builder.GetComponentFromAttribute(controller->first_attribute("component"),
                                                  "component", title, false);
            SmartComponent* off =
                builder.GetComponentFromAttribute(controller->first_attribute("component_off"),
                                                  "component_off", title, false);
            group->AddPage(button, page, off);
        }
    }

    if (defaultNode != nullptr)
    {
        if (const XmlAttribute* component = defaultNode->first_attribute("component"))
        {
            group->SetDefaultComponent(
                builder.GetComponentFromAttribute(component, "component", title, true));
        }
        else
        {
            const XmlAttribute* idx = defaultNode->first_attribute("idx");
            // A missing idx becomes -1: a single toggle takes that as off, an unbound group of
            // several pages throws on it, and a bound group ignores the number because its
            // parameter decides.
            const int index = idx == nullptr ? -1 : ParseLenientInt(AttributeValue(*idx));
            if (activeOnShow)
                group->SetActivePage(index);
        }
    }
    if ((builder.GetOptions() & SmartComponent::kOptionStrictParamNames) != 0)
        group->CheckParameter();
    return group.release();
}

// ---------------------------------------------------------------------------------------------
// TabbedGroup

TabbedGroup::TabbedGroup(const std::string& title, bool selectOnMouseEntry)
    : ISmartComponentListener(title), mTitle(title), mSelectOnMouseEntry(selectOnMouseEntry)
{
    // The slots call the virtual SetActivePage when they fire, so a derived group's version runs.
    RegisterSlot<void()>("AllVisible", DeclarativeUI::e_void_void, [this] { ShowAllPages(); });
    RegisterSlot<void(int)>("SetActive", DeclarativeUI::e_void_int,
                            [this](int index) { SetActivePage(index); });
    RegisterSignal("SwitchVisible", DeclarativeUI::e_void_int, &mSwitchVisible);
    RegisterSignal("ChangeFinished", DeclarativeUI::e_void_void, &mChangeFinished);
    RegisterSignal("ChangeFinishedForComponent", DeclarativeUI::e_void_int,
                   &mChangeFinishedForComponent);
}

TabbedGroup::~TabbedGroup()
{
    // The slots capture this, so they are cut off before the pages they work on are let go.
    DisconnectIncomingConnections();
    Forget();
}

// Takes the group off the listener lists of its buttons, pages and off component, then drops the
// pointers without deleting anything. The slots registered per page stay, but HidePage then finds
// its index out of range and just logs it.
void TabbedGroup::Forget()
{
    for (const Page& page : mPages)
    {
        if (page.mButton != nullptr)
            page.mButton->RemoveListener(this);
        if (page.mComponent != nullptr)
            page.mComponent->RemoveListener(this);
    }
    if (mOffComponent != nullptr)
        mOffComponent->RemoveListener(this);
    mPages.clear();
    mOffComponent = nullptr;
}

void TabbedGroup::AddPage(Button* button, SmartComponent* component, SmartComponent* offComponent)
{
    // The index is the page's position and is captured by value in its slots, so pages must be
    // added in the order in which they are to be numbered.
    const int index = static_cast<int>(mPages.size());
    mPages.push_back({button, component});
    const std::string number = std::to_string(index);
    RegisterSlot<void()>("HidePage_" + number, DeclarativeUI::e_void_void,
                         [this, index] { HidePage(index); });
    RegisterSlot<void()>("SetActivePage_" + number, DeclarativeUI::e_void_void,
                         [this, index] { SetActivePage(index); });
    if (button != nullptr)
    {
        button->AddListener(this);
        // The first page starts on and open, the later ones off and closed, so the group has a
        // valid selection before a default is applied.
        button->SetToggleState(index == 0);
    }
    if (component != nullptr)
    {
        component->AddListener(this);
        component->OpenOrClose(index == 0 ? 1 : 0);
    }
    // An off component ends the list: once one has been set, a further AddPage call throws.
    if (mOffComponent != nullptr)
        WIDGET_THROW(kClassName,
                     "Cannot add another connection when using a tabbed group "
                     "controlled by one toggle for component " +
                         mTitle);
    if (offComponent != nullptr)
    {
        // The group now has one page but two states. Index 1 means the page's component and index
        // 0 the off component, which is why a slot numbered 1 is added without a second page.
        mOffComponent = offComponent;
        offComponent->AddListener(this);
        RegisterSlot<void()>("HidePage_1", DeclarativeUI::e_void_void, [this] { HidePage(1); });
        RegisterSlot<void()>("SetActivePage_1", DeclarativeUI::e_void_void,
                             [this] { SetActivePage(1); });
    }
}

void TabbedGroup::SetDefaultComponent(SmartComponent* component)
{
    // For a single toggle the test is simply whether the default is the off component; another
    // component, or null, switches it on. This happens even when mSetActiveOnShow is false.
    if (IsSingleToggle())
    {
        SetToggleOn(component != mOffComponent);
        return;
    }
    if (!mSetActiveOnShow)
        return;
    // A component that belongs to no page leaves the selection as it was. One that is shared by
    // several pages activates them in turn, so the last of them stays selected.
    for (std::size_t i = 0; i < mPages.size(); ++i)
        if (mPages[i].mComponent == component)
            SetActivePage(static_cast<int>(i));
}

void TabbedGroup::HidePage(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mPages.size())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Inavlid index for TabbedGroup::HidePage ",
                        "\n[LOG] ## ", "inIdx", " = ", index, "\n[LOG] ## ", "mName", " = ",
                        mTitle);
        return;
    }
    // Closes the page and its button without selecting another page, changing a toggle state or
    // sending a signal.
    const Page& page = mPages[static_cast<std::size_t>(index)];
    if (page.mButton != nullptr)
        page.mButton->CloseComponent(std::string());
    if (page.mComponent != nullptr)
        page.mComponent->CloseComponent(std::string());
}

// Opens the pages and their buttons but leaves toggle states and the off component as they are.
// The next ShowPage of a group with several pages closes the others again.
void TabbedGroup::ShowAllPages()
{
    for (const Page& page : mPages)
    {
        if (page.mButton != nullptr)
            page.mButton->OpenComponent(std::string());
        if (page.mComponent != nullptr)
            page.mComponent->OpenComponent(std::string());
    }
}

// The entry point that derived groups replace. ShowPage does the work separately, so that a bound
// group can route this call through its parameter and still reach ShowPage without calling itself
// in a loop.
void TabbedGroup::SetActivePage(int index)
{
    ShowPage(index);
}

void TabbedGroup::ShowPage(int index)
{
    if (IsSingleToggle())
    {
        // Index 1 shows page 0's component, while 0 or a negative index shows the off component.
        // No range check is needed here.
        SetToggleOn(index > 0);
        return;
    }
    // Checked before anything is touched, so a bad index leaves the shown page as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= mPages.size())
        WIDGET_THROW(kClassName, "Idx " + std::to_string(index) +
                                     " not valid for tabbed button group " + mTitle);
    // The others are closed before the chosen page is opened. If pages 0 and 1 share one
    // component, choosing 1 closes it through page 0 and then opens it again; the reverse order
    // would leave it hidden.
    for (std::size_t i = 0; i < mPages.size(); ++i)
    {
        if (static_cast<int>(i) == index)
            continue;
        if (mPages[i].mButton != nullptr)
            mPages[i].mButton->SetToggleState(false);
        if (mPages[i].mComponent != nullptr)
            mPages[i].mComponent->CloseComponent(std::string());
    }
    const Page& page = mPages[static_cast<std::size_t>(index)];
    if (page.mButton != nullptr)
        page.mButton->SetToggleState(true);
    if (page.mComponent != nullptr)
        page.mComponent->OpenComponent(std::string());
    // Sent once the buttons and components have settled, also when the page was already the
    // selected one.
    mSwitchVisible(index);
    mChangeFinishedForComponent(index);
}

// Swaps page 0 with the off component and brings the button in line. It reports through
// mChangeFinished, which carries no index, and not through mSwitchVisible.
void TabbedGroup::SetToggleOn(bool on)
{
    if (mOffComponent != nullptr)
        mOffComponent->OpenOrClose(on ? 0 : 1);
    if (!mPages.empty())
    {
        if (mPages[0].mButton != nullptr)
            mPages[0].mButton->SetToggleState(on);
        if (mPages[0].mComponent != nullptr)
            mPages[0].mComponent->OpenOrClose(on ? 1 : 0);
    }
    mChangeFinished();
}

void TabbedGroup::OnButtonToggled(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    // Pages are listened to as well, so mouse entry can arrive here from a component that is not a
    // button.
    if (button == nullptr)
        return;
    if (IsSingleToggle())
    {
        // A single toggle follows the state the button has now. Several pages work like radio
        // buttons instead: the state is not read, and ShowPage turns the button on, so a second
        // click cannot leave the group without a selection.
        SetToggleOn(button->GetToggleState());
        return;
    }
    for (std::size_t i = 0; i < mPages.size(); ++i)
        if (mPages[i].mButton == button)
            ShowPage(static_cast<int>(i));
}

void TabbedGroup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        return;
    // Clicks on the pages reach this listener too and must not count as a choice; only a component
    // held as a page's button passes.
    const bool isButton = std::any_of(mPages.begin(), mPages.end(), [component](const Page& p) {
        return p.mButton != nullptr && p.mButton == component;
    });
    if (isButton)
        OnButtonToggled(component);
}

void TabbedGroup::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        OnButtonToggled(component);
}

void TabbedGroup::onSmartComponentDeleted(SmartComponent* component)
{
    // The component is going: it must not be told again.
    component->RemoveListener(this);
    // One deleted component empties the whole group, not just its own page, so no pointer to it
    // remains in the page list or as off component.
    Forget();
}

// ---------------------------------------------------------------------------------------------
// TabbedGroupControlled

TabbedGroupControlled::TabbedGroupControlled(
    const std::string& title, bool selectOnMouseEntry,
    DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId)
    : TabbedGroup(title, selectOnMouseEntry), IViewControlled(generator, paramId, nullptr)
{
    // Unlike SetActivePage, this slot changes the parameter. With 5 items, index 2 is written as
    // 0.5 and page 2 is then shown.
    RegisterSlot<void(int)>("ActivateParameter", DeclarativeUI::e_void_int, [this](int index) {
        WriteValue(IndexValue(index, GetParameterController(0)->GetNbItems()));
        ShowPage(index);
    });
    RegisterSlot<void()>("ResetParameter", DeclarativeUI::e_void_void, [this] {
        IParameterController* controller = GetParameterController(0);
        WriteValue(controller->GetDefaultValue());
        ShowPage(controller->GetDiscreteIndex());
    });
}

TabbedGroupControlled::~TabbedGroupControlled() = default;

// Wraps one value in its own BeginEdit and EndEdit, so each choice of a page is a complete edit of
// the parameter.
void TabbedGroupControlled::WriteValue(float value)
{
    IParameterController* controller = GetParameterController(0);
    controller->BeginEdit();
    SetActiveParamsValue(value, true);
    controller->EndEdit();
}

int TabbedGroupControlled::GetParamIndex()
{
    IParameterController* controller = GetParameterController(0);
    const int items = controller->GetNbItems();
    // Without items the upper bound below would be -1, and std::clamp needs a lower bound that is
    // not above the upper one.
    if (items < 1)
        return 0;
    // Truncation undoes IndexValue: with 5 items, index 3 is stored as 0.75, and 5 * 0.75 = 3.75
    // gives 3 again. The value 1.0 gives 5 and is clamped to 4.
    return std::clamp(static_cast<int>(static_cast<float>(items) * controller->GetValue()), 0,
                      items - 1);
}

void TabbedGroupControlled::CheckParameter()
{
    const int items = static_cast<int>(GetParameterController(0)->GetTextArray().size());
    // A single toggle has one page but two states, so it is compared with 2 and not with the page
    // count. In other groups a parameter with more items than pages could yield an index that
    // ShowPage rejects.
    if (IsSingleToggle())
    {
        if (items != 2)
            WIDGET_THROW(kClassName,
                         "Parameter used for tabbed group with 2 elements should have 2 items "
                         "instead of " +
                             std::to_string(items));
        return;
    }
    if (items != static_cast<int>(mPages.size()))
        WIDGET_THROW(kClassName,
                     "There is no as many parameter id as buttons in the radio button comp: " +
                         std::to_string(mPages.size()) + " param: " + std::to_string(items));
}

// The index is ignored: the parameter decides what is shown, so the SetActive slots merely bring
// the view back in line with it. Use ActivateParameter to change the page.
void TabbedGroupControlled::SetActivePage(int)
{
    UpdateViewFromModel(0);
}

void TabbedGroupControlled::OnButtonToggled(SmartComponent* component)
{
    // The view is changed first, so that the toggle states read below are final. After a radio
    // choice one button is on, and its index is the one written.
    TabbedGroup::OnButtonToggled(component);
    if (IsSingleToggle())
    {
        if (mPages[0].mButton != nullptr)
            WriteValue(mPages[0].mButton->GetToggleState() ? 1.0f : 0.0f);
        return;
    }
    const int items = GetParameterController(0)->GetNbItems();
    for (std::size_t i = 0; i < mPages.size(); ++i)
        if (mPages[i].mButton != nullptr && mPages[i].mButton->GetToggleState())
            WriteValue(IndexValue(static_cast<int>(i), items));
}

void TabbedGroupControlled::UpdateViewFromModel(ParamId)
{
    // A bound group may hear from its parameter before it has pages, or after Forget has dropped
    // them; there is nothing to show then. The id is not used, as the index is read from
    // controller 0.
    if (!mPages.empty())
        ShowPage(IsSingleToggle() ? (GetParamIndex() > 0 ? 1 : 0) : GetParamIndex());
}

void TabbedGroupControlled::InitAfterAllGUILoaded()
{
    // Announces the current index to whatever is connected by now, without touching the pages or
    // buttons.
    mSwitchVisible(GetParamIndex());
}

// ---------------------------------------------------------------------------------------------
// Resizable groups

void ResizableTabbedGroupBase::AddBaseComponent(XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    if (const XmlAttribute* base = node->first_attribute("base-component"))
        mBase = builder.GetComponent(AttributeValue(*base));
    if (const XmlAttribute* a = node->first_attribute("base-w"))
        mBaseWidth = Utils::EvaluateInt(AttributeValue(*a), context);
    if (const XmlAttribute* a = node->first_attribute("base-h"))
        mBaseHeight = Utils::EvaluateInt(AttributeValue(*a), context);
    if (const XmlAttribute* a = node->first_attribute("resize-flags"))
        mResizeFlags = Utils::EvaluateInt(AttributeValue(*a), context);
}

void ResizableTabbedGroupBase::StoreBase(SmartComponent* component, int width, int height)
{
    mBase = component;
    // A width or height of 0 or less stands for the component's present size: 0 for a component
    // 300 wide stores 300. With a null component the numbers are kept as given.
    mBaseWidth = width > 0 || component == nullptr ? width : component->getWidth();
    mBaseHeight = height > 0 || component == nullptr ? height : component->getHeight();
}

void ResizableTabbedGroupBase::ResizeBase(SmartComponent* page)
{
    mShownPage = page;
    if (mBase == nullptr)
        return;
    // Bit 1 of the flags lets the width follow the page and bit 2 the height; a side without its
    // bit keeps its present size. With flags 2, a base height of 40 and a page 200 high, the base
    // becomes 240 high. Adding to the stored size, not the present one, keeps repeated calls from
    // growing the base.
    const int width = (mResizeFlags & 1) != 0
                          ? mBaseWidth + (page != nullptr ? page->getWidth() : 0)
                          : mBase->getWidth();
    const int height = (mResizeFlags & 2) != 0
                           ? mBaseHeight + (page != nullptr ? page->getHeight() : 0)
                           : mBase->getHeight();
    mBase->setSize(width, height);
}

void ResizableTabbedGroupBase::FitShownPage(const TabbedGroup& group, SmartComponent* resized)
{
    SmartComponent* shown = ShownPage(group);
    // Resizing a hidden page must not change the base. The base can be listened to as well, and
    // since it is not the shown page, its own resize does not start another one.
    if (shown != nullptr && shown == resized)
        ResizeBase(shown);
}

bool ResizableTabbedGroupBase::ForgetBase(SmartComponent* component,
                                          DeclarativeUI::ISmartComponentListener* listener)
{
    // The result tells the caller whether the deletion has been dealt with; on false it goes on to
    // TabbedGroup's handling, which drops the pages.
    if (component != mBase)
        return false;
    component->RemoveListener(listener);
    mBase = nullptr;
    return true;
}

SmartComponent* ResizableTabbedGroupBase::ShownPage(const TabbedGroup& group)
{
    // Goes by visibility, not by mShownPage. The off component is tried first, then the pages in
    // order, so after ShowAllPages the first visible page counts.
    if (group.GetOffComponent() != nullptr && group.GetOffComponent()->isVisible())
        return group.GetOffComponent();
    for (const TabbedGroup::Page& page : group.GetPages())
        if (page.mComponent != nullptr && page.mComponent->isVisible())
            return page.mComponent;
    return nullptr;
}

ResizableTabbedGroup::~ResizableTabbedGroup()
{
    // The base is held apart from the pages, so Forget in the base class does not unregister from
    // it.
    if (mBase != nullptr)
        mBase->RemoveListener(this);
}

void ResizableTabbedGroup::SetBaseComponent(SmartComponent* component, int width, int height)
{
    StoreBase(component, width, height);
    if (component != nullptr)
        component->AddListener(this);
}

void ResizableTabbedGroup::SetActivePage(int index)
{
    // Throws for an index out of range when there are several pages, so the lookup below is within
    // bounds. A single toggle is fitted in SetToggleOn instead.
    TabbedGroup::SetActivePage(index);
    if (!IsSingleToggle())
        ResizeBase(mPages[static_cast<std::size_t>(index)].mComponent);
}

void ResizableTabbedGroup::SetToggleOn(bool on)
{
    TabbedGroup::SetToggleOn(on);
    // Runs after the swap. If the component for this state is null, the base falls back to its
    // stored size on the flagged sides.
    ResizeBase(on && !mPages.empty() ? mPages[0].mComponent : mOffComponent);
}

void ResizableTabbedGroup::onSmartComponentResized(SmartComponent* component)
{
    FitShownPage(*this, component);
}

void ResizableTabbedGroup::onSmartComponentDeleted(SmartComponent* component)
{
    // Losing the base ends the resizing but keeps the pages; losing another component empties the
    // group.
    if (!ForgetBase(component, this))
        TabbedGroup::onSmartComponentDeleted(component);
}

ResizableTabbedGroupControlled::~ResizableTabbedGroupControlled()
{
    if (mBase != nullptr)
        mBase->RemoveListener(this);
}

void ResizableTabbedGroupControlled::SetBaseComponent(SmartComponent* component, int width,
                                                      int height)
{
    StoreBase(component, width, height);
    if (component != nullptr)
        component->AddListener(this);
}

void ResizableTabbedGroupControlled::UpdateViewFromModel(ParamId id)
{
    // Shows the page first; its range check in ShowPage also covers the lookup by index below.
    TabbedGroupControlled::UpdateViewFromModel(id);
    if (mPages.empty())
        return;
    const int index = GetParamIndex();
    if (IsSingleToggle())
        ResizeBase(index > 0 ? mPages[0].mComponent : mOffComponent);
    else
        ResizeBase(mPages[static_cast<std::size_t>(index)].mComponent);
}

void ResizableTabbedGroupControlled::onSmartComponentResized(SmartComponent* component)
{
    FitShownPage(*this, component);
}

void ResizableTabbedGroupControlled::onSmartComponentDeleted(SmartComponent* component)
{
    if (!ForgetBase(component, this))
        TabbedGroup::onSmartComponentDeleted(component);
}

// ---------------------------------------------------------------------------------------------
// Sliding group

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    // Stopped here so that no tick can reach a partly destroyed group.
    stopTimer();
}

// Null stands both for an index out of range and for a page without a component, so callers need
// one test.
SmartComponent* SlidingTabbedGroupControlled::PageAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mPages.size())
        return nullptr;
    return mPages[static_cast<std::size_t>(index)].mComponent;
}

void SlidingTabbedGroupControlled::SetActivePage(int)
{
    const int target = GetParamIndex();
    const bool running = isTimerRunning();
    // mFrom is the page at rest and mTo the goal of a slide. Nothing is to be done if the
    // parameter already names the goal of a running slide or the page at rest, but the group
    // counts as initialised, so the next change will slide.
    if ((running && target == mTo) || (!running && target == mFrom))
    {
        mInitialised = true;
        return;
    }
    // A change during a slide starts over from the page that was coming in: going from 0 to 1 when
    // 2 is asked for, the group hides 0 and slides from 1 to 2.
    if (running)
        mFrom = mTo;
    mTo = target;
    const int entries = static_cast<int>(mPages.size());
    if (mTo < 0 || mTo >= entries || mFrom < 0 || mFrom >= entries)
        return;
    for (int i = 0; i < entries; ++i)
        if (SmartComponent* page = PageAt(i); page != nullptr && i != mFrom && page->isVisible())
            page->setVisible(false);
    mStep = 0;
    // Distance going forwards, wrapping past the last page; the added entries keep it from being
    // negative. With 5 pages, 0 to 4 is 4 forwards but 1 back, so it slides backwards, while 4 to
    // 0 is 1 and slides forwards. A tie goes forwards.
    const int distance = ((mTo - mFrom) % entries + entries) % entries;
    mBackwards = entries - distance < distance;
    // The running timer picks up the new pages and the reset step at its next tick.
    if (running)
        return;
    if (mInitialised)
    {
        startTimer(kTickMs);
        return;
    }
    // The first placement jumps to the page without a slide and sends no signal.
    for (int i = 0; i < entries; ++i)
        if (SmartComponent* page = PageAt(i))
            page->setVisible(i == mTo);
    mInitialised = true;
    mFrom = mTo;
}

void SlidingTabbedGroupControlled::UpdateViewFromModel(ParamId)
{
    SetActivePage(GetParamIndex());
}

void SlidingTabbedGroupControlled::timerCallback()
{
    SmartComponent* from = PageAt(mFrom);
    SmartComponent* to = PageAt(mTo);
    if (from == nullptr || to == nullptr)
    {
        stopTimer();
        return;
    }
    ++mStep;
    const float t = static_cast<float>(mStep) / static_cast<float>(kSteps);
    // Speeds up in the first half and slows down in the second. A quarter of the way gives 0.125,
    // three quarters 0.875, and both formulas give 0.5 in the middle, so there is no jump.
    const float eased = t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
    const float width = static_cast<float>(from->getWidth());
    if (mStep < kSteps)
    {
        const int shift = static_cast<int>(width * eased);
        const int w = from->getWidth();
        // The pages stay one width apart. With a width of 200 and eased at 0.125, backwards puts
        // the old page at 25 and the new one at -175; forwards puts them at -25 and 175.
        if (mBackwards)
        {
            from->setTopLeftPosition(shift, 0);
            to->setTopLeftPosition(shift - w, 0);
        }
        else
        {
            from->setTopLeftPosition(static_cast<int>(width - width * eased) - w, 0);
            to->setTopLeftPosition(static_cast<int>(width - width * eased), 0);
        }
        // Shown after being placed, so the incoming page does not appear at its old position
        // first.
        from->setVisible(true);
        to->setVisible(true);
        return;
    }
    // The timer is stopped and mFrom moved on before the signals go out, so a slot that asks for
    // another page finds the group at rest on the new one.
    stopTimer();
    from->setVisible(false);
    to->setTopLeftPosition(0, 0);
    to->setVisible(true);
    mFrom = mTo;
    mSwitchVisible(mTo);
    mChangeFinishedForComponent(mTo);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
