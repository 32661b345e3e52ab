/*
 * Checks how a proxy turns slot-qualified parameter ids, names and engine ids into descriptors
 * held by a process-wide array of instruments. The proxy keeps only an instrument index per slot,
 * and the descriptors stay in the array, so a lookup goes from id to slot, from slot to instrument
 * index, and from there to a position in the VST or internal list. The fixture rebuilds the array
 * before each test and then maps a three-slot proxy onto it. Bad slots, empty slots and positions
 * past the end are told apart by return value, log text or exception.
 */
#include "wrapperlib/Params/InstrumentParamDescProxy.h"

#include "wrapperlib/Params/InstrumentParamDescArray.h"

#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Meridane::WrapperLib;
using TarnixTest::LogCapture;

namespace {

// After DestroyArray the next call here gets a new array, so a reference taken earlier must not be
// used past that point.
InstrumentParamDescArray& Array()
{
    return *Meridane::CSingleton<InstrumentParamDescArray>::GetInstance();
}

// The array is process-wide: each test starts from a fresh one.
void DestroyArray()
{
    Meridane::CSingleton<InstrumentParamDescArray>::DestroyInstance();
}

ParameterDescriptor Named(const std::string& name)
{
    ParameterDescriptor descriptor;
    descriptor.mName = name;
    return descriptor;
}

// Three instruments in a fresh array: 0 (own) with 3 VST and 2 internal parameters,
// 1 with 2 VST and 2 internal ones, 2 never loaded. A proxy of 3 slots maps slot 1 to
// instrument 1 and leaves slot 2 empty.
class InstrumentParamDescProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyArray();
        InstrumentParamDescArray& array = Array();
        // Entries 0 to 2 exist after this. Entry 2 gets no descriptors.
        array.Grow(3);
        InstrumentParamDesc& own = array.At(0);
        own.AddVstDescriptor(Named("Cutoff"), false);
        own.AddVstDescriptor(Named("Resonance"), false);
        own.AddVstDescriptor(Named("VST3_PitchBend"), false);
        own.AddInternalDescriptor(Named("KeyboardNote1"));
        own.AddInternalDescriptor(Named("NoteColor1"));
        own.SetVstReservedParam("VST3_PitchBend", 129);
        InstrumentParamDesc& extra = array.At(1);
        extra.AddVstDescriptor(Named("Drive"), false);
        extra.AddVstDescriptor(Named("Cutoff"), false);
        extra.AddInternalDescriptor(Named("Wave"));
        extra.AddInternalDescriptor(Named("Size"));
        // Binds engine id 77 to internal position 1 of instrument 1, "Size". The id has no slot
        // part here, because the instrument does not know which slot it is mapped to.
        ASSERT_TRUE(extra.SetDescriptorPlugInsBinding(0x80000001u, 77));

        proxy = std::make_unique<InstrumentParamDescProxy>(3);
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs against a
        // half-mapped proxy.
        ASSERT_TRUE(proxy->SetInstrumentIndexForSlot(1, 1));
    }
    void TearDown() override
    {
        // The proxy goes first, since its lookups read the array.
        proxy.reset();
        DestroyArray();
    }
    std::unique_ptr<InstrumentParamDescProxy> proxy;
};

}  // namespace

TEST_F(InstrumentParamDescProxyTest, NewProxyMapsSlotZeroOnly)
{
    // Drops the fixture's three instruments, so the size of 1 below shows what a new proxy starts
    // with.
    DestroyArray();
    InstrumentParamDescProxy fresh(3);
    EXPECT_EQ(Array().GetSize(), 1u);
    struct Row
    {
        uint32_t slot;
        int32_t index;
        bool used;
    };
    // Slot 3 lies outside a proxy of three slots and answers just like an empty slot: index -1 and
    // not used.
    for (const Row& row :
         {Row{0, 0, true}, Row{1, -1, false}, Row{2, -1, false}, Row{3, -1, false}})
    {
        EXPECT_EQ(fresh.GetDescriptorIndexForSlot(row.slot), row.index) << row.slot;
        EXPECT_EQ(fresh.IsSlotUsed(row.slot), row.used) << row.slot;
    }
}

