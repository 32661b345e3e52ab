#pragma once
// The VST3 interface's numbering of virtual keys and key modifiers, as IPlugView::onKeyDown and
// onKeyUp pass them (the key code and modifier arguments). The SDK copy of the tree lacks the
// header that names them; the numbers are the interface's.

#include <cstdint>

namespace Meridane {
namespace SdkHelpers {

enum VirtualKey : int16_t
{
    kVirtualKeyBack = 1,
    kVirtualKeyTab,
    kVirtualKeyClear,
    kVirtualKeyReturn,
    kVirtualKeyPause,
    kVirtualKeyEscape,
    kVirtualKeySpace,
    kVirtualKeyNext,
    kVirtualKeyEnd,
    kVirtualKeyHome,
    kVirtualKeyLeft,
    kVirtualKeyUp,
    kVirtualKeyRight,
    kVirtualKeyDown,
    kVirtualKeyPageUp,
    kVirtualKeyPageDown,
    kVirtualKeySelect,
    kVirtualKeyPrint,
    kVirtualKeyEnter,
    kVirtualKeySnapshot,
    kVirtualKeyInsert,
    kVirtualKeyDelete,
    kVirtualKeyHelp,
    kVirtualKeyNumpad0,  // ... kVirtualKeyNumpad0 + 9
    kVirtualKeyMultiply = kVirtualKeyNumpad0 + 10,
    kVirtualKeyAdd,
    kVirtualKeySeparator,
    kVirtualKeySubtract,
    kVirtualKeyDecimal,
    kVirtualKeyDivide,
    kVirtualKeyF1,  // ... kVirtualKeyF1 + 11
    kVirtualKeyNumLock = kVirtualKeyF1 + 12,
    kVirtualKeyScroll,
    kVirtualKeyShift,
    kVirtualKeyControl,
    kVirtualKeyAlt,
    kVirtualKeyEquals,
};

enum KeyModifierBits : int16_t
{
    kModifierShift = 1 << 0,
    kModifierAlternate = 1 << 1,
    kModifierCommand = 1 << 2,
    kModifierControl = 1 << 3,
};

}  // namespace SdkHelpers
}  // namespace Meridane
