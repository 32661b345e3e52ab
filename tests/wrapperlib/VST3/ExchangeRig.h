#pragma once
// The process data exchange on a bench: a processor stand-in (TestProcessDataHost) with plain
// value tables, a scripted MIDI learn table, a controller peer that records every message it
// is sent, and a fixture that loads a contents description onto the fake engine library with
// one slot (one processor) or three (a main processor in slot 0 and an extra instrument in
// slots 1 and 2), wires a ProcessDataManager and a PlugInsMixer to it and plays host blocks.

#include "wrapperlib/MeridaneProcessor/EngineHostTestSupport.h"

#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/SdkHelpers/ProcessDataBuilder.h"
#include "wrapperlib/VST3/IMidiControllerLookup.h"
#include "wrapperlib/VST3/IProcessDataHost.h"
#include "wrapperlib/VST3/ParamMessage.h"
#include "wrapperlib/VST3/ProcessDataManager.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TarnixTest {

// Engine parameter ids of the fake engine's script.
constexpr int32_t kEngineCutoff = 5;
constexpr int32_t kEngineMode = 6;
constexpr int32_t kEngineCurve = 8;
constexpr int32_t kEngineText = 9;
constexpr int32_t kEngineLevel = 12;
constexpr uint32_t kCurveSize = 8;
constexpr uint32_t kTextSize = 16;

// One MIDI learn assignment.
struct TestAssignment
{
    int32_t mParamId = -1;
    float mMin = 0.0f;
    float mMax = 1.0f;
    bool mRelative = false;
    int32_t mTakeover = Meridane::WrapperLib::kTakeoverNone;
};

// Assignments by (controller, channel); the takeover answer is scripted. Allocation-free on the
// audio thread once assigned.
class FakeMidiLookup : public Meridane::WrapperLib::IMidiControllerLookup
{
public:
    void GetControllerAssignment(int32_t inController, int32_t inChannel, int32_t& outParamId,
                                 float& outMin, float& outMax, bool& outRelative,
                                 int32_t& outTakeoverMode, bool inFallback) override
    {
        ++mLookups;
        mLastFallback = inFallback;
        const auto found = mAssignments.find({inController, inChannel});
        const TestAssignment assignment =
            found != mAssignments.end() ? found->second : TestAssignment{};
        outParamId = assignment.mParamId;
        outMin = assignment.mMin;
        outMax = assignment.mMax;
        outRelative = assignment.mRelative;
        outTakeoverMode = assignment.mTakeover;
    }

    bool ApplyTakeover(int32_t inController, int32_t inChannel, int32_t inMode, float inValue,
                       float& ioValue) override
    {
        ++mTakeovers;
        mLastTakeover = {inController, inChannel, inMode, inValue, ioValue};
        if (!mTakeoverAnswer)
            return false;
        ioValue = std::isnan(mTakeoverValue) ? inValue : mTakeoverValue;
        return true;
    }

    struct TakeoverCall
    {
        int32_t mController, mChannel, mMode;
        float mValue, mCurrent;
    };

    std::map<std::pair<int32_t, int32_t>, TestAssignment> mAssignments;
    bool mTakeoverAnswer = true;
    float mTakeoverValue = std::nanf("");  // NaN: the incoming value
    int mLookups = 0;
    int mTakeovers = 0;
    bool mLastFallback = false;
    TakeoverCall mLastTakeover{};
};

// The controller side of the connection: keeps every message it is sent, as raw bytes and as
// decoded by GetBinaryMessage.
class FakeControllerPeer : public Steinberg::Vst::IConnectionPoint
{
public:
    struct Received
    {
        std::string mMessageId;
        std::vector<uint8_t> mBlock;  // the "setInternalParam" attribute's bytes
        bool mDecoded = false;
        uint32_t mParamId = 0;
        std::vector<uint8_t> mValue;

        float Float() const
        {
            float value = 0.0f;
            if (mValue.size() == sizeof(value))
                std::memcpy(&value, mValue.data(), sizeof(value));
            return value;
        }
    };

