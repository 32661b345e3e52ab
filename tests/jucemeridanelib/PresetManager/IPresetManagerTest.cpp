// The preset manager over an in-memory parameter model: loading into slots, the preset-name
// refusals, single-to-multi conversion with the part copy, saving files (unsafe names
// refused), and the listener notifications delivered on the message thread, those handed over
// to the editor's thread told as the message thread.

#include "basictools/CException.h"
#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetExchange.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/PresetManager/IPresetManagerMessageListener.h"
#include "wrapperlib/LogCapture.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

// JUCE's own step of its message loop (Linux): delivers what is pending, false when nothing is.
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using Meridane::JuceMeridaneLib::IPresetManager;
using Meridane::JuceMeridaneLib::IPresetParamWrapper;
using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataId;
namespace JML = Meridane::JuceMeridaneLib;

namespace {

// Parameters of slot 0 by id: a name, a part (single id) and a value.
struct FakeParam
{
    std::string mName;
    int mPart = -1;
    float mValue = 0.0f;
    float mDefault = 0.0f;
};

class FakeWrapper : public IPresetParamWrapper
{
public:
    explicit FakeWrapper(IPresetManager& inOwner) : IPresetParamWrapper(inOwner) {}

    void FilterPresetParams() override { mSelected = true; }
    void FilterPresetParamsForState() override { mSelected = true; }
    void ResetFilter() override { mSelected = false; }
    void ApplyParam(const PresetData& inPreset, int inId) override
    {
        FakeParam& param = mParams.at(inId);
        const auto found = inPreset.values.find(param.mName);
        param.mValue = found != inPreset.values.end() ? found->second : param.mDefault;
        ++mApplied;
    }
    void StoreParam(PresetData& ioPreset, int inId) override
    {
        ioPreset.values[mParams.at(inId).mName] = mParams.at(inId).mValue;
    }
    std::string GetParamName(int inId) override { return mParams.at(inId).mName; }
    int GetSingleId(int inId) override { return mParams.at(inId).mPart; }
    std::vector<int> GetParamIds(int inSlot) override
    {
        std::vector<int> ids;
        if (mSelected && inSlot == 0)
            for (const auto& [id, param] : mParams)
                ids.push_back(id);
        return ids;
    }

    std::map<int, FakeParam> mParams;
    bool mSelected = false;
    int mApplied = 0;
};

class TestPresetManager : public IPresetManager
{
public:
    TestPresetManager()
    {
        auto wrapper = std::make_unique<FakeWrapper>(*this);
        mWrapper = wrapper.get();
        mPresetParamWrapper = std::move(wrapper);
    }
    void DropWrapper()
    {
        mPresetParamWrapper.reset();
        mWrapper = nullptr;
    }
    FakeWrapper* mWrapper = nullptr;
};

class RecordingListener : public IPresetManager::IListener
{
public:
    void OnPresetListChanged() override { Record("list"); }
    void OnPresetLoaded() override { Record("loaded"); }
    void OnPresetSelected(const PresetDataId& inId, bool inIsSlotChild) override
    {
        Record("selected " + inId.name + (inIsSlotChild ? " child" : ""));
    }
    void Record(const std::string& inCall)
    {
        mCalls.push_back(inCall);
        mThreads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> mCalls;
    std::vector<std::thread::id> mThreads;
};

PresetData Preset(const std::string& inName, const std::string& inPack, int32_t inInstrument,
                  int32_t inMode, std::map<std::string, float> inValues = {})
{
    PresetData preset;
    preset.id.name = inName;
    preset.id.pack = inPack;
    preset.id.instrument = inInstrument;
    preset.id.mode = inMode;
    preset.values = std::move(inValues);
    return preset;
}

class IPresetManagerTest : public ::testing::Test
{
protected:
    void RunMessageLoopUntilIdle()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }

