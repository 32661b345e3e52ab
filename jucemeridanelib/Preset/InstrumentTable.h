#pragma once
// The instrument table: the maker's instruments, 20 rows indexed by PresetDataId::instrument.
// Each row has an id text, a display name and a major version; its full name names the
// instrument's preset folder ("Tarnix V3").
//
// Rows with a role: 0 is no instrument (empty texts, version 0), 1 the preset player
// "Corvale" (multi presets of 2 slots), 3 this product "Tarnix" version 3, 13 an instrument
// whose multi presets have 12 slots, 19 a test plug-in; rows 0, 1, 10 and 19 are not standard
// instruments. The other rows are the maker's other instruments.
//
// Constant data: every function is pure and may run on any thread.

#include <cstdint>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

constexpr uint32_t kInstrumentCount = 20;
constexpr uint32_t kNoInstrument = 0;
constexpr uint32_t kPresetPlayerInstrument = 1;
constexpr uint32_t kTarnixInstrument = 3;

// Id text and display name of a row; empty for rows 20 and above.
std::string GetInstrumentId(uint32_t inRow);
std::string GetInstrumentName(uint32_t inRow);
// Major version of a row; 0 for rows 20 and above.
int32_t GetInstrumentMajorVersion(uint32_t inRow);

// Row 0: empty. Rows 1 and 19: the display name, then " " and the major version when it is 2
// or more. Every other row: the display name + " V", then the major version when it is 2 or
// more. Rows 20 and above: empty.
std::string GetInstrumentFullName(uint32_t inRow);

// The first row (0 to 19) whose display name, respectively full name, equals the text byte for
// byte; 0 when none does (an empty text also gives 0).
uint32_t GetInstrumentIndexFromName(const std::string& inName);
uint32_t GetInstrumentIndexFromFullName(const std::string& inFullName);

// The row of this product, found by its full name.
uint32_t GetCurrentInstrumentIndex();

// Number of slots of a multi preset of the row: 12 for row 13, 2 for the preset player,
// 0 otherwise.
int32_t GetInstrumentSlotCount(uint32_t inRow);

// False for rows 0, 1, 10 and 19 and for rows 20 and above (no instrument), true otherwise.
bool IsStandardInstrument(uint32_t inRow);

// The instrument id of multi presets: "MULTI".
std::string GetMultiInstrumentId();

}  // namespace JuceMeridaneLib
}  // namespace Meridane
