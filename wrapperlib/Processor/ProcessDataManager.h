#pragma once
// ProcessDataManager: the processor's switchboard between the host's audio thread, the engine
// processors of the engine slots and the edit controller.
//
// - Before each slot's engine call (SetUpMeridaneProcessData) it fills the slot's engine
//   record: the host's channel pointers and frame count, the values and data blocks the
//   controller sent since the last block, the host's parameter changes (MIDI controllers
//   arrive as changes of the MIDI CC helper parameters and are resolved through MIDI learn)
//   and the host's MIDI events (with note range, channel and transposition for the extra
//   slots). The MIDI channel setting (kMidiChannel) holds for both: a note or a controller
//   helper of another channel is passed over, even from a host that mapped its controllers
//   before the setting changed.
// - After the engine call (TearDownMeridaneProcessData) it queues the engine's output values,
//   data blocks and notes for the controller (a full ring of values coalesces, the latest
//   value of each parameter waiting beside it, so none is lost however long the timer waits), and keeps the 128 KeyboardNote parameters of the
//   slot (the keyboard display) in step with the notes that were played.
// - Each host parameter change is applied once per block: in the pass of the slot whose engine
//   it drives (for a MIDI CC helper, the slot of the parameter its controller is assigned to),
//   into that slot's own list, with its MIDI learn shaping decided once. A parameter that no
//   engine takes is still stored in the processor (the last point of the block). A point that
//   the host hands back of a value the controller already sent the processor is left out
//   (IProcessDataHost::IsNewHostValue).
// - A learned MIDI controller's value is reported to the controller as such (the host may
//   pass the MIDI CC helper to the processor alone): the controller follows it and tells the
//   host.
// - A 20 ms timer on the message thread (timerCallback) sends the queued values to the
//   controller and writes the log of the block road (AudioThreadReports).
// - The controller's values, arriving on the message thread (PushParamDataFromProcessorNotify),
//   are queued toward the engine. Values that come faster than blocks take them (state calls
//   and edits while the host does not process) are never dropped: a full queue coalesces, the
//   latest value of each engine parameter waiting beside it (ProcessDataQueues); data values
//   that find their ring or its bytes full wait on the message thread, the latest of each
//   parameter, and are queued again before any later one and on every tick. The manager counts
//   what it queued toward each slot's engine and what the engine took, so the processor reads
//   the engine's values only once they answer everything set before (EngineHasTakenValues).
// - Values the controller could not be sent are sent again on the next tick (the latest of
//   each parameter). MIDI program changes travel with the time they arrived.
//
// Everything that crosses threads goes through the single-producer single-consumer rings of
// ProcessDataQueues, allocated once with the manager; the bytes of data values travel in byte
// pools beside their rings, so neither thread allocates or frees per value. Each ring keeps its one producer and its
// one consumer: emptying the audio thread's rings (ClearSlotQueues) is a request that the
// audio thread carries out at the start of the slot's next block, dropping exactly what had
// been queued before the request; values that the message thread queues for the controller
// have a ring of their own (AddParameterPacketFromMessageThread).
//
// The manager reaches its processor only through IProcessDataHost, bound once by SetUp.
//
// Threads:
// - audio thread: SetUpMeridaneProcessData, TearDownMeridaneProcessData,
//   ProcessMidiEventInSlots, ReadSlotMidiSetting, ForwardOutputNotes,
//   AddParameterPacketOnOutputQueue, NoteLearnedValue, CountLearnedMove and NoteAudioReport. They take no lock, allocate nothing,
//   never throw and do not log: problems are counted and logged by the next timer tick
//   (the MIDI traces excepted, which a "midi" category at info level or below turns on).
// - message thread: construction, destruction, SetUp, PushParamDataFromProcessorNotify,
//   AddParameterPacketFromMessageThread, ClearSlotQueues and timerCallback. The owner calls
//   timerCallback every kTimerIntervalMs from its message-thread timer. ForgetPlayedNotes too,
//   while the owner keeps the blocks out.
// - GetParamDescProxy and the static conversions: any thread.

#include "basictools/platform/LargeObject.h"
#include "engine/interface/ProcessorInterface.h"
#include "wrapperlib/Exchange/ProcessDataQueues.h"
#include "wrapperlib/Processor/AudioThreadReports.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class IMidiControllerLookup;
class IParametersModifier;
class IProcessDataHost;
class InstrumentParamDesc;
class InstrumentParamDescProxy;
class PlugInsManager;
struct ParameterDescriptor;

