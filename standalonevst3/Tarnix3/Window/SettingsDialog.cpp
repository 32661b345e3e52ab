#include "standalonevst3/Tarnix3/Window/SettingsDialog.h"

namespace Meridane {
namespace Standalone {

SettingsDialog::SettingsDialog(juce::Component& ioPanel, juce::Component* inCentreAround,
                               float inScale)
    // The dialog places a component of the caller's at (kSideMargin, kVerticalGap) and fits it
    // to its inner width: with those margins around it the panel keeps its whole size.
    : mPanel(ioPanel),
      mDialog(kTitle, ioPanel.getWidth() + 2 * JuceMeridaneLib::MeridaneDialog::kSideMargin,
              JuceMeridaneLib::MeridaneDialog::kVerticalGap, inCentreAround)
{
    mDialog.SetWindowScale(inScale);
    // A callback of its own is never asked for: the panel closes the dialog itself.
    mDialog.AddCustomComponent(&mPanel, [] {});
}

SettingsDialog::~SettingsDialog()
{
    mDialog.AddCustomComponent(nullptr, nullptr);
}

juce::DialogWindow* SettingsDialog::GetWindow() const
{
    return dynamic_cast<juce::DialogWindow*>(mDialog.getParentComponent());
}

int SettingsDialog::ShowModal()
{
    return mDialog.ShowModal();
}

void SettingsDialog::Close(int inResult)
{
    mPanel.setVisible(false);
    mDialog.CloseWithResult(inResult);
}

}  // namespace Standalone
}  // namespace Meridane
