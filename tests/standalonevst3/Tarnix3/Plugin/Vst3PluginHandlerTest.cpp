// The component handler between the controller's edits and the processor's blocks: edits
// collapse to their last value, a busy exchange gives the block nothing (never the previous
// block's changes again), and restartComponent answers only the flags it knows.
#include "fakes/FakeVst3Plugin.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3PluginHandler.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Meridane::Standalone::Vst3PluginHandler;

namespace {

// Turns a change list into a map that can be compared whole. On the way it requires each queue to
// hold exactly one point at offset 0, which is how collapsed edits have to arrive.
std::map<ParamID, double> Values(IParameterChanges* inChanges)
{
    std::map<ParamID, double> values;
    for (int32 i = 0; i < inChanges->getParameterCount(); ++i)
    {
        IParamValueQueue* queue = inChanges->getParameterData(i);
        EXPECT_EQ(queue->getPointCount(), 1);
        // Starts on a value the check below refuses, so a getPoint that writes nothing is noticed.
        int32 offset = -1;
        ParamValue value = 0.0;
        queue->getPoint(0, offset, value);
        EXPECT_EQ(offset, 0);
        values[queue->getParameterId()] = value;
    }
    return values;
}

}  // namespace

TEST(Vst3PluginHandler, TenEditsOfOneParameterGiveOneChangeWithTheLastValue)
{
    auto* handler = new Vst3PluginHandler(8);
    // The values run from 0.1 to 1.0. The last is 10 / 10.0, exactly 1.0, so it can be compared
    // without a tolerance.
    for (int i = 1; i <= 10; ++i)
        handler->performEdit(3, i / 10.0);
    handler->performEdit(5, 0.25);
    EXPECT_EQ(Values(handler->Exchange()), (std::map<ParamID, double>{{3, 1.0}, {5, 0.25}}));
    // The first exchange took the edits with it, so a second one with no edit in between has
    // nothing to give.
    EXPECT_TRUE(Values(handler->Exchange()).empty()) << "delivered once";
    EXPECT_EQ(handler->beginEdit(99), kResultOk);
    EXPECT_EQ(handler->endEdit(99), kResultOk);
    handler->release();
}

TEST(Vst3PluginHandler, ABusyExchangeGivesAnEmptyListAndTheEditsWaitForTheNext)
{
    auto* handler = new Vst3PluginHandler(8);
    // One edit is delivered first so that there is a previous block. If the busy exchange handed
    // out the old list again, it would hold one change instead of none.
    handler->performEdit(1, 0.5);
    ASSERT_EQ(Values(handler->Exchange()).size(), 1u);
    handler->performEdit(2, 0.75);
    {
        // An edit holds the lock while the audio thread exchanges.
        auto hold = handler->HoldEditLock();
        // The exchange runs on a second thread because this one owns the lock. The join stands
        // inside the block, so the lock is held for the whole exchange.
        std::thread audio([&] {
            // Starts as true, so the false expected below must have been written by the handler.
            bool exchanged = true;
            IParameterChanges* changes = handler->Exchange(&exchanged);
            EXPECT_FALSE(exchanged);
            EXPECT_EQ(changes->getParameterCount(), 0) << "never the previous block's changes";
        });
        audio.join();
    }
    EXPECT_EQ(handler->GetBusyExchangeCount(), 1u);
    handler->performEdit(3, 0.125);
    // Parameter 1 went with the first block and must not come back; 2 was edited before the busy
    // exchange and 3 after it.
    EXPECT_EQ(Values(handler->Exchange()), (std::map<ParamID, double>{{2, 0.75}, {3, 0.125}}))
        << "the waiting edits go with the next block";
    handler->release();
}

TEST(Vst3PluginHandler, RestartFlagsTheHandlerKnows)
{
    using TarnixTest::GetFakeVst3Control;
    GetFakeVst3Control().Reset();
    // The values the controller will report. A re-send has to produce exactly these four.
    GetFakeVst3Control().mParamValues = {{0, 0.1}, {10, 0.2}, {20, 0.3}, {30, 0.4}};
    IPluginFactory* factory = TarnixTest::MakeFakeVst3Factory();
    PClassInfo info;
    factory->getClassInfo(0, &info);  // the controller class
    IEditController* controller = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(info.cid), IEditController::iid,
                                      reinterpret_cast<void**>(&controller)),
              kResultOk);

    auto* handler = new Vst3PluginHandler(8);
    // Before the controller is known a re-send finds nothing to send.
    EXPECT_EQ(handler->restartComponent(kParamValuesChanged), kResultOk);
    EXPECT_TRUE(Values(handler->Exchange()).empty());

    handler->SetController(controller);
    struct Case
    {
        int32 mFlags;
        tresult mResult;
        size_t mChanges;
    };
    // The flags are compared as a whole: each known flag is accepted alone, but the two together
    // are refused and nothing is sent. Only the parameter flag gives changes, one for each of the
    // four values above.
    const Case cases[] = {
        {kParamValuesChanged, kResultOk, 4},
        {kMidiCCAssignmentChanged, kResultOk, 0},
        {kParamValuesChanged | kMidiCCAssignmentChanged, kResultFalse, 0},
        {kParamTitlesChanged, kResultFalse, 0},
        {0, kResultFalse, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mFlags);
        EXPECT_EQ(handler->restartComponent(test.mFlags), test.mResult);
        // The exchange also empties the list for the next case. Otherwise the four changes of the
        // first case would be counted in the second, which expects none.
        EXPECT_EQ(Values(handler->Exchange()).size(), test.mChanges);
    }
    handler->restartComponent(kParamValuesChanged);
    EXPECT_EQ(Values(handler->Exchange()),
              (std::map<ParamID, double>{{0, 0.1}, {10, 0.2}, {20, 0.3}, {30, 0.4}}));
    // The handler was given the controller, so it is released before it.
    handler->release();
    controller->release();
    factory->release();
}
