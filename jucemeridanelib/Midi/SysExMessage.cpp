/*
 * Fills and compares short MIDI messages held in a fixed array, and renders bytes as hexadecimal
 * log text, either straight into a stream or into a string.
 */
#include "jucemeridanelib/Midi/SysExMessage.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

bool SysExMessage::Append(uint8_t byte)
{
    if (mSize == kCapacity)
        return false;
    mBytes[mSize++] = byte;
    return true;
}

bool SysExMessage::operator==(const SysExMessage& other) const
{
    // Only the bytes in use count. The sizes are compared first, so both ranges have the same
    // length when std::equal runs.
    return mSize == other.mSize &&
           std::equal(mBytes.begin(), mBytes.begin() + mSize, other.mBytes.begin());
}

std::ostream& operator<<(std::ostream& out, const MidiHexText& text)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t index = 0; index < text.mSize; ++index)
    {
        const uint8_t byte = text.mData[index];
        // The high digit comes first: 0x3d gives '3', 'd' and a blank.
        const char piece[3] = {kDigits[byte >> 4], kDigits[byte & 0x0F], ' '};
        out.write(piece, sizeof(piece));
    }
    return out;
}

std::string MidiMessageToHex(const uint8_t* data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 3);
    for (std::size_t index = 0; index < size; ++index)
    {
        text += kDigits[data[index] >> 4];
        text += kDigits[data[index] & 0x0F];
        text += ' ';
    }
    return text;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
