// The controller's calls to its host: made at once on the host's UI thread (this test's) and
// on a thread inside one of the host's calls; from any other thread they wait, in order, for
// the UI thread, a framed edit of one parameter taking its newer value in its place. Every
// performEdit is framed (an open gesture frames its own), a host calling back from inside a
// delivery gets the new calls after the current one, and edits held for a state the host gives
// are dropped, those waiting from before included. A program list change goes once, after the
// restart, to a host with a unit handler. The outbox tells whether the host heard an edit of a
// parameter after a given time or has one waiting.
#include "wrapperlib/Controller/HostCallOutbox.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Meridane::WrapperLib::HostCallOutbox;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Records "b 3", "p 3 0.25", "e 3", "r 4", "l 0" with the thread of each call; refuses every
// edit when told; a unit handler only when told.
class Host : public IComponentHandler, public IUnitHandler
{
public:
    std::vector<std::string> mCalls;
    std::vector<std::thread::id> mThreads;
    std::function<void()> mOnPerform;
    bool mRefuseEdits = false;
    bool mUnitHandler = false;

    tresult PLUGIN_API beginEdit(ParamID id) override { return Add("b " + std::to_string(id)); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        Add("p " + std::to_string(id) + " " + text);
        if (mOnPerform)
            std::exchange(mOnPerform, nullptr)();
        return mRefuseEdits ? kResultFalse : kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return Add("e " + std::to_string(id)); }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        return Add("r " + std::to_string(flags));
    }
    tresult PLUGIN_API notifyUnitSelection(UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange(ProgramListID list, int32 program) override
    {
        return Add("l " + std::to_string(list) + (program == kAllProgramInvalid ? "" : " ?"));
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (mUnitHandler && FUnknownPrivate::iidEqual(iid, IUnitHandler::iid))
        {
            *obj = static_cast<IUnitHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    tresult Add(std::string inCall)
    {
        mCalls.push_back(std::move(inCall));
        mThreads.push_back(std::this_thread::get_id());
        return kResultOk;
    }
};

class HostCallOutboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOutbox.SetUiThread();
        mOutbox.SetHandler(&mHost);
    }
    template <typename Calls>
    void OnAnotherThread(Calls inCalls)
    {
        std::thread other(inCalls);
        other.join();
    }

    Host mHost;
    HostCallOutbox mOutbox;
};

using Calls = std::vector<std::string>;

