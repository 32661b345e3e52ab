// The product's bundle calls its host as a VST3 host expects: every call to the host's
// IComponentHandler on the host's UI thread (the test's, which makes every call of the host
// and turns its run loop), every performEdit between a beginEdit and an endEdit of its
// parameter, none from inside the host's own state calls (the host gave the values; it hears of
// them through restartComponent). A learned MIDI controller's value reaches the host, and
// through it the processor, in the next block; a state the host gives while it refuses every
// edit leaves the processor on that state's sound. In a host that hands values set on its other
// threads to the controller from its UI thread and gives the controller back every edit it hears
// of (as JUCE's does), the macro's edit of a target heard just after the host set that target
// leaves host, controller and states on the same value.
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"

#include "jucemeridanelib/Preset/PresetData.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr ParamID kCutoff = 26;
// The default MIDI configuration's controller of CUT_OFF.
constexpr int16 kCutoffController = 74;
constexpr std::chrono::milliseconds kPatience{10000};

// The test's handler given to a controller, taken back before the handler goes (the handlers
// live on the test's stack; the harness lets go of the controller's at its tear-down).
class HandlerGiven
{
public:
    HandlerGiven(IEditController* inController, IComponentHandler* inHandler)
        : mController(inController)
    {
        EXPECT_EQ(mController->setComponentHandler(inHandler), kResultOk);
    }
    ~HandlerGiven() { mController->setComponentHandler(nullptr); }
    HandlerGiven(const HandlerGiven&) = delete;
    HandlerGiven& operator=(const HandlerGiven&) = delete;

private:
    IEditController* mController;
};

// A host's component handler that records every call with its thread and whether the host was
// inside one of its state calls then; it may refuse every edit.
class UiThreadHost : public IComponentHandler
{
public:
    struct Call
    {
        char mKind;  // 'b' begin, 'p' perform, 'e' end, 'r' restart
        ParamID mId;
        ParamValue mValue;
        int32 mFlags;
        bool mOnUiThread;
        bool mInStateCall;
    };

    explicit UiThreadHost(bool inRefuseEdits = false) : mRefuseEdits(inRefuseEdits) {}

