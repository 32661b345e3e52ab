// The controller's VST3 state with the plug-in's preset manager: the round trip through a
// memory stream (values and the modified mark), the handshake with a connected processor and
// its timeout, the AAX wrapper's first state, refused and empty states, the component state,
// the engine preload of the preset player, the start-up preset and the debug dumps.
#include "ControllerTestSupport.h"

#include "wrapperlib/LogCapture.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Presets/PresetParamWrapper.h"
#include "wrapperlib/Shared/UserDataFolder.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <atomic>
#include <sstream>
#include <thread>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::WrapperLib::PresetManager;
using namespace TarnixTest;

namespace {

// A host application with a name of the test's choosing.
class NamedHost : public Steinberg::Vst::HostApplication
{
public:
    explicit NamedHost(std::string inName) : mName(std::move(inName)) {}
    // Copies the name one char at a time into the host string and returns kResultOk whatever its
    // length. The cast widens each char without converting an encoding, so the names given here
    // must be plain ASCII.
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 outName) override
    {
        std::size_t i = 0;
        // A String128 holds 128 characters. The condition i + 1 < 128 ends the copy after index
        // 126, so a longer name is cut to 127 characters and the terminating zero still fits at
        // index 127 at most.
        for (; i < mName.size() && i + 1 < 128; ++i)
            outName[i] = static_cast<Steinberg::Vst::TChar>(mName[i]);
        outName[i] = 0;
        return Steinberg::kResultOk;
    }

private:
    std::string mName;
};

// Builds controllers with the real PresetManager and keeps them until the test ends. All connected
// controllers share the one mPeer, so a test clears mPeer.mReceived right before the step whose
// messages it wants to count. The helpers go through the same entry points a host or processor
// uses: getState, setState, setComponentState and notify.
class BaseControllerStateTest : public ControllerTest
{
protected:
    // A controller over the fixture product with the plug-in's own preset manager.
    Steinberg::IPtr<BaseController> Make(const std::string& inProduct = kFixtureProduct,
                                         bool inConnect = true,
                                         Steinberg::FUnknown* inHost = nullptr)
    {
        Meridane::WrapperLib::ControllerServices services = FakeServices();
        // The lambda captures the fixture, so the fixture has to outlive the use of the services.
        // Folder and start-up source are set before the manager is handed over, because the
        // controller may load its start-up preset while it is being made.
        services.mCreatePresetManager = [this](BaseController& ioController) {
            auto made = std::make_unique<PresetManager>(&ioController, &ioController);
            made->SetPresetFolder(mFolder / "presets");
            made->SetInitialPresetSource(mStartup);
            return std::unique_ptr<Meridane::WrapperLib::IControllerPresetManager>(std::move(made));
        };
        Steinberg::IPtr<BaseController> controller = NewController(services, inProduct);
        // Without a host of its own the test gets the fixture's mHost. The order is that of a real
        // host: initialize, then the component handler, then the connection to the processor.
        EXPECT_EQ(controller->initialize(inHost != nullptr ? inHost : mHost), Steinberg::kResultOk);
        controller->setComponentHandler(&mHandler);
        if (inConnect)
            controller->connect(&mPeer);
        // The test usually drops its own pointer before the fixture is destroyed. This second
        // reference keeps the controller alive until the destructor has terminated it.
        mControllers.push_back(controller);
        return controller;
    }
    // Terminating in the destructor body matters: the members are still alive here, while
    // afterwards mNamedHosts is destroyed before mControllers.
    ~BaseControllerStateTest() override
    {
        for (auto& controller : mControllers)
            Terminate(controller);
    }

