// The device manager over scripted devices: the first start from the preference file, every
// refused change rolled back to what worked before with the plug-in reconnected, the streamer
// following the device in force, and the MIDI inputs the file names.
#include "support/ScriptedHostIO.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace Meridane::Standalone;
using namespace TarnixTest;

namespace {

// Keeps each announced name in the order it came, so a test can check both which inputs were
// announced and how often: an input announced twice stands here twice.
class RecordingNotifier : public IMidiInputNotifier
{
public:
    void NotifyMidiInputEnabled(const std::string& inName) override { mNames.push_back(inName); }
    std::vector<std::string> mNames;
};

// Test bodies are subclasses of this fixture, so the protected base gives them the manager, the
// preferences, the device script and the plug-in rig directly, without accessors.
class HostIOManagerTest : public ::testing::Test, protected ScriptedHostIO
{
protected:
    // Hides the base's Make, hence the qualified call. Each manager made in a test gets the same
    // recorder, so the names add up across managers until a test clears them.
    HostIOManager& Make(juce::StringArray inMidiInputs = {})
    {
        return ScriptedHostIO::Make(std::move(inMidiInputs), &mNotifier);
    }

    RecordingNotifier mNotifier;
};

}  // namespace

TEST_F(HostIOManagerTest, TheFirstStartTakesTheSavedDeviceOrTheDefault)
{
    // mKeys is what the preference file holds before the start; the other fields are what the
    // opened device must report afterwards.
    struct Case
    {
        std::map<juce::String, juce::String> mKeys;
        juce::String mDevice;
        double mRate;
        int mSize;
        // A bit mask with the first output channel in bit 0: 0b11 is the first pair, 0b1100 the
        // second.
        int mChannels;
    };
    // No keys at all and a device name that is gone must end the same way, on Alpha with its
    // defaults: the 96000 saved beside "Gone" is dropped with it. The channel key is the mask as
    // decimal text, so "12" is 8 + 4, or 0b1100. In the last case only the type is saved, and that
    // type's own default device opens.
    const Case cases[] = {
        {{}, "Alpha", 44100.0, 512, 0b11},
        {{{"AudioDeviceOutputType", "Scripted"},
          {"AudioDeviceOutputName", "Beta"},
          {"AudioDeviceOutputSampleRate", "48000"},
          {"AudioDeviceOutputBufferSize", "256"},
          {"OutputChannels", "12"}},
         "Beta",
         48000.0,
         256,
         0b1100},
        // A saved device that no longer exists: the type's default.
        {{{"AudioDeviceOutputName", "Gone"}, {"AudioDeviceOutputSampleRate", "96000"}},
         "Alpha",
         44100.0,
         512,
         0b11},
        {{{"AudioDeviceOutputType", "Other"}}, "Gamma", 44100.0, 512, 0b11},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mDevice);
        // The manager of the previous case goes first, so the preferences are cleared and refilled
        // while no manager is using them.
        mManager.reset();
        mPrefs.clear();
        for (const auto& key : test.mKeys)
            mPrefs.setValue(key.first, key.second);
        HostIOManager& manager = Make();
        ASSERT_TRUE(manager.StartDefault());
        ASSERT_NE(Device(), nullptr);
        EXPECT_EQ(Device()->getName(), test.mDevice);
        EXPECT_EQ(Device()->getCurrentSampleRate(), test.mRate);
        EXPECT_EQ(Device()->getCurrentBufferSizeSamples(), test.mSize);
        EXPECT_EQ(Device()->getActiveOutputChannels().toInteger(), test.mChannels);
        EXPECT_EQ(manager.GetStreamer().GetSetup().sampleRate, test.mRate);
        // StartDefault opens the device and sets up the streamer; the plug-in is connected in a
        // step of its own, and sound is expected after both.
        manager.ConnectPlugin();
        EXPECT_EQ(Tick(), 0.25f) << "the plug-in plays";
    }
}

