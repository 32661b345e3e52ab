/*
 * Checks a table of 188 parameter rows against lists written out here: names, ids, ranges, data
 * sizes, record offsets and flags. Build fills the map before each test, and lookups then go by
 * host index, id or internal name. Values live not in the map but in a program record, whose raw
 * bytes are passed to each read and write. Ids have gaps, so IdOfIndex gives the expected id for a
 * host index, and the tests use it to visit each row.
 */
#include "engine/processor/ParamDescriptorMap.h"

#include "engine/processor/ProgramRecord.h"

#include "ProgramLayoutCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Meridane::Processor::EngineParamDescriptor;
using Meridane::Processor::ParamDescriptorMap;
using Meridane::Processor::ProgramRecord;

namespace {

// The internal names in host index order (ascending id).
const char* const kNamesByIndex[] = {
    "VOLUME",
    "PORTAMENTO",
    "TUNE",
    "DETUNE_VOIES",
    "SPEED_CHORUS",
    "DEPTH_CHORUS",
    "DRY_WET_CHORUS",
    "SPEED_DELAI_LEFT",
    "DEPTH_DELAI_LEFT",
    "SPEED_DELAI_RIGHT",
    "DEPTH_DELAI_RIGHT",
    "DRY_WET_DELAI",
    "PITCH_WHEEL_CONTROL",
    "MODULATION_WHEEL_CONTROL",
    "FOOT_WHEEL_CONTROL",
    "MIXE_MODULATION",
    "FINE_OSC2",
    "FINE_OSC3",
    "LEVEL_OSC1",
    "LEVEL_OSC2",
    "LEVEL_OSC3",
    "WIDTH_OSC1",
    "WIDTH_OSC2",
    "WIDTH_OSC3",
    "LEVEL_NOISE",
    "LEVEL_EXT",
    "CUT_OFF",
    "EMPHASIS",
    "AMOUNT",
    "TEMPS_ATTAQUE_VCF",
    "TEMPS_DECAY_VCF",
    "LEVEL_SUSTAIN_VCF",
    "TEMPS_ATTAQUE_VCA",
    "TEMPS_DECAY_VCA",
    "LEVEL_SUSTAIN_VCA",
    "LFO_RATE",
    "MODULATION01_AMOUNT",
    "MODULATION02_AMOUNT",
    "MODULATION03_AMOUNT",
    "MODULATION04_AMOUNT",
    "MODULATION05_AMOUNT",
    "MODULATION06_AMOUNT",
    "MODULATION07_AMOUNT",
    "MODULATION08_AMOUNT",
    "FORMANT_LISTENER_X",
    "FORMANT_LISTENER_Y",
    "FORMANT_DRY_WET",
    "FORMANT_Q",
    "ON_GLIDE",
    "ON_RELEASE",
    "PEDAL_GLIDE",
    "PEDAL_RELEASE",
    "ON_A440",
    "ARP_MODE",
    "ARP_SPEED",
    "ARP_SYNC",
    "ARP_HOLD",
    "ARP_OCTAVE",
    "ARP_PLAY",
    "ARP_REPEAT",
    "ON_CHORUS",
    "TYPE_CHORUS",
    "ON_DELAI",
    "SYNC_DELAI",
    "PITCH_BEND_COARSE",
    "PITCH_BEND_ACTIF",
    "TRAPPE_MODUL",
    "RANGE_OSC1",
    "RANGE_OSC2",
    "RANGE_OSC3",
    "WAVE_OSC1",
    "WAVE_OSC2",
    "WAVE_OSC3",
    "ACCORD_OSC2",
    "ACCORD_OSC3",
    "KEYB_OSC3",
    "MODUL_OSC",
    "SYNCHRO_OSC1",
    "ON_OSC1",
    "ON_OSC2",
    "ON_OSC3",
    "ON_NOISE",
    "ON_EXT",
    "ON_ROSE",
    "MODUL_FILTRE",
    "KEYB_FOLLOW1_ON",
    "KEYB_FOLLOW2_ON",
    "MODE_ZONE",
    "MODE_LEGATO",
    "POLY_ON",
    "UNISSON_ON",
    "NBR_VOIES",
    "SOFT_DIST",
    "LFO_WAVE",
    "LFO_SYNC",
    "KEYB_OSC2",
    "FORMANT_A_X",
    "FORMANT_A_Y",
    "FORMANT_E_X",
    "FORMANT_E_Y",
    "FORMANT_I_X",
    "FORMANT_I_Y",
    "FORMANT_O_X",
    "FORMANT_O_Y",
    "FORMANT_U_X",
    "FORMANT_U_Y",
    "FORMANT_LFO_RATE",
    "FORMANT_LFO_ON",
    "LFO_WAVE_EXT",
    "AFTERTOUCH_CONTROL",
    "ALL_NOTES_OFF",
    "PANIC",
    "PRESET_LOADING",
    "OVERLOAD_ON",
    "COURBE1_REMANENCE",
    "COURBE2_REMANENCE",
    "COURBE3_REMANENCE",
    "COURBE4_REMANENCE",
    "MOTION_REC_START_STOP",
    "HOLD_CONTROL",
    "ON_FORMANT_FILTER",
    "ON_MOTION_RECORDER",
    "MODULATION01_OUTPUT",
    "MODULATION01_INPUT",
    "MODULATION02_OUTPUT",
    "MODULATION02_INPUT",
    "MODULATION03_OUTPUT",
    "MODULATION03_INPUT",
    "MODULATION04_OUTPUT",
    "MODULATION04_INPUT",
    "MODULATION05_OUTPUT",
    "MODULATION05_INPUT",
    "MODULATION06_OUTPUT",
    "MODULATION06_INPUT",
    "MODULATION07_OUTPUT",
    "MODULATION07_INPUT",
    "MODULATION08_OUTPUT",
    "MODULATION08_INPUT",
    "COURBE1_RECORDER",
    "COURBE1_DEST",
    "COURBE1_START",
    "COURBE1_STOP",
    "COURBE1_LEFT",
    "COURBE1_RIGHT",
    "COURBE1_LOOP",
    "COURBE1_QUANT",
    "COURBE1_SPEED",
    "COURBE1_READ",
    "COURBE1_WRITE",
    "COURBE1_AMOUNT",
    "COURBE2_RECORDER",
    "COURBE2_DEST",
    "COURBE2_START",
    "COURBE2_STOP",
    "COURBE2_LEFT",
    "COURBE2_RIGHT",
    "COURBE2_LOOP",
    "COURBE2_QUANT",
    "COURBE2_SPEED",
    "COURBE2_READ",
    "COURBE2_WRITE",
    "COURBE2_AMOUNT",
    "COURBE3_RECORDER",
    "COURBE3_DEST",
    "COURBE3_START",
    "COURBE3_STOP",
    "COURBE3_LEFT",
    "COURBE3_RIGHT",
    "COURBE3_LOOP",
    "COURBE3_QUANT",
    "COURBE3_SPEED",
    "COURBE3_READ",
    "COURBE3_WRITE",
    "COURBE3_AMOUNT",
    "COURBE4_RECORDER",
    "COURBE4_DEST",
    "COURBE4_START",
    "COURBE4_STOP",
    "COURBE4_LEFT",
    "COURBE4_RIGHT",
    "COURBE4_LOOP",
    "COURBE4_QUANT",
    "COURBE4_SPEED",
    "COURBE4_READ",
    "COURBE4_WRITE",
    "COURBE4_AMOUNT",
    "TOOLTIP_TEXT",
    "TOOLTIP_UPDATE",
};
// The array takes its size from its entries, so a name added or lost stops the build here instead
// of shifting the names after it against IdOfIndex.
static_assert(sizeof(kNamesByIndex) / sizeof(kNamesByIndex[0]) == 188, "188 parameters");

// The id at a host index: four blocks of consecutive ids.
int IdOfIndex(int index)
{
    // Indices 0 to 47 are their own ids. The next block covers ids 100 to 111, so index 59 gives
    // 111 and id 112 is skipped.
    if (index < 48)
        return index;
    if (index < 60)
        return 100 + (index - 48);
    // Ids 113 to 190: index 87 gives 140, the id that the range table below calls MODE_ZONE.
    if (index < 138)
        return 113 + (index - 60);
    // Ids 192 to 239, four curves of 12 ids each. The last two indices then give 369 and 370.
    if (index < 186)
        return 192 + (index - 138);
    return 369 + (index - 186);
}

class ParamDescriptorMapTest : public ::testing::Test
{
protected:
    // A new fixture object per test means each test starts from a newly built map.
    void SetUp() override { mMap.Build(); }