// An id is slot * 60000 + position, with bit 31 set for internal parameters. For 0x80000000 |
// 60001 the low bits give slot 60001 / 60000 = 1 and position 1, so the internal list of
// instrument 1 yields "Size".
TEST_F(InstrumentParamDescProxyTest, DescriptorsBySlotQualifiedId)
{
    struct Row
    {
        uint32_t id;
        const char* name;
        uint32_t slot;
        uint32_t position;
        bool valid;
    };
    const Row rows[] = {
        {0, "Cutoff", 0, 0, true},
        {2, "VST3_PitchBend", 0, 2, true},
        {0x80000001u, "NoteColor1", 0, 1, true},
        {60000, "Drive", 1, 0, true},
        {0x80000000u | 60001, "Size", 1, 1, true},
        {3, "", 0, 3, false},                    // beyond slot 0's VST list
        {0x80000000u | 60002, "", 1, 2, false},  // beyond slot 1's internal list
        {120000, "", 2, 0, false},               // empty slot
        {180000, "", 3, 0, false},               // no slot 3
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        EXPECT_EQ(proxy->GetParameterDescriptor(row.id).mName, row.name) << row.id;
        // The 99s match no row, so the checks below prove that both outputs are written even when
        // the split returns false.
        uint32_t position = 99, slot = 99;
        EXPECT_EQ(proxy->SplitParamId(row.id, position, slot), row.valid) << row.id;
        EXPECT_EQ(slot, row.slot) << row.id;
        EXPECT_EQ(position, row.position) << row.id;
        // A valid id must log nothing and an invalid one must log something.
        EXPECT_EQ(log.Text().empty(), row.valid) << row.id << log.Text();

        if (row.valid)
        {
            uint32_t id = 0;
            const bool isVst = (row.id & 0x80000000u) == 0;
            // Building the id from its parts must give back the id that was split.
            EXPECT_TRUE(proxy->MakeParamId(row.slot, row.position, isVst, id));
            EXPECT_EQ(id, row.id);
        }
    }
}

TEST_F(InstrumentParamDescProxyTest, SlotFailuresAreLogged)
{
    {
        LogCapture log;
        uint32_t slot = 0;
        // 180000 / 60000 is slot 3, one past the last. The slot is still written, which lets the
        // caller report it.
        EXPECT_FALSE(proxy->GetSlotIdFromParamId(180000, slot));
        EXPECT_EQ(slot, 3u);
        EXPECT_TRUE(log.Contains("out of range slot id ")) << log.Text();
        EXPECT_TRUE(log.Contains("outSlotId = 3")) << log.Text();
        // Only the slot is checked here: slot 2 is in range though empty, and position 5 is not
        // looked at.
        EXPECT_TRUE(proxy->GetSlotIdFromParamId(0x80000000u | 120005, slot));
        EXPECT_EQ(slot, 2u);
    }
    {
        LogCapture log;
        // Slot 2 is in range but unmapped, so the message differs from the one for a slot that
        // does not exist.
        EXPECT_TRUE(proxy->GetParameterDescriptor(120000).mName.empty());
        EXPECT_TRUE(
            log.Contains("[ Meridane::WrapperLib::InstrumentParamDescProxy::"
                         "GetInstrumentParamDesc ] slot 2 is not mapped to an "
                         "InstrumentParamDesc"))
            << log.Text();
    }
    {
        LogCapture log;
        EXPECT_TRUE(proxy->GetParameterDescriptor(3).mName.empty());
        EXPECT_TRUE(
            log.Contains("InstrumentParamDescProxy: out of range vst param index "
                         "\n[LOG] ## inSlotParamIdx = 3\n[LOG] ## inSlotId = 0"))
            << log.Text();
    }
    {
        LogCapture log;
        // The counts are quiet: an empty slot and a slot that does not exist both give 0 without a
        // log entry.
        EXPECT_EQ(proxy->GetNbVstParams(2), 0u);
        EXPECT_EQ(proxy->GetNbInternalParams(7), 0u);
        EXPECT_EQ(proxy->GetNbVstParams(1), 2u);
        EXPECT_TRUE(log.Text().empty()) << log.Text();
    }
    {
        LogCapture log;
        EXPECT_FALSE(proxy->SetInstrumentIndexForSlot(3, 1));
        EXPECT_TRUE(log.Contains("out of range slot id ")) << log.Text();
    }
}

// The lookup returns a reference and so has no null to give back; a slot without an instrument has
// to throw.
TEST_F(InstrumentParamDescProxyTest, SlotInstrumentThrowsOnlyForBadSlots)
{
    // Comparing addresses shows that the proxy hands out the array's own entry, not a copy.
    EXPECT_EQ(&proxy->GetInstrumentParamDesc(1), &Array().At(1));

    // Mapping does not check the instrument index against the array's size of 3; index 9 only
    // fails when the slot is looked up.
    ASSERT_TRUE(proxy->SetInstrumentIndexForSlot(2, 9));  // beyond the array
    struct Row
    {
        uint32_t slot;
        const char* what;
    };
    // The texts tell the two failures apart: slot 3 is refused by the proxy's range check, while
    // slot 2 fails on index 9 in the array.
    for (const Row& row : {Row{3, "out of range slot id"}, Row{2, "invalid vector<T> subscript"}})
    {
        LogCapture log;
        try
        {
            proxy->GetInstrumentParamDesc(row.slot);
            ADD_FAILURE() << "no exception for slot " << row.slot;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), row.what);
        }
        EXPECT_FALSE(log.Text().empty());
    }
    // Index -1 empties the slot again. The lookup then throws, while the helper index query below
    // answers -1.
    ASSERT_TRUE(proxy->SetInstrumentIndexForSlot(2, -1));
    EXPECT_THROW(proxy->GetInstrumentParamDesc(2), std::out_of_range);
    EXPECT_EQ(proxy->GetFirstMIDICCHelperVstIndex(2), -1);
}

