// The processor's VST3 state: the round trip through a memory stream, states that are refused
// whole, the instruments of the extra slots, the handshake with the controller (which reports
// and never holds the sound), the AAX wrapper's first state and the debug dumps.

#include "wrapperlib/VST3/ProcessorRig.h"

#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"

#include <chrono>
#include <filesystem>
#include <sstream>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::WrapperLib::BaseProcessor;
using Meridane::WrapperLib::IParametersModifier;
using Meridane::WrapperLib::kStateSyncDone;
using Meridane::WrapperLib::kStateSyncProcessorLoaded;
using namespace Steinberg;
using TarnixTest::LogCapture;
using TarnixTest::ProcessorTest;
using TarnixTest::ScopedLogConfig;

namespace {

// Each test drives the processor the way a controller would: SetSound() sends a sound, LoadState()
// or setState() replaces it, and ExpectSound() reads it back through the processor's getters.
// Tests save one sound and then set a second that differs in all four values, so a restored value
// cannot be a leftover. What reached the engine is a separate question, answered by Heard() and by
// the fake engine's record.
class BaseProcessorStateTest : public ProcessorTest
{
protected:
    // Sets Cutoff, Mode, Curve and Local as the controller would.
    void SetSound(float inCutoff, float inMode, uint8_t inCurveByte, float inLocal)
    {
        SendFloat(Id("Cutoff"), inCutoff);
        SendFloat(Id("Mode"), inMode);
        // Eight equal bytes let one number identify the whole block of data: a partly restored
        // curve would hold a mixture and fail the comparison.
        const std::vector<uint8_t> curve(8, inCurveByte);
        Send(Id("Curve"), curve.data(), static_cast<uint32_t>(curve.size()));
        SendFloat(Id("Local"), inLocal);
    }

    float Vst(const std::string& inName)
    {
        return mProcessor->GetVstParameterValue(static_cast<int32_t>(Id(inName)));
    }

