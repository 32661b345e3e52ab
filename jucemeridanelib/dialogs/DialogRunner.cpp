#include "jucemeridanelib/dialogs/DialogRunner.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The runner in place; null: the dialog's own window. Message thread only.
IDialogRunner* sRunner = nullptr;

}  // namespace

int RunDialog(IModalDialog& dialog)
{
    return sRunner != nullptr ? sRunner->Run(dialog) : dialog.RunModalWindow();
}

ScopedDialogRunner::ScopedDialogRunner(IDialogRunner& runner) : mPrevious(sRunner)
{
    sRunner = &runner;
}

ScopedDialogRunner::~ScopedDialogRunner()
{
    sRunner = mPrevious;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
