// The processor's parameter store: VST and internal values, what reaches the engine and what
// only is stored, the refusals, the well-known internal parameters that drive the processor
// (controller writes only), the controller's messages and the engine values sent back.

#include "wrapperlib/VST3/ProcessorRig.h"

#include "jucemeridanelib/Midi/MidiAssignmentConfig.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Processor/ProcessDataManager.h"

#include <cmath>
#include <limits>

using Meridane::WrapperLib::BaseProcessor;
using Meridane::WrapperLib::kMidiAssignmentChangedParamId;
using Meridane::WrapperLib::kParamOriginController;
using Meridane::WrapperLib::kParamOriginEngine;
using Meridane::WrapperLib::kParamOriginState;
using namespace Steinberg;
using TarnixTest::LogCapture;
using TarnixTest::ProcessorTest;
using TarnixTest::ScopedLogConfig;

namespace {

class BaseProcessorParamsTest : public ProcessorTest
{
protected:
    // The engine values that the last blocks of the (last made) engine received, by engine id.
    std::vector<float> Received(int32_t inEngineId) const
    {
        std::vector<float> values;
        for (const auto& packet : mControl.LastProcessor()->mParamChangesIn)
            if (packet.mId == inEngineId)
                values.push_back(packet.mValue);
        return values;
    }

    int32_t Signed(uint32_t inId) const { return static_cast<int32_t>(inId); }
};

}  // namespace

TEST_F(BaseProcessorParamsTest, ControllerValuesAreStoredAndReachTheEngine)
{
    BaseProcessor& processor = Start();
    const int32_t cutoff = Signed(Id("Cutoff"));
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(cutoff), 0.25f);

    EXPECT_EQ(SendFloat(Id("Cutoff"), 0.75f), kResultOk);
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(cutoff), 0.75f);
    const uint8_t curve[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Send(Id("Curve"), curve, sizeof(curve)), kResultOk);
    Play();
    EXPECT_EQ(Received(TarnixTest::kEngineCutoff), (std::vector<float>{0.75f}));
    ASSERT_EQ(mControl.LastProcessor()->mMsgIn.size(), 1u);
    EXPECT_EQ(mControl.LastProcessor()->mMsgIn[0].second, std::vector<uint8_t>(curve, curve + 8));

    // The engine's own values and the host's automation are stored, not sent back to it.
    processor.SetVstValue(cutoff, 0.5f, kParamOriginEngine);
    EXPECT_FALSE(processor.SetInternalValue(Signed(Id("Curve")), 8, curve, kParamOriginEngine));
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(cutoff), 0.5f);
    Play();
    EXPECT_EQ(Received(TarnixTest::kEngineCutoff).size(), 1u);

    // After terminate nothing is forwarded, and nothing is stored for slots that are gone.
    processor.terminate();
    LogCapture log;
    processor.SetVstValue(cutoff, 0.5f, kParamOriginController);
    EXPECT_TRUE(log.Contains("BaseProcessor: vst param id does not exist: ")) << log.Text();
}

TEST_F(BaseProcessorParamsTest, ReadsOfIdsWithoutValueAreRefused)
{
    BaseProcessor& processor = Start();
    LogCapture log;
    EXPECT_EQ(processor.GetVstParameterValue(59999), -1.0f);
    EXPECT_EQ(processor.GetVstParameterValue(Signed(Id("Curve"))), -1.0f);
    EXPECT_EQ(processor.GetVstParameterValue(Signed(60000)), -1.0f);
    EXPECT_TRUE(log.Contains("GetVstParameterValue: bad param id: 59999"));
    int32_t size = 7;
    const void* data = &size;
    processor.GetInternalValue(Signed(Id("Cutoff")), size, data);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(log.Contains("BaseProcessor: internal param id does not exist: "));
    processor.GetInternalValue(Signed(Id("Curve")), size, data);
    EXPECT_EQ(size, 8);
    EXPECT_NE(data, nullptr);
}

TEST_F(BaseProcessorParamsTest, InternalWritesThatDoNotFitAreRefusedWithoutReadingTooFar)
{
    BaseProcessor& processor = Start();
    const int32_t presetLoading = Signed(Id("PresetLoading"));
    const uint8_t twenty[20] = {};
    const uint16_t two = 0x3F80;  // the upper half of 1.0f: read as a float it would be garbage
    struct Case
    {
        int32_t id;
        int32_t size;
        const void* data;
        const char* message;
    };
    const Case cases[] = {
        {Signed(Id("Cutoff")), 4, twenty, "Not an internal param : id=0"},
        {Signed(Id("Curve")), 20, twenty, " desc size shorter than param size received "},
        {presetLoading, 2, &two, " desc size shorter than param size received "},
        {presetLoading, 0, nullptr, " desc size shorter than param size received "},
        {Signed(0x80000000u | 59000u), 4, twenty, "descriptor is not initialized"},
        {Signed(Meridane::WrapperLib::ComposeSlotParamId(1, 0, true)), 4, twenty,
         "descriptor is not initialized"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(processor.SetInternalValue(c.id, c.size, c.data, kParamOriginController));
        EXPECT_TRUE(log.Contains(c.message)) << c.message << "\n" << log.Text();
    }
    EXPECT_FALSE(processor.IsPresetLoading());
    EXPECT_EQ(InternalFloat(Id("PresetLoading")), 0.0f);
    EXPECT_TRUE(Heard());

    // A value that is not a number is not stored.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(SendFloat(Id("Cutoff"), nan), kResultOk);
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(Signed(Id("Cutoff"))), 0.25f);
}

