#pragma once
// Names of parameters of an instrument placed in an extra engine slot, as presets and the
// processor-controller exchange name them outside the descriptors:
//   slot 0:  the descriptor name itself
//   slot n:  "_Slot" + n in decimal + "_" + the descriptor name

#include <cstdint>
#include <string>

namespace Meridane {
namespace WrapperLib {

// Empty for slot 0, otherwise kSlotPrefix + the slot in decimal + "_".
std::string MakeSlotParamPrefix(int32_t inSlot);

// MakeSlotParamPrefix(inSlot) + inName.
std::string BuildSlotParamName(int32_t inSlot, const std::string& inName);

// The inverse of BuildSlotParamName. A text that begins with kSlotPrefix, then decimal digits
// that fit 32 bits, then "_" gives that slot and the rest of the text as the name. Any other
// text (no prefix, no digits, a number too large, no "_" after the digits) gives slot 0 and
// the whole text as the name.
void SplitSlotParamName(const std::string& inText, uint32_t& outSlot, std::string& outName);

}  // namespace WrapperLib
}  // namespace Meridane
