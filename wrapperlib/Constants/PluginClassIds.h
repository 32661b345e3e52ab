#pragma once
// The VST3 class ids of the plug-in's audio processor and edit controller. The factory
// registers the two classes under them, the VST2 entry wraps the processor id, and
// BaseProcessor names the controller id as its controller class.
//
// Each id is built by the SDK's four-word FUID constructor, which fixes the 16-byte layout for
// the platform. The ids differ only in their fourth word; the third word, 'TRX3', is also the
// plug-in's VST2 unique id.

#include "pluginterfaces/base/funknown.h"

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

// Four ASCII characters as one 32-bit word, the first character in the most significant byte.
constexpr uint32_t MakeFourCharWord(const char (&inChars)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(inChars[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(inChars[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(inChars[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(inChars[3]));
}

inline const Steinberg::FUID kVst3ProcessorUID(MakeFourCharWord("Meri"), MakeFourCharWord("QLUM"),
                                               MakeFourCharWord("TRX3"), MakeFourCharWord("Proc"));
inline const Steinberg::FUID kVst3ControllerUID(MakeFourCharWord("Meri"), MakeFourCharWord("QLUM"),
                                                MakeFourCharWord("TRX3"), MakeFourCharWord("Ctrl"));

}  // namespace WrapperLib
}  // namespace Meridane