    static std::string SaveState(BaseController& inController)
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(inController.getState(&stream), Steinberg::kResultOk);
        // Built from pointer and size, not as a C string, so a zero byte inside the state does not
        // cut it short. The bytes are copied because the stream's buffer goes away on return.
        return std::string(stream.getData(), static_cast<std::size_t>(stream.getSize()));
    }
    // Feeds the bytes to setState, or to setComponentState when inComponent is true, and passes on
    // the result so that refusals can be tested as well.
    static Steinberg::tresult LoadState(BaseController& inController, const std::string& inBytes,
                                        bool inComponent = false)
    {
        // The stream works directly on memory given to it and wants it writable, so it gets a
        // private copy. The copy is declared before the stream and therefore outlives it.
        std::string copy = inBytes;
        Steinberg::MemoryStream stream(copy.data(), static_cast<Steinberg::TSize>(copy.size()));
        return inComponent ? inController.setComponentState(&stream)
                           : inController.setState(&stream);
    }
    // Returns a copy of the parameter's raw bytes, so a later change in the controller does not
    // alter a result already taken. A size of 0 gives an empty vector.
    static std::vector<uint8_t> Bytes(BaseController& inController, ParamID inId)
    {
        int32_t size = 0;
        const void* data = nullptr;
        inController.GetInternalValue(static_cast<int32_t>(inId), size, data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    float Value(BaseController& inController, const std::string& inName)
    {
        return inController.GetParamFloatValue(static_cast<int32_t>(IdOf(inController, inName)));
    }
    // Plays the processor's part: packs the id and the float's raw bytes into a message and hands
    // it straight to notify. It bypasses mPeer, so what is sent this way does not appear in
    // SentTo.
    static Steinberg::tresult FromProcessor(BaseController& inController, ParamID inId,
                                            float inValue)
    {
        Steinberg::Vst::HostMessage message;
        EXPECT_TRUE(Meridane::WrapperLib::SetBinaryMessage(static_cast<int32_t>(inId), &inValue,
                                                           sizeof(inValue), &message, nullptr));
        return inController.notify(&message);
    }
    // The floats the processor received for that id.
    std::vector<float> SentTo(ParamID inId) const
    {
        // Keeps the order of arrival, so a whole handshake can be compared as one list. Messages
        // are filtered by id only, not by the controller that sent them.
        std::vector<float> values;
        for (const FakeProcessorPeer::Received& received : mPeer.mReceived)
            if (received.mId == inId)
                values.push_back(received.AsFloat());
        return values;
    }
    // A sound of the fixture: Gain, Local (internal float) and Curve (8 data bytes).
    void SetSound(BaseController& ioController, float inGain, float inLocal, uint8_t inCurve,
                  int32_t inSender)
    {
        // The sender decides about the modified mark: 0 stands for host automation and sets it, 2
        // leaves it alone. Tests that are not about the mark mostly use 2.
        ioController.SetParamFromX(inSender, IdOf(ioController, "Gain"), Float(inGain));
        ioController.SetParamFromX(inSender, IdOf(ioController, "Local"), Float(inLocal));
        ioController.SetParamFromX(inSender, IdOf(ioController, "Curve"),
                                   Data(std::vector<uint8_t>(8, inCurve)));
    }
    void ExpectSound(BaseController& inController, float inGain, float inLocal, uint8_t inCurve)
    {
        EXPECT_FLOAT_EQ(Value(inController, "Gain"), inGain);
        EXPECT_FLOAT_EQ(Value(inController, "Local"), inLocal);
        // Compares size and content together: inCurve 7 expects exactly eight bytes of value 7, so
        // a shortened or missing Curve fails too.
        EXPECT_EQ(Bytes(inController, IdOf(inController, "Curve")),
                  std::vector<uint8_t>(8, inCurve));
    }

    // The playlist's first entry, as the processor's start-up finds it too.
    class StartupSource : public Meridane::WrapperLib::IInitialPresetSource
    {
    public:
        // Reads mName at the time of the call, so a test can change the entry between two
        // controllers although both managers hold the same source.
        std::string InitPlaylistFile() override { return mName; }
        std::string mName;
    };

    std::vector<Steinberg::IPtr<BaseController>> mControllers;

    // Held through unique_ptr so that the hosts keep their addresses when the vector grows;
    // controllers have been given raw pointers to them.
    std::vector<std::unique_ptr<NamedHost>> mNamedHosts;
    std::shared_ptr<StartupSource> mStartup = std::make_shared<StartupSource>();
};

}  // namespace

TEST_F(BaseControllerStateTest, RoundTripRestoresTheValuesAndTheModifiedMark)
{
    // Host automation marks the preset modified, the controller's own changes do not.
    for (const int32_t sender : {0, 2})
    {
        // The first pass uses sender 0 and expects the mark, the second uses sender 2 and expects
        // none, so a restore that always sets or always clears the mark fails in one of them.
        const bool modified = sender == 0;
        Steinberg::IPtr<BaseController> first = Make();
        SetSound(*first, 0.8f, 0.375f, 7, sender);
        ASSERT_EQ(first->GetStatePresetManager().IsPresetModified(), modified);
        const std::string state = SaveState(*first);

        Steinberg::IPtr<BaseController> second = Make();
        // The second controller starts with the opposite mark. Without this the check after
        // loading could pass although the state never touched the mark.
        second->GetStatePresetManager().SetModified(!modified);
        ASSERT_EQ(LoadState(*second, state), Steinberg::kResultOk);
        ExpectSound(*second, 0.8f, 0.375f, 7);
        EXPECT_EQ(second->GetStatePresetManager().IsPresetModified(), modified) << sender;
        // Both controllers are connected and nothing confirms the handshake here, so this save
        // also shows that a controller still waiting for the processor writes its complete state.
        EXPECT_EQ(SaveState(*second), state) << "the restored instance saves the same state";
    }
}