    // The test's thread is JUCE's message thread.
    juce::ScopedJuceInitialiser_GUI mJuce;
    TestPresetManager mManager;
    RecordingListener mListener;
};

constexpr int32_t kTarnix = static_cast<int32_t>(JML::kTarnixInstrument);
constexpr int32_t kPlayer = static_cast<int32_t>(JML::kPresetPlayerInstrument);

// A library that cannot be opened (here its folder is a file): the manager still has a
// controller, which reports the library closed, finds nothing, and leaves the file alone.
TEST_F(IPresetManagerTest, AnUnopenableLibraryLeavesAnEmptyBrowserAndTheFileAlone)
{
    TarnixTest::TempFolder folder;
    const std::filesystem::path blocker = std::filesystem::path(folder.Path()) / "Presets";
    std::ofstream(blocker) << "not a folder";
    TarnixTest::LogCapture log;
    mManager.CreatePresetBrowserController((blocker / "db.db3").string(), {"Tarnix V3"}, "", {});
    ASSERT_TRUE(mManager.HasPresetBrowserController());
    JML::PresetBrowserController& controller = mManager.GetPresetBrowserController();
    EXPECT_FALSE(controller.IsDatabaseOpen());
    controller.InitResults();
    EXPECT_TRUE(controller.GetResults().empty());
    EXPECT_TRUE(log.Contains("could not be opened; the preset browser stays empty"));
    std::ifstream in(blocker);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
}

}  // namespace

TEST_F(IPresetManagerTest, LoadPresetOnSlotReplacesOrTakesOverOneSlot)
{
    PresetData multi =
        Preset("Duo", "Pack", kPlayer, PresetDataId::kModeMulti, {{"_Slot2_Cut", 0.5f}});
    multi.slotChildren = {Preset("Left", "P", 5, 0).id, Preset("Right", "P", 6, 0).id};
    multi.slotChildLists = {{}, {Preset("Inner", "P", 7, 0).id}};

    // A single preset on slot 0: it becomes the current one, the per-slot lists follow its
    // children, the modified mark goes.
    PresetData single =
        Preset("Lead", "Pack", kTarnix, PresetDataId::kModeSingle, {{"Cut", 0.25f}});
    single.slotChildren = {Preset("Child", "P", 5, 0).id};
    mManager.SetModified(true);
    mManager.LoadPresetOnSlot(single, 0);
    EXPECT_EQ(mManager.GetCurrentPreset().id, single.id);
    EXPECT_EQ(mManager.GetCurrentPreset().slotChildLists.size(), 1u);
    EXPECT_FALSE(mManager.IsPresetModified());

    // A multi preset on slot 2 of a preset without children: the current preset turns into a
    // preset-player multi (its own sound placed in slot 2, then replaced) and takes over only
    // child 2, per-slot list 2 and the preset's values; the mark is kept.
    mManager.LoadPresetOnSlot(Preset("Lead", "Pack", kTarnix, 0, {{"Cut", 0.25f}}), 0);
    mManager.SetModified(true);
    mManager.LoadPresetOnSlot(multi, 2);
    const PresetData& current = mManager.GetCurrentPreset();
    EXPECT_EQ(current.id.instrument, kPlayer);
    ASSERT_EQ(current.slotChildren.size(), 2u);
    EXPECT_EQ(current.slotChildren[0], PresetDataId());
    EXPECT_EQ(current.slotChildren[1].name, "Right");
    EXPECT_EQ(current.slotChildLists[1], multi.slotChildLists[1]);
    EXPECT_EQ(current.values, (std::map<std::string, float>{{"_Slot2_Cut", 0.5f}}));
    EXPECT_TRUE(mManager.IsPresetModified());

    // A single preset on slot 2 replaces the whole current preset.
    mManager.LoadPresetOnSlot(single, 2);
    EXPECT_EQ(mManager.GetCurrentPreset().id, single.id);
    EXPECT_EQ(mManager.GetCurrentPreset().values, single.values);
}

