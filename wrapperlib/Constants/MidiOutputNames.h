#pragma once
// Action names of the MIDI output to hardware controllers, indexed by action number.
// OutputMidiManager (jucemeridanelib/Midi) turns the action type of the controller XML into the
// matching position; the table lives beside it and the framework shares that one table.

#include "jucemeridanelib/Midi/OutputMidiActions.h"

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::kOutputMidiActionNames;

}  // namespace WrapperLib
}  // namespace Meridane
