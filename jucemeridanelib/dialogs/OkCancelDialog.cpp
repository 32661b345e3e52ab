/*
 * Narrows the general dialog to a Cancel and OK pair and lets OK through only when the entries and
 * combo boxes hold acceptable names. A failed check shows its reason as the red title and disables
 * OK; later input enables it again, and the next click repeats the check.
 */
#include "jucemeridanelib/dialogs/OkCancelDialog.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

OkCancelDialog::OkCancelDialog(const std::string& name, const juce::String& description,
                               Callback okCallback, const std::string& okText,
                               const std::string& cancelText)
    : MeridaneDialog(name, kWidth, kHeight, nullptr)
{
    // Cancel is added before OK, which gives them indices 0 and 1. kCancelIndex and kOkIndex rely
    // on this order, as do the methods named after the first and second button.
    SetDescription(description, -1);
    AddButton(cancelText.empty() ? juce::String("Cancel") : Utf8ToJuceString(cancelText),
              [](MeridaneDialog&) { return true; });
    AddButton(okText.empty() ? juce::String("Ok") : Utf8ToJuceString(okText),
              std::move(okCallback));
}

OkCancelDialog* OkCancelDialog::Create(XmlNode* node, const std::string& name)
{
    const XmlAttribute* title = node->first_attribute("window-title");
    CheckRequiredAttribute(title, "jucemeridanelib/dialogs/OkCancelDialog", __LINE__,
                           "window-title");
    const XmlAttribute* label = node->first_attribute("label");
    auto* dialog = new OkCancelDialog(
        name, label != nullptr ? Utf8ToJuceString(AttributeValue(*label)) : "",
        [](MeridaneDialog&) { return true; }, "", "");
    dialog->SetWindowTitle(AttributeValue(*title));
    return dialog;
}

void OkCancelDialog::EnableSecondButton(bool enabled)
{
    GetButton(kOkIndex)->setEnabled(enabled);
}

void OkCancelDialog::ShowFirstButton(bool visible)
{
    GetButton(kCancelIndex)->setVisible(visible);
}

void OkCancelDialog::SetTitle(const juce::String& text, bool enableOk)
{
    EnableSecondButton(enableOk);
    MeridaneDialog::SetTitle(text, enableOk);
}

bool OkCancelDialog::IsNameValid(const std::string& name, int limit, std::string& message)
{
    // The size counts bytes, so a UTF-8 letter of two bytes counts twice. A negative limit acts as
    // 0: any non-empty name is then too long, while an empty one falls through to the next test.
    if (name.size() > static_cast<std::size_t>(limit < 0 ? 0 : limit))
    {
        message = "The name's length cannot exceed " + std::to_string(limit) + " characters";
        return false;
    }
    if (name.empty())
    {
        message = "Please enter a name for this config";
        return false;
    }
    for (const char c : name)
        if (c == '\0' || std::strchr(kAllowedCharacters, c) == nullptr)
        {
            message = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
            return false;
        }
    return true;
}

bool OkCancelDialog::CheckName(const std::string& text)
{
    std::string message;
    if (IsNameValid(text, GetNameLengthLimit(), message))
        return true;
    SetTitle(Utf8ToJuceString(message), false);
    return false;
}

bool OkCancelDialog::CheckTextEditors()
{
    // Stops at the first entry that fails, so the title shows that entry's message and no later
    // one replaces it.
    for (const EditorRow& row : mEditors)
        if (!row.mExemptFromValidation && !CheckName(row.mEditor->getText().toStdString()))
            return false;
    return true;
}

void OkCancelDialog::buttonClicked(juce::Button* button)
{
    // Cancel, toggles and further buttons skip the name checks.
    if (button != GetButton(kOkIndex))
    {
        MeridaneDialog::buttonClicked(button);
        return;
    }
    // Stored ahead of the OK callback so that it can read the current texts with GetAttributeValue
    // while the dialog is still open.
    StoreValues();
    bool valid = CheckTextEditors();
    for (std::size_t i = 0; valid && i < mComboBoxes.size(); ++i)
        valid = CheckName(mComboBoxes[i]->getText().toStdString());
    if (valid)
        MeridaneDialog::buttonClicked(button);
    if (mCustomComponent != nullptr && mCustomCallback)
        mCustomCallback();
}

void OkCancelDialog::comboBoxChanged(juce::ComboBox* comboBox)
{
    if (CheckName(comboBox->getText().toStdString()))
        EnableSecondButton(true);
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    // Any text enables OK again; whether it is a valid name is decided at the click.
    if (editor.getText().isNotEmpty())
        EnableSecondButton(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (editor.getText().isEmpty())
        return;
    // OK may still be disabled by a failed check, and JUCE ignores a triggered click on a disabled
    // button.
    EnableSecondButton(true);
    GetButton(kOkIndex)->triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Goes through the Cancel button, so Escape in an entry closes with Cancel's index instead of
    // counting as a closed window.
    GetButton(kCancelIndex)->triggerClick();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
