// Extra slots: an instrument loaded into slot 1 or 2 gets its own parameters, the slot choice
// is announced, and slot 0's MIDI controller parameters are repeated there.
#include "ControllerTestSupport.h"

using namespace TarnixTest;

namespace {

class BaseControllerSlotsTest : public ControllerTest
{
protected:
    static constexpr int32_t kOstral = 2;  // the instrument table row of "Ostral V2"

    BaseControllerSlotsTest() { mController = MakeReadyController(); }
    ~BaseControllerSlotsTest() override { Terminate(mController); }

    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }
    ParamID SlotId(uint32_t inSlot, const std::string& inName)
    {
        uint32_t id = 0;
        EXPECT_TRUE(mController->GetParamDescProxy().GetParamIdByName(inSlot, inName, id))
            << inName;
        return id;
    }
    float ValueOf(ParamID inId)
    {
        return mController->GetParamFloatValue(static_cast<int32_t>(inId));
    }

    Steinberg::IPtr<BaseController> mController;
};

TEST_F(BaseControllerSlotsTest, LoadedInstrumentGetsParametersAndItsSlotChoice)
{
    const Steinberg::int32 hostParameters = mController->getParameterCount();
    mController->LoadSlotInstrument(1, kOstral);

    const ParamID tone = SlotId(1, "Tone");
    EXPECT_EQ(tone, 60000u);
    Meridane::WrapperLib::BaseParameter* param = mController->GetParamById(tone);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(ValueOf(tone), 0.3f);
    EXPECT_NE(mController->GetParamById(SlotId(1, "MIDI Assign")), nullptr);
    EXPECT_EQ(mController->getParameterCount(), hostParameters);  // the host sees slot 0 only
    EXPECT_EQ(mPresets->mRemovedSlots, std::vector<uint32_t>{1});
    EXPECT_FLOAT_EQ(ValueOf(Id("SlotChoice1")), 2.0f / 19.0f);
    EXPECT_EQ(mController->GetSlotInstruments().at(1), "Ostral V2");

    // The same instrument again keeps the parameters and announces the choice again.
    mController->SetParamFromX(2, Id("SlotChoice1"), Float(0.0f));
    mController->LoadSlotInstrument(1, kOstral);
    EXPECT_EQ(mController->GetParamById(tone), param);
    EXPECT_FLOAT_EQ(ValueOf(Id("SlotChoice1")), 2.0f / 19.0f);
    EXPECT_EQ(mPresets->mRemovedSlots.size(), 1u);
}

TEST_F(BaseControllerSlotsTest, InstrumentWithoutDescriptionLeavesTheSlotEmpty)
{
    mController->LoadSlotInstrument(2, 5);  // no "Helve V2.xml"
    EXPECT_FALSE(mController->GetParamDescProxy().IsSlotUsed(2));
    EXPECT_EQ(mController->GetSlotInstruments().at(2), "Helve V2");
    EXPECT_FLOAT_EQ(ValueOf(Id("SlotChoice2")), 5.0f / 19.0f);

    LogCapture log;
    mController->LoadSlotInstrument(3, kOstral);  // the controller has slots 0 to 2
    mController->LoadSlotInstrument(0, kOstral);
    EXPECT_TRUE(log.Contains("LoadSlotInstrument: bad slot id 3"));
    EXPECT_TRUE(log.Contains("LoadSlotInstrument: bad slot id 0"));
}

TEST_F(BaseControllerSlotsTest, MidiControllerChangesAreRepeatedThroughTheTransferGates)
{
    mController->LoadSlotInstrument(1, kOstral);
    mController->LoadSlotInstrument(2, kOstral);
    const ParamID wheel1 = SlotId(1, "VST3_CtrlModWheel");
    const ParamID wheel2 = SlotId(2, "VST3_CtrlModWheel");

    mController->SetParamFromX(5, Id("VST3_CtrlModWheel"), Float(0.4f));
    EXPECT_EQ(ValueOf(wheel1), 0.4f);
    EXPECT_EQ(ValueOf(wheel2), 0.4f);

    // Slot 2's gate closed: the wheel reaches slot 1 only; "Panic" passes every gate.
    mController->SetParamFromX(2, Id("SlotTransfer2_VST3_CtrlModWheel"), Float(0.0f));
    mController->SetParamFromX(5, Id("VST3_CtrlModWheel"), Float(0.7f));
    EXPECT_EQ(ValueOf(wheel1), 0.7f);
    EXPECT_EQ(ValueOf(wheel2), 0.4f);
    mController->SetParamFromX(2, Id("Panic"), Float(1.0f));
    EXPECT_EQ(ValueOf(SlotId(1, "Panic")), 1.0f);
    EXPECT_EQ(ValueOf(SlotId(2, "Panic")), 1.0f);

    // Other parameters stay in slot 0.
    mController->SetParamFromX(2, Id("Drive"), Float(0.9f));
    EXPECT_EQ(ValueOf(SlotId(1, "Tone")), 0.3f);
}

}  // namespace
