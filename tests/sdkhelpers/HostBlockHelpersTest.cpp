// The host-side helpers: the event list and the parameter changes keep their fixed capacity and
// refuse what does not fit, and the builder hands out a complete host block.

#include "sdkhelpers/EventList.h"
#include "sdkhelpers/ParameterChanges.h"
#include "sdkhelpers/ProcessDataBuilder.h"

#include <gtest/gtest.h>

using Meridane::SdkHelpers::EventList;
using Meridane::SdkHelpers::ParameterChanges;
using Meridane::SdkHelpers::ProcessDataBuilder;
using Steinberg::Vst::Event;

TEST(EventList, KeepsEventsUpToItsCapacity)
{
    // Room for two events, so the third add below is refused and the first two stay as they were.
    EventList events(2);
    EXPECT_TRUE(events.AddNoteOn(3, 1, 60, 0.5f));
    EXPECT_TRUE(events.AddNoteOff(9, 1, 60, 0.0f));
    EXPECT_FALSE(events.AddNoteOn(10, 1, 61, 0.5f));
    EXPECT_EQ(events.getEventCount(), 2);
    Event event{};
    ASSERT_EQ(events.getEvent(1, event), Steinberg::kResultOk);
    EXPECT_EQ(event.type, Event::kNoteOffEvent);
    EXPECT_EQ(event.sampleOffset, 9);
    EXPECT_EQ(event.noteOff.pitch, 60);
    // The valid indices are 0 and 1; one past the end and a negative index both have to fail.
    EXPECT_NE(events.getEvent(2, event), Steinberg::kResultOk);
    EXPECT_NE(events.getEvent(-1, event), Steinberg::kResultOk);
    events.Clear();
    EXPECT_EQ(events.getEventCount(), 0);

    Steinberg::Vst::IEventList* asInterface = nullptr;
    ASSERT_EQ(events.queryInterface(Steinberg::Vst::IEventList::iid,
                                    reinterpret_cast<void**>(&asInterface)),
              Steinberg::kResultOk);
    EXPECT_EQ(asInterface, &events);
    // Balances the reference taken by the query; the list itself is a local object and goes away
    // with the test.
    asInterface->release();
}

TEST(ParameterChanges, OneQueuePerIdInFirstAddedOrder)
{
    // Two queues of two points each: id 7 takes queue 0, id 3 takes queue 1, and the second point
    // for 7 joins queue 0 instead of opening another.
    ParameterChanges changes(2, 2);
    EXPECT_TRUE(changes.AddPoint(7, 0, 0.1));
    EXPECT_TRUE(changes.AddPoint(3, 4, 0.2));
    EXPECT_TRUE(changes.AddPoint(7, 8, 0.3));
    EXPECT_FALSE(changes.AddPoint(7, 9, 0.4));  // the queue is full
    EXPECT_FALSE(changes.AddPoint(5, 0, 0.5));  // every queue is in use
    ASSERT_EQ(changes.getParameterCount(), 2);
    Steinberg::Vst::IParamValueQueue* first = changes.getParameterData(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParameterId(), 7u);
    ASSERT_EQ(first->getPointCount(), 2);
    Steinberg::int32 offset = 0;
    Steinberg::Vst::ParamValue value = 0.0;
    ASSERT_EQ(first->getPoint(1, offset, value), Steinberg::kResultOk);
    EXPECT_EQ(offset, 8);
    EXPECT_EQ(value, 0.3);
    EXPECT_NE(first->getPoint(2, offset, value), Steinberg::kResultOk);
    EXPECT_EQ(changes.getParameterData(2), nullptr);

    changes.Clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    // Id 5 was refused while both queues were taken. Its queue now holds one point, which shows
    // that Clear drops the old points along with the queues.
    EXPECT_TRUE(changes.AddPoint(5, 0, 0.5));
    EXPECT_EQ(changes.getParameterData(0)->getPointCount(), 1);
}

TEST(ProcessDataBuilder, BuildsACompleteHostBlock)
{
    ProcessDataBuilder host(128, 2, 2);
    host.Events().AddNoteOn(0, 0, 60, 1.0f);
    host.Changes().AddPoint(1, 0, 0.5);
    // The request for 256 frames exceeds the 128 the builder was made for, so the block is cut to
    // 128.
    Steinberg::Vst::ProcessData& data = host.Build(256);
    EXPECT_EQ(data.numSamples, 128);
    ASSERT_EQ(data.numInputs, 1);
    ASSERT_EQ(data.numOutputs, 1);
    EXPECT_EQ(data.inputs[0].numChannels, 2);
    // The block points at the builder's own buffers, so a test can fill Input and read Output
    // directly, without copying.
    EXPECT_EQ(data.outputs[0].channelBuffers32[1], host.Output(1));
    EXPECT_EQ(data.inputs[0].channelBuffers32[0], host.Input(0));
    EXPECT_EQ(data.inputEvents->getEventCount(), 1);
    EXPECT_EQ(data.inputParameterChanges->getParameterCount(), 1);
    // No rate was set, so this is the builder's default.
    EXPECT_EQ(data.processContext->sampleRate, 44100.0);
    EXPECT_EQ(data.symbolicSampleSize, Steinberg::Vst::kSample32);

    host.SetUseContext(false);
    host.SetUseEvents(false);
    host.SetUseChanges(false);
    host.Clear();
    ProcessDataBuilder outputsOnly(64, 0, 2);
    // The switches show in the next Build, where each part turned off is a null pointer and not an
    // empty object.
    Steinberg::Vst::ProcessData& bare = host.Build(64);
    EXPECT_EQ(bare.processContext, nullptr);
    EXPECT_EQ(bare.inputEvents, nullptr);
    EXPECT_EQ(bare.inputParameterChanges, nullptr);
    // Zero input channels mean no input bus at all, whereas the two channels above made one bus.
    EXPECT_EQ(outputsOnly.Build(64).inputs, nullptr);
    EXPECT_EQ(outputsOnly.Build(64).numInputs, 0);
}
