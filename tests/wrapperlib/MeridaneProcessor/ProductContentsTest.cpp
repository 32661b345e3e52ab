// The product's processor contents description (resources/Tarnix3.xml) against the engine it
// drives. The plug-in binds each descriptor to the engine parameter whose host name the engine
// reports, and sends a discrete item k of n as the engine value m / (n - 1), m being the item's
// processor value (the engine reports no value counts). These tests play both steps against the
// engine's own parameter table, factory program and step rules, which the engine library
// exposes to the plug-in through exactly those names and values.
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"

#include "engine/interface/EngineLibraryName.h"
#include "engine/processor/EngineParamIds.h"
#include "engine/processor/ParamDescriptorMap.h"
#include "engine/processor/ProgramRecord.h"
#include "wrapperlib/Constants/ParamNames.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"

#include "EngineStepRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Meridane;
using namespace Meridane::WrapperLib;
using Meridane::Processor::ParamDescriptorMap;
using Meridane::Processor::ProgramRecord;
using Steinberg::Vst::ParameterInfo;
namespace Ids = Meridane::Processor::ParamIds;
using TarnixTest::Rule;
using TarnixTest::StepOf;
using TarnixTest::SteppedParameters;
using TarnixTest::Steps;

namespace {

class ProductContentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CSingleton<InstrumentParamDescArray>::DestroyInstance();
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        // Paths load once per process: each test reads its own copy of the shipped file.
        static int counter = 0;
        mCopy =
            std::filesystem::path(::testing::TempDir()) /
            ("Tarnix3_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".xml");
        std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml", mCopy,
                                   std::filesystem::copy_options::overwrite_existing);
        ContentLoader loader(0);
        ASSERT_EQ(loader.Load(mCopy.string()), 0);
        mTable.Build();
        mProgram.LoadDefaults();
        mProgram.ResolveLfoWaveExt();
    }
    void TearDown() override
    {
        std::filesystem::remove(mCopy);
        CSingleton<InstrumentParamDescArray>::DestroyInstance();
        CSingleton<ProcessorDescriptors>::DestroyInstance();
    }

    static const InstrumentParamDesc& Instrument()
    {
        return CSingleton<InstrumentParamDescArray>::GetInstance()->At(0);
    }

    // Every descriptor that sends its values to the engine, by engine parameter name.
    std::multimap<std::string, uint32_t> EngineBoundDescriptors() const
    {
        std::multimap<std::string, uint32_t> bound;
        for (uint32_t i = 0; i < Instrument().GetNbVstParams(); ++i)
            if (Instrument().GetDescriptor(i).mTransmitToEngine &&
                Instrument().GetDescriptor(i).mProcessorId == 0)
                bound.emplace(Instrument().GetDescriptor(i).mProcessorParamName, i);
        for (uint32_t i = 0; i < Instrument().GetNbInternalParams(); ++i)
        {
            const uint32_t index = i | kInternalParamIdFlag;
            if (Instrument().GetDescriptor(index).mTransmitToEngine &&
                Instrument().GetDescriptor(index).mProcessorId == 0)
                bound.emplace(Instrument().GetDescriptor(index).mProcessorParamName, index);
        }
        return bound;
    }

    float Factory(int id) const
    {
        float stored = 0.0f;
        mTable.ReadValue(id, mProgram.Bytes(), &stored);
        return stored;
    }

    std::filesystem::path mCopy;
    ParamDescriptorMap mTable;
    ProgramRecord mProgram;
};

}  // namespace

