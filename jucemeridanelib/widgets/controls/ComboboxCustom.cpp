/*
 * Opens a panel of buttons as the pop-up of a discrete parameter's combo box and turns a click on
 * one of them into a parameter write. Create finds the panel by name, and the constructor listens
 * to the panel, its close button and its item buttons, none of which this object owns. Once the
 * layout exists, UpdateAfterChildrenLoading turns the requested place into fractions of the
 * parent's size, which mouseDown needs to position the panel. Control then returns through the
 * listener callbacks: an item click writes the value and starts the closing timer, while a
 * deletion clears the pointers, hence the null tests on mPanel.
 */
#include "jucemeridanelib/widgets/controls/ComboboxCustom.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr const char* kClassName = "ComboboxCustom";

// std::to_string prints six decimals, so -5 appears as "-5.000000" in the layout errors below.
std::string FloatText(float value)
{
    return std::to_string(value);
}

}  // namespace

ComboboxCustom::ComboboxCustom(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               ParamId paramId, SmartComponent* panel, int x, int y, bool relative)
    : Combobox(name, generator, paramId),
      ISmartComponentListener(name + "_Listener"),
      mPanel(panel),
      mX(static_cast<float>(x)),
      mY(static_cast<float>(y)),
      mRelative(relative)
{
    // Checked before the first AddListener, so this throw leaves no registration to undo.
    if (mPanel == nullptr)
        WIDGET_THROW(kClassName, "The window associated to ComboboxCustom " + name +
                                     " has not been found. It needs to be defined in the root XML");
    mPanel->AddListener(this);
    // The close button is optional: when the name is missing or belongs to something other than a
    // Button, the cast gives null and the later uses skip it.
    mCloseButton = dynamic_cast<Button*>(
        mPanel->FindChildComponent(mPanel->GetComponentName() + "_Close", true, 0));
    if (mCloseButton != nullptr)
        mCloseButton->AddListener(this);
    try
    {
        BindItemButtons();
    }
    catch (...)
    {
        // No destructor runs for a half-built object: nothing may keep listening to it.
        UnbindItems();
        mPanel->RemoveListener(this);
        if (mCloseButton != nullptr)
            mCloseButton->RemoveListener(this);
        throw;
    }
}

// The panel and its buttons can outlive this object, so each registration still held is withdrawn
// here. After onSmartComponentDeleted the pointers are null and the item list is empty, which
// leaves nothing to withdraw.
ComboboxCustom::~ComboboxCustom()
{
    stopTimer();
    UnbindItems();
    if (mPanel != nullptr)
        mPanel->RemoveListener(this);
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
}

ComboboxCustom* ComboboxCustom::Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const XmlAttribute* custom = node->first_attribute("custom-comp");
    if (custom == nullptr)
        WIDGET_THROW(kClassName, "Attribute (custom-comp) required not defined");
    const std::string panelName = AttributeValue(*custom);
    SmartComponent* root = builder.GetRootComponent();
    // The panel is looked up among components already built, so its element has to come before
    // this one; an empty root gets its own message because the cure is to move the definition.
    if (root == nullptr || root->GetNbChildren() == 0)
        WIDGET_THROW(kClassName,
                     "The RootComponent has not yet loaded its children so the custom component " +
                         panelName +
                         " cannot be found. \nPlease move the custom component definition outside "
                         "of this component");
    SmartComponent* panel = root->FindChildComponent(panelName, true, 0);
    if (panel == nullptr)
        WIDGET_THROW(kClassName, "The custom component " + panelName + " has not been found.");
    // Returns whether the attribute is present, since its value cannot tell: -1 or 0 may also be
    // written in the XML. An absent attribute leaves `out` at its initial -1.
    auto read = [&](const char* attributeName, int& out) {
        const XmlAttribute* a = node->first_attribute(attributeName);
        if (a != nullptr)
            out = DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*a), context);
        return a != nullptr;
    };
    int xRel = -1;
    int x = -1;
    int yRel = -1;
    int y = -1;
    const bool hasXRel = read("custom-comp-x-rel", xRel);
    const bool hasX = read("custom-comp-x", x);
    const bool hasYRel = read("custom-comp-y-rel", yRel);
    const bool hasY = read("custom-comp-y", y);
    // On an axis that has both attributes, the plain one supplies the number. With none of the
    // four, -1, -1 and false go in, which UpdateAfterChildrenLoading takes as the request for the
    // default place above the combo box.
    auto combo =
        std::make_unique<ComboboxCustom>(name, context.mParamControllerGenerator, params.mId, panel,
                                         hasX ? x : xRel, hasY ? y : yRel, hasXRel || hasYRel);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *combo);
    combo->SetShowParamTooltip(false);
    return combo.release();
}

