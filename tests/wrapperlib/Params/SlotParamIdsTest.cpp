/*
 * Checks two pairs of conversions that tie a slot and a parameter together, one for numeric ids
 * and one for names. Each id row runs in both directions, so composing and splitting must stay
 * exact inverses, internal mark included. Names are less symmetric: slot 0 is written without a
 * prefix, and text that does not fit the pattern is read as a plain name of slot 0.
 */
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/SlotParamNames.h"

#include <gtest/gtest.h>

using namespace Meridane::WrapperLib;

TEST(SlotParamIds, ComposeAndSplit)
{
    struct Row
    {
        uint32_t slot;
        uint32_t position;
        bool internal;
        uint32_t id;
    };
    // Each slot spans 60000 ids and bit 31 marks an internal one. Slot 2 at position 59999 gives 2
    // * 60000 + 59999 = 179999, and the next id, 180000, opens slot 3.
    const Row rows[] = {
        {0, 0, false, 0},
        {0, 7, false, 7},
        {0, 5, true, 0x80000005u},
        {1, 0, false, 60000},
        {1, 1, true, 0x80000000u | 60001},
        {2, 59999, false, 179999},
        {3, 0, false, 180000},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(ComposeSlotParamId(row.slot, row.position, row.internal), row.id);
        const SlotParamId parts = SplitSlotParamId(row.id);
        EXPECT_EQ(parts.slot, row.slot) << row.id;
        EXPECT_EQ(parts.position, row.position) << row.id;
        EXPECT_EQ(parts.isInternal, row.internal) << row.id;
        EXPECT_EQ(InternalParamIds::IsInternalParam(row.id), row.internal) << row.id;
    }
}

TEST(SlotParamNames, BuildAndSplit)
{
    EXPECT_EQ(MakeSlotParamPrefix(0), "");
    EXPECT_EQ(MakeSlotParamPrefix(2), "_Slot2_");
    EXPECT_EQ(BuildSlotParamName(0, "Cutoff"), "Cutoff");
    EXPECT_EQ(BuildSlotParamName(12, "Cutoff"), "_Slot12_Cutoff");

    struct Row
    {
        const char* text;
        uint32_t slot;
        const char* name;
    };
    const Row rows[] = {
        {"_Slot2_Cutoff", 2, "Cutoff"},
        {"_Slot0_Cutoff", 0, "Cutoff"},
        {"_Slot1_", 1, ""},
        {"_Slot1__x", 1, "_x"},
        {"Cutoff", 0, "Cutoff"},
        {"_Slot_Cutoff", 0, "_Slot_Cutoff"},              // no digits
        {"_Slot2Cutoff", 0, "_Slot2Cutoff"},              // digits not followed by "_"
        {"_Slot2", 0, "_Slot2"},                          // text ends after the digits
        {"_Slot99999999999_X", 0, "_Slot99999999999_X"},  // number too large
        {"_slot2_Cutoff", 0, "_slot2_Cutoff"},            // the prefix is case-sensitive
    };
    for (const Row& row : rows)
    {
        // Both outputs start with values no row expects, so a refused text must still set slot 0
        // and the whole text as name.
        uint32_t slot = 77;
        std::string name = "stale";
        SplitSlotParamName(row.text, slot, name);
        EXPECT_EQ(slot, row.slot) << row.text;
        EXPECT_EQ(name, row.name) << row.text;
    }
}