    std::vector<uint8_t> Curve()
    {
        // Size and pointer come back through references. The bytes are copied into a vector at
        // once, so a caller can compare them after further changes without holding the processor's
        // pointer.
        int32_t size = 0;
        const void* data = nullptr;
        mProcessor->GetInternalValue(static_cast<int32_t>(Id("Curve")), size, data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }

    static std::string Archive(const PresetData& inPreset)
    {
        // Gives the same kind of text that SaveState() yields, so a test can load a state, edit
        // the PresetData in memory and hand the result to LoadState().
        std::ostringstream text;
        PresetData::SaveToStream(text, inPreset);
        return text.str();
    }

    // Reads the processor's own values and not the engine's. After a load inLocal must be the
    // value set last, since the state does not carry it.
    void ExpectSound(float inCutoff, float inMode, uint8_t inCurveByte, float inLocal)
    {
        EXPECT_FLOAT_EQ(Vst("Cutoff"), inCutoff);
        EXPECT_FLOAT_EQ(Vst("Mode"), inMode);
        EXPECT_EQ(Curve(), std::vector<uint8_t>(8, inCurveByte));
        EXPECT_FLOAT_EQ(Vst("Local"), inLocal);
    }
};

}  // namespace

TEST_F(BaseProcessorStateTest, StateRoundTripRestoresTheSavedValues)
{
    Start();
    SetSound(0.75f, 0.5f, 7, 0.25f);
    const std::string state = SaveState();
    // Differs from the saved sound in each value: 0.75 against 0.125, 0.5 against 1.0, 7 against
    // 9, 0.25 against 0.875. The fractions are exact in binary, so no rounding blurs the
    // comparisons.
    SetSound(0.125f, 1.0f, 9, 0.875f);
    Play();

    EXPECT_EQ(LoadState(state), kResultOk);
    // Local is not saved in the state: it keeps its value.
    ExpectSound(0.75f, 0.5f, 7, 0.875f);
    EXPECT_TRUE(Heard());
    const TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
    EXPECT_FLOAT_EQ(engine.mValues.at(TarnixTest::kEngineCutoff), 0.75f);
    std::vector<uint8_t> lastCurve;
    // The record can hold several curve messages, here 7, then 9, then 7 again from the state. The
    // loop runs to the end so that the last one wins, which is what the engine is left with.
    for (const auto& [engineId, bytes] : engine.mMsgIn)
        if (engineId == TarnixTest::kEngineCurve)
            lastCurve = bytes;
    EXPECT_EQ(lastCurve, std::vector<uint8_t>(8, 7));
    EXPECT_EQ(mProcessor->GetSetStateCount(), 1);

    // The state is the stream from its position to the end.
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    int32 written = 0;
    // Writing leaves the stream's position at its end. Without the seek to 6, the length of
    // "prefix", there would be nothing left to read, and an empty rest is accepted without
    // changing anything, so the return code alone would not show the mistake; ExpectSound() does.
    stream->write(const_cast<char*>("prefix"), 6, &written);
    stream->write(const_cast<char*>(state.data()), static_cast<int32>(state.size()), &written);
    stream->seek(6, IBStream::kIBSeekSet, nullptr);
    // Moves the sound away again, otherwise the second load would be checked against values the
    // first one had already set.
    SetSound(0.125f, 1.0f, 9, 0.875f);
    EXPECT_EQ(mProcessor->setState(stream), kResultOk);
    ExpectSound(0.75f, 0.5f, 7, 0.875f);
}

TEST_F(BaseProcessorStateTest, TheEngineTakesAStateAsOneLoadHoweverTheBlocksCutIt)
{
    // The engine hears the preset-loading parameter, as the product's engine does: it does not
    // answer a value of a load as a change of its own (a wave's default width over the state's
    // width). A state's values come between its 1 and its 0, so a block that takes only the
    // first of them still takes them as a load.
    constexpr int32_t kEngineLoading = 90;
    // The fake engine must know the parameter before the processor is made, as the edited
    // description below refers to it by this name.
    mControl.mScript.mParams.push_back({"Loading", kEngineLoading});
    Describe(false);
    std::string contents = TarnixTest::ProcessorContents(false);
    // The stock description keeps PresetLoading away from the engine. This exact text is swapped
    // for one that routes the parameter to the engine's "Loading".
    const std::string local =
        "name=\"PresetLoading\" paramid=\"8\" processor_instance=\"Main\" "
        "processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"";
    const std::size_t at = contents.find(local);
    // Stops the test if the description's wording has changed; replacing at npos would throw
    // instead of explaining what went wrong.
    ASSERT_NE(at, std::string::npos);
    contents.replace(at, local.size(),
                     "name=\"PresetLoading\" paramid=\"8\" processor_instance=\"Main\" "
                     "processor_paramname=\"Loading\"");
    // The edited description has to be on disk before initialize(), so this test goes through the
    // set-up steps itself instead of calling Start().
    TarnixTest::WriteFile(mResources / (std::string(TarnixTest::kTestProduct) + ".xml"), contents);
    Make();
    ASSERT_EQ(mProcessor->initialize(&mHostContext), kResultOk);
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512,
                                       44100.0};
    mProcessor->setupProcessing(setup);

    SetSound(0.75f, 0.5f, 7, 0.25f);
    const std::string state = SaveState();
    SetSound(0.125f, 1.0f, 9, 0.875f);
    Play();
    TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
    // Play() has already delivered the two sounds set by hand. Clearing the list here leaves just
    // what the load sends, so front() and back() can be taken as the load's own limits.
    engine.mParamChangesIn.clear();

    ASSERT_EQ(LoadState(state), kResultOk);
    Play();
    const auto& taken = engine.mParamChangesIn;
    // Three is the smallest load that proves anything: the opening 1, one value and the closing 0.
    // The assertion also protects front() and back() from an empty list.
    ASSERT_GE(taken.size(), 3u);
    EXPECT_EQ(taken.front().mId, kEngineLoading);
    EXPECT_EQ(taken.front().mValue, 1.0f);
    EXPECT_EQ(taken.back().mId, kEngineLoading);
    EXPECT_EQ(taken.back().mValue, 0.0f);
    bool cutoffInside = false;
    // Visits what lies strictly between the first and last change. With five changes that is
    // indices 1 to 3. Another loading change in there would mean the state had reached the engine
    // as more than one load.
    for (std::size_t i = 1; i + 1 < taken.size(); ++i)
    {
        EXPECT_NE(taken[i].mId, kEngineLoading) << i;
        // Once true it stays true. Finding 0.75 inside the limits shows that the saved value
        // travels with the load and not before or after it.
        cutoffInside =
            cutoffInside || (taken[i].mId == TarnixTest::kEngineCutoff && taken[i].mValue == 0.75f);
    }
    EXPECT_TRUE(cutoffInside);
    EXPECT_EQ(engine.mValues.at(kEngineLoading), 0.0f) << "the engine ends out of the load";
}