// Only ends the listening and forgets the pointers; the buttons themselves are not deleted.
void ComboboxCustom::UnbindItems()
{
    for (Button* item : mItems)
        item->RemoveListener(this);
    mItems.clear();
}

// Collects the whole new set in a local list before touching mItems, so a missing button throws
// while the old binding is still complete. For a panel "Pop" and 3 items it looks up "Pop_Item1"
// to "Pop_Item3", which become mItems[0] to mItems[2].
void ComboboxCustom::BindItemButtons()
{
    if (mPanel == nullptr)
    {
        UnbindItems();
        return;
    }
    const int items = GetParameterController(0)->GetNbItems();
    std::vector<Button*> found;
    for (int i = 1; i <= items; ++i)
    {
        const std::string itemName = mPanel->GetComponentName() + "_Item" + std::to_string(i);
        auto* item = dynamic_cast<Button*>(mPanel->FindChildComponent(itemName, true, 0));
        if (item == nullptr)
            WIDGET_THROW(kClassName, "The item has not been defined " + itemName +
                                         " for component " + GetComponentName());
        found.push_back(item);
    }
    // The old set goes first: a button found in both sets would otherwise lose the registration it
    // had just been given.
    UnbindItems();
    for (Button* item : found)
    {
        item->AddListener(this);
        mItems.push_back(item);
    }
}

void ComboboxCustom::UpdateAfterChildrenLoading()
{
    Combobox::UpdateAfterChildrenLoading();
    if (mPanel == nullptr)
        return;
    juce::Component* parent = mPanel->getParentComponent();
    if (parent == nullptr || getParentComponent() == nullptr)
        DUI_THROW_AT_FUNCTION("Shoud never happened, a component has always a parent");
    // getPosition() is relative to the combo box's own parent, while the panel is placed in its
    // parent's coordinates; the two parents may differ, so the point is converted.
    const juce::Point<int> at = parent->getLocalPoint(getParentComponent(), getPosition());
    // Default place: the panel's bottom edge meets the combo box's top edge. A combo box at (100,
    // 200) with a panel 120 high gives mX 100 and mY 80.
    if (mX == -1.0f && mY == -1.0f)
    {
        mX = static_cast<float>(at.x);
        mY = static_cast<float>(at.y - mPanel->getHeight());
    }
    else if (mRelative)
    {
        // Offsets of 10 and -5 from a combo box at (100, 200) give 110 and 195. Plain coordinates
        // take neither branch and stay as given.
        mX += static_cast<float>(at.x);
        mY += static_cast<float>(at.y);
    }
    const std::string name = GetComponentName();
    const float width = static_cast<float>(parent->getWidth());
    const float height = static_cast<float>(parent->getHeight());
    // The four bounds checks compare pixels, so they have to run before the division below.
    if (mX < 0.0f)
        DUI_THROW_AT_FUNCTION("Custom Component not well positionned - x:" + FloatText(mX));
    if (static_cast<float>(mPanel->getWidth()) + mX > width)
        DUI_THROW_AT_FUNCTION("Custom Component too large - x:" + FloatText(mX) +
                              " w:" + std::to_string(mPanel->getWidth()) + " pw:" +
                              std::to_string(parent->getWidth()) + " for component " + name);
    if (mY < 0.0f)
        DUI_THROW_AT_FUNCTION("Custom Component not well positionned - y:" + FloatText(mY));
    if (static_cast<float>(mPanel->getHeight()) + mY > height)
        DUI_THROW_AT_FUNCTION("Custom Component too high - y:" + FloatText(mY) +
                              " h:" + std::to_string(mPanel->getHeight()) + " ph:" +
                              std::to_string(parent->getHeight()) + " for component " + name);
    // From here on the members hold fractions: x 100 in a parent 400 wide becomes 0.25, and if the
    // parent grows to 800 the panel opens at 200.
    mX /= width;
    mY /= height;
}

