/*
 * Checks the starting state of a parameter description, the text it dumps, what a copy shares with
 * its source, and the tables that tie units and value types to numbers. The default value lives in
 * mData, a ParamValue, so an independent copy needs that member's block duplicated.
 */
#include "wrapperlib/Params/ParameterDescriptor.h"

#include "basictools/mapping/MappingTools.h"

#include <gtest/gtest.h>

using namespace Meridane::WrapperLib;

TEST(ParameterDescriptor, NewDescriptorAndDump)
{
    ParameterDescriptor descriptor;
    EXPECT_TRUE(descriptor.mMidiAssignable);
    EXPECT_EQ(descriptor.mData.GetType(), ParamValue::kType_Float);
    // The default is 0.5 here, not the 0 a bare ParamValue starts with.
    EXPECT_EQ(descriptor.mData.GetFloat(), 0.5f);
    EXPECT_EQ(descriptor.mVstFlags, Steinberg::Vst::ParameterInfo::kCanAutomate);
    EXPECT_EQ(descriptor.mUnit, 9);
    EXPECT_EQ(descriptor.mFlags, 0x0B);  // savedinstate, savedinpreset, transmittedtoprocessor
    EXPECT_EQ(descriptor.mMapping.mMin, 0.0f);
    EXPECT_EQ(descriptor.mMapping.mMax, 1.0f);
    EXPECT_EQ(descriptor.mMapping.mPotardMapping,
              Meridane::MappingTools::GetPotardMapping(kMappingLinear));
    // An unset description prints empty names and -1 for both ids, which leaves two spaces after
    // "Name".
    EXPECT_EQ(descriptor.Dump(), "Name  , Bind {-1, : -1}");

    descriptor.mName = "Cutoff";
    descriptor.mProcessorId = 0;
    descriptor.mProcessorParamName = "FilterCutoff";
    descriptor.mEngineParamId = 1042;
    EXPECT_EQ(descriptor.Dump(), "Name Cutoff , Bind {0, FilterCutoff: 1042}");
}

TEST(ParameterDescriptor, CopyDuplicatesTheDefaultBlockAndSharesTheCurve)
{
    ParameterDescriptor source;
    source.mName = "Wave";
    const unsigned char bytes[3] = {7, 8, 9};
    source.mData.SetData(bytes, 3);
    const ParameterDescriptor copy(source);
    const unsigned char other[1] = {1};
    // One byte into a three-byte block leaves source at 1, 0, 0; a copy sharing that block would
    // begin with 1 instead of 7.
    ASSERT_TRUE(source.mData.Set(other, ParamValue::kType_Data, 1));
    const void* data = nullptr;
    int32_t size = 0;
    copy.mData.GetData(data, size);
    ASSERT_EQ(size, 3);
    EXPECT_EQ(static_cast<const unsigned char*>(data)[0], 7);
    EXPECT_EQ(copy.mMapping.mPotardMapping, source.mMapping.mPotardMapping);
}

TEST(ParameterDescriptor, UnitAndValueTypeTables)
{
    // Whole maps are compared, so an added entry fails the test as surely as a missing or
    // renumbered one.
    const std::map<std::string, int32_t> units = {{"Hz", 0},      {"%", 1},         {"ms", 2},
                                                  {"dB", 3},      {"semitones", 4}, {"cents", 5},
                                                  {"octaves", 6}, {"s", 7},         {"s-ms", 8},
                                                  {"noUnit", 9}};
    EXPECT_EQ(sParamUnitTable, units);
    const std::map<int32_t, std::string> types = {{1, "float"}, {0, "data"}};
    EXPECT_EQ(sParamValueTypeNames, types);
}

TEST(ParameterDescriptor, ValueTypeFromNameKnowsFloatAndDataOnly)
{
    // 2 is the answer for a name that matches neither type. Matching is exact: case and a trailing
    // space count.
    const std::pair<const char*, int32_t> cases[] = {{"float", 1}, {"data", 0}, {"Float", 2},
                                                     {"", 2},      {"int", 2},  {"float ", 2}};
    for (const auto& [name, type] : cases)
        EXPECT_EQ(type, ParamValueTypeFromName(name)) << name;
}