TEST_F(HostIOManagerTest, NoDeviceOpensAndStartDefaultSaysSo)
{
    // The refusal has to be in the script before StartDefault runs, because that call makes the
    // attempt to open.
    GetDeviceScript().mRefuseEveryOpen = true;
    EXPECT_FALSE(Make().StartDefault());
    EXPECT_FALSE(mManager->HasAudioDevice());
    EXPECT_FALSE(mManager->HasControlPanel());
    mManager->PlayTestSound();  // nothing happens without a device
}

// A first start on a machine whose default device does not open: the host posts no CONNECT,
// and the first device the person then chooses must play at once, whichever setting opened it.
TEST_F(HostIOManagerTest, AfterAStartWithoutDeviceTheFirstDeviceChosenPlays)
{
    // The setters return different things, so each choice is wrapped to give text. The text serves
    // as the trace label; what counts is the state of the manager after the call.
    const std::function<juce::String(HostIOManager&)> choices[] = {
        [](HostIOManager& manager) { return manager.SetDeviceOutput("Beta"); },
        [](HostIOManager& manager) { return manager.SetNewDeviceType("Other"); },
        [](HostIOManager& manager) { return juce::String(manager.SetNewBufferSize(256)); },
    };
    for (const auto& choose : choices)
    {
        // A new manager for each round, so that every choice is the first one made after a failed
        // start and cannot profit from a device opened in the round before.
        mManager.reset();
        GetDeviceScript().mRefuseEveryOpen = true;
        HostIOManager& manager = Make();
        ASSERT_FALSE(manager.StartDefault());
        EXPECT_EQ(manager.GetOpenFailure(),
                  "The audio device \"Alpha\" (Scripted) could not be opened: the device does not "
                  "open")
            << "which device, and the system's reason";
        // Runs whatever the failed start may have queued. A connect left waiting could otherwise
        // be taken for one made by the choice below.
        manager.ProcessPendingCommands();

        GetDeviceScript().mRefuseEveryOpen = false;
        const juce::String result = choose(manager);
        SCOPED_TRACE(result);
        // A choice may leave the manager without a device. Then naming Alpha is the first change
        // that opens one, and the same checks apply to it: sound at the next tick with no call to
        // ConnectPlugin.
        if (!manager.HasAudioDevice())
        {
            ASSERT_TRUE(manager.SetDeviceOutput("Alpha").isNotEmpty());
        }
        EXPECT_EQ(Tick(), 0.25f) << "the plug-in plays without a restart";
        EXPECT_TRUE(manager.GetStreamer().IsConnected());
        EXPECT_EQ(manager.GetOpenFailure(), "") << "nothing to tell once a device plays";
    }
}

