// The controller with the plug-in's own collaborators, as the product builds them: the preset
// manager with its browser controller on JUCE timers driven by the host's run loop, the
// hardware-controller output over MIDI output devices, the start-up preset applied as a state,
// and the UI library's look and feel installed for the first controller and gone after the
// last. Only the machine's devices, the macro mapping and the preferences are stand-ins.
#include "ControllerTestSupport.h"
#include "HeadlessRunLoop.h"
#include "HostedPlugin.h"
#include "jucemeridanelib/Midi/ControllerOutputTestSupport.h"

#include "jucemeridanelib/Midi/ExpMidiMessage32.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "wrapperlib/Controller/ControllerOutputMidi.h"
#include "wrapperlib/Editor/JuceGuiUserList.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Processor/IInitialPresetSource.h"

#include "public.sdk/source/common/memorystream.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::PresetBrowserController;
using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataId;
using Meridane::WrapperLib::PresetManager;
using namespace std::chrono_literals;

namespace {

std::string Param(int inId, const std::string& inName, const std::string& inMore = std::string())
{
    return "    <param paramid=\"" + std::to_string(inId) + "\" name=\"" + inName +
           "\" processor_instance=\"Engine\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
           "transmittedtoprocessor=\"0\" " +
           (inMore.empty() ? std::string("defaultvalnorm=\"0\"/>\n") : inMore);
}

class StartupSource : public Meridane::WrapperLib::IInitialPresetSource
{
public:
    explicit StartupSource(std::string inName) : mName(std::move(inName)) {}
    std::string InitPlaylistFile() override { return mName; }

private:
    std::string mName;
};

class ControllerWiringTest : public ControllerTest
{
protected:
    ControllerWiringTest()
    {
        std::string internal;
        int id = 14;
        for (const char* name : {"Select Preset Timeout", "Browse Filter", "Validate Filter"})
            internal += Param(id++, name);
        internal += Param(id++, "Hardware Display", "datasize=\"32\"/>\n");
        mProduct = InstallProductWith("Wired", "", internal);
        // The product's skin is not there yet: a description with its database section only.
        WriteResource(mProduct + "_gui.xml", "<rootnode><database/></rootnode>");
        mRow = static_cast<int32_t>(Meridane::JuceMeridaneLib::GetCurrentInstrumentIndex());
        mRoot = mFolder / "data/Meridane/Presets";
        EXPECT_TRUE(mThread->AttachHostRunLoop(&mLoop));
    }
    ~ControllerWiringTest() override
    {
        for (auto& controller : mControllers)
            Terminate(controller);
        mControllers.clear();
        mThread->DetachHostRunLoop();
    }

    // A user preset of this product whose "Attack" is inAttack.
    std::string WriteUserPreset(const std::string& inName, float inAttack,
                                const std::string& inType = "Bass")
    {
        PresetData preset;
        preset.id.name = inName;
        preset.id.pack = "Mine";
        preset.id.type = inType;
        preset.id.soundDesigner = "Ada";
        preset.id.instrument = mRow;
        preset.id.instrumentVersion = "3.0.0";
        preset.values["Attack"] = inAttack;
        preset.values["Drive"] = inAttack;
        const std::string path =
            mRoot + "/" +
            Meridane::JuceMeridaneLib::GetInstrumentFullName(static_cast<uint32_t>(mRow)) +
            "/User/Mine/" + inName;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        PresetData::SaveToStream(file, preset);
        return path;
    }

    // The plug-in's services with this test's MIDI outputs and start-up preset.
    Meridane::WrapperLib::ControllerServices WiredServices()
    {
        using namespace Meridane::WrapperLib;
        ControllerServices services = ControllerServices::Default();
        ControllerServices fakes = FakeServices();
        services.mCreateMacroMapping = nullptr;
        services.mCreatePreferences = fakes.mCreatePreferences;
        services.mCreateValueTexts = nullptr;
        services.mCreateOutputMidi = [this](BaseController&) {
            return std::unique_ptr<IControllerOutputMidi>(
                std::make_unique<ControllerOutputMidi>(mDevices));
        };
        services.mCreatePresetManager = [this](BaseController& ioController) {
            auto presets = std::make_unique<PresetManager>(&ioController, &ioController);
            presets->SetPresetFolder(presets->GetPresetsRootFolder());
            presets->SetInitialPresetSource(std::make_shared<StartupSource>(mStartup));
            return std::unique_ptr<IControllerPresetManager>(std::move(presets));
        };
        return services;
    }

