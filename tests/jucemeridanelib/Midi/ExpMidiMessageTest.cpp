// The controller System Exclusive messages: every builder's bytes in both protocols, the 7-bit
// masking, the display text form, and the questions that read received messages.

#include "jucemeridanelib/Midi/ControllerSysExCodes.h"
#include "jucemeridanelib/Midi/ExpMidiMessage32.h"
#include "jucemeridanelib/Midi/ExpMidiMessage49.h"

#include "tests/jucemeridanelib/Midi/ControllerOutputTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::Hex;

namespace {

// Checks the controller messages of two protocols in both directions. The builder tests compare
// each built message, as hexadecimal text, with the bytes expected between the manufacturer id and
// F7, while the question tests wrap built or hand-written bytes in ExpMidiMessage32 or
// ExpMidiMessage49 and read them back. Framed puts the fixed start and end around an expectation,
// and Raw turns a spelled-out byte list into a message, which also allows truncated, foreign and
// over-long ones. The tests share no state, so they can run in any order.
struct BuilderCase
{
    // Streamed into the failure text, because the rows of a table share one assertion line and
    // could not be told apart otherwise.
    const char* mName;
    SysExMessage mMessage;
    const char* mAfterId;  // the bytes between the manufacturer id and F7
};

// The result is compared as text, so afterId must use lower-case two-digit bytes with one blank
// between them and none at either end. "02 03 01" becomes "f0 00 3d 5a 02 03 01 f7".
std::string Framed(const std::string& afterId)
{
    return "f0 00 3d 5a " + afterId + " f7";
}

// Adds no framing of its own: the caller lists F0, the id and F7 too, and may therefore leave
// bytes out or put some after F7.
SysExMessage Raw(const std::vector<uint8_t>& bytes)
{
    SysExMessage message;
    for (const uint8_t byte : bytes)
        message.Append(byte);
    return message;
}

}  // namespace

// Bytes inside a System Exclusive message must stay below 80, since a set high bit marks a status
// byte. In this protocol the byte after 02 is the command and the next one the sub-command: 01
// requests, 02 replies, 03 sets.
TEST(ExpMidiMessage, Protocol1BuildersMaskEveryArgumentToSevenBits)
{
    // The masked rows keep the low seven bits: 130 is 0x82 and gives 02, 200 is 0xC8 and gives 48,
    // -1 gives 7f and 128 gives 00. Cmd09 writes 7f for on and 01, not 00, for off.
    const BuilderCase cases[] = {
        {"Cmd01Set", ExpMidiMessage32::MakeCmd01Set(1, 2), "02 01 03 01 02"},
        {"Cmd01Request", ExpMidiMessage32::MakeCmd01Request(9), "02 01 01 09"},
        {"Cmd01Reply", ExpMidiMessage32::MakeCmd01Reply(3, 4), "02 01 02 03 04"},
        {"ValueRequest", ExpMidiMessage32::MakeValueRequest(17), "02 02 01 11"},
        {"SetValue", ExpMidiMessage32::MakeSetValue(5, 127), "02 02 03 05 7f"},
        {"SetValue masked", ExpMidiMessage32::MakeSetValue(130, 200), "02 02 03 02 48"},
        {"SetValue negative masked", ExpMidiMessage32::MakeSetValue(-1, 128), "02 02 03 7f 00"},
        {"LedRequest", ExpMidiMessage32::MakeLedRequest(8), "02 08 01 08"},
        {"SetLed", ExpMidiMessage32::MakeSetLed(8, 0x7F), "02 08 03 08 7f"},
        {"Cmd03Request", ExpMidiMessage32::MakeCmd03Request(), "02 03 01"},
        {"Cmd03Set", ExpMidiMessage32::MakeCmd03Set(0x85), "02 03 03 05"},
        {"Cmd04Request", ExpMidiMessage32::MakeCmd04Request(), "02 04 01"},
        {"Cmd04Set", ExpMidiMessage32::MakeCmd04Set(6), "02 04 03 06"},
        {"Cmd09Request", ExpMidiMessage32::MakeCmd09Request(), "02 09 01 02"},
        {"Cmd09Set on", ExpMidiMessage32::MakeCmd09Set(true), "02 09 03 02 7f"},
        {"Cmd09Set off", ExpMidiMessage32::MakeCmd09Set(false), "02 09 03 02 01"},
    };
    for (const BuilderCase& c : cases)
        EXPECT_EQ(Hex(c.mMessage), Framed(c.mAfterId)) << c.mName;
}

