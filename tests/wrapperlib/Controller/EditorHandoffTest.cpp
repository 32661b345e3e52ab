// The editor hand-off: changes marked on any thread reach the widgets only on the editor's thread
// (JUCE's message thread, this test's own), once per frame, a stored change of one parameter
// coalesced into its latest value while shown values and data values keep their order; a
// widget that stopped watching (and is gone) is never called, not even when an earlier call of
// the same delivery took it down; letting the editor side go drops what is pending; and a
// process with no message manager is told at once.
#include "wrapperlib/Controller/EditorHandoff.h"

#include "wrapperlib/Params/ParamSenders.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

// JUCE's own step of its message loop (Linux): delivers what is pending, false when nothing is.
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using Meridane::WrapperLib::EditorHandoff;
using Meridane::WrapperLib::IParamListener;
using Meridane::WrapperLib::kSenderController;
using Meridane::WrapperLib::kSenderHostAutomation;
using Meridane::WrapperLib::kSenderMidiController;
using Meridane::WrapperLib::kSenderMidiTakeover;
using Meridane::WrapperLib::kSenderPresetLoading;
using Meridane::WrapperLib::ParamID;
using Meridane::WrapperLib::ParamValue;

namespace {

ParamValue Float(float inValue)
{
    ParamValue value;
    value.SetFloat(inValue);
    return value;
}

ParamValue Data(std::vector<unsigned char> inBytes)
{
    ParamValue value;
    value.SetData(inBytes.data(), static_cast<int32_t>(inBytes.size()));
    return value;
}

struct Delivery
{
    ParamID mId;
    ParamValue mValue;
    int mSender;
    std::thread::id mThread;
};

// A widget's side: records what it is told and on which thread.
class Recorder : public IParamListener
{
public:
    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDeliveries.push_back(Delivery{inId, *inValue, inSender, std::this_thread::get_id()});
    }
    std::vector<Delivery> Deliveries() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDeliveries;
    }
    std::vector<Delivery> DeliveriesOf(ParamID inId) const
    {
        std::vector<Delivery> found;
        for (const Delivery& delivery : Deliveries())
            if (delivery.mId == inId)
                found.push_back(delivery);
        return found;
    }

private:
    mutable std::mutex mMutex;
    std::vector<Delivery> mDeliveries;
};

// The widgets that were destroyed, by address.
struct Graveyard
{
    std::set<const void*> mDestroyed;
    bool Holds(const void* inWidget) const { return mDestroyed.count(inWidget) != 0; }
};

// A widget that may be destroyed while the hand-off still knows its address. It lives in storage
// that outlives it, so a call after its destruction either hits the interface's pure virtual
// (the crash seen in hosts) or reaches this class, which fails the test.
class Widget : public IParamListener
{
public:
    Widget(Graveyard& inGraveyard, std::function<void()> inOnCall = {})
        : mGraveyard(&inGraveyard), mOnCall(std::move(inOnCall))
    {
        mGraveyard->mDestroyed.erase(this);  // a new widget where an old one was
    }
    ~Widget() override { mGraveyard->mDestroyed.insert(this); }
    void OnParamChanged(ParamID inId, const ParamValue*, int) override
    {
        if (mGraveyard->Holds(this))
        {
            ADD_FAILURE() << "a destroyed widget was told of parameter " << inId;
            return;
        }
        ++mCalls;
        if (mOnCall)
            mOnCall();
    }
    int mCalls = 0;

private:
    Graveyard* mGraveyard;
    std::function<void()> mOnCall;
};

// Storage for one Widget that stays after the widget is destroyed.
class WidgetSlot
{
public:
    template <typename... Args>
    Widget* Make(Args&&... inArgs)
    {
        return new (mStorage) Widget(std::forward<Args>(inArgs)...);
    }
    Widget* Get() { return std::launder(reinterpret_cast<Widget*>(mStorage)); }
    void Destroy() { Get()->~Widget(); }

private:
    alignas(Widget) unsigned char mStorage[sizeof(Widget)];
};

