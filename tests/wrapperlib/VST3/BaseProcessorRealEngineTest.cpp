// The processor with the product's real engine library and contents description: it plays a
// note at its pitch, follows the host's automation, stays silent while engines load (not while
// it waits for the controller), takes every value of a flood of edits and states made without a
// block, ends its notes at deactivation, restores every value of its state, brings a saved user
// preset back note for note, and allocates nothing per block.

#include "wrapperlib/VST3/ProcessorRig.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "tests/support/AllocationWatch.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Presets/PresetParamWrapper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

using Meridane::WrapperLib::BaseProcessor;
using Meridane::WrapperLib::ComposeSlotParamId;
using Meridane::WrapperLib::InstrumentParamDesc;
using Meridane::WrapperLib::ParameterDescriptor;
using namespace Steinberg;
using namespace Steinberg::Vst;
using TarnixTest::ProcessorTest;

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

// The period of the strongest repetition of the signal between 50 Hz and 2 kHz, from its
// normalised autocorrelation (the first lag within 90 % of the best, refined by a parabola).
double MeasurePitch(const std::vector<float>& inSignal)
{
    const auto minLag = static_cast<std::size_t>(kRate / 2000.0);
    const auto maxLag = static_cast<std::size_t>(kRate / 50.0);
    const std::size_t length = inSignal.size() - maxLag - 1;
    std::vector<double> r(maxLag + 2, 0.0);
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0, a = 0.0, b = 0.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            sum += inSignal[i] * inSignal[i + lag];
            a += inSignal[i] * inSignal[i];
            b += inSignal[i + lag] * inSignal[i + lag];
        }
        r[lag] = a > 0.0 && b > 0.0 ? sum / std::sqrt(a * b) : 0.0;
    }
    const double best = *std::max_element(r.begin() + static_cast<long>(minLag),
                                          r.begin() + static_cast<long>(maxLag));
    for (std::size_t lag = minLag; lag < maxLag; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
        {
            const double denominator = r[lag - 1] - 2.0 * r[lag] + r[lag + 1];
            const double shift =
                denominator != 0.0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / denominator : 0.0;
            return kRate / (static_cast<double>(lag) + shift);
        }
    return 0.0;
}

float Peak(const std::vector<float>& inSignal, std::size_t inBegin, std::size_t inEnd)
{
    float peak = 0.0f;
    for (std::size_t i = inBegin; i < inEnd && i < inSignal.size(); ++i)
        peak = std::max(peak, std::fabs(inSignal[i]));
    return peak;
}

class BaseProcessorRealEngineTest : public ProcessorTest
{
protected:
    BaseProcessorRealEngineTest()
    {
        std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml",
                                   mResources / "Tarnix3.xml");
        InstallLibraryAt("x86_64-linux/libtarnixProcessor.so", TARNIX_PROCESSOR_LIBRARY);
    }

    BaseProcessor& StartTarnix()
    {
        Make("Tarnix3");
        EXPECT_EQ(mProcessor->initialize(&mHostContext), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
        EXPECT_EQ(mProcessor->setupProcessing(setup), kResultOk);
        mProcessor->activateBus(kAudio, kOutput, 0, true);
        mProcessor->setProcessing(true);
        return *mProcessor;
    }

    // Plays inBlocks blocks; the note events and host changes queued in mHost go with the
    // first. The left channel is appended to ioLeft.
    void Render(int inBlocks, std::vector<float>& ioLeft)
    {
        for (int block = 0; block < inBlocks; ++block)
        {
            ProcessData& data = mHost.Build(kBlock);
            EXPECT_EQ(mProcessor->process(data), kResultOk);
            ioLeft.insert(ioLeft.end(), mHost.Output(0), mHost.Output(0) + kBlock);
            mHost.Clear();
        }
    }

    const InstrumentParamDesc& Instrument() { return mProcessor->GetInstrumentParamDesc(0); }
};

}  // namespace

