/*
 * Drives PlugInsManager through its life cycle against a scripted fake engine and judges it by
 * return values, captured log text and the calls the engine recorded. A test first describes
 * instruments and registers engine libraries, then calls CheckProcessorDescriptors, which creates
 * the slots, then LoadPlugIns, which fills slot 0 with the main engine; CreateProcessorInSlot
 * fills or empties the extra slots afterwards. Binding happens while a processor enters a slot, so
 * values, instrument assignments and refusals have to be in place before that call. The fixture's
 * modifier and the engine script are the state shared by these steps.
 */
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"

#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/Params/ParamIds.h"

#include "EngineHostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using Meridane::WrapperLib::InstrumentParamDesc;
using Meridane::WrapperLib::kInternalParamIdFlag;
using Meridane::WrapperLib::ParameterDescriptor;
using Meridane::WrapperLib::PlugInHandler;
using Meridane::WrapperLib::PlugInsManager;
using TarnixTest::EngineParam;
using TarnixTest::LogCapture;
using TarnixTest::ScopedLogConfig;
using TarnixTest::TestParamsModifier;

namespace {

constexpr const char* kBindingOk = "[XML] Binding between vst3 and engine parameters OK";
constexpr const char* kBindingFailed = "[XML] Binding between vst3 and engine parameters FAILED";

// Engine parameter ids of the fake engine's script.
constexpr int32_t kCutoffId = 5;
constexpr int32_t kModeId = 6;
constexpr int32_t kLoadingId = 7;
constexpr int32_t kBlobId = 8;
constexpr int32_t kIgnoredId = 9;
constexpr int32_t kLevelId = 12;

// Adds a ready-made engine script and instrument layout to the shared host fixture. The
// expectations below depend on the exact order and values set here.
class PlugInsManagerTest : public TarnixTest::EngineHostTest
{
protected:
    PlugInsManagerTest()
    {
        mControl.mScript.mProductName = "FakeEngine";
        // Binding matches these names against the engine name given as second argument of
        // EngineParam. "NoSuchParam" and "DONT_TRANSMIT_TO_ENGINE" are absent from the list. The
        // last number of Blob is its size in bytes and agrees with the descriptor's data block.
        mControl.mScript.mParams = {{"Cutoff", kCutoffId},   {"Mode", kModeId},
                                    {"Loading", kLoadingId}, {"Blob", kBlobId, 0.0f, 0, 4},
                                    {"Ignored", kIgnoredId}, {"Level", kLevelId}};
    }

    // Instrument `index`, driven by processor `processorId`:
    //   VST 0 Cutoff, 1 Mode (3 items), 2 Unnamed (no engine name), 3 Local (not transmitted),
    //   4 Ignored ("ignoreonload"), 5 Level (engine listener);
    //   internal 0 PresetLoading, 1 Blob (4-byte data block).
    InstrumentParamDesc& DescribeInstrument(uint32_t index, int32_t processorId)
    {
        // A descriptor's index is its position in the order of the Add calls, counted separately
        // for VST and internal ones. New descriptors belong at the end, otherwise the indices used
        // throughout the tests shift.
        InstrumentParamDesc& instrument = Instrument(index);
        instrument.AddVstDescriptor(EngineParam("Cutoff", "Cutoff", processorId), false);
        ParameterDescriptor mode = EngineParam("Mode", "Mode", processorId);
        mode.mIsDiscrete = true;
        mode.mDiscreteItems = {"a", "b", "c"};
        // The engine integer behind each item: a value of 0.9 picks item 2, whose integer 2 in the
        // range 0..2 is sent as 1.0.
        mode.mDiscreteProcessorValues = {0, 1, 2};
        instrument.AddVstDescriptor(mode, false);
        instrument.AddVstDescriptor(EngineParam("Unnamed", "", processorId), false);
        ParameterDescriptor local = EngineParam("Local", "DONT_TRANSMIT_TO_ENGINE", processorId);
        // Keeps the binding from looking for this name in the engine, so the descriptor stays at
        // engine id -1 without making the binding fail.
        local.mTransmitToEngine = false;
        instrument.AddVstDescriptor(local, false);
        ParameterDescriptor ignored = EngineParam("Ignored", "Ignored", processorId);
        ignored.mFlags |= ParameterDescriptor::kFlagIgnoreOnLoad;
        instrument.AddVstDescriptor(ignored, false);
        ParameterDescriptor level = EngineParam("Level", "Level", processorId);
        level.mEngineListener = true;
        instrument.AddVstDescriptor(level, false);
        instrument.AddInternalDescriptor(EngineParam("PresetLoading", "Loading", processorId));
        ParameterDescriptor blob = EngineParam("Blob", "Blob", processorId);
        blob.mData.SetData(nullptr, 4);
        instrument.AddInternalDescriptor(blob);
        return instrument;
    }

