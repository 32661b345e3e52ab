#pragma once
// The binary contract between the plug-in and the engine library (tarnixProcessor).
//
// The two libraries are separate deliverables that meet only at run time: the plug-in loads
// the engine library, calls its one export `GetProcessorFactory` and from then on uses only
// the virtual operations of `IProcessorFactory` and `IProcessor`, passing the plain records
// below by pointer. Both sides are built from this header, so the field order of every record
// and the slot order of every interface are the contract; the static_asserts pin the layout
// of the 64-bit build.
//
// Ownership: the caller owns the channel buffers and the storage of the three input lists of
// a `ProcessData`; the processor fills the three output lists with pointers into its own
// storage, valid until its next `Process` or `Terminate`. The factory and each processor are
// deleted by the caller through their virtual destructors; the handler belongs to the plug-in.
//
// Threads: `Process` (and everything the block machinery calls) runs on the host's audio
// thread; parameter, state and data operations may come from other threads. The engine side
// takes no lock; the plug-in keeps `Process` and `Terminate` apart.
//
// This header includes nothing but standard headers and the notifier base, so the plug-in
// side can include it as it is.

#include "engine/interface/NKSHostNotifier.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Meridane {
namespace Processor {

// --- Records ----------------------------------------------------------------------------------

// One parameter change. A free entry has id -1.
struct ParameterPacket
{
    int32_t mId = -1;           // processor parameter id
    int32_t mSampleOffset = 0;  // frame within the call, signed; the plug-in sends 0
    float mValue = 0.0f;        // normalised 0..1
};

// One MIDI message. A free entry is all zero.
struct MidiPacket
{
    uint8_t mBytes[4] = {0, 0, 0, 0};  // status, data 1, data 2, 0
    int32_t mSampleOffset = 0;         // frame within the call, signed
    int32_t mSize = 0;                 // 3 for channel messages; system exclusive: as reported
};

// One parameter's byte block. A free entry is {-1, 0, null}.
struct ParamData
{
    int32_t mId = -1;
    uint64_t mSize = 0;     // byte count; the processor reads the low 32 bits on input
    void* mData = nullptr;  // the bytes, owned by whoever filled the entry
};

// A counted list: an element count followed by a pointer to the first element.
template <typename Packet>
struct PacketList
{
    int32_t mCount = 0;
    Packet* mData = nullptr;
};

// One host audio call, and also the per-block record the processor builds for itself.
// A default record is the processor's own start: 44100 Hz, 120 BPM, stopped, no pointers.
struct ProcessData
{
    int32_t mOffline = 0;  // 1 when the host renders offline
    float mSampleRate = 44100.0f;
    float mTempo = 120.0f;       // beats per minute; the plug-in puts 120 when the host has none
    uint8_t mPlaying = 0;        // 1 while the host transport runs
    float** mOutputs = nullptr;  // mOutputsNb channel pointers
    float** mInputs = nullptr;   // mInputsNb channel pointers, or null
    int32_t mInputsNb = 0;
    int32_t mOutputsNb = 0;
    int32_t mFramesNb = 0;  // frames in every channel buffer
    PacketList<MidiPacket> mMidiInputs;
    PacketList<ParameterPacket> mParamChangesIn;
    PacketList<ParamData> mMsgInputs;
    PacketList<ParameterPacket> mParamChangesOut;
    PacketList<ParamData> mMsgOutputs;
    PacketList<MidiPacket> mMidiOutputs;
};

// A parameter description. The caller prepares it (a default record is that preparation) and
// the processor writes only the name and, for a data parameter, the type and the data size.
struct ParamInfo
{
    static constexpr int32_t kType_Data = 0;
    static constexpr int32_t kType_Float = 1;
    static constexpr size_t kNameSize = 256;

