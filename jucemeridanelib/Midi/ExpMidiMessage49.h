#pragma once
// ExpMidiMessage49: protocol 2 of the hardware controllers' System Exclusive messages.
//   F0 00 3D 5A device 42 operation ... F7
// Base forms (bytes after the manufacturer id):
//   request  device 42 01 p group item
//   set      device 42 02 p group item value
//   text     device 42 04 p group [01 line-1 00] [02 line-2 00]
//   form 08  device 42 08 c a b
//   short    device 42 a b
// Arguments are written as their low 8 bits without masking (callers pass data bytes, 0..127),
// except MakeCmd04Set's value, masked to 7 bits, and the text lines: a line is at most 16
// characters, each written as its low 7 bits, and ends early at the first character whose low
// 7 bits are zero. The named builders write p = 00 and device = 7F. The output manager uses
// MakeSetValue (value message), MakeSetLed (LED message), MakeSetLedColor (LED colour message)
// and MakeDisplayText (display message).
//
// As an object it reads a received protocol-2 message (see IExpMidiMessage): operation = data
// byte 5, p = 6, group = 7, item = 8, value = 9; a byte beyond the size reads 0.

#include "jucemeridanelib/Midi/IExpMidiMessage.h"
#include "jucemeridanelib/Midi/SysExMessage.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class ExpMidiMessage49 : public IExpMidiMessage
{
public:
    using IExpMidiMessage::IExpMidiMessage;
    ~ExpMidiMessage49() override = default;

    // --- Base forms -------------------------------------------------------------------------
    static SysExMessage MakeRequestForm(int group, int item, int p, int device);
    static SysExMessage MakeSetForm(int group, int item, int value, int p, int device);
    // A line that is not given is left out with its marker and end byte.
    static SysExMessage MakeTextForm(int group, std::optional<std::string_view> line1,
                                     std::optional<std::string_view> line2, int p, int device);
    static SysExMessage MakeForm08(int a, int b, int c, int device);
    static SysExMessage MakeShortForm(int a, int b, int device);

    // --- Named builders (p 00, device 7F) ---------------------------------------------------
    // 7F 42 02 00 00 item value: the value message
    static SysExMessage MakeSetValue(int item, int value);
    // 7F 42 02 00 10 item value: the LED message
    static SysExMessage MakeSetLed(int item, int value);
    // 7F 42 02 00 11 item value: the LED colour message
    static SysExMessage MakeSetLedColor(int item, int value);
    // 7F 42 04 00 60 01 line-1 00 02 line-2 00: the display message
    static SysExMessage MakeDisplayText(std::string_view line1, std::string_view line2);
    // 7F 42 01 00 00 item (MakeRequestValue gives the same bytes)
    static SysExMessage MakeValueRequest(int item);
    static SysExMessage MakeRequestValue(int item);
    // 7F 42 01 00 group item
    static SysExMessage MakeRequest(int group, int item);
    // 7F 42 02 00 group item value
    static SysExMessage MakeSet(int group, int item, int value);
    // 7F 42 01 00 03 item / 7F 42 02 00 03 item value
    static SysExMessage MakeCmd01Request(int item);
    static SysExMessage MakeCmd01Set(int item, int value);
    // 7F 42 01 00 40 item / 7F 42 02 00 40 item value
    static SysExMessage MakeGroup40Request(int item);
    static SysExMessage MakeGroup40Set(int item, int value);
    // 7F 42 01 00 41 item / 7F 42 02 00 41 item value
    static SysExMessage MakeGroup41Request(int item);
    static SysExMessage MakeGroup41Set(int item, int value);
    // 7F 42 01 00 40 06 / 7F 42 02 00 40 06 v
    static SysExMessage MakeCmd03Request();
    static SysExMessage MakeCmd03Set(int v);
    // 7F 42 01 00 40 03 / 7F 42 02 00 40 03 v (v masked to 7 bits)
    static SysExMessage MakeCmd04Request();
    static SysExMessage MakeCmd04Set(int v);
    // 7F 42 01 00 40 02 / 7F 42 02 00 40 02 x, x = 7F for on, 01 for off
    static SysExMessage MakeCmd09Request();
    static SysExMessage MakeCmd09Set(bool on);
    // 7F 42 08 40 a b
    static SysExMessage MakeGroup40Reply(int a, int b);
    // 7F 42 05 x / 7F 42 06 x
    static SysExMessage MakeShort05(int x);
    static SysExMessage MakeShort06(int x);

    // --- Questions --------------------------------------------------------------------------
    bool IsCmd01Request() const override;
    bool IsCmd01Reply() const override;
    int GetCmd01Item() const override;
    std::vector<int> GetItemValuePairs() const override;
    bool IsValueRequest() const override;
    bool IsValueReply() const override;
    int GetValueItem() const override;
    int GetValueValue() const override;
    bool IsCmd03Request() const override;
    bool IsCmd03Reply() const override;
    int GetCmd03Value() const override;
    bool IsCmd09Request() const override;
    bool IsCmd09Reply() const override;
    bool IsCmd09On() const override;
    bool IsCmd04Request() const override;
    bool IsCmd04Reply() const override;
    int GetCmd04Value() const override;
    // Note: the LED questions test group 00, as the value questions do.
    bool IsLedRequest() const override;
    bool IsLedReply() const override;
    int GetLedItem() const override;
    int GetLedValue() const override;

    // Data bytes 7, 8 and 9, or 0 when the message is shorter.
    int GetGroup() const;
    int GetItem() const;
    int GetValue() const;
    bool IsGroup40Request() const;
    bool IsGroup40Reply() const;
    bool IsGroup41Request() const;
    bool IsGroup41Reply() const;
    // Group 1 to 6.
    bool IsGroup1To6Request() const;
    bool IsGroup1To6Reply() const;
    // Size at least 9, the operation equal, and each of p, group and item equal to its data
    // byte or negative (any byte).
    bool Matches(int operation, int group, int item, int p) const;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