// A set is laid out as device, 42, 02, a further byte p, group, item and value; a request has 01
// in place of 02 and no value. Cmd03, Cmd04 and Cmd09 have no group of their own: they are items
// 06, 03 and 02 of group 40.
TEST(ExpMidiMessage, Protocol2BuildersWriteDeviceMarkerAndForms)
{
    // The distinct arguments of the base forms show where each one lands: RequestForm(1, 2, 3,
    // 0x10) writes device 10 first, then p 03 ahead of group 01 and item 02. SetForm keeps c8 from
    // 0x1C8, whereas Cmd04Set turns 0x85 into 05, so the 7-bit masking is not done by the base
    // form.
    const BuilderCase cases[] = {
        {"SetValue", ExpMidiMessage49::MakeSetValue(5, 127), "7f 42 02 00 00 05 7f"},
        {"SetLed", ExpMidiMessage49::MakeSetLed(9, 1), "7f 42 02 00 10 09 01"},
        {"SetLedColor", ExpMidiMessage49::MakeSetLedColor(9, 0x45), "7f 42 02 00 11 09 45"},
        {"ValueRequest", ExpMidiMessage49::MakeValueRequest(3), "7f 42 01 00 00 03"},
        {"RequestValue", ExpMidiMessage49::MakeRequestValue(3), "7f 42 01 00 00 03"},
        {"Request", ExpMidiMessage49::MakeRequest(0x22, 3), "7f 42 01 00 22 03"},
        {"Set", ExpMidiMessage49::MakeSet(0x22, 3, 4), "7f 42 02 00 22 03 04"},
        {"Cmd01Request", ExpMidiMessage49::MakeCmd01Request(7), "7f 42 01 00 03 07"},
        {"Cmd01Set", ExpMidiMessage49::MakeCmd01Set(7, 8), "7f 42 02 00 03 07 08"},
        {"Group40Request", ExpMidiMessage49::MakeGroup40Request(7), "7f 42 01 00 40 07"},
        {"Group40Set", ExpMidiMessage49::MakeGroup40Set(7, 8), "7f 42 02 00 40 07 08"},
        {"Group41Request", ExpMidiMessage49::MakeGroup41Request(7), "7f 42 01 00 41 07"},
        {"Group41Set", ExpMidiMessage49::MakeGroup41Set(7, 8), "7f 42 02 00 41 07 08"},
        {"Cmd03Request", ExpMidiMessage49::MakeCmd03Request(), "7f 42 01 00 40 06"},
        {"Cmd03Set", ExpMidiMessage49::MakeCmd03Set(0x33), "7f 42 02 00 40 06 33"},
        {"Cmd04Request", ExpMidiMessage49::MakeCmd04Request(), "7f 42 01 00 40 03"},
        {"Cmd04Set masked", ExpMidiMessage49::MakeCmd04Set(0x85), "7f 42 02 00 40 03 05"},
        {"Cmd09Request", ExpMidiMessage49::MakeCmd09Request(), "7f 42 01 00 40 02"},
        {"Cmd09Set on", ExpMidiMessage49::MakeCmd09Set(true), "7f 42 02 00 40 02 7f"},
        {"Cmd09Set off", ExpMidiMessage49::MakeCmd09Set(false), "7f 42 02 00 40 02 01"},
        {"Group40Reply", ExpMidiMessage49::MakeGroup40Reply(1, 2), "7f 42 08 40 01 02"},
        {"Short05", ExpMidiMessage49::MakeShort05(9), "7f 42 05 09"},
        {"Short06", ExpMidiMessage49::MakeShort06(9), "7f 42 06 09"},
        // Base forms with their own device and p; arguments keep their low 8 bits.
        {"RequestForm", ExpMidiMessage49::MakeRequestForm(1, 2, 3, 0x10), "10 42 01 03 01 02"},
        {"SetForm", ExpMidiMessage49::MakeSetForm(1, 2, 0x1C8, 3, 0x10), "10 42 02 03 01 02 c8"},
        {"Form08", ExpMidiMessage49::MakeForm08(1, 2, 3, 0x10), "10 42 08 03 01 02"},
        {"ShortForm", ExpMidiMessage49::MakeShortForm(1, 2, 0x10), "10 42 01 02"},
    };
    for (const BuilderCase& c : cases)
        EXPECT_EQ(Hex(c.mMessage), Framed(c.mAfterId)) << c.mName;

    // The forms' lengths: request 11, set 12, form 08 11, short 9.
    EXPECT_EQ(ExpMidiMessage49::MakeValueRequest(1).GetRawDataSize(), 11u);
    // Twelve is F0, three id bytes, seven bytes from device to value, and F7. A request lacks the
    // value and comes to eleven.
    EXPECT_EQ(ExpMidiMessage49::MakeSetValue(1, 2).GetRawDataSize(), 12u);
    // Form 08 carries a value but no p byte, so it is as long as a request; length alone does not
    // tell the two apart.
    EXPECT_EQ(ExpMidiMessage49::MakeGroup40Reply(1, 2).GetRawDataSize(), 11u);
    // Only device, 42, the form's number and one argument stand between the id and F7: 4 + 4 + 1.
    EXPECT_EQ(ExpMidiMessage49::MakeShort05(1).GetRawDataSize(), 9u);
}

