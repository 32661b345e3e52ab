// The settings panel over the device manager and scripted devices: its size with and without
// the optional lists and button, a refused change shown and undone in the list, the keys it
// writes, the output pairs and MIDI inputs switched one at a time, and the wait for a device
// that ends with the next working choice, when the panel goes or when the application quits.
#include "support/ScriptedHostIO.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"
#include "standalonevst3/Tarnix3/Settings/DeviceSelector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

using namespace Meridane::Standalone;
using namespace TarnixTest;

namespace {

class DeviceSelectorTest : public ::testing::Test, protected ScriptedHostIO
{
protected:
    ~DeviceSelectorTest() override { mPanel.reset(); }

    DeviceSelector& Open(const juce::String& inDevice, juce::StringArray inMidiInputs = {})
    {
        mPanel.reset();
        mPrefs.setValue("AudioDeviceOutputName", inDevice);
        Make(std::move(inMidiInputs)).StartDefault();
        mManager->ConnectPlugin();
        mPanel = std::make_unique<DeviceSelector>(mManager.get(), &mPrefs);
        return *mPanel;
    }
    static void Choose(juce::ComboBox& ioBox, const juce::String& inText)
    {
        for (int i = 0; i < ioBox.getNumItems(); ++i)
            if (ioBox.getItemText(i) == inText)
                return ioBox.setSelectedItemIndex(i, juce::sendNotificationSync);
        ADD_FAILURE() << "no item " << inText;
    }
    static juce::StringArray Items(juce::ComboBox& inBox)
    {
        juce::StringArray items;
        for (int i = 0; i < inBox.getNumItems(); ++i)
            items.add(inBox.getItemText(i));
        return items;
    }

    std::unique_ptr<DeviceSelector> mPanel;
};

}  // namespace

TEST_F(DeviceSelectorTest, ThePanelGrowsWithTheOutputPairsTheControlPanelAndTheMidiInputs)
{
    DeviceSelector& small = Open("Alpha");
    EXPECT_EQ(small.getWidth(), 300);
    EXPECT_EQ(small.getHeight(), 310);
    EXPECT_FALSE(small.GetOutputList().isVisible()) << "one pair";
    EXPECT_FALSE(small.GetMidiList().isVisible());
    EXPECT_EQ(small.GetCloseButton().getY(), 260);
    EXPECT_EQ(Items(small.GetDeviceTypes()), (juce::StringArray{"Scripted", "Other", "Silent"}));
    EXPECT_EQ(small.GetDeviceTypes().getText(), "Scripted");
    EXPECT_EQ(Items(small.GetBufferSizes()),
              (juce::StringArray{"64 samples (1.5 ms)", "128 samples (2.9 ms)",
                                 "256 samples (5.8 ms)", "512 samples (11.6 ms)"}));
    EXPECT_EQ(small.GetBufferSizes().getText(), "512 samples (11.6 ms)");
    EXPECT_EQ(small.GetSampleRates().getText(), "44100 Hz");

    DeviceSelector& large = Open("Beta", {"Keys", "Pads"});
    EXPECT_EQ(large.getHeight(), 485);
    EXPECT_TRUE(large.GetOutputList().isVisible());
    EXPECT_EQ(large.GetOutputList().GetRowCount(), 2);
    EXPECT_EQ(large.GetOutputList().getHeight(), 42);
    EXPECT_EQ(large.GetControlPanelButton().getHeight(), 25);
    EXPECT_EQ(large.GetMidiList().GetRowCount(), 2);
    EXPECT_EQ(large.GetCloseButton().getY(), 75 + 25 + 75 + 260);
}

