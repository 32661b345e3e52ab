#pragma once
// ExpMidiMessage32: protocol 1 of the hardware controllers' System Exclusive messages.
//   F0 00 3D 5A 02 command sub-command arguments... F7
// The static builders write every argument as its low 7 bits. The output manager uses
// MakeSetValue (value message) and MakeSetLed (LED message); the other builders give the
// protocol's remaining commands their bytes.
//
// As an object it reads a received protocol-1 message (see IExpMidiMessage): command = data
// byte 4, sub-command = data byte 5, arguments from data byte 6; a byte beyond the size reads -1.

#include "jucemeridanelib/Midi/IExpMidiMessage.h"
#include "jucemeridanelib/Midi/SysExMessage.h"

#include <cstdint>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class ExpMidiMessage32 : public IExpMidiMessage
{
public:
    using IExpMidiMessage::IExpMidiMessage;
    ~ExpMidiMessage32() override = default;

    // 02 01 03 a b
    static SysExMessage MakeCmd01Set(int a, int b);
    // 02 01 01 a
    static SysExMessage MakeCmd01Request(int a);
    // 02 01 02 a b
    static SysExMessage MakeCmd01Reply(int a, int b);
    // 02 02 01 item
    static SysExMessage MakeValueRequest(int item);
    // 02 02 03 item value: the value message
    static SysExMessage MakeSetValue(int item, int value);
    // 02 08 01 item
    static SysExMessage MakeLedRequest(int item);
    // 02 08 03 item value: the LED message
    static SysExMessage MakeSetLed(int item, int value);
    // 02 03 01
    static SysExMessage MakeCmd03Request();
    // 02 03 03 v
    static SysExMessage MakeCmd03Set(int v);
    // 02 04 01
    static SysExMessage MakeCmd04Request();
    // 02 04 03 v
    static SysExMessage MakeCmd04Set(int v);
    // 02 09 01 02
    static SysExMessage MakeCmd09Request();
    // 02 09 03 02 x, x = 7F for on, 01 for off
    static SysExMessage MakeCmd09Set(bool on);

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
    bool IsLedRequest() const override;
    bool IsLedReply() const override;
    int GetLedItem() const override;
    int GetLedValue() const override;

private:
    // Size at least minSize, and the command and sub-command given.
    bool Is(std::size_t minSize, uint8_t command, uint8_t subCommand) const;
    int Argument(std::size_t index) const;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
