// The hosted plug-in over the scripted plug-in: the last-state pair between runs (first start,
// a lone file, a refused save that keeps the old pair, states of any size), the take-down
// order, MIDI controllers turned into edits and editor values, and the window following the
// view's size.
#include "support/FakePluginRig.h"
#include "wrapperlib/LogCapture.h"

#include "standalonevst3/Tarnix3/Plugin/IPluginWindow.h"
#include "standalonevst3/Tarnix3/Plugin/StateFiles.h"
#include "standalonevst3/Tarnix3/Plugin/ViewSizeRule.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3PluginHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Meridane::Standalone;
using namespace TarnixTest;

namespace {

// The bytes of the text alone, without a closing zero, as they stand in a state file.
std::vector<char> Bytes(const std::string& inText)
{
    return std::vector<char>(inText.begin(), inText.end());
}

// The result of the read is dropped. Callers compare with a text that is not empty, so a file that
// could not be read shows up as a mismatch there.
std::vector<char> FileBytes(const std::string& inPath)
{
    std::vector<char> bytes;
    ReadStateFile(inPath, bytes);
    return bytes;
}

}  // namespace

TEST(Vst3PluginStates, AFirstStartRestoresNothingAndQuitWritesThePair)
{
    FakePluginRig rig;
    // The log levels and the capture are in place before the plug-in is created, because the line
    // about missing state files is written while its controller starts.
    ScopedLogConfig levels("exit debug\n");
    LogCapture log;
    Vst3Plugin& plugin = rig.Create();
    ASSERT_TRUE(plugin.IsValid());
    EXPECT_TRUE(plugin.InitController());
    EXPECT_FALSE(rig.Control().Contains("component setState"));
    EXPECT_EQ(rig.Control().mReceivedComponentState, rig.Control().mScript.mComponentState)
        << "the controller starts from the component's own state";

    // The states change after the start, so the files can hold these texts only if the states were
    // fetched again when the plug-in was taken down.
    rig.Control().mScript.mComponentState = Bytes("processor state");
    rig.Control().mScript.mControllerState = Bytes("controller state");
    // Taking the plug-in down is what saves; the test makes no separate call for it.
    rig.Destroy();
    EXPECT_EQ(FileBytes(rig.Folder() / kComponentStateFile), Bytes("processor state"));
    EXPECT_EQ(FileBytes(rig.Folder() / kControllerStateFile), Bytes("controller state"));
    EXPECT_TRUE(log.Contains("No states files recorded"));
    EXPECT_TRUE(log.Contains("save succeeded"));

    // The next run hands both back.
    rig.Control().Reset();
    // The control was reset, so the states received now come from the files of the first run and
    // are not left over from it.
    rig.Create().InitController();
    EXPECT_TRUE(rig.Control().Contains("component setState"));
    EXPECT_EQ(rig.Control().mReceivedComponentState, Bytes("processor state"));
    EXPECT_EQ(rig.Control().mReceivedControllerState, Bytes("controller state"));
}

TEST(Vst3PluginStates, ALoneFileRestoresNothing)
{
    FakePluginRig rig;
    // The two states are restored together or not at all, since a component and a controller from
    // different runs would not fit. One file alone is therefore treated like a first start.
    WriteFile(rig.Folder() / kComponentStateFile, "only one");
    rig.Create().InitController();
    EXPECT_FALSE(rig.Control().Contains("component setState"));
    EXPECT_FALSE(rig.Control().Contains("controller setState"));
}

TEST(Vst3PluginStates, AStateFileThatIsAFolderCountsAsMissing)
{
    // Each name takes its turn as the folder while the other stays a good file, so either half of
    // the pair is shown to be enough to stop the restore.
    for (const char* folderName : {kComponentStateFile, kControllerStateFile})
    {
        SCOPED_TRACE(folderName);
        FakePluginRig rig;
        WriteFile(rig.Folder() / kComponentStateFile, "processor state");
        WriteFile(rig.Folder() / kControllerStateFile, "controller state");
        const std::string folder = rig.Folder() / folderName;
        // The file has to go first: a folder cannot be created under a name that a file still
        // holds.
        std::filesystem::remove(folder);
        std::filesystem::create_directories(folder);
        ScopedLogConfig levels("exit debug\n");
        LogCapture log;
        std::vector<char> bytes;
        EXPECT_FALSE(ReadStateFile(folder, bytes));
        rig.Create().InitController();
        EXPECT_TRUE(log.Contains("Failed to find " + folder)) << log.Text();
        EXPECT_TRUE(log.Contains("No states files recorded"));
        EXPECT_FALSE(rig.Control().Contains("component setState"));
        EXPECT_FALSE(rig.Control().Contains("controller setState"));
    }
}

