#pragma once
// ParameterDescriptor: the description of one parameter of an instrument, as the processor
// contents XML gives it (name, kind, default value, item list, unit, curve, persistence flags
// and the engine parameter it drives). A plain value record, copied freely; the curve of its
// mapping is shared between copies, never duplicated.
//
// A descriptor with an empty mName is the "empty descriptor" that failed lookups return.
//
// The unit table and the value-type names are built while the library loads and are read-only
// afterwards.

#include "basictools/mapping/Mapping.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "wrapperlib/Params/ParamValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

struct ParameterDescriptor
{
    // Bits of mFlags, each named after the contents XML attribute that sets it.
    static constexpr uint8_t kFlagSavedInState = 1u << 0;
    static constexpr uint8_t kFlagSavedInPreset = 1u << 1;
    static constexpr uint8_t kFlagSavedInPrefFile = 1u << 2;
    static constexpr uint8_t kFlagTransmittedToProcessor = 1u << 3;
    static constexpr uint8_t kFlagResetOnLoad = 1u << 4;
    static constexpr uint8_t kFlagSendAtEndLoading = 1u << 5;
    static constexpr uint8_t kFlagNotSetModified = 1u << 6;
    static constexpr uint8_t kFlagIgnoreOnLoad = 1u << 7;

    // The default value is the float 0.5; the mapping is 0, 1 and the "linear" curve.
    ParameterDescriptor();

    // "Name " + mName + " , Bind {" + mProcessorId + ", " + mProcessorParamName + ": " +
    // mEngineParamId + "}".
    std::string Dump() const;

    // False for internal parameters, for the reserved MIDI parameters and for the host
    // parameters of an instrument that the controller loads into an extra slot.
    bool mMidiAssignable = true;
    bool mMappable = false;
    std::string mMappingParam;
    std::string mAmountParam;
    int32_t mNbMapping = 1;
    int32_t mMappedSlot = -1;
    bool mMapAssignable = false;
    bool mIsMappingParam = false;
    bool mIsMappingAmountParam = false;
    bool mIsMacroNameParam = false;
    // A discrete parameter has an item list; the item count is its number of steps.
    bool mIsDiscrete = false;
    std::vector<std::string> mDiscreteItems;
    // Per item, the integer the engine receives for it.
    std::vector<uint32_t> mDiscreteProcessorValues;
    // The default value: a normalised float, or a data block of a fixed size.
    ParamValue mData;
    // What a preset or state that lacks this float parameter stands for ("absentvalnorm"), when
    // it is not the default: the value the parameter had before its default was changed, so
    // that presets stored earlier keep their meaning. None: the default.
    std::optional<float> mAbsentValue;
    bool mResetable = false;
    float mResetValue = 0.5f;
    // VST3 parameter flags (Steinberg::Vst::ParameterInfo): kCanAutomate (the default);
    // kNoFlags for internal, "vstnoflag" and reserved MIDI parameters; kIsReadOnly; kIsHidden
    // for the MIDI CC helpers; kIsProgramChange (not automatable: it loads presets, it holds no
    // state) for the reserved program change; kCanAutomate | kIsBypass for the bypass.
    int32_t mVstFlags = Steinberg::Vst::ParameterInfo::kCanAutomate;
    // Key of every name lookup.
    std::string mName;
    std::string mDisplayName;
    // Code from sParamUnitTable; 9 is "noUnit".
    int32_t mUnit = 9;
    // The unit text given to the host; empty for "noUnit".
    std::string mUnitText;
    // Conversion between the normalised value and the displayed value.
    MappingTools::Mapping mMapping;
    int32_t mSingleId = -1;
    int32_t mVstUnitId = 0;
    uint8_t mFlags = kFlagSavedInState | kFlagSavedInPreset | kFlagTransmittedToProcessor;
    // The engine's value of this parameter is forwarded to the controller.
    bool mEngineListener = false;
    // Id of the engine processor the parameter belongs to.
    int32_t mProcessorId = -1;
    // The engine parameter the descriptor binds to; kDontTransmitToEngine when none.
    std::string mProcessorParamName;
    // The bound engine parameter id, set when an engine is placed in the slot.
    int32_t mEngineParamId = -1;
    bool mTransmitToEngine = true;
};

// Unit name of the contents XML -> mUnit code.
std::map<std::string, int32_t> BuildParamUnitTable();
inline const std::map<std::string, int32_t> sParamUnitTable = BuildParamUnitTable();

// ParamValue kind -> its name.
std::map<int32_t, std::string> BuildParamValueTypeNames();
inline const std::map<int32_t, std::string> sParamValueTypeNames = BuildParamValueTypeNames();
// A value type's name -> its ParamValue kind: "float" 1, "data" 0, any other text
// kParamValueTypeUnknown.
inline constexpr int32_t kParamValueTypeUnknown = 2;
int32_t ParamValueTypeFromName(const std::string& inName);

}  // namespace WrapperLib
}  // namespace Meridane
