#pragma once
// Shared pieces of the edit controller tests: fakes of the controller's collaborators and of
// its VST3 peers (component handler, processor connection, stand-alone application, view), and
// a fixture that lays out a resources folder with a product description and builds
// controllers over it.
//
// The test's thread is JUCE's message thread and the controllers' (JuceTestMessageThread): the
// fixture starts JUCE's message manager on it and keeps it for the whole test, so changes made
// by the test are applied at once and changes posted from other threads wait for
// RunMessageLoopUntilIdle.

#include "basictools/LogTestSupport.h"
#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Controller/ControllerServices.h"
#include "wrapperlib/Controller/IControllerView.h"
#include "wrapperlib/Exchange/ParamMessage.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/IParamListener.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"

#include "JuceTestMessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// JUCE's own step of its message loop (Linux): delivers what is pending, false when nothing is.
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace TarnixTest {

using Meridane::WrapperLib::BaseController;
using Meridane::WrapperLib::ParamID;
using Meridane::WrapperLib::ParamValue;

// FUnknown for objects the test keeps on the stack: no reference counting.
#define TARNIX_TEST_FUNKNOWN(Interface)                                                      \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid, void** outObj) \
        override                                                                             \
    {                                                                                        \
        if (Steinberg::FUnknownPrivate::iidEqual(inIid, Interface::iid) ||                   \
            Steinberg::FUnknownPrivate::iidEqual(inIid, Steinberg::FUnknown::iid))           \
        {                                                                                    \
            *outObj = this;                                                                  \
            return Steinberg::kResultOk;                                                     \
        }                                                                                    \
        *outObj = nullptr;                                                                   \
        return Steinberg::kNoInterface;                                                      \
    }                                                                                        \
    Steinberg::uint32 PLUGIN_API addRef() override                                           \
    {                                                                                        \
        return 1;                                                                            \
    }                                                                                        \
    Steinberg::uint32 PLUGIN_API release() override                                          \
    {                                                                                        \
        return 1;                                                                            \
    }

// Records the host calls of the controller, as "begin 3", "perform 3 0.25", "end 3",
// "restart 16".
class FakeComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID inId) override
    {
        mCalls.push_back("begin " + std::to_string(inId));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID inId,
                                              Steinberg::Vst::ParamValue inValue) override
    {
        char value[32];
        std::snprintf(value, sizeof(value), "%g", inValue);
        mCalls.push_back("perform " + std::to_string(inId) + " " + value);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID inId) override
    {
        mCalls.push_back("end " + std::to_string(inId));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 inFlags) override
    {
        mCalls.push_back("restart " + std::to_string(inFlags));
        return Steinberg::kResultOk;
    }
    TARNIX_TEST_FUNKNOWN(Steinberg::Vst::IComponentHandler)

    std::vector<std::string> mCalls;
};

// The processor's end of the connection: decodes every parameter message it receives.
class FakeProcessorPeer : public Steinberg::Vst::IConnectionPoint
{
public:
    struct Received
    {
        uint32_t mId = 0;
        std::vector<uint8_t> mBytes;
        float AsFloat() const
        {
            float value = 0.0f;
            if (mBytes.size() >= sizeof(value))
                std::memcpy(&value, mBytes.data(), sizeof(value));
            return value;
        }
    };

    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* inMessage) override
    {
        Received received;
        const void* data = nullptr;
        uint64_t size = 0;
        if (mRefuse || !Meridane::WrapperLib::GetBinaryMessage(inMessage, received.mId, data, size))
            return Steinberg::kResultFalse;
        const auto* bytes = static_cast<const uint8_t*>(data);
        received.mBytes.assign(bytes, bytes + size);
        mReceived.push_back(received);
        return Steinberg::kResultOk;
    }
    TARNIX_TEST_FUNKNOWN(Steinberg::Vst::IConnectionPoint)

    std::vector<Received> mReceived;
    // A processor that refuses every message.
    bool mRefuse = false;
};

// Remembers every change it is told of, with the thread it was told on.
class RecordingListener : public Meridane::WrapperLib::IParamListener
{
public:
    struct Change
    {
        ParamID mId = 0;
        ParamValue mValue;
        int mSender = 0;
        std::thread::id mThread;
    };
    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override
    {
        mChanges.push_back({inId, inValue != nullptr ? *inValue : ParamValue(), inSender,
                            std::this_thread::get_id()});
        if (mOnChange)
            mOnChange(mChanges.back());
    }
    // The last change's data as text (a hardware display's); empty without changes.
    std::string LastDataText() const
    {
        if (mChanges.empty())
            return std::string();
        const void* data = nullptr;
        int32_t size = 0;
        mChanges.back().mValue.GetData(data, size);
        return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }

