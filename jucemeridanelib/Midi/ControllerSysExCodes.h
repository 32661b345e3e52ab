#pragma once
// The bytes of the hardware controllers' System Exclusive protocol, versions 1 and 2. Every
// builder and every question of ExpMidiMessage32 / ExpMidiMessage49 speaks through these names.
//
// A message is F0, the manufacturer id 00 3D 5A, the protocol's bytes, F7. "Data byte n" counts
// from the first byte after F0, so data bytes 0..2 are the manufacturer id.
//   protocol 1: F0 00 3D 5A 02 command sub-command arguments... F7
//   protocol 2: F0 00 3D 5A device 42 operation [p group item value | text lines...] F7

#include <cstddef>
#include <cstdint>

namespace Meridane {
namespace JuceMeridaneLib {
namespace ControllerSysEx {

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kManufacturerId[3] = {0x00, 0x3D, 0x5A};
// Every byte between F0 and F7 is a 7-bit data byte.
constexpr uint8_t kDataMask = 0x7F;

// --- Protocol 1 -----------------------------------------------------------------------------
// Data byte 3 of every protocol-1 message.
constexpr uint8_t kProtocol1Marker = 0x02;
// Commands (data byte 4).
constexpr uint8_t kP1CommandCmd01 = 0x01;
constexpr uint8_t kP1CommandValue = 0x02;
constexpr uint8_t kP1CommandCmd03 = 0x03;
constexpr uint8_t kP1CommandCmd04 = 0x04;
constexpr uint8_t kP1CommandLed = 0x08;
constexpr uint8_t kP1CommandCmd09 = 0x09;
// Sub-commands (data byte 5): a request carries at most an item, a reply two arguments, a set
// an item and a value (or one value).
constexpr uint8_t kP1SubRequest = 0x01;
constexpr uint8_t kP1SubReply = 0x02;
constexpr uint8_t kP1SubSet = 0x03;
// The argument that command 09 always carries first.
constexpr uint8_t kP1Cmd09Argument = 0x02;
// Byte positions.
constexpr std::size_t kP1CommandByte = 4;
constexpr std::size_t kP1SubCommandByte = 5;
constexpr std::size_t kP1FirstArgumentByte = 6;

// --- Protocol 2 -----------------------------------------------------------------------------
// The device byte (data byte 3) that every builder writes: all devices.
constexpr uint8_t kP2AllDevices = 0x7F;
// Data byte 4 of every protocol-2 message.
constexpr uint8_t kProtocol2Marker = 0x42;
// Operations (data byte 5).
constexpr uint8_t kP2OpRequest = 0x01;
constexpr uint8_t kP2OpSet = 0x02;
constexpr uint8_t kP2OpText = 0x04;
constexpr uint8_t kP2OpShort05 = 0x05;
constexpr uint8_t kP2OpShort06 = 0x06;
constexpr uint8_t kP2OpForm08 = 0x08;
// Groups (data byte 7).
constexpr uint8_t kP2GroupValue = 0x00;
constexpr uint8_t kP2GroupCmd01 = 0x03;
constexpr uint8_t kP2GroupLed = 0x10;
constexpr uint8_t kP2GroupLedColor = 0x11;
constexpr uint8_t kP2Group40 = 0x40;
constexpr uint8_t kP2Group41 = 0x41;
constexpr uint8_t kP2GroupDisplay = 0x60;
// Items of group 40 (data byte 8).
constexpr uint8_t kP2ItemCmd09 = 0x02;
constexpr uint8_t kP2ItemCmd04 = 0x03;
constexpr uint8_t kP2ItemCmd03 = 0x06;
// Line markers of the text form; each line ends with kP2LineEnd.
constexpr uint8_t kP2Line1 = 0x01;
constexpr uint8_t kP2Line2 = 0x02;
constexpr uint8_t kP2LineEnd = 0x00;
// Byte positions.
constexpr std::size_t kP2OperationByte = 5;
constexpr std::size_t kP2PByte = 6;
constexpr std::size_t kP2GroupByte = 7;
constexpr std::size_t kP2ItemByte = 8;
constexpr std::size_t kP2ValueByte = 9;

// Command 09's switch argument, both protocols.
constexpr uint8_t kSwitchOn = 0x7F;
constexpr uint8_t kSwitchOff = 0x01;

// A display line holds at most this many characters.
constexpr std::size_t kDisplayLineLength = 16;
// The longest message any builder makes: the display message with two full lines.
constexpr std::size_t kLongestMessage = 1 + 3 + 5 + 2 * (1 + kDisplayLineLength + 1) + 1;
static_assert(kLongestMessage == 46, "F0, id, 7F 42 04 00 60, two marked lines, F7");

}  // namespace ControllerSysEx
}  // namespace JuceMeridaneLib
}  // namespace Meridane
