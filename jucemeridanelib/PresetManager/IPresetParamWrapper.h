#pragma once
// IPresetParamWrapper: the bridge between presets and a parameter model. The preset manager
// (IPresetManager) never touches parameters itself: it asks its wrapper to fill a PresetData
// from the current values (StoreParam) and to apply a PresetData to them (ApplyParam). The
// plug-in's wrapper (WrapperLib::PresetParamWrapper) implements the parameter side; the
// operations on whole presets and on the parts of multi-part instruments are written here
// once, over those primitives.
//
// Selection: the caller chooses the parameters by calling one of the Filter operations before
// the work (state, preset, preset-as-state); GetParamIds answers the selected ids of a slot
// (slot 0: every slot in use). The filter and the sender code of the values stay until the
// next Filter call; ResetFilter selects nothing.
//
// Threads: those of the owner (the message thread for the controller's manager, the host's
// state thread for the processor's short-lived ones). Not thread-safe.

#include "jucemeridanelib/Preset/PresetData.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetManager;

class IPresetParamWrapper
{
public:
    // inOwner: the manager that owns this wrapper (its current preset and its database).
    explicit IPresetParamWrapper(IPresetManager& inOwner) : mOwner(inOwner) {}
    virtual ~IPresetParamWrapper() = default;
    IPresetParamWrapper(const IPresetParamWrapper&) = delete;
    IPresetParamWrapper& operator=(const IPresetParamWrapper&) = delete;

    // Selection and sender code; the defaults select nothing new.
    virtual void ResetFilter() {}
    // {savedinstate}, sender 1 (a saved state).
    virtual void FilterStateParams() {}
    // {savedinpreset}, sender 4 (preset loading).
    virtual void FilterPresetParams() {}
    // As FilterPresetParams: before a preset state is applied to a slot, and for exports.
    virtual void FilterPresetParamsForState() {}

    // Preset to parameter model, one parameter (see the plug-in's wrapper for the rules).
    virtual void ApplyParam(const PresetData& inPreset, int inId) = 0;
    // Parameter model to preset, one parameter.
    virtual void StoreParam(PresetData& ioPreset, int inId) = 0;
    // The descriptor name of the id.
    virtual std::string GetParamName(int inId) = 0;
    // The part of a multi-part instrument the parameter belongs to (descriptor "singleid").
    virtual int GetSingleId(int inId) = 0;
    // The selected ids of the slot (0: every slot in use), internal ones first in each slot.
    virtual std::vector<int> GetParamIds(int inSlot) = 0;

    // A copy of the owner's current preset filled with the current values of the selected
    // parameters of the slot.
    PresetData BuildPresetData(int inSlot);
    // Applies the preset's values of the selected parameters of the slot; a single preset of
    // the preset player applies to every slot. Always true.
    bool CollectParams(const PresetData& inPreset, int inSlot);
    // The selected ids of the slot that belong to part inPart, in order.
    std::vector<int> GetPartParamIds(int inPart, int inSlot);
    // A preset holding only the current values of part inPart.
    PresetData BuildPartPreset(int inPart, int inSlot);
    // Copies part inSrcPart's sound onto part inDstPart of the same slot. True.
    bool CopyPart(int inSrcPart, int inDstPart, int inSlot);
    // Reads the stored preset inPresetId (empty when not found) and applies it to part inPart.
    // True.
    bool LoadPartPreset(const PresetDataId& inPresetId, int inPart, int inSlot);

protected:
    IPresetManager& mOwner;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
