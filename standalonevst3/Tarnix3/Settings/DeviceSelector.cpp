/*
 * Shows the audio and MIDI device settings and applies each choice to the HostIOManager at once. A
 * change in a combo box goes to the manager, whose answer (what is really in use) is compared with
 * the choice to show an error, hide it or put the box back. The dependent boxes are then refilled,
 * the panel laid out again and the preferences written. If no device is open after a change, the
 * handler stays in a nested message loop, steered by mWaiting, until a later choice opens one, the
 * panel is hidden or the application quits.
 */
#include "standalonevst3/Tarnix3/Settings/DeviceSelector.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"
#include "standalonevst3/Tarnix3/Devices/StandalonePrefs.h"
#include "standalonevst3/Tarnix3/Settings/DeviceSelectorTexts.h"

#include "jucemeridanelib/dialogs/MeridaneDialog.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace Standalone {

namespace {

// Length of one turn of the nested message loop in milliseconds. It bounds how long a cleared
// mWaiting can go unnoticed and how often pending commands are processed during the wait.
constexpr int kWaitSliceMs = 200;

}  // namespace

// --- AntiBufferOverrunTextButton ----------------------------------------------------------------

AntiBufferOverrunTextButton::AntiBufferOverrunTextButton(const juce::String& inName)
    : juce::TextButton(inName, juce::String())
{
}

void AntiBufferOverrunTextButton::paintButton(juce::Graphics& g, bool isMouseOver,
                                              bool isButtonDown)
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const juce::Colour top(isMouseOver ? 0xff252525 : 0xff323232);
    const juce::Colour bottom(isMouseOver ? 0xff373f46 : 0xff252525);
    // The gradient runs straight down, because both x values are 0. For a button 25 high it goes
    // from y = 1 to y = 23, inside the filled area, which leaves a one-pixel margin for the black
    // outline.
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 1.0f, bottom, 0.0f, height - 2.0f, false));
    g.fillRoundedRectangle(1.0f, 1.0f, width - 2.0f, height - 2.0f, 2.0f);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(0.0f, 0.0f, width, height, 1.0f, 1.0f);
    getLookAndFeel().drawButtonText(g, *this, isMouseOver, isButtonDown);
}

// --- DeviceSelector -----------------------------------------------------------------------------

DeviceSelector::DeviceSelector(HostIOManager* inManager, juce::PropertiesFile* inPrefs)
    : SmartComponent("Device Selector"),
      mPrefs(inPrefs),
      mOutputList("Output channels viewport", inPrefs),
      mMidiList("midi devies wiewport", inPrefs)
{
    // Added without being made visible, unlike the controls below: the label appears only through
    // ShowError.
    addChildComponent(mError);
    mDevices.setTextWhenNothingSelected(kNotConnected);
    mBufferSizes.setTextWhenNothingSelected(kNotConnected);
    mSampleRates.setTextWhenNothingSelected(kNotConnected);
    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &mDeviceTypes, &mDevices, &mOutputList, &mBufferSizes, &mSampleRates, &mMidiList,
             &mSampleRateCaption, &mDeviceCaption, &mOutputCaption, &mBufferCaption, &mMidiCaption,
             &mControlPanel, &mClose, &mTestTone})
        addAndMakeVisible(control);
    for (juce::Label* caption :
         {&mSampleRateCaption, &mDeviceCaption, &mOutputCaption, &mBufferCaption, &mMidiCaption})
        caption->setColour(juce::Label::textColourId, juce::Colours::white);
    for (juce::ComboBox* box : {&mDeviceTypes, &mDevices, &mBufferSizes, &mSampleRates})
        box->addListener(this);
    for (juce::Button* button :
         std::initializer_list<juce::Button*>{&mControlPanel, &mClose, &mTestTone})
        button->addListener(this);
    SetIOManager(inManager);
    setVisible(true);
    // ShowError derives its bounds from the current panel width, which LayoutControls sets only
    // afterwards. The layout call therefore has to follow, as it gives the label its final place.
    if (mManager != nullptr && mManager->GetOpenFailure().isNotEmpty())
        ShowError(mManager->GetOpenFailure());
    LayoutControls();
}