// Each line travels as its number, 01 or 02, then its characters, then a closing 00. The
// characters are not padded, so the message length depends on the text.
TEST(ExpMidiMessage, DisplayTextCopiesAtMostSixteenSevenBitCharactersPerLine)
{
    const std::string sixteenBlanks(16, ' ');
    const std::string blanksHex = "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20";

    const SysExMessage ab = ExpMidiMessage49::MakeDisplayText("AB", sixteenBlanks);
    EXPECT_EQ(Hex(ab), "f0 00 3d 5a 7f 42 04 00 60 01 41 42 00 02 " + blanksHex + " 00 f7");
    // Nine bytes up to and including 60, four for "AB" with its number and 00, eighteen for the
    // sixteen blanks with theirs, and F7: 9 + 4 + 18 + 1.
    EXPECT_EQ(ab.GetRawDataSize(), 32u);

    struct Case
    {
        // Names the row in a failure, where the text itself may hold unprintable bytes.
        const char* mName;
        // A std::string rather than a character pointer, so that a row can contain a 00 byte in
        // the middle.
        std::string mLine;
        // The characters alone, without line number or closing 00, which the loop adds.
        const char* mLineHex;
    };
    // Byte 80 becomes 00 once its high bit is dropped, so the end of a line has to be looked for
    // after masking. Its literal is split because C and D would otherwise be read as further
    // digits of the hexadecimal escape. The row with an embedded 00 passes its length, 5, since
    // the constructor would stop at the 00 without it.
    const Case cases[] = {
        {"cut at 16", "ABCDEFGHIJKLMNOPQRS", "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50"},
        {"80 ends the line like 00",
         std::string("AB\x80"
                     "CD"),
         "41 42"},
        {"00 ends the line", std::string("AB\0CD", 5), "41 42"},
        {"high bit dropped", "\xC1\xE2", "41 62"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        // The separating blank is added only when there are characters; an empty line would
        // otherwise put two blanks between 01 and 00 in the expected text.
        const std::string lineHex =
            std::string(c.mLineHex).empty() ? "" : std::string(c.mLineHex) + " ";
        // The second line stays "Z" in each row, which shows that a cut or ended first line
        // neither swallows nor shifts what follows it. An empty line still sends its number and
        // 00.
        EXPECT_EQ(Hex(ExpMidiMessage49::MakeDisplayText(c.mLine, "Z")),
                  "f0 00 3d 5a 7f 42 04 00 60 01 " + lineHex + "00 02 5a 00 f7")
            << c.mName;
    }

    // Both lines are cut from 40 to 16 characters, so the size is 9 + 18 + 18 + 1 = 46.
    // kLongestMessage has to agree with this sum if the line limit or the layout changes.
    const SysExMessage longest =
        ExpMidiMessage49::MakeDisplayText(std::string(40, 'x'), std::string(40, 'y'));
    EXPECT_EQ(longest.GetRawDataSize(), ControllerSysEx::kLongestMessage);

    // The text form leaves out a line that is not given.
    EXPECT_EQ(Hex(ExpMidiMessage49::MakeTextForm(0x60, std::nullopt, std::string_view("A"), 0,
                                                 0x7F)),
              "f0 00 3d 5a 7f 42 04 00 60 02 41 00 f7");
    // The fourth argument goes in front of the command byte, so 2 and 0x61 give "02 61". Leaving
    // out a line drops its number and closing 00 as well, and the remaining line keeps its own
    // number: a second line alone still starts with 02.
    EXPECT_EQ(Hex(ExpMidiMessage49::MakeTextForm(0x61, std::string_view("A"), std::nullopt, 2,
                                                 0x7F)),
              "f0 00 3d 5a 7f 42 04 02 61 01 41 00 f7");
}

// Replies are mostly written by hand here, because in this protocol they carry sub-command 02
// while the set builders write 03.
TEST(ExpMidiMessage, Protocol1QuestionsReadCommandSubCommandAndArguments)
{
    // A set has sub-command 03 and must not be taken for a request, which has 01, although both
    // share command 02.
    const ExpMidiMessage32 value(ExpMidiMessage32::MakeSetValue(5, 6));
    EXPECT_FALSE(value.IsValueRequest());
    // One value reply may hold several item and value pairs; this one holds two, 5 with 6 and 7
    // with 8.
    const ExpMidiMessage32 valueReply(
        Raw({0xF0, 0x00, 0x3D, 0x5A, 0x02, 0x02, 0x02, 0x05, 0x06, 0x07, 0x08, 0xF7}));
    EXPECT_TRUE(valueReply.IsValueReply());
    // The single getters read the first pair only.
    EXPECT_EQ(valueReply.GetValueItem(), 5);
    EXPECT_EQ(valueReply.GetValueValue(), 6);
    // The pairs come back as one flat list, item before value, up to the last byte before F7.
    EXPECT_EQ(valueReply.GetItemValuePairs(), (std::vector<int>{5, 6, 7, 8}));

    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeValueRequest(3)).IsValueRequest());
    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeCmd01Request(3)).IsCmd01Request());
    EXPECT_EQ(ExpMidiMessage32(ExpMidiMessage32::MakeCmd01Request(3)).GetCmd01Item(), 3);
    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeCmd01Reply(3, 4)).IsCmd01Reply());
    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeCmd03Request()).IsCmd03Request());
    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeCmd04Request()).IsCmd04Request());
    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeLedRequest(1)).IsLedRequest());
    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeCmd09Request()).IsCmd09Request());

    // With no item in this reply, the value follows the sub-command directly.
    const ExpMidiMessage32 cmd03Reply(Raw({0xF0, 0x00, 0x3D, 0x5A, 0x02, 0x03, 0x02, 0x21, 0xF7}));
    EXPECT_TRUE(cmd03Reply.IsCmd03Reply());
    EXPECT_EQ(cmd03Reply.GetCmd03Value(), 0x21);
    const ExpMidiMessage32 cmd04Reply(Raw({0xF0, 0x00, 0x3D, 0x5A, 0x02, 0x04, 0x02, 0x22, 0xF7}));
    EXPECT_TRUE(cmd04Reply.IsCmd04Reply());
    EXPECT_EQ(cmd04Reply.GetCmd04Value(), 0x22);
    // Here a fixed 02 stands between the sub-command and the state, so the state is one byte
    // further on than the value of a Cmd03 or Cmd04 reply.
    const ExpMidiMessage32 cmd09On(
        Raw({0xF0, 0x00, 0x3D, 0x5A, 0x02, 0x09, 0x02, 0x02, 0x7F, 0xF7}));
    EXPECT_TRUE(cmd09On.IsCmd09Reply());
    EXPECT_TRUE(cmd09On.IsCmd09On());
    // 01 is what MakeCmd09Set(false) sends, so a test for a non-zero state would wrongly report
    // on.
    EXPECT_FALSE(ExpMidiMessage32(Raw({0xF0, 0x00, 0x3D, 0x5A, 0x02, 0x09, 0x02, 0x02, 0x01, 0xF7}))
                     .IsCmd09On());
    // Item and value differ, so getters that swapped them would fail.
    const ExpMidiMessage32 ledReply(
        Raw({0xF0, 0x00, 0x3D, 0x5A, 0x02, 0x08, 0x02, 0x0A, 0x7F, 0xF7}));
    EXPECT_TRUE(ledReply.IsLedReply());
    EXPECT_EQ(ledReply.GetLedItem(), 0x0A);
    EXPECT_EQ(ledReply.GetLedValue(), 0x7F);

    // Too short for its bytes: -1; the LED reply needs size 8.
    const ExpMidiMessage32 shortReply(Raw({0xF0, 0x00, 0x3D, 0x5A, 0x02, 0x08, 0x02, 0x0A, 0xF7}));
    // Size means the bytes between F0 and F7. Here they are 00 3D 5A 02 08 02 0A, seven in all;
    // the complete reply above has 7F as its eighth.
    EXPECT_FALSE(shortReply.IsLedReply());
    // The getter checks the length by itself, without IsLedReply being asked first. -1 cannot be
    // confused with a 7-bit value.
    EXPECT_EQ(shortReply.GetLedValue(), -1);
    // A Cmd03 request ends with its sub-command, so there is no value to read.
    EXPECT_EQ(ExpMidiMessage32(ExpMidiMessage32::MakeCmd03Request()).GetCmd03Value(), -1);
}

