#pragma once
// DeviceSelector: the panel of the "Audio MIDI Settings" dialog, built in code. The user picks
// the device type, the output device, its active output pairs, the buffer size and the sample
// rate, enables MIDI inputs, opens the device's own control panel, plays a test tone and closes
// the dialog ("OK"). Every change goes through the device manager; a refused change shows a
// red error line, and the device keys of "standalone.pref" are written after every change.
//
// Layout (pixels): captions at x 30, lists at x 120 (150 wide); the output pairs list only for a
// device of two pairs or more (75 pixels more), the control-panel button only when the device
// has one (25 more), the MIDI list only with MIDI inputs (75 more): the panel is 300 × 310 with
// none of the three and 300 × 485 with all of them.
//
// When the program started without a device, the panel opens with the device manager's
// explanation (which device did not open, and the system's reason) in its error line, two lines
// high while no device is open; a device type chosen whose devices do not open (JACK without a
// server) shows the same explanation.
//
// When a change leaves no device open, the change handler waits, running the message loop in
// 200 ms slices and carrying out the stream's commands, until the panel is hidden ("OK", the
// dialog closing), a later change opens a device, or the application is quitting.
//
// Message thread only.

#include "standalonevst3/Tarnix3/Settings/SelectorList.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce {
class PropertiesFile;
}

namespace Meridane {
namespace Standalone {

class HostIOManager;

// The test tone button, painted with its own dark gradient.
class AntiBufferOverrunTextButton : public juce::TextButton
{
public:
    explicit AntiBufferOverrunTextButton(const juce::String& inName);
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};

class DeviceSelector : public JuceMeridaneLib::DeclarativeUI::SmartComponent,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener
{
public:
    static constexpr int kWidth = 300;
    static constexpr int kNoDeviceErrorHeight = 44;
    static constexpr const char* kNotConnected = " - Not connected - ";
    static constexpr const char* kErrorFailed = "Failed to change the audio setup.";
    static constexpr const char* kErrorTryAnother =
        "Failed to change the audio setup: please try another one";
    static constexpr const char* kErrorLastWorking =
        "Failed to change the audio setup: using last working device by default ";

    DeviceSelector(HostIOManager* inManager, juce::PropertiesFile* inPrefs);
    ~DeviceSelector() override;

    void SetIOManager(HostIOManager* inManager);
    void FillDeviceTypes();
    void FillDeviceSettings();
    virtual void LayoutControls();
    void ShowError(const juce::String& inText);
    void HideError();
    void SavePreferences();

    void comboBoxChanged(juce::ComboBox* inBox) override;
    void buttonClicked(juce::Button* inButton) override;
    void visibilityChanged() override;

    // For tests and the dialog.
    juce::ComboBox& GetDeviceTypes() { return mDeviceTypes; }
    juce::ComboBox& GetDevices() { return mDevices; }
    juce::ComboBox& GetBufferSizes() { return mBufferSizes; }
    juce::ComboBox& GetSampleRates() { return mSampleRates; }
    juce::Label& GetErrorLabel() { return mError; }
    OutputChanSelectorList& GetOutputList() { return mOutputList; }
    MidiDeviceSelectorList& GetMidiList() { return mMidiList; }
    juce::TextButton& GetCloseButton() { return mClose; }
    juce::TextButton& GetControlPanelButton() { return mControlPanel; }
    bool IsWaitingForDevice() const { return mWaiting; }

private:
    void WaitForAudioDevice();
    void OnNameChange(juce::ComboBox& ioBox, const juce::String& inResult,
                      const juce::String& inChosen);
    void OnNumberChange(juce::ComboBox& ioBox, int inResult, int inChosen);

    juce::PropertiesFile* mPrefs;
    HostIOManager* mManager = nullptr;
    bool mWaiting = false;

    juce::Label mError;
    juce::ComboBox mDeviceTypes{"Device Types"};
    juce::ComboBox mDevices{"Output Channels"};
    OutputChanSelectorList mOutputList;
    juce::ComboBox mBufferSizes{"Buffer Sizes"};
    juce::ComboBox mSampleRates{"Sample Rates"};
    MidiDeviceSelectorList mMidiList;
    juce::Label mSampleRateCaption{"Sample rate", "Sample rate"};
    juce::Label mDeviceCaption{"Device", "Device"};
    juce::Label mOutputCaption{"Output channels", "Output channels"};
    juce::Label mBufferCaption{"Buffer size", "Buffer size"};
    juce::Label mMidiCaption{"MIDI Devices", "MIDI Devices"};
    juce::TextButton mControlPanel{"Show Control Panel"};
    juce::TextButton mClose{"OK"};
    AntiBufferOverrunTextButton mTestTone{"Play Test Tone"};
};

}  // namespace Standalone
}  // namespace Meridane
