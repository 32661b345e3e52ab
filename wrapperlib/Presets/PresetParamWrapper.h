#pragma once
// PresetParamWrapper: the plug-in's bridge between presets and its parameter model, over an
// IParametersModifier (the edit controller's or the audio processor's).
//
// Selection: a parameter takes part when its descriptor carries every flag bit of the filter
// ((flags AND filter) = filter); an empty filter selects nothing. Slot 0 means every slot in
// use; within a slot, internal parameters come first, then VST parameters, each in index
// order. The filters in use: state {savedinstate} (the controller's state), the processor's
// state {savedinstate, transmittedtoprocessor} (kProcessorStateFilter), preset
// {savedinpreset}.
//
// Names and maps: a slot-0 parameter is stored under its descriptor name, a parameter of slot
// n under "_Slot" + n + "_" + its name. VST parameters and internal parameters with a float
// default go into the float map, internal data parameters into the data map (their bytes).
//
// Applying (ApplyParam), every value with the sender code of the last filter operation:
// - a parameter missing from the preset takes the value such a preset stands for: the
//   descriptor's absent value when it has one, else its default (never its current value);
// - a float parameter found only among the data values (a preset older than the float/data
//   split) is left alone, logged as a deprecated preset;
// - a value that is not finite takes the descriptor's default (logged); a VST value outside
//   0..1 is clamped (logged);
// - a data value of the wrong length is cut or padded with zero bytes (logged); an empty one
//   is applied as zero bytes.
//
// Threads: those of the owner; not thread-safe.

#include "jucemeridanelib/PresetManager/IPresetParamWrapper.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class IParametersModifier;
class PresetManager;

class PresetParamWrapper : public JuceMeridaneLib::IPresetParamWrapper
{
public:
    // The processor's state: saved in the state and transmitted to the processor (mask 9).
    static constexpr uint32_t kProcessorStateFilter =
        ParameterDescriptor::kFlagSavedInState | ParameterDescriptor::kFlagTransmittedToProcessor;
    static constexpr uint32_t kStateFilter = ParameterDescriptor::kFlagSavedInState;
    static constexpr uint32_t kPresetFilter = ParameterDescriptor::kFlagSavedInPreset;

    PresetParamWrapper(PresetManager& inOwner, IParametersModifier& inModifier);

    void ResetFilter() override;
    void FilterStateParams() override;
    void FilterPresetParams() override;
    void FilterPresetParamsForState() override;

    void ApplyParam(const JuceMeridaneLib::PresetData& inPreset, int inId) override;
    void StoreParam(JuceMeridaneLib::PresetData& ioPreset, int inId) override;
    std::string GetParamName(int inId) override;
    int GetSingleId(int inId) override;
    std::vector<int> GetParamIds(int inSlot) override;

    // Sets the selection directly (the processor's mask, the controller's getState); the
    // sender code stays.
    void SetFilter(uint32_t inFilter) { mFilter = inFilter; }
    uint32_t GetFilter() const { return mFilter; }
    void SetSender(int32_t inSender) { mSender = inSender; }
    int32_t GetSender() const { return mSender; }

    // The preset name of an id ("_Slot<n>_" prefix for the extra slots); empty for an id
    // without slot.
    std::string GetPresetName(int inId) const;

private:
    bool Selects(const ParameterDescriptor& inDescriptor) const;
    void ApplyFloat(const JuceMeridaneLib::PresetData& inPreset, int inId,
                    const ParameterDescriptor& inDescriptor, const std::string& inName);
    void ApplyData(const JuceMeridaneLib::PresetData& inPreset, int inId,
                   const ParameterDescriptor& inDescriptor, const std::string& inName);

    IParametersModifier& mModifier;  // not owned
    uint32_t mFilter = 0;
    int32_t mSender = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