    BaseController& Start()
    {
        // The controller's message thread is the host's run loop here, lent as an editor lends
        // it: the test's own thread, which turns it.
        mControllers.push_back(Steinberg::owned(new BaseController(WiredServices(), mProduct)));
        mControllers.back()->SetMessageThread(mThread);
        BaseController& controller = *mControllers.back();
        EXPECT_EQ(controller.initialize(mLoopHost.get()), Steinberg::kResultOk);
        controller.setComponentHandler(&mHandler);
        controller.connect(&mPeer);
        return controller;
    }
    static PresetBrowserController& Browser(BaseController& inController)
    {
        auto* presets = dynamic_cast<PresetManager*>(inController.GetPresetManager());
        EXPECT_NE(presets, nullptr);
        return presets->GetPresetBrowserController();
    }
    // Turns the host's run loop until the background library update has been collected.
    bool Indexed(BaseController& inController, std::size_t inCount)
    {
        return mLoop.RunUntil(
            [&] {
                PresetBrowserController& browser = Browser(inController);
                return !browser.IsUpdatePending() && browser.GetResults().size() == inCount;
            },
            10s);
    }
    float Value(BaseController& inController, const std::string& inName)
    {
        return inController.GetParamFloatValue(static_cast<int32_t>(IdOf(inController, inName)));
    }
    std::string DisplayText() const { return mDisplay.LastDataText(); }

    std::string mProduct;
    int32_t mRow = 0;
    std::string mRoot;
    std::string mStartup;
    HeadlessRunLoop mLoop;
    std::unique_ptr<RunLoopHostApplication> mLoopHost =
        std::make_unique<RunLoopHostApplication>(mLoop);
    std::shared_ptr<Meridane::WrapperLib::PluginMessageThread> mThread =
        std::make_shared<Meridane::WrapperLib::PluginMessageThread>();
    std::shared_ptr<RecordingMidiOutputDevices> mDevices =
        std::make_shared<RecordingMidiOutputDevices>(std::vector<std::string>{"Alpha Out"});
    RecordingListener mDisplay;
    std::vector<Steinberg::IPtr<BaseController>> mControllers;
};

}  // namespace

TEST_F(ControllerWiringTest, TheBrowserTicksOnTheHostsRunLoopAndABrowsedPresetLoadsAfterASecond)
{
    // Timer 0 polls every 200 ms instead of 5 s once the update is collected.
    ScopedEnv testMode("TARNIX_TEST_MODE", "1");
    ScopedEnv period("TARNIX_BROWSER_COUNTER_POLL_MS", "200");
    WriteUserPreset("Alpha", 0.1f);
    WriteUserPreset("Bravo", 0.2f);
    WriteUserPreset("Charlie", 0.3f);
    BaseController& controller = Start();
    // The update runs in the background and is collected by timer 0, without help.
    ASSERT_TRUE(Indexed(controller, 3));

    // A hardware step: the browsed preset (the second by name) loads one second later.
    const auto started = std::chrono::steady_clock::now();
    controller.SetParamFromX(5, IdOf(controller, "Select Preset Timeout"), Float(65.0f / 127.0f));
    EXPECT_NE(Value(controller, "Attack"), 0.2f);
    ASSERT_TRUE(mLoop.RunUntil([&] { return Value(controller, "Attack") == 0.2f; }, 3s));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
    EXPECT_EQ(Browser(controller).GetModel().GetCurrentPreset().name, "Bravo");
    // The host was told, so the processor follows.
    const std::string perform = "perform " + std::to_string(IdOf(controller, "Attack")) + " 0.2";
    EXPECT_NE(std::find(mHandler.mCalls.begin(), mHandler.mCalls.end(), perform),
              mHandler.mCalls.end());

    // A state asks the browser for a refresh, which its next tick serves.
    PresetData state;
    controller.setStateFromPresetData(state, true);
    EXPECT_TRUE(Browser(controller).IsRefreshNeeded());
    EXPECT_TRUE(mLoop.RunUntil([&] { return !Browser(controller).IsRefreshNeeded(); }, 2s));
}

