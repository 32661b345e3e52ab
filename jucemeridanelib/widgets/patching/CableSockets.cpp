/*
 * Builds the two kinds of socket from their XML nodes and runs the input's own connection menu.
 * Sub-menu orders are parsed and checked while loading, so a bad one throws then rather than when
 * the menu opens. The menu works in two halves that share the result constants:
 * BuildConnectionMenu turns each choice into a number, and ApplyMenuResult turns the number back
 * into a display position and writes it. The output socket has no behaviour of its own here; it
 * carries a target name and a cable colour for others to read.
 */
#include "jucemeridanelib/widgets/patching/CableSockets.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/StringTools.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::MenuDescription;
using DeclarativeUI::MenuEntry;
constexpr const char* kInputClass = "CableInput";
constexpr const char* kOutputClass = "CableOutput";

}  // namespace

// Turns "0_2_5" into the positions 0, 2 and 5, in the order written. A position named twice is
// kept twice.
std::vector<int> ReadSubMenuOrder(const std::string& order, const std::string& owner,
                                  int maxEntries, std::size_t limit, const char* className)
{
    std::vector<std::string> tokens;
    SplitString(order, tokens, "_", false);
    const std::string head = "display-order " + order + " attribute on component " + owner;
    // The count is checked before any token is parsed, so a list that is too long is reported as
    // such even when it also holds a bad number.
    if (static_cast<long long>(tokens.size()) > static_cast<long long>(maxEntries))
        WIDGET_THROW(className, head + " not well formed (idxVstX_idxVstY_...)");
    std::vector<int> positions;
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        const int p = ParseStrictInt(tokens[i]);
        // The cast to unsigned turns -1 into 4294967295, so a single comparison rejects both
        // negative positions and those past the end.
        if (static_cast<std::size_t>(static_cast<unsigned int>(p)) >= limit)
            WIDGET_THROW(className, head + " out of order for indexParam " + std::to_string(p));
        // Bounds the number of entries too: with a limit of 3, "0_1_2_0" throws at its fourth
        // entry although position 0 is valid.
        if (i >= limit)
            WIDGET_THROW(className, head + " out of order for indexDisplay " + std::to_string(i));
        positions.push_back(p);
    }
    return positions;
}

// ---- CableInput --------------------------------------------------------------------------

CableInput::CableInput(const std::string& name,
                       DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId)
    : Combobox(name, generator, paramId), mParamId(paramId)
{
    SetText("");
}

CableInput::~CableInput() = default;

// The new input sits in a unique_ptr until the end, so an exception from a malformed attribute or
// sub-menu order frees it. The caller receives ownership of the returned pointer.
CableInput* CableInput::Create(XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    auto input = std::make_unique<CableInput>(name, context.mParamControllerGenerator, params.mId);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *input);
    RecordParameterTooltip(context, params, *input, *input);
    namespace Names = EditorNames::CableInput;
    // Shared by the node and its style, which may be null. A sub-menu lacking its title or its
    // display order is skipped without an error.
    auto addSubMenus = [&input](const XmlNode* from) {
        if (from == nullptr)
            return;
        for (const XmlNode* child = from->first_node(Names::kSubmenu); child != nullptr;
             child = child->next_sibling(Names::kSubmenu))
        {
            const XmlAttribute* title = child->first_attribute("title");
            const XmlAttribute* order = child->first_attribute("display-order");
            if (title != nullptr && order != nullptr)
                input->AddSubMenu(AttributeValue(*title), AttributeValue(*order));
        }
    };
    addSubMenus(node);
    addSubMenus(style);
    // When neither the node nor the style gives the attribute, the index keeps its default of -1,
    // which the menu treats as not set. The bypass index below works the same way.
    if (const XmlAttribute* a = Utils::GetAttribute(Names::kNoneIndex, node, style))
        input->SetNoneIndex(ParseLenientInt(AttributeValue(*a)));
    if (const XmlAttribute* a = Utils::GetAttribute(Names::kBypassIndex, node, style))
        input->SetBypassIndex(ParseLenientInt(AttributeValue(*a)));
    input->InitMidiAssignables(builder.GetMidiAssignmentManager(), input.get());
    return input.release();
}

// The entry count is limited by the parameter's number of items and each position by the size of
// the display mapping, so both must be in place before a sub-menu is added.
void CableInput::AddSubMenu(const std::string& title, const std::string& order)
{
    mSubMenus.push_back(
        {title, ReadSubMenuOrder(order, GetComponentName(), GetParameterController(0)->GetNbItems(),
                                 mParamToDisplay.size(), kInputClass)});
}

// Ignores the value and writes an empty text, so a parameter change cannot put an item name on the
// socket.
void CableInput::UpdateTextValue(int)
{
    SetText("");
}

// Calls SmartComponent directly, past Combobox, so a press does not open the combo box's menu and
// can start a cable drag.
void CableInput::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
}