TEST_F(IPresetManagerTest, LoadAppliesNamedPresetsOnlyAndMissingValuesTakeDefaults)
{
    mManager.mWrapper->mParams = {{1, {"Cut", -1, 0.9f, 0.5f}}, {2, {"Res", -1, 0.9f, 0.1f}}};
    mManager.AddListener(&mListener);
    for (const PresetData& nameless :
         {Preset("", "Pack", kTarnix, 0), Preset("Lead", "", kTarnix, 0)})
    {
        EXPECT_FALSE(mManager.Load(nameless, 0));
        EXPECT_EQ(mManager.mWrapper->mApplied, 0);
    }
    const PresetData lead = Preset("Lead", "Pack", kTarnix, 0, {{"Cut", 0.25f}});
    EXPECT_TRUE(mManager.Load(lead, 0));
    EXPECT_FLOAT_EQ(mManager.mWrapper->mParams[1].mValue, 0.25f);
    EXPECT_FLOAT_EQ(mManager.mWrapper->mParams[2].mValue, 0.1f) << "the default, not the old value";
    EXPECT_EQ(mManager.GetCurrentPreset(), lead);
    EXPECT_EQ(mListener.mCalls, (std::vector<std::string>{"loaded"}));

    mManager.DropWrapper();
    try
    {
        mManager.Load(lead, 0);
        FAIL() << "no wrapper";
    }
    catch (const Meridane::CException& exception)
    {
        EXPECT_EQ(std::string(exception.what())
                      .rfind("You need to define a mPresetParamWrapper to use this function ", 0),
                  0u);
    }
}

TEST_F(IPresetManagerTest, SingleToMultiGivesEachRowItsPartsAndCopiesPartZero)
{
    struct Case
    {
        int32_t mInstrument;
        std::size_t mParts;
    };
    for (const Case& c : {Case{5, 0}, Case{kPlayer, 2}, Case{13, 12}})
    {
        mManager.LoadPresetOnSlot(Preset("Pad", "Pack", c.mInstrument, 0), 0);
        mManager.ConvertCurrentEditedPresetFromSingleToMulti();
        const PresetData& current = mManager.GetCurrentPreset();
        EXPECT_EQ(current.slotChildren.size(), c.mParts) << c.mInstrument;
        for (const PresetDataId& child : current.slotChildren)
            EXPECT_EQ(child.name, "Pad");
        EXPECT_EQ(current.id.name, "M_Pad");
        EXPECT_EQ(current.id.type, "_Multis_");
        EXPECT_EQ(current.id.mode, PresetDataId::kModeMulti);
    }

    // Row 13 names its parts "Voice<n>_": part 0's sound goes to every other part.
    mManager.mWrapper->mParams = {{1, {"Voice1_Cut", 0, 0.75f, 0.0f}},
                                  {2, {"Voice2_Cut", 1, 0.125f, 0.0f}},
                                  {3, {"Voice12_Cut", 11, 0.125f, 0.0f}}};
    mManager.mWrapper->mSelected = true;
    mManager.LoadPresetOnSlot(Preset("Pad", "Pack", 13, 0), 0);
    mManager.ConvertCurrentEditedPresetFromSingleToMulti();
    for (const int id : {1, 2, 3})
        EXPECT_FLOAT_EQ(mManager.mWrapper->mParams[id].mValue, 0.75f) << id;
}

