#pragma once
// IExpMidiMessage: one MIDI message of the hardware controllers' System Exclusive protocol,
// wrapped to answer what it is: which request or reply, which item and value it carries.
// ExpMidiMessage32 reads protocol 1, ExpMidiMessage49 protocol 2; both also offer the static
// builders of their protocol's messages.
//
// The message is copied at construction. Its "size" is the number of bytes between F0 and the
// closing F7 (to the end when F7 is missing); a message that does not start with F0 has size 0
// and answers false, the too-short value or an empty list to every question. A byte accessor
// returns the protocol's too-short value (-1 for protocol 1, 0 for protocol 2) when the size
// does not reach the byte it reads.
//
// Plain value type, no synchronisation.

#include "jucemeridanelib/Midi/SysExMessage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IExpMidiMessage
{
public:
    IExpMidiMessage(const uint8_t* data, std::size_t size);
    explicit IExpMidiMessage(const SysExMessage& message);
    virtual ~IExpMidiMessage() = default;

    virtual bool IsCmd01Request() const = 0;
    virtual bool IsCmd01Reply() const = 0;
    virtual int GetCmd01Item() const = 0;
    // The (item, value) pairs of a reply, flattened: item, value, item, value...
    virtual std::vector<int> GetItemValuePairs() const = 0;
    virtual bool IsValueRequest() const = 0;
    virtual bool IsValueReply() const = 0;
    virtual int GetValueItem() const = 0;
    virtual int GetValueValue() const = 0;
    virtual bool IsCmd03Request() const = 0;
    virtual bool IsCmd03Reply() const = 0;
    virtual int GetCmd03Value() const = 0;
    virtual bool IsCmd09Request() const = 0;
    virtual bool IsCmd09Reply() const = 0;
    virtual bool IsCmd09On() const = 0;
    virtual bool IsCmd04Request() const = 0;
    virtual bool IsCmd04Reply() const = 0;
    virtual int GetCmd04Value() const = 0;
    virtual bool IsLedRequest() const = 0;
    virtual bool IsLedReply() const = 0;
    virtual int GetLedItem() const = 0;
    virtual int GetLedValue() const = 0;

    // A message of this maker, either protocol: size at least 6, data bytes 0..2 the
    // manufacturer id, and data byte 3 the protocol-1 marker or data byte 4 the protocol-2
    // marker.
    virtual bool IsMakerSysEx() const;

    const uint8_t* GetRawData() const { return mBytes.data(); }
    std::size_t GetRawDataSize() const { return mBytes.size(); }
    // Bytes between F0 and F7; 0 for a message that is not System Exclusive.
    std::size_t GetSysExDataSize() const { return mSysExSize; }

protected:
    bool HasSize(std::size_t size) const { return mSysExSize >= size; }
    // Data byte n, or tooShort when the size does not reach it.
    int DataByte(std::size_t n, int tooShort) const;
    // Flattened pairs of data bytes first + 2i, first + 1 + 2i, for every whole pair.
    std::vector<int> PairsFrom(std::size_t first) const;

private:
    std::vector<uint8_t> mBytes;
    std::size_t mSysExSize = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