    // The owner's current values for the instrument in `slot`.
    void SetValues(uint32_t slot)
    {
        // Each slot owns its own range of ids: slot 1 starts at 60000 and slot 2 at 120000, the
        // literals some tests use.
        const uint32_t base = slot * Meridane::WrapperLib::kSlotParamIdStride;
        // The assignment replaces the whole map, so a test that needs a further value has to add
        // it after this call. Indices 2 and 3 get none because neither is connected to the engine.
        mModifier.mVstValues = {{base + 0, 0.3f},
                                {base + 1, 0.9f},
                                {base + 4, 0.4f},
                                {base + 5, 0.6f}};
        mModifier.SetInternalFloat((base + 0) | kInternalParamIdFlag, 0.0f);
        const uint8_t blob[4] = {7, 7, 7, 7};
        mModifier.SetInternalValue(static_cast<int32_t>((base + 1) | kInternalParamIdFlag), 4, blob,
                                   0);
    }

    // The manager receives a pointer to this object. As a fixture member it outlives the managers,
    // which are locals of the test bodies.
    TestParamsModifier mModifier;
};

}  // namespace

TEST_F(PlugInsManagerTest, LoadsTheMainEngineIntoSlotZeroAndBindsEveryDescriptor)
{
    InstrumentParamDesc& instrument = DescribeInstrument(0, 0);
    // The values must exist before LoadPlugIns, because binding slot 0 sends them to the engine
    // straight away.
    SetValues(0);
    AddFakeEngine(true);
    ScopedLogConfig config("parameters notice\nprocess info\n");
    LogCapture log;

    PlugInsManager manager;
    EXPECT_EQ(manager.GetNbSlots(), 0u);
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    // The slots come from checking the descriptors, not from loading: the count is already 1
    // before any library is opened.
    EXPECT_EQ(manager.GetNbSlots(), 1u);
    ASSERT_TRUE(manager.LoadPlugIns());
    EXPECT_EQ(manager.GetNbPlugIns(), 1);
    EXPECT_EQ(manager.GetProcessorIdForSlot(0), 0);
    PlugInHandler* handler = manager.GetPlugInHandler(0);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(handler->GetName(), "FakeEngine");

    EXPECT_TRUE(log.Contains(" -- Name    : FakeEngine"));
    EXPECT_TRUE(log.Contains(kBindingOk)) << log.Text();
    // A missing engine name is only reported; the binding as a whole still counts as OK.
    EXPECT_TRUE(
        log.Contains("the parameter Unnamed did not provide processor_paramname informations "
                     "and can't be connected"));

    // Bound descriptors know their engine id; the others keep -1.
    struct Bound
    {
        uint32_t index;
        int32_t engineId;
    };
    for (const Bound& b :
         {Bound{0, kCutoffId}, Bound{1, kModeId}, Bound{2, -1}, Bound{3, -1}, Bound{4, kIgnoredId},
          Bound{5, kLevelId}, Bound{0 | kInternalParamIdFlag, kLoadingId},
          Bound{1 | kInternalParamIdFlag, kBlobId}})
        EXPECT_EQ(instrument.GetDescriptor(b.index).mEngineParamId, b.engineId) << b.index;
    // The set holds the VST index of Level, not its engine id 12. That Cutoff's engine id is also
    // 5 is a coincidence.
    EXPECT_EQ(instrument.GetEngineListenerParams(), std::set<int32_t>{5});

    // Current values reach the engine in its scale; "ignoreonload" values do not.
    const TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
    EXPECT_TRUE(engine.Saw("SetUpProcessing 44100"));
    // Using at() makes the test fail if the value never arrived, where operator[] would quietly
    // supply 0.
    EXPECT_FLOAT_EQ(engine.mValues.at(kCutoffId), 0.3f);
    EXPECT_FLOAT_EQ(engine.mValues.at(kModeId), 1.0f);  // item 2 of 3
    EXPECT_FLOAT_EQ(engine.mValues.at(kLevelId), 0.6f);
    EXPECT_FLOAT_EQ(engine.mValues.at(kLoadingId), 0.0f);
    EXPECT_EQ(engine.mDataValues.at(kBlobId), (std::vector<uint8_t>{7, 7, 7, 7}));
    // The fake engine records a call as name, engine id and value, so this is Ignored's 0.4. The
    // parameter is bound all the same, as its engine id above shows; just its value is held back.
    EXPECT_FALSE(engine.Saw("SetParameter 9 0.4"));
    // Slot 0 never gets the loading bracket.
    EXPECT_FALSE(engine.Saw("SetParameter 7 1"));
}

