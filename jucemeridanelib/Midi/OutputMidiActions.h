#pragma once
// The actions a controller description can attach to a parameter, numbered as the output
// manager dispatches them. The description file names them by type text; kOutputMidiActionNames
// is indexed by action number, and the plug-in framework shares this one table.

#include <array>
#include <cstdint>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

enum OutputMidiAction : uint64_t
{
    kOutputMidiSetValue = 0,     // a knob or fader value
    kOutputMidiSetLed = 1,       // an LED on or off
    kOutputMidiSetLedColor = 2,  // an LED's colour
    kOutputMidiLcd = 3,          // the two-line display
    kNbOutputMidiActions = 4,
};

inline constexpr const char* kCmdSetValue = "set_value";
inline constexpr const char* kCmdSetLed = "set_led";
inline constexpr const char* kCmdSetLedColor = "set_led_color";
inline constexpr const char* kCmdLcd = "lcd";

inline const std::array<std::string, kNbOutputMidiActions> kOutputMidiActionNames = {
    kCmdSetValue, kCmdSetLed, kCmdSetLedColor, kCmdLcd};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
