/*
 * Shows the current item of a discrete parameter as text and lets the user pick another from a
 * popup menu. Two index spaces are in play: the parameter's items and the positions in the menu,
 * linked by mDisplayToParam and its inverse mParamToDisplay, with mDisplayValue holding a
 * position. A parameter change goes through UpdateViewFromModel, which finds the position, to
 * UpdateTextValue, which sets the text and fires the signals. A press goes through AcceptPress,
 * BuildMenu and the menu's result to SetValueFromDisplay, which writes the parameter.
 */
#include "jucemeridanelib/widgets/controls/Combobox.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/StringTools.h"

#include <algorithm>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::MenuDescription;
using DeclarativeUI::MenuEntry;

Combobox::Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   ParamId paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    RegisterSignal("TextChanged", DeclarativeUI::e_void_string, &mTextChanged);
    RegisterSignal("SwitchIdx", DeclarativeUI::e_void_int, &mSwitchIdx);
    CheckParamIsDiscrete(0);
    mClickOnMouseDown = true;
    // The index is a parameter item, not a menu position. Both slots capture this, so the
    // destructor disconnects them before the members go.
    RegisterSlot<void(int)>("SwitchToIdx", DeclarativeUI::e_void_int,
                            [this](int index) { SetValueFromIndex(index); });
    RegisterSlot<void(int, int)>("SetItemDisabled", DeclarativeUI::e_void_int_int,
                                 [this](int index, int flag) {
                                     SetItemDisabled(index, flag != 0);
                                 });
    const int items = GetParameterController(0)->GetNbItems();
    // A negative item count is raised to 0 first; cast directly to size_t it would become a huge
    // size.
    mDisabledItems.assign(static_cast<std::size_t>(std::max(items, 0)), false);
    ResetDisplayOrder();
    // Runs last because it looks up the position in the maps that ResetDisplayOrder has just
    // filled.
    UpdateViewFromModel(0);
}

Combobox::~Combobox()
{
    DisconnectIncomingConnections();
}

Combobox* Combobox::Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    auto combo = std::make_unique<Combobox>(name, context.mParamControllerGenerator, params.mId);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *combo);
    RecordParameterTooltip(context, params, *combo, *combo);
    combo->InitMidiAssignables(builder.GetMidiAssignmentManager(), combo.get());

    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const std::string elementName(node->name(), node->name_size());
    auto attribute = [&](const char* attributeName) {
        return Utils::GetAttribute(attributeName, node, style);
    };
    if (const XmlAttribute* a = attribute("nb-char-max"))
        combo->mNbCharMax = ParseLenientInt(AttributeValue(*a));
    // String constants are replaced first, so the text that is evaluated may be built from them.
    // The result is a height for the layout as loaded; UpdateAfterChildrenLoading turns it into a
    // ratio.
    if (const XmlAttribute* a = attribute("item-height"))
        combo->mItemHeight =
            Utils::EvaluateInt(DeclarativeUI::ReplaceStringConstants(AttributeValue(*a),
                                                                     context.mStringConstants),
                               context);
    if (const XmlAttribute* a = attribute("header"))
        combo->mShowHeader = GetBoolAttribute(a, elementName);
    if (const XmlAttribute* a = attribute("default-text"))
        combo->mDefaultText = AttributeValue(*a);
    if (const XmlAttribute* a = attribute("uses-icon"))
    {
        combo->mUsesIcon = GetBoolAttribute(a, elementName);
        // The active colour is used by MakeItemButton alone, which runs just for icon menus, so it
        // is not read otherwise.
        if (combo->mUsesIcon)
            if (const XmlAttribute* colour = attribute("bg-active-color"))
                combo->mBackgroundActiveColour =
                    AColour::GetColourFromAttribute(colour, context.mStringConstants);
    }
    if (const XmlAttribute* a = attribute("header-name"))
        combo->mHeaderName = AttributeValue(*a);
    if (const XmlAttribute* a = attribute("display-order"))
        combo->SetDisplayOrder(AttributeValue(*a));
    if (const XmlAttribute* a = attribute("show-popup"))
        combo->mShowPopup = GetBoolAttribute(a, elementName);
    // The text set by the constructor predates nb-char-max and default-text, so it is built again
    // here. The argument is not used.
    combo->UpdateTextValue(0);
    return combo.release();
}

