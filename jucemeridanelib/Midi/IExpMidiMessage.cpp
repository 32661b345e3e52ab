/*
 * Copies a raw message, measures its data part once in the constructor, and answers byte reads
 * against that size, so readers of either protocol share one bounds check.
 */
#include "jucemeridanelib/Midi/IExpMidiMessage.h"

#include "jucemeridanelib/Midi/ControllerSysExCodes.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

using namespace ControllerSysEx;

// A null pointer gives an empty copy. F0 00 3D 5A 02 02 01 05 F7 gives size 7; bytes after the
// first F7 stay in the copy but are not counted.
IExpMidiMessage::IExpMidiMessage(const uint8_t* data, std::size_t size)
    : mBytes(data, data + (data != nullptr ? size : 0))
{
    if (mBytes.empty() || mBytes.front() != kSysExStart)
        return;
    const auto end = std::find(mBytes.begin() + 1, mBytes.end(), kSysExEnd);
    mSysExSize = static_cast<std::size_t>(end - (mBytes.begin() + 1));
}

IExpMidiMessage::IExpMidiMessage(const SysExMessage& message)
    : IExpMidiMessage(message.GetRawData(), message.GetRawDataSize())
{
}

bool IExpMidiMessage::IsMakerSysEx() const
{
    return HasSize(6) && DataByte(0, -1) == kManufacturerId[0] &&
           DataByte(1, -1) == kManufacturerId[1] && DataByte(2, -1) == kManufacturerId[2] &&
           (DataByte(3, -1) == kProtocol1Marker || DataByte(4, -1) == kProtocol2Marker);
}

// The + 1 steps over F0.
int IExpMidiMessage::DataByte(std::size_t n, int tooShort) const
{
    return HasSize(n + 1) ? static_cast<int>(mBytes[n + 1]) : tooShort;
}

std::vector<int> IExpMidiMessage::PairsFrom(std::size_t first) const
{
    std::vector<int> pairs;
    // Without this test the unsigned subtraction below would wrap to a huge count.
    if (mSysExSize <= first)
        return pairs;
    const std::size_t count = (mSysExSize - first) / 2;
    pairs.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
    {
        pairs.push_back(DataByte(first + 2 * i, 0));
        pairs.push_back(DataByte(first + 1 + 2 * i, 0));
    }
    return pairs;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
