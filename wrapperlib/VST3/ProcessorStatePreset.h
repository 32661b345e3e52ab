#pragma once
// ProcessorStatePreset: the audio processor's VST3 state as a preset (PresetData), and the
// framing of that preset in the host's stream.
//
// Selection: a parameter takes part when its descriptor carries every flag bit of the filter;
// the processor uses kProcessorStateFilter ("savedinstate" and "transmittedtoprocessor").
// Slot 0 means every slot in use. Within a slot, internal parameters come first, then VST
// parameters, each in index order.
//
// Names and maps: a slot-0 parameter is stored under its descriptor name, a parameter of slot n
// under "_Slot" + n + "_" + its name. VST parameters and internal parameters with a float
// default go into the float map; internal data parameters into the data map, their bytes as a
// string. Applying a preset follows the preset wrapper's rules: a parameter missing from the
// preset takes its descriptor's default; a float parameter found only among the data values
// (an old preset) is left alone with a log; a data value of the wrong length is cut or padded
// with zero bytes (logged), an empty one applied as zero bytes.
//
// Stream framing: the state is exactly one preset archive from the stream's position to its
// end; nothing precedes or follows it.
//
// Checks: a received state is applied only after CheckState found nothing wrong with it, so a
// corrupt state never changes the current sound.
//
// Threads: the message thread (the host's state calls). The value operations go through the
// owner's IParametersModifier.

#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <cstdint>
#include <string>

namespace Steinberg {
class IBStream;
}

namespace Meridane {
namespace WrapperLib {

class IParametersModifier;

namespace ProcessorStatePreset {

constexpr uint8_t kProcessorStateFilter =
    ParameterDescriptor::kFlagSavedInState | ParameterDescriptor::kFlagTransmittedToProcessor;
// The longest state accepted from a host stream (bytes); a bigger one is refused unread.
constexpr int64_t kMaxStateBytes = 64 * 1024 * 1024;

// Writes the current values of the selected parameters of inSlot (0: every slot in use) into
// ioPreset's maps, keeping what they held for other names.
void StoreParams(IParametersModifier& inModifier, uint8_t inFilter, uint32_t inSlot,
                 JuceMeridaneLib::PresetData& ioPreset);

// Applies the preset's values of the selected parameters of inSlot (0: every slot in use)
// through SetVstValue and SetInternalValue with inOrigin.
void ApplyParams(IParametersModifier& inModifier, const JuceMeridaneLib::PresetData& inPreset,
                 uint8_t inFilter, uint32_t inSlot, int32_t inOrigin);

// Why the preset cannot be a state of this product, or empty when it can: a preset of another
// instrument (an instrument row neither 0 nor inProductRow; the preset-player product accepts
// any), a value that is not finite, an extra slot's instrument outside the instrument table.
std::string CheckState(const JuceMeridaneLib::PresetData& inPreset, uint32_t inProductRow);

// The default of the parameter of that slot-qualified name, for values that cannot be
// written (PresetData::SaveToStream); 0.0 for a name without a float parameter.
float DefaultValueOf(const IParametersModifier& inModifier, const std::string& inName);

// Writes the preset's archive text at the stream's position in one write. False, logged "error
// while writing in IBstream" (category "preset", error), when the stream took fewer bytes.
// Exceptions of the archive writer propagate.
bool WriteToStream(Steinberg::IBStream& ioStream, const JuceMeridaneLib::PresetData& inPreset,
                   const JuceMeridaneLib::PresetData::DefaultValueLookup& inDefaults);

// Reads everything from the stream's position to its end and parses it as one archive into
// outPreset (unchanged on failure). A stream that cannot tell its length, a state longer than
// kMaxStateBytes, a short read and an unreadable archive throw std::runtime_error (or the
// archive reader's exception).
void ReadFromStream(Steinberg::IBStream& ioStream, JuceMeridaneLib::PresetData& outPreset);

}  // namespace ProcessorStatePreset
}  // namespace WrapperLib
}  // namespace Meridane
