// Single and multi-slot conversions of PresetData and the slot and part name prefixes.

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetLog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Instruments whose presets hold several parts of their own, with their part prefixes.
constexpr int kPresetPlayerRow = static_cast<int>(kPresetPlayerInstrument);
// Row numbers of the instrument table: 4 is Brisant, 7 Programma and 13 Duodecim. They must follow
// any change in the table's order.
constexpr int kPatchPartsRow = 4;
constexpr int kProgPartsRow = 7;
constexpr int kVoicePartsRow = 13;

// The preset player's multi presets have two slots.
constexpr int kPresetPlayerSlots = 2;

constexpr const char* kGetSingleInstrumentId =
    "Meridane::JuceMeridaneLib::PresetData::GetSingleInstrumentId";
constexpr const char* kConvertToSlot =
    "Meridane::JuceMeridaneLib::PresetData::ConvertPresetToCorvaleSlot";
constexpr const char* kConvertToSingle =
    "Meridane::JuceMeridaneLib::PresetData::ConvertCorvaleSlotToPluginSingle";
constexpr const char* kConvertChild =
    "Meridane::JuceMeridaneLib::PresetData::ConvertPresetChildXToChildY";
constexpr const char* kRemoveSlot = "Meridane::JuceMeridaneLib::PresetData::RemoveSlot";

// compare() clamps the length to the text, so a text shorter than inStart is simply unequal. An
// empty inStart matches everything.
bool StartsWith(const std::string& inText, const std::string& inStart)
{
    return inText.compare(0, inStart.size(), inStart) == 0;
}

// Every entry renamed inPrefix + its name.
template <class Map>
Map WithPrefix(const Map& inMap, const std::string& inPrefix)
{
    Map renamed;
    // A common prefix leaves the order of the sorted names unchanged, so each entry belongs at the
    // end and the hint spares a search.
    for (const auto& [name, value] : inMap)
        renamed.emplace_hint(renamed.end(), inPrefix + name, value);
    return renamed;
}

// Only the entries named inFrom + rest, renamed inTo + rest.
template <class Map>
Map Relabel(const Map& inMap, const std::string& inFrom, const std::string& inTo)
{
    // Entries without inFrom are dropped: from "_Slot1_" to an empty text, "_Slot1_Cutoff" becomes
    // "Cutoff" and "_Slot2_Cutoff" disappears. Two kept names cannot collide, because names that
    // differ after the same prefix still differ once it is replaced.
    Map kept;
    for (const auto& [name, value] : inMap)
        if (StartsWith(name, inFrom))
            kept.emplace(inTo + name.substr(inFrom.size()), value);
    return kept;
}

// In a sorted map the names sharing a prefix are neighbours, starting at lower_bound, so the loop
// can stop at the first other name. erase() returns the next valid iterator. An empty prefix would
// clear the whole map; RemoveSlot rules that out by refusing slot 0.
template <class Map>
void EraseWithPrefix(Map& ioMap, const std::string& inPrefix)
{
    for (auto it = ioMap.lower_bound(inPrefix);
         it != ioMap.end() && StartsWith(it->first, inPrefix);)
        it = ioMap.erase(it);
}

}  // namespace

// The closing underscore keeps the slots apart: "_Slot1_" does not match a name starting with
// "_Slot12_".
std::string MakeSlotParamPrefix(int inSlot)
{
    return inSlot == 0 ? std::string() : "_Slot" + std::to_string(inSlot) + "_";
}

// Uses inPart as given, so callers counting parts from 0 add 1 first. The result is empty exactly
// for instruments without numbered parts, whatever the part, and ConvertPresetChildXToChildY
// relies on this to recognise them.
std::string MakeChildParamPrefix(int inPart, int inInstrument)
{
    const std::string number = std::to_string(inPart);
    switch (inInstrument)
    {
    case kPresetPlayerRow:
        return "_Slot" + number + "_";
    case kPatchPartsRow:
        return "Patch" + number + "_";
    case kProgPartsRow:
        return "PROG" + number + "_";
    case kVoicePartsRow:
        return "Voice" + number + "_";
    default:
        return std::string();
    }
}