    ParamDescriptorMap mMap;
};

}  // namespace

TEST_F(ParamDescriptorMapTest, IndexIdAndHostNameInAscendingIdOrder)
{
    ASSERT_EQ(188, mMap.GetCount());
    for (int index = 0; index < 188; ++index)
    {
        // -7 is no parameter's id, so a lookup that leaves the argument alone is noticed.
        int id = -7;
        char name[256] = {};
        ASSERT_TRUE(mMap.GetNameByIndex(static_cast<unsigned>(index), &id, name)) << index;
        EXPECT_EQ(IdOfIndex(index), id) << index;
        const std::string internal = kNamesByIndex[index];
        // Id 25 is the one row whose host name differs from its internal name, which is LEVEL_EXT.
        EXPECT_EQ(id == 25 ? std::string("defVolExt") : internal, name) << index;

        char byId[256] = {};
        EXPECT_TRUE(mMap.GetNameById(id, byId));
        EXPECT_STREQ(name, byId);
        EngineParamDescriptor row;
        // The search uses the internal name, so id 25 is found as LEVEL_EXT and not by the host
        // name just read.
        ASSERT_TRUE(mMap.FindByName(internal.c_str(), &row)) << internal;
        EXPECT_EQ(id, row.id);
    }

    int id = -7;
    char name[256] = "untouched";
    // 188 is one past the last index. A refused index leaves both arguments as they were, whereas
    // GetNameById empties the name when it refuses an id.
    EXPECT_FALSE(mMap.GetNameByIndex(188, &id, name));
    EXPECT_EQ(-7, id);
    EXPECT_STREQ("untouched", name);

    EngineParamDescriptor row;
    EXPECT_FALSE(mMap.FindByName("defVolExt", &row)) << "host names are not searched";
    EXPECT_FALSE(mMap.FindByName("General Level", &row)) << "display names are not searched";
}

