#pragma once
// The process data exchange on a bench: a processor stand-in (TestProcessDataHost) with plain
// value tables, a scripted MIDI learn table, a controller peer that records every message it
// is sent, and a fixture that loads a contents description onto the fake engine library with
// one slot (one processor) or three (a main processor in slot 0 and an extra instrument in
// slots 1 and 2), wires a ProcessDataManager and a PlugInsMixer to it and plays host blocks.

#include "wrapperlib/MeridaneProcessor/EngineHostTestSupport.h"
#include "wrapperlib/VST3/ExchangeContents.h"

#include "sdkhelpers/ProcessDataBuilder.h"
#include "wrapperlib/Exchange/ParamMessage.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/IMidiControllerLookup.h"
#include "wrapperlib/Processor/IProcessDataHost.h"
#include "wrapperlib/Processor/ProcessDataManager.h"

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

    Steinberg::tresult PLUGIN_API connect(IConnectionPoint*) override
    {
        return Steinberg::kResultOk;
    }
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
    Meridane::WrapperLib::IParametersModifier& GetParametersModifier() override
    {
        return mModifier;
    }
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
    uint32_t GetNbEngineSlots() override
    {
        return mPlugIns != nullptr ? mPlugIns->GetNbSlots() : 0;
    }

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
    ExchangeTest() { mControl.mScript.mParams = ExchangeEngineParams(); }

    // Loads the product's description (with the extra processor when inNbSlots is 3), creates
    // the engines (the extra instrument in inExtraSlots) and wires the exchange.
    void Build(uint32_t inNbSlots, std::vector<uint32_t> inExtraSlots = {1, 2})
    {
        const bool threeSlots = inNbSlots == 3;
        InstallLibrary("x86_64-linux", "fakeEngine");
        if (threeSlots)
            InstallLibrary("x86_64-linux", "fakeExtra");
        ASSERT_EQ(Load(0, ExchangeProductContents(threeSlots)), 0);
        if (threeSlots)
        {
            ASSERT_EQ(Load(1, ExchangeExtraInstrumentContents()), 0);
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
        EXPECT_TRUE(mHost.mModifier.GetKnownInternalParamId(Meridane::WrapperLib::kKeyKeyboardNote1,
                                                            base, inSlot));
        return static_cast<uint32_t>(base + inNote);
    }

    FakeProcessorRecord& Engine(uint32_t inSlot)
    {
        return *mControl.Processor(mEngineOfSlot.at(inSlot));
    }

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