TEST(Vst3PluginStates, AFailedSaveKeepsThePreviousPair)
{
    FakePluginRig rig;
    WriteFile(rig.Folder() / kComponentStateFile, "old p");
    WriteFile(rig.Folder() / kControllerStateFile, "old c");
    ScopedLogConfig levels("exit debug\n");
    LogCapture log;
    rig.Create().InitController();
    // Set after the start, so the refusal hits the save on quit and not the reading of the
    // component's state that the controller starts from.
    rig.Control().mScript.mRefuseGetState = true;
    rig.Destroy();
    EXPECT_TRUE(log.Contains("save failed"));
    EXPECT_EQ(ReadFile(rig.Folder() / kComponentStateFile), "old p");
    EXPECT_EQ(ReadFile(rig.Folder() / kControllerStateFile), "old c");

    // A folder that cannot take the files: the pair stays too, and no temporary file is left.
    const std::string locked = rig.Folder() / "locked";
    std::filesystem::create_directories(locked);
    WriteFile(locked + "/" + kComponentStateFile, "old p");
    WriteFile(locked + "/" + kControllerStateFile, "old c");
    std::string error;
    // Without the write permission the folder can still be read and entered, but no file can be
    // created or renamed in it.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    if (::geteuid() != 0)  // root writes anywhere
    {
        EXPECT_FALSE(WriteStatePair(locked + "/" + kComponentStateFile, Bytes("new"),
                                    locked + "/" + kControllerStateFile, Bytes("new"), error));
        EXPECT_EQ(ReadFile(locked + "/" + kComponentStateFile), "old p");
    }
    // Writing is allowed again, both for the next part and so that the temporary folder can be
    // removed.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    // The controller's file cannot step aside (a folder holds its backup name) after the
    // component's did: the component's old file comes back.
    std::filesystem::create_directories(locked + "/" + kControllerStateFile + ".old/inside");
    // A file cannot be renamed onto a folder, so this fails halfway: the component's old file
    // already carries its .old name and has to be moved back. Without that step the folder would
    // be left with a lone controller file, which restores nothing.
    EXPECT_FALSE(WriteStatePair(locked + "/" + kComponentStateFile, Bytes("new"),
                                locked + "/" + kControllerStateFile, Bytes("new"), error));
    EXPECT_EQ(ReadFile(locked + "/" + kComponentStateFile), "old p");
    EXPECT_EQ(ReadFile(locked + "/" + kControllerStateFile), "old c");
    // Both helper names must be free again: the new file is deleted, and the backup became the
    // state file once more.
    EXPECT_FALSE(std::filesystem::exists(locked + "/" + kComponentStateFile + ".new"));
    EXPECT_FALSE(std::filesystem::exists(locked + "/" + kComponentStateFile + ".old"));
}

TEST(Vst3PluginStates, StatesOfAnySizeRoundTrip)
{
    FakePluginRig rig;
    // 3 * 983040 + 17 is 2949137 bytes; the odd 17 keeps the length off a round multiple, so a
    // last, partly filled piece is covered too. The pattern runs through all 256 byte values, so
    // lost or shifted bytes show in the comparison.
    std::vector<char> large(3 * 0xF0000 + 17);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7);
    rig.Create().InitController();
    rig.Control().mScript.mComponentState = large;
    // An empty state makes a file of length zero, which must still count as present. If it were
    // taken for missing, the pair would be refused and the large state would not come back either.
    rig.Control().mScript.mControllerState = {};
    rig.Destroy();
    rig.Control().Reset();
    rig.Create().InitController();
    EXPECT_EQ(rig.Control().mReceivedComponentState, large);
    EXPECT_TRUE(rig.Control().mReceivedControllerState.empty())
        << "an empty state is handed over as an empty stream";
}