// Cuts at the last underscore when the text after it starts with a number that fits an int:
// "Bass_12" gives "Bass", and "Bass_1_2" gives "Bass_1". "Bass_" and "Bass_Soft" come back
// unchanged.
std::string StripNumericSuffix(const std::string& inName)
{
    const std::size_t underscore = inName.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == inName.size())
        return inName;
    const char* begin = inName.c_str() + underscore + 1;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this call's result.
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return inName;
    return inName.substr(0, underscore);
}

// Slot 0 is the preset itself and slot n is slotChildren[n - 1]. A slot outside that range,
// negative ones included, is logged and gives 0, the row for no instrument.
int PresetData::GetInstrumentOnSlot(int inSlot) const
{
    if (inSlot == 0)
        return id.instrument;
    const int count = static_cast<int>(slotChildren.size());
    if (inSlot >= 1 && inSlot <= count)
        return slotChildren[static_cast<std::size_t>(inSlot - 1)].instrument;
    PRESET_LOG(CLog::kInfo, "Cannot get instrument on slot ", inSlot, " - only ", count,
               " slots availables");
    return 0;
}

// A preset player preset carries its real instrument in its first child; other presets name it in
// their own id. A player preset without children is logged and gives 0.
int PresetData::GetSingleInstrumentId() const
{
    if (id.instrument != kPresetPlayerRow)
        return id.instrument;
    if (!slotChildren.empty())
        return slotChildren.front().instrument;
    PRESET_LOG_LOCATED(CLog::kError, kGetSingleInstrumentId,
                       "This preset is a Single of Corvale, it should have children - ",
                       id.ToString());
    return 0;
}

// Wraps the whole preset as one slot of a preset player preset. The checks come before the first
// change, so a false return leaves the preset untouched. For slot 2, the old id becomes
// slotChildren[1], the old children become slotChildLists[1], and "Cutoff" becomes
// "_Slot2_Cutoff".
bool PresetData::ConvertPresetToCorvaleSlot(int inSlot, int inMode)
{
    if (inSlot == 0)
    {
        PRESET_LOG(CLog::kInfo, "Cannot load a preset on slot 0 ", id.ToString());
        return false;
    }
    if (inSlot > kPresetPlayerSlots || inSlot < 0)
    {
        PRESET_LOG_LOCATED(CLog::kError, kConvertToSlot,
                           "Cannot convert on slot bigger than 2 (Corvale slots nb)",
                           id.ToString());
        return false;
    }

    // Both copies must be taken before the assign() calls below, which overwrite the children, and
    // before id changes.
    const PresetDataId former = id;
    const std::vector<PresetDataId> formerChildren = slotChildren;
    const std::size_t index = static_cast<std::size_t>(inSlot - 1);
    slotChildren.assign(kPresetPlayerSlots, PresetDataId());
    slotChildLists.assign(kPresetPlayerSlots, std::vector<PresetDataId>());
    slotChildren[index] = former;
    slotChildLists[index] = formerChildren;
    // Only the instrument and mode change; the outer id keeps its other fields, such as the name,
    // which the slot's child now carries too.
    id.instrument = kPresetPlayerRow;
    id.mode = inMode;

    const std::string prefix = MakeSlotParamPrefix(inSlot);
    values = WithPrefix(values, prefix);
    dataParams = WithPrefix(dataParams, prefix);
    return true;
}