TEST_F(ProductContentsTest, OneEngineLibraryAndEveryEngineParameterBoundOnce)
{
    ProcessorDescriptors* processors = CSingleton<ProcessorDescriptors>::GetInstance();
    ASSERT_EQ(processors->GetSize(), 1u);
    EXPECT_TRUE(processors->GetDescriptor(0).mIsMain);
    EXPECT_EQ(processors->GetDescriptor(0).mProcessorType,
              Processor::ComposeEngineLibraryFileText("x86_64-linux", "tarnixProcessor"));

    // The engine's parameters as the plug-in learns them: by index, with their host names.
    std::map<std::string, int> engine;
    char hostName[ParamDescriptorMap::kTextSize];
    int id = 0;
    for (unsigned index = 0; mTable.GetNameByIndex(index, &id, hostName); ++index)
        engine[hostName] = id;
    ASSERT_EQ(engine.size(), 188u);
    EXPECT_EQ(engine.count("defVolExt"), 1u);

    const std::multimap<std::string, uint32_t> bound = EngineBoundDescriptors();
    for (const auto& [name, engineId] : engine)
        EXPECT_EQ(bound.count(name), 1u) << name << " (engine id " << engineId << ")";
    for (const auto& [name, index] : bound)
        EXPECT_EQ(engine.count(name), 1u) << "the engine has no parameter " << name;

    // Bound as the engine host binds them, every engine id (outputs included) leads back to
    // its one descriptor.
    InstrumentParamDesc& instrument = CSingleton<InstrumentParamDescArray>::GetInstance()->At(0);
    for (const auto& [name, index] : bound)
    {
        if (engine.count(name) != 0)
        {
            EXPECT_TRUE(instrument.SetDescriptorPlugInsBinding(index, engine.at(name))) << name;
        }
    }
    for (const auto& [name, engineId] : engine)
    {
        uint32_t index = 0;
        ASSERT_TRUE(instrument.GetParamIdFromEngineId(static_cast<uint32_t>(engineId), index))
            << name;
        EXPECT_EQ(instrument.GetDescriptor(index).mProcessorParamName, name);
        EXPECT_EQ(instrument.GetDescriptor(index).mEngineParamId, engineId);
    }

    // Byte-block parameters are data parameters of the engine's sizes; the others are floats,
    // host parameters except the preset-loading flag and the tooltip trigger.
    for (const auto& [name, index] : bound)
    {
        const ParameterDescriptor& d = Instrument().GetDescriptor(index);
        const int engineId = engine.at(name);
        const uint32_t dataSize = ParamDescriptorMap::DataSize(engineId);
        if (dataSize != 0)
        {
            EXPECT_FALSE(d.mData.IsFloat()) << name;
            EXPECT_EQ(d.mData.GetDataSize(), dataSize) << name;
        }
        else
        {
            EXPECT_TRUE(d.mData.IsFloat()) << name;
        }
        const bool internal = (index & kInternalParamIdFlag) != 0;
        EXPECT_EQ(internal, dataSize != 0 || engineId == Ids::PRESET_LOADING ||
                                engineId == Ids::TOOLTIP_UPDATE)
            << name;
        EXPECT_EQ(d.mProcessorId, 0) << name;
    }
}

// What a preset without a parameter stands for is the engine's factory program: the absent
// value where the start-up sound moved the default, else the default itself.
TEST_F(ProductContentsTest, DiscreteItemsLandInTheEngineStepsAndAbsentValuesFollowTheFactoryProgram)
{
    const std::map<int, Steps> stepped = SteppedParameters();
    const std::multimap<std::string, uint32_t> bound = EngineBoundDescriptors();
    char hostName[ParamDescriptorMap::kTextSize];
    int id = 0;
    for (unsigned index = 0; mTable.GetNameByIndex(index, &id, hostName); ++index)
    {
        const auto found = bound.find(hostName);
        ASSERT_NE(found, bound.end()) << hostName;
        const ParameterDescriptor& d = Instrument().GetDescriptor(found->second);
        if (ParamDescriptorMap::DataSize(id) != 0 || id == Ids::TOOLTIP_UPDATE)
            continue;

        const auto steps = stepped.find(id);
        if (steps == stepped.end())
        {
            // Continuous: the factory value, normalised.
            EXPECT_FALSE(d.mIsDiscrete) << hostName;
            EXPECT_EQ(d.mAbsentValue.value_or(d.mData.GetFloat()),
                      mTable.Normalize(id, Factory(id)))
                << hostName;
            continue;
        }

        const Rule rule = steps->second.rule;
        const int count = steps->second.count;
        ASSERT_TRUE(d.mIsDiscrete) << hostName;
        ASSERT_EQ(d.mDiscreteItems.size(), static_cast<size_t>(count)) << hostName;
        ASSERT_EQ(d.mDiscreteProcessorValues.size(), static_cast<size_t>(count)) << hostName;
        for (int k = 0; k < count; ++k)
        {
            // Plug-in value of item k -> item index -> processor value -> engine value -> step.
            const float pluginValue = static_cast<float>(k) / static_cast<float>(count - 1);
            const int item =
                std::min(static_cast<int>(static_cast<float>(count) * pluginValue), count - 1);
            EXPECT_EQ(item, k) << hostName;
            const uint32_t mapped = d.mDiscreteProcessorValues[item];
            ASSERT_LT(mapped, static_cast<uint32_t>(count)) << hostName;
            const float engineValue = static_cast<float>(mapped) / static_cast<float>(count - 1);
            EXPECT_EQ(StepOf(rule, mTable.Denormalize(id, engineValue)), k)
                << hostName << " item " << k << " (" << d.mDiscreteItems[k] << ")";
        }
        // The item a preset without the parameter stands for is the factory program's step.
        const float value = d.mAbsentValue.value_or(d.mData.GetFloat());
        const int absentItem =
            std::min(static_cast<int>(static_cast<float>(count) * value), count - 1);
        EXPECT_EQ(absentItem, StepOf(rule, Factory(id))) << hostName;
        EXPECT_EQ(d.mResetValue, d.mData.GetFloat()) << hostName;
    }
}

