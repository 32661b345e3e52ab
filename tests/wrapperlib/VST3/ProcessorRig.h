#pragma once
// The audio processor component on a bench: a product description on the fake engine library
// (one slot, or three with the instrument "Test Plugin" for the extra slots), the user's data
// in a temporary folder, a host context with a settable name, a controller peer that records
// what it is sent, and host blocks. The 20 ms tick runs only when a test calls it.

#include "wrapperlib/VST3/ExchangeRig.h"

#include "basictools/LogTestSupport.h"
#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "sdkhelpers/ProcessDataBuilder.h"
#include "wrapperlib/Exchange/ParamMessage.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/BaseProcessor.h"
#include "wrapperlib/Processor/IInitialPresetSource.h"

#include "pluginterfaces/vst/ivsthostapplication.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TarnixTest {

constexpr const char* kTestProduct = "FakeSynth";
// Instrument table row 19 and the name its description and library are found by.
constexpr int32_t kTestInstrument = 19;
constexpr const char* kTestInstrumentName = "Test Plugin";

// The product: VST Cutoff, Mode (4 items), Local (not in the state); internal the mandatory
// six, Curve (8 bytes), Text (16 bytes, listens to the engine), then the parameters that drive
// the processor (not in the state), the split settings of the extra slots and KeyboardNote1..128.
inline std::string ProcessorContents(bool inThreeSlots, bool inWithSync = true)
{
    const std::string main = " processor_instance=\"Main\"";
    const std::string local = main + " processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"";
    const std::string control = local + " defaultvalnorm=\"0\" notsetmodified=\"1\"";
    std::string text =
        "<rootnode version=\"1.0.0\">"
        "<processor instance=\"Main\" libname=\"fakeEngine\" libpath=\"x86\" "
        "libpath64=\"x86_64-linux\" is_main=\"1\"/>";
    if (inThreeSlots)
        text += std::string("<processor instance=\"Extra\" libname=\"") + kTestInstrumentName +
                "\" libpath=\"x86\" libpath64=\"x86_64-linux\" is_main=\"0\"/>";
    text += "<vst><param name=\"Cutoff\" paramid=\"0\"" + main +
            " processor_paramname=\"Cutoff\" defaultvalnorm=\"0.25\"/>"
            "<param name=\"Mode\" paramid=\"1\"" +
            main +
            " processor_paramname=\"Mode\"><item text=\"A\"/><item text=\"B\"/>"
            "<item text=\"C\"/><item text=\"D\"/></param>"
            "<param name=\"Local\" paramid=\"2\"" +
            local + " savedinstate=\"0\"/></vst><internal>" + ExchangeMandatoryParams("Main") +
            "<param name=\"Curve\" paramid=\"6\"" + main +
            " processor_paramname=\"Curve\" datasize=\"8\"/>"
            "<param name=\"Text\" paramid=\"7\"" +
            main +
            " processor_paramname=\"Text\" datasize=\"16\" enginelistener=\"1\"/>"
            "<param name=\"PresetLoading\" paramid=\"8\"" +
            control +
            "/>"
            "<param name=\"EngineLoading\" paramid=\"9\"" +
            control +
            "/>"
            "<param name=\"SlotChoice1\" paramid=\"10\"" +
            control +
            "/>"
            "<param name=\"SlotChoice2\" paramid=\"11\"" +
            control + "/>";
    int next = 12;
    if (inWithSync)
        text += "<param name=\"StateSynchronisation\" paramid=\"" + std::to_string(next++) + "\"" +
                control + "/>";
    text += ExchangeSplitSettings(1, next) + ExchangeSplitSettings(2, next + 5) +
            ExchangeKeyboardNotes("Main", next + 10) + "</internal></rootnode>";
    return text;
}

// A host context whose application answers a settable name (UTF-16 as given).
class FakeHostContext : public Steinberg::Vst::IHostApplication
{
public:
    explicit FakeHostContext(std::u16string inName = u"Test Host") : mName(std::move(inName)) {}

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 outName) override
    {
        std::memset(outName, 0, sizeof(Steinberg::Vst::String128));
        std::memcpy(outName, mName.data(),
                    std::min<std::size_t>(mName.size(), 127) * sizeof(char16_t));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID,
                                                 void** outObject) override
    {
        *outObject = nullptr;
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid,
                                                 void** outObject) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(inIid, Steinberg::Vst::IHostApplication::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(inIid, Steinberg::FUnknown::iid))
        {
            *outObject = this;
            return Steinberg::kResultOk;
        }
        *outObject = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::u16string mName;
};

// The initial preset's name, as the playlist file would give it.
class FakeInitialPreset : public Meridane::WrapperLib::IInitialPresetSource
{
public:
    explicit FakeInitialPreset(std::string inName) : mName(std::move(inName)) {}
    std::string InitPlaylistFile() override { return mName; }
    std::string mName;
};

