#pragma once
// Shared pieces of the engine host tests: a parameter modifier with plain value tables, and a
// fixture that starts from fresh process-wide lists, points the resources folder at a temporary
// folder and installs copies of the fake engine library there.

#include "basictools/LogTestSupport.h"
#include "basictools/resources/Resources.h"
#include "engine/interface/EngineLibraryName.h"
#include "fakes/FakeEngineControl.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace TarnixTest {

// Values by slot-qualified id; an id without value reads -1.0 (VST) or null (internal).
class TestParamsModifier : public Meridane::WrapperLib::IParametersModifier
{
public:
    TestParamsModifier() : IParametersModifier(kDefaultNbSlots) {}

    float GetVstParameterValue(int32_t inId) override
    {
        const auto found = mVstValues.find(inId);
        return found != mVstValues.end() ? found->second : -1.0f;
    }
    void SetVstValue(int32_t inId, float inValue, int32_t) override { mVstValues[inId] = inValue; }
    void GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData) override
    {
        const auto found = mInternalValues.find(inId);
        outSize = found != mInternalValues.end() ? static_cast<int32_t>(found->second.size()) : 0;
        outData = found != mInternalValues.end() ? found->second.data() : nullptr;
    }
    bool SetInternalValue(int32_t inId, int32_t inSize, const void* inData, int32_t) override
    {
        const auto* bytes = static_cast<const uint8_t*>(inData);
        mInternalValues[inId].assign(bytes, bytes + inSize);
        return true;
    }
    void SetInternalFloat(uint32_t inId, float inValue)
    {
        SetInternalValue(static_cast<int32_t>(inId), 4, &inValue, 0);
    }

    std::map<int32_t, float> mVstValues;
    std::map<int32_t, std::vector<uint8_t>> mInternalValues;
};

// A descriptor bound by name to an engine parameter of processor 0.
inline Meridane::WrapperLib::ParameterDescriptor EngineParam(const std::string& inName,
                                                             const std::string& inEngineName,
                                                             int32_t inProcessorId = 0)
{
    Meridane::WrapperLib::ParameterDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mProcessorParamName = inEngineName;
    descriptor.mProcessorId = inProcessorId;
    return descriptor;
}

// A discrete descriptor: one item per engine integer.
inline Meridane::WrapperLib::ParameterDescriptor DiscreteParam(
    const std::vector<uint32_t>& inValues, int32_t inEngineId = -1)
{
    Meridane::WrapperLib::ParameterDescriptor descriptor;
    descriptor.mName = "Discrete";
    descriptor.mIsDiscrete = true;
    descriptor.mDiscreteItems.assign(inValues.size(), "item");
    descriptor.mDiscreteProcessorValues = inValues;
    descriptor.mEngineParamId = inEngineId;
    return descriptor;
}

class EngineHostTest : public ::testing::Test
{
protected:
    EngineHostTest()
    {
        ResetLists();
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            mResources.Path());
    }
    ~EngineHostTest() override
    {
        ResetLists();
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
    }

    static void ResetLists()
    {
        Meridane::CSingleton<Meridane::WrapperLib::ProcessorDescriptors>::DestroyInstance();
        Meridane::CSingleton<Meridane::WrapperLib::InstrumentParamDescArray>::DestroyInstance();
    }

    // Copies a library into the resources folder under the name a processor element with
    // these libpath64 and libname gives it; returns that library file text.
    std::string InstallLibrary(const std::string& inLibPath64, const std::string& inLibName,
                               const char* inSource = TARNIX_FAKE_ENGINE)
    {
        const std::string fileText =
            Meridane::Processor::ComposeEngineLibraryFileText(inLibPath64, inLibName);
        InstallLibraryAt(fileText, inSource);
        return fileText;
    }

    // Copies a library into the resources folder under a library file text.
    void InstallLibraryAt(const std::string& inFileText, const char* inSource)
    {
        const std::filesystem::path target = std::filesystem::path(mResources.Path()) / inFileText;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(inSource, target,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Installs the fake engine and declares it as processor "Fake<n>" (n = the descriptor's id).
    int32_t AddFakeEngine(bool inIsMain, const std::string& inLibName = "fakeEngine")
    {
        auto* descriptors =
            Meridane::CSingleton<Meridane::WrapperLib::ProcessorDescriptors>::GetInstance();
        const int32_t id = static_cast<int32_t>(descriptors->GetSize());
        descriptors->AddDescriptor(InstallLibrary("x86_64-linux", inLibName),
                                   "Fake" + std::to_string(id), inIsMain);
        return id;
    }

    Meridane::WrapperLib::InstrumentParamDesc& Instrument(uint32_t inIndex)
    {
        auto* array =
            Meridane::CSingleton<Meridane::WrapperLib::InstrumentParamDescArray>::GetInstance();
        array->Grow(inIndex + 1);
        return array->At(inIndex);
    }

    TempFolder mResources;
    FakeEngineControl mControl;
};

}  // namespace TarnixTest