    std::vector<Change> mChanges;
    std::function<void(const Change&)> mOnChange;
};

class FakePresetManager : public Meridane::WrapperLib::IControllerPresetManager
{
public:
    std::string GetPresetsRootFolder() override { return mRoot; }
    void CreatePresetBrowserController(const std::string& inDatabasePath,
                                       const std::vector<std::string>& inInstruments,
                                       const std::string& inMultiInstrument) override
    {
        if (mOnCreateBrowser)
            mOnCreateBrowser();
        mDatabasePath = inDatabasePath;
        mInstruments = inInstruments;
        mMultiInstrument = inMultiInstrument;
        mHasBrowser = true;
    }
    bool HasPresetBrowser() override { return mHasBrowser; }
    void SetBrowserRefreshNeeded(bool inNeeded) override { mRefreshNeeded = inNeeded; }
    void SetBrowserEditorClosed(int inClosed) override { mEditorClosed.push_back(inClosed); }
    // The browser's playlist has mResultCount entries; each program change is recorded.
    ProgramSelection SelectBrowserProgram(int32_t inIndex) override
    {
        mAskedPrograms.push_back(inIndex);
        if (mThrowOnProgram)
            throw std::out_of_range("invalid vector<T> subscript");
        if (mResultCount == 0)
            return ProgramSelection::kNoList;
        if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mResultCount)
            return ProgramSelection::kPastList;
        mSelectedPrograms.push_back(inIndex);
        return ProgramSelection::kSelected;
    }
    bool IsPresetLoading() override { return mLoading; }
    void SetPresetModified(ParamID inId, int32_t) override { mModified.push_back(inId); }
    bool IsPreloadPending() override { return mPreloadPending; }
    void ResetEngineLoading() override { ++mEngineLoadingResets; }
    void RemoveSlot(uint32_t inSlot) override { mRemovedSlots.push_back(inSlot); }

    // The browser, as hardware controls drive it: each call is recorded as a line ("column 3",
    // "browse later 1", "browse -1", "offset 1", "apply", "current", "multi 1", "clear").
    void SetCurrentFilterColumn(int32_t inIndex) override { Record("column", inIndex); }
    void BrowsePresetDelayed(int32_t inStep) override { Record("browse later", inStep); }
    std::string BrowsePreset(int32_t inStep) override
    {
        Record("browse", inStep);
        return mBrowsedName;
    }
    BrowseEntry GetPresetAtOffset(int32_t inStep) override
    {
        Record("offset", inStep);
        return mEntry;
    }
    void ApplyBrowseSelection() override { mBrowseCalls.push_back("apply"); }
    BrowseEntry GetCurrentBrowseEntry() override
    {
        mBrowseCalls.push_back("current");
        return mEntry;
    }
    bool SelectMultiFilter(bool inOn) override
    {
        Record("multi", inOn ? 1 : 0);
        return mMultiFilterAccepted;
    }
    void ClearFilters() override { mBrowseCalls.push_back("clear"); }
    void Record(const std::string& inCall, int32_t inArgument)
    {
        mBrowseCalls.push_back(inCall + " " + std::to_string(inArgument));
    }

    std::string mRoot;
    // Called when the browser (and so the library database) is created.
    std::function<void()> mOnCreateBrowser;
    std::string mDatabasePath;
    std::vector<std::string> mInstruments;
    std::string mMultiInstrument;
    bool mHasBrowser = false;
    bool mRefreshNeeded = false;
    std::vector<int> mEditorClosed;
    std::size_t mResultCount = 0;
    bool mThrowOnProgram = false;
    std::vector<int32_t> mAskedPrograms;
    std::vector<int32_t> mSelectedPrograms;
    bool mLoading = false;
    std::vector<ParamID> mModified;
    bool mPreloadPending = false;
    int mEngineLoadingResets = 0;
    std::vector<uint32_t> mRemovedSlots;
    std::vector<std::string> mBrowseCalls;
    std::string mBrowsedName;
    BrowseEntry mEntry;
    bool mMultiFilterAccepted = true;
};

