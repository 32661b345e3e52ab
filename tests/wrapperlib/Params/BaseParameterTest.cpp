// Listeners of parameter objects: order, duplicates, removal (also from inside a
// notification), stored and passed-through values; and the internal parameter's value.

#include "wrapperlib/Params/BaseParameter.h"
#include "wrapperlib/Params/IParamListener.h"
#include "wrapperlib/Params/InternalParam.h"
#include "wrapperlib/Params/ParamSenders.h"

#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Meridane::WrapperLib;
using TarnixTest::LogCapture;

namespace {

// One notification as a listener saw it. The equality operator lets a test compare the whole call
// list at once, so order, repeat count, value and sender are checked together. Exact float
// comparison is fine because the values are only stored and handed on.
struct Call
{
    std::string listener;
    ParamID id;
    float value;
    int sender;
    bool operator==(const Call& o) const
    {
        return listener == o.listener && id == o.id && value == o.value && sender == o.sender;
    }
};

// Several recorders append to one shared vector, which is what makes the order between listeners
// visible. The vector is held by reference, so it must outlive the recorder.
class Recorder : public IParamListener
{
public:
    Recorder(std::string name, std::vector<Call>& calls) : mName(std::move(name)), mCalls(calls) {}
    void OnParamChanged(ParamID id, const ParamValue* value, int sender) override
    {
        // The call is recorded before the reaction runs, so a listener that removes itself in the
        // reaction still shows up in the list. A value that is not a float is recorded as -1.
        mCalls.push_back({mName, id, value->IsFloat() ? value->GetFloat() : -1.0f, sender});
        // Calling an empty std::function throws, and most recorders have no reaction.
        if (mReaction)
            mReaction();
    }
    std::function<void()> mReaction;

private:
    std::string mName;
    std::vector<Call>& mCalls;
};

constexpr ParamID kInternalId = kInternalParamIdFlag | 5;

ParamValue Float(float value)
{
    ParamValue v;
    v.SetFloat(value);
    return v;
}

}  // namespace

TEST(BaseParameter, ListenersAreToldInOrderAndRemovedOnce)
{
    std::vector<Call> calls;
    Recorder a("a", calls), b("b", calls);
    InternalParam param(kInternalId, "Volume", false, {}, "dB");
    EXPECT_EQ(param.GetId(), kInternalId);
    EXPECT_EQ(param.GetName(), "Volume");
    EXPECT_EQ(param.GetUnit(), "dB");
    // No default value was passed to the constructor, so the parameter starts at 0.
    EXPECT_EQ(param.GetValue()->GetFloat(), 0.0f);

    param.AddListener(&a);
    param.AddListener(&b);
    param.AddListener(&a);  // twice: told twice
    const ParamValue half = Float(0.5f);
    param.SetValueAndNotify(&half, kSenderController);
    // The sender is written as a plain number on purpose of comparison: kSenderController must
    // equal 2, and further down kSenderPresetLoading 4 and kSenderMidiTakeover 6. Renumbering the
    // senders breaks these expectations.
    EXPECT_EQ(calls, (std::vector<Call>{{"a", kInternalId, 0.5f, 2},
                                        {"b", kInternalId, 0.5f, 2},
                                        {"a", kInternalId, 0.5f, 2}}));

    // The first entry goes; the other "a" keeps its place after "b".
    EXPECT_TRUE(param.RemoveListener(&a));
    calls.clear();
    // No value is given here, so the listeners get the stored 0.5 from the earlier
    // SetValueAndNotify.
    param.NotifyListeners(kSenderPresetLoading);
    EXPECT_EQ(calls, (std::vector<Call>{{"b", kInternalId, 0.5f, 4}, {"a", kInternalId, 0.5f, 4}}));

    // A value passed through is not stored.
    calls.clear();
    const ParamValue quarter = Float(0.25f);
    param.NotifyListenersWithValue(&quarter, kSenderMidiTakeover);
    EXPECT_EQ(calls,
              (std::vector<Call>{{"b", kInternalId, 0.25f, 6}, {"a", kInternalId, 0.25f, 6}}));
    EXPECT_EQ(param.GetValue()->GetFloat(), 0.5f);

    // This takes the second entry of "a", leaving only "b"; the next removal therefore finds
    // nothing, returns false and logs. A null listener is refused the same way.
    EXPECT_TRUE(param.RemoveListener(&a));
    LogCapture log;
    EXPECT_FALSE(param.RemoveListener(&a));
    EXPECT_FALSE(param.RemoveListener(nullptr));
    EXPECT_TRUE(log.Contains("could not find listener to remove ")) << log.Text();
    EXPECT_TRUE(log.Contains("BaseParameter.cpp:")) << log.Text();
    EXPECT_EQ(param.GetListenerCount(), 1u);
}

TEST(BaseParameter, ListenersChangingTheListDuringANotification)
{
    std::vector<Call> calls;
    Recorder a("a", calls), b("b", calls), c("c", calls), late("late", calls);
    InternalParam param(kInternalId, "P", false, {}, "");
    param.AddListener(&a);
    param.AddListener(&b);
    param.AddListener(&c);
    // "a" removes itself and "b" and adds "late"; "b" must not be called (it might be gone),
    // "c" still is, "late" only from the next change on.
    a.mReaction = [&] {
        param.RemoveListener(&a);
        param.RemoveListener(&b);
        param.AddListener(&late);
    };
    // The list is a, b, c at the start. After the reaction of "a" it is c, late, hence the count
    // of 2, yet this pass must still reach "c" exactly once and skip "late".
    param.NotifyListeners(kSenderController);
    EXPECT_EQ(calls, (std::vector<Call>{{"a", kInternalId, 0.0f, 2}, {"c", kInternalId, 0.0f, 2}}));
    EXPECT_EQ(param.GetListenerCount(), 2u);

    calls.clear();
    param.NotifyListeners(kSenderController);
    EXPECT_EQ(calls,
              (std::vector<Call>{{"c", kInternalId, 0.0f, 2}, {"late", kInternalId, 0.0f, 2}}));
}

TEST(BaseParameter, InternalParamKeepsDataAndFloatsAsGiven)
{
    ParamValue block;
    const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    block.SetData(bytes, 16);
    InternalParam param(kInternalId, "Assignment", false, {}, "", block);
    // Nothing has been set yet, so this is the default block handed to the constructor.
    EXPECT_EQ(*param.GetValue(), block);

    // Stored unclamped, whatever the sender; a data value replaces a float and back.
    const ParamValue big = Float(7.5f);
    param.SetValueAndNotify(&big, kSenderController);
    EXPECT_EQ(param.GetValue()->GetFloat(), 7.5f);
    param.SetValueAndNotify(&block, kSenderHostAutomation);
    EXPECT_EQ(*param.GetValue(), block);

    LogCapture log;
    // A null value is logged with the parameter's name and leaves the stored block in place.
    param.SetValueAndNotify(nullptr, kSenderController);
    EXPECT_TRUE(log.Contains("no value given for parameter Assignment")) << log.Text();
    EXPECT_EQ(*param.GetValue(), block);
}