DeviceSelector::~DeviceSelector()
{
    mWaiting = false;
    for (juce::ComboBox* box : {&mDeviceTypes, &mDevices, &mBufferSizes, &mSampleRates})
        box->removeListener(this);
}

// A different manager arriving after the first, null included, is logged as a failed check but
// still adopted. Both lists get the manager before they are refreshed, and the combo boxes are
// filled last.
void DeviceSelector::SetIOManager(HostIOManager* inManager)
{
    if (mManager != nullptr && mManager != inManager)
        CSingleton<CLog>::GetInstance()->Log("deprecated_printf ", CLog::kError,
                                             "assert fail  => false");
    mManager = inManager;
    mOutputList.SetIOManager(inManager);
    mMidiList.SetIOManager(inManager);
    mOutputList.RefreshItems();
    mMidiList.RefreshItems();
    FillDeviceTypes();
}

// Item ids are the index plus one, because a juce::ComboBox keeps id 0 for "nothing selected": the
// third type, index 2, gets id 3. Filling and selecting send no notification. Otherwise each
// refill would reach comboBoxChanged and set the device again.
void DeviceSelector::FillDeviceTypes()
{
    mDeviceTypes.clear(juce::dontSendNotification);
    if (mManager == nullptr)
        return;
    const juce::String current = mManager->getCurrentAudioDeviceType();
    const auto& types = mManager->getAvailableDeviceTypes();
    for (int i = 0; i < types.size(); ++i)
    {
        mDeviceTypes.addItem(types[i]->getTypeName(), i + 1);
        if (types[i]->getTypeName() == current)
            mDeviceTypes.setSelectedId(i + 1, juce::dontSendNotification);
    }
    FillDeviceSettings();
}

// The boxes are cleared before any check, so no entries of an earlier device remain. With a type
// but no open device, the device names are still listed for choosing, while rates and buffer sizes
// stay empty and show kNotConnected.
void DeviceSelector::FillDeviceSettings()
{
    mSampleRates.clear(juce::dontSendNotification);
    mBufferSizes.clear(juce::dontSendNotification);
    mDevices.clear(juce::dontSendNotification);
    if (mManager == nullptr)
        return;
    juce::AudioIODeviceType* type = mManager->getCurrentDeviceTypeObject();
    juce::AudioIODevice* device = mManager->getCurrentAudioDevice();
    if (type != nullptr)
    {
        // False asks JUCE for output device names, not input names.
        const juce::StringArray names = type->getDeviceNames(false);
        for (int i = 0; i < names.size(); ++i)
        {
            mDevices.addItem(names[i], i + 1);
            if (device != nullptr && names[i] == device->getName())
                mDevices.setSelectedId(i + 1, juce::dontSendNotification);
        }
    }
    if (device == nullptr)
        return;
    const double rate = device->getCurrentSampleRate();
    for (const ComboItem& item : BufferSizeItems(device->getAvailableBufferSizes(),
                                                 device->getCurrentBufferSizeSamples(), rate))
    {
        mBufferSizes.addItem(item.mText, item.mId);
        if (item.mSelected)
            mBufferSizes.setSelectedId(item.mId, juce::dontSendNotification);
    }
    for (const ComboItem& item : SampleRateItems(device->getAvailableSampleRates(), rate))
    {
        mSampleRates.addItem(item.mText, item.mId);
        if (item.mSelected)
            mSampleRates.setSelectedId(item.mId, juce::dontSendNotification);
    }
}

