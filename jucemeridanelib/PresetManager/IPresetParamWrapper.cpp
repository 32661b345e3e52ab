/*
 * Moves values between the parameter model and PresetData, for a whole slot or a single part of
 * it. The ids come from GetParamIds, so the filter must be chosen before a call; with no ids the
 * loops do nothing and the bool results stay true. The part operations first renumber a preset to
 * the target part and slot, then apply that part's ids.
 */
#include "jucemeridanelib/PresetManager/IPresetParamWrapper.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr int32_t kPresetPlayerRow = static_cast<int32_t>(kPresetPlayerInstrument);
// A preset-player multi made for one slot: two slots of children.
constexpr std::size_t kPresetPlayerSlots = 2;

}  // namespace

PresetData IPresetParamWrapper::BuildPresetData(int inSlot)
{
    PresetData preset = mOwner.GetCurrentPreset();
    for (const int id : GetParamIds(inSlot))
        StoreParam(preset, id);
    return preset;
}

bool IPresetParamWrapper::CollectParams(const PresetData& inPreset, int inSlot)
{
    // For such a preset inSlot is ignored: a call for slot 2 reads GetParamIds(0).
    const bool wholePlayer =
        inPreset.id.instrument == kPresetPlayerRow && inPreset.id.mode == PresetDataId::kModeSingle;
    for (const int id : GetParamIds(wholePlayer ? 0 : inSlot))
        ApplyParam(inPreset, id);
    return true;
}

std::vector<int> IPresetParamWrapper::GetPartParamIds(int inPart, int inSlot)
{
    std::vector<int> ids;
    for (const int id : GetParamIds(inSlot))
        if (GetSingleId(id) == inPart)
            ids.push_back(id);
    return ids;
}

PresetData IPresetParamWrapper::BuildPartPreset(int inPart, int inSlot)
{
    PresetData preset;
    for (const int id : GetPartParamIds(inPart, inSlot))
        StoreParam(preset, id);
    return preset;
}

bool IPresetParamWrapper::CopyPart(int inSrcPart, int inDstPart, int inSlot)
{
    PresetData preset = BuildPartPreset(inSrcPart, inSlot);
    // The id and two-entry child lists must be in place before the conversion call. Slot 0 skips
    // this step.
    if (inSlot != 0)
    {
        preset.id.instrument = kPresetPlayerRow;
        preset.slotChildren.assign(kPresetPlayerSlots, PresetDataId());
        preset.slotChildLists.assign(kPresetPlayerSlots, std::vector<PresetDataId>());
        preset.ConvertCorvaleSlotToPluginSingle(inSlot);
    }
    // Replaces the preset-player id set above before the part and slot conversions run.
    preset.id = mOwner.GetEditedPresetId();
    preset.ConvertPresetChildXToChildY(inSrcPart, inDstPart);
    preset.ConvertPresetToCorvaleSlot(inSlot, 2);
    for (const int id : GetPartParamIds(inDstPart, inSlot))
        ApplyParam(preset, id);
    return true;
}

bool IPresetParamWrapper::LoadPartPreset(const PresetDataId& inPresetId, int inPart, int inSlot)
{
    PresetData preset;
    mOwner.ReadPresetFromDatabase(inPresetId, preset);
    // The stored sound is taken from child 0: loading into part 3 renumbers 0 to 3 first.
    preset.ConvertPresetChildXToChildY(0, inPart);
    preset.ConvertPresetToCorvaleSlot(inSlot, 2);
    for (const int id : GetPartParamIds(inPart, inSlot))
        ApplyParam(preset, id);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