// Unlike protocol 1, a reply here has the same shape as a set, with operation 02. The messages of
// the set builders therefore serve as the replies to be read.
TEST(ExpMidiMessage, Protocol2QuestionsReadOperationGroupItemAndValue)
{
    const ExpMidiMessage49 reply(ExpMidiMessage49::MakeSetValue(5, 6));
    EXPECT_TRUE(reply.IsValueReply());
    EXPECT_FALSE(reply.IsValueRequest());
    EXPECT_EQ(reply.GetValueItem(), 5);
    EXPECT_EQ(reply.GetValueValue(), 6);
    EXPECT_EQ(reply.GetItemValuePairs(), (std::vector<int>{5, 6}));
    // The last argument is not compared with the value, which is 6 in this message.
    EXPECT_TRUE(reply.Matches(0x02, 0x00, 5, 0));
    // -1 leaves a place open, so only the operation decides here.
    EXPECT_TRUE(reply.Matches(0x02, -1, -1, -1));
    // One place that differs is enough to refuse, even when operation and group agree.
    EXPECT_FALSE(reply.Matches(0x02, 0x00, 6, -1));
    EXPECT_FALSE(reply.Matches(0x01, -1, -1, -1));

    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeValueRequest(1)).IsValueRequest());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd01Request(1)).IsCmd01Request());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd01Set(1, 2)).IsCmd01Reply());
    EXPECT_EQ(ExpMidiMessage49(ExpMidiMessage49::MakeCmd01Set(9, 2)).GetCmd01Item(), 9);
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd03Request()).IsCmd03Request());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd03Set(0x21)).IsCmd03Reply());
    EXPECT_EQ(ExpMidiMessage49(ExpMidiMessage49::MakeCmd03Set(0x21)).GetCmd03Value(), 0x21);
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd04Request()).IsCmd04Request());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd04Set(0x22)).IsCmd04Reply());
    EXPECT_EQ(ExpMidiMessage49(ExpMidiMessage49::MakeCmd04Set(0x22)).GetCmd04Value(), 0x22);
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd09Request()).IsCmd09Request());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd09Set(true)).IsCmd09Reply());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd09Set(true)).IsCmd09On());
    EXPECT_FALSE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd09Set(false)).IsCmd09On());
    // Cmd09 and Cmd04 replies share operation 02 and group 40 and differ only in the item, 02
    // against 03, so the question must look at the item too.
    EXPECT_FALSE(ExpMidiMessage49(ExpMidiMessage49::MakeCmd09Set(true)).IsCmd04Reply());

    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeGroup40Request(1)).IsGroup40Request());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeGroup40Set(1, 2)).IsGroup40Reply());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeGroup41Request(1)).IsGroup41Request());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeGroup41Set(1, 2)).IsGroup41Reply());
    // The two ends of the accepted range.
    for (int group : {1, 6})
    {
        EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeRequest(group, 1)).IsGroup1To6Request())
            << group;
        EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeSet(group, 1, 2)).IsGroup1To6Reply())
            << group;
    }
    // The nearest groups outside the range on either side; group 0 is the one that value messages
    // use.
    for (int group : {0, 7})
        EXPECT_FALSE(ExpMidiMessage49(ExpMidiMessage49::MakeRequest(group, 1)).IsGroup1To6Request())
            << group;

    // The LED questions read group 00, as the value questions do.
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeValueRequest(4)).IsLedRequest());
    EXPECT_EQ(ExpMidiMessage49(ExpMidiMessage49::MakeSetValue(4, 5)).GetLedValue(), 5);

    // Too short: 0 for a missing byte.
    const ExpMidiMessage49 request(ExpMidiMessage49::MakeValueRequest(4));
    // Protocol 1 answers -1 for a missing byte, this protocol 0, so a 0 alone does not show that a
    // value was sent.
    EXPECT_EQ(request.GetValue(), 0);
    EXPECT_EQ(request.GetGroup(), 0x00);
    EXPECT_EQ(request.GetItem(), 4);
    EXPECT_FALSE(request.IsCmd09On());
    const ExpMidiMessage49 shortForm(ExpMidiMessage49::MakeShort05(1));
    // The short form ends after its single argument, before the place where a request has its
    // item.
    EXPECT_EQ(shortForm.GetItem(), 0);
    // The operation byte is 05 and the other places are left open, so it is the message's length
    // that makes Matches refuse.
    EXPECT_FALSE(shortForm.Matches(0x05, -1, -1, -1));
}

