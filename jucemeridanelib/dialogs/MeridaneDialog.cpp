/*
 * Assembles a modal dialog from input rows, text buttons and an optional component of the
 * caller's, runs it and keeps what was entered. Adding a row or a button creates the control,
 * registers the dialog as its listener and ends in ResizeChildren, so the layout is up to date at
 * once. ShowModal clears the last close result and hands the dialog to RunDialog; a click on a
 * text button reaches buttonClicked, whose row callback decides whether CloseWithResult ends the
 * run. StoreValues then copies the controls into mValues, the only place GetAttributeValue reads
 * from.
 */
#include "jucemeridanelib/dialogs/MeridaneDialog.h"

#include "jucemeridanelib/dialogs/TempDialog.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;

MeridaneDialog::MeridaneDialog(const std::string& name, int width, int height,
                               juce::Component* centreAround)
    : SmartComponent(name),
      mWindowTitle(name),
      mBaseWidth(width),
      mBaseHeight(height),
      mDescription(kDescriptionName, ""),
      mCentreAround(centreAround)
{
    setSize(width, height);
    addAndMakeVisible(mDescription);
}

// The dialog leaves each control's listener list before that control is destroyed. mRows still
// holds bare pointers to the editors and toggles afterwards, so no layout may run once the
// clearing has begun.
MeridaneDialog::~MeridaneDialog()
{
    for (EditorRow& row : mEditors)
        row.mEditor->removeListener(this);
    mEditors.clear();
    for (auto& comboBox : mComboBoxes)
        comboBox->removeListener(this);
    mComboBoxes.clear();
    for (ToggleRow& row : mToggles)
        row.mToggle->removeListener(this);
    mToggles.clear();
    for (ButtonRow& row : mButtons)
        row.mButton->removeListener(this);
    mButtons.clear();
    mEditorLabels.clear();
}

MeridaneDialog* MeridaneDialog::Create(XmlNode* node, const std::string& name,
                                       juce::Component* centreAround)
{
    const XmlAttribute* title = node->first_attribute("window-title");
    // The title is dereferenced below without another test, so this check has to stay ahead of it.
    CheckRequiredAttribute(title, "jucemeridanelib/dialogs/MeridaneDialog", __LINE__,
                           "window-title");
    // Starts at 0 x 0 because the builder applies the bounds later; AddCustomComponent therefore
    // reads the base size from the component itself and not from these arguments.
    auto* dialog = new MeridaneDialog(name, 0, 0, centreAround);
    dialog->SetWindowTitle(AttributeValue(*title));
    if (const XmlAttribute* padding = node->first_attribute("padding-w"))
        dialog->SetRowIndent(ParseLenientInt(AttributeValue(*padding)));
    if (const XmlAttribute* length = node->first_attribute("edit-length"))
        dialog->SetNameLengthLimit(ParseLenientInt(AttributeValue(*length)));
    return dialog;
}

// ---------------------------------------------------------------------------------------------
// Rows and buttons

void MeridaneDialog::AddButton(const juce::String& text, Callback callback)
{
    auto button = std::make_unique<juce::TextButton>(text);
    button->setButtonText(text);
    button->addListener(this);
    addAndMakeVisible(*button);
    mButtons.push_back({std::move(button), std::move(callback)});
    // Adding a button moves the earlier ones too, since the row is aligned to the right edge.
    ResizeChildren();
}

void MeridaneDialog::AddTextEditor(const std::string& name, const std::string& labelText,
                                   const std::string& defaultText, int height, int maxLength,
                                   Callback callback, bool exemptFromValidation)
{
    auto editor = std::make_unique<juce::TextEditor>(Utf8ToJuceString(name));
    addAndMakeVisible(*editor);
    editor->setWantsKeyboardFocus(true);
    // One limit serves the whole dialog: with entries of 32 and then 64 characters, 64 is what
    // remains for the name checks.
    mNameLengthLimit = maxLength;
    editor->setInputRestrictions(maxLength, "");
    editor->addListener(this);
    editor->setText(Utf8ToJuceString(defaultText), true);
    // Only the height lasts: ResizeChildren sets the width again from the current row indent but
    // keeps each row's own height.
    editor->setSize(getWidth() - 2 * mRowIndent, height);
    editor->setSelectAllWhenFocused(true);

    const juce::String label = Utf8ToJuceString(labelText);
    auto attached = std::make_unique<juce::Label>(label, label);
    attached->attachToComponent(editor.get(), true);
    addAndMakeVisible(*attached);
    mEditorLabels.push_back(std::move(attached));

    // mRows sets the order from top to bottom, editors and toggles mixed as they were added;
    // mEditors owns the control and keeps its callback.
    mRows.push_back(editor.get());
    mEditors.push_back({std::move(editor), std::move(callback), exemptFromValidation});
    ResizeChildren();
}

