// The controller's end of the processor exchange: values sent as parameter messages to a fake
// processor, values received from it, the state-synchronisation answer, and what is refused.
#include "ControllerTestSupport.h"

#include <public.sdk/source/vst/hosting/hostclasses.h>

using namespace TarnixTest;

namespace {

// Checks both directions of the message exchange between a ready controller and the processor.
// Outgoing values start as edits or direct sends and are caught by mPeer, which stands in for the
// processor and can be told to refuse. Incoming values are packed into a HostMessage and given to
// notify, as a host would pass them on. Whether a value travels or applies depends on its
// descriptor, on the controller being ready, and on a state or preload in progress, so tests that
// change those conditions do so around the step they check.
class BaseControllerExchangeTest : public ControllerTest
{
protected:
    BaseControllerExchangeTest() { mController = MakeReadyController(); }
    ~BaseControllerExchangeTest() override
    {
        if (mController)
            Terminate(mController);
    }

    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }

    // The processor sends a value: a parameter message to the controller's notify.
    Steinberg::tresult FromProcessor(ParamID inId, const void* inData, uint32_t inSize)
    {
        Steinberg::Vst::HostMessage message;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a result.
        EXPECT_TRUE(Meridane::WrapperLib::SetBinaryMessage(static_cast<int32_t>(inId), inData,
                                                           inSize, &message, nullptr));
        return mController->notify(&message);
    }
    Steinberg::tresult FromProcessor(ParamID inId, float inValue)
    {
        // Sends the float's four raw bytes. The message carries no kind, so the receiving end has
        // to know that they are a float.
        return FromProcessor(inId, &inValue, sizeof(inValue));
    }

    Steinberg::IPtr<BaseController> mController;
};

