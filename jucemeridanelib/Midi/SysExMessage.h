#pragma once
// SysExMessage: one complete MIDI message as bytes, as the controller-message builders make it
// and as the output port sends it. The bytes live inline (kCapacity), so building and sending a
// message never allocates; no builder comes near the capacity (the longest message is
// ControllerSysEx::kLongestMessage bytes). Bytes appended beyond the capacity are dropped and
// the message counts as overflowed (Append says so); no builder lets that happen.
//
// Plain value type, no synchronisation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class SysExMessage
{
public:
    static constexpr std::size_t kCapacity = 64;

    SysExMessage() = default;

    // Appends one byte; false (and nothing appended) when the message is full.
    bool Append(uint8_t byte);

    const uint8_t* GetRawData() const { return mBytes.data(); }
    std::size_t GetRawDataSize() const { return mSize; }

    bool operator==(const SysExMessage& other) const;
    bool operator!=(const SysExMessage& other) const { return !(*this == other); }

private:
    std::array<uint8_t, kCapacity> mBytes{};
    std::size_t mSize = 0;
};

// The bytes of a message as log text: each byte as two lower-case hexadecimal digits followed
// by one blank ("f0 00 3d 5a ... f7 ").
std::string MidiMessageToHex(const uint8_t* data, std::size_t size);

// Streams the same text without building a string first: log lines format it only when the
// log accepts them.
struct MidiHexText
{
    const uint8_t* mData;
    std::size_t mSize;
};
std::ostream& operator<<(std::ostream& out, const MidiHexText& text);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
