/*
 * Writes and reads protocol-1 messages. The static builders all go through Build, which puts the
 * fixed header and the closing byte around a command, a sub-command and zero to two arguments. On
 * the reading side the request and reply questions test size, command and sub-command through Is,
 * while the getters fetch one argument without checking which message they are in. A caller
 * therefore asks the matching question first and reads the item or value afterwards.
 */
#include "jucemeridanelib/Midi/ExpMidiMessage32.h"

#include "jucemeridanelib/Midi/ControllerSysExCodes.h"

#include <initializer_list>

namespace Meridane {
namespace JuceMeridaneLib {

using namespace ControllerSysEx;

namespace {

// No data byte is negative, so a missing byte cannot be mistaken for a real one, not even for 00.
constexpr int kTooShort = -1;

// Clears the top bit so that no argument can be read as the closing F7: 200 becomes 72 and -1
// becomes 127.
uint8_t Masked(int value)
{
    return static_cast<uint8_t>(value & kDataMask);
}

// F0, id, marker, command, sub-command, the arguments masked to 7 bits, F7.
SysExMessage Build(uint8_t command, uint8_t subCommand, std::initializer_list<int> arguments)
{
    SysExMessage message;
    message.Append(kSysExStart);
    for (const uint8_t byte : kManufacturerId)
        message.Append(byte);
    message.Append(kProtocol1Marker);
    message.Append(command);
    message.Append(subCommand);
    for (const int argument : arguments)
        message.Append(Masked(argument));
    message.Append(kSysExEnd);
    return message;
}

}  // namespace

SysExMessage ExpMidiMessage32::MakeCmd01Set(int a, int b)
{
    return Build(kP1CommandCmd01, kP1SubSet, {a, b});
}
SysExMessage ExpMidiMessage32::MakeCmd01Request(int a)
{
    return Build(kP1CommandCmd01, kP1SubRequest, {a});
}
SysExMessage ExpMidiMessage32::MakeCmd01Reply(int a, int b)
{
    return Build(kP1CommandCmd01, kP1SubReply, {a, b});
}
SysExMessage ExpMidiMessage32::MakeValueRequest(int item)
{
    return Build(kP1CommandValue, kP1SubRequest, {item});
}
SysExMessage ExpMidiMessage32::MakeSetValue(int item, int value)
{
    return Build(kP1CommandValue, kP1SubSet, {item, value});
}
SysExMessage ExpMidiMessage32::MakeLedRequest(int item)
{
    return Build(kP1CommandLed, kP1SubRequest, {item});
}
SysExMessage ExpMidiMessage32::MakeSetLed(int item, int value)
{
    return Build(kP1CommandLed, kP1SubSet, {item, value});
}
SysExMessage ExpMidiMessage32::MakeCmd03Request()
{
    return Build(kP1CommandCmd03, kP1SubRequest, {});
}
SysExMessage ExpMidiMessage32::MakeCmd03Set(int v)
{
    return Build(kP1CommandCmd03, kP1SubSet, {v});
}
SysExMessage ExpMidiMessage32::MakeCmd04Request()
{
    return Build(kP1CommandCmd04, kP1SubRequest, {});
}
SysExMessage ExpMidiMessage32::MakeCmd04Set(int v)
{
    return Build(kP1CommandCmd04, kP1SubSet, {v});
}
SysExMessage ExpMidiMessage32::MakeCmd09Request()
{
    return Build(kP1CommandCmd09, kP1SubRequest, {kP1Cmd09Argument});
}

SysExMessage ExpMidiMessage32::MakeCmd09Set(bool on)
{
    return Build(kP1CommandCmd09, kP1SubSet, {kP1Cmd09Argument, on ? kSwitchOn : kSwitchOff});
}

// The smallest minSize passed in is 6, which covers data bytes 4 and 5, so both reads find real
// bytes once HasSize holds. One argument makes the size 7, two make it 8.
bool ExpMidiMessage32::Is(std::size_t minSize, uint8_t command, uint8_t subCommand) const
{
    return HasSize(minSize) && DataByte(kP1CommandByte, kTooShort) == command &&
           DataByte(kP1SubCommandByte, kTooShort) == subCommand;
}

int ExpMidiMessage32::Argument(std::size_t index) const
{
    return DataByte(kP1FirstArgumentByte + index, kTooShort);
}

bool ExpMidiMessage32::IsCmd01Request() const
{
    return Is(7, kP1CommandCmd01, kP1SubRequest);
}
bool ExpMidiMessage32::IsCmd01Reply() const
{
    return Is(7, kP1CommandCmd01, kP1SubReply);
}
int ExpMidiMessage32::GetCmd01Item() const
{
    return Argument(0);
}
// Arguments 05 40 06 41 after the sub-command give size 10, so (10 - 6) / 2 = 2 pairs: 5, 64, 6,
// 65.
std::vector<int> ExpMidiMessage32::GetItemValuePairs() const
{
    return PairsFrom(kP1FirstArgumentByte);
}
bool ExpMidiMessage32::IsValueRequest() const
{
    return Is(7, kP1CommandValue, kP1SubRequest);
}
bool ExpMidiMessage32::IsValueReply() const
{
    return Is(7, kP1CommandValue, kP1SubReply);
}
int ExpMidiMessage32::GetValueItem() const
{
    return Argument(0);
}
// IsValueReply accepts size 7, which holds the item alone; the value then reads as -1.
int ExpMidiMessage32::GetValueValue() const
{
    return Argument(1);
}
bool ExpMidiMessage32::IsCmd03Request() const
{
    return Is(6, kP1CommandCmd03, kP1SubRequest);
}
bool ExpMidiMessage32::IsCmd03Reply() const
{
    return Is(7, kP1CommandCmd03, kP1SubReply);
}
int ExpMidiMessage32::GetCmd03Value() const
{
    return Argument(0);
}

bool ExpMidiMessage32::IsCmd09Request() const
{
    return Is(7, kP1CommandCmd09, kP1SubRequest) && Argument(0) == kP1Cmd09Argument;
}

// Size 8 makes sure that the state byte after the fixed first argument is present.
bool ExpMidiMessage32::IsCmd09Reply() const
{
    return Is(8, kP1CommandCmd09, kP1SubReply) && Argument(0) == kP1Cmd09Argument;
}

// Checks neither command nor sub-command, so ask IsCmd09Reply first. Off is sent as 01, not 00, so
// a test for non-zero would report it as on.
bool ExpMidiMessage32::IsCmd09On() const
{
    return HasSize(8) && Argument(1) == kSwitchOn;
}
bool ExpMidiMessage32::IsCmd04Request() const
{
    return Is(6, kP1CommandCmd04, kP1SubRequest);
}
bool ExpMidiMessage32::IsCmd04Reply() const
{
    return Is(7, kP1CommandCmd04, kP1SubReply);
}
int ExpMidiMessage32::GetCmd04Value() const
{
    return Argument(0);
}
bool ExpMidiMessage32::IsLedRequest() const
{
    return Is(6, kP1CommandLed, kP1SubRequest);
}
bool ExpMidiMessage32::IsLedReply() const
{
    return Is(8, kP1CommandLed, kP1SubReply);
}
int ExpMidiMessage32::GetLedItem() const
{
    return Argument(0);
}
// IsLedReply demands size 8, so this second argument is present once that has answered true.
int ExpMidiMessage32::GetLedValue() const
{
    return Argument(1);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