    char mName[kNameSize] = {};  // zero-terminated host name
    float mMin = 0.0f;
    float mMax = 1.0f;
    int32_t mValuesNb = 0;  // discrete values, 0 for a continuous parameter
    int32_t mType = kType_Float;
    uint64_t mDataSize = 0;  // byte size of a data parameter
};

struct ProcessorInfo
{
    int32_t mParameterNumber = 0;
    int32_t mOutputsNb = 0;
    int32_t mInputsNb = 0;
};

// Legacy event list handed to `ProcessEvents`: the MIDI events of one block in the shape of a
// VST 2.4 event list, with the fields the processor uses.
struct LegacyMidiEvent
{
    static constexpr int32_t kTypeMidi = 1;
    static constexpr int32_t kFlagRealtime = 1;

    int32_t mType = kTypeMidi;
    int32_t mByteSize = 0;
    int32_t mDeltaFrames = 0;  // frame offset within the block
    int32_t mFlags = 0;
    int32_t mNoteLength = 0;
    int32_t mNoteOffset = 0;
    uint8_t mMidiData[4] = {0, 0, 0, 0};
    uint8_t mNoteOffVelocity = 0;  // release velocity
};

struct LegacyEvents
{
    int32_t mNumEvents = 0;  // 0 or less means none
    LegacyMidiEvent* mEvents = nullptr;
};

static_assert(sizeof(ParameterPacket) == 12 && offsetof(ParameterPacket, mSampleOffset) == 4 &&
                  offsetof(ParameterPacket, mValue) == 8,
              "ParameterPacket layout is shared with the plug-in");
static_assert(sizeof(MidiPacket) == 12 && offsetof(MidiPacket, mSampleOffset) == 4 &&
                  offsetof(MidiPacket, mSize) == 8,
              "MidiPacket layout is shared with the plug-in");
static_assert(sizeof(ParamData) == 24 && offsetof(ParamData, mSize) == 8 &&
                  offsetof(ParamData, mData) == 16,
              "ParamData layout is shared with the plug-in");
static_assert(sizeof(PacketList<MidiPacket>) == 16 && offsetof(PacketList<MidiPacket>, mData) == 8,
              "a list is a count and a pointer");
static_assert(offsetof(ProcessData, mSampleRate) == 4 && offsetof(ProcessData, mTempo) == 8 &&
                  offsetof(ProcessData, mPlaying) == 12 && offsetof(ProcessData, mOutputs) == 16 &&
                  offsetof(ProcessData, mInputs) == 24 && offsetof(ProcessData, mInputsNb) == 32 &&
                  offsetof(ProcessData, mOutputsNb) == 36 &&
                  offsetof(ProcessData, mFramesNb) == 40 &&
                  offsetof(ProcessData, mMidiInputs) == 48 &&
                  offsetof(ProcessData, mParamChangesIn) == 64 &&
                  offsetof(ProcessData, mMsgInputs) == 80 &&
                  offsetof(ProcessData, mParamChangesOut) == 96 &&
                  offsetof(ProcessData, mMsgOutputs) == 112 &&
                  offsetof(ProcessData, mMidiOutputs) == 128 && sizeof(ProcessData) == 144,
              "ProcessData layout is shared with the plug-in");
static_assert(offsetof(ParamInfo, mMin) == 256 && offsetof(ParamInfo, mMax) == 260 &&
                  offsetof(ParamInfo, mValuesNb) == 264 && offsetof(ParamInfo, mType) == 268 &&
                  offsetof(ParamInfo, mDataSize) == 272 && sizeof(ParamInfo) == 280,
              "ParamInfo layout is shared with the plug-in");
static_assert(sizeof(ProcessorInfo) == 12 && offsetof(ProcessorInfo, mOutputsNb) == 4 &&
                  offsetof(ProcessorInfo, mInputsNb) == 8,
              "ProcessorInfo layout is shared with the plug-in");

// --- Interfaces -------------------------------------------------------------------------------

// Implemented by the plug-in and handed to `IProcessor::Init`. The engine reports its own
// errors through `Log` with level 2 and its warnings with level 1, so that they reach the
// plug-in's log (never the host's standard output); it never calls `DumpData` and never deletes
// the handler.
class IProcessorHandler
{
public:
    virtual void Log(const char* message, int32_t level) = 0;
    virtual void DumpData(const void* data, uint64_t size) = 0;
    virtual ~IProcessorHandler() = default;
};

class IProcessor;

// Returned by `GetProcessorFactory`, one new factory per call. The concrete factory keeps three
// zero-terminated char[256] texts (version, vendor, product name) right after its table pointer;
// the plug-in reads them from the object without a call.
class IProcessorFactory
{
public:
    static constexpr int32_t kInterfaceVersion = 2;