// What one host event became (ProcessDataManager::ConvertEvent).
enum class MidiEventKind
{
    kNoteOn,
    kNoteOff,
    kPolyPressure,
    kSysEx,
    kIgnoredPolyAftertouch,
    kIgnoredController,
    kProgramChange,
    kIgnoredChannelAftertouch,
    kIgnoredPitchBend,
    kDataNotImplemented,
    kUnhandledType,
    kOutOfRange,  // a note event whose pitch or channel lies outside the MIDI range
};

class ProcessDataManager
{
public:
    static constexpr uint32_t kNbQueueSlots = ProcessDataQueues::kNbSlots;
    static constexpr int kTimerIntervalMs = 20;
    // Records sent to the controller per slot and tick, of each kind.
    static constexpr uint32_t kMaxSentPerTick = 256;
    static constexpr int32_t kNbKeyboardNotes = 128;
    static constexpr uint8_t kNoPlayedNote = 255;
    // 1 / 127: a MIDI data byte as a normalised value.
    static constexpr float kMidiValueToNormalised = 0.007874016f;

    // Allocates the queues; no processor is bound.
    ProcessDataManager();
    // Logs its entry and exit (category "exit", debug) and frees the queues.
    virtual ~ProcessDataManager();
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    // Binds the processor (once, from its initialize; a second call is logged and rebinds).
    void SetUp(IProcessDataHost* inHost);
    bool IsSetUp() const { return mIsSetUp.load(std::memory_order_acquire); }

    // The bound processor's parameter description, or null before binding.
    InstrumentParamDescProxy* GetParamDescProxy() const;

    // --- Audio thread -------------------------------------------------------------------------
    // Fills the slot's engine record from the host block (see the header comment). The
    // record's pointer arrays belong to the caller (the mixer): the host's channel pointers are
    // copied into them. False when nothing could be filled (no processor bound, which also
    // means no parameter descriptors: both are noted; slot above 3) or when a parameter change
    // named no known parameter; the other items still went in.
    bool SetUpMeridaneProcessData(const Steinberg::Vst::ProcessData& inHostData,
                                  Processor::ProcessData& ioRecord, uint32_t inSlot,
                                  PlugInsManager* inPlugInsManager);

    // Takes the engine's outputs of the slot's block toward the controller, gives back the
    // storage of the data values the engine was given, and reports the KeyboardNote display.
    // Always true.
    bool TearDownMeridaneProcessData(Processor::ProcessData& ioRecord, uint32_t inSlot);

    // Appends a packet to the slot's MIDI list (counted by ioRecord.mMidiInputs): unchanged for
    // slot 0; for an extra slot, note packets are filtered by the slot's note range and channel
    // and transposed (with the split settings read at the start of the slot's block), and a
    // note-off always ends the note that its note-on started. Packets that find the list full,
    // or notes transposed outside 0..127, are dropped.
    void ProcessMidiEventInSlots(uint32_t inSlot, Processor::ProcessData& ioRecord,
                                 const Processor::MidiPacket& inPacket);

    // One split setting of the extra slots (a well-known key of slot 0, read as an item index,
    // centred around the middle item when inCentred). Absent key: outValue unchanged.
    void ReadSlotMidiSetting(uint32_t inKey, int32_t& outValue, bool inCentred);

    // Enters the notes of a MIDI list in the KeyboardNote packets (ids from inBaseId).
    void ForwardOutputNotes(const Processor::PacketList<Processor::MidiPacket>& inList,
                            int32_t inBaseId);

    // Queues a value for the controller on the slot's audio-thread ring. A full ring coalesces:
    // the value waits among the slot's latest values (ProcessDataQueues), replacing an earlier
    // one of its parameter, and values that come while some wait there join them. False (and
    // reported) only for a parameter that has no place there and finds the ring full.
    bool AddParameterPacketOnOutputQueue(const Processor::ParameterPacket& inPacket,
                                         uint32_t inSlot);

    // Keeps, for the controller, the value the learned controller of a MIDI CC helper (its
    // offset from the first helper, channel x 130 + controller) gave its target in this block:
    // the controller applies it as its own learned controller's value and tells the host, which
    // may have sent the helper to the processor alone. The latest of each helper is kept, with
    // inMoves, the count of the helper's messages that gave it (CountLearnedMove): a host that
    // sends the helper to the controller too has it apply each move once.
    void NoteLearnedValue(uint32_t inHelperIndex, int32_t inTarget, float inValue,
                          uint32_t inMoves);
    // Counts one message of a MIDI CC helper (a move of its learned controller); the count.
    uint32_t CountLearnedMove(uint32_t inHelperIndex);