void MeridaneDialog::AddToggleButton(const std::string& name, const std::string& text,
                                     bool initialState, int height, Callback callback)
{
    auto toggle = std::make_unique<juce::ToggleButton>(Utf8ToJuceString(text));
    // The constructor used the visible text as the component's name; the name set here replaces
    // it, because StoreValues uses it as the key.
    toggle->setName(Utf8ToJuceString(name));
    // Set silently and before the listener is added, so the initial state does not run the
    // callback.
    toggle->setToggleState(initialState, juce::dontSendNotification);
    addAndMakeVisible(*toggle);
    toggle->addListener(this);
    toggle->setSize(getWidth() - 2 * mRowIndent, height);
    mRows.push_back(toggle.get());
    mToggles.push_back({std::move(toggle), std::move(callback)});
    ResizeChildren();
}

void MeridaneDialog::AddCustomComponent(juce::Component* component, std::function<void()> callback)
{
    // The base size is taken only when no component is in place. While one is, the current height
    // already includes it, and reading it again on a swap would count the old component twice.
    if (mCustomComponent == nullptr && component != nullptr)
    {
        mBaseWidth = getWidth();
        mBaseHeight = getHeight();
    }
    // Only detached, not deleted: the component belongs to the caller.
    if (mCustomComponent != nullptr && mCustomComponent != component)
        removeChildComponent(mCustomComponent);
    mCustomComponent = component;
    mCustomCallback = std::move(callback);
    if (component == nullptr)
        return;
    // In a dialog 300 wide the room is 280: a component 200 wide keeps its width, one 0 or 320
    // wide gets 280.
    const int room = getWidth() - 2 * kSideMargin;
    const int width =
        component->getWidth() > 0 && component->getWidth() <= room ? component->getWidth() : room;
    component->setSize(width, component->getHeight());
    addAndMakeVisible(component);
    ResizeChildren();
}

void MeridaneDialog::SetDescription(const juce::String& text, int height)
{
    mDescription.setText(text, juce::dontSendNotification);
    // In a dialog 130 high, -1 gives 130 - 32 - 5 = 93, which fills the space down to the button
    // row.
    if (height == -1)
        height = getHeight() - kButtonRowHeight - kVerticalGap;
    mDescription.setBounds(kSideMargin, kVerticalGap, getWidth() - 2 * kSideMargin, height);
    // Only the size goes to zero; the label's top stays at 5, so the rows then start at 5 + 0 + 5
    // = 10.
    if (text.isEmpty())
        mDescription.setSize(0, 0);
    ResizeChildren();
}

void MeridaneDialog::SetTitle(const juce::String& text, bool)
{
    // The rows move with the new height: the label spans 5 to 35, so the first row starts at 40.
    SetDescription(text, kTitleHeight);
    mDescription.setFont(mDescription.getFont().boldened());
    mDescription.setColour(juce::Label::textColourId, juce::Colour(0xFFFF0000u));
    mDescription.setVisible(true);
}

void MeridaneDialog::OnTextEditorEvent(juce::TextEditor* editor)
{
    for (std::size_t i = 0; i < mEditors.size(); ++i)
        if (mEditors[i].mEditor.get() == editor)
        {
            // Copied because the callback may add entries, which can reallocate mEditors and
            // destroy the function while it runs. Its result is not used here, so an entry does
            // not close the dialog by returning true.
            const Callback callback = mEditors[i].mCallback;
            callback(*this);
            return;
        }
}

juce::TextButton* MeridaneDialog::GetButton(int index) const
{
    return index >= 0 && index < static_cast<int>(mButtons.size())
               ? mButtons[static_cast<std::size_t>(index)].mButton.get()
               : nullptr;
}

