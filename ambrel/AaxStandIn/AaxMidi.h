#pragma once
// MIDI of the AAX-style interface: packets, the stream a node holds for one render call, the
// transport and the MIDI node of an algorithm context field. A host implements the nodes and
// the transport; the wrapper reads and posts through them on the render thread.

#include "AaxTypes.h"

namespace Aax {

struct AAX_CMidiPacket
{
    uint32_t mTimestamp = 0;  // sample offset within the block
    uint32_t mLength = 0;     // bytes of mData in use
    unsigned char mData[4] = {0, 0, 0, 0};
    bool mIsImmediate = false;
};

struct AAX_CMidiStream
{
    uint32_t mBufferSize = 0;  // packets
    AAX_CMidiPacket* mBuffer = nullptr;
};

class AAX_ITransport
{
public:
    virtual AAX_Result GetCurrentTempo(double* outBPM) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* outNumerator, int32_t* outDenominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* outIsPlaying) const = 0;
    // 960 000 ticks per quarter note.
    virtual AAX_Result GetCurrentTickPosition(int64_t* outTicks) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* outSampleLocation) const = 0;

protected:
    ~AAX_ITransport() = default;
};

class AAX_IMIDINode
{
public:
    // The packets of this render call (input nodes).
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    // One packet out (output nodes), during the render call only.
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* inPacket) = 0;
    // The transport (transport nodes).
    virtual AAX_ITransport* GetTransport() = 0;

protected:
    ~AAX_IMIDINode() = default;
};

}  // namespace Aax
