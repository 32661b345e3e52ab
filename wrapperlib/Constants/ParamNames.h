#pragma once
// Names of parameters that processor, controller, contents loader and preset code must spell
// alike. Two of them are tables addressed by position, and the position is the contract:
// - kVst3MidiParamNames[i] is the hidden parameter standing for VST3 MIDI controller
//   kVst3MidiParamControllers[i]; the contents loader pairs them by position.
// - kKnownInternalParamNames[key] is the well-known internal parameter asked for by key
//   (IParametersModifier refuses keys of 42 and more).
//
// All objects are built while the library loads, before any entry point runs, and never change
// afterwards, so any thread (the audio thread included) reads them without locking. They are
// inline variables: the whole program holds one definition of each, and a translation unit
// that includes this header sees them initialised before its own statics.

#include <array>
#include <cstdint>
#include <string>

namespace Meridane {
namespace WrapperLib {

inline const std::array<std::string, 13> kVst3MidiParamNames = {
    "VST3_PitchBend",          "VST3_AfterTouch",         "VST3_CtrlSustainOnOff",
    "VST3_CtrlSustenutoOnOff", "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",
    "VST3_CtrlModWheel",       "VST3_CtrlAllNotesOff",    "VST3_CtrlAllSoundsOff",
    "VST3_CtrlOmniModeOff",    "VST3_CtrlOmniModeOn",     "VST3_CtrlPolyModeOnOff",
    "VST3_CtrlPolyModeOn"};

// VST3 controller numbers (0-127 MIDI controllers, 128 channel aftertouch, 129 pitch bend) of
// the parameters of kVst3MidiParamNames, position by position.
inline constexpr std::array<int32_t, 13> kVst3MidiParamControllers = {129, 128, 64,  66,  67,
                                                                      11,  1,   123, 120, 124,
                                                                      125, 126, 127};

inline const std::string kVstProgramChange = "VST_ProgramChange";
// Base of the 128 internal parameters KeyboardNote1 ... KeyboardNote128 (one per MIDI key).
inline const std::string kKeyboardNote = "KeyboardNote";
// Base of the 128 internal parameters NoteColor1 ... NoteColor128.
inline const std::string kNoteColor = "NoteColor";
inline const std::string kPanic = "Panic";
inline const std::string kSlot = "Slot";
inline const std::string kSlotChoice = kSlot + "Choice";
// Prefix of the slot-0 switches that stop the repetition of a MIDI-controller parameter in an
// extra slot: kSlotTransfer + slot + "_" + name, e.g. SlotTransfer1_VST3_CtrlModWheel.
inline const std::string kSlotTransfer = kSlot + "Transfer";

// Prefix of a parameter name qualified by an extra slot: kSlotPrefix + slot + "_" + name.
inline const std::string kSlotPrefix = "_Slot";

constexpr std::size_t kNbKnownInternalParams = 42;

// Builds the key table from the names above; only kKnownInternalParamNames calls it.
std::array<std::string, kNbKnownInternalParams> BuildKnownInternalParamNames();

inline const std::array<std::string, kNbKnownInternalParams> kKnownInternalParamNames =
    BuildKnownInternalParamNames();

}  // namespace WrapperLib
}  // namespace Meridane