// Turns JUCE's loop on this thread until inDone holds or a few seconds pass.
bool DispatchUntil(const std::function<bool()>& inDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!inDone())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class EditorHandoffTest : public ::testing::Test
{
protected:
    // On another thread, as the host's automation or the processor's echo would.
    void MarkFromAnotherThread(const std::function<void()>& inMarks)
    {
        std::thread other(inMarks);
        other.join();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    EditorHandoff mHandoff;
};

constexpr ParamID kCutoff = 11;
constexpr ParamID kResonance = 12;
constexpr ParamID kUnwatched = 13;
constexpr ParamID kAssignment = 14;

}  // namespace

TEST_F(EditorHandoffTest, MarksFromAnotherThreadReachTheWidgetsOnTheEditorsThreadAtMostOncePerFrame)
{
    Recorder widget;
    mHandoff.Watch(kCutoff, &widget);
    mHandoff.Watch(kResonance, &widget);
    const std::thread::id editorThread = std::this_thread::get_id();
    constexpr int kMarks = 400;
    std::atomic<bool> done{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread automation([&] {
        for (int step = 1; step <= kMarks; ++step)
        {
            const ParamValue value = Float(static_cast<float>(step) / kMarks);
            mHandoff.OnParamChanged(kCutoff, &value, kSenderHostAutomation);
            mHandoff.OnParamChanged(kResonance, &value, kSenderController);
            mHandoff.OnParamChanged(kUnwatched, &value, kSenderHostAutomation);
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        done = true;
    });
    EXPECT_TRUE(DispatchUntil([&] {
        const std::vector<Delivery> cutoff = widget.DeliveriesOf(kCutoff);
        return done && !cutoff.empty() && cutoff.back().mValue.GetFloat() == 1.0f;
    })) << "the last change is delivered without a flush by hand";
    automation.join();
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    EXPECT_TRUE(DispatchUntil([&] { return mHandoff.GetPendingCount() == 0; }));

    const std::vector<Delivery> deliveries = widget.Deliveries();
    for (const Delivery& delivery : deliveries)
        ASSERT_EQ(delivery.mThread, editorThread) << "a widget was called off the editor's thread";
    EXPECT_TRUE(widget.DeliveriesOf(kUnwatched).empty());
    EXPECT_EQ(widget.DeliveriesOf(kResonance).back().mValue.GetFloat(), 1.0f);
    // One refresh per parameter and frame, whatever the rate of the changes.
    const uint64_t flushes = mHandoff.GetFlushCount();
    EXPECT_LE(widget.DeliveriesOf(kCutoff).size(), flushes);
    EXPECT_LE(widget.DeliveriesOf(kResonance).size(), flushes);
    EXPECT_LT(widget.DeliveriesOf(kCutoff).size(), static_cast<std::size_t>(kMarks));
    EXPECT_LE(flushes, static_cast<uint64_t>(elapsedMs / (EditorHandoff::kFrameMs - 2) + 2))
        << "over " << elapsedMs << " ms";
    EXPECT_EQ(mHandoff.GetDeliveredCount(), deliveries.size());
}

TEST_F(EditorHandoffTest, StoredChangesCoalesceIntoTheLatestWhileShownAndDataValuesKeepTheirOrder)
{
    struct Mark
    {
        ParamID mId;
        ParamValue mValue;
        int mSender;
    };
    const std::vector<Mark> marks = {
        {kCutoff, Float(0.1f), kSenderHostAutomation},
        {kResonance, Float(0.2f), kSenderMidiTakeover},
        {kCutoff, Float(0.3f), kSenderMidiController},
        {kAssignment, Data({1, 2}), kSenderController},
        {kResonance, Float(0.4f), kSenderMidiTakeover},
        {kResonance, Float(0.6f), kSenderHostAutomation},
        {kAssignment, Data({3}), kSenderController},
        {kCutoff, Float(0.5f), kSenderPresetLoading},
        {kResonance, Float(0.7f), kSenderController},
    };
    // The first stored change of a parameter holds its place; it carries the latest value.
    const std::vector<Mark> expected = {
        {kCutoff, Float(0.5f), kSenderPresetLoading},
        {kResonance, Float(0.2f), kSenderMidiTakeover},
        {kAssignment, Data({1, 2}), kSenderController},
        {kResonance, Float(0.4f), kSenderMidiTakeover},
        {kResonance, Float(0.7f), kSenderController},
        {kAssignment, Data({3}), kSenderController},
    };
    Recorder widget;
    for (const ParamID id : {kCutoff, kResonance, kAssignment})
        mHandoff.Watch(id, &widget);
    MarkFromAnotherThread([&] {
        for (const Mark& mark : marks)
            mHandoff.OnParamChanged(mark.mId, &mark.mValue, mark.mSender);
    });
    EXPECT_TRUE(widget.Deliveries().empty()) << "nothing is delivered before the editor's thread";
    EXPECT_EQ(mHandoff.GetPendingCount(), expected.size());
    mHandoff.Flush();

    const std::vector<Delivery> deliveries = widget.Deliveries();
    ASSERT_EQ(deliveries.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(deliveries[index].mId, expected[index].mId);
        EXPECT_TRUE(deliveries[index].mValue == expected[index].mValue);
        EXPECT_EQ(deliveries[index].mSender, expected[index].mSender);
    }
    EXPECT_EQ(mHandoff.GetPendingCount(), 0u);
    EXPECT_EQ(mHandoff.GetFlushCount(), 1u);
}

TEST_F(EditorHandoffTest, AWidgetThatStoppedWatchingIsNeverCalled)
{
    Graveyard graveyard;
    const ParamValue value = Float(0.25f);
    const auto markBoth = [&] {
        MarkFromAnotherThread([&] {
            mHandoff.OnParamChanged(kCutoff, &value, kSenderHostAutomation);
            mHandoff.OnParamChanged(kResonance, &value, kSenderHostAutomation);
        });
    };

    {
        SCOPED_TRACE("closed while its change was pending");
        WidgetSlot closing;
        mHandoff.Watch(kCutoff, closing.Make(graveyard));
        markBoth();
        mHandoff.Unwatch(kCutoff, closing.Get());
        closing.Destroy();
        mHandoff.Flush();
    }
    // An earlier call of the same delivery takes a widget down (a panel rebuilt from a value).
    struct Case
    {
        const char* mName;
        ParamID mVictimId;
    };
    for (const Case& takenDown : {Case{"the same parameter's next widget", kCutoff},
                                  Case{"a widget of a later change", kResonance}})
    {
        SCOPED_TRACE(takenDown.mName);
        WidgetSlot victim;
        WidgetSlot rebuilder;
        mHandoff.Watch(kCutoff, rebuilder.Make(graveyard, [&] {
            mHandoff.Unwatch(takenDown.mVictimId, victim.Get());
            victim.Destroy();
        }));
        mHandoff.Watch(takenDown.mVictimId, victim.Make(graveyard));
        markBoth();
        mHandoff.Flush();
        EXPECT_EQ(rebuilder.Get()->mCalls, 1);
        mHandoff.Unwatch(kCutoff, rebuilder.Get());
        rebuilder.Destroy();
    }
    {
        SCOPED_TRACE("the editor side let go with changes pending");
        Recorder widget;
        mHandoff.Watch(kCutoff, &widget);
        markBoth();
        EXPECT_EQ(mHandoff.GetPendingCount(), 1u);
        mHandoff.ReleaseEditorSide();
        EXPECT_EQ(mHandoff.GetPendingCount(), 0u);
        markBoth();
        EXPECT_EQ(mHandoff.GetPendingCount(), 0u) << "nobody watches: nothing is recorded";
        mHandoff.Flush();
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        EXPECT_TRUE(widget.Deliveries().empty());
    }
}

TEST(EditorHandoff, WithoutAMessageManagerAMarkIsDeliveredAtOnce)
{
    // Other tests of this program may have left JUCE's message manager behind.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::deleteInstance();
    EditorHandoff handoff;
    Recorder widget;
    handoff.Watch(kCutoff, &widget);
    const ParamValue value = Float(0.75f);
    handoff.OnParamChanged(kCutoff, &value, kSenderHostAutomation);
    handoff.OnParamChanged(kUnwatched, &value, kSenderHostAutomation);

    const std::vector<Delivery> deliveries = widget.Deliveries();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].mId, kCutoff);
    EXPECT_EQ(deliveries[0].mValue.GetFloat(), 0.75f);
    EXPECT_EQ(deliveries[0].mThread, std::this_thread::get_id());
    EXPECT_EQ(handoff.GetPendingCount(), 0u);
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
}
