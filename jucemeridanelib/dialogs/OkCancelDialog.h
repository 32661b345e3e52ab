#pragma once
// The confirmation dialog: a description, Cancel (button 0) and OK (button 1), and optional
// name entries whose text must pass the name rule before OK is accepted.
//
//   OkCancelDialog dialog("SaveConfig", "Save Current Config... ", okCallback, "", "");
//   dialog.setSize(300, 130);
//   dialog.SetRowIndent(20);
//   dialog.AddTextEditor("midiconfig", "Name", "", 24, 32, [](MeridaneDialog&) { return true; });
//   if (dialog.ShowModal() == 1) Save(dialog.GetAttributeValue("midiconfig"));
//
// ShowModal returns 1 when OK closed it and 0 for Cancel or a closed window (dismissal counts as
// Cancel here). Clicking OK first stores the values (so the OK callback reads the entries),
// then checks every entry not exempt from validation, in order, and every combo box's text:
// the first failure shows its message as the title (bold red) and disables OK; otherwise the
// OK callback runs and closes the dialog when it returns true. Either way the caller's
// component's callback then runs. The callbacks given to AddTextEditor are never run here.
//
// The name rule (IsNameValid), on the UTF-8 bytes of the name, in this order:
// 1. more bytes than the limit: "The name's length cannot exceed " + limit + " characters";
// 2. empty: "Please enter a name for this config";
// 3. a byte outside ASCII letters, digits, blank and . _ - ( ) { } [ ] & ':
//    "Please use alphanumeric characters or any of ' _-.&(){}[]'".
// The limit is the dialog's name length limit (that of its last entry).
//
// In an entry: a non-empty text enables OK (without checking it); Return with a non-empty text
// enables OK and clicks it; Escape clicks Cancel (both clicks are posted, so they run after the
// key). A combo box whose text passes the rule enables OK.
//
// Message thread only.

#include "jucemeridanelib/dialogs/MeridaneDialog.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class OkCancelDialog : public MeridaneDialog
{
public:
    static constexpr int kCancelIndex = 0;
    static constexpr int kOkIndex = 1;
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;
    static constexpr const char* kAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    // Empty button texts give "Ok" and "Cancel".
    OkCancelDialog(const std::string& name, const juce::String& description, Callback okCallback,
                   const std::string& okText, const std::string& cancelText);

    // The factory of "okcanceldialog": "window-title" (required) and "label" (the description);
    // both buttons close the dialog.
    static OkCancelDialog* Create(XmlNode* node, const std::string& name);

    void EnableSecondButton(bool enabled);
    void ShowFirstButton(bool visible);
    // Enables or disables OK, then the bold red title.
    void SetTitle(const juce::String& text, bool enableOk) override;

    // True when the name passes the rule with that limit; else false with the message.
    static bool IsNameValid(const std::string& name, int limit, std::string& message);
    // The rule with the dialog's limit; a failure shows its message and disables OK.
    bool CheckName(const std::string& text);
    // CheckName on every entry not exempt, in order, stopping at the first failure.
    bool CheckTextEditors();

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

protected:
    // A closed window counts as Cancel.
    int DismissalResult() const override { return kCancelIndex; }
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