// Makes both maps the identity, so that item i sits at position i. Their size follows the
// parameter's current item count.
void Combobox::ResetDisplayOrder()
{
    const std::size_t items =
        static_cast<std::size_t>(std::max(GetParameterController(0)->GetNbItems(), 0));
    mDisplayToParam.resize(items);
    mParamToDisplay.resize(items);
    for (std::size_t i = 0; i < items; ++i)
    {
        mDisplayToParam[i] = static_cast<int>(i);
        mParamToDisplay[i] = static_cast<int>(i);
    }
}

// Reads the items in menu order. With 3 items, 2_0_1 makes mDisplayToParam {2, 0, 1} and
// mParamToDisplay {1, 2, 0}. The list may be shorter than the item count: items left out keep -1,
// get no menu entry and have no position. If an item is named twice, it appears twice and its last
// position wins in mParamToDisplay.
void Combobox::SetDisplayOrder(const std::string& order)
{
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), -1);
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), -1);
    std::vector<std::string> tokens;
    SplitString(order, tokens, "_", false);
    const std::string prefix =
        "display-order " + order + " attribute on component " + GetComponentName();
    // Also keeps the writes to mDisplayToParam below in range, as both maps have the same size.
    if (tokens.size() > mParamToDisplay.size())
        DUI_THROW_AT_FUNCTION(prefix + " not well formed (idxVstX_idxVstY_...)");
    for (std::size_t position = 0; position < tokens.size(); ++position)
    {
        const int item = ParseStrictInt(tokens[position]);
        // A negative index is as far out of the order as one past the end.
        if (item < 0 || static_cast<std::size_t>(item) >= mParamToDisplay.size())
            DUI_THROW_AT_FUNCTION(prefix + " out of order for indexParam " + std::to_string(item));
        mParamToDisplay[static_cast<std::size_t>(item)] = static_cast<int>(position);
        mDisplayToParam[position] = item;
    }
    // mDisplayValue is a position in the old order until it is worked out again here.
    UpdateViewFromModel(0);
}

// An index outside the list is ignored. The flag is read when BuildMenu next runs, so a change
// needs no repaint.
void Combobox::SetItemDisabled(int index, bool disabled)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mDisabledItems.size())
        return;
    mDisabledItems[static_cast<std::size_t>(index)] = disabled;
}

// Translates the shown position into a parameter item. It returns -1 when the current item has no
// position, and also, after logging, when the position lies outside the map.
int Combobox::GetParamIdxDisplayed()
{
    if (mDisplayValue == -1)
        return -1;
    if (mDisplayValue >= 0 && static_cast<std::size_t>(mDisplayValue) < mDisplayToParam.size())
        return mDisplayToParam[static_cast<std::size_t>(mDisplayValue)];
    // UpdateViewFromModel sets position 0 when there are no items, so this pair is a regular state
    // and not an error.
    if (mDisplayToParam.empty() && mDisplayValue == 0)
        return 0;
    DUI_LOG_LOCATED(kLogParameters, CLog::kError,
                    "Combobox::UpdateTextValue failed - invalid mDisplayValue", "\n[LOG] ## ",
                    "mDisplayValue", " = ", mDisplayValue, "\n[LOG] ## ", "mDisplayToParam.size()",
                    " = ", mDisplayToParam.size());
    return -1;
}

// The inverse of the index calculation in UpdateViewFromModel. With 5 items, item 2 gives 0.5, and
// 5 x 0.5 truncates back to 2. One item or none gives 0, which avoids a division by zero.
float Combobox::ItemValue(int itemIndex)
{
    const int items = GetParameterController(0)->GetNbItems();
    if (items - 1 <= 0)
        return 0.0f;
    return static_cast<float>(itemIndex) / static_cast<float>(items - 1);
}

// Expects an item index from 0 to the item count - 1 and bypasses the display order.
void Combobox::SetValueFromIndex(int itemIndex)
{
    const float value = ItemValue(itemIndex);
    SetActiveParamsValue(value, true);
    mParameterValueChangedWithParamId(static_cast<int>(GetBoundParamId()), value);
}