// Turns one slot back into a preset of its own: the child's id becomes the preset's id, the slot's
// child list becomes its children, and its parameters lose their prefix. Parameters of the other
// slot, or without a slot prefix, are dropped. A refused call changes nothing.
bool PresetData::ConvertCorvaleSlotToPluginSingle(int inSlot)
{
    if (inSlot == 0)
    {
        PRESET_LOG(CLog::kInfo, "Cannot convert slot 0 (Not supported) - ", id.ToString());
        return false;
    }
    if (id.instrument != kPresetPlayerRow)
    {
        PRESET_LOG_LOCATED(CLog::kError, kConvertToSingle, "Can convert ONLY Corvale - ",
                           id.ToString());
        return false;
    }
    if (id.mode == PresetDataId::kModeSingle && inSlot != 1)
    {
        PRESET_LOG_LOCATED(CLog::kError, kConvertToSingle, "Cannot convert slot ", inSlot,
                           " as the current slot is a Single - ", id.ToString());
        return false;
    }
    const int count = static_cast<int>(slotChildren.size());
    // Guards the index below: with two children, slots 1 and 2 pass and slot 3 is refused.
    if (inSlot < 0 || count < inSlot)
    {
        PRESET_LOG_LOCATED(CLog::kError, kConvertToSingle, "Trying to extract slot ", inSlot,
                           " to single when preset only has ", count, " children - ",
                           id.ToString());
        return false;
    }

    const std::size_t index = static_cast<std::size_t>(inSlot - 1);
    // A multi whose per-slot lists are shorter than its children has no list for the slot.
    std::vector<PresetDataId> children =
        index < slotChildLists.size() ? slotChildLists[index] : std::vector<PresetDataId>();
    // The id has to be read while slotChildren still holds the slots, since the next statement
    // replaces that vector.
    id = slotChildren[index];
    slotChildren = std::move(children);
    slotChildLists.resize(slotChildren.size());

    const std::string prefix = MakeSlotParamPrefix(inSlot);
    values = Relabel(values, prefix, std::string());
    dataParams = Relabel(dataParams, prefix, std::string());
    return true;
}

// Renames the parameters of one part to those of another, counting parts from 0. On row 4, part 0
// to part 2 turns "Patch1_Level" into "Patch3_Level". Everything outside the source part is
// dropped, including values the destination already had; the id and the children stay as they are.
bool PresetData::ConvertPresetChildXToChildY(int inSrcPart, int inDstPart)
{
    if (inSrcPart == inDstPart)
    {
        PRESET_LOG(CLog::kInfo, "Do not convert when src and dest are identical");
        return false;
    }
    // The part number does not matter here: the call only asks whether the instrument has part
    // prefixes at all.
    if (MakeChildParamPrefix(0, id.instrument).empty())
    {
        PRESET_LOG_LOCATED(CLog::kError, kConvertChild,
                           "Cannot convert slot when no instrument specified - ", id.ToString());
        return false;
    }
    if (inSrcPart < 0 || inDstPart < 0)
    {
        PRESET_LOG_LOCATED(CLog::kError, kConvertChild, "Cannot convert part ", inSrcPart,
                           " to part ", inDstPart, " - ", id.ToString());
        return false;
    }

    const std::string from = MakeChildParamPrefix(inSrcPart + 1, id.instrument);
    const std::string to = MakeChildParamPrefix(inDstPart + 1, id.instrument);
    values = Relabel(values, from, to);
    dataParams = Relabel(dataParams, from, to);
    return true;
}

// Empties a slot without closing the gap: slotChildren keeps its size, so the slots after it keep
// their index and still match their parameter prefixes. The preset's own id is unchanged.
bool PresetData::RemoveSlot(int inSlot)
{
    if (inSlot <= 0)
    {
        PRESET_LOG_LOCATED(CLog::kError, kRemoveSlot,
                           "This preset is a Single - cannot remove slot - ", id.ToString());
        return false;
    }
    if (id.instrument != kPresetPlayerRow)
    {
        PRESET_LOG_LOCATED(CLog::kError, kRemoveSlot, "Can remove slot ONLY on Corvale - ",
                           id.ToString());
        return false;
    }
    const int count = static_cast<int>(slotChildren.size());
    if (count < inSlot)
    {
        PRESET_LOG_LOCATED(CLog::kError, kRemoveSlot, "Trying to remove slot ", inSlot,
                           " when preset only has ", count, " children - ", id.ToString());
        return false;
    }

    const std::size_t index = static_cast<std::size_t>(inSlot - 1);
    // A default id marks the slot as empty, as ConvertPresetToCorvaleSlot does for the slot it
    // does not fill.
    slotChildren[index] = PresetDataId();
    if (index < slotChildLists.size())
        slotChildLists[index].clear();
    const std::string prefix = MakeSlotParamPrefix(inSlot);
    EraseWithPrefix(values, prefix);
    EraseWithPrefix(dataParams, prefix);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