// A single descriptor gives one slot, while none or two give three. With no main engine among them
// the libraries load but the slots stay empty.
TEST_F(PlugInsManagerTest, SlotCountFollowsTheDescriptorCount)
{
    DescribeInstrument(0, 0);
    struct Case
    {
        int descriptors;
        uint32_t slots;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 1}, Case{2, 3}})
    {
        SCOPED_TRACE(c.descriptors);
        // The descriptor list is a singleton, so without the reset the engines of one case would
        // add up with those of the next. The instrument has to be described again afterwards.
        ResetLists();
        DescribeInstrument(0, 0);
        for (int i = 0; i < c.descriptors; ++i)
            AddFakeEngine(false);
        PlugInsManager manager;
        EXPECT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
        EXPECT_TRUE(manager.LoadPlugIns());
        EXPECT_EQ(manager.GetNbSlots(), c.slots);
        EXPECT_EQ(manager.GetNbPlugIns(), c.descriptors);
        for (uint32_t slot = 0; slot < c.slots; ++slot)
        {
            EXPECT_EQ(manager.GetPlugInHandler(slot), nullptr);
            EXPECT_EQ(manager.GetProcessorIdForSlot(slot), -1);
        }
        // Opened after the loop so that it captures the out-of-range lookups alone; c.slots is the
        // first number past the end.
        LogCapture log;
        EXPECT_EQ(manager.GetPlugInHandler(c.slots), nullptr);
        EXPECT_EQ(manager.GetProcessorIdForSlot(c.slots), -1);
        EXPECT_TRUE(log.Contains("invalid processor slot id"));
    }
}

TEST_F(PlugInsManagerTest, SlotNumbersAreChecked)
{
    DescribeInstrument(0, 0);
    AddFakeEngine(true);
    PlugInsManager manager;
    {
        LogCapture log;
        // Without the owner's parameter access nothing happens.
        EXPECT_FALSE(manager.CreateProcessorInSlot(0, 0));
        EXPECT_TRUE(log.Text().empty());
    }
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    struct Case
    {
        uint32_t slot;
        const char* log;
    };
    // Slot 1 would exist with two descriptors, but the single one registered here leaves a table
    // of one entry, hence the "Size:1" in the message.
    for (const Case& c :
         {Case{3, "invalid processor slot id:3"}, Case{7, "invalid processor slot id:7"},
          Case{1, "invalid processor slot id:1 (mSlotIdToProcessorIdCache Size:1)"}})
    {
        LogCapture log;
        EXPECT_FALSE(manager.CreateProcessorInSlot(0, c.slot));
        EXPECT_TRUE(log.Contains(c.log)) << c.slot;
    }
    LogCapture log;
    // 60000 is the first VST id of slot 1, which does not exist with one descriptor. The range
    // check answers before a handler is needed: LoadPlugIns has not been called.
    EXPECT_FALSE(manager.InitBindingParamId(60000, 1, 0, Instrument(0)));
    EXPECT_TRUE(log.Contains("InitBindingParamId: slot id out of range: 1"));
}