// Writes the item at mDisplayValue, which the caller sets first; a position outside the map stands
// for item 0. With the order 2_0_1, position 0 is item 2 and is written as 1.0.
void Combobox::SetValueFromDisplay()
{
    int item = 0;
    if (mDisplayValue >= 0 && static_cast<std::size_t>(mDisplayValue) < mDisplayToParam.size())
        item = mDisplayToParam[static_cast<std::size_t>(mDisplayValue)];
    const float value = ItemValue(item);
    IParameterController* controller = GetParameterController(0);
    controller->BeginEdit();
    // Choosing the current item again writes nothing, but the gesture and the announcement still
    // take place.
    if (value != controller->GetValue())
        SetActiveParamsValue(value, true);
    controller->EndEdit();
    mParameterValueChangedWithParamId(static_cast<int>(GetBoundParamId()), value);
}

void Combobox::UpdateViewFromModel(ParamId)
{
    IParameterController* controller = GetParameterController(0);
    const int items = controller->GetNbItems();
    // The item count has changed, so the old maps and flags no longer fit. Both start afresh,
    // which drops a custom display order and the disabled items.
    if (mDisplayToParam.size() != static_cast<std::size_t>(std::max(items, 0)))
    {
        ResetDisplayOrder();
        mDisabledItems.assign(mDisplayToParam.size(), false);
    }
    float value = controller->GetValue();
    if (value < 0.0f)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Combobox updated to a negative value",
                        "\n[LOG] ## ", "getName()", " = ", GetComponentName(), "\n[LOG] ## ",
                        "param_value", " = ", value);
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Combobox updated to a > 1 value", "\n[LOG] ## ",
                        "getName()", " = ", GetComponentName(), "\n[LOG] ## ", "param_value", " = ",
                        value);
        value = 1.0f;
    }
    // The value 1.0 would give the item count itself, so it is capped to the last item. As the
    // maps were just matched to the count, the index is valid below unless they are empty.
    const int index =
        items < 1 ? 0 : std::min(static_cast<int>(static_cast<float>(items) * value), items - 1);
    mDisplayValue = mParamToDisplay.empty() ? 0 : mParamToDisplay[static_cast<std::size_t>(index)];
    UpdateTextValue(index);
}

// Works from mDisplayValue and ignores its argument. When the current item has no position, the
// previous text stays, no signal is fired and the component is merely repainted.
void Combobox::UpdateTextValue(int)
{
    const int shown = GetParamIdxDisplayed();
    if (shown != -1)
    {
        const std::vector<std::string> items = GetParameterController(0)->GetTextArray();
        if (shown >= 0 && static_cast<std::size_t>(shown) < items.size())
        {
            const std::string& full = items[static_cast<std::size_t>(shown)];
            std::string text = full;
            // The test counts bytes but the cut counts characters, so a multi-byte character is
            // not split, and a text with more bytes than characters may come out whole. With a
            // limit of 3, Square becomes Squ. A negative limit means no cut.
            if (mNbCharMax >= 0 && static_cast<std::size_t>(mNbCharMax) < text.size())
                text = juce::String::fromUTF8(full.c_str()).substring(0, mNbCharMax).toStdString();
            // The default text replaces what is drawn, while the signals below still carry the
            // full item name and its parameter index.
            SetText(mDefaultText.empty() ? text : mDefaultText);
            mTextChanged(full);
            mSwitchIdx(shown);
        }
        else
        {
            DUI_LOG_LOCATED(kLogParameters, CLog::kError, "Combobox::UpdateTextValue failed",
                            "\n[LOG] ## ", "paramIdx", " = ", shown, "\n[LOG] ## ", "getName()",
                            " = ", GetComponentName(), "\n[LOG] ## ",
                            "GetParameterController().GetTextArray().size()", " = ", items.size());
        }
    }
    repaint();
}

// Offers the press to MIDI learn even when the combobox is disabled, then decides whether the menu
// may open. A refusal due to a learn state is normal and is not logged.
bool Combobox::AcceptPress(const juce::MouseEvent& event)
{
    IParameterController* controller = GetParameterController(0);
    controller->SelectForMidiLearn(event.mods.isRightButtonDown());
    const bool handled = FindMidiAssignable(0)->IsMidiAssignable();
    if (isEnabled() && !handled && controller->IsValid() && !controller->GetTextArray().empty())
        return true;
    if (!handled)
        DUI_LOG_LOCATED(kLogParameters, CLog::kError, "\n[LOG] ## ", "isEnabled()", " = ",
                        isEnabled(), "\n[LOG] ## ", "GetParameterController().IsValid()", " = ",
                        controller->IsValid());
    return false;
}

