/*
 * Drives a panner with hand-made control signals and reads back one voice's block of positions.
 * Routes are keyed by voice and source id, and 0.5 is the centre. The tests connect routes and set
 * the voice state first; Process then ramps over one block from the last position to the new
 * target.
 */
#include "engine/modules/VoicePanner.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TarnixEngine;

namespace {

struct Control
{
    // The signal points into this object's own buffer, so a copied or moved Control would still
    // refer to the old one.
    float buffer[2] = {};
    ModulationSignal signal;
    explicit Control(float value)
    {
        buffer[1] = value;
        signal.mRateFlag = 1;
        signal.mData = &buffer[1];
    }
};

TEST(VoicePannerTest, SquaresEachRouteWithItsSignAndLimitsTheSum)
{
    struct Case
    {
        std::vector<float> inputs;
        float position;
    };
    const Case cases[] = {
        {{}, 0.5f},
        {{-0.5f}, 0.25f},
        {{0.6f, 0.6f}, 1.0f},  // 0.72 limited to 0.5
        {{0.5f, -0.5f}, 0.5f},
    };
    for (const Case& c : cases)
    {
        VoicePanner panner;
        // Built in place from the range and not resized afterwards, so the signal pointers handed
        // to Connect stay valid.
        std::vector<Control> controls(c.inputs.begin(), c.inputs.end());
        for (size_t i = 0; i < controls.size(); ++i)
            panner.Connect(&controls[i].signal, 7, static_cast<int>(i) + 19);
        panner.SetVoiceState(7, kVoicePlaying);
        panner.Process();
        // The first block ramps from the centre; the second holds the new position.
        const float* out = panner.GetOutput(7);
        EXPECT_FLOAT_EQ(out[0], 0.5f);
        EXPECT_NEAR(out[kBlockSize - 1], 0.5f + (c.position - 0.5f) * 43.0f / 44.0f, 1e-6f);
        panner.Process();
        for (int j = 0; j < kBlockSize; ++j)
            EXPECT_FLOAT_EQ(out[j], c.position) << j;
    }
}

TEST(VoicePannerTest, KeysConnectOnceAndIdleVoicesKeepTheirLastBlock)
{
    VoicePanner panner;
    Control right(0.5f);
    // Source id 0 is a valid key even though empty slots hold 0.
    panner.Connect(&right.signal, 0, 0);
    panner.Connect(&right.signal, 0, 0);
    EXPECT_EQ(panner.GetConnectionCount(), 1);
    panner.SetVoiceState(0, kVoicePlaying);
    panner.Process();
    panner.Process();
    // 0.5 squared is 0.25, giving 0.5 + 0.25; a second route would have given 1.0.
    EXPECT_FLOAT_EQ(panner.GetOutput(0)[10], 0.75f);

    panner.SetVoiceState(0, kVoiceIdle);
    panner.Disconnect(0, 0);
    panner.Process();
    EXPECT_FLOAT_EQ(panner.GetOutput(0)[10], 0.75f);
    panner.SetVoiceState(0, kVoicePlaying);
    panner.Process();
    EXPECT_FLOAT_EQ(panner.GetOutput(0)[kBlockSize - 1], 0.75f - 0.25f * 43.0f / 44.0f);
}

}  // namespace