    virtual int32_t GetVersion() = 0;
    // A new processor, owned by the caller.
    virtual IProcessor* CreateProcessor() = 0;
    virtual ~IProcessorFactory() = default;
};

// One engine processor. Values exchanged through GetParameter, SetParameter and the packets
// are normalised to 0..1; sizes are in bytes. Calling order as the plug-in drives it: Init,
// GetInfo, GetParamInfoByIndex for every index, SetUpProcessing whenever the rate changes,
// Process per host block (parameter, state and data operations from other paths), Terminate,
// delete.
class IProcessor
{
public:
    virtual ProcessorInfo* GetInfo() = 0;
    virtual bool Process(ProcessData& data) = 0;
    virtual bool SetUpProcessing(float* sampleRate) = 0;
    virtual bool Init(IProcessorHandler* handler) = 0;
    virtual bool Terminate() = 0;
    virtual bool SetState(const void* /*data*/, uint64_t /*size*/) { return true; }
    virtual bool GetState(void* /*buffer*/, uint64_t* /*size*/) { return true; }
    virtual bool GetParameter(int32_t id, float* value) = 0;
    virtual bool SetParameter(int32_t id, float value) = 0;
    virtual bool GetParameterData(int32_t /*id*/, void* /*buffer*/, int32_t* /*size*/)
    {
        return false;
    }
    virtual bool SetParameterData(int32_t /*id*/, const void* /*data*/, uint32_t* /*size*/)
    {
        return false;
    }
    virtual bool GetParamInfo(int32_t id, ParamInfo* info) = 0;
    // Without a parameter table of its own, an index is taken as the id.
    virtual bool GetParamInfoByIndex(int32_t index, int32_t* id, ParamInfo* info)
    {
        if (!GetParamInfo(index, info))
            return false;
        if (id != nullptr)
            *id = index;
        return true;
    }
    virtual ~IProcessor() = default;
};

// A processor that renders in fixed blocks of `BlockFrames` frames with `InputsNb` inputs and
// `OutputsNb` outputs. It implements the core of `IProcessor` on top of the operations it adds:
// every host call is cut into blocks of exactly `BlockFrames` frames, and each block, with the
// parameter changes and MIDI that fall into it, goes to BeginBlock, SetParameter per change,
// EndParameterChanges, ProcessMidiPacket per packet and ProcessBlock, on the audio thread.
//
// A call of zero frames renders nothing but still applies its parameter changes and MIDI,
// together with those already collected for the pending block (which has not been rendered,
// so nothing is applied early). A call with more inputs or other outputs than the processor's
// renders nothing and answers false, but its parameter data is applied and the output reports
// are still collected. The block lists hold kBlockListCapacity entries; entries that find them
// full are dropped and reported once, later, from a control path (never on the audio thread).
// The calls `Process` refuses are counted there too and written by ReportProcessFaults. Each block runs under a DenormalGuard that restores the thread's own
// floating-point mode afterwards.
//
// `Init`, `Terminate`, `Process` and `ProcessMidiPacket` (the block machinery) are defined with
// the processor that instantiates this template, in the engine library; the plug-in side never
// instantiates it.
template <int InputsNb, int OutputsNb, int BlockFrames>
class IHighLevelProcessor : public IProcessor
{
public:
    static constexpr int kInputsNb = InputsNb;
    static constexpr int kOutputsNb = OutputsNb;
    static constexpr int kBlockFrames = BlockFrames;
    static constexpr int32_t kBlockListCapacity = 16384;