// Hardware controllers by name with their MIDI port names.
class FakeOutputMidi : public Meridane::WrapperLib::IControllerOutputMidi
{
public:
    struct Controller
    {
        std::string mName;
        std::string mMidiName;
    };
    void LoadMIDIControllers(const std::string&,
                             const Meridane::WrapperLib::InstrumentParamDesc&) override
    {
    }
    void Attach(Meridane::WrapperLib::IParamManager&) override { ++mAttached; }
    void Detach(Meridane::WrapperLib::IParamManager&) override { --mAttached; }
    std::string FindConnectedController() override { return mConnected; }
    bool SelectController(const std::string& inMidiName) override
    {
        for (const Controller& controller : mControllers)
            if (controller.mMidiName == inMidiName && controller.mName != mCurrent)
            {
                mCurrent = controller.mName;
                return true;
            }
        return false;
    }
    void SetCurrentController(const std::string& inName) override { mCurrent = inName; }
    std::string GetCurrentControllerName() override { return mCurrent; }
    std::string GetCurrentControllerMidiName() override
    {
        for (const Controller& controller : mControllers)
            if (controller.mName == mCurrent)
                return controller.mMidiName;
        return std::string();
    }

    std::vector<Controller> mControllers;
    std::string mCurrent;
    std::string mConnected;
    int mAttached = 0;
};

class FakePreferences : public Meridane::WrapperLib::IControllerPreferences
{
public:
    bool LoadAndApply() override
    {
        ++mLoads;
        return true;
    }
    bool SaveParameter(ParamID inId) override
    {
        mSaved.push_back(inId);
        return true;
    }
    bool SaveAllParameters() override
    {
        ++mSaveAlls;
        return true;
    }
    bool GetPreference(const std::string&, float&) override { return false; }
    void SetPreference(const std::string&, float) override {}

    int mLoads = 0;
    std::vector<ParamID> mSaved;
    int mSaveAlls = 0;
};

class FakeStandaloneHost : public Meridane::JuceMeridaneLib::IStandaloneHost
{
public:
    int32_t OnPluginRequest(int32_t inKind, void* inArgument) override
    {
        mRequests.push_back(std::to_string(inKind) + " " +
                            (inArgument != nullptr ? static_cast<const char*>(inArgument) : ""));
        return 0;
    }
    std::vector<std::string> mRequests;
};

// A view with a reference count that the host did not bring to 0.
class FakeView : public Meridane::WrapperLib::IControllerView
{
public:
    FakeView(BaseController& ioController, Steinberg::uint32 inReferences)
        : mController(ioController), mReferences(inReferences)
    {
    }
    Steinberg::uint32 ReleaseView() override
    {
        if (--mReferences == 0)
            mController.ViewDestroyed(this);
        return mReferences;
    }
    BaseController& mController;
    Steinberg::uint32 mReferences;
};

// A float or data value.
inline ParamValue Float(float inValue)
{
    ParamValue value;
    value.SetFloat(inValue);
    return value;
}
inline ParamValue Data(std::vector<uint8_t> inBytes)
{
    ParamValue value;
    value.SetData(inBytes.data(), static_cast<int32_t>(inBytes.size()));
    return value;
}

class ControllerTest : public ::testing::Test
{
protected:
    // The product description used unless a test installs another.
    static constexpr const char* kFixtureProduct = "Fixture";

    ControllerTest()
    {
        ResetLists();
        // The resources folder lies one level down; the user's data folder (the user's MIDI
        // configurations) is the temporary folder's "data" (read when Resources is made).
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
        std::filesystem::create_directories(mResources);
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(mResources);
        Meridane::FirstCtorLastDtor::FirstCtor();
        InstallFixture("Fixture.xml");
        InstallFixture("Ostral V2.xml");
    }
    ~ControllerTest() override
    {
        ResetLists();
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
        Meridane::FirstCtorLastDtor::LastDtor("controller test");
    }

    static void ResetLists()
    {
        Meridane::CSingleton<Meridane::WrapperLib::ProcessorDescriptors>::DestroyInstance();
        Meridane::CSingleton<Meridane::WrapperLib::InstrumentParamDescArray>::DestroyInstance();
    }

