#pragma once
// ProcessDataQueues: everything that crosses threads in the process data exchange, in one
// block that ProcessDataManager allocates once and frees in its destructor. Per queue slot
// (4, whatever the number of engines), as "member: element x count, producer -> consumer,
// role":
//
//   mParamInputLists: ParameterPacket x 16384, audio -> engine, the record's parameter changes
//   mMessageInputLists: ParamData x 4096, audio -> engine, the record's data values
//   mMidiInputLists: MidiPacket x 1024, audio -> engine, the record's MIDI
//   mMessageInputQueue: ParamData ring of 4096, message -> audio, controller data values
//   mParamInputQueue: ParameterPacket ring of 8192, message -> audio, controller float values
//   mParamInputLatest: the latest value of each engine parameter (ids below 4096), message ->
//       audio: the controller float values that found mParamInputQueue full, or came while
//       earlier ones waited here (a full queue coalesces: the latest value of a parameter wins)
//   mMidiInputQueue: MidiPacket ring of 1024, message -> audio, notes of the UI keyboard
//   mMessageOutputQueue: ParamData ring of 256, audio -> timer, engine data blocks
//   mParamOutputQueue: ParameterPacket ring of 256, audio -> timer, values for the controller
//   mParamOutputLatest: the latest value of each parameter the slot reports (the slot's own
//       host and internal parameters, and slot 0's internal ones: the keyboard display and the
//       load report), audio -> timer: the values that found mParamOutputQueue full, or came
//       while earlier ones waited here (a full ring coalesces, so no value is lost however long
//       the timer waits, a state being applied, say)
//   mMessageThreadOutputQueue: ParameterPacket ring of 256, message -> timer, values that the
//       message thread queues for the controller
//   mLearnedValues, mLearnedTargets (one for every slot): per MIDI CC helper (channel x 130 +
//       controller), the latest value its learned controller gave its target parameter in a
//       block, and that target, audio -> timer, for the controller to follow;
//       mLearnedMoveCounts, the controller messages of each helper the audio thread has taken
//       (its own), and mLearnedReports, the count and value of the latest one reported (the
//       count in the high 32 bits, the float's bits in the low ones, one atomic word, so the
//       timer reads them together): the controller recognises the moves it has applied itself
//   mProgramChangeQueue (slot 0 only): ProgramChange ring of 256, audio -> timer, the MIDI
//       program changes of the host's events with the time each arrived
//   mMessageInputData: byte pool, message -> audio, bytes of mMessageInputQueue records
//   mMessageOutputData: byte pool, audio -> timer, bytes of mMessageOutputQueue records
//
// The bytes of every ParamData record live in the byte pool beside its ring, never on the
// heap: a record's bytes are taken from the pool when it is pushed and given back once the
// consumer has used them (for input records, after the engine call that read them).
// List entries start at their defaults, ring indices at 0.
//
// A block's parameter list holds everything the controller queued since the last block (the
// ring and the latest values together stay below the list's size, leaving room for the host's
// changes), so a block applies all of it at once, in the order it was queued.

#include "basictools/lockfree/SpscBytePool.h"
#include "basictools/lockfree/SpscLatestValues.h"
#include "basictools/lockfree/SpscRing.h"
#include "engine/interface/ProcessorInterface.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Meridane {
namespace WrapperLib {

using LockFree::SpscBytePool;
using LockFree::SpscLatestValues;
using LockFree::SpscRing;

// A MIDI program change on its way to the controller: the program-change parameter's value
// and when it reached the processor (nanoseconds of the steady clock).
struct ProgramChange
{
    int32_t mParamId = -1;
    float mValue = 0.0f;
    int64_t mArrivalNs = 0;
};

struct ProcessDataQueues
{
    static constexpr uint32_t kNbSlots = 4;
    static constexpr int32_t kParamInputListSize = 16384;
    static constexpr std::size_t kParamInputQueueSize = 8192;
    static constexpr std::size_t kLatestParamIds = 4096;
    static constexpr int32_t kMessageInputListSize = 4096;
    static constexpr int32_t kMidiInputListSize = 1024;
    static constexpr std::size_t kOutputQueueSize = 256;
    // Places of mParamOutputLatest: the slot's host parameters (positions below 4096, the MIDI
    // CC helpers included), its internal ones (below 1024), then slot 0's internal ones.
    static constexpr std::size_t kOutputVstKeys = 4096;
    static constexpr std::size_t kOutputInternalKeys = 1024;
    static constexpr std::size_t kOutputKeys = kOutputVstKeys + 2 * kOutputInternalKeys;
    // MIDI CC helpers: 16 channels of 130 controllers.
    static constexpr std::size_t kNbMidiHelpers = 16 * 130;
    // Engine data blocks are at most a few kilobytes: each pool holds well over a hundred of
    // the biggest ones.
    static constexpr std::size_t kDataPoolBytes = 256 * 1024;

    Processor::ParameterPacket mParamInputLists[kNbSlots][kParamInputListSize];
    Processor::ParamData mMessageInputLists[kNbSlots][kMessageInputListSize];
    Processor::MidiPacket mMidiInputLists[kNbSlots][kMidiInputListSize];
    SpscRing<Processor::ParamData, kMessageInputListSize> mMessageInputQueue[kNbSlots];
    SpscRing<Processor::ParameterPacket, kParamInputQueueSize> mParamInputQueue[kNbSlots];
    SpscLatestValues<kLatestParamIds> mParamInputLatest[kNbSlots];
    SpscRing<Processor::MidiPacket, kMidiInputListSize> mMidiInputQueue[kNbSlots];
    SpscRing<Processor::ParamData, kOutputQueueSize> mMessageOutputQueue[kNbSlots];
    SpscRing<Processor::ParameterPacket, kOutputQueueSize> mParamOutputQueue[kNbSlots];
    SpscLatestValues<kOutputKeys> mParamOutputLatest[kNbSlots];
    SpscRing<Processor::ParameterPacket, kOutputQueueSize> mMessageThreadOutputQueue[kNbSlots];
    SpscLatestValues<kNbMidiHelpers> mLearnedValues;
    std::atomic<int32_t> mLearnedTargets[kNbMidiHelpers] = {};
    std::atomic<uint32_t> mLearnedMoveCounts[kNbMidiHelpers] = {};
    std::atomic<uint64_t> mLearnedReports[kNbMidiHelpers] = {};
    SpscRing<ProgramChange, kOutputQueueSize> mProgramChangeQueue;
    SpscBytePool<kDataPoolBytes> mMessageInputData[kNbSlots];
    SpscBytePool<kDataPoolBytes> mMessageOutputData[kNbSlots];
};

static_assert(ProcessDataQueues::kParamInputQueueSize + ProcessDataQueues::kLatestParamIds <
                  static_cast<std::size_t>(ProcessDataQueues::kParamInputListSize),
              "a block takes everything the controller queued and still has room for the host");

}  // namespace WrapperLib
}  // namespace Meridane