TEST_F(BaseProcessorParamsTest, PresetAndEngineLoadingSilenceTheBlocksOnlyWhenTheControllerSaysSo)
{
    BaseProcessor& processor = Start();
    const float on = 1.0f;
    // From a state, a preset or the engine the values are only stored.
    for (int32_t origin : {kParamOriginState, kParamOriginEngine})
    {
        processor.SetInternalValue(Signed(Id("PresetLoading")), 4, &on, origin);
        processor.SetInternalValue(Signed(Id("EngineLoading")), 4, &on, origin);
        EXPECT_FALSE(processor.IsPresetLoading());
        EXPECT_EQ(processor.GetNbEnginesToLoad(), 0);
        EXPECT_TRUE(Heard());
    }

    EXPECT_EQ(SendFloat(Id("PresetLoading"), 1.0f), kResultOk);
    EXPECT_TRUE(processor.IsPresetLoading());
    EXPECT_FALSE(Heard());
    SendFloat(Id("PresetLoading"), 0.0f);
    EXPECT_TRUE(Heard());

    // While engines are to be loaded the blocks are silent, but the engines still take their
    // notes and values: nothing is lost meanwhile.
    SendFloat(Id("EngineLoading"), 2.0f);
    EXPECT_EQ(processor.GetNbEnginesToLoad(), 2);
    EXPECT_TRUE(processor.IsPresetLoading());
    const int32_t calls = mControl.LastProcessor()->mProcessCalls;
    EXPECT_FALSE(Heard());
    EXPECT_GT(mControl.LastProcessor()->mProcessCalls, calls);
    SendFloat(Id("EngineLoading"), 0.0f);
    SendFloat(Id("PresetLoading"), 0.0f);
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorParamsTest, InstrumentChoicesLoadTheirRowIntoTheExtraSlots)
{
    BaseProcessor& processor = Start(true);
    ASSERT_EQ(processor.GetPlugInsManager()->GetNbSlots(), 3u);
    ScopedLogConfig config("audio_engine notice\n");
    struct Case
    {
        uint32_t choice;
        float value;
        const char* notice;
    };
    const Case cases[] = {
        {Id("SlotChoice1"), 1.0f,
         "[Processor] Loading Params and Engine on slot 1 instrument id = Test Plugin"},
        {Id("SlotChoice1"), 0.99f, "[Processor] Test Plugin already loaded on slot 1"},
        {Id("SlotChoice2"), 1.0f,
         "[Processor] Loading Params and Engine on slot 2 instrument id = Test Plugin"},
        // Rows without an engine of this product, and values below the table's first row.
        {Id("SlotChoice1"), 0.5f,
         "[Processor] Loading Params and Engine on slot 1 instrument id = Verrine V"},
        {Id("SlotChoice2"), -0.5f,
         "[Processor] Loading Params and Engine on slot 2 instrument id = \n"},
        {Id("SlotChoice2"), -3.0e9f, "[Processor]  already loaded on slot 2"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        SendFloat(c.choice, c.value);
        EXPECT_TRUE(log.Contains(c.notice)) << c.notice << "\n" << log.Text();
    }
    EXPECT_EQ(processor.GetParamDescProxy().GetDescriptorIndexForSlot(1), 10);
    EXPECT_EQ(processor.GetParamDescProxy().GetDescriptorIndexForSlot(2), -1);
    EXPECT_EQ(processor.GetPlugInsManager()->GetProcessorIdForSlot(2), -1);
}

TEST_F(BaseProcessorParamsTest, EngineLoadingEndsWithOneReportToTheController)
{
    BaseProcessor& processor = Start(true);
    processor.connect(&mPeer);
    ScopedLogConfig config("audio_engine notice\n");
    LogCapture log;
    SendFloat(Id("EngineLoading"), 2.0f);
    EXPECT_FALSE(Heard());
    SendFloat(Id("SlotChoice1"), 1.0f);
    EXPECT_EQ(processor.GetNbEnginesToLoad(), 1);
    EXPECT_FALSE(Heard());
    SendFloat(Id("SlotChoice2"), 1.0f);
    EXPECT_EQ(processor.GetNbEnginesToLoad(), 0);
    SendFloat(Id("SlotChoice2"), 1.0f);
    EXPECT_EQ(processor.GetNbEnginesToLoad(), 0);

    const std::string done =
        "[Processor] EngineLoading Done - send it to the controller through asynchronous "
        "RunWorkingThread call";
    const std::string text = log.Text();
    EXPECT_NE(text.find(done), std::string::npos) << text;
    EXPECT_EQ(text.find(done), text.rfind(done));
    processor.RunTimerTick();
    const auto reports = mPeer.For(Id("EngineLoading"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Float(), 0.0f);

    SendFloat(Id("PresetLoading"), 0.0f);
    // Both extra slots run the instrument: the block is heard through slot 0.
    mControl.mScript.mEchoInputs = false;
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorParamsTest, MidiAssignmentRecordsChangeTheLearnTable)
{
    BaseProcessor& processor = Start();
    auto assignment = [&processor](int inController, int inChannel) {
        int paramId = -1;
        float low = 0.0f, high = 0.0f;
        bool relative = false;
        int takeover = 0;
        processor.GetControllerAssignment(inController, inChannel, paramId, low, high, relative,
                                          takeover, false);
        return std::make_pair(paramId, relative);
    };
    const int32_t assign[4] = {static_cast<int32_t>(Id("Cutoff")), 74, 2, 1};
    EXPECT_EQ(Send(kMidiAssignmentChangedParamId, assign, sizeof(assign)), kResultOk);
    EXPECT_EQ(assignment(74, 2), std::make_pair(static_cast<int>(Id("Cutoff")), true));

    // A record cut short is refused without being read past its end.
    LogCapture log;
    const int32_t shortRecord[2] = {static_cast<int32_t>(Id("Mode")), 75};
    EXPECT_NE(Send(kMidiAssignmentChangedParamId, shortRecord, sizeof(shortRecord)), kResultOk);
    EXPECT_EQ(assignment(75, 0).first, -1);

    // A whole reload record (longer than the parameter) replaces the table.
    Meridane::JuceMeridaneLib::MidiConfigManager controllerTable;
    controllerTable.SetMIDICCAssigned(static_cast<int>(Id("Mode")), 20, 0);
    const std::string reload = controllerTable.BuildReloadRecord();
    EXPECT_EQ(Send(kMidiAssignmentChangedParamId, reload.data(),
                   static_cast<uint32_t>(reload.size())),
              kResultOk);
    EXPECT_EQ(assignment(20, 0).first, static_cast<int>(Id("Mode")));
    EXPECT_EQ(assignment(74, 2).first, -1);

    // Controller -1 removes the parameter's assignment.
    const int32_t release[4] = {static_cast<int32_t>(Id("Mode")), -1, 0, 0};
    EXPECT_EQ(Send(kMidiAssignmentChangedParamId, release, sizeof(release)), kResultOk);
    EXPECT_EQ(assignment(20, 0).first, -1);
}

TEST_F(BaseProcessorParamsTest, MessagesThatAreNotValuesGoToTheSdkBase)
{
    BaseProcessor& processor = Start();
    LogCapture log;
    const double wide = 0.5;
    EXPECT_EQ(Send(Id("Cutoff"), &wide, sizeof(wide)), kResultFalse);
    EXPECT_TRUE(log.Contains("could not process the paramdata (id:0, name:Cutoff)")) << log.Text();
    EXPECT_TRUE(log.Contains("assert fail  => res == Steinberg::kResultOk"));
    EXPECT_TRUE(log.Contains("could not convert message\n[LOG] ## paramid = 0"));
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(Signed(Id("Cutoff"))), 0.25f);
    EXPECT_EQ(processor.notify(nullptr), kResultFalse);
    EXPECT_TRUE(log.Contains("input message ptr is null"));

    // A text message is the SDK base's.
    IPtr<Vst::HostMessage> text(new Vst::HostMessage, false);
    text->setMessageID("TextMessage");
    text->getAttributes()->setString("Text", u"hello");
    EXPECT_EQ(processor.notify(text), kResultOk);
}

TEST_F(BaseProcessorParamsTest, EngineValuesGoToTheControllerWhenTheyChange)
{
    BaseProcessor& processor = Start();
    processor.connect(&mPeer);
    const uint32_t cutoff = Id("Cutoff");
    // The engine holds the value it was given: nothing to report.
    processor.SendEngineValueToController(0, static_cast<int32_t>(cutoff));
    EXPECT_TRUE(mPeer.For(cutoff).empty());

    mControl.LastProcessor()->mValues[TarnixTest::kEngineCutoff] = 0.625f;
    processor.SendEngineValueToController(0, static_cast<int32_t>(cutoff));
    ASSERT_EQ(mPeer.For(cutoff).size(), 1u);
    EXPECT_EQ(mPeer.For(cutoff)[0].Float(), 0.625f);
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(cutoff)), 0.625f);
    // Stored as the engine's own value: it is not sent back to the engine.
    Play();
    EXPECT_TRUE(Received(TarnixTest::kEngineCutoff).empty());

    // Without a controller nothing can be sent; a host that disconnected it on its way out is
    // no error.
    processor.disconnect(&mPeer);
    ScopedLogConfig info("message info\n");
    LogCapture log;
    const float value = 0.5f;
    EXPECT_FALSE(processor.SendMessageToController(&value, 4, static_cast<int32_t>(cutoff)));
    EXPECT_TRUE(
        log.Contains("| info   | BP::could not send message to the controller - idx = 0 "
                     "internal = 0 name : Cutoff"))
        << log.Text();
}
