// Changes handed to the controller from other threads are applied on the message thread, in
// their order; a failing change does not stop the ones after it.
#include "ControllerTestSupport.h"

#include <stdexcept>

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
    EXPECT_EQ(mHandler.mCalls.size(), 20u);  // sender 2: every change went to the host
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

TEST_F(BaseControllerDispatchTest, BeforeInitializeChangesAreDropped)
{
    auto fresh = MakeController(InstallProductAs("Fresh"));
    EXPECT_NO_THROW(fresh->DispatchParamMessage(1, 2, 0, Float(0.5f)));
}

}  // namespace
