/*
 * Shows the names held by a filter model as a pool of toggle buttons, laid out as a grid or as
 * flowing rows. Changes to items, matching names or selection are written to mModel first;
 * RefreshItem then derives each button's look from the model, and UpdateHeight places the visible
 * buttons and sets the component's height. Clicks go the other way: the button's toggle state is
 * written to the model, the buttons are refreshed and signals are sent. Scaling begins only after
 * InitAfterAllGUILoaded has recorded the reference width. The editable variant turns text typed
 * into its last button into a new item.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::UIBuilderUtils::GetAttribute;

namespace {

constexpr int kDefaultEditWidth = 100;
constexpr float kAddItemBackgroundAlpha = 0.2f;
constexpr int kFlowTextMargin = 10;

// Gives eight upper-case hex digits with alpha first: opaque red becomes "FFFF0000".
std::string Hex(juce::Colour colour)
{
    return colour.toDisplayString(true).toUpperCase().toStdString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

SmartFilledAttributes SmartFilledComponent::GetSmartFilledAttribute(
    const XmlNode* node, const DeclarativeUI::UIBuilderContext& context)
{
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                          context.mPredefinedStyles);
    // An absent attribute leaves out untouched, so the default already in it stands. The result
    // tells presence, not content: an empty attribute still returns true, which matters for the
    // filter pair and the display name below.
    const auto text = [&](const char* name, std::string& out) {
        if (const XmlAttribute* attribute = GetAttribute(name, node, style))
        {
            out = AttributeValue(*attribute);
            return true;
        }
        return false;
    };
    const auto number = [&](const char* name, int& out) {
        if (const XmlAttribute* attribute = GetAttribute(name, node, style))
            out = DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*attribute), context);
    };
    const auto colour = [&](const char* name, juce::Colour& out) {
        if (const XmlAttribute* attribute = GetAttribute(name, node, style))
            out = AColour::GetColourFromAttribute(attribute, context.mStringConstants);
    };

    SmartFilledAttributes attributes;
    text("table", attributes.definition.table);
    text("column", attributes.definition.column);
    number("elem-by-row", attributes.elemByRow);
    number("padding", attributes.padding);
    colour("item-active-color", attributes.itemActive);
    colour("text-color-active", attributes.textActive);
    colour("text-color-hover", attributes.textHover);
    colour("item-hover-color", attributes.itemHover);
    colour("item-bg-color", attributes.itemBackground);
    // No default exists for the item height, because the row positions and the component's height
    // are computed from it; building stops here without it.
    const XmlAttribute* itemHeight = GetAttribute("item-h", node, style);
    if (itemHeight == nullptr)
        DUI_THROW_AT_FUNCTION("Attribute (item-h) required not defined");
    attributes.itemHeight = static_cast<int>(
        DeclarativeUI::UIBuilderUtils::Evaluate(AttributeValue(*itemHeight), context));
    std::string mode;
    // Any other word leaves the default mode of SmartFilledAttributes in place.
    if (text("not-matching", mode))
    {
        if (mode == "hide")
            attributes.notMatching = NotMatchingMode::kHide;
        else if (mode == "show")
            attributes.notMatching = NotMatchingMode::kShow;
        else if (mode == "obscure")
            attributes.notMatching = NotMatchingMode::kObscure;
    }
    const bool hasColumn = text("filter-column", attributes.definition.filterColumn);
    const bool hasValue = text("filter-value", attributes.definition.filterValue);
    if (hasColumn != hasValue)
        DUI_THROW_AT_FUNCTION(
            "SmartFilledComponent: attribute filter-value is required if "
            "attribute filter-column is present (and vice-versa)");
    // Only a missing display-name falls back to the table; one that is present but empty stays
    // empty.
    if (!text("display-name", attributes.definition.displayName))
        attributes.definition.displayName = attributes.definition.table;
    return attributes;
}

SmartFilledComponent* SmartFilledComponent::Create(XmlNode* node, const std::string& name,
                                                   DeclarativeUI::UIBuilder& builder)
{
    return new SmartFilledComponent(name, GetSmartFilledAttribute(node, builder.GetContext()));
}

FilterCharacteristicsHolder* FilterCharacteristicsHolder::Create(XmlNode* node,
                                                                 const std::string& name,
                                                                 DeclarativeUI::UIBuilder& builder)
{
    SmartFilledAttributes attributes = GetSmartFilledAttribute(node, builder.GetContext());
    // Must be set before the constructor runs, since mModel is built there from the definition.
    attributes.definition.characteristics = true;
    return new FilterCharacteristicsHolder(name, attributes);
}

EditableSmartFilledComponent* EditableSmartFilledComponent::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    int editWidth = kDefaultEditWidth;
    // Read from the node alone, so a predefined style cannot supply the edit width as it can the
    // shared attributes.
    if (const XmlAttribute* width = node->first_attribute("edit-width"))
        editWidth = DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*width),
                                                               builder.GetContext());
    return new EditableSmartFilledComponent(name,
                                            GetSmartFilledAttribute(node, builder.GetContext()),
                                            editWidth);
}

// Members are initialised in the order they are declared, whatever the order written here. mModel
// reads attributes.definition, so it has to be declared ahead of mAttributes, whose initialiser
// moves attributes away.
SmartFilledComponent::SmartFilledComponent(const std::string& name,
                                           SmartFilledAttributes attributes, bool exclusive)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mModel(attributes.definition),
      mAttributes(std::move(attributes)),
      mExclusive(exclusive)
{
    SetResizeFont(false);
    RegisterSignal("UpdateListenersColor", DeclarativeUI::e_void_string, &mUpdateListenersColor);
    RegisterSlot<void(const std::string&)>("update-filled-component", DeclarativeUI::e_void_string,
                                           [this](const std::string&) { UpdateHeight(); });
    RegisterSlot<void(int)>("clear-selection", DeclarativeUI::e_void_int, [this](int value) {
        // Zero is ignored; any other value, negative ones included, clears the selection.
        if (value != 0)
            ClearSelection();
    });
    // An empty table is accepted without a message. A table that is named but does not resolve is
    // logged, and construction still completes.
    if (!mModel.HasValidDefinition() && !mAttributes.definition.table.empty())
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, "filter list ", name,
                                             ": table or column is no library name; it filters "
                                             "nothing");
}

SmartFilledComponent::~SmartFilledComponent()
{
    // The slots registered in the constructor capture this, so incoming connections are cut before
    // the members they use are destroyed.
    DisconnectIncomingConnections();
    for (auto& button : mButtons)
        button->RemoveListener(this);
}

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& name,
                                                           SmartFilledAttributes attributes,
                                                           int editWidth)
    : SmartFilledComponent(name, std::move(attributes), false), mEditWidth(editWidth)
{
    // The first fill happens here and not in the base constructor, where virtual calls would not
    // yet reach this class's overrides.
    SetItems({}, true, false);
}

// ---------------------------------------------------------------------------------------------
// The controller's face

SqlClause SmartFilledComponent::GetFilterClause(Database& database,
                                                const std::string& separator) const
{
    return mModel.GetFilterClause(database, separator);
}

SqlClause SmartFilledComponent::BuildItemQuery(const SqlClause& clause,
                                               const std::string& alias) const
{
    return mModel.BuildItemQuery(clause, alias);
}

bool SmartFilledComponent::GetItemCondition(const std::string& alias, SqlClause& condition) const
{
    return mModel.GetItemCondition(alias, condition);
}

void SmartFilledComponent::SetItems(const std::vector<std::string>& names, bool replaceMatching,
                                    bool multiple)
{
    // The add entry is a button without a model item. Dropping its label here keeps button index
    // and model index equal for the real items, which the browse cursor and the click code rely
    // on.
    std::vector<std::string> items;
    items.reserve(names.size());
    for (const std::string& name : names)
        if (name != kAddEntryLabel)
            items.push_back(name);
    mModel.SetItems(items, replaceMatching, multiple);
    const int count = static_cast<int>(items.size());
    // With three names and an add entry, mCount is 4, the items are buttons 0 to 2 and the add
    // entry is button 3, always the last.
    SetItemCount(count + (HasAddItem() ? 1 : 0));
    for (int i = 0; i < count; ++i)
        SetItemText(i, items[static_cast<size_t>(i)]);
    if (HasAddItem())
        SetItemText(count, kAddEntryLabel);
    // Refreshing comes before layout because RefreshItem decides which buttons are visible, and
    // hidden ones get no place in the rows.
    RefreshAll();
    UpdateHeight();
}

void SmartFilledComponent::SetMatchingItems(const std::vector<std::string>& names)
{
    mModel.SetMatchingItems(names);
    RefreshAll();
    UpdateHeight();
}

bool SmartFilledComponent::IsMatchingName(const std::string& name) const
{
    return mModel.IsMatchingName(name);
}

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    std::vector<std::string> names = mModel.GetSelectedNames();
    names.erase(std::remove(names.begin(), names.end(), kAddEntryLabel), names.end());
    return names;
}

void SmartFilledComponent::SetSelection(const std::vector<std::string>& names)
{
    std::vector<std::string> selected;
    for (const std::string& name : names)
        if (name != kAddEntryLabel)
            selected.push_back(name);
    mModel.SetSelection(selected);
    RefreshAll();
    UpdateHeight();
    // Sent last because in kHide mode RefreshAll may drop names that do not match, and the colour
    // depends on whether a selection remains.
    NotifySelectionColour();
}

void SmartFilledComponent::ClearSelection()
{
    mModel.ClearSelection();
    NotifySelectionColour();
    RefreshAll();
}

void SmartFilledComponent::SetBrowseIndex(int index)
{
    // Only the rows the cursor leaves and enters need redrawing. The old index may lie beyond a
    // list that has since become shorter, hence the check against mCount.
    const int previous = mModel.GetBrowseIndex();
    mModel.SetBrowseIndex(index);
    if (previous >= 0 && previous < mCount)
        RefreshItem(previous);
    if (index >= 0)
        RefreshItem(index);
}

FilterBrowseEntry SmartFilledComponent::GetBrowseEntry() const
{
    FilterBrowseEntry entry = mModel.GetBrowseEntry();
    entry.displayName = mModel.GetDisplayName();
    // The model knows the item by its name; the caller gets the alias text that the button shows.
    if (!mAliasName.empty() && entry.itemText == mAliasName)
        entry.itemText = mAliasText;
    return entry;
}

void SmartFilledComponent::ToggleBrowseItem()
{
    // The bound is the model's item count, not mCount, so the add entry cannot be toggled by the
    // cursor. An item hidden by kHide is refused as well.
    const int index = mModel.GetBrowseIndex();
    EditableButton* button = index >= 0 && index < mModel.GetItemCount()
                                 ? mButtons[static_cast<size_t>(index)].get()
                                 : nullptr;
    if (button == nullptr || !button->isVisible())
        return;
    mModel.ToggleBrowseItem();
    RefreshItem(index);
    NotifySelectionColour();
}

// ---------------------------------------------------------------------------------------------
// Items

std::unique_ptr<EditableButton> SmartFilledComponent::CreateItemButton(int index)
{
    auto button = std::make_unique<EditableButton>(mAttributes.definition.table +
                                                       " filters button " + std::to_string(index),
                                                   false);
    ToggleAttributes colours;
    colours.mTextColourActive = mAttributes.textActive;
    colours.mTextColourHover = mAttributes.textHover;
    colours.mBackgroundColourActive = mAttributes.itemActive;
    button->SetTextColour(GetTextColour());
    button->SetResizeFont(false);
    button->SetFont(GetFont());
    button->SetBackgroundColour(mAttributes.itemBackground);
    button->ApplyStateColours(colours, true);
    button->SetBackgroundColourInactive(mAttributes.itemBackground);
    button->SetHoverColour(mAttributes.itemHover);
    button->SetTextJustification(juce::Justification::centred);
    if (mMaxLength > 0 || !mAllowedCharacters.empty())
        button->SetInputRestrictions(mMaxLength, mAllowedCharacters);
    // Clicks reach onSmartComponentClicked through this registration; the destructor removes it
    // from each button.
    button->AddListener(this);
    return button;
}

std::unique_ptr<EditableButton> EditableSmartFilledComponent::CreateItemButton(int index)
{
    auto button = SmartFilledComponent::CreateItemButton(index);
    // Passes the restrictions on even when no length and no characters are set, a case the base
    // version skips.
    button->SetInputRestrictions(mMaxLength, mAllowedCharacters);
    return button;
}

// The pool grows but does not shrink: going from five items to three hides buttons 3 and 4 and
// keeps them for reuse. mButtons can therefore be longer than mCount, and loops over the shown
// items must stop at mCount.
void SmartFilledComponent::SetItemCount(int count)
{
    while (static_cast<int>(mButtons.size()) < count)
    {
        mButtons.push_back(CreateItemButton(static_cast<int>(mButtons.size())));
        addChildComponent(*mButtons.back());
    }
    mCount = count;
    for (size_t i = 0; i < mButtons.size(); ++i)
        mButtons[i]->setVisible(static_cast<int>(i) < count);
}

EditableButton* SmartFilledComponent::GetItemButton(int index) const
{
    // Checked against mCount, so surplus buttons of the pool are out of range too. Callers must
    // handle the null result.
    if (index < 0 || index >= mCount)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, "SmartFilledComponent: index ",
                                             index, " out of range in ", GetComponentName());
        return nullptr;
    }
    return mButtons[static_cast<size_t>(index)].get();
}

void SmartFilledComponent::SetItemText(int index, const std::string& text)
{
    EditableButton* button = GetItemButton(index);
    if (button == nullptr)
        return;
    const bool addEntry = text == kAddEntryLabel;
    // When a name is added, the button that was the add entry becomes the new item and the next
    // one takes over as add entry. An edit still open on it is ended before its text is replaced.
    if (!addEntry && button->IsEditing())
        button->EndEditing();
    button->SetText(text);
    button->SetEditOnClick(addEntry);
    RefreshItem(index);
}

void SmartFilledComponent::RefreshAll()
{
    for (int i = 0; i < mCount; ++i)
        RefreshItem(i);
}

void SmartFilledComponent::RefreshItem(int index)
{
    EditableButton* button = GetItemButton(index);
    if (button == nullptr)
        return;
    // While the flag is set, onSmartComponentToggled ignores the toggles caused below. The earlier
    // value is restored instead of false, so that a nested refresh does not lift the flag for the
    // outer one. Every exit after this point has to restore it.
    const bool previous = mRefreshing;
    mRefreshing = true;
    std::string text = button->GetText();
    // SetItemText writes plain names, so the alias is put on the button here; GetItemName then
    // turns it back into the name the model knows.
    if (!mAliasName.empty() && text == mAliasName)
    {
        text = mAliasText;
        button->SetText(text);
    }
    const std::string name = GetItemName(text);
    // The add entry stays visible and enabled in every mode, and neither matching nor selection is
    // applied to it.
    if (name == kAddEntryLabel)
    {
        button->setVisible(true);
        button->setEnabled(true);
        mRefreshing = previous;
        return;
    }
    const std::vector<std::string> selectedNames = mModel.GetSelectedNames();
    bool selected =
        std::find(selectedNames.begin(), selectedNames.end(), name) != selectedNames.end();
    const bool matching = mModel.IsMatchingName(name);
    juce::Colour textColour = GetTextColour();
    juce::Colour background = mAttributes.itemBackground;
    bool enabled = true;
    bool visible = true;
    switch (mAttributes.notMatching)
    {
    case NotMatchingMode::kShow:
        break;
    case NotMatchingMode::kObscure:
        // A selected item that does not match keeps its colour and stays enabled, so the user can
        // still click it off.
        if (!matching && !selected)
        {
            textColour = textColour.withMultipliedAlpha(kObscuredAlpha);
            enabled = false;
        }
        if (index == mModel.GetBrowseIndex())
            background =
                background.overlaidWith(juce::Colours::white.withAlpha(kCursorOverlayAlpha));
        break;
    case NotMatchingMode::kHide:
        visible = matching;
        // In this mode a refresh also changes the model: a selected name that no longer matches is
        // deselected, so that no hidden item goes on filtering.
        if (!matching && selected)
        {
            SelectName(name, false);
            selected = false;
        }
        break;
    }
    button->setVisible(visible);
    button->setEnabled(enabled);
    button->SetTextColourInactive(textColour);
    button->SetBackgroundColourInactive(background);
    button->SetToggleState(selected);
    button->repaint();
    mRefreshing = previous;
}

// Edits a copy of the selection and writes it back. Selecting a selected name or deselecting an
// unselected one changes nothing, so no duplicates arise here. The buttons are not refreshed;
// callers do that.
void SmartFilledComponent::SelectName(const std::string& name, bool selected)
{
    if (name.empty() || name == kAddEntryLabel)
        return;
    std::vector<std::string> names = mModel.GetSelectedNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (selected && found == names.end())
        names.push_back(name);
    else if (!selected && found != names.end())
        names.erase(found);
    mModel.SetSelection(names);
}

void SmartFilledComponent::SelectItem(const std::string& name)
{
    // The signalled colour depends only on whether the selection is empty, so adding to an
    // existing selection needs no signal. The state has to be read before SelectName changes it.
    const bool wasEmpty = GetSelectedNames().empty();
    SelectName(name, true);
    RefreshItemsNamed(name);
    UpdateHeight();
    if (wasEmpty)
        NotifySelectionColour();
}

void SmartFilledComponent::AddToSelection(const std::vector<std::string>& names)
{
    // Read once before the loop, so adding several names to an empty selection sends one colour
    // signal and not one per name.
    const bool wasEmpty = GetSelectedNames().empty();
    for (const std::string& name : names)
        SelectName(name, true);
    RefreshAll();
    UpdateHeight();
    if (wasEmpty)
        NotifySelectionColour();
}

void SmartFilledComponent::DeselectItem(const std::string& name)
{
    SelectName(name, false);
    RefreshItemsNamed(name);
    if (GetSelectedNames().empty())
        NotifySelectionColour();
}

void SmartFilledComponent::RefreshItemsNamed(const std::string& name)
{
    // Compares names, not button texts, so an item shown under its alias is found too, and each
    // button with that name is refreshed.
    for (int i = 0; i < mCount; ++i)
        if (GetItemName(mButtons[static_cast<size_t>(i)]->GetText()) == name)
            RefreshItem(i);
}

void SmartFilledComponent::SetNotMatchingMode(NotMatchingMode mode)
{
    mAttributes.notMatching = mode;
    RefreshAll();
    UpdateHeight();
}

void SmartFilledComponent::SetItemAlias(const std::string& name, const std::string& text)
{
    // A button stores only its text, so the old alias has to be undone while mAliasText still
    // holds it. If "A" is shown as "B" and the alias becomes "C", the button goes from "B" to "A"
    // here, and RefreshAll then makes it "C".
    for (int i = 0; i < mCount; ++i)
        if (!mAliasText.empty() && mButtons[static_cast<size_t>(i)]->GetText() == mAliasText)
            mButtons[static_cast<size_t>(i)]->SetText(mAliasName);
    mAliasName = name;
    mAliasText = text;
    RefreshAll();
}

// Reverses the substitution made in RefreshItem; any text other than the alias is taken as the
// name itself.
std::string SmartFilledComponent::GetItemName(const std::string& text) const
{
    return !mAliasText.empty() && text == mAliasText ? mAliasName : text;
}

void SmartFilledComponent::NotifySelectionColour()
{
    // Listeners receive the active item colour while something is selected and the normal text
    // colour otherwise.
    mUpdateListenersColor(
        Hex(GetSelectedNames().empty() ? GetTextColour() : mAttributes.itemActive));
}

int SmartFilledComponent::IndexOfButton(const SmartComponent* component) const
{
    for (int i = 0; i < mCount; ++i)
        if (mButtons[static_cast<size_t>(i)].get() == component)
            return i;
    return -1;
}

// The start item itself counts, and the search does not wrap round. With items 0 to 4 of which 1
// and 4 match, start 2 gives 4 forward and 1 backward. The add entry is outside the model's count
// and is not found.
int SmartFilledComponent::FindMatchingItem(int start, bool forward) const
{
    const int count = mModel.GetItemCount();
    if (start < 0 || start >= count)
        return -1;
    for (int i = start; i >= 0 && i < count; i += forward ? 1 : -1)
        if (mModel.IsItemMatching(i))
            return i;
    return -1;
}

int SmartFilledComponent::GetItemIndexAt(juce::Point<int> point) const
{
    for (int i = 0; i < mCount; ++i)
    {
        // Only the height of the point matters. The lower edge is exclusive: a button at y 0 with
        // height 20 is hit at 19 but not at 20, and a point in the gap between rows gives -1.
        const auto& bounds = mButtons[static_cast<size_t>(i)]->getBounds();
        if (point.y >= bounds.getY() && point.y < bounds.getBottom())
            return i;
    }
    return -1;
}

int SmartFilledComponent::GetScaledItemHeight() const
{
    // Fractions are cut off: a height of 21 at scale 1.5 gives 31.
    return static_cast<int>(static_cast<float>(mAttributes.itemHeight) * mScale);
}

int SmartFilledComponent::GetItemY(int index) const
{
    return index >= 0 && index < mCount ? mButtons[static_cast<size_t>(index)]->getY() : 0;
}

void SmartFilledComponent::SetItemInputRestrictions(int maxLength,
                                                    const std::string& allowedCharacters)
{
    // Kept as well as applied, because buttons that SetItemCount creates later take their
    // restrictions from these fields.
    mMaxLength = maxLength;
    mAllowedCharacters = allowedCharacters;
    for (auto& button : mButtons)
        button->SetInputRestrictions(maxLength, allowedCharacters);
}

// ---------------------------------------------------------------------------------------------
// Layout

int SmartFilledComponent::LayoutGrid(int columns)
{
    const int gap = std::max(1, static_cast<int>(static_cast<float>(mAttributes.padding) * mScale));
    const int height = GetScaledItemHeight();
    const int itemWidth = getWidth() / columns - (columns - 1) * gap;
    // Counts visible buttons only, so hidden items leave no holes: column and row follow from n,
    // not from the index i.
    int n = 0;
    for (int i = 0; i < mCount; ++i)
    {
        EditableButton& button = *mButtons[static_cast<size_t>(i)];
        if (!button.isVisible())
            continue;
        const int column = n % columns;
        const int row = n / columns;
        button.setBounds((itemWidth + gap) * column, row * height + row * gap, itemWidth, height);
        ++n;
    }
    // Rounds up to whole rows: seven visible items in three columns give (7 + 2) / 3 = 3, and no
    // visible items give 0.
    return (n + columns - 1) / columns;
}

int SmartFilledComponent::LayoutFlow()
{
    const int gap = std::max(1, static_cast<int>(static_cast<float>(mAttributes.padding) * mScale));
    const int height = GetScaledItemHeight();
    int x = 0;
    int rows = 0;
    for (int i = 0; i < mCount; ++i)
    {
        EditableButton& button = *mButtons[static_cast<size_t>(i)];
        const std::string& text = button.GetText();
        if (text.empty() || !button.isVisible())
            continue;
        int width = button.GetFont().getStringWidth(Utf8ToJuceString(text)) + kFlowTextMargin;
        // The add entry may keep a larger current width, so that the room for typing set by
        // onSmartComponentToggled survives this layout.
        if (text == kAddEntryLabel)
            width = std::max(width, button.getWidth());
        // Zero rows means that nothing has been placed yet, so the first item never wraps, even if
        // it is wider than the component. Later items wrap when they and their gap do not fit: at
        // x 150, width 48 and gap 4 make 202, too much for a width of 200.
        if (rows == 0)
            rows = 1;
        else if (x + width + gap > getWidth())
        {
            ++rows;
            x = 0;
        }
        button.setBounds(x, (height + gap) * (rows - 1), width, height);
        x += width + gap;
    }
    return rows;
}

void SmartFilledComponent::UpdateHeight()
{
    // The setSize call below can lead back here through ResizeChildren; the flag ends that loop.
    if (mLayingOut)
        return;
    mLayingOut = true;
    // Computed from the component's own unscaled font each time, so repeated calls do not multiply
    // the scale. It precedes the layout because LayoutFlow measures texts with the buttons' fonts.
    const float fontHeight = GetFont().getHeight() * mScale;
    for (int i = 0; i < mCount; ++i)
        mButtons[static_cast<size_t>(i)]->SetFont(GetFont().withHeight(fontHeight));
    const int rows = mAttributes.elemByRow > 0 ? LayoutGrid(mAttributes.elemByRow) : LayoutFlow();
    const float padding = static_cast<float>(mAttributes.padding);
    // Three rows with padding 2 and item height 20 at scale 1.5 give (3 * 22 + 2) * 1.5 = 102.
    // With no rows a thin strip remains: (2 + 1) * 1.5 = 4.5, cut to 4.
    const float height =
        rows > 0
            ? (static_cast<float>(rows) * (padding + static_cast<float>(mAttributes.itemHeight)) +
               padding) *
                  mScale
            : (padding + 1.0f) * mScale;
    // The width is passed back unchanged, since mScale is derived from it.
    setSize(getWidth(), static_cast<int>(height));
    mLayingOut = false;
}

void SmartFilledComponent::InitAfterAllGUILoaded(SmartComponent*)
{
    mInitialised = true;
    // The width at this moment counts as scale 1. Until it is known, ResizeChildren neither scales
    // nor lays out the items.
    mReferenceWidth = static_cast<float>(getWidth());
    ResizeChildren();
}

void SmartFilledComponent::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    if (!mInitialised || mLayingOut || mReferenceWidth <= 0.0f)
        return;
    // Taken from the recorded width, not from the previous size, so rounding does not build up:
    // 400 at load and 600 now give 1.5. The check above also rules out a division by zero.
    mScale = static_cast<float>(getWidth()) / mReferenceWidth;
    UpdateHeight();
}

// ---------------------------------------------------------------------------------------------
// Clicks

void SmartFilledComponent::onSmartComponentClicked(SmartComponent* component,
                                                   const juce::MouseEvent& event)
{
    const int index = IndexOfButton(component);
    if (index < 0)
        return;
    EditableButton& button = *mButtons[static_cast<size_t>(index)];
    const std::string name = GetItemName(button.GetText());
    if (name == kAddEntryLabel)
        return;
    // A plain click in an exclusive list empties the selection and keeps only the clicked item, if
    // its button is now on. With A and B selected, clicking C leaves C; clicking A turns it off
    // and leaves nothing. With Ctrl held, or in a list that is not exclusive, only the clicked
    // name changes.
    if (mExclusive && !event.mods.isCtrlDown())
    {
        const bool on = button.GetToggleState();
        mModel.SetSelection({});
        if (on)
            SelectName(name, true);
    }
    else
    {
        SelectName(name, button.GetToggleState());
    }
    mModel.SetItems(mModel.GetItems(), false, false);
    NotifySelectionColour();
    RefreshAll();
    // Signals go out after the model and the buttons are up to date, so a receiver that queries
    // the list sees the new selection. The any_cast types must match the registered signal types
    // exactly, or boost throws.
    DeclarativeUI::SignalSlotInfo info;
    if (GetSignal("MouseDownVoid", info))
        (*boost::any_cast<DeclarativeUI::SignalVoidVoid*>(info.mHolder))();
    if (GetSignal("ComponentChanged", info))
        (*boost::any_cast<DeclarativeUI::SignalVoidString*>(info.mHolder))(name);
}

void SmartFilledComponent::onSmartComponentDoubleClicked(SmartComponent*,
                                                         const juce::MouseEvent& event)
{
    // Passed on with this list as the source, so its listeners do not see the inner button.
    NotifyListeners([this, &event](DeclarativeUI::ISmartComponentListener* listener) {
        listener->onSmartComponentDoubleClicked(this, event);
    });
}

// ---------------------------------------------------------------------------------------------
// The editable list

void EditableSmartFilledComponent::AddItem(const std::string& name)
{
    std::vector<std::string> items = mModel.GetItems();
    std::vector<std::string> matching;
    for (const std::string& item : items)
        if (mModel.IsMatchingName(item))
            matching.push_back(item);
    // The new name counts as matching; otherwise kHide would hide it at once and take it out of
    // the selection.
    matching.push_back(name);
    items.push_back(name);
    SelectName(name, true);
    const bool multiple = mModel.IsMultiple();
    // Set before SetItems because that call refreshes the buttons, which must already treat the
    // new name as matching. It is set once more afterwards for the enlarged list.
    mModel.SetMatchingItems(matching);
    SetItems(items, false, multiple);
    mModel.SetMatchingItems(matching);
    RefreshAll();
}

void EditableSmartFilledComponent::onSmartComponentToggled(SmartComponent* component)
{
    // RefreshItem sets toggle states itself; only toggles from outside a refresh may open or
    // finish an entry.
    if (mRefreshing)
        return;
    const int index = IndexOfButton(component);
    if (index < 0 || index != mCount - 1)
        return;
    EditableButton& entry = *mButtons[static_cast<size_t>(index)];
    // Switching on begins typing: the entry is widened to the scaled edit width, and the layout is
    // redone around it.
    if (entry.GetToggleState())
    {
        entry.setSize(static_cast<int>(static_cast<float>(mEditWidth) * mScale), entry.getHeight());
        entry.SetBackgroundColour(GetBackgroundColour().withAlpha(kAddItemBackgroundAlpha));
        UpdateHeight();
        return;
    }
    // A copy is needed, because AddItem gives this button a new role. Empty text brings the label
    // back, the unchanged label adds nothing, and any other text becomes a selected item.
    const std::string text = entry.GetText();
    if (text.empty())
        entry.SetText(kAddEntryLabel);
    else if (text != kAddEntryLabel)
        AddItem(text);
    UpdateHeight();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