TEST_F(HostIOManagerTest, RefusedChangesRollBackAndThePluginPlaysAgain)
{
    HostIOManager& manager = Make();
    ASSERT_TRUE(manager.StartDefault());
    manager.ConnectPlugin();
    ASSERT_EQ(Tick(), 0.25f);

    // The setters return the value in force after the call, not the one asked for. The start gave
    // 512, so the refused 441 returns 512, while the accepted 256 returns 256.
    GetDeviceScript().mRefusedSizes = {441};
    EXPECT_EQ(manager.SetNewBufferSize(441), 512);
    EXPECT_EQ(manager.SetNewBufferSize(256), 256);
    EXPECT_EQ(Tick(), 0.25f);
    // The streamer keeps a setup of its own, so it is checked apart from the device: it has to
    // follow the new size, or blocks would be prepared for the old one.
    EXPECT_EQ(manager.GetStreamer().GetSetup().bufferSize, 256);

    GetDeviceScript().mRefusedRates = {96000};
    // The same pattern for the rate: 96000 is refused and 44100 stays, then 48000 is taken.
    EXPECT_EQ(manager.SetNewSampleRate(96000), 44100);
    EXPECT_EQ(manager.SetNewSampleRate(48000), 48000);
    EXPECT_EQ(Tick(), 0.25f);
    EXPECT_EQ(manager.GetStreamer().GetSetup().sampleRate, 48000.0);
    // The connect at 44100 left a line of its own in the journal, so the last one is read to see
    // what the plug-in was told most recently.
    EXPECT_EQ(mRig.Control().Lines("component setupProcessing").back(),
              "component setupProcessing 48000 4096")
        << "reconnected at the new rate";

    // The return value names the device in force: Alpha after the failed attempt, Beta once the
    // change succeeds. The tick that follows shows that the plug-in was connected again after
    // both.
    EXPECT_EQ(manager.SetDeviceOutput("Broken"), "Alpha");
    EXPECT_EQ(manager.SetDeviceOutput("Beta"), "Beta");
    EXPECT_TRUE(manager.HasControlPanel());
    EXPECT_EQ(Tick(), 0.25f);

    // An unknown type leaves the old one in force. A known one also changes the device, to the
    // default of that type, which is Gamma here.
    EXPECT_EQ(manager.SetNewDeviceType("Nowhere"), "Scripted");
    EXPECT_EQ(manager.SetNewDeviceType("Other"), "Other");
    EXPECT_EQ(Device()->getName(), "Gamma");
    EXPECT_EQ(Tick(), 0.25f);
    EXPECT_EQ(manager.SetNewDeviceType("Other"), "Other") << "the type in force again";
    EXPECT_EQ(Tick(), 0.25f);
}

TEST_F(HostIOManagerTest, AFailedRateRollBackStartsAgainWithTheSetupThatWorked)
{
    HostIOManager& manager = Make();
    ASSERT_TRUE(manager.StartDefault());
    manager.ConnectPlugin();
    // Beta at 48000 differs from the Alpha at 44100 that a start without saved keys gives. Falling
    // back to the default instead of the last working setup would therefore show in both name and
    // rate.
    ASSERT_EQ(manager.SetDeviceOutput("Beta"), "Beta");
    ASSERT_EQ(manager.SetNewSampleRate(48000), 48000);
    // 96000 is refused, and so is the next open, the roll-back to 48000.
    GetDeviceScript().mRefusedRates = {96000};
    // Opens are counted, so the number is worked out right before the change. With 5 opens so far,
    // the attempt at 96000 is number 6 and refused for its rate, the roll-back to 48000 is number
    // 7 and refused here, and number 8 may succeed.
    GetDeviceScript().mRefusedOpen = GetDeviceScript().mOpens + 2;
    EXPECT_EQ(manager.SetNewSampleRate(96000), 48000);
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->getName(), "Beta") << "the setup that worked, not the saved default";
    EXPECT_EQ(Device()->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(manager.GetStreamer().GetSetup().sampleRate, 48000.0);
    EXPECT_EQ(Tick(), 0.25f) << "the streamer is still the audio callback";
}

TEST_F(HostIOManagerTest, WhenNeitherDeviceOpensThePluginStaysParked)
{
    HostIOManager& manager = Make();
    ASSERT_TRUE(manager.StartDefault());
    manager.ConnectPlugin();
    ASSERT_EQ(Tick(), 0.25f);
    GetDeviceScript().mRefuseEveryOpen = true;
    // Beta is refused and so is the way back to Alpha. The empty name says that no device is in
    // force.
    EXPECT_EQ(manager.SetDeviceOutput("Beta"), "");
    EXPECT_FALSE(manager.HasAudioDevice());
    // Any command still queued runs now, so the checks below would also catch a connect that
    // arrives late.
    manager.ProcessPendingCommands();
    EXPECT_FALSE(manager.GetStreamer().IsConnected());
    EXPECT_EQ(mRig.Control().Lines("component setActive").back(), "component setActive 0")
        << "stopped while parked";

    // From here on devices open again. The test does not call ConnectPlugin a second time, so the
    // sound has to come from the change of device itself.
    GetDeviceScript().mRefuseEveryOpen = false;
    EXPECT_EQ(manager.SetDeviceOutput("Beta"), "Beta");
    EXPECT_EQ(Tick(), 0.25f) << "a later change connects it again";
}

