#include "engine/interface/NKSHostNotifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Meridane;

namespace {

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

    effect.mCanDo = 1;
    gHostAnswer = 0;
    EXPECT_TRUE(incapable.HostSupportsNKS());
    EXPECT_FALSE(incapable.NotifyHost20(1, 2)) << "only a result of 1 is success";
    EXPECT_EQ(1u, gCalls.size());
}
