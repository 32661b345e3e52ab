/*
 * Exercises both directions of the exchange between plug-in and host. Outgoing notices go through
 * a fake effect, which says whether the host is capable, to a fake host callback that records what
 * arrives. Incoming queries are handed to HandleVendorSpecific directly with an index, a size and
 * a buffer, and the tests check the result and the bytes or text it leaves behind. The recording
 * and the host's answer are globals shared by the tests here, so the fixture resets them before
 * each one.
 */
#include "engine/interface/NKSHostNotifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Meridane;

namespace {

// One call as the host received it; the payload is a copy, so it can be checked after the call has
// returned.
struct HostCall
{
    Vst2EffectRecord* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    std::vector<uint8_t> payload;
    float opt;
};

// What the host callback saw, and what it answers.
std::vector<HostCall> gCalls;
intptr_t gHostAnswer = 1;

intptr_t RecordingHost(Vst2EffectRecord* effect, int32_t opcode, int32_t index, intptr_t value,
                       void* ptr, float opt)
{
    const auto* bytes = static_cast<const uint8_t*>(ptr);
    // For these calls value is the payload's length in bytes, so that many are copied from ptr.
    gCalls.push_back({effect, opcode, index, value,
                      std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(value)), opt});
    return gHostAnswer;
}

class FakeEffect : public Vst2Effect
{
public:
    intptr_t CanHostDo(const char* capability) override
    {
        mAsked.push_back(capability);
        return mCanDo;
    }
    Vst2EffectRecord* GetEffectRecord() override
    {
        // Only the address matters: the tests compare it with the one the callback received and do
        // not read a record through it.
        return reinterpret_cast<Vst2EffectRecord*>(&mRecord);
    }

    intptr_t mCanDo = 1;
    std::vector<std::string> mAsked;
    int mRecord = 0;
};

class NKSHostNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        gHostAnswer = 1;
    }
};

}  // namespace

TEST_F(NKSHostNotifierTest, NotificationsReachACapableHostAsVendorSpecificCalls)
{
    FakeEffect effect;
    NKSHostNotifier notifier(&effect, RecordingHost);
    struct Case
    {
        bool (*send)(NKSHostNotifier&);
        int32_t subOpcode;
        std::vector<uint8_t> payload;
    };
    // Arguments are cut to one byte each: 0x13C is sent as 0x3C and -1 as 0xFF.
    const Case cases[] = {
        {[](NKSHostNotifier& n) { return n.NotifyHost20(60, 3); }, 20, {60, 3}},
        {[](NKSHostNotifier& n) { return n.NotifyHost20(0x13C, -1); }, 20, {0x3C, 0xFF}},
        {[](NKSHostNotifier& n) { return n.NotifyHost19(64, true); }, 19, {64, 1}},
        {[](NKSHostNotifier& n) { return n.NotifyHost19(64, false); }, 19, {64, 0}},
        {[](NKSHostNotifier& n) { return n.NotifyHost22(7); }, 22, {7}},
    };
    for (const Case& c : cases)
    {
        gCalls.clear();
        EXPECT_TRUE(c.send(notifier)) << c.subOpcode;
        ASSERT_EQ(1u, gCalls.size());
        const HostCall& call = gCalls[0];
        EXPECT_EQ(effect.GetEffectRecord(), call.effect);
        EXPECT_EQ(35, call.opcode);
        // Tag in the upper 16 bits, sub-opcode in the lower: sub-opcode 19 gives 0x4B490013.
        EXPECT_EQ((0x4B49 << 16) | c.subOpcode, call.index);
        EXPECT_EQ(static_cast<intptr_t>(c.payload.size()), call.value);
        EXPECT_EQ(c.payload, call.payload);
        EXPECT_EQ(0.0f, call.opt);
    }
    EXPECT_EQ("NIMKPIVendorSpecificCallbacks", effect.mAsked.back());
    EXPECT_EQ(5u, effect.mAsked.size()) << "the host is asked on every call";
}

TEST_F(NKSHostNotifierTest, NothingIsSentWithoutACapableHost)
{
    FakeEffect effect;
    NKSHostNotifier engineSide(nullptr, nullptr);
    EXPECT_FALSE(engineSide.NotifyHost19(60, true));
    EXPECT_FALSE(engineSide.HostSupportsNKS());

    NKSHostNotifier noCallback(&effect, nullptr);
    EXPECT_FALSE(noCallback.NotifyHost22(1));

    NKSHostNotifier noEffect(nullptr, RecordingHost);
    EXPECT_FALSE(noEffect.NotifyHost22(1));

    effect.mCanDo = 0;
    NKSHostNotifier incapable(&effect, RecordingHost);
    EXPECT_FALSE(incapable.HostSupportsNKS());
    EXPECT_FALSE(incapable.NotifyHost20(1, 2));
    EXPECT_TRUE(gCalls.empty());

    // The same notifier now finds the host capable, because the answer is asked for again and not
    // kept.
    effect.mCanDo = 1;
    gHostAnswer = 0;
    EXPECT_TRUE(incapable.HostSupportsNKS());
    EXPECT_FALSE(incapable.NotifyHost20(1, 2)) << "only a result of 1 is success";
    EXPECT_EQ(1u, gCalls.size());
}

namespace {

// Packs tag and sub-opcode as the notifier expects. The shift is done unsigned, where it is
// defined for a tag with its top bit set as well.
constexpr int32_t Index(int32_t tag, int32_t subOpcode)
{
    return static_cast<int32_t>((static_cast<uint32_t>(tag) << 16) |
                                static_cast<uint32_t>(subOpcode));
}
// The tag selects the kind of query: as the tests below use them, kNI asks for a value, kNi for
// that value's size, and kni brings information from the host.
constexpr int32_t kNI = 0x4E49;
constexpr int32_t kNi = 0x4E69;
constexpr int32_t kni = 0x6E69;

}  // namespace