TEST_F(HostIOManagerTest, TheSavedMidiInputsAreEnabledAndAnnounced)
{
    // The keys are written before the manager is made, since making it is what enables the inputs;
    // StartDefault is not called in this test. The empty key selects nothing, and "Gone" is not
    // among the inputs present, so it is neither enabled nor announced.
    mPrefs.setValue("MidiDevice_1", "Pads");
    mPrefs.setValue("MidiDevice_2", "");
    mPrefs.setValue("MidiDevice_3", "Ctl");
    mPrefs.setValue("MidiDevice_4", "Gone");
    HostIOManager& manager = Make({"Keys A", "Pads", "Keys B", "Ctl"});
    IMidiInputs& inputs = manager.GetMidiInputs();
    EXPECT_TRUE(inputs.IsEnabled("Pads"));
    EXPECT_TRUE(inputs.IsEnabled("Ctl"));
    EXPECT_FALSE(inputs.IsEnabled("Keys A"));
    EXPECT_FALSE(inputs.IsEnabled("Keys B"));
    // The whole list is compared, so an extra name or a second announcement of the same input
    // fails as well.
    EXPECT_EQ(mNotifier.mNames, (std::vector<std::string>{"Pads", "Ctl"}));
    EXPECT_TRUE(manager.IsAnyMidiInputEnabled());

    // The plug-in's own request is not announced back to it.
    manager.SetMidiInputEnabled("Keys A", true, false);
    EXPECT_TRUE(inputs.IsEnabled("Keys A"));
    // The last argument asks for the announcement, but it works for enabling alone: switching
    // "Pads" off with it set to true adds no name, so "Keys B" is the single new entry.
    manager.SetMidiInputEnabled("Keys B", true, true);
    manager.SetMidiInputEnabled("Pads", false, true);
    EXPECT_EQ(mNotifier.mNames, (std::vector<std::string>{"Pads", "Ctl", "Keys B"}));
}

TEST_F(HostIOManagerTest, TheProgramsOwnJackInputIsOnUntilAChoiceOfInputsIsWritten)
{
    const juce::String jack = SystemMidiInputs::kJackInputName;
    struct Case
    {
        const char* mWhen;
        std::map<juce::String, juce::String> mKeys;
        bool mJackOn;
        juce::String mFirstKeyAfter;
    };
    // What decides is whether a choice has been written, not whether it names an input. With no
    // MIDI key the jack input is switched on and stored as MidiDevice_1; a key that is present but
    // empty is already a choice, so the input stays off and the key stays empty.
    const Case cases[] = {
        {"a first start: on, and written as the first choice", {}, true, jack},
        {"its choice written", {{"MidiDevice_1", jack}}, true, jack},
        {"unticked later: every key left empty", {{"MidiDevice_1", ""}}, false, ""},
        {"another input chosen", {{"MidiDevice_1", "Keys A"}}, false, "Keys A"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhen);
        mManager.reset();
        mPrefs.clear();
        // The recorder outlives the managers. Without this the announcement from the first case
        // would be counted again in the second, giving 2 instead of 1.
        mNotifier.mNames.clear();
        for (const auto& key : test.mKeys)
            mPrefs.setValue(key.first, key.second);
        HostIOManager& manager = Make({"Keys A", jack});
        EXPECT_EQ(manager.GetMidiInputs().IsEnabled(jack), test.mJackOn);
        EXPECT_EQ(mPrefs.getValue("MidiDevice_1"), test.mFirstKeyAfter);
        // A missing key reads as an empty text too, so this holds whether or not the key exists;
        // it fails if a second input was written.
        EXPECT_EQ(mPrefs.getValue("MidiDevice_2"), "");
        EXPECT_EQ(std::count(mNotifier.mNames.begin(), mNotifier.mNames.end(), jack.toStdString()),
                  test.mJackOn ? 1 : 0)
            << "the plug-in hears of the input enabled";
    }
}
