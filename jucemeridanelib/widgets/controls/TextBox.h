#pragma once
// A text field: shows a text and, when editable, lets the user type one through a JUCE
// TextEditor child placed on the drawable's text box; built for "textbox" and
// "data_message_textbox". A data type restricts what may be typed or set:
//   "string" (any), "filename" (no \ / : * ? " < > |), "limited-string" (letters, digits and
//   "._- (){}[]&'"), "dec" (an unsigned 32-bit number, written in decimal) and "hex" (written
//   "0x" + lower-case hexadecimal digits).
// The committed text is the drawable's text; the editor holds what is being typed. A text set
// from outside while the field is not being typed in shows from its start. Typing
// commits at every keystroke ("immediate-text-update", the default) or on Return and focus
// loss; Escape puts the committed text back. "empty-text" is shown, dimmed, while the editor is
// empty. The editor's indents (JUCE's 4 pixels) scale with the box's height against its height
// when the GUI finished loading, as its font does.
//
// TextBoxControlled (a "param" attribute) stores the committed text in a data parameter:
// the text types as their bytes, "dec" and "hex" as the number's four bytes, least significant
// first; the parameter's data comes back the same way. It shows no parameter help and takes no
// part in MIDI learn (a name box is no value a controller could move).
//
// Signals: "ReturnKeyPressed", "EscapeKeyPressed", "TextChanged" (the committed text).
// Slots: "SetTextBoxText" (a text, filtered by the data type), "SetEditable" (value != 0).
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

enum class TextDataType
{
    kString = 0,
    kFilename = 1,
    kLimitedString = 2,
    kDec = 3,
    kHex = 4,
};

struct TextBoxAttributes
{
    TextDataType mDataType = TextDataType::kString;
    bool mEditable = false;
    bool mMultiline = false;
    bool mReturnStartsNewLine = false;
    bool mImmediateTextUpdate = true;
    juce::juce_wchar mPasswordChar = 0;
    int mMaxLength = 0;
    juce::Colour mHighlightColour{0x00FFFFFFu};
    juce::Colour mHighlightedTextColour{0x00FFFFFFu};
    juce::Colour mFocusedBorderColour{0x00FFFFFFu};
    std::string mEmptyText;
};

// Removes the characters of a set from typed or pasted text and keeps the length within the
// maximum (counting the text that stays around the selection), as JUCE's own filter does.
class RemoveCharactersFilter : public juce::TextEditor::InputFilter
{
public:
    RemoveCharactersFilter(juce::String characters, int maxLength)
        : mCharacters(std::move(characters)), mMaxLength(maxLength)
    {
    }
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;

private:
    juce::String mCharacters;
    int mMaxLength;
};

class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    static constexpr const char* kFilenameForbidden = "\\/:*?\"<>|";
    static constexpr const char* kLimitedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr const char* kDecCharacters = "0123456789";
    static constexpr const char* kHexCharacters = "0123456789ABCDEFabcdefx";

    TextBox(const std::string& name, const TextBoxAttributes& attributes);
    ~TextBox() override;

    // Reads the text box attributes; throws CException on an unknown data type, a password
    // character of other than one character or a colour attribute naming transparent white.
    static TextBoxAttributes GetTextBoxAttribute(const XmlNode* node,
                                                 const DeclarativeUI::UIBuilderContext& context);
    // The factory of "textbox" and "data_message_textbox": a TextBoxControlled with "param".
    static TextBox* Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder);

    // The text as the data type keeps it when set from outside (see the header).
    std::string FilterInputText(const std::string& text) const;
    // The number of a "dec" or "hex" text, read as the standard unsigned conversion reads it
    // (leading blanks, a sign, for "hex" a "0x" or "0X"; a minus sign negates it in 32 bits):
    // false (and an error logged under `where`) when the text holds no number; a number beyond
    // 32 bits gives 0xFFFFFFFF with a warning.
    static bool ParseNumber(const std::string& text, TextDataType type, const char* where,
                            juce::uint32& value);
    static std::string FormatNumber(juce::uint32 value, TextDataType type);

    std::string GetText() const { return mEditor.getText().toStdString(); }
    const std::string& GetCommittedText() const { return ADrawable::GetText(); }
    void ApplyText(const std::string& text);
    void CommitEditorText() { ApplyText(GetText()); }
    void SetEditable(bool editable);
    bool IsEditable() const { return mEditable; }
    void SetFocus(bool focused);
    void ShowFocus(bool focused);
    // The editor's standard filter: at most `maxLength` characters (0: no limit), only those
    // of `allowedCharacters` (empty: any). What is typed from then on; a text set from outside
    // still follows the data type.
    void SetInputRestrictions(int maxLength, const std::string& allowedCharacters);
    // Multi-line with word wrap, or single-line; whether Return starts a new line.
    void SetMultiLine(bool multiLine, bool returnStartsNewLine);
    // The border colour while the editor has the keyboard focus (shown at once when it has it).
    void SetFocusedBorderColour(juce::Colour colour);
    juce::Colour GetFocusedBorderColour() const { return mFocusedBorderColour; }
    // The editor's colours of selected text: its background and its text.
    void SetHighlightColour(juce::Colour colour);
    void SetHighlightedTextColour(juce::Colour colour);
    TextDataType GetDataType() const { return mDataType; }
    juce::TextEditor& GetEditor() { return mEditor; }
    void AddListener(juce::TextEditor::Listener* listener) { mEditor.addListener(listener); }
    void RemoveListener(juce::TextEditor::Listener* listener) { mEditor.removeListener(listener); }

    // Tells the listeners of the component that the committed text changed.
    virtual void OnTextChanged();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void SetTextColour(juce::Colour colour) override;
    void SetFont(const juce::Font& font) override;
    // The editor's text, or the empty text while it is empty, in the editor's font and box.
    void AppendDrawnTexts(std::vector<DrawnText>& ioTexts) const override;

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

private:
    void ShowInEditor(const std::string& text);
    void LeaveEditor();
    void InstallEmptyText();

    TextDataType mDataType;
    int mMaxLength;
    juce::TextEditor mEditor;
    std::string mEmptyText;
    bool mEditable = false;
    bool mImmediateTextUpdate = true;
    int mReferenceHeight = 0;
    juce::Colour mFocusedBorderColour{0x00FFFFFFu};
    juce::Colour mBorderColour{0x00FFFFFFu};
    juce::Colour mBackgroundColour;
    DeclarativeUI::SignalVoidVoid mReturnKeyPressed;
    DeclarativeUI::SignalVoidVoid mEscapeKeyPressed;
    DeclarativeUI::SignalVoidString mTextChanged;

    friend class TextBoxControlled;
};

class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& name, const TextBoxAttributes& attributes, ParamId paramId,
                      DeclarativeUI::IParameterControllerGenerator* generator);
    ~TextBoxControlled() override;

    // The data stored for a committed text, and the text shown for stored data.
    static std::vector<char> EncodeText(const std::string& text, TextDataType type);
    static std::string DecodeText(const std::string& data, TextDataType type);

    // A committed text goes to the parameter.
    void OnTextChanged() override;
    void UpdateViewFromModel(ParamId id) override;

private:
    // The parameter's data as text.
    std::string ModelText();
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