TEST_F(ProductContentsTest, ReservedControllersAndWellKnownInternalParameters)
{
    // MIDI controllers the host maps onto engine parameters.
    const struct
    {
        int controller;
        const char* engineName;
    } controllers[] = {
        {129, "PITCH_WHEEL_CONTROL"}, {128, "AFTERTOUCH_CONTROL"},     {64, "HOLD_CONTROL"},
        {11, "FOOT_WHEEL_CONTROL"},   {1, "MODULATION_WHEEL_CONTROL"}, {123, "ALL_NOTES_OFF"}};
    for (const auto& c : controllers)
    {
        uint32_t position = 0;
        ASSERT_EQ(Instrument().GetVstReservedParam(c.controller, position), 0) << c.engineName;
        EXPECT_EQ(Instrument().GetDescriptor(position).mProcessorParamName, c.engineName);
        EXPECT_EQ(Instrument().GetDescriptor(position).mVstFlags, ParameterInfo::kNoFlags);
    }

    // The internal parameters the processor, the controller and the preset code look up by name.
    const std::vector<std::string>& mandatory = ContentLoader::MandatoryInternalParamNames();
    for (uint32_t i = 0; i < mandatory.size(); ++i)
        EXPECT_EQ(Instrument().GetDescriptor(i | kInternalParamIdFlag).mName, mandatory[i]);
    for (const char* name : {"PresetLoading", "BuildNumber", "PresetMode", "EngineLoading",
                             "StateSynchronisation", "KeyboardNote1", "KeyboardNote128"})
    {
        uint32_t index = 0;
        ASSERT_TRUE(Instrument().GetParamIndexByName(name, index)) << name;
        EXPECT_NE(index & kInternalParamIdFlag, 0u) << name;
        EXPECT_FALSE(Instrument().GetDescriptor(index).mFlags &
                     ParameterDescriptor::kFlagSavedInState)
            << name;
    }
    uint32_t presetLoading = 0;
    Instrument().GetParamIndexByName("PresetLoading", presetLoading);
    EXPECT_EQ(Instrument().GetDescriptor(presetLoading).mProcessorParamName, "PRESET_LOADING");
    uint32_t panic = 0;
    ASSERT_TRUE(Instrument().GetParamIndexByName(kPanic, panic));
    EXPECT_EQ(Instrument().GetDescriptor(panic).mProcessorParamName, "PANIC");

    // The overload indicator is an engine output: read-only and forwarded to the controller.
    uint32_t overload = 0;
    ASSERT_TRUE(Instrument().GetParamIndexByName("OVERLOAD_ON", overload));
    EXPECT_EQ(Instrument().GetDescriptor(overload).mVstFlags, ParameterInfo::kIsReadOnly);
    EXPECT_TRUE(Instrument().GetDescriptor(overload).mEngineListener);
    // The engine's parameters, the eight macros, the program change and the MIDI CC helpers.
    EXPECT_EQ(Instrument().GetNbVstParams(), 177u + 8u + 1u + 2080u);
}