TEST_F(ParamDescriptorMapTest, IdsWithoutARowAreRefused)
{
    auto record = std::make_unique<ProgramRecord>();
    record->LoadDefaults();
    const std::vector<uint8_t> before(record->Bytes(), record->Bytes() + ProgramRecord::kSize);
    // The first six are the edges of the three gaps and 371 is one past the last id. 65536, 65536
    // + 25 and -65536 would turn into the valid ids 0 and 25 if an id were cut to 16 bits.
    for (int id : {48, 99, 112, 191, 240, 368, 371, -1, 65536, 65536 + 25, -65536})
    {
        char name[256] = "x";
        EXPECT_FALSE(mMap.GetNameById(id, name)) << id;
        EXPECT_STREQ("", name);
        float value = 5.0f;
        EXPECT_FALSE(mMap.ReadValue(id, record->Bytes(), &value)) << id;
        // A refused read stores 0 over the 5.0, so a caller that ignores the result does not go on
        // with an old value.
        EXPECT_EQ(0.0f, value);
        EXPECT_FALSE(mMap.WriteValue(id, 0.25f, record->Bytes())) << id;
        // An id without a row gives 0, not the input: there is no range to convert with.
        EXPECT_EQ(0.0f, mMap.Normalize(id, 0.7f));
        EXPECT_EQ(0.0f, mMap.Denormalize(id, 0.7f));
        EXPECT_EQ(0, mMap.GetFlags(id).flag0);
        EXPECT_STREQ("", mMap.GetDisplayName(id));
    }
    // Compares the whole record with the copy taken before the loop, so a refused write to any
    // byte would show.
    EXPECT_EQ(0, std::memcmp(before.data(), record->Bytes(), ProgramRecord::kSize));
}