class ProcessorTest : public EngineHostTest
{
protected:
    ProcessorTest()
    {
        // The user's data goes to a folder of the test (read when Resources is made).
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            mResources.Path());
        // The fixture is a log user of its own, so that the log outlives every processor.
        Meridane::FirstCtorLastDtor::FirstCtor();
        mControl.mScript.mParams = ExchangeEngineParams();
    }
    ~ProcessorTest() override
    {
        mProcessor = nullptr;
        Meridane::FirstCtorLastDtor::LastDtor("ProcessorTest");
    }

    // Writes the product's description (and, for three slots, the extra instrument's) and
    // installs the engine libraries.
    void Describe(bool inThreeSlots, bool inWithSync = true)
    {
        InstallLibrary("x86_64-linux", "fakeEngine");
        WriteFile(mResources / (std::string(kTestProduct) + ".xml"),
                  ProcessorContents(inThreeSlots, inWithSync));
        WriteFile(mResources / (std::string(kTestProduct) + "_gui.xml"), "<gui/>");
        if (inThreeSlots)
        {
            InstallLibrary("x86_64-linux", kTestInstrumentName);
            WriteFile(mResources / (std::string(kTestInstrumentName) + ".xml"),
                      ExchangeExtraInstrumentContents());
        }
    }

    Meridane::WrapperLib::BaseProcessor& Make(const std::string& inProduct = kTestProduct)
    {
        mProcessor = Steinberg::owned(new Meridane::WrapperLib::BaseProcessor(inProduct));
        mProcessor->SetMessageThreadSource([] { return nullptr; });
        return *mProcessor;
    }

    // Describes, makes and initialises; the result of initialize must be kResultOk.
    Meridane::WrapperLib::BaseProcessor& Start(bool inThreeSlots = false, bool inWithSync = true)
    {
        Describe(inThreeSlots, inWithSync);
        Make();
        EXPECT_EQ(mProcessor->initialize(&mHostContext), Steinberg::kResultOk);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           512, 44100.0};
        mProcessor->setupProcessing(setup);
        return *mProcessor;
    }

    // The slot-qualified id of a parameter of the processor.
    uint32_t Id(const std::string& inName, uint32_t inSlot = 0) const
    {
        uint32_t id = 0;
        EXPECT_TRUE(mProcessor->GetParamDescProxy().GetParamIdByName(inSlot, inName, id)) << inName;
        return id;
    }

    // The controller sends one value as it does: a parameter message through notify.
    Steinberg::tresult Send(uint32_t inId, const void* inData, uint32_t inSize)
    {
        Steinberg::IPtr<Steinberg::Vst::HostMessage> message(new Steinberg::Vst::HostMessage,
                                                             false);
        Steinberg::Vst::HostAttributeList scratch;
        EXPECT_TRUE(Meridane::WrapperLib::SetBinaryMessage(static_cast<int32_t>(inId), inData,
                                                           inSize, message, &scratch));
        return mProcessor->notify(message);
    }
    Steinberg::tresult SendFloat(uint32_t inId, float inValue)
    {
        return Send(inId, &inValue, sizeof(inValue));
    }

    float InternalFloat(uint32_t inId)
    {
        return mProcessor->GetParamFloatValue(static_cast<int32_t>(inId));
    }

    // One block of inFrames; the result of process.
    Steinberg::tresult Play(int32_t inFrames = 64)
    {
        Steinberg::Vst::ProcessData& data = mHost.Build(inFrames);
        const Steinberg::tresult result = mProcessor->process(data);
        mHost.Clear();
        return result;
    }

    // A block with the fake engine writing inLevel: true when the block was heard.
    bool Heard(float inLevel = 0.5f, int32_t inFrames = 64)
    {
        mControl.mScript.mEchoInputs = false;
        mControl.mScript.mFixedOutput = inLevel;
        std::fill(mHost.Output(0), mHost.Output(0) + inFrames, -1.0f);
        Play(inFrames);
        return mHost.Output(0)[0] == inLevel && mHost.Output(0)[inFrames - 1] == inLevel;
    }

    // The processor's state bytes.
    std::string SaveState()
    {
        Steinberg::IPtr<Steinberg::MemoryStream> stream =
            Steinberg::owned(new Steinberg::MemoryStream);
        EXPECT_EQ(mProcessor->getState(stream), Steinberg::kResultOk);
        return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }
    Steinberg::tresult LoadState(const std::string& inBytes)
    {
        Steinberg::IPtr<Steinberg::MemoryStream> stream =
            Steinberg::owned(new Steinberg::MemoryStream);
        Steinberg::int32 written = 0;
        stream->write(const_cast<char*>(inBytes.data()),
                      static_cast<Steinberg::int32>(inBytes.size()), &written);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return mProcessor->setState(stream);
    }

    TempFolder mData;
    ScopedEnv mDataEnv{Meridane::kProgramDataDirEnv, mData.Path()};
    FakeHostContext mHostContext;
    FakeControllerPeer mPeer;
    Meridane::SdkHelpers::ProcessDataBuilder mHost{4096, 0, 2};
    Steinberg::IPtr<Meridane::WrapperLib::BaseProcessor> mProcessor;
};

}  // namespace TarnixTest