MenuDescription Combobox::BuildMenu()
{
    IParameterController* controller = GetParameterController(0);
    const std::vector<std::string> items = controller->GetTextArray();
    // These buttons belong to the previous menu. The new entries hold plain pointers into this
    // list, so it must stay untouched until the menu has closed.
    mItemButtons.clear();
    MenuDescription menu;
    if (mShowHeader)
        menu.mEntries.push_back(
            MenuEntry::Header(mHeaderName.empty() ? controller->GetValueText() : mHeaderName));
    for (std::size_t position = 0; position < mDisplayToParam.size(); ++position)
    {
        const int item = mDisplayToParam[position];
        if (item < 0 || static_cast<std::size_t>(item) >= items.size())
            continue;
        const std::string& text = items[static_cast<std::size_t>(item)];
        const bool current = static_cast<int>(position) == mDisplayValue;
        if (mUsesIcon)
        {
            // Ids are the position plus 1, because mouseDown takes 0 or less as no choice. Skipped
            // positions leave gaps in the ids, so an id still leads back to its position.
            menu.mEntries.push_back(MenuEntry::Custom(static_cast<int>(position) + 1, text,
                                                      MakeItemButton(text, current), getWidth(),
                                                      ItemHeight(), current));
            continue;
        }
        const bool disabled = position < mDisabledItems.size() && mDisabledItems[position];
        menu.mEntries.push_back(
            MenuEntry::Item(static_cast<int>(position) + 1, text, !disabled, current));
    }
    if (mItemHeight > 0)
        menu.mStandardItemHeight = ItemHeight();
    return menu;
}

int Combobox::ItemHeight() const
{
    // The configured height scales with the combobox: 18 at a height of 24 gives a ratio of 0.75,
    // so at a height of 48 the entries are 36 high.
    if (mItemHeight > 0)
        return static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio);
    return getHeight();
}

Button* Combobox::MakeItemButton(const std::string& text, bool current)
{
    auto button = std::make_unique<Button>(text, false);
    button->SetFont(GetFont());
    button->SetHoverColour(GetHoverColour());
    button->SetTextColour(GetTextColour());
    button->mAlphaHitTestOff = true;
    button->setEnabled(true);
    if (current)
        button->SetBackgroundColour(mBackgroundActiveColour);
    button->SetText(text);
    mItemButtons.push_back(std::move(button));
    // The pointer stays valid when the list grows, since that moves the owning pointers and not
    // the buttons themselves.
    return mItemButtons.back().get();
}

void Combobox::mouseDown(const juce::MouseEvent& event)
{
    if (!AcceptPress(event))
        return;
    const juce::Component::SafePointer<Combobox> self(this);
    SmartComponent::mouseDown(event);
    if (self == nullptr || !mShowPopup)
        return;
    const int chosen = DeclarativeUI::RunMenu(BuildMenu(), this);
    // The combobox may be deleted while the menu is open, so the pointer is tested before any
    // member is used again.
    if (self == nullptr)
        return;
    // The menu has closed and its entries are gone, so the buttons they pointed to can be
    // released.
    mItemButtons.clear();
    if (chosen <= 0)
        return;
    mDisplayValue = chosen - 1;
    SetValueFromDisplay();
}

void Combobox::UpdateAfterChildrenLoading()
{
    // Needs the final layout. A height of 0 is skipped because the division would be by zero.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
}

void Combobox::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    // Drawn after the base so that the overlay lies on top. With a valid background image it takes
    // the shape of the image's alpha channel, otherwise the whole area.
    if (!FindMidiAssignable(0)->PaintMidiAssignState(g))
        return;
    juce::Image* image = GetImageByName(kBackgroundImage);
    if (image == nullptr || !image->isValid())
        g.fillRect(getLocalBounds());
    else
        g.drawImage(*image, 0, 0, getWidth(), getHeight(), 0, 0, image->getWidth(),
                    image->getHeight(), true);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