TEST_F(PlugInsManagerTest, LibraryFailuresAreLoggedAndTheOthersStillLoad)
{
    // Processor ids follow the order of registration: Absent is 0, NoFactory 1 and the working
    // engine 2, so the instrument must name processor 2.
    DescribeInstrument(0, 2);
    auto* descriptors =
        Meridane::CSingleton<Meridane::WrapperLib::ProcessorDescriptors>::GetInstance();
    descriptors->AddDescriptor("x86_64-linux/libabsent.so", "Absent", true);
    descriptors->AddDescriptor(InstallLibrary("x86_64-linux", "noFactory",
                                              TARNIX_LIBRARY_WITHOUT_FACTORY),
                               "NoFactory", false);
    AddFakeEngine(true);
    ScopedLogConfig config("process notice\n");
    LogCapture log;

    PlugInsManager manager;
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    // The result stays true although two of the three libraries fail; those failures show up in
    // the log.
    EXPECT_TRUE(manager.LoadPlugIns());
    EXPECT_TRUE(log.Contains("unable to find lib: x86_64-linux/libabsent.so"));
    EXPECT_TRUE(
        log.Contains("could not load the engine \n[LOG] ## processor_name.c_str() = Absent"
                     "\n[LOG] ## libPath.c_str() = x86_64-linux/libabsent.so"));
    EXPECT_TRUE(
        log.Contains("Loading PlugIn " + mResources.Path() + "/x86_64-linux/libnoFactory.so..."));
    EXPECT_TRUE(log.Contains("processor_name.c_str() = NoFactory"));
    // Failed entries keep their ids, so the working engine is still processor 2 and is not
    // renumbered to 0.
    EXPECT_EQ(manager.GetProcessorIdForSlot(0), 2);
    ASSERT_NE(manager.GetPlugInHandler(0), nullptr);
    EXPECT_TRUE(manager.GetPlugInHandler(0)->IsInitialized());

    LogCapture later;
    EXPECT_FALSE(manager.CreateProcessorInSlot(1, 1));
    EXPECT_TRUE(later.Contains("invalid processorid 1 for mPlugInFactories"));
    // The slot remembers the requested processor id even though nothing was created. A valid id
    // therefore does not prove that the slot has a handler.
    EXPECT_EQ(manager.GetProcessorIdForSlot(1), 1);
    EXPECT_EQ(manager.GetPlugInHandler(1), nullptr);

    EXPECT_TRUE(manager.LoadPlugIns());
    EXPECT_TRUE(later.Contains("Plugins already loaded, no need to reload"));
    // The repeated LoadPlugIns returned true without creating a second processor.
    EXPECT_EQ(mControl.mProcessors.size(), 1u);

    // A list checked after loading finds its libraries loaded already.
    EXPECT_FALSE(manager.CheckProcessorDescriptors(&mModifier));
    EXPECT_TRUE(later.Contains("twice the same \n[LOG] ## desc.mProcessorId = 1"));
    EXPECT_TRUE(later.Contains(" ProcessorDescriptor state:\n ProcessorDescriptor idx0 Type:"));
}