    // Releases the block buffers and whatever block storage Init left.
    ~IHighLevelProcessor() override;

    ProcessorInfo* GetInfo() override { return &mInfo; }
    bool Process(ProcessData& data) override;
    bool Init(IProcessorHandler* handler) override;
    bool Terminate() override;
    bool SetState(const void* /*data*/, uint64_t /*size*/) override { return false; }
    bool GetState(void* /*buffer*/, uint64_t* size) override
    {
        if (size != nullptr)
            *size = 0;
        return false;
    }
    bool GetParameterData(int32_t /*id*/, void* /*buffer*/, int32_t* /*size*/) override
    {
        return false;
    }
    bool SetParameterData(int32_t /*id*/, const void* /*data*/, uint32_t* /*size*/) override
    {
        return false;
    }

    virtual int32_t GetParameterCount() = 0;
    // Result stored as the initialised flag by Init.
    virtual bool OnInit() { return true; }
    // Result returned by Terminate.
    virtual bool OnTerminate() { return true; }
    virtual void ProcessAudio(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/,
                              ProcessData& /*block*/)
    {
    }
    virtual bool ProcessBlock(ProcessData& block)
    {
        ProcessAudio(block.mInputs, block.mOutputs, block.mFramesNb, block);
        return true;
    }
    virtual bool BeginBlock(ProcessData& /*block*/) { return true; }
    virtual bool EndParameterChanges(ProcessData& /*block*/) { return true; }
    virtual bool ProcessEvents(LegacyEvents* /*events*/) { return false; }
    // Hands one packet to ProcessEvents as a one-event legacy list.
    virtual bool ProcessMidiPacket(MidiPacket* packet);
    virtual bool GetOutputParamChanges(ParameterPacket** list, int32_t* count)
    {
        return NoOutput(list, count);
    }
    virtual bool GetOutputParamData(ParamData** list, int32_t* count)
    {
        return NoOutput(list, count);
    }
    virtual bool GetOutputMidiPackets(MidiPacket** list, int32_t* count)
    {
        return NoOutput(list, count);
    }

protected:
    template <typename Packet>
    static bool NoOutput(Packet** list, int32_t* count)
    {
        if (list != nullptr)
            *list = nullptr;
        if (count != nullptr)
            *count = 0;
        return true;
    }

    // Feeds one collected block to BeginBlock, SetParameter per change, EndParameterChanges,
    // ProcessMidiPacket per packet and ProcessBlock, under a DenormalGuard. Audio thread.
    bool ProcessBlockCallback(ProcessData& block);
    // Applies the pending block's changes and MIDI and those of a zero-frame call, without
    // rendering, and empties the block lists. Audio thread.
    void ApplyWithoutRendering(const ProcessData& data);
    // The handler's Log with level 2, or the library's own log when no handler is set yet.
    void Report(const char* text);
    // Logs, once per processor, that block-list entries were dropped. Control paths only.
    void ReportDroppedBlockEntries();
    // Logs the calls `Process` refused since the last report, one line per kind with its
    // count ("Data output (1) not equal to rebufferize init (2) (3 times)"). Control paths
    // only (Terminate; the processor's own, such as SetUpProcessing).
    void ReportProcessFaults();
    // Releases the block lists and channel-pointer arrays that Init allocated.
    void ReleaseBlockStorage();

