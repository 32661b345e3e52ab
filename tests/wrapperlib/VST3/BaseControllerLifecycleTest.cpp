// The edit controller's life cycle: finding the descriptions, initialize and terminate, the
// preset database set-up, the process-wide UI-library list and log users shared by two
// instances, and a view that the host left behind.
#include "ControllerTestSupport.h"

#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/Editor/JuceGuiUserList.h"

#include <pluginterfaces/base/ustring.h>

using namespace TarnixTest;
using Meridane::FirstCtorLastDtor;
using Meridane::WrapperLib::JuceGuiUserList;

namespace {

// Follows a controller from construction through initialize and terminate to its release.
// Construction looks up the description files, initialize builds slot 0, the program list and, if
// the GUI description allows it, the preset browser, and terminate gives all of that back. Two
// things are counted across instances: log users from construction to destruction, and UI-library
// users from initialize to terminate. The tests write descriptions and presets into the fixture's
// folders before they make a controller, since it reads them on the way up.
class BaseControllerLifecycleTest : public ControllerTest
{
protected:
    // Sets these four log topics to debug for as long as the fixture lives, since several tests
    // recognise a step by the message it writes.
    ScopedLogConfig mLogLevels{"description debug\ngui debug\ninit debug\nexit debug\n"};
};

TEST_F(BaseControllerLifecycleTest, FindsBothDescriptionsByTheBaseNameAsSpelt)
{
    WriteResource("Fixture_gui.xml", "<rootnode/>");
    WriteResource("fixture.xml", "<rootnode/>");  // another spelling is another file
    auto controller = MakeController();
    // Both paths are known without initialize, so the search belongs to construction.
    EXPECT_EQ(controller->GetParamXmlPath(), mResources + "/Fixture.xml");
    EXPECT_EQ(controller->GetGuiXmlPath(), mResources + "/Fixture_gui.xml");
}

TEST_F(BaseControllerLifecycleTest, MissingDescriptionsAreReportedAndInitializeFails)
{
    // Must exist before the controller does, because the messages about missing files are written
    // while it is constructed.
    LogCapture log;
    auto controller = MakeController("Unknown");
    EXPECT_TRUE(log.Contains("[XML] File not found, unlock and exit."));
    EXPECT_TRUE(log.Contains("[LOG] ## filename = Unknown.xml"));
    EXPECT_TRUE(log.Contains("[LOG] ## filename_gui = Unknown_gui.xml"));
    EXPECT_TRUE(controller->GetParamXmlPath().empty());
    EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultFalse);
    // Terminate still succeeds after a failed initialize, so a caller can use the same clean-up in
    // both cases.
    EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
}

TEST_F(BaseControllerLifecycleTest, InitializeBuildsSlot0AndBecomesReady)
{
    LogCapture log;
    auto controller = MakeController();
    EXPECT_FALSE(controller->IsInitialized());
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);

    EXPECT_TRUE(controller->IsInitialized());
    EXPECT_TRUE(log.Contains("VST3 64 bits"));
    EXPECT_TRUE(log.Contains("Set Resources Folder to : " + mResources));
    EXPECT_TRUE(std::filesystem::is_directory(mFolder / "data/Meridane/wrapperlib_tests/tmp"));
    EXPECT_FALSE(std::filesystem::exists(mResources + "/tmp"));
    EXPECT_EQ(mPresets->mEngineLoadingResets, 1);
    EXPECT_EQ(mPreferences->mLoads, 1);
    // The root unit and the program list: a program for every step of the program change,
    // numbered while there is no playlist.
    EXPECT_EQ(controller->getUnitCount(), 1);
    EXPECT_EQ(controller->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo programs = {};
    ASSERT_EQ(controller->getProgramListInfo(0, programs), Steinberg::kResultOk);
    EXPECT_EQ(programs.programCount, 128);
    Steinberg::Vst::String128 name = {};
    // Programs are asked for from index 0 but named from one: index 0 is "1", index 127 is "128",
    // and index 128 is past the end.
    ASSERT_EQ(controller->getProgramName(0, 0, name), Steinberg::kResultOk);
    EXPECT_EQ(Steinberg::String(name), Steinberg::String("1"));
    ASSERT_EQ(controller->getProgramName(0, 127, name), Steinberg::kResultOk);
    EXPECT_EQ(Steinberg::String(name), Steinberg::String("128"));
    EXPECT_NE(controller->getProgramName(0, 128, name), Steinberg::kResultOk);
    // The controller listens to its well-known internal parameters.
    const ParamID midiController = IdOf(*controller, "MIDI Controller");
    EXPECT_EQ(controller->GetParamById(midiController)->GetListenerCount(), 1u);

    ASSERT_EQ(controller->terminate(), Steinberg::kResultOk);
    EXPECT_FALSE(controller->IsInitialized());
    // Terminate empties the registry and lets go of the preset manager, although the controller
    // object itself is still alive.
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->GetPresetManager(), nullptr);
    // The user's MIDI learn configurations are saved under the user's data folder, where the
    // processor reads them too; nothing goes beside the resources folder.
    EXPECT_TRUE(std::filesystem::exists(mFolder /
                                        "data/Meridane/wrapperlib_tests/tmp/plugin.prefmidi.xml"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "tmp/plugin.prefmidi.xml"));
}

