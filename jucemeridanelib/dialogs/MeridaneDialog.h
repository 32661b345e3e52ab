#pragma once
// The editor's general modal dialog: a description at the top, a column of input rows (text
// entries with a label on their left, toggle buttons), an optional component of the caller's
// under the rows, and a right-aligned row of text buttons at the bottom.
//
//   MeridaneDialog dialog("Rename", 300, 130, editorRoot);
//   dialog.SetRowIndent(20);
//   dialog.SetDescription("Name of the curve", 50);
//   dialog.AddTextEditor("velcurve", "Name", "Curve 1", 24, 32, [](MeridaneDialog&) { return true; });
//   dialog.AddButton("Cancel", [](MeridaneDialog&) { return true; });
//   dialog.AddButton("Save", [](MeridaneDialog& d) { return Save(d.GetAttributeValue("velcurve")); });
//   const int result = dialog.ShowModal();   // 1: "Save" closed it; kDismissed: closed window
//
// Every button has a callback; the first button whose callback returns true closes the dialog
// with its index (buttons counted from 0 in the order added). A callback returning false keeps
// the dialog open; it may change the title or add buttons, which join the row at once. Closing
// the window with its close button or Escape returns kDismissed (-1), never a button's index.
// When ShowModal returns, the values of the rows are stored by name (toggles as "1" or "0",
// combo boxes and entries as their texts, entries last) for GetAttributeValue.
//
// Layout (W x H the dialog's size): with a component of the caller's, the dialog is its base
// size plus that component's height. Buttons are 80 wide (narrower when n x 100 > W: W / n - 20),
// each followed by 20 pixels, the last one ending 20 pixels before the right edge, 22 high with
// their top 27 pixels above the bottom. Rows start below the description (5 pixels under it,
// or at 5 without one), 100 pixels in from each side (the row indent), each followed by 5
// pixels; the caller's component comes next, 10 pixels from the left. The dialog centres itself
// in its parent (in the monitor's area without one), except inside its own window, which
// places it.
//
// ShowModal goes through the UI's modal runner (RunDialog): in the product a TempDialog window
// centred around the centring component (the active window, or the screen, without one) whose
// nested modal loop runs until the dialog closes; tests put a scripted runner in its place. The
// slot "OpenComponent" opens the dialog modally (the element "dialog"). A dialog built from the
// description goes back to its place in the tree when its window closes.
//
// The dialog owns its rows, buttons, labels and combo boxes; the caller's component and the
// centring component stay the caller's. Message thread only.

