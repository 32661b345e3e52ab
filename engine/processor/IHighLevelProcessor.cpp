// The block machinery of IHighLevelProcessor, instantiated for the engine's processor.

#include "engine/interface/ProcessorInterface.h"
#include "engine/processor/DenormalGuard.h"
#include "engine/processor/Rebufferize.h"

#include "basictools/log/CLog.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace Meridane {
namespace Processor {

template <int I, int O, int B>
IHighLevelProcessor<I, O, B>::~IHighLevelProcessor()
{
    // This frees the lists and the pointer arrays only. The channel buffers those arrays point to
    // belong to mInputBlockBuffers and mOutputBlockBuffers and are deleted separately below.
    ReleaseBlockStorage();
    for (float*& buffer : mInputBlockBuffers)
    {
        delete[] buffer;
        buffer = nullptr;
    }
    for (float*& buffer : mOutputBlockBuffers)
    {
        delete[] buffer;
        buffer = nullptr;
    }
}

// Init may run again on the same object: the previous storage is released first and each channel
// buffer is replaced. The return value is that of OnInit, and Process refuses to work until it has
// been true.
template <int I, int O, int B>
bool IHighLevelProcessor<I, O, B>::Init(IProcessorHandler* handler)
{
    mHandler = handler;
    mInfo.mParameterNumber = GetParameterCount();
    mInfo.mInputsNb = I;
    mInfo.mOutputsNb = O;
    ReleaseBlockStorage();
    try
    {
        mBlockData.mInputs = new float*[I];
        mBlockData.mOutputs = new float*[O];
        for (int c = 0; c < I; ++c)
        {
            delete[] mInputBlockBuffers[c];
            // The pointer is cleared before the allocation because new can throw; otherwise the
            // destructor or a later Init would delete the old buffer a second time.
            mInputBlockBuffers[c] = nullptr;
            mInputBlockBuffers[c] = new float[B]();
            mBlockData.mInputs[c] = mInputBlockBuffers[c];
        }
        for (int c = 0; c < O; ++c)
            mBlockData.mOutputs[c] = nullptr;
        mBlockData.mParamChangesIn.mData = new ParameterPacket[kBlockListCapacity];
        mBlockData.mParamChangesIn.mCount = 0;
        mBlockData.mMidiInputs.mData = new MidiPacket[kBlockListCapacity];
        mBlockData.mMidiInputs.mCount = 0;

        mBlockOutput.mInputs = nullptr;
        mBlockOutput.mOutputs = new float*[O];
        for (int c = 0; c < O; ++c)
        {
            delete[] mOutputBlockBuffers[c];
            mOutputBlockBuffers[c] = nullptr;
            mOutputBlockBuffers[c] = new float[B]();
            mBlockOutput.mOutputs[c] = mOutputBlockBuffers[c];
        }
    }
    catch (const std::bad_alloc&)
    {
        // A failure may come halfway through, so whatever lists and arrays exist are released
        // here. Channel buffers already allocated stay with their members until the next Init or
        // the destructor.
        ReleaseBlockStorage();
        mIsInitialized = false;
        Report("Init failed: out of memory for the block buffers");
        return false;
    }
    mBlockPosition = 0;
    mIsInitialized = OnInit();
    return mIsInitialized;
}

template <int I, int O, int B>
bool IHighLevelProcessor<I, O, B>::Terminate()
{
    // The flag falls before the storage goes, so a later Process call is refused instead of
    // reaching released lists. Faults and drops were only counted while processing; they are put
    // into words here.
    mIsInitialized = false;
    ReleaseBlockStorage();
    ReportProcessFaults();
    ReportDroppedBlockEntries();
    return OnTerminate();
}

// Every pointer is nulled after its delete, so the calls from Init, Terminate and the destructor
// can follow one another in any order without freeing twice.
template <int I, int O, int B>
void IHighLevelProcessor<I, O, B>::ReleaseBlockStorage()
{
    delete[] mBlockData.mParamChangesIn.mData;
    mBlockData.mParamChangesIn = {};
    delete[] mBlockData.mMidiInputs.mData;
    mBlockData.mMidiInputs = {};
    delete[] mBlockData.mMsgInputs.mData;
    mBlockData.mMsgInputs = {};
    delete[] mBlockData.mInputs;
    mBlockData.mInputs = nullptr;
    delete[] mBlockData.mOutputs;
    mBlockData.mOutputs = nullptr;
    delete[] mBlockOutput.mOutputs;
    mBlockOutput.mOutputs = nullptr;
}

// Handles one host call of any length: message data first, then the audio regrouped into blocks of
// B frames with their parameter changes and MIDI, then the collection of outgoing reports.
// Refusals are counted through NoteProcessFault, not logged from here.
template <int I, int O, int B>
bool IHighLevelProcessor<I, O, B>::Process(ProcessData& data)
{
    if (!mIsInitialized || data.mOutputs == nullptr)
    {
        NoteProcessFault(kNotInitialized);
        return false;
    }
    // The channels are checked before anything is applied, so a call refused here changes no
    // parameter and leaves the block position alone.
    for (int32_t i = 0; i < data.mOutputsNb; ++i)
    {
        if (data.mOutputs[i] == nullptr)
        {
            NoteProcessFault(kMissingOutput, i, data.mOutputsNb);
            return false;
        }
    }

    if (data.mMsgInputs.mData != nullptr)
    {
        for (int32_t i = 0; i < data.mMsgInputs.mCount; ++i)
        {
            const ParamData& entry = data.mMsgInputs.mData[i];
            // The size is passed through a local copy, so a callee that writes to it cannot alter
            // the host's entry. These entries take effect at once, even if the channel counts are
            // refused further down.
            uint32_t size = static_cast<uint32_t>(entry.mSize);
            SetParameterData(entry.mId, entry.mData, &size);
        }
    }

    // A call without input channels hands the blocks it completes no input channels either;
    // the input block buffers stay for later calls.
    float** const inputArray = mBlockData.mInputs;
    // The callback below may set the block's mInputs to null. Restoring it in a destructor covers
    // every way out, exceptions included; without that, the next call would pick up null as its
    // input array and the allocated array would be lost.
    struct RestoreInputs
    {
        ProcessData& mBlock;
        float** mArray;
        ~RestoreInputs() { mBlock.mInputs = mArray; }
    } restore{mBlockData, inputArray};
    const bool hasInputs = data.mInputs != nullptr && data.mInputsNb > 0;

    bool result = false;
    if (data.mInputsNb > I)
    {
        NoteProcessFault(kTooManyInputs, data.mInputsNb);
    }
    else if (data.mOutputsNb != O)
    {
        NoteProcessFault(kOutputsNotEqual, data.mOutputsNb);
    }
    else
    {
        uint32_t dropped = 0;
        result = Rebufferize<I, O, B>(
            data, mBlockData, mBlockOutput, mBlockPosition,
            [this, hasInputs, inputArray](ProcessData& block) {
                block.mInputs = hasInputs ? inputArray : nullptr;
                return ProcessBlockCallback(block);
            },
            kBlockListCapacity, dropped);
        if (dropped > 0)
            mDroppedBlockEntries.fetch_add(dropped, std::memory_order_relaxed);
        // A call without frames can still carry parameter changes and MIDI. They are applied now
        // instead of waiting for audio that may not come soon.
        if (result && data.mFramesNb <= 0)
            ApplyWithoutRendering(data);
    }

    // The reports are collected whatever the call rendered.
    ParameterPacket* changes = nullptr;
    int32_t count = 0;
    // When a getter returns false, the matching field of data keeps what the caller put there. The
    // lists are handed over as pointers, not copied.
    if (GetOutputParamChanges(&changes, &count))
        data.mParamChangesOut = {count, changes};
    ParamData* outputData = nullptr;
    count = 0;
    if (GetOutputParamData(&outputData, &count))
        data.mMsgOutputs = {count, outputData};
    MidiPacket* midi = nullptr;
    count = 0;
    if (GetOutputMidiPackets(&midi, &count))
        data.mMidiOutputs = {count, midi};
    return result;
}

// Runs one full block in a fixed order: parameter changes, then MIDI, then rendering, so a note
// starts with the parameter values of its own block. SetParameter receives no sample offset, so a
// change at offset 30 already holds for the block's first frame.
template <int I, int O, int B>
bool IHighLevelProcessor<I, O, B>::ProcessBlockCallback(ProcessData& block)
{
    DenormalGuard guard;
    BeginBlock(block);
    for (int32_t i = 0; i < block.mParamChangesIn.mCount; ++i)
    {
        const ParameterPacket& change = block.mParamChangesIn.mData[i];
        SetParameter(change.mId, change.mValue);
    }
    EndParameterChanges(block);
    for (int32_t i = 0; i < block.mMidiInputs.mCount; ++i)
        ProcessMidiPacket(&block.mMidiInputs.mData[i]);
    return ProcessBlock(block);
}

// The new entries are appended to the block lists behind those still waiting from earlier calls,
// and then the whole lists are applied. This keeps the order of arrival within each list; all
// parameter changes still go before all MIDI.
template <int I, int O, int B>
void IHighLevelProcessor<I, O, B>::ApplyWithoutRendering(const ProcessData& data)
{
    uint32_t dropped = 0;
    if (data.mParamChangesIn.mData != nullptr)
    {
        for (int32_t i = 0; i < data.mParamChangesIn.mCount; ++i)
        {
            ParameterPacket change = data.mParamChangesIn.mData[i];
            if (change.mSampleOffset < 0)
                continue;
            // An offset into a call without frames has no meaning, so the entry is placed at the
            // current block position: with mBlockPosition at 10, an incoming offset of 3 becomes
            // 10.
            change.mSampleOffset = mBlockPosition;
            if (!AppendBounded(mBlockData.mParamChangesIn, kBlockListCapacity, change))
                ++dropped;
        }
    }
    if (data.mMidiInputs.mData != nullptr)
    {
        for (int32_t i = 0; i < data.mMidiInputs.mCount; ++i)
        {
            MidiPacket packet = data.mMidiInputs.mData[i];
            if (packet.mSampleOffset < 0)
                continue;
            packet.mSampleOffset = mBlockPosition;
            if (!AppendBounded(mBlockData.mMidiInputs, kBlockListCapacity, packet))
                ++dropped;
        }
    }
    if (dropped > 0)
        mDroppedBlockEntries.fetch_add(dropped, std::memory_order_relaxed);

    DenormalGuard guard;
    // Emptying the lists on the way out, also after an exception, keeps the next completed block
    // from applying the same entries again.
    struct ClearLists
    {
        ProcessData& mBlock;
        ~ClearLists()
        {
            mBlock.mParamChangesIn.mCount = 0;
            mBlock.mMidiInputs.mCount = 0;
        }
    } clear{mBlockData};
    for (int32_t i = 0; i < mBlockData.mParamChangesIn.mCount; ++i)
    {
        const ParameterPacket& change = mBlockData.mParamChangesIn.mData[i];
        SetParameter(change.mId, change.mValue);
    }
    for (int32_t i = 0; i < mBlockData.mMidiInputs.mCount; ++i)
        ProcessMidiPacket(&mBlockData.mMidiInputs.mData[i]);
}

// Wraps one packet as a single-entry legacy event list on the stack. The list is gone when this
// returns, so ProcessEvents must not keep pointers into it.
template <int I, int O, int B>
bool IHighLevelProcessor<I, O, B>::ProcessMidiPacket(MidiPacket* packet)
{
    if (packet == nullptr)
        return false;
    LegacyMidiEvent event;
    event.mType = LegacyMidiEvent::kTypeMidi;
    event.mByteSize = packet->mSize;
    event.mDeltaFrames = packet->mSampleOffset;
    event.mFlags = LegacyMidiEvent::kFlagRealtime;
    for (int i = 0; i < 4; ++i)
        event.mMidiData[i] = packet->mBytes[i];
    const uint8_t status = packet->mBytes[0];
    if ((status & 0x80) != 0)
    {
        event.mNoteLength = 0;
        event.mNoteOffset = 0;
        const uint8_t kind = status & 0xF0;
        // By MIDI convention a note-on with velocity 0 is a note-off. The bytes 0x90, 60, 0 become
        // 0x80, 60, 0 with an off velocity of 64, the usual value when none is given.
        if (kind == 0x90 && packet->mBytes[2] == 0)
        {
            event.mMidiData[0] = 0x80;
            event.mNoteOffVelocity = 64;
        }
        else if (kind == 0x90)
        {
            event.mNoteOffVelocity = 0;
        }
        else if (kind == 0x80)
        {
            event.mNoteOffVelocity = packet->mBytes[2];
        }
    }
    LegacyEvents events;
    events.mNumEvents = 1;
    events.mEvents = &event;
    ProcessEvents(&events);
    return true;
}

template <int I, int O, int B>
void IHighLevelProcessor<I, O, B>::Report(const char* text)
{
    if (mHandler != nullptr)
    {
        mHandler->Log(text, 2);
        return;
    }
    // Before Init there is no plug-in log to write to: the library's own log (never the host's
    // standard output) takes the line.
    CSingleton<CLog>::GetInstance()->Log(kLogDsp, CLog::kError, text,
                                         " (Processor Handler not initialized)");
}

// Does nothing but two relaxed atomic operations, so it can be called while processing without
// formatting text or taking a lock. Only the latest numbers of each fault are kept, along with the
// count.
template <int I, int O, int B>
void IHighLevelProcessor<I, O, B>::NoteProcessFault(ProcessFault fault, int32_t first,
                                                    int32_t second) noexcept
{
    ProcessFaultCount& entry = mProcessFaults[fault];
    // Both numbers share one 64-bit word, so a reader never gets halves from two different calls:
    // 1 and 2 are stored as 0x0000000100000002. The casts through uint32_t keep a negative second
    // number from spilling its sign into the upper half.
    const uint64_t numbers =
        (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
    entry.mNumbers.store(static_cast<int64_t>(numbers), std::memory_order_relaxed);
    entry.mCount.fetch_add(1, std::memory_order_relaxed);
}

template <int I, int O, int B>
void IHighLevelProcessor<I, O, B>::ReportProcessFaults()
{
    for (int fault = 0; fault < kNbProcessFaults; ++fault)
    {
        ProcessFaultCount& entry = mProcessFaults[fault];
        // Taking the count also resets it, so a later report covers only the faults noted since
        // this one.
        const uint32_t count = entry.mCount.exchange(0, std::memory_order_relaxed);
        if (count == 0)
            continue;
        const auto numbers = static_cast<uint64_t>(entry.mNumbers.load(std::memory_order_relaxed));
        const auto first = static_cast<int32_t>(static_cast<uint32_t>(numbers >> 32));
        const auto second = static_cast<int32_t>(static_cast<uint32_t>(numbers));
        char text[160];
        switch (fault)
        {
        case kNotInitialized:
            std::snprintf(text, sizeof(text), "Ctor failed or no output channel");
            break;
        case kMissingOutput:
            std::snprintf(text, sizeof(text),
                          "Output channel %d empty (%d should have been allocated)", first, second);
            break;
        case kTooManyInputs:
            std::snprintf(text, sizeof(text), "Data input (%d) bigger than rebufferize init (%d)",
                          first, I);
            break;
        default:
            std::snprintf(text, sizeof(text), "Data output (%d) not equal to rebufferize init (%d)",
                          first, O);
            break;
        }
        if (count > 1)
        {
            // The suffix is written over the terminator and limited to the space left. snprintf
            // always terminates within the 160 bytes, so the length stays below the buffer size
            // and the subtraction cannot wrap.
            const std::size_t length = std::strlen(text);
            std::snprintf(text + length, sizeof(text) - length, " (%u times)", count);
        }
        Report(text);
    }
}

template <int I, int O, int B>
void IHighLevelProcessor<I, O, B>::ReportDroppedBlockEntries()
{
    const uint32_t dropped = mDroppedBlockEntries.load(std::memory_order_relaxed);
    // Unlike the fault counts, this total is not reset; the flag limits the message to one for the
    // life of the object.
    if (dropped == 0 || mBlockDropReported)
        return;
    mBlockDropReported = true;
    char text[160];
    std::snprintf(text, sizeof(text),
                  "Block lists full: %u parameter changes or MIDI packets dropped (%d per block)",
                  dropped, kBlockListCapacity);
    Report(text);
}

// The member bodies are in this source file, so only the combination instantiated here can be
// linked; another channel count or block size needs its own line.
template class IHighLevelProcessor<2, 2, 44>;

}  // namespace Processor
}  // namespace Meridane