// An instrument placed in slot 1 runs on a second processor of the same library, with the
// engine's loading parameter raised for the whole binding.
TEST_F(PlugInsManagerTest, ExtraSlotBindsInsideTheLoadingBracket)
{
    DescribeInstrument(0, 0);
    DescribeInstrument(1, 1);
    AddFakeEngine(true);
    AddFakeEngine(false);
    PlugInsManager manager;
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    ASSERT_TRUE(manager.LoadPlugIns());
    // Both libraries are loaded, but the engine that is not the main one gets a processor only
    // when it is put into a slot.
    ASSERT_EQ(mControl.mProcessors.size(), 1u);

    // Must come before CreateProcessorInSlot, which binds whatever instrument the slot holds at
    // that moment; with none it returns false and the processor stays unbound.
    ASSERT_TRUE(mModifier.GetParamDescProxy().SetInstrumentIndexForSlot(1, 1));
    mModifier.BuildKnownInternalParamIds(1);
    // Also sets the slot's loading value to 0, so raising it has to come after this call.
    SetValues(1);
    // While an instrument loads, its loading parameter is on.
    mModifier.SetInternalFloat(60000 | kInternalParamIdFlag, 1.0f);
    ScopedLogConfig config("parameters notice\n");
    LogCapture log;
    // Processor id -1 empties a slot, and emptying one that is already empty succeeds.
    EXPECT_TRUE(manager.CreateProcessorInSlot(-1, 1));
    EXPECT_TRUE(manager.CreateProcessorInSlot(1, 1));
    EXPECT_TRUE(log.Contains(kBindingOk));
    EXPECT_EQ(manager.GetProcessorIdForSlot(1), 1);

    // Raised before the first value, lowered once, after the last.
    const std::vector<std::string>& calls = mControl.LastProcessor()->mCalls;
    // Guards the fixed positions read below: two set-up calls, the raise and the final lowering.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "Init");
    EXPECT_EQ(calls[1], "SetUpProcessing 44100");
    EXPECT_EQ(calls[2], "SetParameter 7 1");
    EXPECT_EQ(calls.back(), "SetParameter 7 0");
    // The stored loading value is 1 here, so the lone 0 is the closing call. A second one would
    // mean the engine left its loading state before the last value.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetParameter 7 0"), 1);
    EXPECT_TRUE(mControl.LastProcessor()->Saw("SetParameterData 8 4"));
    EXPECT_EQ(Instrument(1).GetDescriptor(0).mEngineParamId, kCutoffId);

    // Emptying the slot terminates and deletes its processor.
    EXPECT_TRUE(manager.CreateProcessorInSlot(-1, 1));
    EXPECT_EQ(manager.GetPlugInHandler(1), nullptr);
    EXPECT_EQ(manager.GetProcessorIdForSlot(1), -1);
    EXPECT_TRUE(mControl.LastProcessor()->Saw("Terminate"));
    // The record belongs to mControl and survives the processor it describes, so it can still be
    // read after the deletion.
    EXPECT_TRUE(mControl.LastProcessor()->mDeleted);
    EXPECT_FALSE(mControl.Processor(0)->mDeleted);
}

