// Changes handed to the controller from other threads are applied on the message thread, in
// their order; a failing change does not stop the ones after it; the processor's values and a
// host's states given at once on two threads meet on the plug-in's message thread.
#include "ControllerTestSupport.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

using namespace TarnixTest;

namespace {

class BaseControllerDispatchTest : public ControllerTest
{
protected:
    BaseControllerDispatchTest() { mController = MakeReadyController(); }
    ~BaseControllerDispatchTest() override
    {
        if (mController)
            Terminate(mController);
    }

    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }

    Steinberg::IPtr<BaseController> mController;
};

TEST_F(BaseControllerDispatchTest, ChangesFromAnotherThreadApplyOnTheMessageThreadInOrder)
{
    RecordingListener listener;
    const ParamID drive = Id("Drive");
    const ParamID local = Id("Local");
    mController->AddParamListener(drive, &listener);
    mController->AddParamListener(local, &listener);
    mHandler.mCalls.clear();

    std::thread producer([&] {
        for (int i = 1; i <= 20; ++i)
            mController->SetVstValue(static_cast<int32_t>(drive), static_cast<float>(i) / 20.0f, 2);
        const float value = 0.5f;
        mController->SetInternalValue(static_cast<int32_t>(local), 4, &value, 2);
    });
    producer.join();
    EXPECT_TRUE(listener.mChanges.empty());  // nothing applied on the producer's thread
    EXPECT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(drive)), 0.0f);

    RunMessageLoopUntilIdle();

    ASSERT_EQ(listener.mChanges.size(), 21u);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(listener.mChanges[static_cast<std::size_t>(i)].mValue.GetFloat(),
                  static_cast<float>(i + 1) / 20.0f);
        EXPECT_EQ(listener.mChanges[static_cast<std::size_t>(i)].mThread,
                  std::this_thread::get_id());
    }
    EXPECT_EQ(listener.mChanges.back().mId, local);
    EXPECT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(drive)), 1.0f);
    // Sender 2: every change went to the host, each in a gesture of its own.
    EXPECT_EQ(std::count_if(mHandler.mCalls.begin(), mHandler.mCalls.end(),
                            [](const std::string& call) { return call.rfind("perform", 0) == 0; }),
              20);
    EXPECT_EQ(mHandler.mCalls.size(), 60u);
    mController->RemoveParamListener(drive, &listener);
    mController->RemoveParamListener(local, &listener);
}

TEST_F(BaseControllerDispatchTest, AFailingChangeIsLoggedAndTheNextOnesStillApply)
{
    LogCapture log;
    RecordingListener listener;
    listener.mOnChange = [](const RecordingListener::Change& inChange) {
        if (inChange.mValue.GetFloat() == 0.25f)
            throw std::runtime_error("listener broke");
    };
    const ParamID drive = Id("Drive");
    mController->AddParamListener(drive, &listener);
    std::thread producer([&] {
        mController->SetVstValue(static_cast<int32_t>(drive), 0.25f, 2);
        mController->SetVstValue(static_cast<int32_t>(drive), 0.5f, 2);
    });
    producer.join();
    EXPECT_NO_THROW(RunMessageLoopUntilIdle());
    EXPECT_TRUE(log.Contains("parameter message failed"));
    EXPECT_TRUE(log.Contains("listener broke"));
    EXPECT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(drive)), 0.5f);
    mController->RemoveParamListener(drive, &listener);
}

TEST_F(BaseControllerDispatchTest, MessagesForATerminatedControllerAreDropped)
{
    const ParamID drive = Id("Drive");
    std::thread producer([&] { mController->SetVstValue(static_cast<int32_t>(drive), 0.5f, 2); });
    producer.join();
    Terminate(mController);
    mController = nullptr;
    EXPECT_NO_THROW(RunMessageLoopUntilIdle());
}

