/*
 * Builds the table of internal parameter names: a literal list fills the first keys, then a loop
 * composes the names of the extra slots. The header must define the base strings above the table,
 * since this runs during its initialisation.
 */
#include "wrapperlib/Constants/ParamNames.h"

namespace Meridane {
namespace WrapperLib {

std::array<std::string, kNbKnownInternalParams> BuildKnownInternalParamNames()
{
    // Position is the key, so an entry inserted or removed here shifts every later one.
    std::array<std::string, kNbKnownInternalParams> names = {
        kKeyboardNote + std::to_string(1),
        kNoteColor + std::to_string(1),
        kSlotChoice + std::to_string(1),
        "ControllerTabSelect1",
        "PresetLoading",
        "BuildNumber",
        "PresetMode",
        "EngineLoading",
        "StateSynchronisation",
        "Size",
        "MapAssignModeOn",
        "MapControllerTab",
        "MIDI Controller",
        "Macro Edited",
        "MacroAssignIndex",
        "CurrentMapAssignTargetParamId",
        "FirstPlayableNote",
        "Select Preset Timeout",
        "Browse Preset",
        "Validate Preset",
        "Browse Filter",
        "Validate Filter",
        "Hardware Display",
        "Select Multi Filter",
        "Clear Filters",
        "Split Mode",
        "Split Point",
        "Bass On/Off",
        "Grey Keys",
        "Lower Split",
        "Upper Split",
        "MIDI Mode",
    };

    // Keys 32 to 41: the keyboard-split settings of the extra slots 1 and 2 (slot 0 has none).
    static const char* const kSlotSuffixes[] = {"_LowNote", "_HighNote", "_MidiChannel",
                                                "_Transpose", "_TransposeOctave"};
    // Equals the number of literals above; 32 + 2 * 5 fills the 42 entries exactly, and nothing
    // checks the index. Slot2_LowNote lands on key 37.
    std::size_t key = 32;
    for (int slot = 1; slot <= 2; ++slot)
        for (const char* suffix : kSlotSuffixes)
            names[key++] = kSlot + std::to_string(slot) + suffix;
    return names;
}

}  // namespace WrapperLib
}  // namespace Meridane