TEST_F(DeviceSelectorTest, ARefusedChangeIsShownAndTheListKeepsTheValueInForce)
{
    DeviceSelector& panel = Open("Alpha");
    GetDeviceScript().mRefusedSizes = {256};
    Choose(panel.GetBufferSizes(), "256 samples (5.8 ms)");
    EXPECT_TRUE(panel.GetErrorLabel().isVisible());
    EXPECT_EQ(panel.GetErrorLabel().getText(), DeviceSelector::kErrorFailed);
    EXPECT_EQ(panel.GetBufferSizes().getText(), "512 samples (11.6 ms)");

    Choose(panel.GetBufferSizes(), "128 samples (2.9 ms)");
    EXPECT_FALSE(panel.GetErrorLabel().isVisible());
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputType"), "Scripted");
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputName"), "Alpha");
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputBufferSize"), "128");
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputSampleRate"), "44100");

    Choose(panel.GetDevices(), "Broken");
    EXPECT_EQ(panel.GetErrorLabel().getText(), DeviceSelector::kErrorLastWorking);
    EXPECT_EQ(panel.GetDevices().getText(), "Alpha");
    EXPECT_EQ(panel.GetErrorLabel().getBounds(), juce::Rectangle<int>(30, 80, 255, 28));

    Choose(panel.GetSampleRates(), "48000 Hz");
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputSampleRate"), "48000");
    EXPECT_EQ(mManager->GetStreamer().GetSetup().sampleRate, 48000.0);
}

TEST_F(DeviceSelectorTest, OutputPairsSwitchOneAtATimeAndTheLastOneStays)
{
    DeviceSelector& panel = Open("Beta");
    OutputChanSelectorList& pairs = panel.GetOutputList();
    ASSERT_EQ(pairs.GetRowCount(), 2);
    EXPECT_EQ(pairs.GetRow(0)->GetName(), "Out 1 + 2");
    EXPECT_TRUE(pairs.GetRow(0)->IsOn());
    EXPECT_FALSE(pairs.GetRow(1)->IsOn());

    pairs.OnItemClicked(*pairs.GetRow(1));
    EXPECT_TRUE(pairs.GetRow(0)->IsOn()) << "the other pair stays on";
    EXPECT_TRUE(pairs.GetRow(1)->IsOn());
    EXPECT_EQ(mPrefs.getValue("OutputChannels"), "15");

    pairs.OnItemClicked(*pairs.GetRow(0));
    EXPECT_FALSE(pairs.GetRow(0)->IsOn());
    EXPECT_EQ(mPrefs.getValue("OutputChannels"), "12");

    pairs.OnItemClicked(*pairs.GetRow(1));
    EXPECT_TRUE(pairs.GetRow(1)->IsOn()) << "the last active pair cannot be switched off";
    EXPECT_EQ(mPrefs.getValue("OutputChannels"), "12");

    pairs.ResetOutputChannels();
    EXPECT_FALSE(mPrefs.containsKey("OutputChannels"));
}

TEST_F(DeviceSelectorTest, MidiInputsAreSavedInListOrder)
{
    DeviceSelector& panel = Open("Alpha", {"Keys A", "Keys B", "Pads", "Ctl"});
    MidiDeviceSelectorList& inputs = panel.GetMidiList();
    inputs.OnItemClicked(*inputs.GetRow(3));
    inputs.OnItemClicked(*inputs.GetRow(1));
    EXPECT_EQ(mPrefs.getValue("MidiDevice_1"), "Keys B");
    EXPECT_EQ(mPrefs.getValue("MidiDevice_2"), "Ctl");
    inputs.OnItemClicked(*inputs.GetRow(1));
    EXPECT_EQ(mPrefs.getValue("MidiDevice_1"), "Ctl");
    EXPECT_EQ(mPrefs.getValue("MidiDevice_2"), "");
    EXPECT_TRUE(mManager->GetMidiInputs().IsEnabled("Ctl"));
    EXPECT_FALSE(mManager->GetMidiInputs().IsEnabled("Keys B"));
}

