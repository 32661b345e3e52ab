/*
 * Lets a list of named colours be tuned one at a time in a JUCE picker window. SetColors fills the
 * list, Show lays the window out and Step moves through the entries. An edit in the picker comes
 * back through changeListenerCallback, which stores it in the entry at mCurrentIndex, writes the
 * whole list to disk and fires the signal.
 */
#include "jucemeridanelib/widgets/windows/ColorSelector.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"
#include "basictools/platform/Platform.h"

#include <fstream>

namespace Meridane {
namespace JuceMeridaneLib {

ColorSelector::ColorSelector(DeclarativeUI::SmartComponent* target)
    : juce::DocumentWindow("Color Selector", juce::Colour(0xFFFFFFFFu),
                           juce::DocumentWindow::allButtons, false),
      mPicker(juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
                  juce::ColourSelector::showSliders,
              4, 7)
{
    mPicker.addChangeListener(this);
    // The connector below refers to the signal by its name, so the name is registered first.
    RegisterSignal("ColorChanged", DeclarativeUI::e_void_void, &mColorChanged);
    if (target != nullptr)
    {
        DeclarativeUI::SignalConnector connector(this, target);
        if (!connector.Connect("ColorChanged", "UpdateOnColorChanged"))
            THROW_CEXCEPTION(std::string("Cannot connect signal ColorChanged from ColorSelector "
                                         "to slot ") +
                             "UpdateOnColorChanged" + " from SmartComponent");
    }
}

ColorSelector::~ColorSelector()
{
    mPicker.removeChangeListener(this);
    // The window base outlives the mPicker member, so the picker is detached as content while it
    // still exists.
    clearContentComponent();
}

void ColorSelector::SetColors(const std::vector<NamedColour>& colours)
{
    mColours = colours;
    // With an empty list, 0 is out of range too, which is why the users of the index check it
    // against the size. The picker keeps its old colour until ShowCurrentColour runs.
    mCurrentIndex = 0;
}

void ColorSelector::Show()
{
    setVisible(true);
    // Non-owned, because the picker is a member that the window must not delete.
    setContentNonOwned(&mPicker, false);
    setResizable(true, true);
    setSize(400, 200);
    // Has to follow setSize, which fits the content to the window; the picker then becomes 400 x
    // 400 in a window of 400 x 200.
    mPicker.setSize(getWidth(), getHeight() * 2);
    ShowCurrentColour();
}

void ColorSelector::ShowCurrentColour()
{
    if (mCurrentIndex < 0 || mCurrentIndex >= static_cast<int>(mColours.size()))
        return;
    const NamedColour& current = mColours[static_cast<std::size_t>(mCurrentIndex)];
    setName("Color Selector : " + current.mName);
    // A notification here would reach changeListenerCallback, so merely stepping to a colour would
    // rewrite the file and fire the signal.
    mPicker.setCurrentColour(current.mColour, juce::dontSendNotification);
}

std::string ColorSelector::SaveColors()
{
    std::string desktop;
    if (!GetKnownFolderPath(KnownFolder::kDesktop, desktop))
    {
        // Never a file at the root of the file system.
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError,
                                             "Color Selector: no desktop folder, ", kFileName,
                                             " is not written");
        return {};
    }
    const std::string path = RemoveTrailingSeparators(desktop) + "/" + kFileName;
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        return {};
    for (const NamedColour& colour : mColours)
        file << colour.mName << " : " << colour.mColour.toString().toStdString() << "\n";
    return path;
}

void ColorSelector::Step(int delta)
{
    const int count = static_cast<int>(mColours.size());
    if (count == 0)
        return;
    // C++ keeps the sign of the dividend in %, hence the added count: with 5 colours, index 0 and
    // delta -1 give -1, then 4; index 4 and delta 1 give 0.
    mCurrentIndex = ((mCurrentIndex + delta) % count + count) % count;
    ShowCurrentColour();
}

bool ColorSelector::keyStateChanged(bool)
{
    // JUCE reports that some key went down or up without saying which, so the keys are polled.
    // Backspace wins when both are held.
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::backspaceKey))
        Step(-1);
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey))
        Step(1);
    return true;
}

void ColorSelector::closeButtonPressed()
{
    // Hiding keeps the object, its colours and the index for the next Show.
    setVisible(false);
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &mPicker && mCurrentIndex >= 0 &&
        mCurrentIndex < static_cast<int>(mColours.size()))
        mColours[static_cast<std::size_t>(mCurrentIndex)].mColour = mPicker.getCurrentColour();
    // Saving comes before the signal, so a slot that reads the list or the file finds the new
    // colour. Both steps run even when no entry is current.
    SaveColors();
    mColorChanged();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