TEST_F(BaseControllerStateTest, AStateGivenOnAnotherThreadIsAppliedOnTheMessageThread)
{
    // Left unconnected, like the second controller, so that only the change of thread is tested
    // and no handshake plays a part.
    Steinberg::IPtr<BaseController> first = Make(kFixtureProduct, false);
    SetSound(*first, 0.8f, 0.375f, 7, 0);
    // The preset is read, renamed and set again to give the state a recognisable identity. The
    // name and the mark are checked at the end along with the values.
    PresetData named = first->GetStatePresetManager().GetCurrentPreset();
    named.id.name = "Named";
    named.id.pack = "Pack";
    first->GetStatePresetManager().SetCurrentPreset(named);
    const std::string state = SaveState(*first);

    Steinberg::IPtr<BaseController> second = Make(kFixtureProduct, false);
    // The host's thread waits while the message thread applies the state: when setState
    // returns, the values are there.
    std::atomic<bool> applied{false};
    // Only EXPECT checks belong in this lambda. A failing ASSERT would return before applied is
    // set, and the loop below would never end.
    std::thread host([&] {
        EXPECT_EQ(LoadState(*second, state), Steinberg::kResultOk);
        ExpectSound(*second, 0.8f, 0.375f, 7);
        // Set last, after the values were read on this thread, so the message thread keeps
        // dispatching during the checks too.
        applied = true;
    });
    // This thread is the message thread, and setState on the other one waits for it. The argument
    // true makes the call return when the queue is empty, so the loop can look at applied again
    // instead of blocking.
    while (!applied)
        juce::dispatchNextMessageOnSystemQueue(true);
    // Joining before the loop would be a deadlock: this thread would wait for the host thread,
    // which waits for messages dispatched here.
    host.join();
    // Handles whatever is still queued, so the checks below also catch a late message that would
    // overwrite the restored values.
    RunMessageLoopUntilIdle();
    ExpectSound(*second, 0.8f, 0.375f, 7);
    EXPECT_EQ(second->GetStatePresetManager().GetCurrentPreset().id.name, "Named");
    EXPECT_TRUE(second->GetStatePresetManager().IsPresetModified());
}

TEST_F(BaseControllerStateTest, ValuesMissingFromAStateTakeTheirDefaults)
{
    Steinberg::IPtr<BaseController> controller = Make();
    // Moves all three parameters away from their defaults first; otherwise a load that did nothing
    // would pass.
    SetSound(*controller, 0.8f, 0.375f, 7, 2);
    PresetData empty;
    // The instrument has to be the current one, since a state of another instrument is refused.
    // Everything else in the preset stays empty.
    empty.id.instrument =
        static_cast<int32_t>(Meridane::JuceMeridaneLib::GetCurrentInstrumentIndex());
    std::ostringstream text;
    PresetData::SaveToStream(text, empty);
    ASSERT_EQ(LoadState(*controller, text.str()), Steinberg::kResultOk);
    // These are the fixture's defaults: Gain 0.5, Local 0 and a Curve of eight zero bytes.
    ExpectSound(*controller, 0.5f, 0.0f, 0);
}