TEST_F(IPresetManagerTest, SavingWritesAUserPresetAndRefusesNamesThatLeaveTheFolder)
{
    TarnixTest::TempFolder folder;
    mManager.SetPresetFolder(folder.Path());
    mManager.mWrapper->mParams = {{1, {"Cut", -1, 0.75f, 0.0f}}};
    const std::string instrument = JML::GetInstrumentFullName(JML::kTarnixInstrument);

    PresetData named = Preset("Bright", "Mine", kTarnix, 0);
    named.id.factory = true;
    ASSERT_TRUE(mManager.ApplyStateToSlot(named, 0));
    const std::string file = folder / (instrument + "/User/Mine/Bright");
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    PresetData saved;
    ASSERT_TRUE(PresetData::ReadPresetFile(file, saved, false));
    EXPECT_FALSE(saved.id.factory)
        << "outside sound-design mode every saved preset is a user preset";
    EXPECT_FLOAT_EQ(saved.values.at("Cut"), 0.75f);
    EXPECT_EQ(mManager.GetCurrentPreset().id.name, "Bright");

    for (const char* name : {"../Escape", "a/b", ".."})
    {
        EXPECT_FALSE(mManager.ApplyStateToSlot(Preset(name, "Mine", kTarnix, 0), 0)) << name;
        EXPECT_FALSE(mManager.ApplyStateToSlot(Preset("Ok", name, kTarnix, 0), 0)) << name;
    }
    EXPECT_EQ(mManager.GetCurrentPreset().id.name, "Bright") << "a refused save changes nothing";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    EXPECT_EQ(files, (std::vector<std::string>{file}));
    EXPECT_FALSE(std::filesystem::exists(folder / (instrument + "/User/Escape")));
}

// The current preset exported while it has unsaved edits goes out as the parameters hold it;
// another preset of the list goes out as it was given.
TEST_F(IPresetManagerTest, AnExportedCurrentPresetCarriesItsUnsavedEdits)
{
    TarnixTest::TempFolder folder;
    mManager.SetPresetFolder(folder.Path());
    PresetData stored = Preset("Bright", "Mine", kTarnix, 0, {{"Cut", 0.25f}});
    mManager.mWrapper->mParams = {{1, {"Cut", -1, 0.25f, 0.0f}}};
    mManager.SetCurrentPreset(stored);
    mManager.mWrapper->mParams.at(1).mValue = 0.75f;  // turned, not saved
    const PresetData other = Preset("Dark", "Mine", kTarnix, 0, {{"Cut", 0.5f}});

    const std::string archive = folder / "out.zip";
    ASSERT_TRUE(mManager.Export(archive, {other, stored}));
    const std::vector<PresetData> read = JML::ImportImpl(archive);
    ASSERT_EQ(2u, read.size());
    for (const PresetData& preset : read)
        EXPECT_FLOAT_EQ(preset.id.name == "Bright" ? 0.75f : 0.5f, preset.values.at("Cut"))
            << preset.id.name;
    EXPECT_FLOAT_EQ(0.25f, mManager.GetCurrentPreset().values.at("Cut"))
        << "the export changed the stored preset";
}

TEST_F(IPresetManagerTest, NotificationsOfEveryKindReachListenersOnTheMessageThread)
{
    mManager.AddListener(&mListener);
    mManager.LoadPresetOnSlot(Preset("Lead", "Pack", kTarnix, 0), 0);
    mListener.mCalls.clear();
    mListener.mThreads.clear();

    // Asked on the message thread: handled at once.
    mManager.SetPresetModified(7, -1);
    EXPECT_EQ(mListener.mCalls, (std::vector<std::string>{"selected Lead"}));
    EXPECT_EQ(mManager.GetModifiedMark(), "*");

    // Asked from another thread: posted, then handled by the message loop, in order.
    std::thread other([this] {
        for (const int kind :
             {IPresetManager::kNotifyPresetSelected, IPresetManager::kNotifyPresetLoaded,
              IPresetManager::kNotifyPresetListChanged, 9})
            mManager.PostNotification(kind);
    });
    other.join();
    EXPECT_EQ(mListener.mCalls.size(), 1u) << "nothing before the message loop runs";
    RunMessageLoopUntilIdle();
    EXPECT_EQ(mListener.mCalls,
              (std::vector<std::string>{"selected Lead", "selected Lead", "loaded", "list"}));
    for (const std::thread::id thread : mListener.mThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());

    mManager.RemoveListener(&mListener);
    mManager.PostNotification(IPresetManager::kNotifyPresetLoaded);
    EXPECT_EQ(mListener.mCalls.size(), 4u);
}