TEST_F(NKSHostNotifierTest, TheHostsValueQueriesAreAnsweredFromTheTables)
{
    const NKSHostNotifier notifier(nullptr, nullptr);  // answering needs neither pointer
    struct ValueCase
    {
        int32_t subOpcode;
        std::vector<uint8_t> written;  // little-endian bytes at ptr
    };
    const ValueCase values[] = {
        {12, {3, 0, 0, 0}},
        {13, {0, 0, 0, 0}},
        {28, {1}},
        {29, {1}},
        {32, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const ValueCase& c : values)
    {
        uint8_t buffer[16];
        // A known fill makes a write past the value visible: after 4 bytes for sub-opcode 12,
        // buffer[4] must still be 0xAA.
        std::memset(buffer, 0xAA, sizeof(buffer));
        EXPECT_EQ(notifier.HandleVendorSpecific(Index(kNI, c.subOpcode), 0, buffer), 1)
            << c.subOpcode;
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + c.written.size()), c.written)
            << c.subOpcode;
        EXPECT_EQ(buffer[c.written.size()], 0xAA) << c.subOpcode << ": nothing written beyond";
        EXPECT_EQ(notifier.HandleVendorSpecific(Index(kNI, c.subOpcode), 0, nullptr), 0);
    }

    struct SizeCase
    {
        int32_t subOpcode;
        int64_t size;
        uint8_t flag;
    };
    const SizeCase sizes[] = {{12, 4, 0}, {13, 4, 1}, {22, 1, 0}, {28, 1, 0}, {32, 8, 1}};
    for (const SizeCase& c : sizes)
    {
        // A size answer takes 9 bytes: a 64-bit size, then the flag at offset 8.
        uint8_t buffer[9] = {};
        EXPECT_EQ(notifier.HandleVendorSpecific(Index(kNi, c.subOpcode), 0, buffer), 1);
        int64_t size = 0;
        std::memcpy(&size, buffer, sizeof(size));
        EXPECT_EQ(size, c.size) << c.subOpcode;
        EXPECT_EQ(buffer[8], c.flag) << c.subOpcode;
        EXPECT_EQ(notifier.HandleVendorSpecific(Index(kNi, c.subOpcode), 0, nullptr), 1)
            << "a size query is answered without a buffer";
    }

    uint8_t buffer[16] = {};
    // Sub-opcode 29 has a value but no size entry, and 22 a size but no value; the outgoing tag
    // 0x4B49 is not answered either.
    const int32_t unanswered[] = {Index(kNi, 29),    Index(kNI, 22), Index(kNI, 99),
                                  Index(0x4B49, 12), Index(0, 0),    Index(kni, 99)};
    for (int32_t index : unanswered)
        EXPECT_EQ(notifier.HandleVendorSpecific(index, 4, buffer), 0) << std::hex << index;
}

// The host's information is described by a line handed to the caller (which logs it); nothing
// reaches the host's standard output.
TEST_F(NKSHostNotifierTest, TheHostsInformationIsALineForTheLogNeverOnStandardOutput)
{
    const NKSHostNotifier notifier(nullptr, nullptr);
    struct Case
    {
        int32_t subOpcode;
        int64_t data;
        intptr_t size;
        intptr_t answer;
        std::string line;
    };
    // The size must match the sub-opcode, 4 bytes for 13 and 8 for 32; otherwise the answer is 0
    // and the line stays empty. The negative version does not fit in 32 bits, so it also shows
    // that all 8 bytes are read.
    const Case cases[] = {
        {13, 2, 4, 1, "Set the plugin to compact view"},
        {13, 1, 4, 1, "Set the plugin to big view"},
        {13, 7, 4, 1, "Set the plugin to not embedded view"},
        {13, 2, 8, 0, ""},
        {32, -12345678901, 8, 1, "Current host version is: -12345678901"},
        {32, 1, 4, 0, ""},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        int64_t data = c.data;
        // A 4-byte value is copied to the start of data, so that the notifier finds it at the
        // pointer whatever the byte order.
        if (c.size == 4)
        {
            const auto narrow = static_cast<int32_t>(c.data);
            std::memcpy(&data, &narrow, sizeof(narrow));
        }
        std::string line;
        EXPECT_EQ(notifier.HandleVendorSpecific(Index(kni, c.subOpcode), c.size, &data, &line),
                  c.answer);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(notifier.HandleVendorSpecific(Index(kni, c.subOpcode), c.size, &data), c.answer)
            << "answered without a line asked for";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(notifier.HandleVendorSpecific(Index(kni, 13), 4, nullptr), 0);
}

TEST_F(NKSHostNotifierTest, OnlyTheExactCapabilityTextIsOurs)
{
    // The match is exact in case and length, and null is answered with 0 like a text that differs.
    EXPECT_EQ(NKSHostNotifier::IsNKSCanDo("NKSCallbacks"), 1);
    EXPECT_EQ(NKSHostNotifier::IsNKSCanDo("nkscallbacks"), 0);
    EXPECT_EQ(NKSHostNotifier::IsNKSCanDo("NKSCallbacks "), 0);
    EXPECT_EQ(NKSHostNotifier::IsNKSCanDo(""), 0);
    EXPECT_EQ(NKSHostNotifier::IsNKSCanDo(nullptr), 0);
}
