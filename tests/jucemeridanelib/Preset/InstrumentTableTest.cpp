// The instrument table: full names and the lookups that depend on them.

#include "jucemeridanelib/Preset/InstrumentTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Meridane::JuceMeridaneLib;

TEST(InstrumentTable, RowsWithARole)
{
    struct Row
    {
        uint32_t row;
        const char* fullName;
        int32_t slots;
        bool standard;
    };
    // Rows 0 and 20 are the edges: row 0 is what a failed lookup returns, and 20 lies past the
    // last instrument, where the getters give empty or zero values. Only rows 1 and 13 of those
    // listed have slots.
    const Row rows[] = {
        {0, "", 0, false},
        {1, "Corvale 2", 2, false},
        {3, "Tarnix V3", 0, true},
        {4, "Brisant V", 0, true},
        {10, "Verrine V", 0, false},
        {13, "Duodecim V", 12, true},
        {19, "Test Plugin", 0, false},
        {20, "", 0, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(GetInstrumentFullName(row.row), row.fullName) << row.row;
        EXPECT_EQ(GetInstrumentSlotCount(row.row), row.slots) << row.row;
        EXPECT_EQ(IsStandardInstrument(row.row), row.standard) << row.row;
    }
    // The full name of this row, "Tarnix V3", joins the name and the major version, which are
    // checked separately here.
    EXPECT_EQ(GetInstrumentName(3), "Tarnix");
    EXPECT_EQ(GetInstrumentMajorVersion(3), 3);
    EXPECT_EQ(GetInstrumentName(20), "");
    EXPECT_EQ(GetInstrumentId(20), "");
    EXPECT_EQ(GetInstrumentMajorVersion(20), 0);
    EXPECT_EQ(GetCurrentInstrumentIndex(), kTarnixInstrument);
    EXPECT_EQ(GetMultiInstrumentId(), "MULTI");
}

TEST(InstrumentTable, NamesFindTheirRows)
{
    // Every instrument row is found by its display and full names, which are all distinct, so a
    // preset folder names one instrument only.
    std::set<std::string> fullNames;
    // Starts at 1 because row 0 stands for no instrument and is not found by name.
    for (uint32_t row = 1; row < kInstrumentCount; ++row)
    {
        EXPECT_EQ(GetInstrumentIndexFromName(GetInstrumentName(row)), row);
        EXPECT_EQ(GetInstrumentIndexFromFullName(GetInstrumentFullName(row)), row);
        EXPECT_FALSE(GetInstrumentId(row).empty()) << row;
        // insert reports false in second when the name is already in the set, so two rows with one
        // full name fail here.
        EXPECT_TRUE(fullNames.insert(GetInstrumentFullName(row)).second) << row;
    }
    // The lookups match case and whole names: "tarnix" and "Tarnix V" find nothing.
    for (const char* unknown : {"", "tarnix", "Tarnix V", "Nothing"})
    {
        EXPECT_EQ(GetInstrumentIndexFromName(unknown), 0u) << unknown;
        EXPECT_EQ(GetInstrumentIndexFromFullName(unknown), 0u) << unknown;
    }
}