TEST_F(InstrumentParamDescProxyTest, LookupsByNameEngineIdAndReservedController)
{
    struct NameRow
    {
        const char* text;
        bool found;
        uint32_t id;
    };
    // A name without a slot prefix is searched in slot 0. "Cutoff" shows the difference: it is
    // position 0 in instrument 0 but position 1 in instrument 1, so "_Slot1_Cutoff" gives 60001.
    const NameRow names[] = {
        {"Resonance", true, 1},         {"NoteColor1", true, 0x80000001u},
        {"_Slot1_Cutoff", true, 60001}, {"_Slot1_Size", true, 0x80000000u | 60001},
        {"_Slot1_Resonance", false, 0},  // not in slot 1's instrument
        {"_Slot2_Cutoff", false, 0},     // empty slot
        {"_SlotX_Cutoff", false, 0},     // looked up whole in slot 0
        {"_Slot1Cutoff", false, 0},
    };
    for (const NameRow& row : names)
    {
        LogCapture log;
        uint32_t id = 0;
        EXPECT_EQ(proxy->GetParamIdFromSlotParamName(row.text, id), row.found) << row.text;
        if (row.found)
        {
            EXPECT_EQ(id, row.id) << row.text;
        }
    }

    uint32_t id = 0;
    // Engine ids are searched per slot: 77 is found in slot 1 and comes back as a slot-qualified
    // id, but slot 0 does not know it.
    EXPECT_TRUE(proxy->GetParamIdFromEngineId(1, 77, id));
    EXPECT_EQ(id, 0x80000000u | 60001);
    EXPECT_FALSE(proxy->GetParamIdFromEngineId(1, 78, id));
    EXPECT_FALSE(proxy->GetParamIdFromEngineId(0, 77, id));

    EXPECT_TRUE(proxy->SetDescriptorPlugInsBinding(60000, 5));
    EXPECT_EQ(proxy->GetParameterDescriptor(60000).mEngineParamId, 5);
    {
        LogCapture log;
        // 60002 is VST position 2 of slot 1, whose instrument has only positions 0 and 1.
        EXPECT_FALSE(proxy->SetDescriptorPlugInsBinding(60002, 5));
    }

    uint32_t position = 0;
    // The result is 0 for found and 1 for not found, as with Steinberg's kResultOk and
    // kResultFalse, so it must not be read as a bool.
    EXPECT_EQ(proxy->GetVstReservedParam(0, 129, position), 0);
    EXPECT_EQ(position, 2u);
    LogCapture log;
    EXPECT_EQ(proxy->GetVstReservedParam(1, 129, position), 1);
    EXPECT_EQ(proxy->GetVstReservedParam(2, 129, position), 1);
}

TEST_F(InstrumentParamDescProxyTest, ArrayGrowsWithoutMovingEntries)
{
    InstrumentParamDescArray& array = Array();
    InstrumentParamDesc* first = &array.At(1);
    // Growing to less than the present size changes nothing; the array does not shrink.
    array.Grow(2);
    EXPECT_EQ(array.GetSize(), 3u);
    array.Grow(10);
    EXPECT_EQ(array.GetSize(), 10u);
    // References from At must survive growth, so entries cannot live directly in storage that
    // reallocates.
    EXPECT_EQ(&array.At(1), first);
    // This lookup gives null for index 0 although At(0) works, and null instead of an exception
    // past the end.
    EXPECT_EQ(array.GetInstrumentParamDesc(0), nullptr);
    EXPECT_EQ(array.GetInstrumentParamDesc(1), first);
    EXPECT_EQ(array.GetInstrumentParamDesc(10), nullptr);
    EXPECT_THROW(array.At(10), std::out_of_range);

    LogCapture log;
    // A request above the limit is cut down to kMaxInstruments and logged.
    array.Grow(InstrumentParamDescArray::kMaxInstruments + 5);
    EXPECT_EQ(array.GetSize(), InstrumentParamDescArray::kMaxInstruments);
    EXPECT_FALSE(log.Text().empty());
}
