#pragma once
// Action names of the MIDI output to hardware controllers, indexed by action number.
// OutputMidiManager turns the action type of the controller XML into the matching position.

#include <array>
#include <string>

namespace Meridane {
namespace WrapperLib {

inline const std::array<std::string, 4> kOutputMidiActionNames = {"set_value", "set_led",
                                                                  "set_led_color", "lcd"};

}  // namespace WrapperLib
}  // namespace Meridane