// Stacks the controls from top to bottom, with optional blocks pushing down what follows. Example
// with output list, control panel and MIDI list: b = 75, h = 25, so c starts at 100 and becomes
// 175; Close sits at y = 435 and the panel is 485 high. With none of them, Close is at 260 and the
// height is 310.
void DeviceSelector::LayoutControls()
{
    // Without a device the line may tell which device did not open and why: room for two lines
    // above the buffer size.
    const bool noDevice = mManager != nullptr && !mManager->HasAudioDevice();
    mError.setBounds(30, 80, 255, noDevice ? kNoDeviceErrorHeight : 28);
    mDeviceCaption.setBounds(30, 20, 80, 20);
    mDeviceTypes.setBounds(120, 20, 150, 20);
    mDevices.setBounds(120, 50, 150, 20);
    int b = 0;
    // With fewer than two rows the list and its caption are hidden and b stays 0, which closes the
    // gap.
    const bool pairs = mOutputList.GetRowCount() >= 2;
    mOutputCaption.setVisible(pairs);
    mOutputList.setVisible(pairs);
    if (pairs)
    {
        mOutputCaption.setBounds(30, 90, 120, 20);
        mOutputList.SetListBounds(30, 115, 240, 0);
        b = 75;
    }
    mBufferCaption.setBounds(30, b + 125, 80, 20);
    mBufferSizes.setBounds(120, b + 125, 150, 20);
    mSampleRateCaption.setBounds(30, b + 155, 80, 20);
    mSampleRates.setBounds(120, b + 155, 150, 20);
    // Without a control panel the button gets height 0 and so disappears, while the test tone
    // button moves up by the same 25 pixels.
    const int h = mManager != nullptr && mManager->HasControlPanel() ? 25 : 0;
    mControlPanel.setBounds(120, b + 185, 150, h);
    mTestTone.setBounds(120, b + h + 195, 150, 25);
    int c = b + h;
    const bool midi = mMidiList.GetRowCount() >= 1;
    mMidiCaption.setVisible(midi);
    mMidiList.setVisible(midi);
    if (midi)
    {
        mMidiCaption.setBounds(30, c + 235, 120, 20);
        mMidiList.SetListBounds(30, c + 260, 240, 0);
        c += 75;
    }
    mClose.setBounds(75, c + 260, 150, 25);
    setSize(kWidth, c + 310);
}

// Leaves a tenth of the width free on each side: a panel 300 wide gives x = 30 and a label 240
// wide. A later LayoutControls replaces these bounds but keeps text and visibility.
void DeviceSelector::ShowError(const juce::String& inText)
{
    const double width = getWidth();
    mError.setText(inText, juce::dontSendNotification);
    mError.setBounds(static_cast<int>(0.1 * width), 5, static_cast<int>(0.8 * width), 30);
    mError.setColour(juce::Label::textColourId, juce::Colours::red);
    mError.setVisible(true);
}

void DeviceSelector::HideError()
{
    mError.setVisible(false);
}

// The device handed on can be null, for instance when the wait in comboBoxChanged ended without
// one.
void DeviceSelector::SavePreferences()
{
    if (mPrefs != nullptr && mManager != nullptr)
        WriteDeviceKeys(*mPrefs, mManager->getCurrentAudioDeviceType(),
                        mManager->getCurrentAudioDevice());
}

// inResult is the name the manager reports back. Empty means nothing works, so the box keeps the
// failed choice. Another name means the manager is on something else, and the box is set to it
// silently, since a notification would start a new change. Only an exact match hides the error.
void DeviceSelector::OnNameChange(juce::ComboBox& ioBox, const juce::String& inResult,
                                  const juce::String& inChosen)
{
    if (inResult.isEmpty())
    {
        ShowError(kErrorTryAnother);
    }
    else if (inResult != inChosen)
    {
        ShowError(kErrorLastWorking);
        for (int i = 0; i < ioBox.getNumItems(); ++i)
            if (ioBox.getItemText(i) == inResult)
                ioBox.setSelectedItemIndex(i, juce::dontSendNotification);
    }
    else
    {
        HideError();
    }
}

// Example: 256 was chosen but the manager answers 512. The error is shown and the item whose
// LeadingNumber is 512 is selected without notification. If no item matches, the box keeps the
// failed choice.
void DeviceSelector::OnNumberChange(juce::ComboBox& ioBox, int inResult, int inChosen)
{
    if (inResult == inChosen)
    {
        HideError();
        return;
    }
    ShowError(kErrorFailed);
    for (int i = 0; i < ioBox.getNumItems(); ++i)
        if (LeadingNumber(ioBox.getItemText(i)) == inResult)
            ioBox.setSelectedItemIndex(i, juce::dontSendNotification);
}

