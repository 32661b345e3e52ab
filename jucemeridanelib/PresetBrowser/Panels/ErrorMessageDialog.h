#pragma once
// ErrorMessageDialog: the browser's error message, a fixed-size (360 x 150) modal dialog titled
// "Error" with the message in its description (100 high) and one "Ok" button that closes it.
// OpenComponent, and ShowModal, run it through the UI's modal runner. The preset toolbar shows
// the library's and the preset files' errors with it.
//
// Message thread only.

#include "jucemeridanelib/dialogs/MeridaneDialog.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class ErrorMessageDialog : public MeridaneDialog
{
public:
    static constexpr const char* kTitle = "Error";
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 150;
    static constexpr int kTextHeight = 100;

    // `title` is "Error" but for the few messages that name their own.
    explicit ErrorMessageDialog(const std::string& text, const std::string& title = kTitle);
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