    void InstallFixture(const std::string& inName)
    {
        std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) +
                                       "/tests/wrapperlib/fixtures/controller/" + inName,
                                   mResources + "/" + inName,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A copy of the fixture product under another base name: a description is parsed once per
    // path and process.
    std::string InstallProductAs(const std::string& inBaseName)
    {
        std::filesystem::copy_file(mResources + "/Fixture.xml",
                                   mResources + "/" + inBaseName + ".xml",
                                   std::filesystem::copy_options::overwrite_existing);
        return inBaseName;
    }
    // The fixture product under another base name with more parameters: inVst and inInternal
    // are XML "param" elements appended to its host-visible and internal lists (their paramid
    // attributes continue the fixture's: host-visible from 7, internal from 14).
    std::string InstallProductWith(const std::string& inBaseName, const std::string& inVst,
                                   const std::string& inInternal)
    {
        std::ifstream source(mResources + "/Fixture.xml", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(source)),
                         std::istreambuf_iterator<char>());
        text.insert(text.find("  </vst>"), inVst);
        text.insert(text.find("  </internal>"), inInternal);
        WriteResource(inBaseName + ".xml", text);
        return inBaseName;
    }
    void WriteResource(const std::string& inName, const std::string& inText)
    {
        std::ofstream file(mResources + "/" + inName, std::ios::binary | std::ios::trunc);
        file << inText;
    }

    // Services whose collaborators are this fixture's fakes (the controller owns them; the
    // pointers are valid while it holds them).
    // Given to every fake preset manager made from now on (FakePresetManager::mOnCreateBrowser).
    std::function<void()> mOnCreateBrowser;

    Meridane::WrapperLib::ControllerServices FakeServices()
    {
        using namespace Meridane::WrapperLib;
        ControllerServices services;
        services.mCreatePresetManager = [this](BaseController&) {
            auto made = std::make_unique<FakePresetManager>();
            made->mRoot = mFolder / "presets";
            made->mResultCount = mBrowserResults;
            made->mOnCreateBrowser = mOnCreateBrowser;
            mPresets = made.get();
            return std::unique_ptr<IControllerPresetManager>(std::move(made));
        };
        services.mCreateOutputMidi = [this](BaseController&) {
            auto made = std::make_unique<FakeOutputMidi>();
            made->mControllers = {{"Alpha", "Alpha Port"}, {"Beta", "Beta Port"}};
            mOutput = made.get();
            return std::unique_ptr<IControllerOutputMidi>(std::move(made));
        };
        services.mCreatePreferences = [this](BaseController&) {
            auto made = std::make_unique<FakePreferences>();
            mPreferences = made.get();
            return std::unique_ptr<IControllerPreferences>(std::move(made));
        };
        return services;
    }

    // A new controller (reference count 1, released by the holder).
    Steinberg::IPtr<BaseController> MakeController(const std::string& inBaseName = kFixtureProduct)
    {
        mPresets = nullptr;
        return NewController(FakeServices(), inBaseName);
    }
    // A new controller whose message thread is this one (JuceTestMessageThread).
    static Steinberg::IPtr<BaseController> NewController(
        Meridane::WrapperLib::ControllerServices inServices, const std::string& inBaseName)
    {
        auto controller = Steinberg::owned(new BaseController(std::move(inServices), inBaseName));
        controller->SetMessageThread(std::make_shared<JuceTestMessageThread>());
        return controller;
    }
    // A controller initialised over the fixture product, connected to the fake processor and
    // the fake host; its message thread is this one unless `inThread` is given.
    Steinberg::IPtr<BaseController> MakeReadyController(
        const std::string& inBaseName = kFixtureProduct,
        std::shared_ptr<Meridane::WrapperLib::IMessageThread> inThread = nullptr)
    {
        Steinberg::IPtr<BaseController> controller = MakeController(inBaseName);
        controller->SetMessageThread(std::move(inThread));
        EXPECT_EQ(controller->initialize(mHost), Steinberg::kResultOk);
        controller->setComponentHandler(&mHandler);
        controller->connect(&mPeer);
        return controller;
    }
    static void Terminate(Steinberg::IPtr<BaseController>& ioController)
    {
        ioController->disconnect(nullptr);
        ioController->terminate();
    }

    ParamID IdOf(BaseController& inController, const std::string& inName) const
    {
        const int32_t id = inController.GetSlot0ParamIdByName(inName);
        EXPECT_NE(id, -1) << inName;
        return static_cast<ParamID>(id);
    }

    // Delivers, on this (the message) thread, every message posted so far.
    static void RunMessageLoopUntilIdle()
    {
        for (int guard = 0; guard < 1000000 && juce::dispatchNextMessageOnSystemQueue(true);
             ++guard)
        {
        }
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    // The SDK's host application counts no references: owned here.
    std::unique_ptr<Steinberg::Vst::HostApplication> mHostApplication =
        std::make_unique<Steinberg::Vst::HostApplication>();
    Steinberg::Vst::HostApplication* mHost = mHostApplication.get();
    TempFolder mFolder;
    std::string mResources = mFolder / "res";
    ScopedEnv mDataEnv{Meridane::kProgramDataDirEnv, mFolder / "data"};
    std::size_t mBrowserResults = 0;
    FakeComponentHandler mHandler;
    FakeProcessorPeer mPeer;
    FakePresetManager* mPresets = nullptr;
    FakeOutputMidi* mOutput = nullptr;
    FakePreferences* mPreferences = nullptr;
};

}  // namespace TarnixTest