    bool mIsInitialized = false;
    ProcessorInfo mInfo;
    IProcessorHandler* mHandler = nullptr;       // not owned
    float* mOutputBlockBuffers[OutputsNb] = {};  // owned, one block each
    ProcessData mBlockOutput;
    float* mInputBlockBuffers[InputsNb] = {};  // owned, one block each
    ProcessData mBlockData;
    int32_t mBlockPosition = 0;
    std::atomic<uint32_t> mDroppedBlockEntries{0};  // written by the audio thread
    bool mBlockDropReported = false;

private:
    // What a refused `Process` call met: counted on the audio thread with the numbers of its
    // text (the last call's), written by ReportProcessFaults.
    enum ProcessFault
    {
        kNotInitialized,   // "Ctor failed or no output channel"
        kMissingOutput,    // the channel index and the output count
        kTooManyInputs,    // the input count
        kOutputsNotEqual,  // the output count
        kNbProcessFaults
    };
    struct ProcessFaultCount
    {
        std::atomic<uint32_t> mCount{0};
        std::atomic<int64_t> mNumbers{0};  // first number in the high half, second in the low
    };
    void NoteProcessFault(ProcessFault fault, int32_t first = 0, int32_t second = 0) noexcept;
    ProcessFaultCount mProcessFaults[kNbProcessFaults];
};

// A program-based instrument on top of the block machinery: the whole sound is one program
// buffer that state operations save and restore, MIDI arrives as note and key-pressure calls,
// and every parameter change yields a value text that is published as the tooltip.
//
// Its notifier base is built without an effect or host callback; the engine calls
// `NotifyHost19` whenever a key starts or stops sounding, which queues an output note instead
// of calling a host, and `SendVendorSpecific` succeeds without contacting anybody.
//
// The output-note queue holds kOutputMidiCapacity notices per `Process` call; further notices
// are dropped and reported once, later, from a control path.
//
// `SetState`, `GetState`, `ProcessEvents`, `GetOutputMidiPackets` and `NotifyHost19` are
// defined with the processor that instantiates this template, in the engine library.
template <int InputsNb, int OutputsNb, int BlockFrames>
class ILegacyProcessor : public IHighLevelProcessor<InputsNb, OutputsNb, BlockFrames>,
                         public NKSHostNotifier
{
public:
    static constexpr int kTextSize = 256;
    static constexpr int kOutputMidiCapacity = 128;

    ILegacyProcessor() : NKSHostNotifier(nullptr, nullptr) {}

    bool SetState(const void* data, uint64_t size) override;
    bool GetState(void* buffer, uint64_t* size) override;
    bool GetParamInfoByIndex(int32_t index, int32_t* id, ParamInfo* info) override = 0;
    // Resets the engine and loads the default program; the engine is not sent the program.
    bool OnInit() override
    {
        ResetEngine();
        LoadDefaultProgram();
        return true;
    }
    bool ProcessEvents(LegacyEvents* events) override;
    bool GetOutputMidiPackets(MidiPacket** list, int32_t* count) override;

    bool NotifyHost19(int key, bool on) override;
    bool SendVendorSpecific(int32_t /*subOpcode*/, void* /*payload*/, int32_t /*size*/) override
    {
        return true;
    }

    // Formats the value text of `id` and, when it is not empty, publishes it as the tooltip.
    virtual void UpdateTooltipText(int32_t id)
    {
        UpdateParamValueText(id);
        if (mValueText[0] == '\0')
            return;
        mTooltipChanged = true;
        std::memset(mTooltipText, 0, sizeof(mTooltipText));
        std::snprintf(mTooltipText, kTextSize, "%s", mValueText);
    }
    virtual void ResetEngine() = 0;
    virtual void LoadDefaultProgram() = 0;
    virtual void GetProgramBuffer(void** data, uint64_t* size) = 0;
    virtual void ApplyProgram() = 0;
    virtual void NoteOnOff(int32_t note, int32_t velocity, int32_t channel) = 0;
    virtual void PolyPressure(int32_t /*note*/, int32_t /*pressure*/) {}
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    // Writes the value text of `id` into mValueText (cleared first; empty when none).
    virtual void UpdateParamValueText(int32_t id) = 0;

protected:
    // Logs, once per processor, that output notes were dropped. Control paths only.
    void ReportDroppedOutputNotes();

    char mTooltipText[kTextSize] = {};
    char mValueText[kTextSize] = {};
    bool mTooltipChanged = false;
    MidiPacket mOutputMidi[kOutputMidiCapacity];
    int32_t mOutputMidiCount = 0;
    std::atomic<uint32_t> mDroppedOutputNotes{0};  // written by the audio thread
    bool mNoteDropReported = false;
};

}  // namespace Processor
}  // namespace Meridane