TEST_F(PlugInsManagerTest, BindingFailuresAreReportedWhileTheRestIsStillBound)
{
    InstrumentParamDesc& instrument = DescribeInstrument(0, 0);
    ParameterDescriptor unknown = EngineParam("Unknown", "NoSuchParam");
    // Appended after the six standard descriptors, so Unknown is VST index 6 and BadMode below is
    // 7.
    instrument.AddVstDescriptor(unknown, false);
    // An item whose engine integer the engine does not have (3 items, engine integer 7).
    ParameterDescriptor badMode = EngineParam("BadMode", "Mode");
    badMode.mIsDiscrete = true;
    badMode.mDiscreteItems = {"a", "b", "c"};
    // The value 0.9 set below picks item 2, whose integer 7 lies outside the engine's 0..2 and
    // cannot be mapped.
    badMode.mDiscreteProcessorValues = {0, 1, 7};
    instrument.AddVstDescriptor(badMode, false);
    SetValues(0);
    mModifier.mVstValues[7] = 0.9f;
    // Has to be set before LoadPlugIns, since the engine refuses the value while slot 0 is being
    // bound.
    mControl.mScript.mRefusedParamIds = {kLevelId};
    AddFakeEngine(true);
    ScopedLogConfig config("parameters notice\n");
    LogCapture log;

    PlugInsManager manager;
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    // A failed binding does not make loading fail; the log carries the outcome.
    ASSERT_TRUE(manager.LoadPlugIns());
    EXPECT_TRUE(log.Contains(kBindingFailed));
    EXPECT_TRUE(log.Contains(
        "param NoSuchParam not found in the engine FakeEngine. Meaning VST not recognized"));
    // The message names the VST index 5, while the refusal was set up with the engine id 12.
    EXPECT_TRUE(log.Contains("set parameter failed for param Level param id 5"));
    EXPECT_TRUE(log.Contains("wrong value to map"));
    EXPECT_TRUE(log.Contains("set parameter failed for param BadMode param id 7"));

    // The unmappable value never reaches the engine; everything else does.
    const TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
    EXPECT_FALSE(engine.Saw("SetParameter 6 -1"));
    // Mode and BadMode share engine parameter 6. The 1.0 comes from Mode and is not overwritten by
    // the value that could not be mapped.
    EXPECT_FLOAT_EQ(engine.mValues.at(kModeId), 1.0f);
    EXPECT_FLOAT_EQ(engine.mValues.at(kCutoffId), 0.3f);
    // A descriptor keeps its engine id even when sending its value failed: looking up the name and
    // transferring the value are separate steps.
    EXPECT_EQ(instrument.GetDescriptor(7).mEngineParamId, kModeId);
    EXPECT_EQ(instrument.GetDescriptor(1 | kInternalParamIdFlag).mEngineParamId, kBlobId);
}

TEST_F(PlugInsManagerTest, RefusedEngineAndRateAreReportedPerSlot)
{
    DescribeInstrument(0, 0);
    DescribeInstrument(1, 1);
    AddFakeEngine(true);
    AddFakeEngine(false);
    PlugInsManager manager;
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    ASSERT_TRUE(manager.LoadPlugIns());
    ASSERT_TRUE(mModifier.GetParamDescProxy().SetInstrumentIndexForSlot(1, 1));

    // Set after LoadPlugIns so that slot 0 initializes normally and the refusal hits slot 1 alone.
    mControl.mScript.mRefuseInit = true;
    LogCapture log;
    EXPECT_FALSE(manager.CreateProcessorInSlot(1, 1));
    EXPECT_TRUE(log.Contains("could not init the engine FakeEngine"));
    // The handler stays in the slot after a failed init, so a non-null handler is no proof of a
    // running engine; IsInitialized tells the two apart.
    ASSERT_NE(manager.GetPlugInHandler(1), nullptr);
    EXPECT_FALSE(manager.GetPlugInHandler(1)->IsInitialized());

    const float rate = 48000.0f;
    // One refusing slot makes the result false, yet the new rate is stored and still reaches slot
    // 0.
    EXPECT_FALSE(manager.SetUpProcessing(&rate));
    EXPECT_FLOAT_EQ(manager.GetSampleRate(), 48000.0f);
    EXPECT_TRUE(mControl.Processor(0)->Saw("SetUpProcessing 48000"));
    EXPECT_TRUE(
        log.Contains("error when setting processor::setup on plug in handler FakeEngine"
                     "PlugInsManager.cpp:"));
    EXPECT_TRUE(log.Contains("[ Meridane::WrapperLib::PlugInsManager::SetUpProcessing ]"));

    // With every slot accepting the rate, the result is true.
    ASSERT_TRUE(manager.CreateProcessorInSlot(-1, 1));
    // Emptying slot 1 removed the handler that failed; empty slots do not count as failures.
    EXPECT_TRUE(manager.SetUpProcessing(&rate));
}