TEST_F(ParamDescriptorMapTest, RangesNormalizeAndDenormalize)
{
    struct Range
    {
        // One entry stands for a series of ids: 175 to 189 in steps of 2 are the eight route
        // outputs, and 193 to 229 in steps of 12 are one parameter of each of the four curves.
        int firstId, lastId, step;
        float min, max;
    };
    const Range nonUnit[] = {
        {140, 140, 1, 0.0f, 2.0f},    // MODE_ZONE
        {144, 144, 1, 0.0f, 9.0f},    // NBR_VOIES
        {175, 189, 2, 0.0f, 35.0f},   // route outputs
        {176, 190, 2, 0.0f, 15.0f},   // route inputs
        {193, 229, 12, 0.0f, 35.0f},  // curve destinations
        {194, 230, 12, -1.0f, 1.0f},  // curve starts
        {195, 231, 12, -1.0f, 1.0f},  // curve stops
        {199, 235, 12, 0.0f, 7.0f},   // curve quantisation
    };
    // Collects the ids with a range of their own, 34 in all, so that the loop over the other 154
    // rows can require 0 to 1.
    std::set<int> seen;
    for (const Range& range : nonUnit)
    {
        for (int id = range.firstId; id <= range.lastId; id += range.step)
        {
            const EngineParamDescriptor* row = mMap.Find(id);
            ASSERT_NE(nullptr, row) << id;
            EXPECT_EQ(range.min, row->min) << id;
            EXPECT_EQ(range.max, row->max) << id;
            seen.insert(id);
        }
    }
    for (int index = 0; index < 188; ++index)
    {
        const int id = IdOfIndex(index);
        if (seen.count(id) == 0)
        {
            EXPECT_EQ(0.0f, mMap.Find(id)->min) << id;
            EXPECT_EQ(1.0f, mMap.Find(id)->max) << id;
        }
    }

    struct Case
    {
        // in and out swap roles with normalize. For id 194, from -1 to 1, 0 normalizes to (0 + 1)
        // / 2 = 0.5 and 0.5 denormalizes to 0.5 * 2 - 1 = 0. Values outside the range pass through
        // on the same line: 18 on id 144 gives 18 / 9 = 2.
        int id;
        bool normalize;
        float in, out;
    };
    const Case cases[] = {
        {194, true, 0.0f, 0.5f},         {194, false, 0.5f, 0.0f},
        {194, false, 0.0f, -1.0f},       {144, false, 1.0f, 9.0f},
        {144, false, 8.0f / 9.0f, 8.0f}, {175, true, 32.0f, 32.0f / 35.0f},
        {140, false, 0.5f, 1.0f},        {0, true, 0.3f, 0.3f},
        {0, true, 2.0f, 2.0f},  // no clamping
        {144, true, 18.0f, 2.0f},        {176, false, -1.0f, -15.0f},
    };
    for (const Case& c : cases)
    {
        const float got = c.normalize ? mMap.Normalize(c.id, c.in) : mMap.Denormalize(c.id, c.in);
        EXPECT_FLOAT_EQ(c.out, got)
            << c.id << (c.normalize ? " normalize " : " denormalize ") << c.in;
    }
}

TEST_F(ParamDescriptorMapTest, DataParametersAndTheirSizes)
{
    struct Case
    {
        int id;
        // The recorders 192, 204, 216 and 228 are numbered 1 to 4; the other data parameters all
        // carry 1.
        int elementIndex;
        uint32_t bytes;
    };
    // 1536 bytes are 384 floats. Id 370 is a data parameter of size 0, so a size of 0 alone does
    // not mean that an id holds no data.
    const Case cases[] = {
        {167, 1, 1280}, {168, 1, 1280}, {169, 1, 1280}, {170, 1, 1280}, {192, 1, 1536},
        {204, 2, 1536}, {216, 3, 1536}, {228, 4, 1536}, {369, 1, 256},  {370, 1, 0},
    };
    std::set<int> dataIds;
    for (const Case& c : cases)
    {
        const EngineParamDescriptor* row = mMap.Find(c.id);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(1, row->isData) << c.id;
        EXPECT_EQ(c.elementIndex, row->elementIndex) << c.id;
        EXPECT_EQ(c.bytes, ParamDescriptorMap::DataSize(c.id)) << c.id;
        dataIds.insert(c.id);
    }
    // The reverse check: a row outside the table must be neither marked as data nor given a size.
    for (int index = 0; index < 188; ++index)
    {
        const int id = IdOfIndex(index);
        if (dataIds.count(id) == 0)
        {
            EXPECT_EQ(0, mMap.Find(id)->isData) << id;
            EXPECT_EQ(0u, ParamDescriptorMap::DataSize(id)) << id;
        }
    }
    // 112 lies in a gap between ids, and an unknown id has size 0 as well.
    EXPECT_EQ(0u, ParamDescriptorMap::DataSize(112));
}

