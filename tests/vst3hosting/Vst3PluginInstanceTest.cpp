// One instance of the scripted plug-in: the calls a host makes to create, connect and take
// down a component with a separate controller or a single object, and what a failed creation
// leaves (nothing).
#include "fakes/FakeVst3Plugin.h"
#include "vst3hosting/Vst3PluginInstance.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Meridane::Vst3Hosting::Vst3PluginInstance;
using TarnixTest::FakeVst3Control;
using TarnixTest::FakeVst3Script;
using TarnixTest::GetFakeVst3Control;

namespace {

// The default member initialisers run before the constructor body, so the factory already exists
// when the shared control is reset. On the way out, the destructor body drops the fixture's
// factory reference first, and only then is mPlugin destroyed.
class Vst3PluginInstanceTest : public ::testing::Test
{
protected:
    Vst3PluginInstanceTest() { Control().Reset(); }
    ~Vst3PluginInstanceTest() override { mFactory->release(); }

    static FakeVst3Control& Control() { return GetFakeVst3Control(); }
    // Class indices are zero-based, so 1 picks the second class the factory lists. Its cid alone
    // drives the creation; the null argument means that no host context is handed over. A false
    // result leaves its reason in error.
    bool Create(std::string& error)
    {
        PClassInfo info;
        mFactory->getClassInfo(1, &info);
        return mPlugin.Create(mFactory, info.cid, nullptr, error);
    }
    void Run()
    {
        // The values are processing mode, sample size, largest block and sample rate: 128 samples
        // at 48 kHz, about 2.7 ms per block. The order of the calls matters, since VST3 takes a
        // setup only while the component is inactive and starts processing only once it is active.
        ProcessSetup setup = {kRealtime, kSample32, 128, 48000.0};
        EXPECT_EQ(mPlugin.Setup(setup), kResultOk);
        EXPECT_EQ(mPlugin.SetActive(true), kResultOk);
        EXPECT_EQ(mPlugin.SetProcessing(true), kResultOk);
    }

    IPluginFactory* mFactory = TarnixTest::MakeFakeVst3Factory();
    Vst3PluginInstance mPlugin;
};

}  // namespace

TEST_F(Vst3PluginInstanceTest, SeparateControllerIsConnectedAndTakenDownAfterDeactivation)
{
    std::string error;
    ASSERT_TRUE(Create(error)) << error;
    EXPECT_FALSE(mPlugin.IsSingleObject());
    mPlugin.ActivateMainBuses();
    ASSERT_TRUE(mPlugin.Connect());
    Run();
    // Drops the entries from creation, connection and start, so the exact comparison below sees
    // only what Terminate causes.
    Control().mJournal.clear();
    mPlugin.Terminate();
    // Teardown mirrors the start: processing stops before deactivation, both sides disconnect
    // before either terminates, and the controller goes before the component. Since whole vectors
    // are compared, an extra, missing or swapped call fails.
    EXPECT_EQ(Control().mJournal,
              (std::vector<std::string>{"component setProcessing 0", "component setActive 0",
                                        "component disconnect", "controller disconnect",
                                        "controller terminate", "component terminate",
                                        "controller destroyed", "component destroyed"}));
    EXPECT_EQ(Control().mLiveObjects, 0);
    EXPECT_FALSE(mPlugin.IsCreated());
}

TEST_F(Vst3PluginInstanceTest, ASingleObjectIsInitialisedTerminatedAndReleasedOnce)
{
    Control().mScript.mSingleObject = true;
    std::string error;
    ASSERT_TRUE(Create(error)) << error;
    EXPECT_TRUE(mPlugin.IsSingleObject());
    EXPECT_TRUE(mPlugin.Connect()) << "nothing to connect";
    Run();
    mPlugin.Terminate();
    // One object plays both roles here, so handling the roles separately would initialise or
    // terminate it twice. Exactly one line of each kind rules that out.
    EXPECT_EQ(Control().Lines("component initialize").size(), 1u);
    EXPECT_EQ(Control().Lines("component terminate").size(), 1u);
    EXPECT_EQ(Control().Lines("component destroyed").size(), 1u);
    EXPECT_TRUE(Control().Lines("controller").empty());
    EXPECT_TRUE(Control().Lines("component connect").empty());
    EXPECT_EQ(Control().mLiveObjects, 0);
}

TEST_F(Vst3PluginInstanceTest, AFailedCreationLeavesNothing)
{
    struct Case
    {
        // A pointer to member lets each row name the script flag it raises; the loop applies it
        // with the .* operator.
        bool FakeVst3Script::*mFlag;
        Vst3PluginInstance::CreateFailure mFailure;
        std::vector<std::string> mTerminated;
    };
    // A component that refused to initialise must not be terminated, so the first row expects no
    // line. In the other two it had initialised before the controller step failed, so it is
    // terminated once.
    const Case cases[] = {
        {&FakeVst3Script::mRefuseComponentInit,
         Vst3PluginInstance::CreateFailure::kComponentInit,
         {}},
        {&FakeVst3Script::mNoController,
         Vst3PluginInstance::CreateFailure::kController,
         {"component terminate"}},
        {&FakeVst3Script::mRefuseControllerInit,
         Vst3PluginInstance::CreateFailure::kControllerInit,
         {"component terminate"}},
    };
    for (const Case& test : cases)
    {
        // The reset keeps one case's journal and flag out of the next. mPlugin is not renewed, so
        // each pass also shows that a failed Create leaves the instance ready for another.
        Control().Reset();
        Control().mScript.*test.mFlag = true;
        std::string error;
        EXPECT_FALSE(Create(error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(mPlugin.GetLastFailure(), test.mFailure);
        EXPECT_FALSE(mPlugin.IsCreated());
        EXPECT_EQ(mPlugin.GetController(), nullptr);
        EXPECT_EQ(Control().Lines("component terminate"), test.mTerminated)
            << "only what initialised is terminated";
        EXPECT_TRUE(Control().Lines("controller terminate").empty());
        EXPECT_EQ(Control().mLiveObjects, 0);
    }
}

TEST_F(Vst3PluginInstanceTest, StatesTravelAsBytes)
{
    std::string error;
    ASSERT_TRUE(Create(error)) << error;
    std::vector<char> component;
    std::vector<char> controller;
    ASSERT_TRUE(mPlugin.GetComponentState(component));
    ASSERT_TRUE(mPlugin.GetControllerState(controller));
    EXPECT_EQ(component, Control().mScript.mComponentState);
    EXPECT_EQ(controller, Control().mScript.mControllerState);

    ASSERT_TRUE(mPlugin.SetComponentState({'x', 'y'}));
    EXPECT_EQ(Control().mReceivedComponentState, (std::vector<char>{'x', 'y'}))
        << "the controller's copy, read after the component's";
    ASSERT_TRUE(mPlugin.SetControllerState({'z'}));
    EXPECT_EQ(Control().mReceivedControllerState, (std::vector<char>{'z'}));

    // Raised only after the same instance has returned its state, so the failure below comes from
    // the refusal and not from a component that was never there.
    Control().mScript.mRefuseGetState = true;
    EXPECT_FALSE(mPlugin.GetComponentState(component));
}