TEST_F(BaseControllerStateTest, HandshakeWithTheProcessorAndItsTimeout)
{
    Steinberg::IPtr<BaseController> source = Make();
    SetSound(*source, 0.8f, 0.375f, 7, 2);
    const std::string state = SaveState(*source);

    Steinberg::IPtr<BaseController> controller = Make();
    const ParamID sync = IdOf(*controller, "StateSynchronisation");
    // Drops what making and connecting the controllers, and the source's SetSound, may have sent
    // to the shared peer, so the count below covers the load alone.
    mPeer.mReceived.clear();
    ASSERT_EQ(LoadState(*controller, state), Steinberg::kResultOk);
    ExpectSound(*controller, 0.8f, 0.375f, 7);
    // Only the announcement reaches the processor; its own values are not taken meanwhile.
    ASSERT_EQ(mPeer.mReceived.size(), 1u);
    EXPECT_EQ(SentTo(sync), (std::vector<float>{0.1f}));
    EXPECT_TRUE(controller->IsStateLoading());
    EXPECT_EQ(controller->GetSyncStatus(), 2);
    // While the state is loading this 0.875 is dropped and Local keeps the 0.375 from the state.
    // The same message is taken further down, once the handshake is over.
    FromProcessor(*controller, IdOf(*controller, "Local"), 0.875f);
    EXPECT_FLOAT_EQ(Value(*controller, "Local"), 0.375f);

    // The processor confirms: the controller answers 0.2 and takes values again.
    FromProcessor(*controller, sync, 0.4f);
    EXPECT_EQ(SentTo(sync), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_FALSE(controller->IsStateLoading());
    EXPECT_EQ(controller->GetSyncStatus(), 5);
    FromProcessor(*controller, IdOf(*controller, "Local"), 0.875f);
    EXPECT_FLOAT_EQ(Value(*controller, "Local"), 0.875f);

    // A processor that never answers does not keep the controller deaf for ever.
    ASSERT_EQ(LoadState(*controller, state), Steinberg::kResultOk);
    // Right after the load the default timeout has not run out, so the check returns false and
    // leaves the loading state as it is.
    EXPECT_FALSE(controller->CheckStateSyncTimeout());
    EXPECT_TRUE(controller->IsStateLoading());
    // With a timeout of 0 the wait counts as over at once, which spares the test a real delay. The
    // check then returns true and ends the loading state itself.
    controller->SetStateSyncTimeout(std::chrono::milliseconds(0));
    EXPECT_TRUE(controller->CheckStateSyncTimeout());
    EXPECT_FALSE(controller->IsStateLoading());

    // Without a connected processor nobody could answer: nothing is announced.
    Steinberg::IPtr<BaseController> alone = Make(kFixtureProduct, false);
    mPeer.mReceived.clear();
    ASSERT_EQ(LoadState(*alone, state), Steinberg::kResultOk);
    ExpectSound(*alone, 0.8f, 0.375f, 7);
    EXPECT_TRUE(mPeer.mReceived.empty());
    EXPECT_FALSE(alone->IsStateLoading());
}

TEST_F(BaseControllerStateTest, TheAaxWrappersFirstStateIsIgnored)
{
    Steinberg::IPtr<BaseController> source = Make();
    SetSound(*source, 0.8f, 0.375f, 7, 2);
    const std::string state = SaveState(*source);

    // The second name is the counter-check: the same two loads with an ordinary host must take
    // effect the first time.
    for (const std::string host : {"Meridane AAX Wrapper", "Another Host"})
    {
        // The SDK's host application counts no references: the fixture owns it, beyond the
        // controller's terminate.
        mNamedHosts.push_back(std::make_unique<NamedHost>(host));
        Steinberg::IPtr<BaseController> controller =
            Make(kFixtureProduct, true, mNamedHosts.back().get());
        const ParamID sync = IdOf(*controller, "StateSynchronisation");
        mPeer.mReceived.clear();
        // The ignored state is still answered with kResultOk, so the host cannot tell from the
        // result. Only the default Gain of 0.5 and the missing announcement show it.
        ASSERT_EQ(LoadState(*controller, state), Steinberg::kResultOk);
        const bool ignored = host == "Meridane AAX Wrapper";
        EXPECT_FLOAT_EQ(Value(*controller, "Gain"), ignored ? 0.5f : 0.8f) << host;
        EXPECT_EQ(SentTo(sync).size(), ignored ? 0u : 1u) << host;
        // The second state is applied under both hosts. The ordinary host's controller has
        // announced twice by then, which is why only the last value is compared.
        ASSERT_EQ(LoadState(*controller, state), Steinberg::kResultOk);
        ExpectSound(*controller, 0.8f, 0.375f, 7);
        EXPECT_EQ(SentTo(sync).back(), 0.1f);
    }
}

TEST_F(BaseControllerStateTest, DamagedStatesAreRefusedEmptyOnesAccepted)
{
    Steinberg::IPtr<BaseController> controller = Make(kFixtureProduct, false);
    SetSound(*controller, 0.8f, 0.375f, 7, 2);
    const std::string good = SaveState(*controller);
    // The controller now differs from the saved state in all three values, so a refused state that
    // was applied even in part would show up.
    SetSound(*controller, 0.25f, 0.125f, 3, 2);

    PresetData other;
    std::istringstream goodText(good);
    PresetData::LoadFromStream(other, goodText);
    // Everything but the instrument comes from the good state, so this archive reads correctly and
    // is refused for its instrument alone.
    other.id.instrument = 5;
    std::ostringstream otherText;
    PresetData::SaveToStream(otherText, other);

    // Three kinds of refusal: an archive cut in half, text that is no archive, and a readable one
    // for another instrument. Each goes through setState and setComponentState and must leave the
    // values untouched.
    for (const std::string& bytes :
         {good.substr(0, good.size() / 2), std::string("not a preset archive\n"), otherText.str()})
    {
        EXPECT_EQ(LoadState(*controller, bytes), Steinberg::kResultFalse);
        EXPECT_EQ(LoadState(*controller, bytes, true), Steinberg::kResultFalse);
        ExpectSound(*controller, 0.25f, 0.125f, 3);
    }
    // A missing stream is not an error: the result is kResultOk and the current sound stays.
    EXPECT_EQ(controller->setState(nullptr), Steinberg::kResultOk);
    EXPECT_EQ(LoadState(*controller, ""), Steinberg::kResultOk);
    ExpectSound(*controller, 0.25f, 0.125f, 3);
}

TEST_F(BaseControllerStateTest, TheComponentStateShowsTheProcessorsValues)
{
    Steinberg::IPtr<BaseController> source = Make();
    SetSound(*source, 0.8f, 0.375f, 7, 2);
    const std::string state = SaveState(*source);

    // With the handshake only the values the processor holds are taken ("Local" stays with
    // the controller), and nothing is sent back.
    Steinberg::IPtr<BaseController> connected = Make();
    // 0.25 differs both from the state's 0.375 and from the default 0, so the check below can tell
    // a kept value from a loaded or a reset one. The peer is cleared afterwards because this
    // change may send something itself.
    connected->SetParamFromX(2, IdOf(*connected, "Local"), Float(0.25f));
    mPeer.mReceived.clear();
    EXPECT_EQ(LoadState(*connected, state, true), Steinberg::kResultOk);
    ExpectSound(*connected, 0.8f, 0.25f, 7);
    EXPECT_TRUE(mPeer.mReceived.empty());
    EXPECT_FALSE(connected->IsStateLoading());

    // Without a processor there is no handshake to bring the remaining values later, so Local is
    // taken from the component state as well.
    Steinberg::IPtr<BaseController> alone = Make(kFixtureProduct, false);
    EXPECT_EQ(LoadState(*alone, state, true), Steinberg::kResultOk);
    ExpectSound(*alone, 0.8f, 0.375f, 7);
    EXPECT_FALSE(alone->IsStateLoading());
}

TEST_F(BaseControllerStateTest, PreloadWaitsForTheEngineThenLetsThePresetThrough)
{
    // The preload needs parameters the plain fixture product lacks, so a product with these four
    // added is installed before the controller is made.
    const std::string product = InstallProductWith(
        "Preloading", "",
        R"(    <param paramid="14" name="PresetLoading" processor_instance="Engine" processor_paramname="DONT_TRANSMIT_TO_ENGINE" defaultvalnorm="0" notsetmodified="1"/>
    <param paramid="15" name="BuildNumber" processor_instance="Engine" processor_paramname="DONT_TRANSMIT_TO_ENGINE" defaultvalnorm="0" notsetmodified="1"/>
    <param paramid="16" name="PresetMode" processor_instance="Engine" processor_paramname="DONT_TRANSMIT_TO_ENGINE" defaultvalnorm="0" notsetmodified="1"/>
    <param paramid="17" name="EngineLoading" processor_instance="Engine" processor_paramname="DONT_TRANSMIT_TO_ENGINE" defaultvalnorm="0" notsetmodified="1"/>
)");
    Steinberg::IPtr<BaseController> controller = Make(product);
    PresetManager& presets = controller->GetStatePresetManager();
    const ParamID engineLoading = IdOf(*controller, "EngineLoading");
    const ParamID presetLoading = IdOf(*controller, "PresetLoading");

    PresetData player;
    player.id.name = "Duo";
    player.id.pack = "Pack";
    player.id.instrument = static_cast<int32_t>(Meridane::JuceMeridaneLib::kPresetPlayerInstrument);
    PresetData single = player;
    single.id.instrument = static_cast<int32_t>(Meridane::JuceMeridaneLib::kTarnixInstrument);
    // For any instrument other than the preset player the answer is true at once, and the caller
    // can go on with the preset.
    EXPECT_TRUE(presets.CheckPreloadDone(single, 0)) << "only the preset player preloads";

    mPeer.mReceived.clear();
    // CheckPreloadDone is meant to be asked repeatedly. The first call for a player preset starts
    // the preload by sending EngineLoading 2 and returns false; later calls return false until the
    // engine has reported 0.
    EXPECT_FALSE(presets.CheckPreloadDone(player, 0));
    EXPECT_EQ(SentTo(engineLoading), (std::vector<float>{2.0f}));
    EXPECT_TRUE(presets.IsPreloadPending());
    EXPECT_TRUE(presets.IsPresetLoading());
    EXPECT_FALSE(presets.CheckPreloadDone(player, 0)) << "the engine is still loading";
    // The engine is done: the processor reports EngineLoading 0.
    FromProcessor(*controller, engineLoading, 0.0f);
    EXPECT_TRUE(presets.CheckPreloadDone(player, 0));
    EXPECT_FALSE(presets.IsPreloadPending());

    // The loading bracket reaches the processor; the reset puts EngineLoading back at 0.
    mPeer.mReceived.clear();
    presets.SetPresetLoading(true, 0);
    presets.SetPresetLoading(false, 0);
    EXPECT_EQ(SentTo(presetLoading), (std::vector<float>{1.0f, 0.0f}));
    presets.ResetEngineLoading();
    EXPECT_FLOAT_EQ(Value(*controller, "EngineLoading"), 0.0f);
}

TEST_F(BaseControllerStateTest, TheControllerStartsWithThePlaylistsFirstPreset)
{
    PresetData startup;
    startup.id.name = "Opening";
    startup.id.pack = "Factory Pack";
    startup.id.instrument =
        static_cast<int32_t>(Meridane::JuceMeridaneLib::GetCurrentInstrumentIndex());
    // Float parameters are stored by name with their value, data parameters as a string of raw
    // bytes: eight times 0x07 is the Curve that ExpectSound looks for.
    startup.values = {{"Gain", 0.8f}, {"Local", 0.375f}};
    startup.dataParams = {{"Curve", std::string(8, '\x07')}};
    const std::string relative = "Fixture/Factory/Factory Pack/Opening";
    // The file goes below the folder given to SetPresetFolder in Make, while the playlist entry is
    // relative to that folder.
    ASSERT_TRUE(PresetData::WritePresetFile(mFolder / ("presets/" + relative), startup));
    // Must be set before Make, because the start-up preset is already loaded when Make returns.
    mStartup->mName = relative;

    Steinberg::IPtr<BaseController> controller = Make();
    ExpectSound(*controller, 0.8f, 0.375f, 7);
    PresetManager& presets = controller->GetStatePresetManager();
    EXPECT_EQ(presets.GetCurrentPreset().id.name, "Opening");
    // Loading the start-up preset counts neither as a change by the user nor as a load still in
    // progress.
    EXPECT_FALSE(presets.IsPresetModified());
    EXPECT_FALSE(presets.IsPresetLoading());

    // A playlist entry without a file leaves the defaults.
    mStartup->mName = "Fixture/Factory/Factory Pack/Gone";
    Steinberg::IPtr<BaseController> without = Make();
    ExpectSound(*without, 0.5f, 0.0f, 0);
}

TEST_F(BaseControllerStateTest, StatesAreDumpedOnlyWhenTheStateCategoryDebugs)
{
    Steinberg::IPtr<BaseController> controller = Make(kFixtureProduct, false);
    const std::string folder = Meridane::WrapperLib::GetUserDataFolder();
    // Stops the test here, as an empty folder name would turn the paths below into files at the
    // root of the file system.
    ASSERT_FALSE(folder.empty());
    // Saved before the log configuration is changed, so it supplies the bytes for the loads and at
    // the same time shows that no dump is written by default.
    const std::string state = SaveState(*controller);
    EXPECT_FALSE(std::filesystem::exists(folder + "/debug_getStateController.bin"));
    // Switches on debug output for the state category until the end of the test, so the calls that
    // should write dumps have to follow it.
    ScopedLogConfig config("state debug\n");
    SaveState(*controller);
    LoadState(*controller, state);
    LoadState(*controller, state);
    LoadState(*controller, state, true);
    // Only the existence of the files is checked, not their content: one for getState, two
    // numbered ones for setState and one for the component state.
    for (const char* name :
         {"debug_getStateController.bin", "debug_setStateController1.bin",
          "debug_setStateController2.bin", "debug_setComponentStateController.bin"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
}