TEST_F(BaseProcessorStateTest, CorruptStatesAreRefusedAndTheSoundIsKept)
{
    Start();
    SetSound(0.75f, 0.5f, 7, 0.25f);
    const std::string good = SaveState();
    SetSound(0.125f, 1.0f, 9, 0.875f);

    std::string notANumber = good;
    // The archive writes a string as its length, a space and its characters, so "6 Cutoff " finds
    // the name together with its length. The number follows directly after these 9 characters and
    // ends at the next space; that stretch becomes "nan" while the rest of the archive stays well
    // formed.
    const std::size_t cutoff = notANumber.find("6 Cutoff ");
    ASSERT_NE(cutoff, std::string::npos);
    const std::size_t value = cutoff + 9;
    notANumber.replace(value, notANumber.find(' ', value) - value, "nan");

    PresetData other;
    // LoadFromStream() needs a stream it can modify, and dereferencing the temporary pointer gives
    // one. The stream lives until the end of the statement, long enough for the call.
    PresetData::LoadFromStream(other, *std::make_unique<std::istringstream>(good));
    other.id.instrument = 5;
    PresetData badSlot = other;
    // Replaces the 5 copied from other, so this state is not refused for the same reason as the
    // "other product" case. What is left to refuse is the instrument 25 in the first extra slot.
    badSlot.id.instrument = 3;
    badSlot.slotChildren.resize(1);
    badSlot.slotChildren[0].instrument = 25;

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The cases fail at different depths: the first three while the archive is read, "not a
    // number" on a single value in a readable archive, and the last two on instruments in a preset
    // that reads well.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", "This is not a preset at all, just some text\n"},
        {"other archive", "22 serialization::archive 17 0 0 99 99 99\n"},
        {"not a number", notANumber},
        {"other product", Archive(other)},
        {"unknown slot instrument", Archive(badSlot)},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps a refusal logged by an earlier one from satisfying
        // the check below.
        LogCapture log;
        EXPECT_EQ(LoadState(c.bytes), kResultFalse) << c.what;
        // The second sound must be complete. In the "not a number" case the mode and curve are
        // still readable, and applying them before finding the bad cutoff would show up here as
        // 0.5 and 7.
        ExpectSound(0.125f, 1.0f, 9, 0.875f);
        EXPECT_TRUE(Heard()) << c.what;
        EXPECT_TRUE(log.Contains("assert fail  => false") || log.Contains("State refused: "))
            << c.what << "\n"
            << log.Text();
    }

    // No stream or an empty one changes nothing and is no failure.
    EXPECT_EQ(mProcessor->setState(nullptr), kResultOk);
    EXPECT_EQ(LoadState(""), kResultOk);
    ExpectSound(0.125f, 1.0f, 9, 0.875f);
    // After six refusals a good state must still load, which shows that a refusal leaves nothing
    // behind that blocks the next state.
    EXPECT_EQ(LoadState(good), kResultOk);
    ExpectSound(0.75f, 0.5f, 7, 0.875f);
}