TEST_F(BaseControllerExchangeTest, TransmittedInternalValuesTravelToTheProcessor)
{
    const ParamID curve = Id("Curve");
    const ParamID synchronisation = Id("StateSynchronisation");
    mPeer.mReceived.clear();
    EXPECT_TRUE(mController->SetParamFromX(8, curve, Data({1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_TRUE(mController->SetParamFromX(2, synchronisation, Float(0.3f)));
    // Local's descriptor does not let it travel, so three accepted edits leave only two messages.
    EXPECT_TRUE(mController->SetParamFromX(8, Id("Local"), Float(0.3f)));  // stays here

    ASSERT_EQ(mPeer.mReceived.size(), 2u);
    EXPECT_EQ(mPeer.mReceived[0].mId, curve);
    EXPECT_EQ(mPeer.mReceived[0].mBytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(mPeer.mReceived[1].mId, synchronisation);
    EXPECT_EQ(mPeer.mReceived[1].mBytes.size(), 4u);
    EXPECT_EQ(mPeer.mReceived[1].AsFloat(), 0.3f);
}

// Curve would normally be sent. During a load it is still accepted with true but stays here, while
// the synchronisation value must pass, because the two sides use it to agree on the end of the
// load.
TEST_F(BaseControllerExchangeTest, WhileAStateLoadsOnlyTheSynchronisationValueGoesOut)
{
    mPeer.mReceived.clear();
    mController->SetStateLoading(true);
    EXPECT_TRUE(mController->SetParamFromX(8, Id("Curve"), Data({1})));
    EXPECT_TRUE(mController->SetParamFromX(2, Id("StateSynchronisation"), Float(0.1f)));
    mController->SetStateLoading(false);
    ASSERT_EQ(mPeer.mReceived.size(), 1u);
    EXPECT_EQ(mPeer.mReceived[0].mId, Id("StateSynchronisation"));
}

// Both messages carry four bytes, so the size cannot tell a float from data. The parameter's
// descriptor decides: Local becomes 0.625 and Curve keeps its bytes. Both arrive at the listener
// with sender 2.
TEST_F(BaseControllerExchangeTest, ProcessorValuesApplyByTheDescriptorsKind)
{
    RecordingListener listener;
    const ParamID local = Id("Local");
    const ParamID curve = Id("Curve");
    mController->AddParamListener(local, &listener);
    mController->AddParamListener(curve, &listener);
    mHandler.mCalls.clear();

    EXPECT_EQ(FromProcessor(local, 0.625f), Steinberg::kResultOk);
    const uint8_t bytes[4] = {9, 8, 7, 6};
    EXPECT_EQ(FromProcessor(curve, bytes, 4), Steinberg::kResultOk);

    ASSERT_EQ(listener.mChanges.size(), 2u);
    EXPECT_TRUE(listener.mChanges[0].mValue.IsFloat());
    EXPECT_EQ(listener.mChanges[0].mValue.GetFloat(), 0.625f);
    EXPECT_EQ(listener.mChanges[0].mSender, 2);
    EXPECT_FALSE(listener.mChanges[1].mValue.IsFloat());
    EXPECT_EQ(listener.mChanges[1].mValue, Data({9, 8, 7, 6}));
    EXPECT_TRUE(mHandler.mCalls.empty());  // applied, not sent anywhere
    mController->RemoveParamListener(local, &listener);
    mController->RemoveParamListener(curve, &listener);
}

// kResultOk means that the message was recognised, not that its value was applied: a short float,
// an unknown id and a controller that is not ready all get it. kResultFalse is left for a foreign
// message id and for null.
TEST_F(BaseControllerExchangeTest, ProcessorMessagesThatCannotApplyAreDroppedWithALog)
{
    LogCapture log;
    const ParamID local = Id("Local");
    const uint8_t twoBytes[2] = {1, 2};
    EXPECT_EQ(FromProcessor(local, twoBytes, 2), Steinberg::kResultOk);  // a float needs 4
    EXPECT_EQ(mController->GetParamFloatValue(static_cast<int32_t>(local)), 0.0f);
    EXPECT_TRUE(log.Contains("a float value needs 4 bytes"));

    EXPECT_EQ(FromProcessor(0x8000FFF0u, 0.5f), Steinberg::kResultOk);  // no such parameter
    // The log is searched for this exact text, spacing included.
    EXPECT_TRUE(log.Contains("can' t apply param "));
    EXPECT_TRUE(log.Contains("[LOG] ## inId = " + std::to_string(0x8000FFF0u)));

    mController->SetInitialized(false);
    EXPECT_EQ(FromProcessor(local, 0.5f), Steinberg::kResultOk);
    mController->SetInitialized(true);
    EXPECT_TRUE(log.Contains("[P->C] do not process as Controller not yet initialized"));
    EXPECT_EQ(mController->GetParamFloatValue(static_cast<int32_t>(local)), 0.0f);

    Steinberg::Vst::HostMessage other;
    other.setMessageID("somethingelse");
    EXPECT_EQ(mController->notify(&other), Steinberg::kResultFalse);
    EXPECT_EQ(mController->notify(nullptr), Steinberg::kResultFalse);
}

TEST_F(BaseControllerExchangeTest, DuringAPreloadOnlySlot0ValuesApply)
{
    // Slot 1 needs an instrument before it has a Tone parameter. The id is then looked up by slot
    // and name.
    mController->LoadSlotInstrument(1, 2);
    uint32_t tone = 0;
    ASSERT_TRUE(mController->GetParamDescProxy().GetParamIdByName(1, "Tone", tone));
    mPresets->mPreloadPending = true;
    const float value = 0.9f;
    // True although the value is dropped, so the return value alone does not show whether it was
    // applied. The read on the next line does.
    EXPECT_TRUE(mController->ApplyParameterFromProcessor(&value, 4, tone));
    EXPECT_NE(mController->GetVstParameterValue(static_cast<int32_t>(tone)), 0.9f);
    EXPECT_TRUE(mController->ApplyParameterFromProcessor(&value, 4, Id("Local")));
    EXPECT_EQ(mController->GetParamFloatValue(static_cast<int32_t>(Id("Local"))), 0.9f);
    mPresets->mPreloadPending = false;
}

// The processor reports 4 while a state is loading and the controller stands at 2. That one
// message ends the loading, moves the status on to 5 and sends back a 2 as the acknowledgement.
TEST_F(BaseControllerExchangeTest, ProcessorDoneEndsTheStateLoadingAndIsAcknowledged)
{
    const ParamID synchronisation = Id("StateSynchronisation");
    mController->SetStateLoading(true);
    mController->SetSyncStatus(2);
    mPeer.mReceived.clear();
    EXPECT_EQ(FromProcessor(synchronisation, BaseController::StateSyncToFloat(4)),
              Steinberg::kResultOk);
    EXPECT_FALSE(mController->IsStateLoading());
    EXPECT_EQ(mController->GetSyncStatus(), 5);
    ASSERT_EQ(mPeer.mReceived.size(), 1u);
    EXPECT_EQ(mPeer.mReceived[0].mId, synchronisation);
    EXPECT_EQ(mPeer.mReceived[0].AsFloat(), BaseController::StateSyncToFloat(2));
}

// Each refusal returns false and, except when there is no peer, leaves its own log text. The order
// matters: the peer is disconnected last, because the refusal before it needs one that is
// connected.
TEST_F(BaseControllerExchangeTest, SendingIsRefusedWithoutPeerDescriptorOrFlag)
{
    LogCapture log;
    const uint8_t bytes[16] = {};
    EXPECT_FALSE(mController->SendParamToProcessor(bytes, 4, 0x8000FFF0u));
    EXPECT_TRUE(log.Contains("BC::paramid descriptor not found - idx = "));
    // Nine bytes exceed Curve's eight, and the call after it has a length but no data.
    EXPECT_FALSE(mController->SendParamToProcessor(bytes, 9, Id("Curve")));
    EXPECT_FALSE(mController->SendParamToProcessor(nullptr, 4, Id("Curve")));
    EXPECT_TRUE(log.Contains("BC::incoherent datasizeof no data - idx = "));
    EXPECT_FALSE(mController->SendParamToProcessor(bytes, 4, Id("Local")));
    EXPECT_TRUE(log.Contains("BC::this message should not be send to the processor - idx = "));

    // A processor that refuses the message: the value is lost, and said so.
    mPeer.mRefuse = true;
    EXPECT_FALSE(mController->SendParamToProcessor(bytes, 8, Id("Curve")));
    EXPECT_TRUE(log.Contains("BC::could not send steinberg msg - idx = "));
    mPeer.mRefuse = false;

    // No processor any more (the host disconnected it on its way out): nobody to tell, nothing
    // lost, nothing logged as lost.
    const std::size_t logged = log.Text().size();
    mController->disconnect(&mPeer);
    EXPECT_FALSE(mController->SendParamToProcessor(bytes, 8, Id("Curve")));
    EXPECT_EQ(std::string::npos, log.Text().find("could not send", logged));
}

TEST_F(BaseControllerExchangeTest, MidiConfigurationChangesReachTheProcessorWhole)
{
    mPeer.mReceived.clear();
    mController->StoreConfig("Mine", mController->GetCurrentConfig());
    ASSERT_FALSE(mPeer.mReceived.empty());
    // The last message is the one examined, so others may come before it. Its length is checked
    // first, since the comparison reads eight bytes from the start of the record.
    const auto& record = mPeer.mReceived.back();
    EXPECT_EQ(record.mId, 0x80000004u);
    ASSERT_GE(record.mBytes.size(),
              sizeof(Meridane::JuceMeridaneLib::MidiConfigManager::kReloadSignature));
    EXPECT_EQ(std::memcmp(record.mBytes.data(),
                          Meridane::JuceMeridaneLib::MidiConfigManager::kReloadSignature, 8),
              0);
}

}  // namespace