void ComboboxCustom::mouseDown(const juce::MouseEvent& event)
{
    if (!AcceptPress(event) || mPanel == nullptr)
        return;
    mPanelOpen = true;
    // Handling the press may delete this combo box or its panel. The SafePointer turns null in the
    // first case and onSmartComponentDeleted clears mPanel in the second, so both are tested
    // before members are used again. The call goes straight to SmartComponent, so
    // Combobox::mouseDown does not run.
    const juce::Component::SafePointer<ComboboxCustom> self(this);
    SmartComponent::mouseDown(event);
    if (self == nullptr || mPanel == nullptr)
        return;
    if (mItems.size() != static_cast<std::size_t>(GetParameterController(0)->GetNbItems()))
    {
        try
        {
            BindItemButtons();
        }
        catch (const std::exception& e)
        {
            // The failure is logged rather than passed on into the mouse event handling; mItems
            // still holds the earlier set, because BindItemButtons throws before changing it.
            DUI_LOG_LOCATED(kLogGui, CLog::kError, "the items of ", GetComponentName(),
                            " changed but its panel lacks some: the old buttons stay. ", e.what());
        }
    }
    // Button i stands for display position i, so only the one at mDisplayValue is shown as on.
    for (std::size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(static_cast<int>(i) == mDisplayValue);
    mPanel->OpenComponent(std::string());
    if (juce::Component* parent = mPanel->getParentComponent())
        mPanel->setTopLeftPosition(static_cast<int>(static_cast<float>(parent->getWidth()) * mX),
                                   static_cast<int>(static_cast<float>(parent->getHeight()) * mY));
}

void ComboboxCustom::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // One opening accepts one click: the flag is cleared at once, so a second click during the
    // closing delay writes nothing.
    if (!mPanelOpen)
        return;
    mPanelOpen = false;
    // The null test matters when there is no close button, as a null component would otherwise
    // compare equal to it.
    if (component == mPanel || (component != nullptr && component == mCloseButton))
    {
        mPanel->CloseComponent(std::string());
        return;
    }
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        if (mItems[i] != component)
            continue;
        // SetValueFromDisplay reads mDisplayValue, so it is set first. A click on the button
        // ending in "_Item3" is mItems[2] and writes the item at position 2.
        mDisplayValue = static_cast<int>(i);
        SetValueFromDisplay();
        startTimer(kCloseDelayMs);
        return;
    }
}

// The loss of one watched component ends the whole binding: the others are unregistered while
// their pointers are still held, then all pointers are dropped. Later presses stop at the null
// panel test in mouseDown.
void ComboboxCustom::onSmartComponentDeleted(SmartComponent* component)
{
    component->RemoveListener(this);
    if (mPanel != nullptr && mPanel != component)
        mPanel->RemoveListener(this);
    if (mCloseButton != nullptr && mCloseButton != component)
        mCloseButton->RemoveListener(this);
    for (Button* item : mItems)
        if (item != component)
            item->RemoveListener(this);
    mItems.clear();
    mPanel = nullptr;
    mCloseButton = nullptr;
}

void ComboboxCustom::timerCallback()
{
    // A juce::Timer repeats until stopped, so this makes the delayed close happen once per click.
    stopTimer();
    if (mPanel != nullptr)
        mPanel->CloseComponent(std::string());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