    Steinberg::tresult PLUGIN_API connect(IConnectionPoint*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API disconnect(IConnectionPoint*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* inMessage) override
    {
        Received received;
        if (const char* id = inMessage->getMessageID())
            received.mMessageId = id;
        const void* block = nullptr;
        Steinberg::uint32 size = 0;
        if (inMessage->getAttributes() != nullptr &&
            inMessage->getAttributes()->getBinary(Meridane::WrapperLib::kParamMessageAttribute,
                                                  block, size) == Steinberg::kResultOk)
            received.mBlock.assign(static_cast<const uint8_t*>(block),
                                   static_cast<const uint8_t*>(block) + size);
        const void* value = nullptr;
        uint64_t valueSize = 0;
        received.mDecoded =
            Meridane::WrapperLib::GetBinaryMessage(inMessage, received.mParamId, value, valueSize);
        if (received.mDecoded)
            received.mValue.assign(static_cast<const uint8_t*>(value),
                                   static_cast<const uint8_t*>(value) + valueSize);
        mReceived.push_back(received);
        if (mOnNotify)
            mOnNotify();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** outObject) override
    {
        *outObject = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The messages for one parameter id, in arrival order.
    std::vector<Received> For(uint32_t inParamId) const
    {
        std::vector<Received> found;
        for (const Received& received : mReceived)
            if (received.mParamId == inParamId)
                found.push_back(received);
        return found;
    }

    std::vector<Received> mReceived;
    std::function<void()> mOnNotify;
};

// The processor as the exchange sees it. Messages go to the peer the way the processor sends
// them: a host message filled by SetBinaryMessage, handed to the peer's notify.
class TestProcessDataHost : public Meridane::WrapperLib::IProcessDataHost
{
public:
    Meridane::WrapperLib::IParametersModifier& GetParametersModifier() override { return mModifier; }
    Meridane::WrapperLib::IMidiControllerLookup* GetMidiControllerLookup() override
    {
        return mHasLookup ? &mLookup : nullptr;
    }
    bool SendMessageToController(const void* inData, uint32_t inSize, int32_t inParamId) override
    {
        if (mPeer == nullptr)
            return false;
        Steinberg::Vst::HostMessage message;
        if (!Meridane::WrapperLib::SetBinaryMessage(inParamId, inData, inSize, &message, &mScratch))
            return false;
        return mPeer->notify(&message) == Steinberg::kResultOk;
    }
    void SendEngineValueToController(uint32_t inSlot, int32_t inParam) override
    {
        mEngineValueRequests.emplace_back(inSlot, inParam);
    }
    bool IsControllerConnected() override { return mPeer != nullptr; }
    int32_t GetStateSyncStep() override { return mSyncStep; }
    bool IsLoadingState() override { return mLoadingState; }
    uint32_t GetNbEngineSlots() override { return mPlugIns != nullptr ? mPlugIns->GetNbSlots() : 0; }

    TestParamsModifier mModifier;
    FakeMidiLookup mLookup;
    bool mHasLookup = true;
    Steinberg::Vst::IConnectionPoint* mPeer = nullptr;
    Steinberg::Vst::HostAttributeList mScratch;
    Meridane::WrapperLib::PlugInsManager* mPlugIns = nullptr;
    int32_t mSyncStep = Meridane::WrapperLib::kStateSyncIdle;
    bool mLoadingState = false;
    std::vector<std::pair<uint32_t, int32_t>> mEngineValueRequests;
};

// The fixture: contents, engines and the exchange, ready to play blocks.
class ExchangeTest : public EngineHostTest
{
protected:
    ExchangeTest()
    {
        mControl.mScript.mParams = {{"Cutoff", kEngineCutoff},
                                    {"Mode", kEngineMode, 0.0f, 4},
                                    {"Curve", kEngineCurve, 0.0f, 0, kCurveSize},
                                    {"Text", kEngineText, 0.0f, 0, kTextSize},
                                    {"Level", kEngineLevel}};
    }

    // Loads the product's description (with the extra processor when inNbSlots is 3), creates
    // the engines (the extra instrument in inExtraSlots) and wires the exchange.
    void Build(uint32_t inNbSlots, std::vector<uint32_t> inExtraSlots = {1, 2})
    {
        const bool threeSlots = inNbSlots == 3;
        InstallLibrary("x86_64-linux", "fakeEngine");
        if (threeSlots)
            InstallLibrary("x86_64-linux", "fakeExtra");
        ASSERT_EQ(Load(0, ProductContents(threeSlots)), 0);
        if (threeSlots)
        {
            ASSERT_EQ(Load(1, ExtraInstrumentContents()), 0);
        }
        mHost.mModifier.BuildKnownInternalParamIds(0);
        HoldDefaults(0);

        mPlugIns = std::make_unique<Meridane::WrapperLib::PlugInsManager>();
        ASSERT_TRUE(mPlugIns->CheckProcessorDescriptors(&mHost.mModifier));
        mPlugIns->LoadPlugIns();
        ASSERT_EQ(mPlugIns->GetNbSlots(), inNbSlots);
        mEngineOfSlot[0] = mControl.mProcessors.size() - 1;
        if (threeSlots)
        {
            for (uint32_t slot : inExtraSlots)
                PlaceExtraInstrument(slot);
        }
        mHost.mPlugIns = mPlugIns.get();

        mData = std::make_unique<Meridane::WrapperLib::ProcessDataManager>();
        mData->SetUp(&mHost);
        mMixer = std::make_unique<Meridane::WrapperLib::PlugInsMixer>();
        mMixer->SetPlugInsManager(mPlugIns.get());
        mMixer->SetProcessDataManager(mData.get());
        mMixer->SetSampleRate(44100.0f);
        mHost.mPeer = &mPeer;
    }

    void PlaceExtraInstrument(uint32_t inSlot)
    {
        mHost.mModifier.GetParamDescProxy().SetInstrumentIndexForSlot(inSlot, 1);
        mHost.mModifier.BuildKnownInternalParamIds(inSlot);
        HoldDefaults(inSlot);
        ASSERT_TRUE(mPlugIns->CreateProcessorInSlot(1, inSlot));
        mEngineOfSlot[inSlot] = mControl.mProcessors.size() - 1;
    }

    // The slot-qualified id of a parameter name of the slot's instrument.
    uint32_t Id(const std::string& inName, uint32_t inSlot = 0)
    {
        uint32_t id = 0;
        EXPECT_TRUE(mHost.mModifier.GetParamDescProxy().GetParamIdByName(inSlot, inName, id))
            << inName;
        return id;
    }
    // The MIDI CC helper of a controller and a channel (0..15).
    uint32_t Helper(int32_t inController, int32_t inChannel)
    {
        const int32_t first = Instrument(0).GetMIDICCHelperVstIndex(1);
        return static_cast<uint32_t>(first + inChannel * 130 + inController);
    }
    uint32_t KeyboardNote(int32_t inNote, uint32_t inSlot = 0)
    {
        int32_t base = -1;
        EXPECT_TRUE(mHost.mModifier.GetKnownInternalParamId(
            Meridane::WrapperLib::kKeyKeyboardNote1, base, inSlot));
        return static_cast<uint32_t>(base + inNote);
    }

    FakeProcessorRecord& Engine(uint32_t inSlot) { return *mControl.Processor(mEngineOfSlot.at(inSlot)); }

    // Sets a split setting of the extra slots (a well-known key) to item inItem.
    void SetItem(const std::string& inName, int32_t inItem)
    {
        const uint32_t id = Id(inName);
        const auto& descriptor = mHost.mModifier.GetParameterDescriptor(static_cast<int32_t>(id));
        const auto nbItems = static_cast<float>(descriptor.mDiscreteItems.size());
        mHost.mModifier.SetInternalFloat(id, static_cast<float>(inItem) / (nbItems - 1.0f));
    }

    // One block through the mixer.
    bool Play(Meridane::SdkHelpers::ProcessDataBuilder& ioHost, int32_t inFrames)
    {
        return mMixer->Process(ioHost.Build(inFrames));
    }

    // The owner holds every descriptor's default, as after a fresh instance's set-up.
    void HoldDefaults(uint32_t inSlot)
    {
        const Meridane::WrapperLib::InstrumentParamDesc& instrument =
            mHost.mModifier.GetInstrumentParamDesc(inSlot);
        for (uint32_t i = 0; i < instrument.GetNbVstParams(); ++i)
            mHost.mModifier.mVstValues[static_cast<int32_t>(
                Meridane::WrapperLib::ComposeSlotParamId(inSlot, i, false))] =
                instrument.GetDescriptor(i).mData.GetFloat();
        for (uint32_t i = 0; i < instrument.GetNbInternalParams(); ++i)
        {
            const auto& value =
                instrument.GetDescriptor(i | Meridane::WrapperLib::kInternalParamIdFlag).mData;
            const auto id =
                static_cast<int32_t>(Meridane::WrapperLib::ComposeSlotParamId(inSlot, i, true));
            const void* data = nullptr;
            int32_t size = 0;
            value.GetData(data, size);
            mHost.mModifier.SetInternalValue(id, size, data, 0);
        }
    }

    static std::string Mandatory(const std::string& inInstance)
    {
        const std::string dont = " processor_instance=\"" + inInstance +
                                 "\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"";
        return "<param name=\"PluginEnabled\" paramid=\"0\"" + dont + "/>" +
               "<param name=\"MIDI Assign\" paramid=\"1\"" + dont + "/>" +
               "<param name=\"CurrentParamIdSelectedForMidiCCAssignment\" paramid=\"2\"" + dont +
               "/>" + "<param name=\"MIDI Channel\" paramid=\"3\"" + dont +
               "><item text=\"All\"/><item from=\"1\" to=\"16\"/></param>" +
               "<param name=\"ParamIdMidiAssignmentChanged\" paramid=\"4\"" + dont +
               " datasize=\"16\" notsetmodified=\"1\"/>" +
               "<param name=\"CPU\" paramid=\"5\"" + dont + "/>";
    }

    static std::string KeyboardNotes(const std::string& inInstance, int inFirstId)
    {
        return "<block name=\"KeyboardNote\" paramid=\"" + std::to_string(inFirstId) +
               "\" nbblock=\"128\" underscore=\"0\"><param name=\"\" paramid=\"0\" "
               "processor_instance=\"" + inInstance +
               "\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/></block>";
    }

    // Split settings of an extra slot, centred on "no change" and open to every note.
    static std::string SplitSettings(int inSlot, int inFirstId)
    {
        const std::string prefix = "Slot" + std::to_string(inSlot) + "_";
        auto param = [&](const std::string& name, int offset, const std::string& items,
                         int defaultItem) {
            return "<param name=\"" + prefix + name + "\" paramid=\"" +
                   std::to_string(inFirstId + offset) +
                   "\" processor_instance=\"Main\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
                   "default_item=\"" + std::to_string(defaultItem) + "\">" + items + "</param>";
        };
        return param("LowNote", 0, "<item from=\"0\" to=\"127\"/>", 0) +
               param("HighNote", 1, "<item from=\"0\" to=\"127\"/>", 127) +
               param("MidiChannel", 2, "<item text=\"All\"/><item from=\"1\" to=\"16\"/>", 0) +
               param("Transpose", 3, "<item from=\"1\" to=\"25\"/>", 12) +
               param("TransposeOctave", 4, "<item from=\"1\" to=\"7\"/>", 3);
    }

    // VST: Cutoff, Mode (4 items), Local (not for the engine), Unbound (no such engine
    // parameter).
    // Internal: the mandatory six, Curve (8 bytes), Text (16 bytes, listens to the engine),
    // StateSynchronisation, the split settings of slots 1 and 2, KeyboardNote1..128.
    static std::string ProductContents(bool inWithExtraProcessor)
    {
        const std::string main = " processor_instance=\"Main\"";
        std::string text = "<rootnode version=\"1.0.0\">"
                           "<processor instance=\"Main\" libname=\"fakeEngine\" libpath=\"x86\" "
                           "libpath64=\"x86_64-linux\" is_main=\"1\"/>";
        if (inWithExtraProcessor)
            text += "<processor instance=\"Extra\" libname=\"fakeExtra\" libpath=\"x86\" "
                    "libpath64=\"x86_64-linux\" is_main=\"0\"/>";
        text += "<vst><param name=\"Cutoff\" paramid=\"0\"" + main +
                " processor_paramname=\"Cutoff\"/>" + "<param name=\"Mode\" paramid=\"1\"" + main +
                " processor_paramname=\"Mode\"><item text=\"A\"/><item text=\"B\"/>"
                "<item text=\"C\"/><item text=\"D\"/></param>" +
                "<param name=\"Local\" paramid=\"2\"" + main +
                " processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>" +
                "<param name=\"Unbound\" paramid=\"3\"" + main + " processor_paramname=\"Missing\"/>";
        text += "</vst><internal>" + Mandatory("Main") + "<param name=\"Curve\" paramid=\"6\"" +
                main + " processor_paramname=\"Curve\" datasize=\"8\"/>" +
                "<param name=\"Text\" paramid=\"7\"" + main +
                " processor_paramname=\"Text\" datasize=\"16\" enginelistener=\"1\"/>" +
                "<param name=\"StateSynchronisation\" paramid=\"8\"" + main +
                " processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>" + SplitSettings(1, 9) +
                SplitSettings(2, 14) + KeyboardNotes("Main", 19) + "</internal></rootnode>";
        return text;
    }

    // The instrument of the extra slots: Level and Cutoff on the extra processor.
    static std::string ExtraInstrumentContents()
    {
        const std::string extra = " processor_instance=\"Extra\"";
        return "<rootnode version=\"1.0.0\"><vst><param name=\"Level\" paramid=\"0\"" + extra +
               " processor_paramname=\"Level\"/><param name=\"Cutoff\" paramid=\"1\"" + extra +
               " processor_paramname=\"Cutoff\"/></vst><internal>" + Mandatory("Extra") +
               KeyboardNotes("Extra", 6) + "</internal></rootnode>";
    }

    int Load(uint32_t inInstrument, const std::string& inText)
    {
        const std::string path = mResources / ("contents" + std::to_string(inInstrument) + ".xml");
        std::ofstream(path, std::ios::binary) << inText;
        Meridane::WrapperLib::ContentLoader loader(inInstrument);
        return loader.Load(path);
    }

    TestProcessDataHost mHost;
    FakeControllerPeer mPeer;
    std::unique_ptr<Meridane::WrapperLib::PlugInsManager> mPlugIns;
    std::unique_ptr<Meridane::WrapperLib::ProcessDataManager> mData;
    std::unique_ptr<Meridane::WrapperLib::PlugInsMixer> mMixer;
    std::map<uint32_t, std::size_t> mEngineOfSlot;
};

// The bytes of a parameter message block: id, count, value.
inline std::vector<uint8_t> MessageBlock(uint32_t inParamId, const std::vector<uint8_t>& inValue)
{
    std::vector<uint8_t> block;
    for (uint32_t word : {inParamId, static_cast<uint32_t>(inValue.size())})
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<uint8_t>(word >> (8 * i)));
    block.insert(block.end(), inValue.begin(), inValue.end());
    return block;
}

inline std::vector<uint8_t> FloatBytes(float inValue)
{
    std::vector<uint8_t> bytes(sizeof(inValue));
    std::memcpy(bytes.data(), &inValue, sizeof(inValue));
    return bytes;
}

}  // namespace TarnixTest
