// The engine host with the built engine library: the product's contents description is loaded,
// the library is installed where its processor element says, and PlugInsManager loads it,
// creates slot 0 and binds every descriptor. The values then travel through the handler's
// scaling into the real processor and are read back from it.
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/ParamIds.h"

#include "EngineHostTestSupport.h"
#include "EngineStepRules.h"
#include "engine/processor/EngineParamIds.h"
#include "engine/processor/ParamDescriptorMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using Meridane::CSingleton;
using Meridane::Processor::ParamDescriptorMap;
using Meridane::WrapperLib::ComposeSlotParamId;
using Meridane::WrapperLib::ContentLoader;
using Meridane::WrapperLib::InstrumentParamDesc;
using Meridane::WrapperLib::kInternalParamIdFlag;
using Meridane::WrapperLib::ParameterDescriptor;
using Meridane::WrapperLib::PlugInHandler;
using Meridane::WrapperLib::PlugInsManager;
using Meridane::WrapperLib::ProcessorDescriptors;
using TarnixTest::LogCapture;
using TarnixTest::ScopedLogConfig;

namespace {

constexpr uint32_t kEngineParameters = 188;
constexpr const char* kBindingOk = "[XML] Binding between vst3 and engine parameters OK";

class RealEngineBindingTest : public TarnixTest::EngineHostTest
{
protected:
    RealEngineBindingTest()
    {
        // A contents file loads once per path and process: each test reads its own copy.
        const std::string copy = mResources / "Tarnix3.xml";
        std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml", copy);
        ContentLoader loader(0);
        EXPECT_EQ(loader.Load(copy), 0);
        mLibraryFileText =
            CSingleton<ProcessorDescriptors>::GetInstance()->GetDescriptor(0).mProcessorType;
        InstallLibraryAt(mLibraryFileText, TARNIX_PROCESSOR_LIBRARY);
        HoldDefaults();
        mTable.Build();
    }

    // The owner holds every descriptor's default, as after a fresh instance's set-up.
    void HoldDefaults()
    {
        const InstrumentParamDesc& instrument = Instrument(0);
        for (uint32_t i = 0; i < instrument.GetNbVstParams(); ++i)
            mModifier.mVstValues[static_cast<int32_t>(ComposeSlotParamId(0, i, false))] =
                instrument.GetDescriptor(i).mData.GetFloat();
        for (uint32_t i = 0; i < instrument.GetNbInternalParams(); ++i)
        {
            const auto& value = instrument.GetDescriptor(i | kInternalParamIdFlag).mData;
            const int32_t id = static_cast<int32_t>(ComposeSlotParamId(0, i, true));
            if (value.IsFloat())
            {
                mModifier.SetInternalFloat(static_cast<uint32_t>(id), value.GetFloat());
                continue;
            }
            const void* data = nullptr;
            int32_t size = 0;
            value.GetData(data, size);
            mModifier.SetInternalValue(id, size, data, 0);
        }
    }

    // Every descriptor the binding gave an engine id, by that id.
    std::multimap<int32_t, uint32_t> BoundDescriptors()
    {
        std::multimap<int32_t, uint32_t> bound;
        const InstrumentParamDesc& instrument = Instrument(0);
        auto add = [&](uint32_t index) {
            if (instrument.GetDescriptor(index).mEngineParamId >= 0)
                bound.emplace(instrument.GetDescriptor(index).mEngineParamId, index);
        };
        for (uint32_t i = 0; i < instrument.GetNbVstParams(); ++i)
            add(i);
        for (uint32_t i = 0; i < instrument.GetNbInternalParams(); ++i)
            add(i | kInternalParamIdFlag);
        return bound;
    }

    PlugInHandler* LoadEngine()
    {
        if (!mManager.CheckProcessorDescriptors(&mModifier) || !mManager.LoadPlugIns())
            return nullptr;
        return mManager.GetPlugInHandler(0);
    }

    TarnixTest::TestParamsModifier mModifier;
    PlugInsManager mManager;
    std::string mLibraryFileText;
    ParamDescriptorMap mTable;
};

}  // namespace