TEST_F(PlugInsManagerTest, PacketsGoThroughTheSlotsHandler)
{
    // The main engine is registered second below, so it is processor 1 although it runs in slot 0.
    InstrumentParamDesc& instrument = DescribeInstrument(0, 1);
    SetValues(0);
    AddFakeEngine(false);
    AddFakeEngine(true);
    PlugInsManager manager;
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    ASSERT_TRUE(manager.LoadPlugIns());
    const ParameterDescriptor& mode = instrument.GetDescriptor(1);
    Meridane::Processor::ParameterPacket packet;
    EXPECT_TRUE(manager.CreateParameterPacket(0, mode, 0.5f, packet));
    // The packet carries the engine id and the engine's scale: 0.5 picks item 1 of 3, whose
    // integer 1 in 0..2 is again 0.5.
    EXPECT_EQ(packet.mId, kModeId);
    EXPECT_FLOAT_EQ(packet.mValue, 0.5f);
    LogCapture log;
    // Slot 1 is empty and slot 3 is out of range. Both are refused silently, whereas
    // GetPlugInHandler logs a slot number that is out of range.
    EXPECT_FALSE(manager.CreateParameterPacket(1, mode, 0.5f, packet));
    EXPECT_FALSE(manager.CreateParameterPacket(3, mode, 0.5f, packet));
    EXPECT_TRUE(log.Text().empty());
}

// Routine questions about empty slots are answered without stopping the log's flush thread.
TEST_F(PlugInsManagerTest, EmptySlotLookupsKeepTheLogRunning)
{
    InstrumentParamDesc& instrument = DescribeInstrument(0, 0);
    AddFakeEngine(true);
    AddFakeEngine(false);
    PlugInsManager manager;
    ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
    ASSERT_TRUE(manager.LoadPlugIns());

    TarnixTest::CoutCapture output;
    LogCapture log;
    Meridane::Processor::ParameterPacket packet;
    // Two descriptors give three slots, so slot 2 is a valid number that merely has no processor
    // yet.
    EXPECT_EQ(manager.GetPlugInHandler(2), nullptr);
    EXPECT_FALSE(manager.CreateParameterPacket(2, instrument.GetDescriptor(0), 0.5f, packet));
    EXPECT_TRUE(manager.CreateProcessorInSlot(-1, 2));
    mModifier.BuildKnownInternalParamIds(2);
    // 120000 is the first id of slot 2. With no instrument there the lookup yields a descriptor
    // with an empty name.
    EXPECT_TRUE(mModifier.GetParameterDescriptor(120000).mName.empty());
    // A processor put into a slot without an instrument runs unbound.
    EXPECT_FALSE(manager.CreateProcessorInSlot(1, 2));
    EXPECT_TRUE(log.Contains("no instrument in slot 2"));
    EXPECT_FALSE(log.Contains(kBindingOk));
    EXPECT_FALSE(output.Text().find("LOG - STOP THREAD") != std::string::npos) << output.Text();
}

TEST_F(PlugInsManagerTest, DestructionReleasesProcessorsBeforeFactories)
{
    DescribeInstrument(0, 0);
    DescribeInstrument(1, 1);
    AddFakeEngine(true);
    AddFakeEngine(false);
    {
        // Lives in an inner block so that its destructor has run before the recorded events are
        // compared.
        PlugInsManager manager;
        ASSERT_TRUE(manager.CheckProcessorDescriptors(&mModifier));
        ASSERT_TRUE(manager.LoadPlugIns());
        ASSERT_TRUE(mModifier.GetParamDescProxy().SetInstrumentIndexForSlot(1, 1));
        SetValues(1);
        ASSERT_TRUE(manager.CreateProcessorInSlot(1, 1));
    }
    // Loading creates processor 0 right after its own factory and before the second library's;
    // processor 1 follows from CreateProcessorInSlot. On destruction both processors must go
    // before either factory, because the factories they came from have to outlive them.
    EXPECT_EQ(mControl.mEvents,
              (std::vector<std::string>{"factory", "processor 0", "factory", "processor 1",
                                        "~processor 0", "~processor 1", "~factory", "~factory"}));
    for (const auto& engine : mControl.mProcessors)
        EXPECT_TRUE(engine->Saw("Terminate"));
}
