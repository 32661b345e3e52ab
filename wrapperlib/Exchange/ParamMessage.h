#pragma once
// The parameter message between the processor component and the edit controller.
//
// Values that the host does not carry (internal parameters, data blocks, engine values of
// ordinary parameters) travel over the connection points as one VST3 IMessage each:
// - message id kParamMessageId ("meridanewrapperlibmsg");
// - one binary attribute kParamMessageAttribute ("setInternalParam"), nothing else;
// - the attribute's bytes, little-endian:
//       offset 0  int32   parameter id (slot * 60000 + position; bit 31: internal)
//       offset 4  uint32  n, the number of value bytes that follow
//       offset 8  n bytes the value: a float as its 4 IEEE 754 bytes, a data block as is
//   so the attribute holds n + 8 bytes; a block whose n is not its size - 8 is refused.
// The format is the same in both directions. A program change the processor received as a
// MIDI event also carries the time it arrived (kArrivalTimeAttribute, an integer of
// nanoseconds of the steady clock): the controller applies it only when no program change
// reached it by the host's route since then, so the last one received wins. A value that a
// learned MIDI controller gave a parameter in the processor carries kLearnedControllerAttribute
// (an integer, 1), with its MIDI CC helper (kLearnedHelperAttribute, channel x 130 +
// controller) and the count of that helper's messages the processor has taken
// (kLearnedMovesAttribute): the controller applies it as its own learned controller's value
// and tells the host, which may have passed the controller to the processor alone; a move the
// controller has already applied from the host's route (a host may pass the helper to both)
// is not applied again.
// A value of a host parameter that the controller sends with a time (the same attribute) is
// one the host set on the controller then (the processor's state holds it unless a block took
// a later host value of it); one without is a value the controller decided, which the host
// will hand back too.
//
// Threads: any thread; the two operations share no state. The scratch attribute list belongs
// to the caller, who must not fill two messages with it at the same time.

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

constexpr const char* kParamMessageId = "meridanewrapperlibmsg";
constexpr const char* kParamMessageAttribute = "setInternalParam";
// Bytes before the value: the parameter id and the value's byte count.
constexpr uint32_t kParamMessageHeaderSize = 8;
constexpr const char* kArrivalTimeAttribute = "arrivalTime";
constexpr const char* kLearnedControllerAttribute = "learnedController";
constexpr const char* kLearnedHelperAttribute = "learnedHelper";
constexpr const char* kLearnedMovesAttribute = "learnedMoves";

// A learned controller's move: its MIDI CC helper and the count of that helper's messages.
struct LearnedMove
{
    uint32_t mHelper = 0;
    uint32_t mMoves = 0;
};

// Fills ioMessage with one value: its id becomes kParamMessageId and its attribute list gets
// the "setInternalParam" block, copied through the caller's scratch list when one is given.
// False (logged) when the message has no attribute list, the value is too big for an
// attribute, or the list refuses the block; the message is then left as far as it was filled.
bool SetBinaryMessage(int32_t inParamId, const void* inData, uint64_t inSize,
                      Steinberg::Vst::IMessage* ioMessage,
                      Steinberg::Vst::IAttributeList* ioScratchList);

// Reads one value from a received message. True when the message is a parameter message and
// its block is coherent; outData then points into the message's attribute storage (valid
// while the message lives) and outSize is n. A block whose stored count differs from its size
// still fills the outputs but gives false. Refusals are logged, except a block shorter than
// the header.
bool GetBinaryMessage(Steinberg::Vst::IMessage* inMessage, uint32_t& outParamId,
                      const void*& outData, uint64_t& outSize);

// The time a value reached the plug-in (nanoseconds of the steady clock), on a message and
// read back; false when the message has no such time.
bool SetArrivalTime(Steinberg::Vst::IMessage* ioMessage, int64_t inNanoseconds);
bool GetArrivalTime(Steinberg::Vst::IMessage* inMessage, int64_t& outNanoseconds);

// Marks a message as a learned MIDI controller's value with its move, and tells whether one is
// (outMove: the move, zeros when the message carries none).
bool SetLearnedController(Steinberg::Vst::IMessage* ioMessage, const LearnedMove& inMove);
bool IsLearnedController(Steinberg::Vst::IMessage* inMessage, LearnedMove& outMove);

}  // namespace WrapperLib
}  // namespace Meridane