void DeviceSelector::comboBoxChanged(juce::ComboBox* inBox)
{
    if (mManager == nullptr)
        return;
    if (inBox == &mBufferSizes)
    {
        const int chosen = LeadingNumber(mBufferSizes.getText());
        OnNumberChange(mBufferSizes, mManager->SetNewBufferSize(chosen), chosen);
    }
    else if (inBox == &mDevices)
    {
        // Runs before the device is switched, whereas RefreshItems has to come after the switch so
        // that it meets the new device.
        mOutputList.ResetOutputChannels();
        const juce::String chosen = mDevices.getText();
        OnNameChange(mDevices, mManager->SetDeviceOutput(chosen), chosen);
        // Clears the device box too and selects the device that is really open, so it has the last
        // word over the selection made in OnNameChange. The error text is not touched.
        FillDeviceSettings();
        mOutputList.RefreshItems();
    }
    else if (inBox == &mSampleRates)
    {
        const int chosen = LeadingNumber(mSampleRates.getText());
        OnNumberChange(mSampleRates, mManager->SetNewSampleRate(chosen), chosen);
    }
    else if (inBox == &mDeviceTypes)
    {
        mOutputList.ResetOutputChannels();
        const juce::String chosen = mDeviceTypes.getText();
        // Kept in a variable because it is needed twice: when the type is accepted, OnNameChange
        // hides the error, and the test below must be able to show one again if no device opened.
        const juce::String result = mManager->SetNewDeviceType(chosen);
        OnNameChange(mDeviceTypes, result, chosen);
        // The type was taken but none of its devices opened: which one, and why.
        if (result.isNotEmpty() && !mManager->HasAudioDevice())
            ShowError(mManager->GetOpenFailure());
        FillDeviceSettings();
        mOutputList.RefreshItems();
    }
    else
    {
        CSingleton<CLog>::GetInstance()->Log("deprecated_printf ", CLog::kError,
                                             "assert fail  => false");
        return;
    }
    if (!mManager->HasAudioDevice())
    {
        // The wait runs inside this callback, so a further choice enters comboBoxChanged again,
        // nested. When that choice opens a device it clears mWaiting, and the shared flag ends the
        // outer waits as well. Each level then goes on with layout and saving.
        mWaiting = true;
        WaitForAudioDevice();
    }
    else
    {
        mWaiting = false;
    }
    LayoutControls();
    SavePreferences();
    repaint();
}

// Keeps the panel usable while blocking its caller. The loop does not look for a device itself: it
// ends when mWaiting is cleared elsewhere or the dispatch loop reports that the application is
// quitting.
void DeviceSelector::WaitForAudioDevice()
{
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    while (mWaiting)
    {
        // False once the application asked to quit: nothing more will be chosen here.
        if (!messages->runDispatchLoopUntil(kWaitSliceMs))
        {
            mWaiting = false;
            break;
        }
        if (mManager != nullptr)
            mManager->ProcessPendingCommands();
    }
}

void DeviceSelector::buttonClicked(juce::Button* inButton)
{
    if (mManager == nullptr)
        return;
    if (inButton == &mControlPanel)
    {
        mManager->ShowControlPanel();
    }
    else if (inButton == &mTestTone)
    {
        mManager->PlayTestSound();
    }
    else if (inButton == &mClose)
    {
        // Hiding comes first because it leads to visibilityChanged, which clears mWaiting and lets
        // a pending wait unwind. Without a MeridaneDialog as direct parent, the panel is merely
        // hidden.
        setVisible(false);
        // The dialog around the panel ends its modal run.
        if (auto* dialog = dynamic_cast<JuceMeridaneLib::MeridaneDialog*>(getParentComponent()))
            dialog->CloseWithResult(-1);
    }
}

// Showing the panel rereads types and settings from the manager, as they may have changed while it
// was hidden. Hiding it ends a wait for a device, at the latest when the current slice of the
// message loop is over.
void DeviceSelector::visibilityChanged()
{
    if (isVisible())
    {
        if (mManager != nullptr)
            FillDeviceTypes();
        repaint();
    }
    else
    {
        mWaiting = false;
    }
}

}  // namespace Standalone
}  // namespace Meridane