    // The host is in one of its state calls between these.
    void EnterStateCall() { mInStateCall = true; }
    void LeaveStateCall() { mInStateCall = false; }

    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }
    // The last value performed for a parameter, -1 when none.
    ParamValue LastPerformed(ParamID inId) const
    {
        ParamValue last = -1.0;
        for (const Call& call : Calls())
            if (call.mKind == 'p' && call.mId == inId)
                last = call.mValue;
        return last;
    }
    // The performed values not yet handed on, as the host hands them to the processor.
    std::vector<HostedPlugin::ParameterChange> TakeEdits()
    {
        std::vector<HostedPlugin::ParameterChange> changes;
        const std::vector<Call> calls = Calls();
        for (; mHandedOn < calls.size(); ++mHandedOn)
            if (calls[mHandedOn].mKind == 'p')
                changes.push_back({calls[mHandedOn].mId, 0, calls[mHandedOn].mValue});
        return changes;
    }

    // What the host finds wrong in the calls so far; empty when nothing.
    std::string Faults() const
    {
        int offThread = 0;
        int inState = 0;
        int unframed = 0;
        std::map<ParamID, int> open;
        for (const Call& call : Calls())
        {
            offThread += call.mOnUiThread ? 0 : 1;
            if (call.mKind == 'b')
                ++open[call.mId];
            else if (call.mKind == 'e')
                unframed += open[call.mId]-- > 0 ? 0 : 1;
            else if (call.mKind == 'p')
            {
                inState += call.mInStateCall ? 1 : 0;
                unframed += open[call.mId] > 0 ? 0 : 1;
            }
        }
        int left = 0;
        for (const auto& [id, count] : open)
            left += count > 0 ? 1 : 0;
        std::string faults;
        if (offThread > 0)
            faults += std::to_string(offThread) + " calls off the host's UI thread; ";
        if (inState > 0)
            faults += std::to_string(inState) + " performEdit inside a state call; ";
        if (unframed > 0)
            faults += std::to_string(unframed) + " performEdit or endEdit out of a gesture; ";
        if (left > 0)
            faults += std::to_string(left) + " gestures never ended; ";
        return faults;
    }

    tresult PLUGIN_API beginEdit(ParamID id) override { return Record('b', id, 0.0, 0); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        Record('p', id, value, 0);
        return mRefuseEdits ? kResultFalse : kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return Record('e', id, 0.0, 0); }
    tresult PLUGIN_API restartComponent(int32 flags) override { return Record('r', 0, 0.0, flags); }
    tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override
    {
        QUERY_INTERFACE(queried, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(queried, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    tresult Record(char inKind, ParamID inId, ParamValue inValue, int32 inFlags)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back({inKind, inId, inValue, inFlags, std::this_thread::get_id() == mUiThread,
                          mInStateCall.load()});
        return kResultOk;
    }

    const std::thread::id mUiThread = std::this_thread::get_id();
    const bool mRefuseEdits;
    std::atomic<bool> mInStateCall{false};
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
    std::size_t mHandedOn = 0;
};

// A host built as JUCE's VST3 host is: a value set on another of its threads waits in its cache
// until its UI thread hands it to the controller (Flush, on a timer there); a value set on its
// UI thread goes to the controller at once and replaces the one waiting (the dispatcher that
// drops a waiting value once the same parameter is given on the message thread); an edit the
// plug-in makes is set like a value of its UI thread, and so given back to the controller (unless
// the host is told not to, as hosts that only record the edit). The host's own value of each
// parameter is the last it set or heard.
class DispatchingHost : public IComponentHandler
{
public:
    DispatchingHost(IEditController& inController, bool inGivesBack)
        : mController(inController), mGivesBack(inGivesBack)
    {
    }

    // The host's other threads (automation).
    void SetFromAnotherThread(ParamID inId, ParamValue inValue)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mValues[inId] = inValue;
        mWaiting[inId] = inValue;
    }
    // The host's UI thread.
    void SetOnUiThread(ParamID inId, ParamValue inValue)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mValues[inId] = inValue;
            mWaiting.erase(inId);
        }
        mController.setParamNormalized(inId, inValue);
    }
    void Flush()
    {
        std::map<ParamID, ParamValue> waiting;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            waiting.swap(mWaiting);
        }
        for (const auto& [id, value] : waiting)
            mController.setParamNormalized(id, value);
    }
    ParamValue Value(ParamID inId) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mValues.find(inId);
        return found != mValues.end() ? found->second : -1.0;
    }

    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        if (!mGivesBack)
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mValues[id] = value;
            mWaiting.erase(id);
            return kResultOk;
        }
        SetOnUiThread(id, value);
        // As JUCE: the controller is given the value again unless it already holds it.
        if (std::abs(mController.getParamNormalized(id) - value) > 1e-6)
            mController.setParamNormalized(id, value);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override
    {
        QUERY_INTERFACE(queried, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(queried, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    IEditController& mController;
    const bool mGivesBack;
    mutable std::mutex mMutex;
    std::map<ParamID, ParamValue> mValues;
    std::map<ParamID, ParamValue> mWaiting;
};

// A value of a state's preset archive, -1 when it holds none.
float StateValue(const std::vector<char>& inState, const std::string& inName)
{
    std::istringstream stream(std::string(inState.begin(), inState.end()));
    Meridane::JuceMeridaneLib::PresetData preset;
    Meridane::JuceMeridaneLib::PresetData::LoadFromStream(preset, stream);
    const auto found = preset.values.find(inName);
    return found != preset.values.end() ? found->second : -1.0f;
}

class ProductHostCallsTest : public ProductBundleTest
{
protected:
    void Block(HostedPlugin& inPlugin, const std::vector<HostedPlugin::ParameterChange>& inChanges)
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        EXPECT_EQ(inPlugin.Process(kBlock, outputs, {}, inChanges), kResultOk);
    }
    ParamID Assigned(HostedPlugin& inPlugin, CtrlNumber inController)
    {
        FUnknownPtr<IMidiMapping> mapping(inPlugin.GetController());
        ParamID id = 0;
        EXPECT_TRUE(mapping);
        if (mapping)
        {
            EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, inController, id), kResultOk);
        }
        return id;
    }
    // Waits, turning the host's run loop, until the controller has done what the host's calls
    // so far began (a state request waits for its message thread).
    void Settle(HostedPlugin& inPlugin)
    {
        std::vector<char> state;
        ASSERT_TRUE(inPlugin.GetControllerState(state));
    }
    // The project as the host saves it, and gives it back in its state calls.
    struct Project
    {
        std::vector<char> mComponent;
        std::vector<char> mController;
    };
    Project mProject;
    std::map<std::string, float> mSaved;

    static Project Save(HostedPlugin& inPlugin)
    {
        Project project;
        EXPECT_TRUE(inPlugin.GetComponentState(project.mComponent));
        EXPECT_TRUE(inPlugin.GetControllerState(project.mController));
        return project;
    }
    static void Restore(HostedPlugin& inPlugin, UiThreadHost& inHost, const Project& inProject)
    {
        inHost.EnterStateCall();
        EXPECT_TRUE(inPlugin.SetComponentState(inProject.mComponent));
        EXPECT_TRUE(inPlugin.SetControllerState(inProject.mController));
        inHost.LeaveStateCall();
    }
    // Moves to the preset list's entry by the program change parameter, as host automation.
    void ChangeProgram(HostedPlugin& inPlugin, int inEntry)
    {
        IEditController& controller = *inPlugin.GetController();
        ParamID program = 0;
        bool found = false;
        for (int32 i = 0; i < controller.getParameterCount() && !found; ++i)
        {
            ParameterInfo info = {};
            ASSERT_EQ(controller.getParameterInfo(i, info), kResultOk);
            found = (info.flags & ParameterInfo::kIsProgramChange) != 0;
            program = info.id;
        }
        ASSERT_TRUE(found);
        ASSERT_EQ(inPlugin.GetController()->setParamNormalized(program, inEntry / 127.0),
                  kResultOk);
        Settle(inPlugin);
    }
    // Turns the host's run loop, handing the edits the host hears of to the processor block
    // after block, until the processor's sound differs from inFrom in more than 5 values (the
    // preset list is built in the background: a program change waits for it).
    bool HandOnUntilChanged(HostedPlugin& inPlugin, UiThreadHost& inHost,
                            const std::map<std::string, float>& inFrom)
    {
        return inPlugin.GetRunLoop().RunUntil(
            [&] {
                Block(inPlugin, inHost.TakeEdits());
                int differing = 0;
                for (const auto& [name, value] : StateValues(inPlugin))
                    differing += inFrom.count(name) != 0 && inFrom.at(name) != value ? 1 : 0;
                return differing > 5;
            },
            kPatience);
    }
};

