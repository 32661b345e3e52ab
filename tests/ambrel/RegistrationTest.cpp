// Registration of the wrapper as an AAX-style host sees it: the effect, its algorithm
// component (context fields, MIDI nodes, output stems, properties, process procedure) and the
// create procedures, and what a host that gives no descriptors gets back.
#include "AaxTestHost.h"
#include "AmbrelTestFolders.h"

#include <gtest/gtest.h>

using namespace Aax;
using namespace TarnixTest;

// A recording collection stands in for the host: Register fills it, and the test then reads back
// what was described, from the package down to the single component of the single effect. The size
// checks use ASSERT because the lines after them index into those vectors, and a wrong count must
// end the test before that.
TEST(AmbrelRegistration, DescribesOneInstrumentWithItsFieldsNodesStemsAndProperties)
{
    // Declared first so that it is constructed before Register runs and outlives every check
    // below.
    AmbrelTestFolders folders;
    RecordingCollection collection;
    ASSERT_EQ(AmbrelLibrary::Get().Register(collection), AAX_SUCCESS);
    EXPECT_EQ(collection.mManufacturer, "Meridane");
    EXPECT_EQ(collection.mPackageName, "Tarnix3");
    EXPECT_EQ(collection.mPackageVersion, 1u);
    ASSERT_EQ(collection.mEffects.size(), 1u);
    EXPECT_EQ(collection.mEffects[0].first, "com.meridane.aax.Tarnix-3");
    const RecordedEffect& effect = collection.mEffects[0].second;
    EXPECT_EQ(effect.mName, "Tarnix3");
    EXPECT_EQ(effect.mCategory, 0x800u);
    EXPECT_EQ(effect.mProcs.count(kAAX_ProcPtrID_Create_EffectParameters), 1u);
    EXPECT_EQ(effect.mProcs.count(kAAX_ProcPtrID_Create_EffectGUI), 1u);
    ASSERT_EQ(effect.mComponents.size(), 1u);
    const RecordedComponent& component = effect.mComponents[0];

    // Indices 2 to 4 are left out here because the three MIDI nodes take them, as the loop below
    // checks with 2 + i; together they fill 0 to 8 without a gap. Being a map, this compares names
    // and indices but not the order in which the fields were added.
    const std::map<std::string, AAX_CFieldIndex> fields = {
        {"data in", 0},   {"sample rate", 1},   {"audio in", 5},
        {"audio out", 6}, {"buffer length", 7}, {"private data", 8}};
    EXPECT_EQ(component.mFields, fields);
    EXPECT_EQ(component.mPacketSize, 4u);
    EXPECT_EQ(component.mPortType, 1);
    EXPECT_EQ(component.mPrivateDataSize, 8);
    ASSERT_EQ(component.mMidiNodes.size(), 3u);
    const AAX_EMIDINodeType types[] = {AAX_eMIDINodeType_LocalInput, AAX_eMIDINodeType_LocalOutput,
                                       AAX_eMIDINodeType_Transport};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(component.mMidiNodes[i].mField, 2 + i);
        EXPECT_EQ(component.mMidiNodes[i].mType, types[i]);
        EXPECT_EQ(component.mMidiNodes[i].mName, "Tarnix3");
        EXPECT_EQ(component.mMidiNodes[i].mMask, 0xffffu);
    }
    // The 16 stems are named from OutputStem_0 to OutputStem_15, and all share one format,
    // 0x10002, which is the 65538 expected for properties 51 and 52 below.
    ASSERT_EQ(component.mStems.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(component.mStems[i].mName, "OutputStem_" + std::to_string(i));
        EXPECT_EQ(component.mStems[i].mFormat, 0x10002);
        EXPECT_EQ(component.mStems[i].mField, 0);
    }
    // A vector of pairs, so the order counts as well as the values: the same properties added in
    // another sequence fail the comparison.
    const std::vector<std::pair<int32_t, int32_t>> properties = {
        {11, static_cast<int32_t>(FourCharCode('M', 'e', 'r', 'i'))},
        {12, static_cast<int32_t>(FourCharCode('T', 'R', 'X', '3'))},
        {60, 1},
        {151, 0},
        {51, 65538},
        {52, 65538},
        {13, static_cast<int32_t>(FourCharCode('T', 'R', 'X', '3'))},
        {58, 0x7fffffff}};
    EXPECT_EQ(component.mProperties, properties);
    EXPECT_NE(component.mProcessProc, nullptr);
}

// Each row withholds one descriptor. Without the effect or component descriptor, Register returns
// the null-object code and adds no effect; without the property map it succeeds and adds the
// effect, but with no process procedure.
TEST(AmbrelRegistration, AHostWithoutDescriptorsGetsTheNullObjectCodeAndTheMakerStillSet)
{
    AmbrelTestFolders folders;
    struct Case
    {
        const char* mWhat;
        bool mDescriptor, mComponent, mPropertyMap;
        AAX_Result mResult;
        size_t mEffects;
        bool mProcessProc;
    };
    const Case cases[] = {
        {"no effect descriptor", false, true, true, AAX_ERROR_NULL_OBJECT, 0, false},
        {"no component descriptor", true, false, true, AAX_ERROR_NULL_OBJECT, 0, false},
        {"no property map", true, true, false, AAX_SUCCESS, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // A new collection for each case, so that no effect recorded in one row counts in the
        // next.
        RecordingCollection collection;
        collection.mGiveDescriptor = c.mDescriptor;
        collection.mGiveComponent = c.mComponent;
        collection.mGivePropertyMap = c.mPropertyMap;
        EXPECT_EQ(AmbrelLibrary::Get().Register(collection), c.mResult);
        // Checked in the failing rows too, so Register has to set these three even when it ends
        // with an error.
        EXPECT_EQ(collection.mManufacturer, "Meridane");
        EXPECT_EQ(collection.mPackageName, "Tarnix3");
        EXPECT_EQ(collection.mPackageVersion, 1u);
        ASSERT_EQ(collection.mEffects.size(), c.mEffects);
        if (c.mEffects == 1)
        {
            // Both sides are "is absent" flags: with mProcessProc false the right side is true, so
            // the recorded pointer must be null.
            EXPECT_EQ(collection.mEffects[0].second.mComponents[0].mProcessProc == nullptr,
                      !c.mProcessProc);
            // The stems do not depend on the property map: all 16 are there without it.
            EXPECT_EQ(collection.mEffects[0].second.mComponents[0].mStems.size(), 16u);
        }
    }
}

TEST(AmbrelRegistration, ExportsTheSevenEntryPoints)
{
    for (const char* name : {"ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory",
                             "ACFCanUnloadNow", "ACFStartup", "ACFShutdown", "ACFGetSDKVersion"})
        EXPECT_NE(AmbrelLibrary::Get().Symbol(name), nullptr) << name;
    // This name must stay out of the library's exported symbols, so the lookup has to come back
    // null.
    EXPECT_EQ(AmbrelLibrary::Get().Symbol("GetEffectDescriptions"), nullptr);
}