// Every row's value lives where the program record keeps that parameter; rows without a place
// read 0 and write nothing.
TEST_F(ParamDescriptorMapTest, EveryRowAddressesItsProgramField)
{
    using namespace ProgramLayout;
    struct Place
    {
        int id;
        int offset;  // -1: no place
    };
    std::vector<Place> places;
    for (const Field& field : kFields)
    {
        // Fields with a negative id belong to no parameter and are left out.
        if (field.id >= 0)
            places.push_back({field.id, field.offset});
    }
    // A route is stored as output, input and amount, 4 bytes apart, but its ids are scattered:
    // route 7 has 189, 190 and 43.
    for (int r = 0; r < 8; ++r)
    {
        places.push_back({175 + 2 * r, kRoutesOffset + kRouteSize * r});
        places.push_back({176 + 2 * r, kRoutesOffset + kRouteSize * r + 4});
        places.push_back({36 + r, kRoutesOffset + kRouteSize * r + 8});
    }
    for (int c = 0; c < 4; ++c)
    {
        // Eleven consecutive ids per curve, each a 4-byte value in id order: curve 3 with k = 10
        // is id 239. The id just before each group is the curve's recorder, which has no place.
        for (int k = 0; k < 11; ++k)
        {
            const int offset = kCurvesOffset + kCurveSize * c + kCurveParamsOffset + 4 * k;
            places.push_back({193 + 12 * c + k, offset});
        }
    }
    // The ten data parameters and id 172 have no field in the record.
    for (int id : {167, 168, 169, 170, 192, 204, 216, 228, 369, 370, 172})
        places.push_back({id, -1});

    std::set<int> ids;
    for (const Place& place : places)
        ids.insert(place.id);
    // Routes give 24 places, curves 44 and the list above 11, so kFields must supply the other
    // 109. Comparing the distinct ids too catches one id listed twice while another is absent.
    ASSERT_EQ(188u, places.size());
    ASSERT_EQ(188u, ids.size()) << "each row checked once";

    for (const Place& place : places)
    {
        // LoadDefaults is not called: the scan below needs a record that starts as zeros, so that
        // a single write stands out.
        auto record = std::make_unique<ProgramRecord>();
        uint8_t* bytes = record->Bytes();
        ASSERT_TRUE(mMap.WriteValue(place.id, 0.625f, bytes)) << place.id;
        // Reads the record one float at a time, so a write that lands in the wrong field or also
        // touches a neighbour fails. With offset -1 no position matches and the whole record must
        // stay 0.
        for (int i = 0; i < static_cast<int>(ProgramRecord::kSize); i += 4)
        {
            const float expected = i == place.offset ? 0.625f : 0.0f;
            ASSERT_EQ(expected, FloatAt(bytes, i)) << "id " << place.id << " byte " << i;
        }
        // A different value, put straight into the bytes, tests reading on its own; a read and a
        // write that shared one wrong offset would otherwise agree with each other.
        if (place.offset >= 0)
            PutFloat(bytes, place.offset, 0.375f);
        float value = -1.0f;
        ASSERT_TRUE(mMap.ReadValue(place.id, bytes, &value)) << place.id;
        // Both test values are exact binary fractions, so plain equality holds. A parameter
        // without a place still returns true and stores 0 over the -1.
        EXPECT_EQ(place.offset >= 0 ? 0.375f : 0.0f, value) << place.id;
    }
}