TEST_F(HostCallOutboxTest, CallsFromAnotherThreadWaitForTheUiThreadFramedAndCoalesced)
{
    OnAnotherThread([this] {
        mOutbox.PerformEdit(3, 0.25);
        mOutbox.PerformEdit(4, 0.5);
        mOutbox.PerformEdit(3, 0.75);  // takes the place of 0.25
        mOutbox.RestartComponent(kParamValuesChanged);
        mOutbox.BeginEdit(5);
        mOutbox.PerformEdit(5, 0.1);
        mOutbox.PerformEdit(5, 0.2);  // a gesture keeps every value
        mOutbox.EndEdit(5);
        mOutbox.PerformEdit(3, 1.0);  // 3's framed edit still waits: it takes 1.0
        EXPECT_FALSE(mOutbox.Deliver());
    });
    EXPECT_TRUE(mHost.mCalls.empty());
    EXPECT_TRUE(mOutbox.Deliver());
    EXPECT_EQ(mHost.mCalls, (Calls{"b 3", "p 3 1", "e 3", "b 4", "p 4 0.5", "e 4", "b 5", "p 5 0.1",
                                   "p 5 0.2", "e 5", "r 4"}));
    for (const std::thread::id thread : mHost.mThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(mOutbox.Waiting(), 0u);
}

TEST_F(HostCallOutboxTest, OnTheUiThreadTheHostIsCalledAtOnceAfterWhatWaits)
{
    OnAnotherThread([this] { mOutbox.PerformEdit(1, 0.5); });
    mOutbox.PerformEdit(2, 0.5);
    EXPECT_EQ(mHost.mCalls, (Calls{"b 1", "p 1 0.5", "e 1", "b 2", "p 2 0.5", "e 2"}));

    // A host that calls the controller back from its performEdit: the new edit comes after.
    mHost.mCalls.clear();
    mHost.mOnPerform = [this] { mOutbox.PerformEdit(7, 1.0); };
    mOutbox.PerformEdit(6, 0.0);
    EXPECT_EQ(mHost.mCalls, (Calls{"b 6", "p 6 0", "e 6", "b 7", "p 7 1", "e 7"}));
}

TEST_F(HostCallOutboxTest, AHostCallOnAnotherThreadIsAnsweredThere)
{
    std::thread::id caller;
    OnAnotherThread([&] {
        caller = std::this_thread::get_id();
        const HostCallOutbox::HostCallScope scope(mOutbox);
        mOutbox.RestartComponent(kParamValuesChanged);
        mOutbox.PerformEdit(1, 0.5);
    });
    ASSERT_EQ(mHost.mCalls, (Calls{"b 1", "p 1 0.5", "e 1"}));
    EXPECT_EQ(mHost.mThreads[0], caller);
    // The restart waits for the UI thread: a scope on another thread does not take its queue.
    EXPECT_TRUE(mOutbox.Deliver());
    EXPECT_EQ(mHost.mCalls.back(), "r 4");
}

TEST_F(HostCallOutboxTest, HeldEditsAreDroppedWithThoseWaitingFromBefore)
{
    OnAnotherThread([this] {
        mOutbox.PerformEdit(1, 0.5);
        mOutbox.BeginEdit(2);
    });
    mOutbox.HoldEdits();
    mOutbox.PerformEdit(3, 0.5);
    mOutbox.RestartComponent(kParamValuesChanged);
    mOutbox.ReleaseEdits();
    mOutbox.EndEdit(2);
    mOutbox.PerformEdit(4, 0.5);
    EXPECT_EQ(mHost.mCalls, (Calls{"b 2", "r 4", "e 2", "b 4", "p 4 0.5", "e 4"}));
    // An end with no beginning goes nowhere; without a handler nothing is kept, and the edit
    // says there is no host to tell.
    EXPECT_EQ(mOutbox.EndEdit(9), kResultFalse);
    mOutbox.SetHandler(nullptr);
    EXPECT_EQ(mOutbox.PerformEdit(4, 0.5), kNotInitialized);
    EXPECT_EQ(mOutbox.Waiting(), 0u);
}

TEST_F(HostCallOutboxTest, AProgramListChangeGoesOnceAfterTheRestartToAHostWithAUnitHandler)
{
    mHost.mUnitHandler = true;
    OnAnotherThread([this] {
        mOutbox.NotifyProgramListChange(0);
        mOutbox.RestartComponent(kParamValuesChanged);
        mOutbox.NotifyProgramListChange(0);
    });
    EXPECT_EQ(mOutbox.Waiting(), 2u);
    EXPECT_TRUE(mOutbox.Deliver());
    EXPECT_EQ(mHost.mCalls, (Calls{"r 4", "l 0"}));
    // A host without one is not told.
    mHost.mUnitHandler = false;
    mOutbox.NotifyProgramListChange(0);
    EXPECT_EQ(mHost.mCalls, (Calls{"r 4", "l 0"}));
    EXPECT_EQ(mOutbox.Waiting(), 0u);
}

TEST_F(HostCallOutboxTest, TheHostHearsAnEditAfterAValueItSetWhenTheEditWaitsOrWasTakenSince)
{
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const int64_t before = now();
    EXPECT_FALSE(mOutbox.EditHeardSince(3, before));
    OnAnotherThread([this] { mOutbox.PerformEdit(3, 0.5); });
    // Waiting: whenever the host set its value, it hears the edit after it.
    EXPECT_TRUE(mOutbox.EditHeardSince(3, now()));
    EXPECT_FALSE(mOutbox.EditHeardSince(4, before));
    EXPECT_TRUE(mOutbox.Deliver());
    const int64_t after = now();
    EXPECT_TRUE(mOutbox.EditHeardSince(3, before));
    EXPECT_FALSE(mOutbox.EditHeardSince(3, after));
    // A value the host gives back from inside the edit is set after the edit began.
    int64_t givenBack = 0;
    mHost.mOnPerform = [&] { givenBack = now(); };
    mOutbox.PerformEdit(5, 0.25);
    EXPECT_FALSE(mOutbox.EditHeardSince(5, givenBack));
    // An edit the host refused, or one dropped for a state the host gives, was never heard.
    mHost.mRefuseEdits = true;
    const int64_t refused = now();
    mOutbox.PerformEdit(6, 0.5);
    EXPECT_FALSE(mOutbox.EditHeardSince(6, refused));
    OnAnotherThread([this] { mOutbox.PerformEdit(7, 0.5); });
    mOutbox.HoldEdits();
    mOutbox.ReleaseEdits();
    EXPECT_FALSE(mOutbox.EditHeardSince(7, refused));
}

}  // namespace