TEST_F(BaseProcessorStateTest, ExtraSlotsCarryTheirInstrument)
{
    Start(true);
    ASSERT_TRUE(mProcessor->LoadInstrumentOnSlot(TarnixTest::kTestInstrument, 1));
    SendFloat(Id("Level", 1), 0.625f);
    const std::string state = SaveState();
    PresetData saved;
    PresetData::LoadFromStream(saved, *std::make_unique<std::istringstream>(state));
    // The children cover the extra slots alone: index 0 is slot 1 and index 1 is slot 2. An empty
    // slot is still saved, as instrument 0, so positions keep their meaning.
    ASSERT_EQ(saved.slotChildren.size(), 2u);
    EXPECT_EQ(saved.slotChildren[0].instrument, TarnixTest::kTestInstrument);
    EXPECT_EQ(saved.slotChildren[1].instrument, 0);
    EXPECT_FLOAT_EQ(saved.values.at("_Slot1_Level"), 0.625f);

    // The instruments move: slot 1 is emptied, slot 2 gets the instrument and its values.
    PresetData moved = saved;
    // After the swap index 0 holds 0 and index 1 the test instrument. The value "_Slot1_Level"
    // stays in the map although its slot is now empty, and the state must load all the same.
    std::swap(moved.slotChildren[0], moved.slotChildren[1]);
    moved.values["_Slot2_Level"] = 0.375f;
    ScopedLogConfig config("process notice\n");
    LogCapture log;
    EXPECT_EQ(LoadState(Archive(moved)), kResultOk);
    // An emptied slot is logged as a failed load, yet the state as a whole is accepted and slot 2
    // still gets its instrument. The message is therefore no sign of a refused state.
    EXPECT_TRUE(log.Contains("Loading FAILED on slot 1")) << log.Text();
    EXPECT_TRUE(log.Contains("Loading OK on slot 2"));
    // -1 means that no processor serves the slot. The instrument loaded earlier on slot 1 must be
    // gone, not merely silent.
    EXPECT_EQ(mProcessor->GetPlugInsManager()->GetProcessorIdForSlot(1), -1);
    EXPECT_EQ(mProcessor->GetPlugInsManager()->GetProcessorIdForSlot(2), 1);
    EXPECT_FLOAT_EQ(mProcessor->GetVstParameterValue(static_cast<int32_t>(Id("Level", 2))), 0.375f);
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorStateTest, TheHandshakeReportsTheStateAndNeverHoldsTheSound)
{
    Start();
    // The controller must be connected before the state arrives: with nobody connected the
    // handshake counts as done at once and no report would follow.
    mProcessor->connect(&mPeer);
    const uint32_t sync = Id("StateSynchronisation");
    const std::string state = SaveState();

    // The state plays from the very next block; the controller is told until it answers.
    EXPECT_EQ(LoadState(state), kResultOk);
    EXPECT_EQ(mProcessor->GetStateSyncStep(), kStateSyncProcessorLoaded);
    EXPECT_TRUE(Heard());
    mProcessor->RunTimerTick();
    mProcessor->RunTimerTick();
    // Two ticks give two reports, since each tick repeats the 4 while no answer has come. The
    // answer 2 then ends the handshake, and the next tick must leave the count at two.
    ASSERT_EQ(mPeer.For(sync).size(), 2u);
    EXPECT_EQ(mPeer.For(sync)[0].Float(), IParametersModifier::StateSyncToFloat(4));
    SendFloat(sync, IParametersModifier::StateSyncToFloat(2));
    EXPECT_EQ(mProcessor->GetStateSyncStep(), kStateSyncDone);
    mProcessor->RunTimerTick();
    EXPECT_EQ(mPeer.For(sync).size(), 2u);

    // The controller loading a state of its own (the component state refused, or none given):
    // the sound goes on, and the processor reports its current state at once.
    SendFloat(sync, IParametersModifier::StateSyncToFloat(1));
    // Checked between the controller's 1 and the next report, the moment at which a processor
    // waiting for the controller would be silent.
    EXPECT_TRUE(Heard());
    mProcessor->RunTimerTick();
    ASSERT_EQ(mPeer.For(sync).size(), 3u);
    EXPECT_EQ(mPeer.For(sync).back().Float(), IParametersModifier::StateSyncToFloat(4));
    SendFloat(sync, IParametersModifier::StateSyncToFloat(2));
    EXPECT_EQ(mProcessor->GetStateSyncStep(), kStateSyncDone);
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorStateTest, TheReportsEndWhenNoControllerAnswers)
{
    Start();
    mProcessor->connect(&mPeer);
    const uint32_t sync = Id("StateSynchronisation");
    EXPECT_EQ(LoadState(SaveState()), kResultOk);
    mProcessor->RunTimerTick();
    EXPECT_TRUE(Heard());

    // With a limit of zero the next tick is already too late, so the test needs no real waiting.
    // The tick above ran under the normal limit and still reported.
    mProcessor->SetStateSyncTimeout(std::chrono::milliseconds(0));
    LogCapture log;
    mProcessor->RunTimerTick();
    EXPECT_TRUE(log.Contains(
        "[SYNCHRO] No answer from the controller - the processor stops reporting its state"));
    EXPECT_EQ(mProcessor->GetStateSyncStep(), kStateSyncDone);
    // Counted after the processor has given up, so the comparison does not depend on whether that
    // last tick still sent a report.
    const std::size_t reports = mPeer.For(sync).size();
    mProcessor->RunTimerTick();
    EXPECT_EQ(mPeer.For(sync).size(), reports);
    EXPECT_TRUE(Heard());

    // Nobody to answer: without a connected controller nothing is reported.
    mProcessor->disconnect(&mPeer);
    EXPECT_EQ(LoadState(SaveState()), kResultOk);
    EXPECT_EQ(mProcessor->GetStateSyncStep(), kStateSyncDone);
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorStateTest, WithoutSynchronisationParameterNoStateWaits)
{
    Start(false, false);
    // A controller is connected on purpose: the step staying at 0 then comes from the missing
    // parameter and not from a missing controller.
    mProcessor->connect(&mPeer);
    SetSound(0.75f, 0.5f, 7, 0.25f);
    const std::string state = SaveState();
    SetSound(0.125f, 1.0f, 9, 0.875f);
    EXPECT_EQ(LoadState(state), kResultOk);
    EXPECT_EQ(mProcessor->GetStateSyncStep(), 0);
    EXPECT_TRUE(Heard());
    ExpectSound(0.75f, 0.5f, 7, 0.875f);
}