#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class MeridaneDialog : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::IModalDialog,
                       public juce::ComboBox::Listener,
                       public juce::TextEditor::Listener,
                       public juce::Button::Listener
{
public:
    using Callback = std::function<bool(MeridaneDialog&)>;

    static constexpr int kSideMargin = 10;
    static constexpr int kButtonSpacing = 20;
    static constexpr int kDefaultRowIndent = 100;
    static constexpr int kVerticalGap = 5;
    static constexpr int kButtonRowHeight = 32;
    static constexpr int kButtonWidth = 80;
    static constexpr int kDefaultNameLengthLimit = 128;
    // The description's height given by SetTitle.
    static constexpr int kTitleHeight = 30;
    // What a custom component adds beyond its height while the dialog has buttons.
    static constexpr int kCustomComponentButtonRoom = 30;
    static constexpr const char* kDescriptionName = "DialogDescription";
    static constexpr float kMinimumWindowScale = 0.5f;
    static constexpr float kMaximumWindowScale = 4.0f;

    MeridaneDialog(const std::string& name, int width, int height, juce::Component* centreAround);
    ~MeridaneDialog() override;

    // The factory of "dialog": "window-title" (required: "Attribute (window-title) required not
    // defined"), "padding-w" (row indent, default 100) and "edit-length" (name length limit,
    // default 128), numbers read as atoi does. The builder applies the bounds.
    static MeridaneDialog* Create(XmlNode* node, const std::string& name,
                                  juce::Component* centreAround);

    void AddButton(const juce::String& text, Callback callback);
    // An entry of `maxLength` characters at most (every character allowed), `height` high, with
    // its label on its left; it takes the focus and selects its text when focused. Its name is
    // the name of its value. The name length limit becomes `maxLength`.
    void AddTextEditor(const std::string& name, const std::string& labelText,
                       const std::string& defaultText, int height, int maxLength, Callback callback,
                       bool exemptFromValidation = false);
    void AddToggleButton(const std::string& name, const std::string& text, bool initialState,
                         int height, Callback callback);
    // Replaces the caller's component (null: none); its callback runs when OK is clicked in an
    // OkCancelDialog. A component 0 wide or wider than W - 20 gets W - 20.
    void AddCustomComponent(juce::Component* component, std::function<void()> callback);

    // The description's text and height (-1: H - 32 - 5); an empty text shrinks the label to 0 x 0.
    virtual void SetDescription(const juce::String& text, int height);
    // The description in bold red, 30 high. The flag is for derived dialogs.
    virtual void SetTitle(const juce::String& text, bool flag);
    // Runs the callback of the entry's row (text changed, Return, Escape).
    virtual void OnTextEditorEvent(juce::TextEditor* editor);

    // Runs the dialog modally through the UI's runner (see above); stores the values; the index
    // of the closing button or kDismissed.
    int ShowModal();
    // Toggles ("1"/"0"), combo boxes, then entries, by component name.
    void StoreValues();
    // The stored value of that name; "" and an error line ("gui") for a name never stored.
    std::string GetAttributeValue(const std::string& name) const;
    // Ends the modal state with the result (the window's loop, or a scripted runner's).
    void CloseWithResult(int result);

    void SetRowIndent(int indent) { mRowIndent = indent; }
    int GetRowIndent() const { return mRowIndent; }
    void SetWindowTitle(const std::string& title) { mWindowTitle = title; }
    // The scale its window is drawn at (1 by default), for a dialog that follows a scaled
    // editor; held to 0.5 .. 4, and 1 for a value that is not a number.
    void SetWindowScale(float scale);
    float GetWindowScale() const { return mWindowScale; }
    const std::string& GetWindowTitle() const { return mWindowTitle; }
    void SetNameLengthLimit(int limit) { mNameLengthLimit = limit; }
    int GetNameLengthLimit() const { return mNameLengthLimit; }
    juce::Label& GetDescriptionLabel() { return mDescription; }
    int GetNbButtons() const { return static_cast<int>(mButtons.size()); }
    juce::TextButton* GetButton(int index) const;
    juce::TextEditor* GetTextEditor(int index) const;
    juce::ToggleButton* GetToggleButton(int index) const;

    // ---- IModalDialog -------------------------------------------------------------------------
    // The product's way: a TempDialog window and its nested modal loop.
    int RunModalWindow() override;
    juce::Component& GetDialogComponent() override { return *this; }
    std::optional<int> GetCloseResult() const override { return mCloseResult; }

    // ---- SmartComponent, JUCE and listener operations -------------------------------------------
    // The layout above.
    void ResizeChildren() override;
    // Opens the dialog modally; the result is dropped.
    void OpenComponent(const std::string& text) override;
    void visibilityChanged() override;
    void childBoundsChanged(juce::Component* child) override;
    void buttonClicked(juce::Button* button) override;
    void buttonStateChanged(juce::Button*) override {}
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor&) override {}
    void comboBoxChanged(juce::ComboBox*) override {}

protected:
    // What ShowModal returns for a closed window.
    virtual int DismissalResult() const { return kDismissed; }

    struct ButtonRow
    {
        std::unique_ptr<juce::TextButton> mButton;
        Callback mCallback;
    };
    struct ToggleRow
    {
        std::unique_ptr<juce::ToggleButton> mToggle;
        Callback mCallback;
    };
    struct EditorRow
    {
        std::unique_ptr<juce::TextEditor> mEditor;
        Callback mCallback;
        bool mExemptFromValidation = false;
    };

    std::vector<ButtonRow> mButtons;
    std::vector<ToggleRow> mToggles;
    std::vector<std::unique_ptr<juce::ComboBox>> mComboBoxes;
    std::vector<EditorRow> mEditors;
    juce::Component* mCustomComponent = nullptr;
    std::function<void()> mCustomCallback;

private:
    int mRowIndent = kDefaultRowIndent;
    std::string mWindowTitle;
    float mWindowScale = 1.0f;
    int mBaseWidth;
    int mBaseHeight;
    juce::Label mDescription;
    int mNameLengthLimit = kDefaultNameLengthLimit;
    std::vector<std::unique_ptr<juce::Label>> mEditorLabels;
    juce::Component* mCentreAround;
    std::vector<juce::Component*> mRows;
    std::unordered_map<std::string, std::string> mValues;
    std::optional<int> mCloseResult;
    // The window the dialog runs in, while it does.
    juce::Component* mWindow = nullptr;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