TEST_F(ParamDescriptorMapTest, LookupsByNameAndTheDescriptiveQueries)
{
    int id = -7;
    // A data parameter answers with a negative code one beyond its elementIndex: 2 gives -3 here,
    // and 1 gives -2 for TOOLTIP_UPDATE. The id is not filled in.
    EXPECT_EQ(-3, mMap.GetIdByName("COURBE2_RECORDER", &id));
    EXPECT_EQ(-7, id);
    EXPECT_EQ(-2, mMap.GetIdByName("TOOLTIP_UPDATE", &id));
    // Ordinary parameters fill in the id. VOLUME answers -1 and FORMANT_Q -100, so a negative
    // result does not mean failure; 0 is the answer for a name that is not found.
    EXPECT_EQ(-100, mMap.GetIdByName("FORMANT_Q", &id));
    EXPECT_EQ(47, id);
    EXPECT_EQ(-1, mMap.GetIdByName("VOLUME", &id));
    EXPECT_EQ(0, id);
    // Reset, so that the check after the two failed lookups shows that neither wrote the id.
    id = -7;
    EXPECT_EQ(0, mMap.GetIdByName("defVolExt", &id));
    EXPECT_EQ(0, mMap.GetIdByName(nullptr, &id));
    EXPECT_EQ(-7, id);

    auto record = std::make_unique<ProgramRecord>();
    record->LoadDefaults();
    mMap.SetValueByName("FORMANT_Q", 0.875f, record->Bytes());
    mMap.SetValueByName("NO_SUCH_NAME", 0.875f, record->Bytes());
    EXPECT_EQ(0.875f, record->mFormantQ);

    char name[256] = "x";
    char unit[256] = "x";
    float value = -1.0f;
    // With 12 and a fifth argument of 0 the value is the last argument, 4410, and does not come
    // from the record.
    EXPECT_EQ(0, mMap.GetValueAndName(name, &value, 12, unit, 0, record->Bytes(), 4410));
    EXPECT_STREQ("PARAM_FREQ_ECOUT", name);
    EXPECT_STREQ("None", unit);
    EXPECT_EQ(4410.0f, value);
    // With a fifth argument of 1, 47 is taken as a parameter id and the value comes from the
    // record, here the 0.875 set by name above.
    EXPECT_EQ(100, mMap.GetValueAndName(name, &value, 47, unit, 1, record->Bytes(), 0));
    EXPECT_STREQ("FORMANT_Q", name);
    EXPECT_EQ(0.875f, value);
    // The result is the recorder's length in floats: 1536 bytes / 4 = 384.
    EXPECT_EQ(384, mMap.GetValueAndName(name, &value, 92, unit, 0, record->Bytes(), 0));
    EXPECT_STREQ("COURBE1_RECORDER", name);
    EXPECT_EQ(1.0f, value);
    EXPECT_EQ(0, mMap.GetValueAndName(name, &value, 26, unit, 1, record->Bytes(), 0));
    EXPECT_STREQ("CUT_OFF", name);
    EXPECT_EQ(0.5f, value);
    std::strcpy(name, "kept");
    value = -1.0f;
    // Id 60 lies in the gap between 48 and 99, so name and value keep what was put in just before.
    EXPECT_EQ(0, mMap.GetValueAndName(name, &value, 60, unit, 1, record->Bytes(), 0));
    EXPECT_STREQ("kept", name);
    EXPECT_EQ(-1.0f, value);

    EXPECT_STREQ("General Level", mMap.GetDisplayName(0));
    // The spelling and the trailing space are part of the stored text, and the comparison is
    // exact.
    EXPECT_STREQ("Arpegiator Octave ", mMap.GetDisplayName(109));
    // Id 104 has a row but a blank display name, so an empty string does not prove that an id is
    // unknown.
    EXPECT_STREQ("", mMap.GetDisplayName(104));
    EXPECT_STREQ("Read Speed Ratio", mMap.GetDisplayName(236));

    struct FlagCase
    {
        int id;
        // data is compared with isData; among these cases only 167, a data parameter, has it set.
        uint8_t f0, data, f2, f3;
    };
    const FlagCase flags[] = {{0, 1, 0, 1, 0},   {12, 0, 0, 1, 0},  {16, 1, 0, 0, 0},
                              {42, 1, 0, 1, 1},  {167, 0, 1, 1, 0}, {193, 0, 0, 1, 1},
                              {189, 0, 0, 1, 1}, {148, 1, 0, 1, 1}};
    for (const FlagCase& f : flags)
    {
        const auto got = mMap.GetFlags(f.id);
        EXPECT_EQ(f.f0, got.flag0) << f.id;
        EXPECT_EQ(f.data, got.isData) << f.id;
        EXPECT_EQ(f.f2, got.flag2) << f.id;
        EXPECT_EQ(f.f3, got.flag3) << f.id;
    }
}