// The MIDI inputs' boxes as the panel paints them at 1x and 2x: an input that is on shows a
// tick (the box light, the list's dark ground drawn through it across the box, from its foot
// up to its upper right), an input that is off an empty box. The pictures go to the screenshots folder.
TEST_F(DeviceSelectorTest, AMidiInputThatIsOnShowsATickInItsBox)
{
    DeviceSelector& panel = Open("Alpha", {"Keys", "Pads"});
    MidiDeviceSelectorList& inputs = panel.GetMidiList();
    inputs.OnItemClicked(*inputs.GetRow(0));
    ASSERT_TRUE(inputs.GetRow(0)->IsOn());
    ASSERT_FALSE(inputs.GetRow(1)->IsOn());
    for (const int scale : {1, 2})
    {
        const juce::Image picture =
            panel.createComponentSnapshot(panel.getLocalBounds(), true, static_cast<float>(scale));
        const juce::File file(juce::String(TARNIX_SCREENSHOT_DIR) +
                              "/tarnix3-settings-midi-inputs-" + juce::String(scale) + "x.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        {
            juce::FileOutputStream stream(file);
            EXPECT_TRUE(stream.openedOk() &&
                        juce::PNGImageFormat().writeImageToStream(picture, stream));
        }
        for (int row = 0; row < 2; ++row)
        {
            // Inside the box's outline: light and dark pixels by where they lie, in thirds of
            // the inside's width (0 left, 1 middle, 2 right).
            const juce::Rectangle<int> box =
                panel.getLocalArea(inputs.GetRow(row), juce::Rectangle<int>(8, 5, 12, 12)) * scale;
            const juce::Rectangle<int> inside = box.reduced(2 * scale);
            int light = 0;
            int dark = 0;
            bool darkIn[3] = {false, false, false};
            // Per pixel row of the inside: the dark pixels' count and the sum of their x.
            std::vector<std::pair<int, int>> darkRows(static_cast<size_t>(inside.getHeight()));
            for (int y = inside.getY(); y < inside.getBottom(); ++y)
                for (int x = inside.getX(); x < inside.getRight(); ++x)
                {
                    const float brightness = picture.getPixelAt(x, y).getBrightness();
                    if (brightness > 0.7f)
                        ++light;
                    if (brightness >= 0.3f)
                        continue;
                    ++dark;
                    darkIn[3 * (x - inside.getX()) / inside.getWidth()] = true;
                    auto& darkRow = darkRows[static_cast<size_t>(y - inside.getY())];
                    ++darkRow.first;
                    darkRow.second += x - inside.getX();
                }
            // The third in which the dark pixels of the first (last) row that has any lie.
            const auto thirdOf = [&](const std::pair<int, int>& darkRow) {
                return 3 * darkRow.second / darkRow.first / inside.getWidth();
            };
            int highestDarkThird = -1;
            int lowestDarkThird = -1;
            for (const auto& darkRow : darkRows)
                if (darkRow.first > 0)
                {
                    lowestDarkThird = thirdOf(darkRow);
                    if (highestDarkThird < 0)
                        highestDarkThird = lowestDarkThird;
                }
            const int all = inside.getWidth() * inside.getHeight();
            const std::string what = std::to_string(scale) + "x, row " + std::to_string(row);
            if (row == 1)
            {
                EXPECT_EQ(light, 0) << what << ": an input that is off shows a mark";
                continue;
            }
            EXPECT_GT(light, all / 3) << what;
            EXPECT_GT(dark, all / 10) << what << ": no tick in the box of an input that is on";
            EXPECT_TRUE(darkIn[0] && darkIn[1] && darkIn[2]) << what << ": the tick spans the box";
            EXPECT_LT(lowestDarkThird, 2) << what << ": the tick's foot is at the right";
            EXPECT_EQ(highestDarkThird, 2) << what << ": the tick rises to the right";
        }
    }
}

TEST_F(DeviceSelectorTest, APanelOpenedAfterAStartWithoutDeviceSaysWhichDeviceFailedAndWhy)
{
    mPrefs.setValue("AudioDeviceOutputName", "Beta");
    GetDeviceScript().mRefuseEveryOpen = true;
    ASSERT_FALSE(Make().StartDefault());
    mPanel = std::make_unique<DeviceSelector>(mManager.get(), &mPrefs);
    const juce::Label& error = mPanel->GetErrorLabel();
    EXPECT_TRUE(error.isVisible());
    EXPECT_EQ(error.getText(),
              "The audio device \"Beta\" (Scripted) could not be opened: the "
              "device does not open");
    EXPECT_EQ(error.getBounds(),
              juce::Rectangle<int>(30, 80, 255, DeviceSelector::kNoDeviceErrorHeight));
    EXPECT_LE(error.getBottom(), mPanel->GetBufferSizes().getY()) << "above the buffer size";

    // A device that opens later: the panel of a start that found one tells nothing.
    GetDeviceScript().mRefuseEveryOpen = false;
    mPanel.reset();
    Open("Alpha");
    EXPECT_FALSE(mPanel->GetErrorLabel().isVisible());
}