TEST_F(ProductHostCallsTest, TheHostIsCalledOnItsUiThreadFramedAndNeverFromInsideItsStateCalls)
{
    Start(kRate, kBlock);
    UiThreadHost host;
    const HandlerGiven given(mPlugin.GetController(), &host);

    // Changes born on the plug-in's threads: a program change, a learned controller, the
    // processor's values; the host hands every edit to the processor in its next block.
    const std::map<std::string, float> init = StateValues(mPlugin);
    ChangeProgram(mPlugin, 1);
    ASSERT_TRUE(HandOnUntilChanged(mPlugin, host, init)) << "the program change is heard";
    const ParamID cutoffController = Assigned(mPlugin, kCutoffController);
    for (const double position : {0.9, 0.3})
    {
        ASSERT_EQ(mPlugin.GetController()->setParamNormalized(cutoffController, position),
                  kResultOk);
        ASSERT_TRUE(mPlugin.GetRunLoop().RunUntil(
            [&] { return std::abs(host.LastPerformed(kCutoff) - position) < 1e-6; }, kPatience))
            << "the host hears of the learned controller's value";
        Block(mPlugin, host.TakeEdits());
        if (position == 0.9)
        {
            mProject = Save(mPlugin);
            mSaved = StateValues(mPlugin);
        }
    }

    // The host gives the project back.
    const std::size_t before = host.Calls().size();
    Restore(mPlugin, host, mProject);
    mPlugin.GetRunLoop().RunFor(std::chrono::milliseconds(200));
    Block(mPlugin, host.TakeEdits());
    Settle(mPlugin);

    EXPECT_EQ(host.Faults(), "");
    bool toldOfValues = false;
    const std::vector<UiThreadHost::Call> calls = host.Calls();
    for (std::size_t i = before; i < calls.size(); ++i)
        toldOfValues = toldOfValues || (calls[i].mKind == 'r' && calls[i].mInStateCall &&
                                        (calls[i].mFlags & kParamValuesChanged) != 0);
    EXPECT_TRUE(toldOfValues) << "restartComponent(kParamValuesChanged) in the state call";
    EXPECT_EQ(StateValues(mPlugin), mSaved);
    EXPECT_NEAR(mPlugin.GetController()->getParamNormalized(kCutoff), 0.9, 1e-6);
}