    // Counts a problem for the next timer tick (the mixer reports through this too).
    void NoteAudioReport(AudioReport inReport, int64_t inDetail = 0)
    {
        mAudioReports.Note(inReport, inDetail);
    }
    const AudioThreadReports& GetAudioReports() const { return mAudioReports; }

    // --- Host events (any thread) -------------------------------------------------------------
    // Converts one host event into an engine packet (offset, status, data bytes, length) and
    // says what it was. Only kNoteOn, kNoteOff, kPolyPressure and kSysEx are to be used.
    static MidiEventKind ConvertEvent(const Steinberg::Vst::Event& inEvent,
                                      Processor::MidiPacket& outPacket);
    // True when the event becomes a packet to use.
    static bool SteinbergToMeridaneMIDIPacket(const Steinberg::Vst::Event& inEvent,
                                              Processor::MidiPacket& outPacket);

    // --- Message thread -----------------------------------------------------------------------
    // Queues a value from the controller toward the slot's engine (float values already in the
    // engine's form, data values copied). KeyboardNote values become notes for the engines.
    // False (logged) for unknown or untransmitted parameters, sizes that do not fit the
    // parameter (a float value must be exactly 4 bytes) and full rings.
    bool PushParamDataFromProcessorNotify(uint32_t inParamId, const void* inData, uint32_t inSize,
                                          PlugInsManager* inPlugInsManager);

    // Queues a value for the controller from the message thread (the processor's own reports,
    // such as the end of an engine loading); false when the slot's ring is full.
    bool AddParameterPacketFromMessageThread(const Processor::ParameterPacket& inPacket,
                                             uint32_t inSlot);

    // Empties the slot's queues: the controller-bound rings at once, the engine-bound rings
    // at the start of the slot's next block (what is queued after this call is kept).
    void ClearSlotQueues(uint32_t inSlot);

    // True when the slot's engine has taken, in a block that has ended, every value queued
    // toward it (none waits in a ring, among the latest values or for room).
    bool EngineHasTakenValues(uint32_t inSlot) const;

    // Forgets the notes the extra slots are playing (the engines' voices were ended). Message
    // thread, while the processor's slot guard keeps every block out.
    void ForgetPlayedNotes();

    // The 20 ms tick: writes the block road's log, keeps the state synchronisation going,
    // sends at most kMaxSentPerTick data blocks and values per slot to the controller (what
    // remains waits for the next tick) and polls the engine listener parameters.
    void timerCallback();

private:
    IProcessDataHost* Host() const { return mHost.load(std::memory_order_acquire); }

    // Steps of SetUpMeridaneProcessData.
    void CarryOutClearRequest(uint32_t inSlot);
    void TakeChannels(const Steinberg::Vst::ProcessData& inHostData,
                      Processor::ProcessData& ioRecord);
    void TakeControllerValues(Processor::ProcessData& ioRecord, uint32_t inSlot);
    bool TakeParameterChanges(Steinberg::Vst::IParameterChanges& inChanges,
                              Processor::ProcessData& ioRecord, uint32_t inSlot,
                              PlugInsManager& inPlugInsManager, IProcessDataHost& inHost);
    void TakeEvents(Steinberg::Vst::IEventList& inEvents, Processor::ProcessData& ioRecord,
                    uint32_t inSlot, IProcessDataHost* inHost);
    // The MIDI channel the kMidiChannel setting selects: 0 for every channel, n for channel n
    // (1 to 16). Audio thread.
    static int32_t SelectedMidiChannel(IProcessDataHost& inHost);
    // MIDI learn shaping of one MIDI CC helper point; false when the point is dropped.
    bool ShapeControllerValue(IMidiControllerLookup& inLookup, IParametersModifier& inModifier,
                              int32_t inController, int32_t inChannel, int32_t inTarget,
                              float inMin, float inMax, bool inRelative, int32_t inTakeover,
                              float& ioValue);
    // Reads the five split settings of an extra slot for the block about to be filled.
    void ReadSplitSettings(uint32_t inSlot);
    void AppendMidi(Processor::ProcessData& ioRecord, uint32_t inSlot,
                    const Processor::MidiPacket& inPacket);
    void TraceEvent(MidiEventKind inKind, const Steinberg::Vst::Event& inEvent,
                    const Processor::MidiPacket& inPacket) const;