void CableInput::mouseUp(const juce::MouseEvent& event)
{
    // The base handler runs first and for every button, before the tests that may return early, so
    // the release is handled there even when no menu follows.
    SmartComponent::mouseUp(event);
    // In a JUCE mouse-up the modifiers still show the button being released, which is why the
    // right button can be tested here.
    if (!event.mods.isRightButtonDown() || !isEnabled())
        return;
    if (FindMidiAssignable(0)->IsMidiAssignable())
        return;
    ApplyMenuResult(DeclarativeUI::RunMenu(BuildConnectionMenu(), this));
}

// Builds the menu afresh from the parameter's current state, so the ticks and the entries offered
// match the moment of the click. It changes nothing itself.
MenuDescription CableInput::BuildConnectionMenu()
{
    MenuDescription menu;
    IParameterController* controller = GetParameterController(0);
    if (mShowHeader)
        menu.mEntries.push_back(
            MenuEntry::Header(mHeaderName.empty() ? controller->GetValueText() : mHeaderName));
    const int current = controller->GetDiscreteIndex();
    const std::vector<std::string> items = controller->GetTextArray();
    for (const CableSubMenu& subMenu : mSubMenus)
    {
        std::vector<MenuEntry> entries;
        bool anyTicked = false;
        for (int position : subMenu.mPositions)
        {
            // The sub-menu holds display positions while the texts are in parameter order, hence
            // the mapping. An item outside the text list gives an empty label instead of a read
            // out of range.
            const int item = mDisplayToParam[static_cast<std::size_t>(position)];
            const std::string text = item >= 0 && static_cast<std::size_t>(item) < items.size()
                                         ? items[static_cast<std::size_t>(item)]
                                         : std::string();
            const bool ticked = position == current;
            anyTicked = anyTicked || ticked;
            // Position 3 is sent as result 13; the offset keeps positions apart from results 1 and
            // 2.
            entries.push_back(MenuEntry::Item(position + kPositionResult, text, true, ticked));
        }
        MenuEntry entry = MenuEntry::SubMenu(subMenu.mTitle, std::move(entries));
        // Ticks the sub-menu's own title as well, so the branch holding the current connection can
        // be found without opening each one.
        entry.mTicked = anyTicked;
        menu.mEntries.push_back(std::move(entry));
    }
    menu.mEntries.push_back(MenuEntry::Separator());
    // Remove needs the current item to differ from the none index and Bypass needs it to be equal,
    // so the two entries never appear together.
    if (mNoneIndex >= 0 && current != mNoneIndex)
        menu.mEntries.push_back(MenuEntry::Item(kRemoveResult, "Remove Connection"));
    if (mBypassIndex != -1 && current == mNoneIndex)
        menu.mEntries.push_back(MenuEntry::Item(kBypassResult, "Bypass Default Connection"));
    return menu;
}

// Decodes what the menu encoded: 13 becomes position 3, while 2 becomes the none index. Results
// such as 0 or 5, and 1 without a bypass index, leave the position at -1 and write nothing.
void CableInput::ApplyMenuResult(int result)
{
    const int positions = static_cast<int>(mDisplayToParam.size());
    int position = -1;
    if (result == kRemoveResult)
        position = mNoneIndex;
    else if (result == kBypassResult && mBypassIndex != -1)
        position = mBypassIndex;
    else if (result >= kPositionResult)
        position = result - kPositionResult;
    // Only a position of the item list is ever written.
    if (position < 0 || position >= positions)
        return;
    // SetValueFromDisplay takes no argument: the choice reaches it through mDisplayValue, which
    // must therefore be set first.
    mDisplayValue = position;
    SetValueFromDisplay();
}

// ---- CableOutput -------------------------------------------------------------------------

CableOutput::CableOutput(const std::string& name, std::string target)
    : SmartComponent(name), mTarget(std::move(target))
{
}

// As with the input, the unique_ptr covers exceptions during the set-up and the caller owns the
// result.
CableOutput* CableOutput::Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::CableOutput;
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    // The target is looked up on the node alone, so a predefined style cannot supply it; the
    // colour below may come from either.
    const XmlAttribute* target = node->first_attribute(Names::kOutTarget);
    if (target == nullptr)
        WIDGET_THROW(kOutputClass,
                     std::string("Attribute (") + Names::kOutTarget + ") required not defined");
    // String constants are replaced before the target is stored, so GetTarget returns the final
    // text to compare with item names.
    auto output = std::make_unique<CableOutput>(
        name,
        DeclarativeUI::ReplaceStringConstants(AttributeValue(*target), context.mStringConstants));
    if (const XmlAttribute* colour = Utils::GetAttribute(Names::kCableColor, node, style))
        output->SetCableColour(AColour::GetColourFromAttribute(colour, context.mStringConstants));
    return output.release();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