TEST_F(ControllerWiringTest, BrowsingFiltersShowsTheColumnThenTheEntryOnTheHardwareDisplay)
{
    WriteUserPreset("Alpha", 0.1f, "Bass");
    WriteUserPreset("Bravo", 0.2f, "Lead");
    BaseController& controller = Start();
    ASSERT_TRUE(Indexed(controller, 2));
    Meridane::JuceMeridaneLib::PresetFilterListModel types{{"Type", "Types", "type", "", ""}};
    PresetBrowserController& browser = Browser(controller);
    browser.SetTypesList(&types);
    browser.ReloadFilterLists();
    controller.AddParamListener(IdOf(controller, "Hardware Display"), &mDisplay);

    controller.SetParamFromX(5, IdOf(controller, "Browse Filter"), Float(0.52f));
    EXPECT_EQ(DisplayText(), "Type:\nBass");
    controller.SetParamFromX(5, IdOf(controller, "Browse Filter"), Float(0.52f));
    EXPECT_EQ(DisplayText(), "Type:\nLead");
    mDisplay.mChanges.clear();
    controller.SetParamFromX(5, IdOf(controller, "Validate Filter"), Float(1.0f));
    EXPECT_EQ(DisplayText(), "Type:\nLead");
    controller.RemoveParamListener(IdOf(controller, "Hardware Display"), &mDisplay);
    browser.SetEditorOpen(false);
}

TEST_F(ControllerWiringTest, ASecondInstanceSeesTheFirstOnesFavouriteWithinThePollingPeriod)
{
    ScopedEnv testMode("TARNIX_TEST_MODE", "1");
    ScopedEnv period("TARNIX_BROWSER_COUNTER_POLL_MS", "200");
    WriteUserPreset("Alpha", 0.1f);
    WriteUserPreset("Bravo", 0.2f);
    BaseController& first = Start();
    ASSERT_TRUE(Indexed(first, 2));
    BaseController& second = Start();
    ASSERT_TRUE(Indexed(second, 2));
    EXPECT_EQ(Browser(second).GetTimers().GetTimerInterval(PresetBrowserController::kUpdateTimer),
              200);

    const Meridane::JuceMeridaneLib::PresetResultEntry entry = Browser(first).GetResults()[0];
    ASSERT_TRUE(Browser(first).SetFavorite({entry.presetKey}, true));
    EXPECT_TRUE(mLoop.RunUntil(
        [&] {
            for (const auto& result : Browser(second).GetResults())
                if (result.presetKey == entry.presetKey)
                    return result.id.favorite;
            return false;
        },
        2s));

    // A preset file added while both run is indexed by the next instance's update, and the
    // running ones list it within the polling period.
    WriteUserPreset("Charlie", 0.3f);
    Start();
    EXPECT_TRUE(mLoop.RunUntil([&] { return Browser(first).GetResults().size() == 3; }, 3s));
}

TEST_F(ControllerWiringTest, TheStartupPresetIsAppliedAsAStateWithItsSavedInStateValues)
{
    // "Drive" is kept in states but not in presets: the state road applies it, the preset
    // road would not.
    std::ifstream in(mResources + "/" + mProduct + ".xml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t drive = text.find("name=\"Drive\"");
    ASSERT_NE(drive, std::string::npos);
    text.insert(drive, "savedinpreset=\"0\" ");
    mProduct = "WiredStart";
    WriteResource(mProduct + ".xml", text);
    WriteResource(mProduct + "_gui.xml", "<rootnode/>");
    WriteUserPreset("Start", 0.7f);
    mStartup = Meridane::JuceMeridaneLib::GetInstrumentFullName(static_cast<uint32_t>(mRow)) +
               "/User/Mine/Start";
    BaseController& controller = Start();
    EXPECT_FLOAT_EQ(Value(controller, "Attack"), 0.7f);
    EXPECT_FLOAT_EQ(Value(controller, "Drive"), 0.7f);
    auto* presets = dynamic_cast<PresetManager*>(controller.GetPresetManager());
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->GetCurrentPreset().id.name, "Start");
    EXPECT_FALSE(presets->IsPresetModified());
    EXPECT_FALSE(controller.IsStateLoading());
    EXPECT_TRUE(Browser(controller).IsPlaylistMode());

    // A state the host restores is no playlist entry: the browser shows its search again.
    Steinberg::MemoryStream saved;
    ASSERT_EQ(controller.getState(&saved), Steinberg::kResultOk);
    saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(controller.setState(&saved), Steinberg::kResultOk);
    EXPECT_FALSE(Browser(controller).IsPlaylistMode());
}