    // Steps of TearDownMeridaneProcessData.
    void QueueOutputData(Processor::ProcessData& ioRecord, uint32_t inSlot,
                         const InstrumentParamDescProxy& inProxy);
    void QueueOutputValues(Processor::ProcessData& ioRecord, uint32_t inSlot,
                           InstrumentParamDescProxy& inProxy, IParametersModifier& inModifier);
    void ReportKeyboardNotes(const Processor::ProcessData& ioRecord, uint32_t inSlot,
                             IParametersModifier& inModifier);

    // Steps of timerCallback.
    void SendQueuedToController(uint32_t inSlot, IProcessDataHost& inHost);
    void SendLearnedToController(IProcessDataHost& inHost);
    void DrainControllerQueues(uint32_t inSlot);

    // Steps of PushParamDataFromProcessorNotify.
    bool PushKeyboardNote(uint32_t inParamId, uint32_t inSlot, float inValue);
    // Queues one data value on the slot's ring; false when the ring or its bytes are full.
    bool PushData(uint32_t inSlot, int32_t inEngineId, const void* inData, uint32_t inSize);
    // Queues the slot's waiting data values, oldest first, as far as there is room.
    void PushWaitingData(uint32_t inSlot);
    // Sends one value to the controller; one that cannot be sent waits for the next tick.
    void SendToController(IProcessDataHost& inHost, int32_t inId, const void* inData,
                          uint32_t inSize);
    void SendUnsent(IProcessDataHost& inHost);

    std::atomic<bool> mIsSetUp{false};
    std::atomic<IProcessDataHost*> mHost{nullptr};
    LargeObject<ProcessDataQueues> mQueues;
    // Audio thread: per MIDI note, the KeyboardNote value to report after a block.
    std::array<Processor::ParameterPacket, kNbKeyboardNotes> mKeyboardNotePackets{};
    // Audio thread: per slot and incoming note number, the note the last note-on sent to that
    // extra slot (kNoPlayedNote: none). Each slot keeps its own, so slots with different
    // transpositions end their own notes.
    std::array<std::array<uint8_t, kNbKeyboardNotes>, kNbQueueSlots> mPlayedNotes{};
    // Audio thread: per slot, the split settings of its current block (extra slots only).
    struct SplitSettings
    {
        int32_t mLowNote = 0;
        int32_t mHighNote = 127;
        int32_t mChannel = 0;  // 0: every channel, n: channel n
        int32_t mTranspose = 0;
        int32_t mOctave = 0;
    };
    std::array<SplitSettings, kNbQueueSlots> mSplitSettings{};
    // Audio thread: per slot, the last data value taken from mMessageInputQueue whose bytes the
    // engine may still read; given back after the engine call.
    std::array<Processor::ParamData, kNbQueueSlots> mInputDataInUse{};
    // Audio thread: per slot, the engine host of the slot's last SetUpMeridaneProcessData, for
    // the engine value conversions of its TearDownMeridaneProcessData.
    std::array<PlugInsManager*, kNbQueueSlots> mSlotPlugInsManagers{};
    // Clear requests of the engine-bound rings: the write marks of the three rings at the
    // time of the request, then the flag (message thread -> audio thread).
    struct ClearRequest
    {
        std::atomic<uint64_t> mMessageMark{0};
        std::atomic<uint64_t> mParamMark{0};
        std::atomic<uint64_t> mMidiMark{0};
        std::atomic<bool> mPending{false};
    };
    std::array<ClearRequest, kNbQueueSlots> mClearRequests;
    // Per slot: the values queued toward its engine from the message thread, and the count
    // its engine had taken by the end of its last block (set by the audio thread from the
    // count it read before it took them, mTakingValues).
    std::array<std::atomic<uint64_t>, kNbQueueSlots> mQueuedValues{};
    std::array<std::atomic<uint64_t>, kNbQueueSlots> mTakenValues{};
    std::array<uint64_t, kNbQueueSlots> mTakingValues{};
    // Message thread: per slot, the data values waiting for room (the latest of each engine
    // parameter, in the order they began to wait).
    struct WaitingData
    {
        int32_t mEngineId = -1;
        std::vector<uint8_t> mBytes;
    };
    std::array<std::vector<WaitingData>, kNbQueueSlots> mWaitingData;
    // Message thread: values the controller could not be sent, the latest of each parameter.
    std::map<int32_t, std::vector<uint8_t>> mUnsent;
    // Refreshed by the timer: the "midi" category logs at info level or below.
    std::atomic<bool> mMidiTraces{false};
    AudioThreadReports mAudioReports;
};

}  // namespace WrapperLib
}  // namespace Meridane
