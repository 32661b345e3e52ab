/*
 * Writes and reads protocol-2 messages. The named builders fill in p and the device and pass down
 * to a base form; Start writes the header and leading bytes, and F7 goes on last, after any text
 * lines. On the reading side the request and reply questions are calls to Matches with an
 * operation, group and item, while the getters read fixed positions without checking the kind of
 * message, so the question comes before the getter. Replies are recognised by the same operation
 * byte that the set builders write.
 */
#include "jucemeridanelib/Midi/ExpMidiMessage49.h"

#include "jucemeridanelib/Midi/ControllerSysExCodes.h"

#include <initializer_list>

namespace Meridane {
namespace JuceMeridaneLib {

using namespace ControllerSysEx;

namespace {

// 0 is also a legal data byte, so a getter's 0 can mean a real zero or a missing byte; only the
// size tells them apart.
constexpr int kTooShort = 0;
// Negative, so Matches skips the comparison for that field.
constexpr int kAnyByte = -1;

// The top bit is kept, so an argument of 247 would go out as F7, which the reading constructor
// takes for the end of the message. 300 becomes 44.
uint8_t Low8(int value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

// F0, id, device, marker, then the bytes (low 8 bits), F7 left to the caller.
SysExMessage Start(int device, std::initializer_list<int> bytes)
{
    SysExMessage message;
    message.Append(kSysExStart);
    for (const uint8_t byte : kManufacturerId)
        message.Append(byte);
    message.Append(Low8(device));
    message.Append(kProtocol2Marker);
    for (const int byte : bytes)
        message.Append(Low8(byte));
    return message;
}

// The header fills data bytes 0 to 4, so the first of the given bytes lands at data byte 5, where
// Matches looks for the operation.
SysExMessage Build(int device, std::initializer_list<int> bytes)
{
    SysExMessage message = Start(device, bytes);
    message.Append(kSysExEnd);
    return message;
}

// An empty line still writes its marker and end byte, so "AB" with marker 01 gives 01 41 42 00 and
// "" gives 01 00.
void AppendLine(SysExMessage& message, uint8_t marker, std::string_view line)
{
    message.Append(marker);
    for (std::size_t index = 0; index < line.size() && index < kDisplayLineLength; ++index)
    {
        // Masking comes before the zero test because 80 hex also turns into 00, which would put an
        // end byte inside the line. Text is taken byte by byte: a UTF-8 e-acute, C3 A9, goes out
        // as the two characters 43 29.
        const uint8_t character = static_cast<uint8_t>(line[index]) & kDataMask;
        if (character == 0)
            break;
        message.Append(character);
    }
    message.Append(kP2LineEnd);
}

}  // namespace

SysExMessage ExpMidiMessage49::MakeRequestForm(int group, int item, int p, int device)
{
    return Build(device, {kP2OpRequest, p, group, item});
}

// p goes out before group although it comes later in the parameter list. Group 0, item 5, value
// 64, p 0 and device 7F give F0 00 3D 5A 7F 42 02 00 00 05 40 F7.
SysExMessage ExpMidiMessage49::MakeSetForm(int group, int item, int value, int p, int device)
{
    return Build(device, {kP2OpSet, p, group, item, value});
}

// An absent line and an empty one differ: the first writes nothing, the second its marker and end
// byte. With two full lines the message is 9 + 18 + 18 + 1 = 46 bytes long.
SysExMessage ExpMidiMessage49::MakeTextForm(int group, std::optional<std::string_view> line1,
                                            std::optional<std::string_view> line2, int p,
                                            int device)
{
    SysExMessage message = Start(device, {kP2OpText, p, group});
    if (line1)
        AppendLine(message, kP2Line1, *line1);
    if (line2)
        AppendLine(message, kP2Line2, *line2);
    message.Append(kSysExEnd);
    return message;
}

// c is the last of the three values in the parameter list but the first on the wire.
SysExMessage ExpMidiMessage49::MakeForm08(int a, int b, int c, int device)
{
    return Build(device, {kP2OpForm08, c, a, b});
}

// Gives a size of 7, below the 9 that Matches requires, so no request or reply question answers
// true for it.
SysExMessage ExpMidiMessage49::MakeShortForm(int a, int b, int device)
{
    return Build(device, {a, b});
}

SysExMessage ExpMidiMessage49::MakeSetValue(int item, int value)
{
    return MakeSet(kP2GroupValue, item, value);
}
SysExMessage ExpMidiMessage49::MakeSetLed(int item, int value)
{
    return MakeSet(kP2GroupLed, item, value);
}
SysExMessage ExpMidiMessage49::MakeSetLedColor(int item, int value)
{
    return MakeSet(kP2GroupLedColor, item, value);
}

// Both lines are plain string views, so both are present in the message, even when empty.
SysExMessage ExpMidiMessage49::MakeDisplayText(std::string_view line1, std::string_view line2)
{
    return MakeTextForm(kP2GroupDisplay, line1, line2, 0, kP2AllDevices);
}

SysExMessage ExpMidiMessage49::MakeValueRequest(int item)
{
    return MakeRequest(kP2GroupValue, item);
}
SysExMessage ExpMidiMessage49::MakeRequestValue(int item)
{
    return MakeRequest(kP2GroupValue, item);
}
SysExMessage ExpMidiMessage49::MakeRequest(int group, int item)
{
    return MakeRequestForm(group, item, 0, kP2AllDevices);
}
SysExMessage ExpMidiMessage49::MakeSet(int group, int item, int value)
{
    return MakeSetForm(group, item, value, 0, kP2AllDevices);
}
SysExMessage ExpMidiMessage49::MakeCmd01Request(int item)
{
    return MakeRequest(kP2GroupCmd01, item);
}
SysExMessage ExpMidiMessage49::MakeCmd01Set(int item, int value)
{
    return MakeSet(kP2GroupCmd01, item, value);
}
SysExMessage ExpMidiMessage49::MakeGroup40Request(int item)
{
    return MakeRequest(kP2Group40, item);
}
SysExMessage ExpMidiMessage49::MakeGroup40Set(int item, int value)
{
    return MakeSet(kP2Group40, item, value);
}
SysExMessage ExpMidiMessage49::MakeGroup41Request(int item)
{
    return MakeRequest(kP2Group41, item);
}
SysExMessage ExpMidiMessage49::MakeGroup41Set(int item, int value)
{
    return MakeSet(kP2Group41, item, value);
}
SysExMessage ExpMidiMessage49::MakeCmd03Request()
{
    return MakeGroup40Request(kP2ItemCmd03);
}
SysExMessage ExpMidiMessage49::MakeCmd03Set(int v)
{
    return MakeGroup40Set(kP2ItemCmd03, v);
}
SysExMessage ExpMidiMessage49::MakeCmd04Request()
{
    return MakeGroup40Request(kP2ItemCmd04);
}
// The mask keeps the value a data byte: 200 is sent as 72. MakeCmd03Set has no such mask and
// relies on its caller for the range.
SysExMessage ExpMidiMessage49::MakeCmd04Set(int v)
{
    return MakeGroup40Set(kP2ItemCmd04, v & kDataMask);
}
SysExMessage ExpMidiMessage49::MakeCmd09Request()
{
    return MakeGroup40Request(kP2ItemCmd09);
}

SysExMessage ExpMidiMessage49::MakeCmd09Set(bool on)
{
    return MakeGroup40Set(kP2ItemCmd09, on ? kSwitchOn : kSwitchOff);
}

// The group value is passed as c, so it lands at data byte 6, where the request and set forms
// carry p.
SysExMessage ExpMidiMessage49::MakeGroup40Reply(int a, int b)
{
    return MakeForm08(a, b, kP2Group40, kP2AllDevices);
}
SysExMessage ExpMidiMessage49::MakeShort05(int x)
{
    return MakeShortForm(kP2OpShort05, x, kP2AllDevices);
}
SysExMessage ExpMidiMessage49::MakeShort06(int x)
{
    return MakeShortForm(kP2OpShort06, x, kP2AllDevices);
}

bool ExpMidiMessage49::Matches(int operation, int group, int item, int p) const
{
    const auto matches = [this](int wanted, std::size_t byte) {
        return wanted < 0 || DataByte(byte, kTooShort) == wanted;
    };
    // The size test has to come with the comparisons: a missing byte reads as 0, which would
    // otherwise pass for group 00 or p 00. Size 9 reaches the item at data byte 8 but not the
    // value at 9.
    return HasSize(9) && DataByte(kP2OperationByte, kTooShort) == operation &&
           matches(p, kP2PByte) && matches(group, kP2GroupByte) && matches(item, kP2ItemByte);
}

bool ExpMidiMessage49::IsCmd01Request() const
{
    return Matches(kP2OpRequest, kP2GroupCmd01, kAnyByte, kAnyByte);
}
// A message from MakeCmd01Set also answers true here, since the operation is the same.
bool ExpMidiMessage49::IsCmd01Reply() const
{
    return Matches(kP2OpSet, kP2GroupCmd01, kAnyByte, kAnyByte);
}
int ExpMidiMessage49::GetCmd01Item() const
{
    return GetItem();
}
// Pairs start at the item, so 03 05 40 from the group onwards gives 5, 64. A lone last byte is
// dropped.
std::vector<int> ExpMidiMessage49::GetItemValuePairs() const
{
    return PairsFrom(kP2ItemByte);
}
bool ExpMidiMessage49::IsValueRequest() const
{
    return Matches(kP2OpRequest, kP2GroupValue, kAnyByte, kAnyByte);
}
bool ExpMidiMessage49::IsValueReply() const
{
    return Matches(kP2OpSet, kP2GroupValue, kAnyByte, kAnyByte);
}
int ExpMidiMessage49::GetValueItem() const
{
    return GetItem();
}
int ExpMidiMessage49::GetValueValue() const
{
    return GetValue();
}
bool ExpMidiMessage49::IsCmd03Request() const
{
    return Matches(kP2OpRequest, kP2Group40, kP2ItemCmd03, kAnyByte);
}
bool ExpMidiMessage49::IsCmd03Reply() const
{
    return Matches(kP2OpSet, kP2Group40, kP2ItemCmd03, kAnyByte);
}
int ExpMidiMessage49::GetCmd03Value() const
{
    return GetValue();
}
bool ExpMidiMessage49::IsCmd09Request() const
{
    return Matches(kP2OpRequest, kP2Group40, kP2ItemCmd09, kAnyByte);
}
bool ExpMidiMessage49::IsCmd09Reply() const
{
    return Matches(kP2OpSet, kP2Group40, kP2ItemCmd09, kAnyByte);
}
// Tests only the size and the value byte, so it needs IsCmd09Reply to have answered true first.
bool ExpMidiMessage49::IsCmd09On() const
{
    return HasSize(10) && GetValue() == kSwitchOn;
}
bool ExpMidiMessage49::IsCmd04Request() const
{
    return Matches(kP2OpRequest, kP2Group40, kP2ItemCmd04, kAnyByte);
}
bool ExpMidiMessage49::IsCmd04Reply() const
{
    return Matches(kP2OpSet, kP2Group40, kP2ItemCmd04, kAnyByte);
}
int ExpMidiMessage49::GetCmd04Value() const
{
    return GetValue();
}
bool ExpMidiMessage49::IsLedRequest() const
{
    return Matches(kP2OpRequest, kP2GroupValue, kAnyByte, kAnyByte);
}
bool ExpMidiMessage49::IsLedReply() const
{
    return Matches(kP2OpSet, kP2GroupValue, kAnyByte, kAnyByte);
}
int ExpMidiMessage49::GetLedItem() const
{
    return GetItem();
}
int ExpMidiMessage49::GetLedValue() const
{
    return GetValue();
}

int ExpMidiMessage49::GetGroup() const
{
    return DataByte(kP2GroupByte, kTooShort);
}
int ExpMidiMessage49::GetItem() const
{
    return DataByte(kP2ItemByte, kTooShort);
}
int ExpMidiMessage49::GetValue() const
{
    return DataByte(kP2ValueByte, kTooShort);
}
// Also true for the Cmd03, Cmd04 and Cmd09 requests, which are items 06, 03 and 02 of this group;
// test those first where the difference matters.
bool ExpMidiMessage49::IsGroup40Request() const
{
    return Matches(kP2OpRequest, kP2Group40, kAnyByte, kAnyByte);
}
bool ExpMidiMessage49::IsGroup40Reply() const
{
    return Matches(kP2OpSet, kP2Group40, kAnyByte, kAnyByte);
}
bool ExpMidiMessage49::IsGroup41Request() const
{
    return Matches(kP2OpRequest, kP2Group41, kAnyByte, kAnyByte);
}
bool ExpMidiMessage49::IsGroup41Reply() const
{
    return Matches(kP2OpSet, kP2Group41, kAnyByte, kAnyByte);
}

// Matches has already established that the group byte exists, so GetGroup is a real byte here.
// Group 03 lies in the range, so a Cmd01 request answers true as well.
bool ExpMidiMessage49::IsGroup1To6Request() const
{
    return Matches(kP2OpRequest, kAnyByte, kAnyByte, kAnyByte) && GetGroup() >= 1 &&
           GetGroup() <= 6;
}

bool ExpMidiMessage49::IsGroup1To6Reply() const
{
    return Matches(kP2OpSet, kAnyByte, kAnyByte, kAnyByte) && GetGroup() >= 1 && GetGroup() <= 6;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