TEST_F(BaseProcessorStateTest, FirstStateOfTheAaxWrapperIsIgnored)
{
    // The name has to be in place before Start(), because the processor meets its host context
    // when it is initialized.
    mHostContext.mName = u"Meridane AAX Wrapper";
    Start();
    mProcessor->connect(&mPeer);
    SetSound(0.75f, 0.5f, 7, 0.25f);
    const std::string state = SaveState();
    SetSound(0.125f, 1.0f, 9, 0.875f);
    ScopedLogConfig config("state notice\n");
    LogCapture log;
    // Ignoring the state is reported as success, so the host sees no error. The log line and the
    // unchanged second sound are what tell it from a real load.
    EXPECT_EQ(LoadState(state), kResultOk);
    EXPECT_TRUE(log.Contains("[SYNCHRO] Processor state already received : IGNORED"));
    ExpectSound(0.125f, 1.0f, 9, 0.875f);
    EXPECT_TRUE(Heard());
    EXPECT_EQ(LoadState(state), kResultOk);
    ExpectSound(0.75f, 0.5f, 7, 0.875f);
    // The ignored state counts too: one ignored and one applied make 2.
    EXPECT_EQ(mProcessor->GetSetStateCount(), 2);
}

TEST_F(BaseProcessorStateTest, HostWithADamagedNameStillGetsItsState)
{
    // 0xD800 is the first half of a surrogate pair without its second half, so the name is not
    // valid UTF-16 and cannot be converted cleanly. The host must then be treated as an ordinary
    // one, whose first state is applied and not ignored as for the AAX wrapper.
    mHostContext.mName = std::u16string(1, static_cast<char16_t>(0xD800)) + u"Host";
    Start();
    mProcessor->connect(&mPeer);
    SetSound(0.75f, 0.5f, 7, 0.25f);
    const std::string state = SaveState();
    SetSound(0.125f, 1.0f, 9, 0.875f);
    EXPECT_EQ(LoadState(state), kResultOk);
    ExpectSound(0.75f, 0.5f, 7, 0.875f);
    EXPECT_EQ(LoadState(state), kResultOk);
    EXPECT_EQ(mProcessor->GetSetStateCount(), 2);
}

TEST_F(BaseProcessorStateTest, StatesAreDumpedWhenTheStateCategoryDebugs)
{
    Start();
    const std::string folder = mData / "Meridane/wrapperlib_tests";
    const std::string state = SaveState();
    // The save above ran without the debug setting and must leave no file. This also proves that
    // the file found at the end comes from the second save.
    EXPECT_FALSE(std::filesystem::exists(folder + "/debug_getStateProcessor.bin"));
    ScopedLogConfig config("state debug\n");
    SaveState();
    // Loaded twice because the dumps of received states carry a running number: the second must
    // get its own file and not replace the first.
    LoadState(state);
    LoadState(state);
    for (const char* name : {"debug_getStateProcessor.bin", "debug_setStateProcessor1.bin",
                             "debug_setStateProcessor2.bin"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
}
