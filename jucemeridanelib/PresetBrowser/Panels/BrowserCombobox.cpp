/*
 * Turns a text box and a button found among the children into one choice control backed by a list
 * read through the browser controller. Create settles which list is shown,
 * UpdateAfterChildrenLoading binds the two children, and the other methods tolerate either one
 * being absent. A click leads to ShowItems, which reads the list again, runs the menu and copies
 * the choice into the text box. mItems and mSelectedIndex are shared state: the index means
 * something only while its item equals the text, so readers compare the two before trusting it.
 */
#include "jucemeridanelib/PresetBrowser/Panels/BrowserCombobox.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include <algorithm>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

BrowserCombobox::BrowserCombobox(const std::string& name, PresetBrowserController& controller,
                                 int source)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mController(controller),
      mSource(source)
{
}

BrowserCombobox::~BrowserCombobox()
{
    // Either pointer stays null when no child of a matching name was loaded, so both are tested
    // before this object is taken off their listener lists.
    if (mDropButton != nullptr)
        mDropButton->RemoveListener(this);
    if (mTextBox != nullptr)
        static_cast<DeclarativeUI::SmartComponent*>(mTextBox)->RemoveListener(this);
}

BrowserCombobox* BrowserCombobox::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                          builder.GetContext().mPredefinedStyles);
    const XmlAttribute* type =
        DeclarativeUI::UIBuilderUtils::GetAttribute("item-type", node, style);
    if (type == nullptr)
        throw std::runtime_error("Attribute (item-type) required not defined");
    const std::string value = AttributeValue(*type);
    // A value other than the two known ones gives kNone, and RefreshItems then leaves mItems as it
    // is.
    const int source = value == "Types" ? kTypes : value == "Packs" ? kPacks : kNone;
    return new BrowserCombobox(name, RequireBrowserController(builder), source);
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNbChildren(); ++i)
    {
        SmartComponent* child = GetChild(i);
        if (child == nullptr)
            continue;
        const std::string childName = child->GetName();
        // The "text" test comes first, so a child whose name holds both words is taken as the text
        // box.
        if (childName.find("text") != std::string::npos)
        {
            mTextBox = dynamic_cast<TextBox*>(child);
            if (mTextBox == nullptr)
                throw std::runtime_error("TextBox is nullptr");
            mTextBox->SetEditable(true);
            // A maximum length of 0 means no limit in JUCE. A later SetInputRestrictions call
            // replaces both the length and the character set given here.
            mTextBox->GetEditor().setInputRestrictions(0, TextBox::kLimitedCharacters);
            mTextBox->setEnabled(true);
            static_cast<DeclarativeUI::SmartComponent*>(mTextBox)->AddListener(this);
        }
        else if (childName.find("button") != std::string::npos)
        {
            mDropButton = dynamic_cast<Button*>(child);
            if (mDropButton == nullptr)
                throw std::runtime_error("button is nullptr");
            mDropButton->AddListener(this);
        }
    }
}

void BrowserCombobox::enablementChanged()
{
    // The state can change before the children are bound, hence the null test on each part.
    for (juce::Component* part :
         {static_cast<juce::Component*>(mTextBox), static_cast<juce::Component*>(mDropButton)})
        if (part != nullptr)
            part->setEnabled(isEnabled());
    repaint();
}

void BrowserCombobox::RefreshItems()
{
    RefreshItems(mController.IsSoundDesignMode() ? kOriginAll : kOriginUser);
}

void BrowserCombobox::RefreshItemsAllPacks()
{
    RefreshItems(kOriginAll);
}

void BrowserCombobox::RefreshItems(PresetOrigin packOrigin)
{
    if (mSource == kTypes)
        mItems = mController.GetTypes(kAnyMode, kAllInstruments);
    else if (mSource == kPacks)
        mItems = mController.GetQueries().GetPackNames(packOrigin);
}

void BrowserCombobox::SetText(const std::string& text)
{
    RefreshItems();
    // With items "Bass" and "Lead", the text "Lead" gives index 1. A text that is not in the list
    // leaves the former index, which GetSelectedIndex and IsTextTheChosenItem then reject because
    // its item differs from the text.
    const auto found = std::find(mItems.begin(), mItems.end(), text);
    if (found != mItems.end())
        mSelectedIndex = static_cast<int>(found - mItems.begin());
    if (mTextBox != nullptr)
        mTextBox->ApplyText(text);
    repaint();
}

std::string BrowserCombobox::GetText() const
{
    return mTextBox != nullptr ? mTextBox->GetText() : std::string();
}

bool BrowserCombobox::IsTextTheChosenItem() const
{
    // The range test must come first: the list may have become shorter since the index was stored,
    // and an index of -1 would turn into a huge position once cast.
    return mSelectedIndex >= 0 && mSelectedIndex < static_cast<int>(mItems.size()) &&
           mItems[static_cast<size_t>(mSelectedIndex)] == GetText();
}

int BrowserCombobox::GetSelectedIndex() const
{
    if (mSelectedIndex >= 0 && mSelectedIndex < static_cast<int>(mItems.size()) &&
        mItems[static_cast<size_t>(mSelectedIndex)] == GetText())
        return mSelectedIndex;
    return 0;
}

void BrowserCombobox::SetInputRestrictions(int maxLength, const std::string& allowed)
{
    if (mTextBox != nullptr)
        mTextBox->GetEditor().setInputRestrictions(maxLength, allowed);
}

void BrowserCombobox::onSmartComponentClicked(SmartComponent* component,
                                              const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    if (component == mDropButton)
    {
        ShowItems();
        return;
    }
    // A click on the text opens the list too; a drag over it selects text to type over.
    if (component == mTextBox && event.mouseWasClicked() && mTextBox->IsEditable())
    {
        ShowItems();
        // Dismissed, the list leaves the text being typed in.
        if (mTextBox->isShowing())
            mTextBox->SetFocus(true);
    }
}

void BrowserCombobox::ShowItems()
{
    // Cleared first because RefreshItems assigns nothing for the source kNone; the menu is then
    // empty instead of showing earlier items.
    mItems.clear();
    RefreshItems();
    DeclarativeUI::MenuDescription menu;
    // Menu ids are positions plus one, which keeps 0 free for a dismissed menu: the third item has
    // id 3 and comes back as index 2.
    for (size_t i = 0; i < mItems.size(); ++i)
        menu.mEntries.push_back(
            DeclarativeUI::MenuEntry::Item(static_cast<int>(i) + 1, mItems[i], true,
                                           static_cast<int>(i) == mSelectedIndex));
    // Under the box, as wide as it, in one column of items as tall as it.
    menu.mStandardItemHeight = getHeight();
    menu.mMinimumWidth = getWidth();
    menu.mMaximumColumns = 1;
    const int chosen = DeclarativeUI::RunMenu(menu, this);
    // Covers a dismissed menu as well as an id outside the list; index and text then stay as they
    // were.
    if (chosen < 1 || chosen > static_cast<int>(mItems.size()))
        return;
    mSelectedIndex = chosen - 1;
    if (mTextBox != nullptr)
        mTextBox->ApplyText(mItems[static_cast<size_t>(mSelectedIndex)]);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