// A component or a controller that the factory cannot make fails its check: the line says
// which, and nothing is raised (the program runs on without the plug-in).
TEST(Vst3PluginLoader, AMissingComponentOrControllerFailsItsCheckWithoutRaising)
{
    // mFactory and mNoController set up what goes wrong; the two line fields say which of the
    // failed checks must appear in the log.
    struct Case
    {
        const char* mName;
        bool mFactory;
        bool mNoController;
        bool mComponentLine;
        bool mControllerLine;
    };
    // Without a factory both lines are expected, so the check of the controller is still made
    // after that of the component has failed.
    const Case cases[] = {
        {"both created", true, false, false, false},
        {"no controller", true, true, false, true},
        {"no factory", false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        FakePluginRig rig;
        rig.Control().mScript.mNoController = c.mNoController;
        IPluginFactory* factory = MakeFakeVst3Factory();
        PClassInfo info;
        // The fake factory lists the controller class at 0; the loader is given the class at 1.
        factory->getClassInfo(1, &info);
        Vst3PluginLoader loader(c.mFactory ? factory : nullptr, info, nullptr);
        LogCapture log;
        // Declared outside the macro so that the result can be compared afterwards. It starts as
        // false, so a Create that raised would not count as a success.
        bool created = false;
        EXPECT_NO_THROW(created = loader.Create());
        EXPECT_EQ(created, !c.mNoController && c.mFactory);
        // The text is matched up to where the path begins, so the test does not depend on where
        // the sources lie.
        EXPECT_EQ(log.Contains("assert fail  => mComponent != NULL\nat file : "), c.mComponentLine)
            << log.Text();
        EXPECT_EQ(log.Contains("assert fail  => mController != NULL\nat file : "),
                  c.mControllerLine)
            << log.Text();
        // Called after the failed cases too, so it has to cope with a plug-in that was made in
        // part or not at all. The factory is released after it.
        loader.Terminate();
        factory->release();
    }
}

TEST(Vst3PluginLife, DeactivatedBeforeTerminatedAndASingleObjectOnce)
{
    // In the second round component and controller are the same object, reached through two
    // interfaces. Terminating through each of them would do it twice.
    for (bool single : {false, true})
    {
        SCOPED_TRACE(single);
        FakePluginRig rig;
        rig.Control().mScript.mSingleObject = single;
        Vst3Plugin& plugin = rig.Create();
        plugin.InitController();
        // VST 3 asks for this order: the processing setup is given while the component is
        // inactive, then it is activated, then processing starts. The take-down then has something
        // to undo.
        plugin.GetInstance().Setup({kRealtime, kSample32, 128, 48000.0});
        plugin.GetInstance().SetActive(true);
        plugin.GetInstance().SetProcessing(true);
        // From here on the journal holds the take-down alone, so lines from the start cannot
        // satisfy the checks.
        rig.Control().mJournal.clear();
        rig.Destroy();
        const auto& journal = rig.Control().mJournal;
        // Gives the index of the first match, or the length of the journal if there is none. A
        // missing "setActive 0" thus fails the comparison, while a missing "terminate" would pass
        // it and is caught by the count on the next line.
        const auto position = [&journal](const std::string& inLine) {
            return std::find(journal.begin(), journal.end(), inLine) - journal.begin();
        };
        EXPECT_LT(position("component setActive 0"), position("component terminate"));
        EXPECT_EQ(rig.Control().Lines("component terminate").size(), 1u);
        EXPECT_EQ(rig.Control().Lines("component destroyed").size(), 1u);
        EXPECT_EQ(rig.Control().mLiveObjects, 0);
    }
}

TEST(Vst3PluginMidi, MappedControllersBecomeEditsAndTheEditorGetsTheLastValues)
{
    FakePluginRig rig;
    Vst3Plugin& plugin = rig.Create();
    plugin.InitController();
    // A block: the exchange, then the block's own controllers, into the block's changes.
    plugin.GetHandler().performEdit(5, 0.75);
    // This call makes the exchange and brings the edit of parameter 5 into the block. It comes
    // before the controllers are sent, so they are added to the same list; the pointer taken here
    // shows them afterwards.
    IParameterChanges* changes = plugin.GetInputParameterChanges();
    plugin.SendMidiCC(0, 74, 0.5f);
    plugin.SendMidiCC(2, 1, 0.25f);
    plugin.SendMidiCC(0, 125, 1.0f);  // not mapped
    plugin.SendMidiCC(0, 74, 0.625f);
    // Three parameters in the order of their first appearance: the edit of 5, controller 74 of
    // channel 0 as 1074, and controller 1 of channel 2 as 1401. The second 74 replaces the value
    // in place, and 125 leaves no trace.
    ASSERT_EQ(changes->getParameterCount(), 3);
    EXPECT_EQ(changes->getParameterData(0)->getParameterId(), 5u);
    EXPECT_EQ(changes->getParameterData(1)->getParameterId(), 1074u);
    EXPECT_EQ(changes->getParameterData(1)->getPointCount(), 1) << "the last value only";
    EXPECT_EQ(changes->getParameterData(2)->getParameterId(), 1401u);

    // Far more changes than the editor forwards at once, over more parameters than a tick
    // takes: every parameter ends on its last value.
    for (int round = 0; round < 5; ++round)
        for (uint8_t controller = 0; controller < 100; ++controller)
            plugin.SendMidiCC(0, controller, static_cast<float>(round) / 4.0f);
    rig.Control().mJournal.clear();
    int forwarded = 0;
    // One call forwards at most 16 values, so 101 of them need at least seven calls; the loop
    // stops at the first call that finds nothing left. The 500 sends above collapse to one value
    // for each parameter, and the edit of 5 is not counted because it came from the controller's
    // side.
    while (int count = plugin.DrainGuiValues(16))
        forwarded += count;
    EXPECT_EQ(forwarded, 101) << "100 controllers of channel 0 and controller 1 of channel 2";
    // The last round sent 4 / 4.0, so each of the 100 parameters has to end on 1.0, whatever was
    // replaced on the way.
    for (ParamID id = 1000; id < 1100; ++id)
        EXPECT_EQ(rig.Control().mParamValues.at(id), 1.0) << id;
}

TEST(Vst3PluginMidi, AControllerWithoutMappingIsReportedNotEdited)
{
    FakePluginRig rig;
    // Scripted before the plug-in is created, so the mapping is missing from the start.
    rig.Control().mScript.mNoMidiMapping = true;
    Vst3Plugin& plugin = rig.Create();
    plugin.InitController();
    plugin.SendMidiCC(0, 74, 0.5f);
    // One controller sent gives one count in the reports, and the block's changes stay empty.
    EXPECT_EQ(rig.Reports().GetCount(AudioReport::kNoMidiMapping), 1u);
    EXPECT_EQ(plugin.GetInputParameterChanges()->getParameterCount(), 0);
}

namespace {

// Records what the plug-in asks of its window. Once both mPlugin and mView are set, each resize
// calls resizeView again from inside, the way a real window can.
class FakeWindow : public IPluginWindow
{
public:
    unsigned long GetNativeWindowId() override { return 0x4200; }
    // Counted in the view's pixels: it is added to the height before the division by the display
    // scale.
    int GetClientTitleBarHeight() override { return 30; }
    float GetDisplayScale() override { return mScale; }
    void CentreWithSize(int inWidth, int inHeight) override { mSize = {inWidth, inHeight}; }
    void SetWindowSize(int inWidth, int inHeight) override
    {
        mSize = {inWidth, inHeight};
        ++mResizes;
        // Resizing the window makes the view ask again, inside the resize.
        if (mPlugin != nullptr && mView != nullptr)
        {
            // A size unlike the outer one. If the inner request were carried out, it would change
            // mSize, raise mResizes and call this method again without end.
            ViewRect rect(0, 0, 10, 10);
            EXPECT_EQ(mPlugin->resizeView(mView, &rect), kResultOk);
        }
    }
    void ShowWithPlugin(Vst3Plugin* inPlugin) override { mShownWith = inPlugin; }

    float mScale = 1.0f;
    std::pair<int, int> mSize{0, 0};
    int mResizes = 0;
    Vst3Plugin* mShownWith = nullptr;
    Vst3Plugin* mPlugin = nullptr;
    IPlugView* mView = nullptr;
};

// A view that accepts everything and records the sizes it is told. The reference counts are
// constants because the test keeps the object on the stack, where a release must not delete it.
class FakeView : public IPlugView
{
public:
    tresult PLUGIN_API isPlatformTypeSupported(FIDString) override { return kResultTrue; }
    tresult PLUGIN_API attached(void*, FIDString) override { return kResultOk; }
    tresult PLUGIN_API removed() override { return kResultOk; }
    tresult PLUGIN_API onWheel(float) override { return kResultOk; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultOk; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultOk; }
    tresult PLUGIN_API getSize(ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API onSize(ViewRect* newSize) override
    {
        // The rectangle is copied, since the pointer is the caller's and need not stay valid after
        // the call.
        mSizes.push_back(*newSize);
        return kResultOk;
    }
    tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame*) override { return kResultOk; }
    tresult PLUGIN_API canResize() override { return kResultTrue; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<ViewRect> mSizes;
};

}  // namespace

TEST(Vst3PluginView, WithoutAViewTheWindowOpensEmptyAndResizesFollowTheView)
{
    FakePluginRig rig;
    Vst3Plugin& plugin = rig.Create();
    plugin.InitController();
    FakeWindow window;
    plugin.SetPluginWindow(&window);
    EXPECT_EQ(window.mShownWith, &plugin) << "shown, with no view";
    EXPECT_EQ(plugin.GetView(), nullptr);

    FakeView view;
    // Set after the window was shown, so the nested request starts with the resize under test.
    window.mPlugin = &plugin;
    window.mView = &view;
    window.mScale = 1.5f;
    ViewRect size(0, 0, 900, 600);
    ASSERT_EQ(plugin.resizeView(&view, &size), kResultOk);
    // The title bar is added before scaling: 900 / 1.5 is 600 and (600 + 30) / 1.5 is 420. Adding
    // it afterwards would give 430.
    EXPECT_EQ(window.mSize, (std::pair<int, int>{600, 420}));
    EXPECT_EQ(window.mResizes, 1) << "the request made inside the resize returns at once";
    // The view hears of its size once, in its own pixels: 900 wide and not the window's 600. The
    // inner request for 10 by 10 must not reach it.
    ASSERT_EQ(view.mSizes.size(), 1u);
    EXPECT_EQ(view.mSizes[0].getWidth(), 900);
}

TEST(ViewSizeRule, WindowSizesForViewRectangles)
{
    struct Case
    {
        int mLeft, mTop, mRight, mBottom, mTitle;
        float mScale;
        int mWidth, mHeight;
    };
    // The width is (right - left) / scale and the height (bottom - top + title) / scale. For the
    // view that starts at 40 that is 640 - 40 + 30 = 630. At a scale of 1.001 the plain quotients
    // are about 899.1 and 629.4, yet the window must not lose a pixel and stays at 900 by 630.
    const Case cases[] = {
        {0, 0, 900, 600, 30, 1.5f, 600, 420},
        {0, 0, 900, 600, 30, 1.0f, 900, 630},
        {0, 0, 900, 600, 30, 1.001f, 900, 630},
        // A view that does not start at 0: its height counts once.
        {0, 40, 900, 640, 30, 1.0f, 900, 630},
        {0, 0, 800, 500, 0, 2.0f, 400, 250},
    };
    for (const Case& test : cases)
    {
        const WindowSize size = ViewToWindowSize(test.mLeft, test.mTop, test.mRight, test.mBottom,
                                                 test.mTitle, test.mScale);
        EXPECT_EQ(size.mWidth, test.mWidth);
        EXPECT_EQ(size.mHeight, test.mHeight);
    }
}
