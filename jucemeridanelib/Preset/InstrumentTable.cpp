/*
 * Answers look-ups about instruments from one constant array indexed by row. Full names are not
 * stored but built from the display name and major version on request, and the reverse searches
 * walk upwards from row 0 comparing texts, so the lowest matching row wins. Slot counts and the
 * standard test use row constants instead of the array, so the array's order and those constants
 * must change together.
 */
#include "jucemeridanelib/Preset/InstrumentTable.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The rows are brace-initialised in this field order; the two texts have the same type, so
// swapping them would still compile.
struct InstrumentRow
{
    const char* id;
    const char* displayName;
    int32_t majorVersion;
};

// Rows 0, 1, 3, 10, 13 and 19 have the roles the header lists; the others are the maker's
// other instruments.
constexpr InstrumentRow kInstrumentRows[kInstrumentCount] = {
    {"", "", 0},
    {"CORVALE", "Corvale", 2},
    {"OSTRAL", "Ostral", 2},
    {"TARNIX", "Tarnix", 3},
    {"BRISANT", "Brisant", 1},
    {"HELVE", "Helve", 2},
    {"MORANE", "Morane", 1},
    {"PROGRAMMA", "Programma", 2},
    {"QUILLON", "Quillon", 1},
    {"SABLIER", "Sablier", 2},
    {"VERRINE", "Verrine", 1},
    {"ALCOVE", "Alcove", 1},
    {"FERULE", "Ferule", 2},
    {"DUODECIM", "Duodecim", 1},
    {"GIVRE", "Givre", 1},
    {"LUCARNE", "Lucarne", 2},
    {"NACELLE", "Nacelle", 1},
    {"ORPIN", "Orpin", 1},
    {"PAVOIS", "Pavois", 2},
    {"TESTPLUGIN", "Test Plugin", 1},
};

// Positions in kInstrumentRows: a row inserted before one of them would move its role to another
// instrument.
constexpr uint32_t kTwelveSlotInstrument = 13;
constexpr uint32_t kNonStandardInstrument = 10;
constexpr uint32_t kTestInstrument = 19;

}  // namespace

std::string GetInstrumentId(uint32_t inRow)
{
    return inRow < kInstrumentCount ? kInstrumentRows[inRow].id : "";
}

std::string GetInstrumentName(uint32_t inRow)
{
    return inRow < kInstrumentCount ? kInstrumentRows[inRow].displayName : "";
}

int32_t GetInstrumentMajorVersion(uint32_t inRow)
{
    return inRow < kInstrumentCount ? kInstrumentRows[inRow].majorVersion : 0;
}

std::string GetInstrumentFullName(uint32_t inRow)
{
    if (inRow == kNoInstrument || inRow >= kInstrumentCount)
        return "";
    const InstrumentRow& row = kInstrumentRows[inRow];
    // Version 1 leaves this text empty, so row 4 becomes "Brisant V" and row 19 "Test Plugin",
    // while row 3 becomes "Tarnix V3" and row 1 "Corvale 2".
    const std::string version = row.majorVersion >= 2 ? std::to_string(row.majorVersion) : "";
    if (inRow == kPresetPlayerInstrument || inRow == kTestInstrument)
        return version.empty() ? row.displayName : std::string(row.displayName) + " " + version;
    return std::string(row.displayName) + " V" + version;
}

uint32_t GetInstrumentIndexFromName(const std::string& inName)
{
    if (inName.empty())
        return kNoInstrument;
    for (uint32_t row = 0; row < kInstrumentCount; ++row)
        if (inName == kInstrumentRows[row].displayName)
            return row;
    return kNoInstrument;
}

uint32_t GetInstrumentIndexFromFullName(const std::string& inFullName)
{
    if (inFullName.empty())
        return kNoInstrument;
    for (uint32_t row = 0; row < kInstrumentCount; ++row)
        if (inFullName == GetInstrumentFullName(row))
            return row;
    return kNoInstrument;
}

uint32_t GetCurrentInstrumentIndex()
{
    // Searched once, on the first call, and kept; C++ makes the initialisation of a local static
    // safe between threads.
    static const uint32_t current =
        GetInstrumentIndexFromFullName(GetInstrumentFullName(kTarnixInstrument));
    return current;
}

int32_t GetInstrumentSlotCount(uint32_t inRow)
{
    if (inRow == kTwelveSlotInstrument)
        return 12;
    if (inRow == kPresetPlayerInstrument)
        return 2;
    return 0;
}

bool IsStandardInstrument(uint32_t inRow)
{
    return inRow < kInstrumentCount && inRow != kNoInstrument && inRow != kPresetPlayerInstrument &&
           inRow != kNonStandardInstrument && inRow != kTestInstrument;
}

std::string GetMultiInstrumentId()
{
    return "MULTI";
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