juce::TextEditor* MeridaneDialog::GetTextEditor(int index) const
{
    return index >= 0 && index < static_cast<int>(mEditors.size())
               ? mEditors[static_cast<std::size_t>(index)].mEditor.get()
               : nullptr;
}

juce::ToggleButton* MeridaneDialog::GetToggleButton(int index) const
{
    return index >= 0 && index < static_cast<int>(mToggles.size())
               ? mToggles[static_cast<std::size_t>(index)].mToggle.get()
               : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layout

void MeridaneDialog::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // The height is computed from the stored base and not from the current height, so repeated
    // layouts do not add up: base 130 and a component 200 high give 330 each time.
    if (mCustomComponent != nullptr)
        setSize(mBaseWidth, mCustomComponent->getHeight() + mBaseHeight);
    const int w = getWidth();
    const int h = getHeight();

    const int count = static_cast<int>(mButtons.size());
    if (count > 0)
    {
        // With W = 300, two buttons need 200 and stay 80 wide, at x = 100 and 200. Four would need
        // 400, so each becomes 300 / 4 - 20 = 55 wide, at x = 0, 75, 150 and 225; the last still
        // ends at 280.
        int buttonWidth = kButtonWidth;
        if ((kButtonSpacing + kButtonWidth) * count > w)
            buttonWidth = w / count - kButtonSpacing;
        for (int i = 0; i < count; ++i)
            mButtons[static_cast<std::size_t>(i)].mButton->setBounds(
                w - (count - i) * (buttonWidth + kButtonSpacing),
                h - kButtonRowHeight + kVerticalGap, buttonWidth,
                kButtonRowHeight - 2 * kVerticalGap);
    }

    // A description at 5 and 50 high puts the first row at 60; if that row is 24 high, the next
    // one starts at 89.
    int y = mDescription.getY() + mDescription.getHeight() + kVerticalGap;
    for (juce::Component* row : mRows)
    {
        row->setBounds(mRowIndent, y, w - 2 * mRowIndent, row->getHeight());
        y += row->getHeight() + kVerticalGap;
    }
    if (mCustomComponent != nullptr)
        mCustomComponent->setTopLeftPosition(kSideMargin, y);

    // Inside its own window the window places it.
    if (mWindow != nullptr && getParentComponent() == mWindow)
        return;
    if (juce::Component* parent = getParentComponent())
    {
        setCentrePosition(juce::roundToInt(parent->getWidth() / 2.0),
                          juce::roundToInt(parent->getHeight() / 2.0));
    }
    else if (const juce::Displays::Display* display =
                 juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
    {
        setCentrePosition(display->userArea.getCentre());
    }
}

void MeridaneDialog::childBoundsChanged(juce::Component* child)
{
    // JUCE reports every child that moves or changes size, including the rows and buttons placed
    // by ResizeChildren; only the caller's component may change the dialog's size.
    if (child == nullptr || child != mCustomComponent)
        return;
    setSize(getWidth(), child->getHeight() + (mButtons.empty() ? 0 : kCustomComponentButtonRoom));
}

void MeridaneDialog::visibilityChanged()
{
    if (mCustomComponent != nullptr)
        mCustomComponent->setVisible(isVisible());
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Running

int MeridaneDialog::ShowModal()
{
    // Without the reset, a dialog shown a second time would still report the result of its
    // previous run to the runner.
    mCloseResult.reset();
    int result = DeclarativeUI::RunDialog(*this);
    // Derived dialogs can turn a closed window into a result of their own through DismissalResult.
    // The values are stored in this case too, so callers must look at the result before using
    // them.
    if (result == kDismissed)
        result = DismissalResult();
    StoreValues();
    return result;
}

int MeridaneDialog::RunModalWindow()
{
    const juce::Colour background = CSingleton<AColour>::GetInstance()->GetColour("window-bg");
    // Taken before the window becomes the parent, since setContentNonOwned moves the dialog out of
    // its tree. The pointer is used again after the nested loop, so this parent must outlive it.
    juce::Component* const home = getParentComponent();
    const bool wasVisible = isVisible();

    auto window = std::make_unique<TempDialog>("", background, mWindowScale);
    // Set before the dialog becomes the window's content, so that a layout caused by the move
    // finds its window here and does not centre the dialog itself.
    mWindow = window.get();
    window->setContentNonOwned(this, true);
    window->setName(Utf8ToJuceString(mWindowTitle));
    juce::Component* around = mCentreAround;
    if (around == nullptr)
        around = juce::TopLevelWindow::getActiveTopLevelWindow();
    // A component without any area, such as one not laid out yet, counts as no centring component.
    if (around != nullptr && (around->getWidth() == 0 || around->getHeight() == 0))
        around = nullptr;
    window->centreAroundComponent(around, window->getWidth(), window->getHeight());
    window->setVisible(true);
    // The last argument keeps JUCE from deleting the window on dismissal; the unique_ptr owns it
    // and it is still used after the loop.
    window->enterModalState(true, nullptr, false);
    if (!mEditors.empty())
    {
        window->SetFocusTarget(this);
        grabKeyboardFocus();
    }

    const int result = window->runModalLoop();

    window->exitModalState(0);
    window->removeFromDesktop();
    // The dialog has to leave the window before the window is destroyed; mWindow is cleared with
    // it so CloseWithResult and ResizeChildren don't use a dead pointer.
    window->clearContentComponent();
    mWindow = nullptr;
    window.reset();
    if (home != nullptr)
    {
        // Being shown in the window may have changed the visibility, so the earlier state is put
        // back along with the parent.
        home->addChildComponent(this);
        setVisible(wasVisible);
    }
    return result;
}

void MeridaneDialog::SetWindowScale(float scale)
{
    // The finite test comes first because std::clamp would pass a NaN through, its comparisons all
    // being false. Infinity gives 1 as well, not 4.
    mWindowScale =
        std::isfinite(scale) ? std::clamp(scale, kMinimumWindowScale, kMaximumWindowScale) : 1.0f;
}

void MeridaneDialog::CloseWithResult(int result)
{
    // Kept even when there is no window: a scripted runner has no loop to end and reads the result
    // through GetCloseResult.
    mCloseResult = result;
    if (mWindow != nullptr)
        mWindow->exitModalState(result);
}

void MeridaneDialog::OpenComponent(const std::string&)
{
    ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Values

void MeridaneDialog::StoreValues()
{
    // Rows sharing a name overwrite each other in this order, so an entry wins over a combo box or
    // toggle of the same name.
    for (const ToggleRow& row : mToggles)
        mValues[row.mToggle->getName().toStdString()] = row.mToggle->getToggleState() ? "1" : "0";
    for (const auto& comboBox : mComboBoxes)
        mValues[comboBox->getName().toStdString()] = comboBox->getText().toStdString();
    for (const EditorRow& row : mEditors)
        mValues[row.mEditor->getName().toStdString()] = row.mEditor->getText().toStdString();
}

std::string MeridaneDialog::GetAttributeValue(const std::string& name) const
{
    // Sees the last StoreValues, not what is being typed now. A stored empty text and an unknown
    // name both return "", but only the latter is logged.
    const auto found = mValues.find(name);
    if (found != mValues.end())
        return found->second;
    CSingleton<CLog>::GetInstance()->Log(
        kLogGui, CLog::kError,
        DeclarativeUI::LogLocation{__FILE__, __LINE__,
                                   "Meridane::JuceMeridaneLib::MeridaneDialog::GetAttributeValue"},
        "Attribute ", name, " not found for dialog ", GetComponentName());
    return {};
}

// ---------------------------------------------------------------------------------------------
// Listeners

void MeridaneDialog::buttonClicked(juce::Button* button)
{
    for (std::size_t i = 0; i < mToggles.size(); ++i)
        if (mToggles[i].mToggle.get() == button)
        {
            // The callback's result is dropped: a toggle does not close the dialog by returning
            // true.
            const Callback callback = mToggles[i].mCallback;
            callback(*this);
        }
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].mButton.get() == button)
        {
            // A callback may add buttons: the entry is copied first.
            const Callback callback = mButtons[i].mCallback;
            // The index is the button's place in the order added, and becomes the result of
            // ShowModal.
            if (callback(*this))
                CloseWithResult(static_cast<int>(i));
            return;
        }
}

void MeridaneDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    OnTextEditorEvent(&editor);
}

void MeridaneDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    OnTextEditorEvent(&editor);
}

void MeridaneDialog::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    OnTextEditorEvent(&editor);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
