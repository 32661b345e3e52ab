#include "standalonevst3/Tarnix3/Window/SettingsDialog.h"

namespace Meridane {
namespace Standalone {

class SettingsDialog::Window : public juce::DialogWindow
{
public:
    Window(juce::Component& ioPanel, juce::Component* inCentreAround)
        : juce::DialogWindow(kTitle,
                             juce::LookAndFeel::getDefaultLookAndFeel().findColour(
                                 juce::ResizableWindow::backgroundColourId),
                             true, true)
    {
        setUsingNativeTitleBar(true);
        setContentNonOwned(&ioPanel, true);
        setResizable(false, false);
        centreAroundComponent(inCentreAround, getWidth(), getHeight());
    }
    void closeButtonPressed() override { exitModalState(0); }
};

SettingsDialog::SettingsDialog(juce::Component& ioPanel, juce::Component* inCentreAround)
    : mPanel(ioPanel), mWindow(std::make_unique<Window>(ioPanel, inCentreAround))
{
}

SettingsDialog::~SettingsDialog()
{
    if (mWindow != nullptr)
        mWindow->clearContentComponent();
}

juce::DialogWindow* SettingsDialog::GetWindow() const
{
    return mWindow.get();
}

int SettingsDialog::ShowModal()
{
    mWindow->setVisible(true);
    return mWindow->runModalLoop();
}

void SettingsDialog::Close(int inResult)
{
    mWindow->setVisible(false);
    if (mWindow->isCurrentlyModal())
        mWindow->exitModalState(inResult);
}

}  // namespace Standalone
}  // namespace Meridane
