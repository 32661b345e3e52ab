/*
 * Builds the dialog from its message, decoded as UTF-8 so accented preset names show correctly,
 * and a button whose callback returns true.
 */
#include "jucemeridanelib/PresetBrowser/Panels/ErrorMessageDialog.h"

namespace Meridane {
namespace JuceMeridaneLib {

ErrorMessageDialog::ErrorMessageDialog(const std::string& text, const std::string& title)
    : MeridaneDialog(title, kWidth, kHeight, nullptr)
{
    SetDescription(juce::String::fromUTF8(text.c_str()), kTextHeight);
    AddButton("Ok", [](MeridaneDialog&) { return true; });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
