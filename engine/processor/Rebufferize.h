#pragma once
// Cuts host calls of any length into blocks of exactly `BlockFrames` frames at a constant
// latency of one block.
//
// The block being collected lives in `blockData`: its input channel buffers, and its parameter
// changes and MIDI with offsets counted from the block's start. Each time a block is complete
// the callback renders it into the output block buffers of `blockOutput`; those frames reach
// the host during the calls that fill the next block, so a frame entering at block position p
// leaves exactly `BlockFrames` frames later. `position` (0 .. BlockFrames - 1) carries the
// partial block from one call to the next.
//
// Parameter changes and MIDI are placed by their signed frame offset inside the call: an entry
// inside the call lands in the block that holds its frame, an entry at or past the end of the
// call lands on the call's last frame, an entry with a negative offset is dropped. The block
// lists have a fixed capacity; entries that find a list full are dropped (the newest ones) and
// counted in `dropped`, so the caller can report them away from the audio thread.
//
// Audio thread: no allocation, no lock, no logging. A channel count it was not made for fails
// the call; the caller reports it.

#include "engine/interface/ProcessorInterface.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace Meridane {
namespace Processor {

// Appends to a block list of fixed capacity; false (nothing appended) when it is full.
template <typename Packet>
inline bool AppendBounded(PacketList<Packet>& list, int32_t capacity, const Packet& packet)
{
    if (list.mData == nullptr || list.mCount >= capacity)
        return false;
    list.mData[list.mCount++] = packet;
    return true;
}

// Collects the entries of `source` that fall into the slice [sliceStart, sliceStart + length)
// of a call of `callFrames` frames into `block`, at block frame `position` onward. Returns the
// number of entries dropped because the block list was full.
template <typename Packet>
inline uint32_t SlicePackets(const PacketList<Packet>& source, int32_t callFrames,
                             int32_t sliceStart, int32_t length, int32_t position,
                             PacketList<Packet>& block, int32_t capacity)
{
    uint32_t dropped = 0;
    if (source.mData == nullptr)
        return 0;
    const bool lastSlice = sliceStart + length >= callFrames;
    for (int32_t i = 0; i < source.mCount; ++i)
    {
        Packet packet = source.mData[i];
        const int32_t offset = packet.mSampleOffset;
        if (offset >= sliceStart && offset < sliceStart + length)
            packet.mSampleOffset = offset - sliceStart + position;
        else if (offset >= callFrames && lastSlice)
            packet.mSampleOffset = position + (callFrames - sliceStart) - 1;
        else
            continue;
        if (!AppendBounded(block, capacity, packet))
            ++dropped;
    }
    return dropped;
}

inline uint32_t SliceParameterPackets(const ProcessData& in, int32_t sliceStart, int32_t length,
                                      int32_t position, ProcessData& block, int32_t capacity)
{
    return SlicePackets(in.mParamChangesIn, in.mFramesNb, sliceStart, length, position,
                        block.mParamChangesIn, capacity);
}

inline uint32_t SliceMidiPackets(const ProcessData& in, int32_t sliceStart, int32_t length,
                                 int32_t position, ProcessData& block, int32_t capacity)
{
    return SlicePackets(in.mMidiInputs, in.mFramesNb, sliceStart, length, position,
                        block.mMidiInputs, capacity);
}

// The rebufferizer. `blockData.mInputs` and `blockOutput.mOutputs` must point at InputsNb and
// OutputsNb block buffers of BlockFrames floats, and `blockData`'s parameter and MIDI lists at
// `capacity` entries each. `callback(ProcessData&) -> bool` renders one block from blockData
// into the buffers of blockData.mOutputs (pointed at blockOutput's buffers before each call).
// A callback that returns false ends the call with false, keeping `position`; an exception
// from it leaves as std::runtime_error with the same text (or a fixed text for an exception of
// another kind). Either way the block's collected changes and MIDI are discarded.
template <int InputsNb, int OutputsNb, int BlockFrames, typename Callback>
bool Rebufferize(const ProcessData& in, ProcessData& blockData, ProcessData& blockOutput,
                 int32_t& position, Callback&& callback, int32_t capacity, uint32_t& dropped)
{
    // The caller reports a channel count the rebufferizer was not made for.
    if (in.mInputsNb > InputsNb || in.mOutputsNb != OutputsNb)
        return false;

    for (ProcessData* record : {&blockData, &blockOutput})
    {
        record->mOffline = in.mOffline;
        record->mSampleRate = in.mSampleRate;
        record->mTempo = in.mTempo;
        record->mPlaying = in.mPlaying;
        record->mInputsNb = in.mInputsNb;
        record->mOutputsNb = OutputsNb;
        record->mFramesNb = BlockFrames;
    }

    const int32_t inputsNb = in.mInputs != nullptr && in.mInputsNb > 0 ? in.mInputsNb : 0;
    const int32_t frames = in.mFramesNb;
    int32_t start = 0;
    int32_t remaining = frames;
    while (remaining > 0)
    {
        const int32_t space = BlockFrames - position;
        const int32_t length = remaining < space ? remaining : space;

        for (int32_t c = 0; c < inputsNb; ++c)
        {
            float* target = blockData.mInputs[c] + position;
            if (in.mInputs[c] != nullptr)
                std::memcpy(target, in.mInputs[c] + start, sizeof(float) * length);
            else
                std::memset(target, 0, sizeof(float) * length);
        }
        dropped += SliceParameterPackets(in, start, length, position, blockData, capacity);
        dropped += SliceMidiPackets(in, start, length, position, blockData, capacity);
        for (int32_t c = 0; c < OutputsNb; ++c)
            std::memcpy(in.mOutputs[c] + start, blockOutput.mOutputs[c] + position,
                        sizeof(float) * length);

        if (length < space)
        {
            position += length;
            break;
        }

        for (int32_t c = 0; c < OutputsNb; ++c)
            blockData.mOutputs[c] = blockOutput.mOutputs[c];
        bool result = false;
        try
        {
            result = callback(blockData);
        }
        catch (const std::exception& e)
        {
            blockData.mParamChangesIn.mCount = 0;
            blockData.mMidiInputs.mCount = 0;
            throw std::runtime_error(e.what());
        }
        catch (...)
        {
            blockData.mParamChangesIn.mCount = 0;
            blockData.mMidiInputs.mCount = 0;
            throw std::runtime_error(
                "Uknown error occured in call to process function callback "
                "from Rebufferize, in Utilities");
        }
        blockData.mParamChangesIn.mCount = 0;
        blockData.mMidiInputs.mCount = 0;
        if (!result)
            return false;
        position = 0;
        start += length;
        remaining -= length;
    }
    return true;
}

}  // namespace Processor
}  // namespace Meridane
