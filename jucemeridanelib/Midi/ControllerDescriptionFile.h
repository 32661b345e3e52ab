#pragma once
// Reading of the hardware-controller description file, "/controllers/controllers.prefmidi.xml"
// below the resources folder (MidiConfigFiles::ControllersFilePath). The same file holds the
// default MIDI-learn configurations, which MidiConfigManager reads; this reader takes only the
// controller elements:
//
//   <rootnode>
//     <defaultcontroller name="..."/>                        first one used; required
//     <controller name="..." midiname="..." [inputname="..."]>
//       <actions type="set_value|set_led|set_led_color" version="N">
//         <param param="<parameter name>" [itemid="N"] [onvalue="N"] [transmitfromcc="0|1"]>
//           [<item itemid="N"/>...]                           instead of the itemid attribute
//         </param>
//         <init [itemid="N"] [onvalue="N"] [transmitfromcc="0|1"]> [<item .../>...] </init>
//       </actions>
//       <actions type="lcd" version="N" param="<parameter name>" [itemid="N"] .../>
//     </controller>
//   </rootnode>
//
// `version` and `itemid` are unsigned decimal numbers; `onvalue` an integer with automatic
// base (decimal, 0x hexadecimal, leading-zero octal) in 0..127. An lcd `actions` element is
// itself the one action and has no children; every `param` and `init` needs an itemid
// attribute or item children, never both.
//
// The file comes from outside, so it is bounded before anything is kept: the file's size, the
// number of controllers, of actions per controller and of items per action are limited, and
// every item id must be a data byte (0..127), since it is written into the messages as one.
// A version other than 1 or 2 loads (the output manager logs it when the action runs).

#include "jucemeridanelib/Midi/IControllerOutputParams.h"
#include "jucemeridanelib/Midi/MidiControllerDesc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace ControllerDescriptionLimits {
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;
constexpr std::size_t kMaxControllers = 256;
constexpr std::size_t kMaxActionsPerController = 4096;
constexpr std::size_t kMaxItemsPerAction = 128;
constexpr uint32_t kMaxItemId = 127;
}  // namespace ControllerDescriptionLimits

// Reads the file at `path` into `controllers`: first the default entry (the name of the first
// `defaultcontroller`, no ports, no actions), then one description per `controller` element in
// document order. Parameter names are resolved through `params` (null: every name is unknown).
//
// Returns false, with `controllers` untouched, when the file cannot be opened or has no
// "rootnode" element. Throws, with `controllers` untouched:
//   - Meridane::CException for a description error, with the texts
//       "Node (defaultcontroller) required not defined ", "Attribute (<name>) required not defined",
//       N + ": Unknown midi message type '<type>'", N + ": LCD node can't have child nodes.",
//       N + ": Bad version for action node: '<text>'", N + ": Unknown param: <name>",
//       N + ": Bad onvalue: <text>", N + ": onvalue must be between 0 and 127.",
//       N + ": Bad itemid: <text>", N + ": itemid must be between 0 and 127: <text>",
//       N + ": action on param <name>: can't have an itemid attribute and a list of items'",
//       N + ": action on init : must have either an itemid attribute or a list of items'",
//       the limits' texts, and the boolean attribute reader's texts for `transmitfromcc`
//     (N being the controller's name);
//   - the XML reading routine's exceptions for an empty or malformed file (LoadXmlRootNode).
// Message thread (or any single thread); no shared state.
bool ReadControllerDescriptions(const std::string& path, const IControllerOutputParams* params,
                                std::vector<MidiControllerDesc>& controllers);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