TEST(ExpMidiMessage, MessagesOfOtherMakersOrNotSysExAnswerNothing)
{
    EXPECT_TRUE(ExpMidiMessage32(ExpMidiMessage32::MakeSetValue(1, 2)).IsMakerSysEx());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeSetValue(1, 2)).IsMakerSysEx());
    EXPECT_TRUE(ExpMidiMessage49(ExpMidiMessage49::MakeDisplayText("A", "B")).IsMakerSysEx());
    // Apart from the id bytes 20 29 this is a well-formed protocol 2 set of item 5, so the id
    // alone has to cause the refusal.
    EXPECT_FALSE(ExpMidiMessage49(
                     Raw({0xF0, 0x00, 0x20, 0x29, 0x02, 0x42, 0x02, 0x00, 0x00, 0x05, 0x7F, 0xF7}))
                     .IsMakerSysEx());
    // The id is right but 01 stands where protocol 1 has its fixed 02; IsMakerSysEx checks that
    // byte as well.
    EXPECT_FALSE(
        ExpMidiMessage32(Raw({0xF0, 0x00, 0x3D, 0x5A, 0x01, 0x02, 0x02, 0xF7})).IsMakerSysEx());

    // A note-on is no System Exclusive message: size 0, nothing matches, too-short values.
    const std::vector<uint8_t> noteOn = {0x90, 0x3C, 0x64};
    const ExpMidiMessage32 note32(noteOn.data(), noteOn.size());
    const ExpMidiMessage49 note49(noteOn.data(), noteOn.size());
    EXPECT_EQ(note32.GetSysExDataSize(), 0u);
    EXPECT_FALSE(note32.IsMakerSysEx());
    EXPECT_FALSE(note32.IsCmd03Request());
    // The answers for missing bytes hold for foreign messages too: -1 in protocol 1 and, further
    // down, 0 in protocol 2.
    EXPECT_EQ(note32.GetValueItem(), -1);
    EXPECT_TRUE(note32.GetItemValuePairs().empty());
    EXPECT_FALSE(note49.IsValueReply());
    EXPECT_EQ(note49.GetValueItem(), 0);
    EXPECT_TRUE(note49.GetItemValuePairs().empty());

    // The size counts only the bytes between F0 and F7; nothing is read beyond them.
    const ExpMidiMessage49 cut(
        Raw({0xF0, 0x00, 0x3D, 0x5A, 0x7F, 0x42, 0x02, 0x00, 0x00, 0x05, 0xF7, 0x7F}));
    EXPECT_EQ(cut.GetSysExDataSize(), 9u);
    // The place of the value holds F7 itself. A bounds check against the twelve raw bytes would
    // let it through and return F7 instead of 0.
    EXPECT_EQ(cut.GetValueValue(), 0);
    // A null pointer is accepted together with size 0 and gives an empty message.
    const ExpMidiMessage32 empty(nullptr, 0);
    EXPECT_EQ(empty.GetSysExDataSize(), 0u);
}