TEST_F(ProductHostCallsTest, ALearnedControllerReachesTheHostAndTheProcessorInTheNextBlock)
{
    Start(kRate, kBlock);
    UiThreadHost host;
    const HandlerGiven given(mPlugin.GetController(), &host);
    const ParamID helper = Assigned(mPlugin, kCutoffController);

    for (const double position : {1.0, 0.25, 0.6})
    {
        SCOPED_TRACE(position);
        // The host hands the controller's move to the processor and to the controller.
        Block(mPlugin, {{helper, 0, position}});
        ASSERT_EQ(mPlugin.GetController()->setParamNormalized(helper, position), kResultOk);
        ASSERT_TRUE(mPlugin.GetRunLoop().RunUntil(
            [&] { return std::abs(host.LastPerformed(kCutoff) - position) < 1e-6; }, kPatience))
            << "the host hears of CUT_OFF " << position << ", last " << host.LastPerformed(kCutoff);
        Block(mPlugin, host.TakeEdits());
        EXPECT_NEAR(StateValues(mPlugin).at("CUT_OFF"), position, 1e-6);
        EXPECT_NEAR(mPlugin.GetController()->getParamNormalized(kCutoff), position, 1e-6);
    }
    EXPECT_EQ(host.Faults(), "");
}

TEST_F(ProductHostCallsTest, AStateGivenWhileTheHostRefusesEditsLeavesTheProcessorOnItsSound)
{
    Start(kRate, kBlock);
    UiThreadHost host;
    const HandlerGiven given(mPlugin.GetController(), &host);
    const std::map<std::string, float> init = StateValues(mPlugin);
    ChangeProgram(mPlugin, 1);
    ASSERT_TRUE(HandOnUntilChanged(mPlugin, host, init)) << "the program change is heard";
    const Project project = Save(mPlugin);
    const std::map<std::string, float> saved = StateValues(mPlugin);

    // A second instance, on Init, in a host that refuses every edit, opens the project.
    HostedPlugin reopened;
    std::string error;
    ASSERT_TRUE(reopened.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    ASSERT_EQ(reopened.Setup(kRate, kBlock), kResultOk);
    ASSERT_EQ(reopened.SetActive(true), kResultOk);
    ASSERT_EQ(reopened.SetProcessing(true), kResultOk);
    UiThreadHost refusing(true);
    // Destroy, at the end, takes the handler back while it lives.
    ASSERT_EQ(reopened.GetController()->setComponentHandler(&refusing), kResultOk);
    Restore(reopened, refusing, project);
    for (int block = 0; block < 4; ++block)
    {
        reopened.GetRunLoop().RunFor(std::chrono::milliseconds(30));
        Block(reopened, {});
    }
    Settle(reopened);
    EXPECT_EQ(StateValues(reopened), saved);
    EXPECT_EQ(refusing.Faults(), "");
    reopened.SetProcessing(false);
    reopened.SetActive(false);
    reopened.Destroy();
}

TEST_F(ProductHostCallsTest, TheMacrosEditHeardAfterTheHostSetItsTargetLeavesEveryoneOnOneValue)
{
    // General Level, a target of the macro Drive.
    constexpr ParamID kGeneralLevel = 0;
    constexpr ParamID kDrive = 182;
    Start(kRate, kBlock);
    IEditController& controller = *mPlugin.GetController();
    for (const auto& [givesBack, rounds] : {std::pair<bool, int>{true, 1000}, {false, 200}})
    {
        SCOPED_TRACE(givesBack ? "a host that gives every edit back" : "a host that records edits");
        DispatchingHost host(controller, givesBack);
        const HandlerGiven given(&controller, &host);

        // The host's automation thread: sets General Level when asked, then waits for what the
        // controller's message thread was given before (a project saved from that thread).
        std::mutex mutex;
        std::condition_variable turn;
        int asked = 0;
        int done = 0;
        bool stop = false;
        ParamValue automated = 0.0;
        std::thread automation([&] {
            for (int round = 1;; ++round)
            {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    turn.wait(lock, [&] { return asked >= round || stop; });
                    if (stop)
                        return;
                }
                host.SetFromAnotherThread(kGeneralLevel, automated);
                std::vector<char> state;
                EXPECT_TRUE(mPlugin.GetControllerState(state));
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    done = round;
                }
                turn.notify_all();
            }
        });

        std::mt19937 random(107);
        std::uniform_real_distribution<double> unit(0.05, 0.95);
        int disagreements = 0;
        int moved = 0;
        std::string first;
        for (int round = 1; round <= rounds; ++round)
        {
            const double before = controller.getParamNormalized(kGeneralLevel);
            // The host moves the macro on its UI thread; the macro moves General Level on the
            // plug-in's thread, whose edit waits for the host's next call. Meanwhile the host's
            // automation thread sets General Level.
            host.SetOnUiThread(kDrive, round % 2 == 0 ? 0.2 : 0.8);
            {
                std::unique_lock<std::mutex> lock(mutex);
                automated = unit(random);
                asked = round;
                turn.notify_all();
                turn.wait(lock, [&] { return done >= round; });
            }
            // The host's UI thread hands the automation's value on, and hears the macro's edit.
            host.Flush();
            Settle(mPlugin);
            std::vector<char> component;
            std::vector<char> state;
            if (!mPlugin.GetComponentState(component) || !mPlugin.GetControllerState(state))
            {
                ADD_FAILURE() << "round " << round << ": no state";
                break;
            }
            const double shown = host.Value(kGeneralLevel);
            const double held = controller.getParamNormalized(kGeneralLevel);
            moved += std::abs(held - before) > 1e-6 ? 1 : 0;
            const float saved = StateValue(state, "VOLUME");
            const float played = StateValue(component, "VOLUME");
            if (std::abs(shown - held) > 1e-6 || std::abs(saved - held) > 1e-6 ||
                std::abs(played - held) > 1e-6)
            {
                if (disagreements++ == 0)
                    first = "round " + std::to_string(round) + ": host " + std::to_string(shown) +
                            ", controller " + std::to_string(held) + ", controller's state " +
                            std::to_string(saved) + ", processor's state " +
                            std::to_string(played) + " (automation " + std::to_string(automated) +
                            ")";
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        turn.notify_all();
        automation.join();
        if (givesBack)
            RecordProperty("disagreements", disagreements);
        EXPECT_GT(moved, rounds / 2) << "the macro moves General Level";
        EXPECT_EQ(disagreements, 0) << "of " << rounds << " rounds; first: " << first;
    }
}

}  // namespace