// A device type whose devices do not open (JACK without a server lists none): the type is
// taken, and the panel says which device did not open and why, while it waits for another choice.
TEST_F(DeviceSelectorTest, ATypeWithoutADeviceSaysSoWhileThePanelWaits)
{
    DeviceSelector& panel = Open("Alpha");
    juce::String shown;
    bool visible = false;
    juce::Timer::callAfterDelay(300, [&] {
        EXPECT_TRUE(panel.IsWaitingForDevice());
        shown = panel.GetErrorLabel().getText();
        visible = panel.GetErrorLabel().isVisible();
        panel.setVisible(false);  // "OK"
    });
    Choose(panel.GetDeviceTypes(), "Silent");
    EXPECT_FALSE(mManager->HasAudioDevice());
    EXPECT_TRUE(visible);
    EXPECT_EQ(shown, "No audio output device found (Silent)");
    EXPECT_EQ(mManager->GetOpenFailure(), shown);
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputType"), "Silent");

    // The next start prefers that type, which lists no device: the device manager starts the
    // first type that has one, and when that fails too the panel names the type chosen.
    mPanel.reset();
    mManager.reset();
    GetDeviceScript().mRefuseEveryOpen = true;
    ASSERT_FALSE(Make().StartDefault());
    EXPECT_EQ(mManager->GetOpenFailure(), "No audio output device found (Silent)");
}

TEST_F(DeviceSelectorTest, WithoutADeviceThePanelWaitsForTheNextWorkingChoice)
{
    DeviceSelector& panel = Open("Alpha");
    GetDeviceScript().mRefuseEveryOpen = true;
    bool chosen = false;
    juce::Timer::callAfterDelay(300, [&] {
        // A choice made while the panel waits, from inside its wait.
        EXPECT_TRUE(panel.IsWaitingForDevice());
        EXPECT_EQ(panel.GetErrorLabel().getText(), DeviceSelector::kErrorTryAnother);
        EXPECT_EQ(panel.GetBufferSizes().getNumItems(), 0);
        EXPECT_EQ(panel.GetBufferSizes().getTextWhenNothingSelected(),
                  DeviceSelector::kNotConnected);
        GetDeviceScript().mRefuseEveryOpen = false;
        Choose(panel.GetDevices(), "Beta");
        chosen = true;
    });
    Choose(panel.GetDevices(), "Beta");
    EXPECT_TRUE(chosen);
    EXPECT_FALSE(panel.IsWaitingForDevice());
    EXPECT_TRUE(mManager->HasAudioDevice());
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputName"), "Beta");

    // Hiding the panel ("OK", the dialog closing) ends a wait too.
    GetDeviceScript().mRefuseEveryOpen = true;
    juce::Timer::callAfterDelay(300, [&] { panel.setVisible(false); });
    Choose(panel.GetDevices(), "Alpha");
    EXPECT_FALSE(panel.IsWaitingForDevice());
    EXPECT_FALSE(mManager->HasAudioDevice());
    EXPECT_EQ(mPrefs.getValue("AudioDeviceOutputName"), "Beta") << "no device: only the type";
}

TEST_F(DeviceSelectorTest, AWaitForADeviceEndsWhenTheApplicationQuits)
{
    // The quit request stays with the message manager for the rest of the process: the
    // scenario runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A wait that does not end fails the scenario instead of hanging the test.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(3);
            }).detach();
            DeviceSelector& panel = Open("Alpha");
            GetDeviceScript().mRefuseEveryOpen = true;
            juce::Timer::callAfterDelay(300, [] {
                juce::MessageManager::getInstance()->stopDispatchLoop();
            });
            Choose(panel.GetDevices(), "Beta");
            std::_Exit(panel.IsWaitingForDevice() ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