TEST_F(BaseProcessorRealEngineTest, PlaysNote69At440HzAndFollowsTheHostsAutomation)
{
    BaseProcessor& processor = StartTarnix();
    EXPECT_EQ(processor.GetPlugInsManager()->GetNbSlots(), 1u);
    // The engine takes a stereo input: "Stereo Out", "Midi In", then "Stereo In".
    auto busName = [&processor](MediaType inType, BusDirection inDirection) {
        BusInfo info = {};
        EXPECT_EQ(processor.getBusInfo(inType, inDirection, 0, info), kResultOk);
        std::string name;
        for (const char16* c = info.name; *c != 0; ++c)
            name += static_cast<char>(*c);
        return name + "/" + std::to_string(info.channelCount);
    };
    EXPECT_EQ(processor.getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(processor.getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(processor.getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(processor.getBusCount(kEvent, kOutput), 0);
    EXPECT_EQ(busName(kAudio, kOutput), "Stereo Out/2");
    EXPECT_EQ(busName(kEvent, kInput), "Midi In/0");
    EXPECT_EQ(busName(kAudio, kInput), "Stereo In/2");

    std::vector<float> left;
    left.reserve(61 * kBlock);
    mHost.Events().AddNoteOn(0, 0, 69, 0.8f);
    Render(1, left);
    // The first block let the engine settle; from here on nothing may allocate.
    const long before = TarnixTest::AllocationCount();
    Render(60, left);
    EXPECT_EQ(TarnixTest::AllocationCount() - before, 0);

    const std::vector<float> held(left.begin() + 16384, left.begin() + 16384 + 8192);
    const double pitch = MeasurePitch(held);
    EXPECT_NEAR(pitch, 440.0, 440.0 * 0.006) << "about a tenth of a semitone";
    const float level = Peak(left, 16384, left.size());
    EXPECT_GT(level, 0.01f);

    // The host turns the general level down: the note fades out of hearing.
    mHost.Changes().AddPoint(Id("VOLUME"), 0, 0.0);
    std::vector<float> after;
    Render(40, after);
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(Id("VOLUME"))), 0.0f);
    EXPECT_LT(Peak(after, after.size() - 4096, after.size()), level * 0.05f);
}

TEST_F(BaseProcessorRealEngineTest, SilentWhileEnginesLoadButNotWhileTheControllerIsAwaited)
{
    BaseProcessor& processor = StartTarnix();
    processor.connect(&mPeer);
    std::vector<float> left;
    mHost.Events().AddNoteOn(0, 0, 60, 0.8f);
    Render(20, left);
    ASSERT_GT(Peak(left, left.size() - kBlock, left.size()), 0.01f);

    auto silent = [this] {
        std::vector<float> block;
        Render(2, block);
        return Peak(block, 0, block.size()) == 0.0f;
    };
    SendFloat(Id("EngineLoading"), 1.0f);
    EXPECT_TRUE(silent());
    SendFloat(Id("EngineLoading"), 0.0f);
    SendFloat(Id("PresetLoading"), 0.0f);
    EXPECT_FALSE(silent());

    // A state with a controller that never answers: it plays at once all the same.
    const std::string state = SaveState();
    EXPECT_EQ(LoadState(state), kResultOk);
    processor.RunTimerTick();
    EXPECT_FALSE(silent());
}

TEST_F(BaseProcessorRealEngineTest, EditsAndStatesWithoutABlockAllReachTheEngine)
{
    BaseProcessor& processor = StartTarnix();
    const uint32_t filter = Meridane::WrapperLib::PresetParamWrapper::kProcessorStateFilter;
    const InstrumentParamDesc& instrument = Instrument();
    // 200 float parameters of the state: every host-visible one, then internal ones that do
    // not drive the processor itself.
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < instrument.GetNbVstParams(); ++i)
        if ((instrument.GetDescriptor(i).mFlags & filter) == filter)
            ids.push_back(ComposeSlotParamId(0, i, false));
    const std::set<std::string> drivers = {"PresetLoading", "EngineLoading", "StateSynchronisation",
                                           "BuildNumber", "PresetMode"};
    for (uint32_t i = 0; i < instrument.GetNbInternalParams() && ids.size() < 200; ++i)
    {
        const ParameterDescriptor& descriptor =
            instrument.GetDescriptor(i | Meridane::WrapperLib::kInternalParamIdFlag);
        if ((descriptor.mFlags & filter) == filter && descriptor.mData.IsFloat() &&
            drivers.count(descriptor.mName) == 0)
            ids.push_back(ComposeSlotParamId(0, i, true));
    }
    ASSERT_EQ(ids.size(), 200u);

    // A host that restores a project several times, then 10 000 edits, all without a block.
    const std::string state = SaveState();
    for (int restore = 0; restore < 100; ++restore)
        ASSERT_EQ(LoadState(state), kResultOk);
    std::map<uint32_t, float> last;
    for (int edit = 0; edit < 10000; ++edit)
    {
        const uint32_t id = ids[static_cast<std::size_t>(edit) % ids.size()];
        const float value = static_cast<float>((edit * 37) % 101) / 100.0f;
        SendFloat(id, value);
        last[id] = value;
    }
    std::vector<float> left;
    Render(1, left);

    // The processor and its engine both hold every last value (the engine's own listeners,
    // which it moves itself, aside).
    auto* handler = processor.GetPlugInsManager()->GetPlugInHandler(0);
    ASSERT_NE(handler, nullptr);
    int engineValues = 0;
    for (const auto& [id, value] : last)
    {
        const ParameterDescriptor& descriptor =
            processor.GetParameterDescriptor(static_cast<int32_t>(id));
        EXPECT_FLOAT_EQ(processor.GetParamFloatValue(static_cast<int32_t>(id)), value)
            << descriptor.mName;
        Meridane::Processor::ParameterPacket expected;
        if (descriptor.mEngineParamId == -1 || descriptor.mEngineListener ||
            !handler->CreateParameterPacket(descriptor, value, expected))
            continue;
        float engine = -1.0f;
        ASSERT_TRUE(handler->GetParameter(descriptor.mEngineParamId, engine));
        EXPECT_NEAR(engine, expected.mValue, 1e-5) << descriptor.mName;
        ++engineValues;
    }
    EXPECT_GT(engineValues, 140);
}

