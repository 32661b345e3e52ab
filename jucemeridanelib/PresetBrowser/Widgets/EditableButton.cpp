/*
 * Implements a button that can be edited in place, shows extra buttons on hover and can be
 * dragged. A release passes through the base button first and may then open the text box; Return,
 * Escape and loss of focus all end in FinishEditing, which closes the box and decides which text
 * the button keeps. The box is made late, so each setter stores its value for MakeTextEditor and
 * also applies it to a box that already exists. Enter and exit of the button and its children go
 * to one hover group, which calls back to show or hide the hover buttons.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/EditableButton.h"

#include "jucemeridanelib/PresetBrowser/Widgets/BrowserCallbacks.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserStyle.h"
#include "jucemeridanelib/PresetBrowser/Widgets/MouseEnterGroup.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

TextBoxAttributes EditorAttributes()
{
    TextBoxAttributes attributes;
    attributes.mEditable = true;
    attributes.mImmediateTextUpdate = false;
    return attributes;
}

}  // namespace

// The button reports its own enter and exit from its mouse callbacks; its children are watched.
class EditableButton::HoverGroup : public MouseEnterGroup
{
public:
    explicit HoverGroup(EditableButton& owner) : mOwner(owner) {}

private:
    void OnGroupEnter(const juce::MouseEvent&) override { mOwner.ShowHoverButtons(true); }
    void OnGroupExit(const juce::MouseEvent&) override { mOwner.ShowHoverButtons(false); }

    EditableButton& mOwner;
};

EditableButton::EditableButton(const std::string& name, bool editOnClick)
    : Button(name, true),
      mEditOnClick(editOnClick),
      mHoverGroup(std::make_unique<HoverGroup>(*this))
{
    // Its list dims a disabled item through its text colour; a grey veil over it would leave
    // the text unreadable.
    mDisableColour = juce::Colours::transparentBlack;
}

EditableButton::~EditableButton()
{
    // The group goes first: its watchers are registered on the editor and the hover buttons and
    // must unregister while those exist. This also cancels a pending hover update, which would
    // call back into this button.
    mHoverGroup.reset();
    if (mTextEditor != nullptr)
        mTextEditor->RemoveListener(this);
}

TextBox& EditableButton::GetTextEditor()
{
    return mTextEditor != nullptr ? *mTextEditor : MakeTextEditor();
}

TextBox& EditableButton::MakeTextEditor()
{
    mTextEditor = std::make_unique<TextBox>(GetComponentName() + "_textEditor", EditorAttributes());
    TextBox& editor = *mTextEditor;
    editor.setEnabled(false);
    editor.setVisible(false);
    editor.SetEditable(mEditorEditable);
    if (mMaxLength > 0 || !mAllowedCharacters.empty())
        editor.GetEditor().setInputRestrictions(mMaxLength, Utf8ToJuceString(mAllowedCharacters));
    if (mColoursGiven)
    {
        editor.SetTextColour(mEditorTextColour);
        editor.SetBackgroundColour(mEditorBackgroundColour);
    }
    if (mFontGiven)
        editor.SetFont(GetFont());
    editor.AddListener(this);
    // Below the hover buttons, which show over it while it edits.
    int below = -1;
    // Finds the lowest child index of the hover buttons. With delete at 0 and edit at 1 the box is
    // inserted at 0 and pushes both up; with neither, -1 puts it on top.
    for (Button* button : {mDeleteButton, mEditButton})
        if (const int index = button != nullptr ? getIndexOfChildComponent(button) : -1;
            index >= 0 && (below < 0 || index < below))
            below = index;
    addChildComponent(editor, below);
    mHoverGroup->AddMember(editor);
    editor.setBounds(getLocalBounds());
    return editor;
}

bool EditableButton::IsHovered() const
{
    return mHoverGroup->IsGroupEntered();
}

void EditableButton::SetEditOnClick(bool editOnClick)
{
    // Remembered for a box made later. StartEditing makes its box editable regardless, so a caller
    // can still start editing while edit on click is off.
    mEditorEditable = editOnClick;
    if (mTextEditor != nullptr)
        mTextEditor->SetEditable(editOnClick);
    // Switching the mode off in the middle of an edit closes the box without taking the typed
    // text.
    if (!editOnClick && mEditing)
        EndEditing();
    mEditOnClick = editOnClick;
}

void EditableButton::SetDraggable(bool draggable, const std::string& description)
{
    mDraggable = draggable;
    mDragDescription = description;
}

void EditableButton::SetInputRestrictions(int maxLength, const std::string& allowedCharacters)
{
    mMaxLength = maxLength;
    mAllowedCharacters = allowedCharacters;
    if (mTextEditor != nullptr)
        mTextEditor->GetEditor().setInputRestrictions(maxLength,
                                                      Utf8ToJuceString(allowedCharacters));
}

void EditableButton::ApplyLookToEditor()
{
    // The colours are a snapshot that a box made later also receives. A later colour change of the
    // button reaches the editor only through another call of this method; a font change through
    // SetFont is passed on at once.
    mColoursGiven = true;
    mFontGiven = true;
    mEditorTextColour = GetTextColour();
    mEditorBackgroundColour = GetBackgroundColour();
    if (mTextEditor != nullptr)
    {
        mTextEditor->SetTextColour(mEditorTextColour);
        mTextEditor->SetBackgroundColour(mEditorBackgroundColour);
        mTextEditor->SetFont(GetFont());
    }
    ResizeChildren();
}

void EditableButton::SetFont(const juce::Font& font)
{
    Button::SetFont(font);
    mFontGiven = true;
    if (mTextEditor != nullptr)
        mTextEditor->SetFont(font);
}

void EditableButton::SetIconFont(const std::string& fontName, float heightRatio)
{
    mIconFontName = fontName;
    // A ratio of zero or less keeps the height set before and changes only the font name.
    if (heightRatio > 0.0f)
        mIconHeightRatio = heightRatio;
    ResizeChildren();
}

void EditableButton::AttachHoverButton(std::unique_ptr<Button>& owned, Button*& slot,
                                       const std::string& suffix, juce::juce_wchar glyph)
{
    // A second call keeps the button that is there, with whatever its users have connected to it.
    if (owned != nullptr)
        return;
    owned = std::make_unique<Button>(GetComponentName() + suffix, false);
    slot = owned.get();
    slot->SetText(juce::String::charToString(glyph).toStdString());
    slot->SetTextColour(GetTextColour());
    slot->SetBackgroundColour(juce::Colours::transparentBlack);
    // A glyph on a transparent ground: the whole square takes the click.
    slot->mAlphaHitTestOff = true;
    // Added without being made visible; ShowHoverButtons shows it when the pointer enters the
    // group.
    addChildComponent(*owned);
    mHoverGroup->AddMember(*owned);
    ResizeChildren();
    repaint();
}

void EditableButton::AddDeleteButton()
{
    AttachHoverButton(mDeleteButtonOwned, mDeleteButton, " delete", kDeleteGlyph);
}

void EditableButton::AddEditButton()
{
    AttachHoverButton(mEditButtonOwned, mEditButton, " edit", kEditGlyph);
}

void EditableButton::RemoveHoverButtons()
{
    // The group lets go of the buttons before they are destroyed, since a watcher unregisters from
    // its component when it is erased.
    for (Button* button : {mDeleteButton, mEditButton})
        if (button != nullptr)
            mHoverGroup->RemoveMember(*button);
    mDeleteButton = nullptr;
    mEditButton = nullptr;
    mDeleteButtonOwned.reset();
    mEditButtonOwned.reset();
    repaint();
}

void EditableButton::StartEditing()
{
    const std::string text = GetText() == kAddEntryLabel ? std::string() : GetText();
    TextBox& editor = GetTextEditor();
    editor.ApplyText(text);
    editor.setEnabled(true);
    editor.setVisible(true);
    editor.setBounds(getLocalBounds());
    editor.SetEditable(true);
    // Set before the focus moves, because FinishEditing ignores events while this is false.
    mEditing = true;
    editor.SetFocus(true);
}

void EditableButton::EndEditing()
{
    // Cleared before the box is disabled and hidden. Hiding a focused box makes it lose the focus,
    // and the resulting callback then finds no editing to finish.
    mEditing = false;
    if (mTextEditor == nullptr)
        return;
    mTextEditor->setEnabled(false);
    mTextEditor->setVisible(false);
    // The false keeps the clearing from being reported to text listeners as a change.
    mTextEditor->GetEditor().setText({}, false);
    mTextEditor->ApplyText({});
    // The true also counts focus held by a part inside the box.
    if (mTextEditor->hasKeyboardFocus(true))
        giveAwayKeyboardFocus();
    ResizeChildren();
}

// Ends one edit, once: Return, Escape and the focus loss that follows them may all arrive, and
// those after the first find mEditing false. With takeText false the button keeps its text and the
// string read here is dropped.
void EditableButton::FinishEditing(bool takeText)
{
    if (!mEditing)
        return;
    // Return takes what was typed, Escape the text the editor started with (its committed
    // text), whichever of the box and the button hears the key first.
    const std::string text = mTakeTyped ? mTextEditor->GetText() : mTextEditor->GetCommittedText();
    // Changing the text or the toggle state can run connected code that deletes this button, so
    // the repaint at the end asks whether it still exists.
    const juce::Component::SafePointer<EditableButton> self(this);
    // The text had to be read above, as this empties the box.
    EndEditing();
    if (takeText)
        SetText(text);
    SetToggleState(false);
    if (self != nullptr)
        repaint();
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor&)
{
    mTakeTyped = true;
    GuardCallback(GetComponentName(), "return", [this] { FinishEditing(true); });
}

void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Escape also finishes with takeText true; this flag selects the committed text instead of the
    // typed one.
    mTakeTyped = false;
    GuardCallback(GetComponentName(), "escape", [this] { FinishEditing(true); });
}

void EditableButton::textEditorFocusLost(juce::TextEditor&)
{
    GuardCallback(GetComponentName(), "focus lost", [this] { FinishEditing(false); });
}

void EditableButton::ShowHoverButtons(bool show)
{
    if (mDeleteButton == nullptr && mEditButton == nullptr)
        return;
    // On leaving, the colour follows the toggle state as it is now, which may have changed while
    // the pointer was over the button. A button without hover buttons returned above and keeps its
    // colour.
    SetBackgroundColour(show ? GetHoverColour()
                             : (GetToggleState() ? mBackgroundColourOn : mBackgroundColourOff));
    for (Button* button : {mDeleteButton, mEditButton})
        if (button != nullptr)
            button->setVisible(show);
    repaint();
}

void EditableButton::mouseEnter(const juce::MouseEvent& event)
{
    Button::mouseEnter(event);
    mHoverGroup->RecordMemberMouse(true, event);
}

void EditableButton::mouseExit(const juce::MouseEvent& event)
{
    Button::mouseExit(event);
    mHoverGroup->RecordMemberMouse(false, event);
}

void EditableButton::mouseDrag(const juce::MouseEvent& event)
{
    Button::mouseDrag(event);
    // One pixel of movement is enough, and mDragging limits a press to one drag.
    if (!mDraggable || mDragging || event.getDistanceFromDragStart() <= 0)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // With no container mDragging stays false, so the release still counts as a click.
    if (container == nullptr)
        return;
    mDragging = true;
    container->startDragging(Utf8ToJuceString(mDragDescription), this);
}

void EditableButton::mouseUp(const juce::MouseEvent& event)
{
    // Returning before the base class sees the release is what keeps the end of a drag from
    // toggling the button or opening the editor.
    if (mDraggable && mDragging)
    {
        mDragging = false;
        return;
    }
    // Where the release fell is judged on the button as it was pressed: its toggle may resize
    // it (a list's add entry narrows to its edit width) before editing starts.
    const bool inside = getLocalBounds().contains(event.getPosition());
    // The base class's release handling may run a click handler that rebuilds the list and deletes
    // this button.
    const juce::Component::SafePointer<EditableButton> self(this);
    Button::mouseUp(event);
    if (self != nullptr && mEditOnClick && inside)
        StartEditing();
}

void EditableButton::ResizeChildren()
{
    Button::ResizeChildren();
    if (mTextEditor != nullptr)
        mTextEditor->setBounds(getLocalBounds());
    const int h = getHeight();
    // The hover buttons are squares of three quarters of the height, centred vertically and set
    // from the right edge. At 200 by 24, b is 18 and a is 3: delete starts at x 179 and edit at
    // 158, with a gap of 3 between them.
    const int b = h * 3 / 4;
    const int a = (h - b) / 2;
    const juce::Font icon = BrowserFont(mIconFontName, static_cast<float>(h) * mIconHeightRatio);
    if (mDeleteButton != nullptr)
    {
        mDeleteButton->setBounds(getWidth() - a - b, a, b, b);
        mDeleteButton->SetFont(icon);
    }
    if (mEditButton != nullptr)
    {
        mEditButton->setBounds(getWidth() - 2 * a - 2 * b, a, b, b);
        mEditButton->SetFont(icon);
    }
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