TEST_F(RealEngineBindingTest, LoadsTheEngineIntoSlotZeroAndBindsEachEngineParameterOnce)
{
    EXPECT_EQ(mLibraryFileText, "x86_64-linux/libtarnixProcessor.so");
    ScopedLogConfig config("parameters notice\nprocess info\n");
    LogCapture log;
    PlugInHandler* handler = LoadEngine();
    ASSERT_NE(handler, nullptr) << log.Text();
    EXPECT_EQ(mManager.GetNbSlots(), 1u);
    EXPECT_EQ(mManager.GetProcessorIdForSlot(0), 0);
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(handler->GetName(), "Tarnix");
    EXPECT_EQ(handler->GetInfo().mParameterNumber, static_cast<int32_t>(kEngineParameters));
    const std::vector<std::string> lines = {"Loading PlugIn " + mResources.Path() + "/" +
                                                mLibraryFileText + "...",
                                            " -- Version : ?.?.?", " -- Vendor  : Meridane",
                                            " -- Name    : Tarnix", kBindingOk};
    for (const std::string& line : lines)
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    EXPECT_FALSE(log.Contains("FAILED"));

    // Each engine id is held by exactly one descriptor, and each leads back to it.
    const std::multimap<int32_t, uint32_t> bound = BoundDescriptors();
    EXPECT_EQ(bound.size(), kEngineParameters);
    std::set<int32_t> engineIds;
    for (const auto& [engineId, index] : bound)
    {
        EXPECT_TRUE(engineIds.insert(engineId).second) << "engine id " << engineId << " twice";
        const ParameterDescriptor& d = Instrument(0).GetDescriptor(index);
        int32_t byName = -1;
        EXPECT_TRUE(handler->GetProcessorParamId(d.mProcessorParamName, byName)) << d.mName;
        EXPECT_EQ(byName, engineId) << d.mName;
        uint32_t back = 0;
        EXPECT_TRUE(Instrument(0).GetParamIdFromEngineId(static_cast<uint32_t>(engineId), back));
        EXPECT_EQ(back, index) << d.mName;
    }

    // The owner's values reached the engine: read back through the engine-to-plug-in scaling,
    // every float parameter sent at load gives the owner's value again.
    size_t checked = 0;
    for (const auto& [engineId, index] : bound)
    {
        const ParameterDescriptor& d = Instrument(0).GetDescriptor(index);
        if (!d.mData.IsFloat() || (d.mFlags & ParameterDescriptor::kFlagIgnoreOnLoad) != 0)
            continue;
        float engineValue = -1.0f;
        ASSERT_TRUE(handler->GetParameter(engineId, engineValue)) << d.mName;
        EXPECT_NEAR(handler->ScaleIProcessorValueToParam(d, engineValue), d.mData.GetFloat(), 1e-6f)
            << d.mName << " (engine value " << engineValue << ")";
        ++checked;
    }
    EXPECT_GT(checked, 150u);
}

// Each item of each discrete descriptor, sent as the plug-in sends it, lands in the engine's
// step of that item; read back from the engine, it gives the item's plug-in value again.
TEST_F(RealEngineBindingTest, DiscreteItemsLandInTheEngineSteps)
{
    PlugInHandler* handler = LoadEngine();
    ASSERT_NE(handler, nullptr);
    const std::map<int, TarnixTest::Steps> stepped = TarnixTest::SteppedParameters();
    int32_t tooltipId = -1;
    ASSERT_TRUE(handler->GetProcessorParamId("TOOLTIP_TEXT", tooltipId));

    int32_t cutoffId = -1;
    ASSERT_TRUE(handler->GetProcessorParamId("CUT_OFF", cutoffId));
    float cutoff = 0.0f;
    ASSERT_TRUE(handler->GetParameter(cutoffId, cutoff));
    auto tooltip = [&]() {
        std::vector<char> text(ParamDescriptorMap::DataSize(tooltipId) + 1, '\0');
        int32_t size = static_cast<int32_t>(text.size() - 1);
        EXPECT_TRUE(handler->GetParameterData(tooltipId, text.data(), size));
        return std::string(text.data());
    };
    // Re-sending the cutoff's own value shows its text; a parameter without text leaves it.
    ASSERT_TRUE(handler->SetParameter(cutoffId, cutoff));
    const std::string cutoffText = tooltip();
    ASSERT_FALSE(cutoffText.empty());

    std::set<int> checked;
    for (const auto& [engineId, index] : BoundDescriptors())
    {
        const ParameterDescriptor& d = Instrument(0).GetDescriptor(index);
        if (!d.mIsDiscrete)
            continue;
        const auto steps = stepped.find(engineId);
        ASSERT_NE(steps, stepped.end()) << d.mName << " is discrete but the engine takes it whole";
        checked.insert(engineId);
        const int count = static_cast<int>(d.mDiscreteItems.size());
        ASSERT_EQ(count, steps->second.count) << d.mName;

        // The hold pedal has no place in the program, so the engine keeps no value to read
        // back: there the packet shows the step.
        const Meridane::Processor::EngineParamDescriptor* row = mTable.Find(engineId);
        ASSERT_NE(row, nullptr);
        const bool stored = row->recordOffset >= 0 || row->elementIndex >= 0;
        // The six-wave LFO parameter of older programs shows the wave the engine plays, that
        // of LFO_WAVE_EXT, which it only derives from the older one when a program loads.
        const bool ownText = engineId != Meridane::Processor::ParamIds::LFO_WAVE;
        std::set<std::string> texts;
        for (int k = 0; k < count; ++k)
        {
            SCOPED_TRACE(d.mName + " item " + std::to_string(k) + " (" + d.mDiscreteItems[k] + ")");
            const float pluginValue = static_cast<float>(k) / static_cast<float>(count - 1);
            Meridane::Processor::ParameterPacket packet;
            ASSERT_TRUE(mManager.CreateParameterPacket(0, d, pluginValue, packet));
            EXPECT_EQ(packet.mId, engineId);
            ASSERT_TRUE(handler->SetParameter(cutoffId, cutoff));
            ASSERT_TRUE(handler->SetParameter(packet.mId, packet.mValue));
            const std::string text = tooltip();

            float engineValue = packet.mValue;
            if (stored)
            {
                ASSERT_TRUE(handler->GetParameter(engineId, engineValue));
            }
            const float engineStored = mTable.Denormalize(engineId, engineValue);
            EXPECT_EQ(TarnixTest::StepOf(steps->second.rule, engineStored), k)
                << "engine value " << engineValue;
            EXPECT_FLOAT_EQ(handler->ScaleIProcessorValueToParam(d, engineValue), pluginValue);
            // Where the engine shows a value text, each item shows its own.
            if (ownText && text != cutoffText)
            {
                EXPECT_TRUE(texts.insert(text).second) << "text \"" << text << "\" repeated";
            }
        }
    }
    EXPECT_EQ(checked.size(), stepped.size());
}