TEST_F(BaseControllerDispatchTest, ProcessorValuesAndAHostsStatesFromTwoThreadsApplyOneAtATime)
{
    // As in a host: the controller on the plug-in's own message thread, whatever JUCE's message
    // manager (which this test's thread runs) says.
    auto controller = Steinberg::owned(new BaseController(FakeServices(), kFixtureProduct));
    ASSERT_EQ(controller->initialize(mHost), Steinberg::kResultOk);
    controller->connect(&mPeer);
    EXPECT_FALSE(controller->IsOnMessageThread());
    std::promise<bool> asked;
    controller->GetMessageThread()->Post([&] { asked.set_value(controller->IsOnMessageThread()); });
    EXPECT_TRUE(asked.get_future().get());

    RecordingListener listener;
    const ParamID drive = Id("Drive");
    controller->AddParamListener(drive, &listener);
    Steinberg::IPtr<Steinberg::MemoryStream> saved = Steinberg::owned(new Steinberg::MemoryStream);
    ASSERT_EQ(controller->getState(saved), Steinberg::kResultOk);
    const std::string state(saved->getData(), static_cast<std::size_t>(saved->getSize()));

    // The processor's thread sends values while the host's restores states.
    constexpr int kValues = 300;
    constexpr int kStates = 5;
    std::thread processor([&] {
        for (int i = 1; i <= kValues; ++i)
        {
            Steinberg::Vst::HostMessage message;
            const float value = static_cast<float>(i) / kValues;
            ASSERT_TRUE(Meridane::WrapperLib::SetBinaryMessage(static_cast<int32_t>(drive), &value,
                                                               sizeof(value), &message, nullptr));
            controller->notify(&message);
        }
    });
    std::thread::id hostThread;
    std::thread host([&] {
        hostThread = std::this_thread::get_id();
        for (int i = 0; i < kStates; ++i)
        {
            Steinberg::IPtr<Steinberg::MemoryStream> stream =
                Steinberg::owned(new Steinberg::MemoryStream);
            Steinberg::int32 written = 0;
            stream->write(const_cast<char*>(state.data()),
                          static_cast<Steinberg::int32>(state.size()), &written);
            stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            EXPECT_EQ(controller->setState(stream), Steinberg::kResultOk);
        }
    });
    processor.join();
    host.join();
    // A call that waits for the message thread: everything posted before it has run.
    ASSERT_EQ(controller->getState(saved), Steinberg::kResultOk);

    // Every change was applied on the message thread, or on the host's thread as the message
    // thread while it gave a state (the listener's record, unguarded, would not survive two at
    // once under the sanitizers), and every message to the processor (a state announcement for
    // each state) arrived whole.
    ASSERT_FALSE(listener.mChanges.empty());
    std::promise<std::thread::id> messageThreadId;
    controller->GetMessageThread()->Post(
        [&] { messageThreadId.set_value(std::this_thread::get_id()); });
    const std::thread::id messageThread = messageThreadId.get_future().get();
    EXPECT_NE(messageThread, std::this_thread::get_id());
    for (const RecordingListener::Change& change : listener.mChanges)
        EXPECT_TRUE(change.mThread == messageThread || change.mThread == hostThread);
    const ParamID sync = Id("StateSynchronisation");
    int announcements = 0;
    for (const FakeProcessorPeer::Received& received : mPeer.mReceived)
        if (received.mId == sync)
        {
            ++announcements;
            EXPECT_FLOAT_EQ(received.AsFloat(), 0.1f);
        }
    EXPECT_EQ(announcements, kStates);
    controller->RemoveParamListener(drive, &listener);
    controller->disconnect(&mPeer);
    controller->terminate();
}

TEST_F(BaseControllerDispatchTest, BeforeInitializeChangesAreDropped)
{
    auto fresh = MakeController(InstallProductAs("Fresh"));
    EXPECT_NO_THROW(fresh->DispatchParamMessage(1, 2, 0, Float(0.5f)));
}

}  // namespace