TEST_F(BaseProcessorRealEngineTest, DeactivationEndsTheHeldNotes)
{
    BaseProcessor& processor = StartTarnix();
    std::vector<float> left;
    mHost.Events().AddNoteOn(0, 0, 60, 0.8f);
    mHost.Events().AddNoteOn(0, 0, 64, 0.8f);
    Render(20, left);
    ASSERT_GT(Peak(left, left.size() - kBlock, left.size()), 0.01f);

    // An audio-device change: the notes' note-offs never come.
    processor.setProcessing(false);
    ASSERT_EQ(processor.setActive(false), kResultOk);
    ASSERT_EQ(processor.setActive(true), kResultOk);
    processor.setProcessing(true);
    std::vector<float> after;
    Render(4, after);
    EXPECT_LT(Peak(after, 0, after.size()), 1e-4f);
    mHost.Events().AddNoteOn(0, 0, 67, 0.8f);
    Render(20, after);
    EXPECT_GT(Peak(after, after.size() - kBlock, after.size()), 0.01f) << "plays again";
}

TEST_F(BaseProcessorRealEngineTest, StateRestoresEveryValue)
{
    BaseProcessor& processor = StartTarnix();
    const uint32_t filter = Meridane::WrapperLib::PresetParamWrapper::kProcessorStateFilter;
    const InstrumentParamDesc& instrument = Instrument();

    // Every parameter of the state gets a value of its own, as the controller sends it.
    std::vector<uint32_t> saved;
    for (uint32_t i = 0; i < instrument.GetNbVstParams(); ++i)
    {
        if ((instrument.GetDescriptor(i).mFlags & filter) != filter)
            continue;
        saved.push_back(ComposeSlotParamId(0, i, false));
        SendFloat(saved.back(), static_cast<float>((i * 37) % 101) / 100.0f);
    }
    std::size_t nbData = 0;
    for (uint32_t i = 0; i < instrument.GetNbInternalParams(); ++i)
    {
        const ParameterDescriptor& descriptor =
            instrument.GetDescriptor(i | Meridane::WrapperLib::kInternalParamIdFlag);
        if ((descriptor.mFlags & filter) != filter)
            continue;
        const uint32_t id = ComposeSlotParamId(0, i, true);
        saved.push_back(id);
        if (descriptor.mData.IsFloat())
            continue;  // the internal float parameters of the state keep their defaults
        std::vector<uint8_t> bytes(descriptor.mData.GetDataSize());
        for (std::size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<uint8_t>((b * 7 + i) & 0xFF);
        Send(id, bytes.data(), static_cast<uint32_t>(bytes.size()));
        ++nbData;
    }
    EXPECT_GT(saved.size(), 150u);
    EXPECT_GE(nbData, 4u);  // the product's data parameters, the macro mapping ones included

    auto snapshot = [&saved](BaseProcessor& inProcessor) {
        std::vector<std::vector<uint8_t>> values;
        for (const uint32_t id : saved)
        {
            if (!Meridane::WrapperLib::InternalParamIds::IsInternalParam(id))
            {
                const float value = inProcessor.GetVstParameterValue(static_cast<int32_t>(id));
                const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
                values.emplace_back(bytes, bytes + sizeof(value));
                continue;
            }
            int32_t size = 0;
            const void* data = nullptr;
            inProcessor.GetInternalValue(static_cast<int32_t>(id), size, data);
            const auto* bytes = static_cast<const uint8_t*>(data);
            values.emplace_back(bytes, bytes + size);
        }
        return values;
    };
    const auto expected = snapshot(processor);
    const std::string state = SaveState();

    // A second instance of the product takes the state.
    Steinberg::IPtr<BaseProcessor> first = mProcessor;
    StartTarnix();
    EXPECT_NE(snapshot(*mProcessor), expected);
    EXPECT_EQ(LoadState(state), kResultOk);
    EXPECT_EQ(snapshot(*mProcessor), expected);
    mProcessor = nullptr;
    first = nullptr;
}

TEST_F(BaseProcessorRealEngineTest, AUserPresetBringsBackEveryValueAndTheSameNote)
{
    using Meridane::JuceMeridaneLib::PresetData;
    using Meridane::WrapperLib::PresetManager;
    const std::string folder = mData / "presets";

    // The sound parameters of a preset (not the MIDI controller helpers, nor the controls that
    // do not mark a preset modified, such as "Panic" or the motion recorder's start), each with
    // a value of its own as the controller sends them.
    auto presetIds = [this] {
        std::vector<uint32_t> ids;
        const InstrumentParamDesc& instrument = Instrument();
        const int32_t helpers = mProcessor->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        for (uint32_t i = 0; i < instrument.GetNbVstParams(); ++i)
            if ((helpers < 0 || i < static_cast<uint32_t>(helpers)) &&
                (instrument.GetDescriptor(i).mFlags & ParameterDescriptor::kFlagSavedInPreset) !=
                    0 &&
                (instrument.GetDescriptor(i).mFlags & ParameterDescriptor::kFlagNotSetModified) ==
                    0)
                ids.push_back(ComposeSlotParamId(0, i, false));
        return ids;
    };
    // Parameters that restart the voices or the oscillators whenever they change: any second
    // change, even back to the same value, gives the next note another start. The other
    // instance leaves them to the preset.
    const std::set<std::string> restarting = {"DETUNE_VOIES", "WAVE_OSC1",   "WAVE_OSC2",
                                              "MODE_ZONE",    "MODE_LEGATO", "POLY_ON",
                                              "UNISSON_ON",   "NBR_VOIES"};
    auto setSound = [this, &restarting](const std::vector<uint32_t>& inIds, uint32_t inSeed,
                                        bool inAll) {
        for (std::size_t i = 0; i < inIds.size(); ++i)
            if (inAll ||
                restarting.count(
                    mProcessor->GetParameterDescriptor(static_cast<int32_t>(inIds[i])).mName) == 0)
                SendFloat(inIds[i], static_cast<float>((i * 37 + inSeed) % 101) / 100.0f);
    };
    auto values = [this](const std::vector<uint32_t>& inIds) {
        std::vector<float> read;
        for (const uint32_t id : inIds)
            read.push_back(mProcessor->GetVstParameterValue(static_cast<int32_t>(id)));
        return read;
    };
    // A note from a quiet engine: a few blocks to settle, the note, and its first second.
    auto renderNote = [this] {
        std::vector<float> left;
        Render(4, left);
        left.clear();
        mHost.Events().AddNoteOn(0, 0, 57, 0.8f);
        Render(86, left);
        return left;
    };

    StartTarnix();
    const std::vector<uint32_t> ids = presetIds();
    ASSERT_GT(ids.size(), 100u);
    // The controller has given the engine its internal preset values (the motion recorder's
    // curves among them) as they stand.
    {
        PresetManager presets(mProcessor, nullptr);
        presets.GetWrapper().FilterPresetParams();
        for (const int id : presets.GetWrapper().GetParamIds(0))
        {
            int32_t size = 0;
            const void* data = nullptr;
            mProcessor->GetInternalValue(id, size, data);
            const uint8_t flags = mProcessor->GetParameterDescriptor(id).mFlags;
            if (id < 0 && data != nullptr &&
                (flags & ParameterDescriptor::kFlagTransmittedToProcessor) != 0)
                Send(static_cast<uint32_t>(id), data, static_cast<uint32_t>(size));
        }
    }
    setSound(ids, 11, true);
    const std::vector<float> sound = values(ids);
    PresetData named;
    named.id.name = "Mine";
    named.id.pack = "My Sounds";
    named.id.instrument =
        static_cast<int32_t>(Meridane::JuceMeridaneLib::GetCurrentInstrumentIndex());
    {
        PresetManager presets(mProcessor, nullptr);
        presets.SetPresetFolder(folder);
        ASSERT_TRUE(presets.ApplyStateToSlot(named, 0));
    }
    const std::vector<float> before = renderNote();
    ASSERT_GT(Peak(before, 0, before.size()), 0.01f);

    // Another instance gets another sound, then the saved preset.
    Steinberg::IPtr<BaseProcessor> first = mProcessor;
    StartTarnix();
    setSound(ids, 53, false);
    ASSERT_NE(values(ids), sound);
    PresetData loaded;
    ASSERT_TRUE(PresetData::ReadPresetFile(named.id.GetFilePath(
                                               folder + "/" +
                                               Meridane::JuceMeridaneLib::GetInstrumentFullName(
                                                   static_cast<uint32_t>(named.id.instrument))),
                                           loaded, true));
    {
        PresetManager presets(mProcessor, nullptr);
        ASSERT_TRUE(presets.Load(loaded, 0));
    }
    EXPECT_EQ(values(ids), sound);
    EXPECT_EQ(renderNote(), before);
    mProcessor = nullptr;
    first = nullptr;
}