// The manager's message thread is another thread than the editor's (the plug-in's own, while no
// editor lends the host's run loop): a listener told on the editor's thread after a hand-over
// reads the manager's mark and preset, so it is told inside the owner's run as the message
// thread, never beside the message thread's work.
TEST_F(IPresetManagerTest, AListenerToldAfterAHandOverIsToldAsTheMessageThread)
{
    // Its message thread is every thread but the test's, the editor's.
    class OwnThreadManager : public TestPresetManager
    {
    protected:
        std::unique_ptr<JML::IPresetManagerMessageListener> CreateMessageListener() override
        {
            struct OwnThread : JML::IPresetManagerMessageListener
            {
                bool IsMessageThread() const override
                {
                    return mEditor != std::this_thread::get_id();
                }
                bool Post(std::function<void()> /*inCallback*/) override { return false; }
                std::thread::id mEditor = std::this_thread::get_id();
            };
            return std::make_unique<OwnThread>();
        }
    } manager;
    int runs = 0;
    bool inRun = false;
    manager.SetEditorRunAsMessageThread([&](const std::function<void()>& inWork) {
        ++runs;
        inRun = true;
        inWork();
        inRun = false;
    });
    struct MarkReader : RecordingListener
    {
        MarkReader(IPresetManager& inManager, const bool& inInRun)
            : mManager(inManager), mInRun(inInRun)
        {
        }
        void OnPresetSelected(const PresetDataId& inId, bool inIsSlotChild) override
        {
            RecordingListener::OnPresetSelected(inId, inIsSlotChild);
            mMarks.push_back(mManager.GetModifiedMark() + (mInRun ? " in run" : " outside"));
        }
        IPresetManager& mManager;
        const bool& mInRun;
        std::vector<std::string> mMarks;
    } reader(manager, inRun);
    manager.PostNotification(IPresetManager::kNotifyPresetListChanged);  // made on this thread
    manager.AddListener(&reader);  // on the editor's thread (the test's)
    manager.SetCurrentPresetId(Preset("Lead", "Pack", kTarnix, 0).id);

    // The message thread's edits: the editor's listener is handed them over.
    std::thread message([&manager] {
        manager.SetPresetModified(7, -1);
        manager.PostNotification(IPresetManager::kNotifyPresetLoaded);
    });
    message.join();
    EXPECT_TRUE(reader.mCalls.empty());
    RunMessageLoopUntilIdle();
    EXPECT_EQ(reader.mCalls, (std::vector<std::string>{"selected Lead", "loaded"}));
    EXPECT_EQ(reader.mMarks, (std::vector<std::string>{"* in run"}));
    EXPECT_EQ(runs, 2);
    manager.RemoveListener(&reader);
}

TEST_F(IPresetManagerTest, MissingBrowserAndRowsOutsideTheTable)
{
    EXPECT_THROW(mManager.GetPresetBrowserController(), std::runtime_error);
    PresetData out;
    EXPECT_FALSE(mManager.ReadPresetFromDatabase(Preset("A", "B", kTarnix, 0).id, out));
    EXPECT_EQ(mManager.MakeUniquePresetName("Pad_3"), "Pad");
    EXPECT_EQ(mManager.GetInstrumentVersion(25), "0");
    EXPECT_EQ(mManager.GetInstrumentVersion(static_cast<int>(JML::GetCurrentInstrumentIndex())),
              IPresetManager::kProductVersion);
    EXPECT_EQ(mManager.GetModifiedMark(), "");

    PresetData duo = Preset("Duo", "Pack", kPlayer, PresetDataId::kModeMulti);
    duo.slotChildren = {Preset("Left", "P", 5, 0).id, Preset("Right", "P", 6, 0).id};
    EXPECT_EQ(IPresetManager::Describe(duo), duo.id.ToString() + "\n Single - " +
                                                 duo.slotChildren[0].ToString() + "\n Single - " +
                                                 duo.slotChildren[1].ToString());
}
