// The values the audio side changed, waiting for the editor: pushed on the device thread while
// the message thread drains at its own pace, every parameter ends on its last value, and a
// drain with nothing pushed forwards nothing.
#include "standalonevst3/Tarnix3/Plugin/LatestParamValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using Meridane::Standalone::LatestParamValues;
using Steinberg::Vst::ParamID;

namespace {

TEST(LatestParamValues, EveryParameterEndsOnItsLastValueWhileDrainsRunBesideThePushes)
{
    LatestParamValues values;
    std::map<ParamID, double> shown;
    const auto drain = [&] {
        return values.Drain(8, [&](ParamID inId, double inValue) { shown[inId] = inValue; });
    };
    EXPECT_EQ(drain(), 0);

    constexpr int kRounds = 20000;
    constexpr ParamID kParams = 40;
    std::atomic<bool> pushed{false};
    std::thread device([&] {
        for (int round = 1; round <= kRounds; ++round)
            for (ParamID param = 0; param < kParams; ++param)
                values.Push(param * 7 + 3, round);
        pushed = true;
    });
    while (!pushed)
        drain();
    device.join();
    while (drain() > 0)
    {
    }

    ASSERT_EQ(shown.size(), kParams);
    for (const auto& [id, value] : shown)
        EXPECT_EQ(value, kRounds) << id;
    EXPECT_EQ(drain(), 0) << "nothing pushed since";
    EXPECT_EQ(values.GetDroppedCount(), 0u);
}

}  // namespace