TEST_F(ControllerWiringTest, TheSelectedHardwareControllerReceivesItsDescriptionsBytes)
{
    std::filesystem::create_directories(mResources + "/controllers");
    WriteResource("controllers/controllers.prefmidi.xml",
                  "<rootnode>\n  <defaultcontroller name=\"None\"/>\n"
                  "  <controller name=\"Alpha\" midiname=\"Alpha Out\">\n"
                  "    <actions type=\"set_value\" version=\"1\"><param param=\"Attack\" "
                  "itemid=\"5\"/></actions>\n  </controller>\n</rootnode>\n");
    BaseController& controller = Start();
    // The connected controller is found and selected at start.
    EXPECT_EQ(Value(controller, "MIDI Controller"), 0.5f);
    ASSERT_EQ(mDevices->Record().mEvents.size(), 1u);
    EXPECT_EQ(mDevices->Record().mEvents[0], "open Alpha Out");
    // Our stand-alone application is asked to listen to the controller's MIDI input.
    FakeStandaloneHost application;
    controller.SetStandaloneHost(&application);
    EXPECT_EQ(application.mRequests, std::vector<std::string>{"1 Alpha Out"});
    controller.ClearStandaloneHost();

    mDevices->Clear();
    controller.SetParamFromX(8, IdOf(controller, "Attack"), Float(0.5f));
    ASSERT_EQ(mDevices->Record().mSent.size(), 1u);
    EXPECT_EQ(mDevices->Record().mSent[0],
              Hex(Meridane::JuceMeridaneLib::ExpMidiMessage32::MakeSetValue(5, 64)));
    // The host's own automation is not echoed to the hardware.
    controller.SetParamFromX(0, IdOf(controller, "Attack"), Float(0.6f));
    EXPECT_EQ(mDevices->Record().mSent.size(), 1u);

    // Choosing "None" closes the port: nothing more is sent.
    controller.SetParamFromX(8, IdOf(controller, "MIDI Controller"), Float(0.0f));
    controller.SetParamFromX(8, IdOf(controller, "Attack"), Float(0.9f));
    EXPECT_EQ(mDevices->Record().mSent.size(), 1u);
}

TEST_F(ControllerWiringTest, TheLookAndFeelLivesFromTheFirstEditorToTheLastControllerInAnyOrder)
{
    using Meridane::JuceMeridaneLib::ALookAndFeel;
    using Meridane::JuceMeridaneLib::MeridaneImageManager;
    // The controllers install the one set of hooks themselves.
    Meridane::WrapperLib::JuceGuiUserList::SetHooks(nullptr, nullptr);
    for (const bool firstGoesFirst : {true, false})
    {
        SCOPED_TRACE(firstGoesFirst);
        BaseController& controller = Start();
        // Without an editor no look and feel is made (it reads the fonts) and JUCE keeps its own.
        EXPECT_FALSE(Meridane::CSingleton<ALookAndFeel>::HasInstance());
        controller.BuildMainGui();
        ASSERT_TRUE(Meridane::CSingleton<ALookAndFeel>::HasInstance());
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(),
                  static_cast<juce::LookAndFeel*>(
                      Meridane::CSingleton<ALookAndFeel>::GetInstance()));
        Meridane::CSingleton<MeridaneImageManager>::GetInstance();
        Start();
        auto first = mControllers[firstGoesFirst ? 0 : 1];
        auto last = mControllers[firstGoesFirst ? 1 : 0];
        mControllers.clear();
        Terminate(first);
        EXPECT_TRUE(Meridane::CSingleton<ALookAndFeel>::HasInstance());
        Terminate(last);
        EXPECT_FALSE(Meridane::CSingleton<ALookAndFeel>::HasInstance());
        EXPECT_FALSE(Meridane::CSingleton<MeridaneImageManager>::HasInstance());
        EXPECT_FALSE(Meridane::CSingleton<Meridane::JuceMeridaneLib::AColour>::HasInstance());
        EXPECT_FALSE(Meridane::CSingleton<Meridane::JuceMeridaneLib::AFont>::HasInstance());
        EXPECT_EQ(dynamic_cast<ALookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()),
                  nullptr);
    }
    Meridane::WrapperLib::JuceGuiUserList::SetHooks(nullptr, nullptr);
}
