#pragma once
// EditableButton: a toggle button that can turn into an in-place text editor, carry two hover
// buttons (delete and edit, shown while the pointer is over the button) and start a drag. The
// items of the filter lists and the playlist rows are EditableButtons, built in code by their
// lists. A disabled button paints no veil: its list dims it through its text colour.
//
// Editing: StartEditing shows the text box "<name>_textEditor" over the whole button with the
// button's text (the box is made when first needed: a list holds many buttons that are never
// edited, and every text box costs a window-system round trip when made) (empty for the add entry " + ") and gives it the focus; with edit on click a
// release on the button (after the button's own toggle and click) starts it. Return commits:
// the button takes the typed text; Escape puts the text back as it was; losing the focus ends
// editing without taking the text. Each way out hides the editor and turns the button off.
//
// Hovering: the button, its hover buttons and its editor are one mouse-enter group: the hover
// colour and the hover buttons show once the pointer enters any of them and go once it has left
// them all (delivered asynchronously, so going from the button onto one of its hover buttons
// changes nothing, and leaving through a hover button hides them).
//
// Dragging: a draggable button starts a drag with its description once the pointer moved
// after a press (inside a drag-and-drop container); the release that ends it neither toggles
// nor clicks.
//
// Message thread only.

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class EditableButton : public Button, public juce::TextEditor::Listener
{
public:
    static constexpr juce::juce_wchar kDeleteGlyph = 0xE905;
    static constexpr juce::juce_wchar kEditGlyph = 0xE907;

    EditableButton(const std::string& name, bool editOnClick);
    ~EditableButton() override;

    void SetEditOnClick(bool editOnClick);
    bool GetEditOnClick() const { return mEditOnClick; }
    void SetDraggable(bool draggable, const std::string& description);
    bool IsDragging() const { return mDragging; }
    void SetInputRestrictions(int maxLength, const std::string& allowedCharacters);
    // The editor takes the button's colours and font.
    void ApplyLookToEditor();
    // The hover buttons, named "<name> delete" and "<name> edit", drawn with `iconFont`.
    void AddDeleteButton();
    void AddEditButton();
    // Takes both hover buttons away (an item that may no longer be deleted or edited).
    void RemoveHoverButtons();
    Button* GetDeleteButton() const { return mDeleteButton; }
    Button* GetEditButton() const { return mEditButton; }
    // The icon font's name and its height as a fraction of the button's height.
    void SetIconFont(const std::string& fontName, float heightRatio);

    void StartEditing();
    void EndEditing();
    bool IsEditing() const { return mEditing; }
    // The text box, made now if it was not yet.
    TextBox& GetTextEditor();

    // The pointer is over the button or one of its children, as its hover group last told.
    bool IsHovered() const;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void ResizeChildren() override;
    void SetFont(const juce::Font& font) override;

    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

private:
    class HoverGroup;
    void AttachHoverButton(std::unique_ptr<Button>& owned, Button*& slot, const std::string& suffix,
                           juce::juce_wchar glyph);
    void ShowHoverButtons(bool show);
    void FinishEditing(bool takeText);
    // The box with what was set for it so far.
    TextBox& MakeTextEditor();

    std::unique_ptr<TextBox> mTextEditor;
    // What the box takes when it is made.
    bool mEditorEditable = true;
    bool mFontGiven = false;
    bool mColoursGiven = false;
    juce::Colour mEditorTextColour;
    juce::Colour mEditorBackgroundColour;
    int mMaxLength = 0;
    std::string mAllowedCharacters;
    std::unique_ptr<Button> mDeleteButtonOwned;
    std::unique_ptr<Button> mEditButtonOwned;
    Button* mDeleteButton = nullptr;
    Button* mEditButton = nullptr;
    std::string mIconFontName = "Meridane.ttf";
    float mIconHeightRatio = 0.6f;
    bool mEditOnClick;
    bool mEditing = false;
    bool mTakeTyped = false;
    bool mDragging = false;
    bool mDraggable = false;
    std::string mDragDescription;
    // Last, so that it leaves its members before they go.
    std::unique_ptr<HoverGroup> mHoverGroup;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