TEST_F(BaseControllerLifecycleTest, SecondInitializeReplacesTheMessageListenerOnly)
{
    auto controller = MakeReadyController();
    // Taken as a starting point because the list belongs to the whole process; the checks look at
    // the difference and not at a fixed number.
    const std::size_t users = JuceGuiUserList::GetCount();
    EXPECT_NE(controller->initialize(nullptr), Steinberg::kResultOk);  // the SDK refuses
    EXPECT_EQ(JuceGuiUserList::GetCount(), users);
    // Changes still arrive through the new listener.
    RecordingListener listener;
    const ParamID drive = IdOf(*controller, "Drive");
    controller->AddParamListener(drive, &listener);
    controller->SetVstValue(static_cast<int32_t>(drive), 0.75f, 2);
    // Exactly one change. Two would mean that the replaced listener still delivers next to the new
    // one.
    ASSERT_EQ(listener.mChanges.size(), 1u);
    controller->RemoveParamListener(drive, &listener);
    Terminate(controller);
    // One terminate gives back one user although initialize was called twice, because the refused
    // call did not add any.
    EXPECT_EQ(JuceGuiUserList::GetCount(), users - 1);
}

TEST_F(BaseControllerLifecycleTest, PresetDatabaseFollowsTheGuiDescription)
{
    struct Case
    {
        const char* mGui;  // null: no GUI description
        std::vector<std::string> mInstruments;
        std::string mMulti;
        bool mCreated;
    };
    // The instrument list is split at its commas. A readable description without a database
    // element, or with one that names no instruments, falls back to Tarnix alone and still creates
    // the browser. One that cannot be read, or is not there, creates none.
    const Case cases[] = {
        {"<rootnode><database instruments=\"Tarnix,Ostral\" "
         "multi-instrument=\"Multi\"/></rootnode>",
         {"Tarnix", "Ostral"},
         "Multi",
         true},
        {"<rootnode><other/></rootnode>", {"Tarnix"}, "", true},
        {"<rootnode><database/></rootnode>", {"Tarnix"}, "", true},
        {"<rootnode><database", {}, "", false},  // unreadable
        {nullptr, {}, "", false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // Each row gets a product name of its own, Product1 to Product5, so the last row, which
        // has no GUI description, does not find one that an earlier row wrote.
        const std::string product = InstallProductAs("Product" + std::to_string(++n));
        if (c.mGui != nullptr)
            WriteResource(product + "_gui.xml", c.mGui);
        auto controller = MakeReadyController(product);
        EXPECT_EQ(mPresets->mHasBrowser, c.mCreated) << (c.mGui ? c.mGui : "none");
        if (c.mCreated)
        {
            EXPECT_EQ(mPresets->mDatabasePath, mFolder / "presets/db.db3");
            EXPECT_EQ(mPresets->mInstruments, c.mInstruments);
            EXPECT_EQ(mPresets->mMultiInstrument, c.mMulti);
        }
        Terminate(controller);
        // The controller is released before the lists are reset, so none is left using them when
        // they are emptied.
        controller = nullptr;
        ResetLists();  // the next product declares the same engine again
    }
}

TEST_F(BaseControllerLifecycleTest, TheShippedFactoryPresetsAreInstalledBeforeTheDatabaseOpens)
{
    Meridane::JuceMeridaneLib::PresetData preset;
    preset.id.name = "Init";
    preset.id.pack = "Start";
    preset.id.factory = true;
    preset.id.instrument = 3;
    // The path below the presets folder is the same in the resources and in the user's folder,
    // which is how the copy is found further down.
    const std::string shipped = mResources + "/presets/Tarnix V3/Factory/Start/Init";
    std::filesystem::create_directories(std::filesystem::path(shipped).parent_path());
    {
        // The inner block closes the stream, so the preset is completely on disk before a
        // controller goes looking for it.
        std::ofstream file(shipped, std::ios::binary);
        Meridane::JuceMeridaneLib::PresetData::SaveToStream(file, preset);
    }
    std::filesystem::create_directories(mFolder / "presets");
    const std::string installed = mFolder / "presets/Tarnix V3/Factory/Start/Init";
    bool installedFirst = false;
    // Looks for the file at the moment the browser is created. A check after MakeReadyController
    // would show that it was installed, but not that this came first.
    mOnCreateBrowser = [&] { installedFirst = std::filesystem::is_regular_file(installed); };
    // Without a database in the GUI description no browser would be created, and the hook above
    // would not run.
    WriteResource(std::string(kFixtureProduct) + "_gui.xml", "<rootnode><database/></rootnode>");
    auto controller = MakeReadyController();
    EXPECT_TRUE(mPresets->mHasBrowser);
    EXPECT_TRUE(installedFirst);
    Terminate(controller);
}

TEST_F(BaseControllerLifecycleTest, TwoInstancesShareTheUiListAndTheLog)
{
    int firstUsers = 0;
    int lastUsers = 0;
    // The hooks count the first user coming and the last one leaving, so with two instances that
    // overlap each must fire exactly once.
    JuceGuiUserList::SetHooks([&] { ++firstUsers; }, [&] { ++lastUsers; });
    const int logUsers = FirstCtorLastDtor::GetId();
    {
        LogCapture log;
        auto first = MakeController();
        auto second = MakeController();
        // Two more log users before any initialize: an instance counts from its construction. The
        // UI list grows only with initialize.
        EXPECT_EQ(FirstCtorLastDtor::GetId(), logUsers + 2);

        ASSERT_EQ(first->initialize(nullptr), Steinberg::kResultOk);
        EXPECT_TRUE(log.Contains("JUCE INITIALIZE GUI"));
        ASSERT_EQ(second->initialize(nullptr), Steinberg::kResultOk);
        EXPECT_TRUE(log.Contains("JUCE already initialized, 1 running."));
        EXPECT_EQ(firstUsers, 1);

        EXPECT_EQ(first->terminate(), Steinberg::kResultOk);
        EXPECT_TRUE(log.Contains("JUCE shutdowned asked, still 1 running."));
        EXPECT_EQ(lastUsers, 0);
        // Drops the last reference and so destroys the instance. Terminate alone would leave its
        // log user counted.
        first = nullptr;
        EXPECT_EQ(FirstCtorLastDtor::GetId(), logUsers + 1);

        // The first instance's destruction left the log working for the second.
        Meridane::CSingleton<Meridane::CLog>::GetInstance()->Log("exit", Meridane::CLog::kError,
                                                                 "second still logs");
        EXPECT_TRUE(log.Contains("second still logs"));

        EXPECT_EQ(second->terminate(), Steinberg::kResultOk);
        EXPECT_TRUE(log.Contains("JUCE SHUTDOWN GUI 0 instance"));
        EXPECT_EQ(lastUsers, 1);
        second = nullptr;
        EXPECT_EQ(FirstCtorLastDtor::GetId(), logUsers);
    }
    // The hooks refer to local counters, so they must be taken out before this body ends; a later
    // controller would otherwise write to variables that are gone.
    JuceGuiUserList::SetHooks(nullptr, nullptr);
}

TEST_F(BaseControllerLifecycleTest, TerminateReleasesAViewTheHostLeft)
{
    auto controller = MakeReadyController();
    // Starts with three references, as if the host had not released its view. One release would
    // not be enough, since the count has to reach 0.
    FakeView view(*controller, 3);
    controller->SetPlugView(&view);
    Terminate(controller);
    EXPECT_EQ(view.mReferences, 0u);
    EXPECT_EQ(controller->GetPlugView(), nullptr);
}

// The factory hands over one reference, and each successful queryInterface adds another. All three
// are released here, the one from createInstance last, because the object has to live while its
// interfaces are being asked for.
TEST_F(BaseControllerLifecycleTest, FactoryCreatesAnEditController)
{
    Steinberg::FUnknown* made = BaseController::createInstance(nullptr);
    ASSERT_NE(made, nullptr);
    Steinberg::Vst::IMidiMapping* mapping = nullptr;
    EXPECT_EQ(made->queryInterface(Steinberg::Vst::IMidiMapping::iid,
                                   reinterpret_cast<void**>(&mapping)),
              Steinberg::kResultOk);
    ASSERT_NE(mapping, nullptr);
    mapping->release();
    Steinberg::Vst::IUnitInfo* units = nullptr;
    EXPECT_EQ(made->queryInterface(Steinberg::Vst::IUnitInfo::iid,
                                   reinterpret_cast<void**>(&units)),
              Steinberg::kResultOk);
    ASSERT_NE(units, nullptr);
    units->release();
    made->release();
}

}  // namespace
