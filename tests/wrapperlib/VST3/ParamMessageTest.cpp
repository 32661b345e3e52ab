// The parameter message between processor and controller: the exact bytes of the
// "setInternalParam" block, a round trip, and the refusals of malformed messages.

#include "wrapperlib/Exchange/ParamMessage.h"

#include "wrapperlib/LogCapture.h"
#include "wrapperlib/VST3/ExchangeRig.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

using Meridane::WrapperLib::GetBinaryMessage;
using Meridane::WrapperLib::kParamMessageAttribute;
using Meridane::WrapperLib::SetBinaryMessage;
using Steinberg::Vst::HostAttributeList;
using Steinberg::Vst::HostMessage;
using TarnixTest::LogCapture;
using TarnixTest::ScopedLogConfig;

namespace {

// Copies the attribute's bytes into a vector of their own, so the result does not depend on the
// pointer that getBinary hands out. A message without the attribute gives an empty vector, which
// then fails the caller's comparison.
std::vector<uint8_t> BlockOf(HostMessage& inMessage)
{
    const void* data = nullptr;
    Steinberg::uint32 size = 0;
    if (inMessage.getAttributes()->getBinary(kParamMessageAttribute, data, size) !=
        Steinberg::kResultOk)
        return {};
    return std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                static_cast<const uint8_t*>(data) + size);
}

// Writes the id and the raw bytes straight into the message without going through
// SetBinaryMessage, so a test can hand GetBinaryMessage a block whose header and length disagree.
void SetBlock(HostMessage& ioMessage, const std::vector<uint8_t>& inBlock)
{
    ioMessage.setMessageID("meridanewrapperlibmsg");
    ioMessage.getAttributes()->setBinary(kParamMessageAttribute, inBlock.data(),
                                         static_cast<Steinberg::uint32>(inBlock.size()));
}

}  // namespace

TEST(ParamMessage, FloatValueGivesTheTwelveByteBlock)
{
    HostMessage message;
    HostAttributeList scratch;
    const float half = 0.5f;
    // The id has its top bit set, so it goes in as a negative int32_t; reading it back as the
    // unsigned 0x80000003 shows that the sign does not disturb the four id bytes.
    ASSERT_TRUE(SetBinaryMessage(static_cast<int32_t>(0x80000003u), &half, 4, &message, &scratch));
    EXPECT_STREQ(message.getMessageID(), "meridanewrapperlibmsg");
    // Three little-endian words: the id 0x80000003 as 03 00 00 80, the value's size 4 as 04 00 00
    // 00, and 0.5f, whose bits are 0x3F000000, as 00 00 00 3F.
    EXPECT_EQ(BlockOf(message), (std::vector<uint8_t>{0x03, 0x00, 0x00, 0x80, 0x04, 0x00, 0x00,
                                                      0x00, 0x00, 0x00, 0x00, 0x3F}));

    uint32_t id = 0;
    const void* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(GetBinaryMessage(&message, id, data, size));
    EXPECT_EQ(id, 0x80000003u);
    EXPECT_EQ(size, 4u);
    float value = 0.0f;
    // Copied rather than read through a float pointer, because the value is handed out as untyped
    // bytes with no promise of alignment.
    std::memcpy(&value, data, 4);
    EXPECT_EQ(value, 0.5f);
}

TEST(ParamMessage, DataValueRoundTripsWithoutAScratchList)
{
    std::vector<uint8_t> bytes(256);
    // Fills in 0 to 255, so each possible byte value passes through once, zero included; code that
    // took the data for text would stop at the first byte.
    std::iota(bytes.begin(), bytes.end(), 0);
    HostMessage message;
    ASSERT_TRUE(SetBinaryMessage(60007, bytes.data(), bytes.size(), &message, nullptr));
    const std::vector<uint8_t> block = BlockOf(message);
    // Eight header bytes, the id and the size, stand before the 256 bytes of data.
    ASSERT_EQ(block.size(), 264u);
    EXPECT_EQ(block, TarnixTest::MessageBlock(60007, bytes));

    uint32_t id = 0;
    const void* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(GetBinaryMessage(&message, id, data, size));
    EXPECT_EQ(id, 60007u);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                   static_cast<const uint8_t*>(data) + size),
              bytes);
}

TEST(ParamMessage, MalformedMessagesAreRefused)
{
    ScopedLogConfig config("internal info\n");
    struct Case
    {
        const char* what;
        const char* id;  // null: no id
        std::vector<uint8_t> block;
        bool withAttribute;
        const char* log;
    };
    // The header announces 8 bytes of data but 12 - 8 = 4 follow. The expected log shows both
    // numbers, and the id 1 from the first word.
    const std::vector<uint8_t> fourBytesSayingEight = {1, 0, 0, 0, 8, 0, 0, 0, 1, 2, 3, 4};
    const Case cases[] = {
        {"no id", nullptr, {}, false, "this message has no id"},
        {"other id", "TextMessage", {}, false, "the msg id received is not correct"},
        {"other case", "MeridaneWrapperLibMsg", {}, false, "the msg id received is not correct"},
        {"no attribute",
         "meridanewrapperlibmsg",
         {},
         false,
         "get binary of vst3 message to processor failed, maybe no attribute of this type "},
        {"short block", "meridanewrapperlibmsg", {1, 2, 3}, true, ""},
        {"incoherent size", "meridanewrapperlibmsg", fourBytesSayingEight, true,
         "incoherent data sizes \n[LOG] ## size = 4\n[LOG] ## uintdata[1] = 8\n[LOG] ## paramid = "
         "1"},
    };
    for (const Case& c : cases)
    {
        HostMessage message;
        if (c.id != nullptr)
            message.setMessageID(c.id);
        if (c.withAttribute)
            SetBlock(message, c.block);
        // Made after the message is set up and anew for each case, so the text searched comes from
        // this call of GetBinaryMessage.
        LogCapture log;
        uint32_t id = 0;
        const void* data = nullptr;
        uint64_t size = 0;
        EXPECT_FALSE(GetBinaryMessage(&message, id, data, size)) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what << "\n" << log.Text();
    }
}
